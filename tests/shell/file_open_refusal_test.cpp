// Files the editor cannot open, given to File Open, on the command line or as the settings file: each is
// refused at once with its reason, and only a board with a file name keeps an ECO log, beside that file.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/session_settings.h"
#include "platform/message_box.h"
#include "services/file_helpers.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/unreadable_file.h"
#include "uikit/file_name_dialog.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int NewBoardMenuCommand = 110;
constexpr int SaveAsMenuCommand = 116;

// A refused file leaves the abort flag set, as every reported file error does; the fixture clears it.
using FileOpenTest = ScriptedFrameTest;

// The ECO logs in the test's directory, which is also the directory the program runs in.
std::vector<std::string> EcoLogsIn(const fs::path& Dir)
{
    std::vector<std::string> Logs;
    for (const auto& Entry : fs::directory_iterator(Dir))
        if (Entry.path().extension() == ".ECO")
            Logs.push_back(Entry.path().filename().string());
    return Logs;
}

struct TUnopenable {
    const char* Name;
    // Makes the file; false when this process cannot make it so (the case is then passed over).
    std::function<bool(const fs::path&)> Make;
    const char* Message;
    bool FromCommandLine = false;
};

class FileOpenRefusal : public FileOpenTest, public ::testing::WithParamInterface<TUnopenable> { };

// A file the editor cannot open is refused at once with its reason, no window stays, and no ECO log is left
// beside a board that was never read.
TEST_P(FileOpenRefusal, SaysWhyAndLeavesNoWindowAndNoLog)
{
    const fs::path File = Home / "BAD.PCB";
    std::unique_ptr<TUnreadableFile> Unreadable;
    if (std::string(GetParam().Name) == "Unreadable") {
        std::ofstream(File, std::ios::binary) << "PCB FILE 6 VERSION 2.70\r\n";
        Unreadable = std::make_unique<TUnreadableFile>(File.string());
        if (!Unreadable->Ready())
            GTEST_SKIP() << "this process reads every file";
    } else {
        ASSERT_TRUE(GetParam().Make(File));
    }
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDOK; });
    TPipeWatch Watch(File.string());
    if (GetParam().FromCommandLine) {
        ProgramArguments = { File.string() };
        Run(OpenCommandLineBoardCommand);
        ProgramArguments.clear();
    } else {
        Script->WaitFor("FILE_OPEN");
        Script->Type(100, "BAD.PCB");
        Script->Click(IDOK);
        Run(FileOpenCommand);
    }
    EXPECT_FALSE(Watch.Stop()) << "the open waited on the pipe";
    std::vector<std::string> Texts;
    for (const RecordedMessageBox& Box : RecordedMessageBoxes())
        Texts.push_back(Box.Text);
    EXPECT_EQ(Texts, std::vector<std::string> { GetParam().Message });
    EXPECT_EQ(BoardWindowCount, 0);
    EXPECT_TRUE(EcoLogsIn(Home).empty()) << ::testing::PrintToString(EcoLogsIn(Home));
}

INSTANTIATE_TEST_SUITE_P(Files, FileOpenRefusal,
    ::testing::Values(
        TUnopenable { "NamedPipe", [](const fs::path& F) { return MakeNamedPipe(F.string()); }, "Invalid File Access" },
        TUnopenable { "NamedPipeOnTheCommandLine", [](const fs::path& F) { return MakeNamedPipe(F.string()); },
            "Invalid File Access", true },
        TUnopenable { "Unreadable", nullptr, "Invalid File Access" },
        TUnopenable { "Damaged",
            [](const fs::path& F) {
                std::ofstream(F, std::ios::binary) << "PCB FILE 6 VERSION 2.70\r\n1 2 three\r\n";
                return true;
            },
            "File Corruption Error" }),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A new board has no file and so keeps no ECO log, here or anywhere, until Save As gives it a name: its log
// is then named after that file and sits beside it.
TEST_F(FileOpenTest, ANewBoardKeepsNoEcoLogUntilItHasAFile)
{
    Run(NewBoardMenuCommand);
    ASSERT_EQ(BoardWindowCount, 1);
    EXPECT_EQ(GetEcoFileName(), "");
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Type(100, "fresh");
    Script->Click(IDOK);
    Run(SaveAsMenuCommand);
    EXPECT_EQ(GetEcoFileName(), "fresh.ECO");
    EXPECT_TRUE(EcoLogsIn(Home).empty());
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDNO; });
    SendMessage(static_cast<HWindow>(GetBoardWindow()), WM_CLOSE);
    Pump();
    EXPECT_EQ(EcoLogsIn(Home), std::vector<std::string> { "fresh.ECO" });
}

// A settings file that is a pipe is refused at start-up with its reason; the frame comes up.
TEST_F(FileOpenTest, ASettingsFileThatIsAPipeIsRefusedAtStartUp)
{
    SessionSettings->SaveDefaults = 0;
    PostMessage(FrameWindowHandle, WM_CLOSE);
    Pump();
    ASSERT_EQ(FrameWindowHandle, 0u);
    App->Done();
    App.reset();
    Drain();
    ASSERT_TRUE(MakeNamedPipe(GetSettingsFileName()));
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDOK; });
    ClearRecordedMessageBoxes();
    TPipeWatch Watch(GetSettingsFileName());
    ASSERT_TRUE(InitModules());
    App = std::make_unique<TPcbApplication>(ApplicationTitle);
    ASSERT_TRUE(App->InitInstance());
    DropStartupFileOpen();
    Pump();
    EXPECT_FALSE(Watch.Stop()) << "the start-up waited on the pipe";
    EXPECT_NE(FrameWindowHandle, 0u);
    // The report sets the abort flag, as every file error does (the fixture clears it for the next test).
    EXPECT_TRUE(AbortRequested);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].Text, "Invalid File Access");
}

} // namespace
