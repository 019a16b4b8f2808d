// The frame with the demo board, the toolbox, the status window and the layers dialog, pictured as
// the designer sees them. With KDX_DOCS_SCREENSHOT set the picture is also written there.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"
#include "tests/support/test_support.h"

#include "platform/screenshot.h"
#include "shell/file_commands.h"

#include <cstdlib>
#include <filesystem>

namespace {

class ScreenshotTest : public FrameTest { };

TEST_F(ScreenshotTest, FrameWithBoardToolboxStatusAndLayersDialog)
{
    SetMessageBoxResponder([](MessageBoxKind Kind, const std::string& Text, const std::string&) {
        ADD_FAILURE() << "unexpected box: " << Text;
        return DefaultMessageBoxAnswer(Kind);
    });
    MoveWindow(FrameWindowHandle, 0, 0, 1180, 760, true);
    Pump();
    // A copy in the test's own directory (the current one), so that the board's ECO log goes there and
    // not into the source tree.
    std::filesystem::copy_file(SourcePath("examples/demo.pcb"), Home / "demo.pcb");
    ::OpenBoardWindow(0, "demo.pcb", 0, 0, 0, 0, 0, 0, 0, 0, 0, MainFrame);
    Pump();
    ASSERT_GE(BoardWindowCount, 1);
    HWindow Board = static_cast<HWindow>(GetBoardWindow());
    ASSERT_TRUE(IsWindow(Board));
    ShowWindow(Board, SW_MAXIMIZE);
    PostCommand(539);
    Pump();

    const std::filesystem::path Picture = Home / "frame.png";
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_LAYERS");
    Script->Do([&Picture](HWindow D) {
        Rect R;
        GetWindowRect(D, R);
        MoveWindow(D, 1170 - R.Width(), 90, R.Width(), R.Height(), true);
        UpdateWindow(D);
        EXPECT_TRUE(SaveScreenImage(FrameWindowHandle, Picture.string()));
    });
    Script->Click(IDCANCEL);
    PostCommand(497);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);

    ASSERT_TRUE(std::filesystem::exists(Picture));
    EXPECT_GT(std::filesystem::file_size(Picture), 10'000u);
    EXPECT_FALSE(SaveScreenImage(0, (Home / "none.png").string()));
    if (const char* Docs = std::getenv("KDX_DOCS_SCREENSHOT"))
        std::filesystem::copy_file(Picture, Docs, std::filesystem::copy_options::overwrite_existing);
}

} // namespace
