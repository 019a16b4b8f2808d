// Restore Backup: the board takes the contents of its newest auto-backup and keeps its title.
#include "files/auto_backup.h"
#include "files/ui/restore_backup.h"
#include "model/containers.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"

// Writes an auto-backup of a generated board, opens a second board under the same title and
// restores into it, then checks that the board object and title stay and the track count matches.
TEST_F(FilesTest, RestoreBackupTakesTheNewestBackupsContents)
{
    OpenBoard();
    SetBoardTitle(PathOf("R.PCB"));
    GenerateBoard(4, TBoardShape {});
    ASSERT_TRUE(WriteAutoBackup());
    int Tracks = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    // This board starts empty, so the tracks counted below come from the backup.
    TBoard* Board = OpenBoard();
    SetBoardTitle(PathOf("R.PCB"));
    RestoreBackupCommand();
    EXPECT_EQ(CurrentBoard, Board);
    EXPECT_EQ(GetBoardTitle(), PathOf("R.PCB"));
    EXPECT_TRUE(IsBoardModified());
    int Restored = 0;
    ForEachTrack([&](TTrack*) { ++Restored; });
    EXPECT_EQ(Restored, Tracks);
}
