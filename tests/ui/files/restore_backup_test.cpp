// Restore Backup: the board takes the contents of its newest auto-backup and keeps its title.
#include "files/auto_backup.h"
#include "files/binary_board_writer.h"
#include "model/containers.h"
#include "services/file_helpers.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"
#include "ui/files/restore_backup.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

int CountTracks()
{
    int N = 0;
    ForEachTrack([&](TTrack*) { ++N; });
    return N;
}

// Sets the access and the modification time to whole seconds, so that a backup's age does not
// depend on when the test wrote it.
void SetWriteTime(const std::string& Path, std::int64_t Seconds)
{
    const struct timespec Times[2] = { { Seconds, 0 }, { Seconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0) << Path;
}

class RestoreBackupTest : public FilesTest {
protected:
    // Writes a backup of a generated board as number N, dated Age seconds ago; answers its track count.
    int WriteBackup(int N, std::uint32_t Seed, int Age)
    {
        // A fresh board for each backup, so the count returned is that of this backup alone.
        OpenBoard();
        SetBoardTitle(PathOf("R.PCB"));
        TBoardShape Shape;
        // Seeds 1, 2 and 3 ask for 11, 12 and 13 free tracks, which lets the number of tracks tell
        // the backups apart.
        Shape.FreeTracks = 10 + static_cast<int>(Seed);
        GenerateBoard(Seed, Shape);
        const std::string Name = AutoBackupName(GetBoardTitle(), N);
        EXPECT_TRUE(WriteBinaryBoardFile(Name));
        // Dated after the writing, which would otherwise set the time to now.
        SetWriteTime(Name, std::time(nullptr) - Age);
        return CountTracks();
    }
    // Opens the board to be restored. It has the title the backups were named after and a single
    // track, so a count of 1 later means that its contents were left alone.
    TBoard* OpenTarget()
    {
        TBoard* B = OpenBoard();
        SetBoardTitle(PathOf("R.PCB"));
        TTrack T;
        T.X2 = 1'000'000;
        T.Width = 100'000;
        AddTrack(T);
        return B;
    }
};

} // namespace

TEST_F(RestoreBackupTest, TheNewestBackupComesBackUnderTheBoardsOwnTitle)
{
    WriteBackup(0, 1, 600);
    // Number 7 is the newest at 60 seconds, yet neither the first nor the last one written. The
    // date has to decide, not the order of writing.
    const int Newest = WriteBackup(7, 2, 60);
    WriteBackup(3, 3, 300);
    TBoard* Board = OpenTarget();
    // Restoring after the number of backup files was lowered still finds number 7.
    SessionSettings->AutoBackupFiles = 2;
    RestoreBackupCommand();
    // The same board object is filled anew, so pointers to the board stay good.
    EXPECT_EQ(CurrentBoard, Board);
    EXPECT_EQ(GetBoardTitle(), PathOf("R.PCB"));
    // The restored contents have not been saved under the title yet, so the board counts as
    // modified.
    EXPECT_TRUE(IsBoardModified());
    EXPECT_EQ(CountTracks(), Newest);
    // An unmodified board is not asked about.
    EXPECT_TRUE(Services->Messages.empty());
    EXPECT_TRUE(Services->Boxes.empty());
}

TEST_F(RestoreBackupTest, ADamagedBackupLeavesTheBoardAsItWas)
{
    WriteBackup(0, 1, 600);
    // The length is given because the bytes are counted by hand: 2 in front and 23 of text make
    // 25. The file is written now and so is newer than the backup 600 seconds old, which makes it
    // the one chosen.
    WriteFile(AutoBackupName(PathOf("R.PCB"), 1), std::string("\x17\xA1PCB FILE 9 VERSION 2.70", 25) + "junk");
    TBoard* Board = OpenTarget();
    MarkBoardModified();
    // The board is modified, so the command asks first, and Yes lets it go on to the damaged file.
    Services->AnswerMessage(id_Yes);
    RestoreBackupCommand();
    EXPECT_EQ(CurrentBoard, Board);
    // Still the one track of the target. The older, sound backup is not taken in its place, as
    // that would give more tracks.
    EXPECT_EQ(CountTracks(), 1);
    EXPECT_FALSE(AbortRequested);
    ASSERT_GE(Messages().size(), 2u);
    EXPECT_NE(Messages()[0].find(PathOf("R.AB1")), std::string::npos);
}

TEST_F(RestoreBackupTest, NoAnswerOrNoBackupChangesNothing)
{
    WriteBackup(0, 1, 600);
    OpenTarget();
    MarkBoardModified();
    Services->AnswerMessage(id_No);
    RestoreBackupCommand();
    EXPECT_EQ(CountTracks(), 1);
    // Adding both lists counts the question whichever way it was shown.
    EXPECT_EQ(Services->MessageTexts().size() + Services->Boxes.size(), 1u);
    std::filesystem::remove(AutoBackupName(PathOf("R.PCB"), 0));
    // The only backup is gone now. The sum stays at 1, so the command ends without asking or
    // telling anything more.
    RestoreBackupCommand();
    EXPECT_EQ(CountTracks(), 1);
    EXPECT_EQ(Services->MessageTexts().size() + Services->Boxes.size(), 1u);
}
