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
#include "platform/gdi.h"
#include "services/date_time.h"
#include "shell/board_window.h"
#include "view/layer_colors.h"

#include <filesystem>

namespace {

// Checks that backup and painting leave the board alone between PrepareOutputLists and
// RestoreOutputLists. The first test drives the clock through Now and calls AutoBackupIfDue with
// the lists out and again with them back. The second compares one pixel of the board window
// before, during and after the job. In both, the last check shows that normal work resumes.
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
    // The command is only posted, so the new board exists after the messages have been pumped and
    // not before.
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
    // Starts the interval at the present Now, so the clock hook has to be set before this call.
    ResetAutoBackupClock();

    PrepareOutputLists(true, false);
    // 120 seconds are more than the one-minute interval and the board is marked as modified, so
    // only the lists held by the job can stop the backup.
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

TEST_F(OutputListsBusyTest, RepaintLeavesTheWindowAsTheJobDrewIt)
{
    constexpr TCoord Px = 32;
    TBoardWindow* Window = OpenBoardWindow("PREVIEW.PCB");
    const HWindow Handle = Window->Handle();
    CurrentBoard = Window->Document;
    SetBoardZoom(1.0 / Px);
    Rect Client;
    GetClientRect(Handle, Client);
    SetBoardViewArea(0, 0, Client.Width() * Px, Client.Height() * Px);
    SetBoardPaintArea(0, 0, Client.Width() * Px, Client.Height() * Px);
    TFill F;
    F.Layer = TopLayer;
    // Board Y runs upwards and window rows downwards, so the fill covers rows 20 to 40 and columns
    // 10 to 30. The pixel at 20, 30 lies in its middle.
    F.X1 = 10 * Px, F.Y1 = (Client.Height() - 40) * Px;
    F.X2 = 30 * Px, F.Y2 = (Client.Height() - 20) * Px;
    AddFill(F);
    const auto Repaint = [&] {
        // Without erasing, the old picture stays unless a paint draws over it, so the pixel tells
        // whether the emptied board was painted.
        InvalidateRect(Handle, nullptr, false);
        Pump();
        UpdateWindow(Handle);
    };
    Repaint();
    // Stops the test if the fill was not drawn at first, since the later comparisons would then
    // mean nothing.
    ASSERT_EQ(GetWindowPixel(Handle, 20, 30), GetLayerColor(TopLayer));
    PrepareOutputLists(true, false);
    Repaint();
    EXPECT_EQ(GetWindowPixel(Handle, 20, 30), GetLayerColor(TopLayer)) << "no paint of the emptied board";
    RestoreOutputLists();
    CurrentBoard = Window->Document;
    Repaint();
    EXPECT_EQ(GetWindowPixel(Handle, 20, 30), GetLayerColor(TopLayer));
}

} // namespace
