// The File menu's save commands and Restore Backup, Edit > Convert Selected > Component Rotations
// and Help > About, each chosen from its menu as a person does: the command posted to the frame,
// its dialog typed into, its question answered.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/auto_backup.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "platform/menu.h"
#include "services/file_helpers.h"
#include "shell/file_name_dialog.h"
#include "tests/support/board_generator.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/unreadable_file.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

constexpr int NewBoardMenuCommand = 110;

class FileMenuTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Script = TInputScript::Start();
        ClearRecordedMessageBoxes();
        SetFileDialogDirectory(Home.string());
    }
    void TearDown() override
    {
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        // A refused file leaves the abort flag set, as every reported file error does.
        AbortRequested = false;
        FrameTest::TearDown();
    }
    // A board of a few tracks and components, named after a file in the test's directory.
    TBoardWindow* NamedBoard(const std::string& Name)
    {
        TBoardWindow* W = OpenBoardWindow((Home / Name).string(), 0, 0, 400, 300);
        GenerateBoard(7, TBoardShape {});
        MarkBoardNamed();
        MarkBoardModified();
        return W;
    }
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    static std::string FirstLine(const fs::path& File)
    {
        std::ifstream In(File, std::ios::binary);
        std::string Line;
        std::getline(In, Line);
        return Line;
    }
    static int CountTracks()
    {
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        return N;
    }
    std::string UndoItem()
    {
        SendMessage(FrameWindowHandle, WM_INITMENU, static_cast<WParam>(CurrentMenu));
        return GetMenuString(CurrentMenu, 99, MF_BYCOMMAND);
    }
    TInputScript* Script = nullptr;
};

TEST_F(FileMenuTest, SaveAsSavesUnderTheTypedNameAndSaveAndSaveCopyAsFollow)
{
    NamedBoard("FIRST.PCB");
    const int Tracks = CountTracks();
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Type(100, "renamed");
    Script->Click(IDOK);
    Run(116);
    const fs::path Renamed = Home / "renamed.PCB";
    ASSERT_TRUE(fs::exists(Renamed));
    EXPECT_NE(FirstLine(Renamed).find("PCB FILE 9 VERSION 2.70"), std::string::npos) << "a binary board";
    EXPECT_EQ(GetBoardTitle(), Renamed.string());
    EXPECT_FALSE(IsBoardModified());
    EXPECT_FALSE(fs::exists(Home / "FIRST.PCB"));

    // Save writes the board's own file again, the old one becoming the backup.
    MarkBoardModified();
    Run(114);
    EXPECT_FALSE(IsBoardModified());
    EXPECT_TRUE(fs::exists(Home / "renamed.BAK"));

    // Save Copy As writes another file and leaves the board's name and state alone.
    MarkBoardModified();
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Type(100, "copy");
    Script->Click(IDOK);
    Run(117);
    EXPECT_TRUE(fs::exists(Home / "copy.PCB"));
    EXPECT_EQ(GetBoardTitle(), Renamed.string());
    EXPECT_TRUE(IsBoardModified());

    // Save All saves every open board, changed or not, and leaves the current one current.
    TBoard* First = CurrentBoard;
    NamedBoard("OTHER.PCB");
    TBoard* Other = CurrentBoard;
    fs::remove(Renamed);
    Run(115);
    EXPECT_TRUE(fs::exists(Renamed));
    EXPECT_TRUE(fs::exists(Home / "OTHER.PCB"));
    EXPECT_EQ(CurrentBoard, Other);
    EXPECT_FALSE(IsBoardModified());

    // Cancel in the dialog saves nothing.
    MarkBoardModified();
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Click(IDCANCEL);
    Run(116);
    EXPECT_EQ(GetBoardTitle(), (Home / "OTHER.PCB").string());
    EXPECT_TRUE(IsBoardModified());
    CurrentBoard = First;
    EXPECT_EQ(CountTracks(), Tracks);
}

TEST_F(FileMenuTest, RestoreBackupAsksForAChangedBoardAndTakesTheBackup)
{
    NamedBoard("REST.PCB");
    const int Tracks = CountTracks();
    ASSERT_TRUE(WriteAutoBackup());
    ASSERT_FALSE(NewestAutoBackup(GetBoardTitle()).empty());
    TTrack T;
    T.X2 = T.Y2 = 1000;
    InsertTrack(NewTrack(T));
    MarkBoardModified();
    int Answer = IDNO;
    SetMessageBoxResponder([&](MessageBoxKind, const std::string&, const std::string&) { return Answer; });
    Run(273);
    EXPECT_EQ(CountTracks(), Tracks + 1) << "No keeps the board";
    Answer = IDYES;
    Run(273);
    EXPECT_EQ(CountTracks(), Tracks);
    EXPECT_TRUE(IsBoardModified());
    ASSERT_EQ(RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(RecordedMessageBoxes()[0].Text.rfind("Confirm Restore Backup", 0), 0u);
}

// The newest backup is damaged: the board keeps what it had, named and unchanged, and the designer is told.
TEST_F(FileMenuTest, RestoreBackupFromADamagedFileLeavesTheBoardAlone)
{
    NamedBoard("DMG.PCB");
    const int Tracks = CountTracks();
    ASSERT_TRUE(WriteAutoBackup());
    fs::last_write_time(AutoBackupName(GetBoardTitle(), 0), fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::ofstream(AutoBackupName(GetBoardTitle(), 1), std::ios::binary)
        << std::string("\x17\xA1PCB FILE 9 VERSION 2.70", 25) << "cut short";
    ASSERT_EQ(NewestAutoBackup(GetBoardTitle()), AutoBackupName(GetBoardTitle(), 1));
    SetMessageBoxResponder([](MessageBoxKind Kind, const std::string&, const std::string&) {
        return Kind == mbk_YesNo || Kind == mbk_YesNoCancel ? IDYES : IDOK;
    });
    Run(273);
    EXPECT_EQ(CountTracks(), Tracks);
    EXPECT_EQ(GetBoardTitle(), (Home / "DMG.PCB").string());
    ASSERT_GE(RecordedMessageBoxes().size(), 2u) << "the question, then the read error";
    EXPECT_EQ(RecordedMessageBoxes()[0].Text.rfind("Confirm Restore Backup", 0), 0u);
    EXPECT_FALSE(AbortRequested);
}

TEST_F(FileMenuTest, ComponentRotationsRunAsOneUndoGroup)
{
    NamedBoard("ROT.PCB");
    ASSERT_TRUE(GetBoardComponentList());
    ForEachComponent([](TComponent* C) { SelectPrimitive(C); });
    SetMessageBoxResponder([](MessageBoxKind Kind, const std::string&, const std::string&) {
        return Kind == mbk_YesNo || Kind == mbk_YesNoCancel ? IDYES : IDOK;
    });
    EXPECT_EQ(UndoItem(), "&Undo\tAlt+BkSp");
    Run(255);
    EXPECT_EQ(UndoItem(), "&Undo Recalculate Rotations\tAlt+BkSp");
    EXPECT_TRUE(IsBoardModified());
    // No open library holds the patterns: the designer is told, and nothing turned.
    ASSERT_FALSE(RecordedMessageBoxes().empty());
}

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

class FileOpenRefusal : public FileMenuTest, public ::testing::WithParamInterface<TUnopenable> { };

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
TEST_F(FileMenuTest, ANewBoardKeepsNoEcoLogUntilItHasAFile)
{
    Run(NewBoardMenuCommand);
    ASSERT_EQ(BoardWindowCount, 1);
    EXPECT_EQ(GetEcoFileName(), "");
    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Type(100, "fresh");
    Script->Click(IDOK);
    Run(116);
    EXPECT_EQ(GetEcoFileName(), "fresh.ECO");
    EXPECT_TRUE(EcoLogsIn(Home).empty());
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDNO; });
    SendMessage(static_cast<HWindow>(GetBoardWindow()), WM_CLOSE);
    Pump();
    EXPECT_EQ(EcoLogsIn(Home), std::vector<std::string> { "fresh.ECO" });
}

// A settings file that is a pipe is refused at start-up with its reason; the frame comes up.
TEST_F(FileMenuTest, ASettingsFileThatIsAPipeIsRefusedAtStartUp)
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

TEST_F(FileMenuTest, AboutShowsTheVersionUntilOk)
{
    std::string Version;
    Script->WaitFor("ABOUT");
    Script->Do([&](HWindow D) { Version = GetDlgItemText(D, 103); });
    Script->Click(IDOK);
    Run(120);
    EXPECT_EQ(Version, "Version 2.5.4");
}

} // namespace
