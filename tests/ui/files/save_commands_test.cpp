// The save commands: the modified flags, the title and the ECO log change only after a save that worked.
#include "ui/files/save_commands.h"

#include "files/file_services.h"
#include "netlist/eco_log.h"
#include "services/file_helpers.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"

TEST_F(FilesTest, SaveClearsTheModifiedFlagsOnlyWhenTheFileWasWritten)
{
    OpenBoard();
    GenerateBoard(9, TBoardShape {});
    SetBoardTitle(PathOf("S.PCB"));
    // With a name given, the save goes to the title's path, and no answer for a file prompt has to
    // be prepared.
    MarkBoardNamed();
    MarkBoardModified();
    SetEcoFileName(PathOf("S.ECO"));
    SetEcoLogging(true);

    // The fault hits one save: the second SaveBoard below works without anything being reset.
    InjectSafeFileFault(TSafeFileFault::Flush);
    EXPECT_FALSE(SaveBoard());
    EXPECT_TRUE(IsBoardModified());
    EXPECT_TRUE(IsBoardModifiedSinceBackup());
    // The log is written after the board, so a failed save leaves no note of a save that did not
    // happen.
    EXPECT_FALSE(FileExists(PathOf("S.ECO")));

    EXPECT_TRUE(SaveBoard());
    EXPECT_FALSE(IsBoardModified());
    EXPECT_FALSE(IsBoardModifiedSinceBackup());
    EXPECT_TRUE(FileExists(PathOf("S.PCB")));
    EXPECT_NE(ReadFile(PathOf("S.ECO")).find("file closed and saved as "), std::string::npos);
}

TEST_F(FilesTest, SaveAsRenamesTheBoardOnlyAfterASuccessfulSave)
{
    OpenBoard();
    SetBoardTitle(PathOf("OLD.PCB"));
    MarkBoardModified();
    Services->AnswerFile(PathOf("NEW.xyz"));
    InjectSafeFileFault(TSafeFileFault::Rename);
    // The answer is true although the save failed. It tells that the prompt was answered; a
    // cancelled prompt gives false, as the copy test shows.
    EXPECT_TRUE(SaveBoardAs(true));
    EXPECT_EQ(GetBoardTitle(), PathOf("OLD.PCB"));
    EXPECT_TRUE(IsBoardModified());

    // The first prompt used up its answer, so the second needs one of its own.
    Services->AnswerFile(PathOf("NEW.xyz"));
    EXPECT_TRUE(SaveBoardAs(true));
    EXPECT_EQ(GetBoardTitle(), PathOf("NEW.xyz"));
    EXPECT_FALSE(IsBoardModified());
    EXPECT_TRUE(IsBoardNamed());
    // The file gets the extension PCB, while the title keeps the name as it was given, NEW.xyz.
    EXPECT_TRUE(FileExists(PathOf("NEW.PCB")));
}

TEST_F(FilesTest, SaveCopyAsKeepsTheBoardsNameAndState)
{
    OpenBoard();
    SetBoardTitle(PathOf("MINE.PCB"));
    MarkBoardModified();
    Services->AnswerFile(PathOf("COPY.PCB"));
    // With false the board is written as a copy: its title stays MINE.PCB, and it still counts as
    // modified, since its own file was not written.
    EXPECT_TRUE(SaveBoardAs(false));
    EXPECT_EQ(GetBoardTitle(), PathOf("MINE.PCB"));
    EXPECT_TRUE(IsBoardModified());
    EXPECT_TRUE(FileExists(PathOf("COPY.PCB")));
    Services->CancelFile();
    EXPECT_FALSE(SaveBoardAs(false));
}

TEST_F(FilesTest, SaveAllSavesEveryOpenBoardAndKeepsTheCurrentOne)
{
    TBoard* First = OpenBoard();
    SetBoardTitle(PathOf("A.PCB"));
    InsertOpenBoard(First);
    TBoard* Second = OpenBoard();
    SetBoardTitle(PathOf("B.PCB"));
    MarkBoardModified();
    InsertOpenBoard(Second);
    // The first board is made current again, so the command has to switch to the second one and
    // come back.
    CurrentBoard = First;
    SaveAllCommand();
    EXPECT_EQ(CurrentBoard, First);
    // This board was not marked as modified here, yet its file is expected as well.
    EXPECT_TRUE(FileExists(PathOf("A.PCB")));
    EXPECT_TRUE(FileExists(PathOf("B.PCB")));
    EXPECT_FALSE(Second->Modified);
}
