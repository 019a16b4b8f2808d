// What a board save does to the files around it: names with several dots keep them, a save killed at
// any point leaves the old or the new board under its name, a backup name that is a directory stops
// the save, and a board reached through a symbolic link is written where the link points.
#include "files/auto_backup.h"
#include "files/board_file_io.h"
#include "model/containers.h"
#include "model/factory.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <set>

namespace {

// Takes the last path component of each entry directly in Dir, directories included and without
// descending into them. The sorted set makes the comparison independent of iteration order, and
// comparing whole sets also catches a work file that a save left behind.
std::set<std::string> FileNames(const std::filesystem::path& Dir)
{
    std::set<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Dir))
        Names.insert(E.path().filename().string());
    return Names;
}

// Makes the current board differ from its last save, so that old and new bytes can be told apart.
// The result of AddTrack is not looked at: a refused track shows up in the caller as Old equal to
// New.
void AddOneTrack()
{
    TTrack T;
    CopyTrackDefaults(&T);
    T.X2 = 123'000;
    AddTrack(T);
}

} // namespace

TEST_F(FilesTest, ANameWithSeveralDotsIsSavedIntoItself)
{
    OpenBoard();
    GenerateBoard(2, TBoardShape {});
    const std::string Name = PathOf("proj.v2.pcb");
    // A save that cut the name at its first dot would land on this file.
    WriteFile(PathOf("proj.PCB"), "another board");
    WriteFile(Name, "old board");
    ASSERT_TRUE(SaveBoardFile(Name, bsf_Binary));
    EXPECT_EQ(ReadFile(PathOf("proj.v2.bak")), "old board");
    EXPECT_EQ(ReadFile(PathOf("proj.PCB")), "another board");
    EXPECT_EQ(FileNames(Dir), (std::set<std::string> { "proj.PCB", "proj.v2.bak", "proj.v2.pcb" }));
    OpenBoard();
    bool ViewRestored = false;
    EXPECT_EQ(LoadBoardFile(Name, ViewRestored), lr_Loaded);
    EXPECT_EQ(AutoBackupName(Name, 3), PathOf("proj.v2.AB3"));
    // Only a dot in the file name counts: ".v2" gives way to ".AB0", while the dot in the
    // directory "a.b" stays.
    EXPECT_EQ(AutoBackupName("/a.b/proj.v2", 0), "/a.b/proj.AB0");
}

class KilledSave : public FilesTest, public ::testing::WithParamInterface<TSafeFileStep> { };

TEST_P(KilledSave, LeavesTheOldOrTheNewBoardUnderItsName)
{
    // The fast style forks at the statement, so the child already has the board and files built
    // above.
    GTEST_FLAG_SET(death_test_style, "fast");
    OpenBoard();
    GenerateBoard(4, TBoardShape {});
    const std::string Name = PathOf("KEEP.PCB");
    const std::string Backup = PathOf("KEEP.BAK");
    WriteFile(Backup, "older board");
    ASSERT_TRUE(SaveBoardFile(Name, bsf_Binary));
    const std::string Old = ReadFile(Name);
    AddOneTrack();
    // Saving the changed board under another name gives the bytes that the killed save should
    // leave once it has replaced the file.
    ASSERT_TRUE(SaveBoardFile(PathOf("reference.pcb"), bsf_Binary));
    const std::string New = ReadFile(PathOf("reference.pcb"));
    ASSERT_NE(Old, New);
    std::filesystem::remove(PathOf("reference.pcb"));
    std::filesystem::remove(PathOf("reference.bak"));
    // A third content tells a backup not yet renewed from both Old and New.
    WriteFile(Backup, "older board");

    const TSafeFileStep Step = GetParam();
    // The save runs in a child process, whose file changes the parent can read afterwards. Exit
    // code 1 marks a save that passed the step without being killed.
    EXPECT_EXIT(
        {
            InjectSafeFileKill(Step);
            SaveBoardFile(Name, bsf_Binary);
            std::_Exit(1);
        },
        ::testing::ExitedWithCode(SafeFileKilledExitCode), "");

    // The comparisons rely on the enumerators standing in the order in which a save passes them.
    // Killed at Replaced, the board is already New while the backup still reads "older board".
    const bool Replaced = Step >= TSafeFileStep::Replaced;
    EXPECT_EQ(ReadFile(Name), Replaced ? New : Old);
    const bool Renewed = Step >= TSafeFileStep::BackupRenewed;
    EXPECT_EQ(ReadFile(Backup), Renewed ? Old : std::string("older board"));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, KilledSave,
    ::testing::Values(TSafeFileStep::Written, TSafeFileStep::Synced, TSafeFileStep::BackupMade, TSafeFileStep::Replaced,
        TSafeFileStep::BackupRenewed, TSafeFileStep::DirectorySynced));

TEST_F(FilesTest, ABackupNameThatIsADirectoryStopsTheSave)
{
    OpenBoard();
    GenerateBoard(6, TBoardShape {});
    const std::string Name = PathOf("KEEP.PCB");
    WriteFile(Name, "old board");
    std::filesystem::create_directory(PathOf("KEEP.BAK"));
    WriteFile(PathOf("KEEP.BAK/inside"), "kept");
    EXPECT_FALSE(SaveBoardFile(Name, bsf_Binary));
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(ReadFile(Name), "old board");
    EXPECT_EQ(ReadFile(PathOf("KEEP.BAK/inside")), "kept");
    EXPECT_EQ(FileNames(Dir), (std::set<std::string> { "KEEP.BAK", "KEEP.PCB" }));
}

TEST_F(FilesTest, ABoardReachedThroughALinkIsWrittenWhereTheLinkPoints)
{
    OpenBoard();
    GenerateBoard(8, TBoardShape {});
    std::filesystem::create_directory(PathOf("real"));
    WriteFile(PathOf("real/board.pcb"), "old board");
    // A relative target is resolved from the link's own directory, not from the working directory.
    std::filesystem::create_symlink("real/board.pcb", PathOf("link.pcb"));
    ASSERT_TRUE(SaveBoardFile(PathOf("link.pcb"), bsf_Binary));
    EXPECT_TRUE(std::filesystem::is_symlink(PathOf("link.pcb")));
    EXPECT_NE(ReadFile(PathOf("real/board.pcb")), "old board");
    // The backup takes its name and place from the link, so the directory "real" gains no file.
    EXPECT_EQ(ReadFile(PathOf("link.bak")), "old board");
    EXPECT_EQ(FileNames(PathOf("real")), std::set<std::string> { "board.pcb" });
}

TEST_F(FilesTest, TheDemoBoardNamesItsOwnLog)
{
    OpenBoard();
    bool ViewRestored = false;
    // A copy: opening a board writes its ECO log beside it, and the source tree stays clean.
    std::filesystem::copy_file(SourcePath("examples/demo.pcb"), PathOf("demo.pcb"));
    ASSERT_EQ(LoadBoardFile(PathOf("demo.pcb"), ViewRestored), lr_Loaded);
    // A bare name, so the log sits beside the board wherever the board is.
    EXPECT_EQ(GetEcoFileName(), "demo.ECO");
}
