// Boards of the earlier program's format through the frame: Save As with its format chosen, and File Open
// of the file it wrote.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/quillbed_board_format.h"
#include "model/containers.h"
#include "model/primitive_fields.h"
#include "tests/support/board_generator.h"
#include "uikit/file_name_dialog.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class QuillbedBoardCommandsTest : public ScriptedFrameTest {
protected:
    void SetUp() override
    {
        ScriptedFrameTest::SetUp();
        SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDNO; });
    }
};

TEST_F(QuillbedBoardCommandsTest, SaveAsInTheEarlierFormatAndOpenAgain)
{
    OpenBoardWindow((Home / "BOARD.PCB").string(), 0, 0, 400, 300);
    GenerateBoard(7, TBoardShape {});
    MarkBoardNamed();
    // Components whose texts lie on layers the format has no number for are not written.
    int Components = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        int Layer = 0;
        Components
            += QuillbedLayerOf(C->DesignatorString->Layer, Layer) && QuillbedLayerOf(C->CommentString->Layer, Layer);
    }
    ASSERT_GT(Components, 0);
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Click(113);
    Script->Type(100, "early");
    Script->Click(IDOK);
    Run(116);
    std::ifstream In(Home / "early.PCB", std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    ASSERT_EQ(Text.rfind("PCB FILE 4\r\n", 0), 0u) << Text.substr(0, 80);
    EXPECT_EQ(Text.substr(Text.size() - 8), "ENDPCB\r\n");
    // The board goes on under another name, so that the earlier file opens as a board of its own.
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Click(111);
    Script->Type(100, "later");
    Script->Click(IDOK);
    Run(116);
    TBoard* Saved = CurrentBoard;

    Script->WaitFor("FILE_OPEN");
    Script->Type(100, (Home / "early.PCB").string());
    Script->Click(IDOK);
    Run(FileOpenCommand);
    ASSERT_NE(CurrentBoard, Saved);
    EXPECT_EQ(CountList(GetBoardComponentList()), Components);
    EXPECT_NE(GetBoardNetList(), nullptr);
}

} // namespace
