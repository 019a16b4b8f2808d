// The File menu's save commands and Restore Backup, Edit > Convert Selected > Component Rotations
// and Help > About, each chosen from its menu as a person does: the command posted to the frame,
// its dialog typed into, its question answered.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/auto_backup.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "platform/menu.h"
#include "services/file_helpers.h"
#include "tests/support/board_generator.h"
#include "uikit/file_name_dialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileMenuTest : public ScriptedFrameTest {
protected:
    // A board of a few tracks and components, named after a file in the test's directory.
    TBoardWindow* NamedBoard(const std::string& Name)
    {
        TBoardWindow* W = OpenBoardWindow((Home / Name).string(), 0, 0, 400, 300);
        GenerateBoard(7, TBoardShape {});
        MarkBoardNamed();
        MarkBoardModified();
        return W;
    }
    static std::string FirstLine(const fs::path& File)
    {
        std::ifstream In(File, std::ios::binary);
        std::string Line;
        std::getline(In, Line);
        return Line;
    }
    // The backup and the ECO log that a save leaves beside the board.
    static bool IsSideFile(const fs::path& File)
    {
        std::string Ext = File.extension().string();
        std::transform(Ext.begin(), Ext.end(), Ext.begin(), [](unsigned char C) { return std::toupper(C); });
        return Ext == ".BAK" || Ext == ".ECO";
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

// Names are case-sensitive here: a board saved as "demo.pcb" stays "demo.pcb", and a name that differs
// from an existing file only in case is that file, so it is asked about and replaced, never put beside it.
TEST_F(FileMenuTest, SaveAsKeepsTheTypedCaseAndAsksAboutAFileDifferingOnlyInCase)
{
    struct TCase {
        const char* Typed;
        bool Asked;
        const char* Written;
    };
    const TCase Cases[] = {
        { "demo.pcb", true, "demo.pcb" },
        { "demo.PCB", true, "demo.pcb" },
        { "DEMO.Pcb", true, "demo.pcb" },
        { "demo", true, "demo.pcb" },
        { "Other.Pcb", false, "Other.Pcb" },
        { "third.txt", false, "third.PCB" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Typed);
        for (const auto& Entry : fs::directory_iterator(Home))
            if (Entry.is_regular_file())
                fs::remove(Entry.path());
        TBoardWindow* W = NamedBoard("demo.pcb");
        Run(114);
        ASSERT_TRUE(fs::exists(Home / "demo.pcb"));
        MarkBoardModified();
        ClearRecordedMessageBoxes();
        SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDYES; });
        Script->WaitFor("SAVE_PCB_FILE_AS");
        Script->Type(100, C.Typed);
        Script->Click(IDOK);
        Run(116);
        ASSERT_TRUE(Script->Done());
        const fs::path Written = Home / C.Written;
        EXPECT_EQ(GetBoardTitle(), Written.string());
        EXPECT_FALSE(IsBoardModified());
        std::vector<std::string> Boards;
        for (const auto& Entry : fs::directory_iterator(Home))
            if (Entry.is_regular_file() && !IsSideFile(Entry.path()))
                Boards.push_back(Entry.path().filename().string());
        std::sort(Boards.begin(), Boards.end());
        std::vector<std::string> Expected { "demo.pcb" };
        if (Written.filename() != "demo.pcb")
            Expected.push_back(C.Written);
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Boards, Expected);
        if (C.Asked) {
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_NE(RecordedMessageBoxes()[0].Text.find("File Exists, Confirm Overwrite"), std::string::npos);
            EXPECT_NE(RecordedMessageBoxes()[0].Text.find((Home / "demo.pcb").string()), std::string::npos);
        } else {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
        }
        SetMessageBoxResponder({});
        ClearBoardModified();
        DestroyWindow(W->Handle());
        Pump();
    }
}

// The file prompts that pick a board's companion files start beside the current board, not in the
// folder the program runs in or the one the last dialog showed.
TEST_F(FileMenuTest, OpenNetlistLoadAndRuleCheckPromptsStartInTheBoardsFolder)
{
    constexpr int OpenCommand = 111, NetlistLoadCommand = 207, DrcSetupCommand = 491;
    fs::create_directory(Home / "boards");
    NamedBoard("boards/main.pcb");
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDYES; });
    for (int Command : { OpenCommand, NetlistLoadCommand, DrcSetupCommand }) {
        SCOPED_TRACE(Command);
        SetFileDialogDirectory(Home.string());
        if (Command == DrcSetupCommand) {
            Script->WaitFor("SETUP_DRC");
            Script->Click(IDOK);
        }
        std::string Shown;
        Script->WaitFor("FILE_OPEN");
        Script->Do([&](HWindow D) { Shown = GetDlgItemText(D, 101); });
        Script->Click(IDCANCEL);
        Run(Command);
        ASSERT_TRUE(Script->Done());
        EXPECT_EQ(Shown, (Home / "boards").string() + "/");
    }
    SetMessageBoxResponder({});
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
