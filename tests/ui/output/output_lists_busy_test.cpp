// While an output job holds the board's primitives in its lists, the timed auto-backup passes the board
// over; once the lists are back the next round writes it.
#include "tests/shell/frame_fixture.h"

#include "files/auto_backup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "output/walk/plot_walk.h"
#include "services/date_time.h"

#include <filesystem>

namespace {

std::int64_t Now = 1'000'000;
std::int64_t ReadNow()
{
    return Now;
}

class OutputListsBusyTest : public FrameTest { };

TEST_F(OutputListsBusyTest, AutoBackupWaitsUntilTheListsAreBack)
{
    ClockHooks.Now = ReadNow;
    PostCommand(110); // File > New
    Pump();
    ASSERT_NE(CurrentBoard, nullptr);
    CurrentBoard->Title = (Home / "BUSY.PCB").string();
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = MultiLayer;
    P.X = P.Y = MilToUnits(500);
    AddPad(P);
    CurrentBoard->ModifiedSinceBackup = 1;
    SessionSettings->AutoBackupMinutes = 1;
    ResetAutoBackupClock();

    PrepareOutputLists(true, false);
    Now += 120;
    AutoBackupIfDue();
    EXPECT_FALSE(std::filesystem::exists(AutoBackupName(CurrentBoard->Title, 0))) << "the board is half-done";
    RestoreOutputLists();

    Now += 120;
    AutoBackupIfDue();
    EXPECT_FALSE(CurrentBoard->ModifiedSinceBackup) << "written once the lists are back";
    EXPECT_FALSE(NewestAutoBackup(CurrentBoard->Title).empty());
    ClockHooks.Now = nullptr;
}

} // namespace
