// Auto-backup names and their rotation, and Restore Backup.
#include "files/auto_backup.h"
#include "files/file_services.h"
#include "model/containers.h"
#include "model/open_boards.h"
#include "services/file_helpers.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"

TEST_F(FilesTest, BackupsRotateThroughTheirNumbersOldestFirst)
{
    OpenBoard();
    SetBoardTitle(PathOf("MAIN.PCB"));
    SessionSettings->AutoBackupFiles = 3;
    for (int N = 0; N < 3; ++N) {
        EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), N);
        ASSERT_TRUE(WriteAutoBackup());
        std::filesystem::last_write_time(PathOf("MAIN.AB" + std::to_string(N)),
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - N));
    }
    EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), 0);
    std::filesystem::last_write_time(PathOf("MAIN.AB0"), std::filesystem::file_time_type::clock::now());
    EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), 1);
    EXPECT_EQ(NewestAutoBackup(GetBoardTitle()), PathOf("MAIN.AB0"));
    EXPECT_EQ(AutoBackupName("PCB_2", 4), "PCB_2.AB4");
}

TEST_F(FilesTest, NoBackupWhileSwitchedOff)
{
    TBoard* Board = OpenBoard();
    InsertOpenBoard(Board);
    SetBoardTitle(PathOf("OFF.PCB"));
    MarkBoardModified();
    SessionSettings->AutoBackupMinutes = 0;
    AutoBackupIfDue();
    EXPECT_FALSE(FileExists(PathOf("OFF.AB0")));
    EXPECT_TRUE(Board->ModifiedSinceBackup);
}
