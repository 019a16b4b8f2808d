// The route status window of a full run: it shows the run while it works, its Cancel and Esc stop the
// run after "Confirm Abort Process" (No lets it go on), and no close reaches the board while it works.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "platform/controls.h"
#include "platform/input.h"
#include "ui/autoroute/route_commands.h"
#include "ui/autoroute/route_status_dialog.h"

#include <filesystem>

namespace {

class RouteStatusTest : public RouteFrameTest {
protected:
    // Route All with its two files answered; Act runs once, inside the run, before the first connection.
    void RouteAllActing(std::function<void()> Act)
    {
        bool Done = false;
        DuringRun = [&, Act] {
            if (Done)
                return;
            Done = true;
            Act();
        };
        RunSavingAs(RouteAllCommand, { "RDEMO.PCB", "DEMO.LOG" });
        DuringRun = nullptr;
    }
    static void ClickCancel()
    {
        const HWindow Button = GetDlgItem(RouteStatusHandle, IDCANCEL);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
    }
};

TEST_F(RouteStatusTest, TheWindowShowsTheRunAndGoesWithIt)
{
    std::string Caption, Total, Pass, Tracks;
    bool OtherWindowsOff = false;
    RouteAllActing([&] {
        ASSERT_NE(RouteStatusHandle, 0u);
        Caption = GetWindowText(RouteStatusHandle);
        Total = GetDlgItemText(RouteStatusHandle, 101);
        Pass = GetDlgItemText(RouteStatusHandle, 301);
        Tracks = GetDlgItemText(RouteStatusHandle, 202);
        OtherWindowsOff = IsWindowEnabled(View.Window);
    });
    EXPECT_EQ(Caption, "Autorouter");
    EXPECT_EQ(Total, "0/2   0.00%");
    EXPECT_EQ(Pass, "Line Probe");
    EXPECT_EQ(Tracks, "0");
    // The current board's window stays enabled so that it repaints.
    EXPECT_TRUE(OtherWindowsOff);
    EXPECT_EQ(RouteStatusHandle, 0u);
    EXPECT_TRUE(Routed(N1));
}

TEST_F(RouteStatusTest, CancelAndEscStopTheRunOnlyAfterYes)
{
    struct TCase {
        bool Esc;
        int Answer;
        bool Stopped;
    } const Cases[] = { { false, IDYES, true }, { false, IDNO, false }, { true, IDYES, true } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Esc * 10 + C.Answer);
        PostCommand(UnrouteAllCommandNumber);
        Pump();
        ClearUndoList();
        // No overwrite question comes before the abort question.
        std::filesystem::remove(Home / "RDEMO.PCB");
        std::filesystem::remove(Home / "DEMO.LOG");
        Boxes.clear();
        BoxAnswer = C.Answer;
        RouteAllActing([&] {
            if (C.Esc)
                SimulateKey(RouteStatusHandle, VK_ESCAPE, true);
            else
                ClickCancel();
        });
        ASSERT_FALSE(Boxes.empty());
        EXPECT_EQ(Boxes.front(), "Confirm Abort Process");
        EXPECT_EQ(std::filesystem::exists(Home / "RDEMO.PCB"), !C.Stopped);
        EXPECT_EQ(Routed(N1) && Routed(N2), !C.Stopped);
        EXPECT_EQ(Boxes.back() == "Auto-Router is Finished", !C.Stopped);
        EXPECT_FALSE(IsRouteRunActive());
        BoxAnswer = IDYES;
    }
}

TEST_F(RouteStatusTest, NoCloseReachesTheBoardWhileTheRunWorks)
{
    TBoardWindow* Board = View.Board;
    RouteAllActing([&] {
        // As a nested loop (the abort question's) would hand them on.
        SendMessage(View.Window, WM_CLOSE);
        SendMessage(FrameWindowHandle, WM_CLOSE);
    });
    ASSERT_TRUE(IsWindow(View.Window));
    ASSERT_TRUE(IsWindow(FrameWindowHandle));
    EXPECT_EQ(Board->Document, CurrentBoard);
    EXPECT_TRUE(Routed(N1));
    EXPECT_TRUE(std::filesystem::exists(Home / "RDEMO.PCB"));
}

} // namespace
