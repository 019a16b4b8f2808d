// The auto-backup round: the clock, the backup names and the writes.
#include "files/auto_backup.h"

#include "files/binary_board_writer.h"
#include "files/board_file_format.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/open_boards.h"
#include "model/session_settings.h"
#include "services/date_time.h"
#include "services/services.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// Seconds of the calendar clock: the elapsed time runs on across midnight and across days; a clock set back
// starts the interval again rather than stopping the backups.
std::int64_t LastAutoBackup = ClockNow();

// A board opened from a library for editing is known by the library's name: its backups would name files
// beside the library that belong to no board.
bool IsLibraryComponentTitle(const std::string& Title)
{
    return Title.find('\3') != std::string::npos;
}

std::optional<std::filesystem::file_time_type> WriteTime(const std::string& Name)
{
    std::error_code Error;
    const auto Time = std::filesystem::last_write_time(Name, Error);
    if (Error)
        return std::nullopt;
    return Time;
}

} // namespace

std::string AutoBackupName(const std::string& Title, int Number)
{
    return BoardBaseName(Title) + ".AB" + std::to_string(Number);
}

int PickAutoBackupSlot(const std::string& Title)
{
    const int Count = std::min<int>(10, SessionSettings ? SessionSettings->AutoBackupFiles : 0);
    if (Count <= 0)
        return 0;
    int Oldest = 0;
    std::optional<std::filesystem::file_time_type> OldestTime;
    for (int N = 0; N < Count; ++N) {
        const auto Time = WriteTime(AutoBackupName(Title, N));
        if (!Time)
            return N;
        if (!OldestTime || *Time < *OldestTime) {
            OldestTime = Time;
            Oldest = N;
        }
    }
    return Oldest;
}

std::string NewestAutoBackup(const std::string& Title)
{
    std::string Newest;
    std::optional<std::filesystem::file_time_type> NewestTime;
    for (int N = 0; N < 10; ++N) {
        const std::string Name = AutoBackupName(Title, N);
        const auto Time = WriteTime(Name);
        if (Time && (!NewestTime || *Time > *NewestTime)) {
            NewestTime = Time;
            Newest = Name;
        }
    }
    return Newest;
}

bool WriteAutoBackup()
{
    const bool Written = WriteBinaryBoardFile(AutoBackupName(GetBoardTitle(), PickAutoBackupSlot(GetBoardTitle())));
    ClearIOResult();
    return Written;
}

void ResetAutoBackupClock()
{
    LastAutoBackup = ClockNow();
}

void AutoBackupIfDue()
{
    if (IsInteractionBusy())
        return;
    const int Minutes = SessionSettings ? SessionSettings->AutoBackupMinutes : 0;
    if (Minutes <= 0) {
        ResetAutoBackupClock();
        return;
    }
    const std::int64_t Elapsed = ClockNow() - LastAutoBackup;
    if (Elapsed < 0) {
        ResetAutoBackupClock();
        return;
    }
    if (Elapsed / 60 < Minutes)
        return;
    ResetAutoBackupClock();
    if (AbortRequested)
        return;
    TBoard* Previous = CurrentBoard;
    ForEachOpenBoard([](TBoard* Board) {
        CurrentBoard = Board;
        // A board in the middle of a long operation (its connections gathered for the router) waits for the
        // next round: its flag stays set.
        if (!Board->ModifiedSinceBackup || Board->Busy || GetBoardTitle().empty()
            || IsLibraryComponentTitle(GetBoardTitle()))
            return;
        // A failed backup keeps the flag, so the next round tries again; it stops neither the other boards
        // nor the operation that was running.
        const bool Written = WriteAutoBackup() && !AbortRequested;
        AbortRequested = false;
        if (Written)
            ClearBoardModifiedSinceBackup();
    });
    CurrentBoard = Previous;
}
