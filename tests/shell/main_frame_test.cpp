// The frame: start-up state, menu switching, toggles, cascade and the cross-application messages.
#include "tests/shell/frame_fixture.h"

#include "shell/settings_file.h"

#include "platform/controls.h"
#include "platform/menu.h"
#include "shell/status_window.h"
#include "shell/toolbar.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Finds the entry by its place on the bar, counted from 0, and not by a command number. The text
// keeps its ampersand, so callers compare with "&File".
std::string MenuText(HMenu Menu, int Position)
{
    return GetMenuString(Menu, Position, MF_BYPOSITION);
}

} // namespace

TEST_F(FrameTest, StartsWithTitleNoBoardMenuToolbarAndStatusWindow)
{
    EXPECT_EQ(GetWindowText(FrameWindowHandle), "Kestra Design System - PCB Design");
    EXPECT_EQ(GetMenu(FrameWindowHandle), NoBoardMenu);
    EXPECT_EQ(CurrentMenu, NoBoardMenu);
    // Stops the test here on a wrong count, since the next lines read positions 0 and 2, the first
    // and last of three.
    ASSERT_EQ(GetMenuItemCount(NoBoardMenu), 3);
    EXPECT_EQ(MenuText(NoBoardMenu, 0), "&File");
    EXPECT_EQ(MenuText(NoBoardMenu, 2), "&Help");
    ASSERT_NE(ToolbarWindowHandle, 0u);
    EXPECT_TRUE(IsWindowVisible(ToolbarWindowHandle));
    EXPECT_FALSE(IsWindowEnabled(ToolbarWindowHandle));
    EXPECT_GT(ToolbarHeight(), 20);
    ASSERT_NE(StatusWindowHandle, 0u);
    EXPECT_TRUE(IsWindowVisible(StatusWindowHandle));
    EXPECT_EQ(GetDlgItemCount(StatusWindowHandle, StatusLayerCombo), 34);
    EXPECT_EQ(BoardWindowCount, 0);
}

TEST_F(FrameTest, LayoutStacksToolbarClientAndStatusWindow)
{
    OpenBoardWindow("LAYOUT.PCB");
    Rect Frame, Client, Status;
    GetClientRect(FrameWindowHandle, Frame);
    GetWindowRect(MdiClientHandle, Client);
    GetWindowRect(StatusWindowHandle, Status);
    // GetWindowRect answers in screen coordinates; the corner is converted to the frame's own so
    // that its y can be compared with the toolbar's height.
    Point ClientTop { Client.left, Client.top };
    ScreenToClient(FrameWindowHandle, ClientTop);
    EXPECT_EQ(ClientTop.y, ToolbarHeight());
    // The client rectangle of the frame starts at 0, so its bottom is its height: toolbar, client
    // and status window must fill it with no gap or overlap.
    EXPECT_EQ(ClientTop.y + Client.Height() + Status.Height(), Frame.bottom);

    PostCommand(ToggleToolBarCommand);
    Pump();
    EXPECT_FALSE(IsWindowVisible(ToolbarWindowHandle));
    EXPECT_EQ(ToolbarHeight(), 0);
    GetWindowRect(MdiClientHandle, Client);
    // The earlier conversion overwrote the point, so it is loaded afresh from the new rectangle
    // before being converted again.
    ClientTop = { Client.left, Client.top };
    ScreenToClient(FrameWindowHandle, ClientTop);
    EXPECT_EQ(ClientTop.y, 0);

    PostCommand(ToggleStatusCommand);
    Pump();
    EXPECT_FALSE(IsWindowVisible(StatusWindowHandle));
    GetWindowRect(MdiClientHandle, Client);
    // Frame was read before the toggles and still holds, as hiding the bars must not resize the
    // frame. With both gone the client takes the whole height.
    EXPECT_EQ(Client.Height(), Frame.Height());
}

TEST_F(FrameTest, FirstBoardWindowSwitchesToFullMenuAndLastRestoresNoBoardMenu)
{
    TBoardWindow* First = OpenBoardWindow("FIRST.PCB");
    EXPECT_EQ(CurrentMenu, FullMenu);
    EXPECT_EQ(GetMenu(FrameWindowHandle), FullMenu);
    EXPECT_EQ(WindowMenuIndex(WindowMenuPosition), 9);
    EXPECT_EQ(MenuText(FullMenu, 9), "&Window");
    EXPECT_EQ(MenuText(FullMenu, 10), "&Help");
    EXPECT_TRUE(IsWindowEnabled(ToolbarWindowHandle));
    TBoardWindow* Second = OpenBoardWindow("SECOND.PCB");
    EXPECT_EQ(BoardWindowCount, 2);
    EXPECT_EQ(CountOpenBoards(), 2);

    // The panes are filled first, so that finding them empty after the last close proves they were
    // cleared.
    SetDlgItemText(StatusWindowHandle, StatusCoordinatePane, "X:1mil Y:2mil");
    SetDlgItemText(StatusWindowHandle, StatusMessagePane, "Busy");
    SetDlgItemText(StatusWindowHandle, StatusProgressPane, "50.0%");
    // One board is still open after this, so neither the full menu nor the status text may change
    // yet.
    DestroyWindow(Second->Handle());
    Pump();
    EXPECT_EQ(CurrentMenu, FullMenu);
    EXPECT_EQ(GetDlgItemText(StatusWindowHandle, StatusMessagePane), "Busy");

    DestroyWindow(First->Handle());
    Pump();
    EXPECT_EQ(BoardWindowCount, 0);
    EXPECT_EQ(OpenBoardList, nullptr);
    EXPECT_EQ(CurrentBoard, nullptr);
    EXPECT_EQ(CurrentMenu, NoBoardMenu);
    EXPECT_EQ(GetMenu(FrameWindowHandle), NoBoardMenu);
    EXPECT_FALSE(IsWindowEnabled(ToolbarWindowHandle));
    for (int Pane : { StatusCoordinatePane, StatusMessagePane, StatusProgressPane })
        EXPECT_EQ(GetDlgItemText(StatusWindowHandle, Pane), "") << Pane;
}

TEST_F(FrameTest, InteractiveCommandGreysMenuBarAndRestoresItsWindow)
{
    TBoardWindow* Window = OpenBoardWindow("GREY.PCB");
    ActiveBoardWindow = Window;
    // The handler captures nothing, so it reports through statics. They are set again below
    // because a static's initialiser runs once, even if the test is repeated in one process.
    static int GreyedDuring = -1;
    static bool ToolbarEnabledDuring = true;
    GreyedDuring = -1;
    // 231 (Place Arc) is one of the interactive commands.
    SetCommandHandler(231, [](TMainFrame*) {
        // Counting starts from 0 inside the handler, so a final -1 means it never ran, while 0
        // means it ran and found nothing greyed.
        GreyedDuring = 0;
        for (int Position = 0; Position <= 10; ++Position)
            if (GetMenuState(CurrentMenu, Position, MF_BYPOSITION) & MF_GRAYED)
                ++GreyedDuring;
        ToolbarEnabledDuring = IsWindowEnabled(ToolbarWindowHandle);
    });
    PostCommand(231);
    Pump();
    // Taken out before the checks, so that the handler does not outlast the test.
    SetCommandHandler(231, nullptr);
    // Positions 0 to 10 make eleven titles, and each must have been grey while the command ran.
    EXPECT_EQ(GreyedDuring, 11);
    EXPECT_FALSE(ToolbarEnabledDuring);
    EXPECT_TRUE(Window->MenusEnabled);
    for (int Position = 0; Position <= 10; ++Position)
        EXPECT_FALSE(GetMenuState(CurrentMenu, Position, MF_BYPOSITION) & MF_GRAYED) << Position;
    EXPECT_TRUE(IsWindowEnabled(ToolbarWindowHandle));
}

// A window of the test that runs a step when a key reaches it: the pick loop hands on the keys it does not
// use, so a step can run while an interactive command waits for the designer.
class TKeyProbe : public Window {
public:
    explicit TKeyProbe(std::function<void()> Step)
        : Window(nullptr, "key probe")
    {
        Attr.Style = WS_POPUP;
        // The window keeps its own copy of Step, but whatever Step captured by reference must
        // outlive the window. The test below destroys the probe while its locals still exist.
        Bind(WM_KEYDOWN, [Step](Message&) { Step(); });
    }
};

// After a command the frame takes the focus back, so the next command is chosen with no board window
// focused; its menu bar must grey all the same, as drawn: a click on a greyed title opens nothing and
// leaves the command's prompt in the status line.
TEST_F(FrameTest, InteractiveCommandGreysTheDrawnMenuBarWithTheFocusOnTheFrame)
{
    constexpr int PlaceTrackCommand = 248;
    constexpr int InfoMenuPosition = 8;
    // The view's low corner is 1'000'000 and one pixel is 100'000 units, so a board x of 8'000'000
    // lies 70 pixels in.
    TPixelBoard Board = OpenPixelBoard("GREY.PCB", 1'000'000, 100'000);
    SetFocus(FrameWindowHandle);
    Pump();
    // Makes sure position 8 is still the title meant here; after a change of menu order the click
    // would otherwise test another one.
    ASSERT_EQ(GetMenuString(CurrentMenu, InfoMenuPosition, MF_BYPOSITION), "&Info");
    // The two results start at the values that fail, so they pass only if the step really stores
    // false in them.
    bool Ran = false, OpenedDuring = true, ToolbarEnabledDuring = true;
    std::string PromptBefore, PromptAfter;
    auto* Probe = new TKeyProbe([&] {
        Ran = true;
        PromptBefore = GetDlgItemText(StatusWindowHandle, StatusMessagePane);
        OpenedDuring = SimulateMenuBarClick(FrameWindowHandle, InfoMenuPosition);
        PromptAfter = GetDlgItemText(StatusWindowHandle, StatusMessagePane);
        ToolbarEnabledDuring = IsWindowEnabled(ToolbarWindowHandle);
        // The step cancels the command itself, since nothing else queued by the test would end it.
        Board.RightClick();
        Board.RightClick();
    });
    ASSERT_TRUE(Probe->Create());
    // The order matters: the key waits behind the command, so the command's own pick loop takes it
    // and the step runs while the command is still active.
    PostCommand(PlaceTrackCommand);
    PostMessage(Probe->Handle(), WM_KEYDOWN, VK_F12);
    Pump();
    DestroyWindow(Probe->Handle());
    ASSERT_TRUE(Ran);
    EXPECT_FALSE(OpenedDuring);
    EXPECT_FALSE(ToolbarEnabledDuring);
    EXPECT_FALSE(PromptBefore.empty());
    EXPECT_EQ(PromptAfter, PromptBefore);
    EXPECT_FALSE(IsCommandRunning());
    // Also shows that the simulated click can open this menu, so the refusal during the command
    // came from the greying.
    EXPECT_TRUE(SimulateMenuBarClick(FrameWindowHandle, InfoMenuPosition)) << "enabled again after the command";
    EXPECT_TRUE(IsWindowEnabled(ToolbarWindowHandle));
}

TEST_F(FrameTest, BoardCommandsAreDroppedWithoutABoard)
{
    static int Runs = 0;
    Runs = 0;
    SetCommandHandler(231, [](TMainFrame*) { ++Runs; });
    SetCommandHandler(150, [](TMainFrame*) { ++Runs; });
    PostCommand(231);
    PostCommand(150);
    Pump();
    SetCommandHandler(231, nullptr);
    SetCommandHandler(150, nullptr);
    // Two commands were posted and one ran: 231 places an arc and needs a board, 150 does not.
    EXPECT_EQ(Runs, 1);
}

TEST_F(FrameTest, FloatingPointDivisionByZeroInACommandDoesNotStopTheProgram)
{
    OpenBoardWindow("FPU.PCB");
    static double Result = 0.0;
    SetCommandHandler(150, [](TMainFrame*) {
        // Volatile keeps the compiler from working out the quotient beforehand, so the division
        // happens while the program runs.
        volatile double Zero = 0.0;
        Result = 1.0 / Zero;
    });
    PostCommand(150);
    Pump();
    SetCommandHandler(150, nullptr);
    // With floating-point traps masked, 1.0 / 0.0 gives infinity; an unmasked trap would have
    // ended the handler before it stored a result.
    EXPECT_TRUE(std::isinf(Result));
    EXPECT_TRUE(IsWindow(FrameWindowHandle));
}

TEST_F(FrameTest, PeerMessagesNeedTheirTag)
{
    static int Probes = 0;
    Probes = 0;
    SetPeerProbeReceiver(0xFF07, [] { ++Probes; });
    PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF07, 1000);
    // The low word is the right 1200 but the high word is 1, which makes 66736: the whole
    // parameter must match, not just its low half.
    PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF07, MakeLParam(1200, 1));
    PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF05, 1200);
    // The three bad messages are handled before the good one is posted, so the later count of 1
    // can only come from that one.
    Pump();
    EXPECT_EQ(Probes, 0);
    PostMessage(FrameWindowHandle, WM_KESTRA_PROBE, 0xFF07, 1200);
    Pump();
    EXPECT_EQ(Probes, 1);
    SetPeerProbeReceiver(0xFF07, nullptr);
}

// A damaged "[Frame Rect]" or "[Client Rect]" (empty, beyond 32 bits, off the screen) leaves the window
// where it was; a sound one moves it.
TEST_F(FrameTest, DamagedFrameAndClientRectanglesKeepTheDefaultPlacement)
{
    Rect Before {};
    GetWindowRect(FrameWindowHandle, Before);
    Rect ClientBefore {};
    GetWindowRect(MdiClientHandle, ClientBefore);
    const char* Damaged[] = {
        "300 200 100 400 0", // right left of left
        "100 400 300 200 0", // bottom above top
        "100 100 100 300 0", // no width
        "-2147483648 0 2147483647 500 0", // the width overflows 32 bits
        "0 0 99999999999 500 0",
        "-5000 -5000 -4000 -4000 0", // off the screen
    };
    // Nothing is put back between rounds, because no line may move anything. Each line is tried
    // under both sections.
    for (const char* Line : Damaged) {
        ReadSettingsText(std::string("DEFAULT FILE Version 2.5.4\r\n[Frame Rect]\r\n") + Line + "\r\n", MainFrame);
        Rect After {};
        GetWindowRect(FrameWindowHandle, After);
        EXPECT_EQ(After.left, Before.left) << Line;
        EXPECT_EQ(After.Width(), Before.Width()) << Line;
        EXPECT_EQ(After.Height(), Before.Height()) << Line;
        ReadSettingsText(std::string("DEFAULT FILE Version 2.5.4\r\n[Client Rect]\r\n") + Line + "\r\n", MainFrame);
        GetWindowRect(MdiClientHandle, After);
        EXPECT_EQ(After.Width(), ClientBefore.Width()) << Line;
        EXPECT_EQ(After.Height(), ClientBefore.Height()) << Line;
    }
    // Left, top, right and bottom: 620 - 20 = 600 wide and 530 - 30 = 500 high. This shows that
    // the section is read, so the lines above were refused for their content.
    ReadSettingsText("DEFAULT FILE Version 2.5.4\r\n[Frame Rect]\r\n20 30 620 530 0\r\n", MainFrame);
    Rect Moved {};
    GetWindowRect(FrameWindowHandle, Moved);
    EXPECT_EQ(Moved.Width(), 600);
    EXPECT_EQ(Moved.Height(), 500);
}

TEST(CascadeLayout, NoWindowsGiveNoPlaces)
{
    TCascadeLayout Layout = ComputeCascadeLayout({ 0, 0, 800, 600 }, 0, 4, 24);
    EXPECT_TRUE(Layout.Windows.empty());
}

TEST(CascadeLayout, OneWindowTakesTheCornerAndNearlyTheWholeArea)
{
    // F = 4, S = 24: 594 / 44 = 13 per column, capped at 1; W0 = 794 - 1 * 8, H0 = 594 - 0.
    TCascadeLayout Layout = ComputeCascadeLayout({ 0, 0, 800, 600 }, 1, 4, 24);
    ASSERT_EQ(Layout.Windows.size(), 1u);
    EXPECT_EQ(Layout.Windows[0].X, 3);
    EXPECT_EQ(Layout.Windows[0].Y, 3);
    EXPECT_EQ(Layout.Width, 786 - 4 + 4);
    EXPECT_EQ(Layout.Height, 594 - 24 + 24);
}

TEST(CascadeLayout, MoreWindowsThanFitAColumnStartNewColumns)
{
    // 146 / 44 = 3 per column; 7 windows make columns of 3, 3 and 1.
    const int F = 4, S = 24;
    TCascadeLayout Layout = ComputeCascadeLayout({ 0, 0, 400, 152 }, 7, F, S);
    ASSERT_EQ(Layout.Windows.size(), 7u);
    struct Row {
        int X, Y;
        bool Restore;
    };
    // Each window goes 4 right and 24 down. A new column returns to the top and adds 8 both ways
    // while x keeps counting windows: the fourth is at 3 + 3 * 4 + 8 = 23 and 3 + 8 = 11. Restore
    // marks the third window of a full column, so the lone seventh has none.
    const std::vector<Row> Expected { { 3, 3, false }, { 7, 27, false }, { 11, 51, true }, { 23, 11, false },
        { 27, 35, false }, { 31, 59, true }, { 43, 19, false } };
    for (std::size_t I = 0; I < Expected.size(); ++I) {
        EXPECT_EQ(Layout.Windows[I].X, Expected[I].X) << I;
        EXPECT_EQ(Layout.Windows[I].Y, Expected[I].Y) << I;
        EXPECT_EQ(Layout.Windows[I].Restore, Expected[I].Restore) << I;
    }
    // W0 = 394 - (7 / 3) * 8 = 378, H0 = 146 - (7 / 4) * 11 = 135.
    EXPECT_EQ(Layout.Width, 378 - F * 7 + F);
    // Height loses a step for each further window in a column, 135 - 2 * 24 = 87, whereas width
    // loses one for each further window overall, 378 - 6 * 4 = 354.
    EXPECT_EQ(Layout.Height, 135 - S * 3 + S);
}

TEST(CascadeLayout, AreaLowerThanOneCaptionStillPlacesEveryWindow)
{
    // Here 20 - 6 = 14, and 14 / 44 gives 0 per column; the layout must still place all three and
    // not divide by that 0.
    TCascadeLayout Layout = ComputeCascadeLayout({ 0, 0, 300, 20 }, 3, 4, 24);
    EXPECT_EQ(Layout.Windows.size(), 3u);
}

TEST_F(FrameTest, CascadeCommandArrangesBoardWindowsBottomFirst)
{
    TBoardWindow* A = OpenBoardWindow("A.PCB");
    TBoardWindow* B = OpenBoardWindow("B.PCB");
    PostCommand(24337);
    Pump();
    Rect ClientArea;
    GetClientRect(MdiClientHandle, ClientArea);
    Rect RA, RB;
    GetWindowRect(A->Handle(), RA);
    GetWindowRect(B->Handle(), RB);
    int F = GetSystemMetrics(SM_CXFRAME);
    int S = GetSystemMetrics(SM_CYCAPTION) + F;
    // B lies one step right of and below A, so A, opened first, is at the bottom. This holds while
    // both fit in one column; a new column would add its own offset.
    EXPECT_EQ(RB.left - RA.left, F);
    EXPECT_EQ(RB.top - RA.top, S);
    EXPECT_EQ(RA.Width(), RB.Width());
    // Same area, count and steps as the command should use, so the real windows must have exactly
    // the computed size.
    TCascadeLayout Layout = ComputeCascadeLayout(ClientArea, 2, F, S);
    EXPECT_EQ(RA.Width(), Layout.Width);
    EXPECT_EQ(RA.Height(), Layout.Height);
}
