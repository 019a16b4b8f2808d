// Auto-backup names and their rotation, and Restore Backup.
#include "files/auto_backup.h"
#include "files/file_services.h"
#include "model/containers.h"
#include "model/open_boards.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "tests/files/files_fixture.h"
#include "tests/support/board_generator.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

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

namespace {

// 27 Dec 2025 00:00:00 UTC: the rounds below run across the midnight before it. It lies in the past, so a
// backup just written is the newest file whatever times the test gave the others.
constexpr std::int64_t Midnight = 1'766'793'600;
std::int64_t FakeNow = Midnight;

void SetWriteTime(const std::string& Path, std::int64_t Seconds)
{
    const struct timespec Times[2] = { { Seconds, 0 }, { Seconds, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0) << Path;
}

class AutoBackupClockTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        ClockHooks.Now = [] { return FakeNow; };
        Board = OpenBoard();
        InsertOpenBoard(Board);
        SetBoardTitle(PathOf("MAIN.PCB"));
        GenerateBoard(3, TBoardShape {});
        SessionSettings->AutoBackupMinutes = 5;
        SessionSettings->AutoBackupFiles = 3;
    }
    void TearDown() override
    {
        ClockHooks.Now = nullptr;
        FilesTest::TearDown();
    }
    // One timer tick at H:M:S of the day before (H >= 12) or of the day after midnight.
    void TickAt(int H, int M, int S)
    {
        FakeNow = Midnight + (H >= 12 ? -86400 : 0) + H * 3600 + M * 60 + S;
        AutoBackupIfDue();
    }
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> Names;
        for (const auto& E : std::filesystem::directory_iterator(Dir))
            Names.push_back(E.path().filename().string());
        std::sort(Names.begin(), Names.end());
        return Names;
    }
    TBoard* Board = nullptr;
};

} // namespace

TEST_F(AutoBackupClockTest, TheOldestFileIsChosenByItsDateAcrossMidnight)
{
    for (int N = 0; N < 3; ++N)
        WriteFile(PathOf("MAIN.AB" + std::to_string(N)), "x");
    // Times of day alone would call 00:01 the oldest.
    SetWriteTime(PathOf("MAIN.AB0"), Midnight - 120);
    SetWriteTime(PathOf("MAIN.AB1"), Midnight + 60);
    SetWriteTime(PathOf("MAIN.AB2"), Midnight - 60);
    FakeNow = Midnight + 120;
    EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), 0);
    SetWriteTime(PathOf("MAIN.AB0"), Midnight + 90);
    EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), 2);
    EXPECT_EQ(NewestAutoBackup(GetBoardTitle()), PathOf("MAIN.AB0"));
    // A free number below the limit comes before any old file; numbers past the limit are never written.
    std::filesystem::remove(PathOf("MAIN.AB1"));
    EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), 1);
    SessionSettings->AutoBackupFiles = 0;
    EXPECT_EQ(PickAutoBackupSlot(GetBoardTitle()), 0);
}

TEST_F(AutoBackupClockTest, RoundsFallDueAcrossMidnightAndRotate)
{
    TickAt(23, 58, 0);
    ResetAutoBackupClock();
    Board->ModifiedSinceBackup = 1;
    TickAt(0, 2, 59);
    EXPECT_TRUE(Backups().empty());
    TickAt(0, 3, 0);
    EXPECT_EQ(Backups(), std::vector<std::string> { "MAIN.AB0" });
    EXPECT_FALSE(Board->ModifiedSinceBackup);
    SetWriteTime(PathOf("MAIN.AB0"), FakeNow);
    // An unmodified board is not written again.
    TickAt(0, 8, 0);
    EXPECT_EQ(Backups().size(), 1u);
    for (const auto& [Minute, Expected] : { std::pair { 13, "MAIN.AB1" }, { 18, "MAIN.AB2" }, { 23, "MAIN.AB0" } }) {
        Board->ModifiedSinceBackup = 1;
        TickAt(0, Minute, 0);
        EXPECT_FALSE(Board->ModifiedSinceBackup) << Minute;
        EXPECT_EQ(NewestAutoBackup(GetBoardTitle()), PathOf(Expected)) << Minute;
        SetWriteTime(PathOf(Expected), FakeNow);
    }
    EXPECT_EQ(Backups(), (std::vector<std::string> { "MAIN.AB0", "MAIN.AB1", "MAIN.AB2" }));
    // A clock set back starts the interval again instead of writing at once.
    Board->ModifiedSinceBackup = 1;
    TickAt(0, 1, 0);
    TickAt(0, 5, 0);
    EXPECT_TRUE(Board->ModifiedSinceBackup);
    TickAt(0, 6, 0);
    EXPECT_FALSE(Board->ModifiedSinceBackup);
}

TEST_F(AutoBackupClockTest, AFailedBackupKeepsTheFlagAndLeavesNoFile)
{
    TickAt(0, 0, 0);
    ResetAutoBackupClock();
    Board->ModifiedSinceBackup = 1;
    InjectSafeFileFault(TSafeFileFault::Rename);
    TickAt(0, 5, 0);
    EXPECT_TRUE(Board->ModifiedSinceBackup);
    EXPECT_TRUE(Backups().empty());
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_FALSE(AbortRequested);
    TickAt(0, 10, 0);
    EXPECT_FALSE(Board->ModifiedSinceBackup);
    EXPECT_EQ(Backups(), std::vector<std::string> { "MAIN.AB0" });
}

TEST_F(AutoBackupClockTest, BusyTimesAndLibraryBoardsAreNeverBackedUp)
{
    TickAt(0, 0, 0);
    ResetAutoBackupClock();
    Board->ModifiedSinceBackup = 1;
    SetInteractionBusy();
    TickAt(0, 5, 0);
    ClearInteractionBusy();
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(Board->ModifiedSinceBackup);
    // A component opened from a library for editing: its title names the library, not a board file.
    SetBoardTitle(PathOf("PARTS.LIB") + " \3 DIP14");
    TickAt(0, 10, 0);
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(Board->ModifiedSinceBackup);
}
