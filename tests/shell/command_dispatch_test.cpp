// The command handler, the menus' state and help line, the hot keys and value popups, the
// current-setting, zoom and file commands, driven through the frame as a person would.
#include "tests/shell/frame_fixture.h"

#include "edit/undo_groups.h"
#include "model/containers.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/process.h"
#include "shell/file_commands.h"
#include "shell/hot_keys.h"
#include "shell/menu_state.h"
#include "shell/status_window.h"
#include "uikit/command_dispatch.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"
#include "view/zoom_pan.h"

#include <string>
#include <vector>

namespace {

// The handlers installed below capture nothing, so they report through these namespace-scope
// variables. They outlive a test, which is why SetUp empties Ran.
std::vector<int> Ran;
// This flag and the next start at the opposite of what the greying test expects, so a handler that
// never ran would fail it.
bool MenuGreyedDuring = false;
bool ToolbarEnabledDuring = true;

class CommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Ran.clear();
        SavedHooks = GetServiceHooks();
    }
    void TearDown() override
    {
        // The saved hooks go back before the base class tears the frame down, so a popup answer
        // set by one test does not reach the next.
        InstallServiceHooks(SavedHooks);
        SetPopupRunner(nullptr);
        SetProgramStarter(nullptr);
        FrameTest::TearDown();
    }
    TBoardWindow* Board()
    {
        TBoardWindow* W = OpenBoardWindow("CMD.PCB", 0, 0, 400, 300);
        W->StoreClientRect();
        return W;
    }
    std::string MessagePane() { return GetWindowText(GetDlgItem(StatusWindowHandle, StatusMessagePane)); }
    // Captions, grey states and ticks are read after this message, so a test has to call it again
    // after changing the board or a setting.
    void InitMenu() { SendMessage(FrameWindowHandle, WM_INITMENU, static_cast<WParam>(CurrentMenu)); }
    void ChoosePopupItem(int N)
    {
        // Static, so the hook's lambda can read it without a capture. A later call with another
        // number therefore changes the answer as well.
        static int Choice = 0;
        Choice = N;
        // The current hooks are copied first so that just the popup answer is replaced and the
        // other services keep working.
        TServiceHooks Hooks = GetServiceHooks();
        Hooks.PickFromPopupMenu = [](const std::string&) { return Choice; };
        InstallServiceHooks(Hooks);
    }
    TServiceHooks SavedHooks;
};

TEST_F(CommandTest, BoardCommandsAreRefusedWithNoBoardOpen)
{
    // Both handlers are replaced by recorders, so whether a number lands in Ran depends on the
    // dispatch and not on what the command does.
    SetCommandHandler(541, [](TMainFrame*) { Ran.push_back(541); });
    SetCommandHandler(124, [](TMainFrame*) { Ran.push_back(124); });
    PostCommand(541);
    PostCommand(124);
    Pump();
    EXPECT_EQ(Ran, (std::vector<int> { 124 }));
    // The same post now gets through, which shows that the missing board caused the refusal.
    Board();
    PostCommand(541);
    Pump();
    EXPECT_EQ(Ran, (std::vector<int> { 124, 541 }));
}

TEST_F(CommandTest, UnbuiltCommandsBeepAndEmptyOnesDoNothing)
{
    Board();
    // Beeps are counted from here, because the counter may already hold earlier ones. The count
    // must then rise by one for 277 and stay there for 71.
    int Beeps = GetBeepCount();
    PostCommand(277); // Auto Route All: its subsystem has not landed
    Pump();
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
    PostCommand(71); // an empty handler
    Pump();
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
}

TEST_F(CommandTest, MenuBarAndToolbarGreyDuringAnInteractiveCommandOnly)
{
    Board();
    // The state has to be sampled inside the handler: by the time Pump returns, the bar and the
    // toolbar are enabled again.
    SetCommandHandler(549, [](TMainFrame*) {
        MenuGreyedDuring = GetMenuState(CurrentMenu, 0, MF_BYPOSITION) & MF_GRAYED;
        ToolbarEnabledDuring = IsWindowEnabled(ToolbarWindowHandle);
    });
    PostCommand(549);
    Pump();
    EXPECT_TRUE(MenuGreyedDuring);
    EXPECT_FALSE(ToolbarEnabledDuring);
    EXPECT_FALSE(GetMenuState(CurrentMenu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_TRUE(IsWindowEnabled(ToolbarWindowHandle));
    // A command that is not interactive leaves the bar alone.
    SetCommandHandler(
        547, [](TMainFrame*) { MenuGreyedDuring = GetMenuState(CurrentMenu, 0, MF_BYPOSITION) & MF_GRAYED; });
    // MenuGreyedDuring is still true from the first command, so it turns false only if this
    // handler really runs and finds the bar enabled.
    PostCommand(547);
    Pump();
    EXPECT_FALSE(MenuGreyedDuring);
}

TEST_F(CommandTest, UndoAndRedoItemsNameTheirGroups)
{
    Board();
    InitMenu();
    EXPECT_EQ(GetMenuString(CurrentMenu, 99, MF_BYCOMMAND), "&Undo\tAlt+BkSp");
    EXPECT_TRUE(GetMenuState(CurrentMenu, 99, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(GetMenuString(CurrentMenu, 98, MF_BYCOMMAND), "&Redo");
    BeginUndoGroup("Move Item");
    // The redo group is built by hand because no undo has run that would fill the list; its name
    // is what the Redo caption must pick up.
    auto* Redo = new TUndoGroup { "Place Via", nullptr, nullptr, false };
    SetBoardRedoList(Redo);
    InitMenu();
    EXPECT_EQ(GetMenuString(CurrentMenu, 99, MF_BYCOMMAND), "&Undo Move Item\tAlt+BkSp");
    EXPECT_FALSE(GetMenuState(CurrentMenu, 99, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_EQ(GetMenuString(CurrentMenu, 98, MF_BYCOMMAND), "&Redo Place Via");
    EXPECT_TRUE(GetMenuState(CurrentMenu, 39, MF_BYCOMMAND) & MF_GRAYED) << "nothing to paste";
}

TEST_F(CommandTest, MenusGreyWhatTheBoardLacksAndCheckTheCurrentValues)
{
    Board();
    // A zoom of 1e-4 belongs to item 486. The loop below walks all 13 zoom items, 476 to 488, so a
    // second tick would fail as surely as a missing one.
    SetBoardZoom(1e-4);
    SetSnapGrid(MmToUnitsExact(0.25));
    SetBoardImperialUnits(false);
    InitMenu();
    EXPECT_TRUE(GetMenuState(CurrentMenu, 201, MF_BYCOMMAND) & MF_GRAYED) << "no nets";
    EXPECT_TRUE(GetMenuState(CurrentMenu, 277, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(CurrentMenu, 489, MF_BYCOMMAND) & MF_GRAYED) << "no components";
    EXPECT_FALSE(GetMenuState(CurrentMenu, 107, MF_BYCOMMAND) & MF_GRAYED);
    for (int Item = 476; Item <= 488; ++Item)
        EXPECT_EQ(bool(GetMenuState(CurrentMenu, Item, MF_BYCOMMAND) & MF_CHECKED), Item == 486) << Item;
    EXPECT_TRUE(GetMenuState(CurrentMenu, 400, MF_BYCOMMAND) & MF_CHECKED);
    // The test changes the unit and sets no new grid. The 0.25 mm grid is about 98,425 units, yet
    // the tick is expected to move from 400 to 392, whose command stores 100,000, so a tick does
    // not promise an exact match.
    SetBoardImperialUnits(true);
    InitMenu();
    EXPECT_TRUE(GetMenuState(CurrentMenu, 392, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(CurrentMenu, 400, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(ZoomSelectItem(2e-4 + 1e-5), 476);
}

TEST_F(CommandTest, HighlightedItemShowsItsHelpLine)
{
    Board();
    SendMessage(FrameWindowHandle, WM_MENUSELECT, 111, MakeLParam(0, 0));
    // The help line of command 111 is string 1111, the command number plus 1000.
    EXPECT_EQ(MessagePane(), GetStringText(1111));
    // Without this check the comparison above would also pass if both the string and the pane were
    // empty.
    EXPECT_FALSE(MessagePane().empty());
    SendMessage(FrameWindowHandle, WM_MENUSELECT, 0, MakeLParam(MF_POPUP, 0));
    EXPECT_EQ(MessagePane(), "");
}

int PopupFirstCommand = 0;
// Stands in for the person at the popup: it notes the popup's first command, which tells the menus
// apart, and returns 110, the command that opens a new board.
int ChooseNew(HMenu Popup, int, int)
{
    PopupFirstCommand = GetMenuItemID(Popup, 0);
    return 110;
}

TEST_F(CommandTest, LetterKeyOpensItsMenuBarPopupAtThePointer)
{
    TBoardWindow* W = Board();
    NewBoardCounter = 0;
    SetPopupRunner(ChooseNew);
    PopupFirstCommand = 0;
    SimulateKey(W->Handle(), 'F', true);
    SimulateKey(W->Handle(), 'F', false);
    // As the main loop does: the key types its character, which the accelerator table turns into 291.
    Message Msg;
    // ProcessAppMsg sees each message first, and one it does not take is translated and
    // dispatched. The limit of 1000 turns ends the loop even if messages keep arriving.
    for (int Guard = 0; Guard < 1000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
        if (!App->ProcessAppMsg(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
    }
    Pump();
    EXPECT_EQ(PopupFirstCommand, 110) << "the File popup";
    // One window is from Board() and the second from command 110, so the popup's return value was
    // carried out as a command.
    EXPECT_EQ(BoardWindowCount, 2) << "its choice ran as a command";
}

TEST_F(CommandTest, ValuePopupsSetTheirSettingsWhateverTheDisplayUnit)
{
    Board();
    SetBoardImperialUnits(false);
    ChoosePopupItem(13); // "1.00 mm"
    PostCommand(366);
    Pump();
    // There are 10,000 units to a mil and 1 mm is 39.3701 mil, so 1 mm rounds to 393,701 units.
    EXPECT_EQ(SessionSettings->TrackWidth, 393'701);
    ChoosePopupItem(7); // "1.00 mm"
    PostCommand(368);
    Pump();
    EXPECT_EQ(SessionSettings->ViaSize, 393'701);
    ChoosePopupItem(10); // "0.250 mm"
    PostCommand(389);
    Pump();
    // A 0.25 mm grid is 98,425.197 units, not a whole number, so the grid is kept as a
    // floating-point value and compared with a tolerance.
    EXPECT_NEAR(GetSnapGrid(), MmToUnitsExact(0.25), 1e-3);
    EXPECT_FALSE(IsSnapGridImperial());
    // The board still displays millimetres here. The grid's unit must follow the chosen entry, so
    // a mil entry turns it imperial.
    ChoosePopupItem(3); // "1&0   Mil"
    PostCommand(389);
    Pump();
    EXPECT_DOUBLE_EQ(GetSnapGrid(), 100'000.0);
    EXPECT_TRUE(IsSnapGridImperial());
    ChoosePopupItem(0); // dismissed
    PostCommand(389);
    Pump();
    EXPECT_DOUBLE_EQ(GetSnapGrid(), 100'000.0);
}

// Command 343 is the choice that makes layer 4 current, as the test below expects.
int ChooseMidLayer3(HMenu, int, int)
{
    return 343;
}

TEST_F(CommandTest, LayerKeyMakesTheChosenLayerCurrentAndVisible)
{
    Board();
    SetLayerVisible(1, true);
    SetLayerVisible(16, true);
    // Layer 4 starts hidden, so finding it visible at the end can only come from choosing it.
    SetLayerVisible(4, false);
    SetPopupRunner(ChooseMidLayer3);
    PostCommand(329);
    Pump();
    EXPECT_EQ(GetCurrentLayer(), 4);
    EXPECT_TRUE(IsLayerVisible(4));
}

TEST_F(CommandTest, FixedValueCommandsStoreTheirValueAndUnit)
{
    Board();
    const TCoord Track = MilToUnits(12);
    struct TCase {
        int Command;
        double Snap;
        bool Imperial;
    };
    // The metric case runs before the imperial one, so the second has to change both the grid and
    // its unit.
    for (TCase Case : { TCase { 400, MmToUnitsExact(0.25), false }, TCase { 392, 100'000.0, true } }) {
        PostCommand(Case.Command);
        Pump();
        EXPECT_NEAR(GetSnapGrid(), Case.Snap, 1e-3);
        EXPECT_EQ(IsSnapGridImperial(), Case.Imperial);
    }
    PostCommand(424);
    Pump();
    EXPECT_EQ(SessionSettings->TrackWidth, Track);
    // The three commands wait in the queue together and set three different fields, so one Pump
    // serves them all.
    PostCommand(387);
    PostCommand(419);
    PostCommand(324);
    Pump();
    EXPECT_EQ(SessionSettings->Font, 3);
    EXPECT_EQ(SessionSettings->PlaceTrackMode, 3);
    EXPECT_EQ(SessionSettings->BlindVias, 1);
    // The origin is moved off zero and the modified flag cleared first; otherwise command 270
    // could do nothing and the checks would still pass.
    SetBoardOrigin(5, 5);
    ClearBoardModified();
    PostCommand(270);
    Pump();
    EXPECT_EQ(GetBoardOriginX(), 0);
    EXPECT_TRUE(IsBoardModified());
}

TEST_F(CommandTest, SetOriginTakesThePickedPointAndCancelChangesNothing)
{
    TBoardWindow* W = Board();
    HWindow H = W->Handle();
    SetBoardOrigin(0, 0);
    ClearBoardModified();
    // The mouse input is queued before Pump because the command's pick loop reads it while the
    // command is still running. Here the right button cancels the pick.
    PostCommand(364);
    SimulateMouse(H, WM_RBUTTONDOWN, 40, 40);
    SimulateMouse(H, WM_RBUTTONUP, 40, 40);
    Pump();
    EXPECT_EQ(GetBoardOriginX(), 0);
    EXPECT_FALSE(IsBoardModified());

    PostCommand(364);
    SimulateMouse(H, WM_MOUSEMOVE, 60, 50);
    SimulateMouse(H, WM_LBUTTONDOWN, 60, 50);
    SimulateMouse(H, WM_LBUTTONUP, 60, 50);
    Pump();
    // The origin is compared with the point the pick loop recorded, so the test need not repeat
    // the conversion from screen pixels to board coordinates.
    EXPECT_EQ(GetBoardOriginX(), LastPickX);
    EXPECT_EQ(GetBoardOriginY(), LastPickY);
    EXPECT_TRUE(IsBoardModified());
}

TEST_F(CommandTest, ZoomStepsObeyTheLimitsAndZoomLastGoesBack)
{
    Board();
    // A LastZoom of -1 means there is no previous view, and Zoom Last must then leave the zoom
    // alone.
    LastZoom = -1;
    SetBoardZoom(1e-5);
    PostCommand(542);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 1e-5) << "no previous view yet";
    int Beeps = GetBeepCount();
    // Starting just short of the limit, the first step in must stop at MaxZoom and the second must
    // not pass it. The two together may add one beep.
    SetBoardZoom(0.02);
    PostCommand(541);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), MaxZoom);
    PostCommand(541);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), MaxZoom);
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
    // The same at the other end: from 6e-7 one step out lands on MinZoom, and the next one beeps.
    SetBoardZoom(6e-7);
    PostCommand(540);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), MinZoom);
    PostCommand(540);
    Pump();
    EXPECT_EQ(GetBeepCount(), Beeps + 2);
    // 1x from another zoom, then Zoom Last and back again.
    SetBoardZoom(2e-5);
    PostCommand(486);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 1e-4);
    // Zoom Last swaps the current view with the remembered one. After the jump from 2e-5 to 1e-4,
    // the first use returns to 2e-5 and the second to 1e-4.
    PostCommand(542);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 2e-5);
    PostCommand(542);
    Pump();
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 1e-4);
}

TEST_F(CommandTest, ZoomAllAndPanKeepTheViewInsideTheBoard)
{
    Board();
    SetBoardExtents(MilToUnits(1000), MilToUnits(1000), MilToUnits(3000), MilToUnits(2000));
    ClearBoardModified();
    PostCommand(539);
    Pump();
    EXPECT_LE(GetBoardViewX1(), MilToUnits(1000));
    EXPECT_GE(GetBoardViewX2(), MilToUnits(3000));
    // The whole coordinate range would also contain the extents, so the zoom must be above the
    // minimum to show that the view was fitted.
    EXPECT_GT(GetBoardZoom(), MinZoom);
    // Centred on x = 0 and y = BoardLimit, half of the view would lie outside the board on both
    // axes; command 545 has to bring it back within the limits.
    SetBoardViewCenterX(0);
    SetBoardViewCenterY(BoardLimit);
    PostCommand(545);
    Pump();
    EXPECT_GE(GetBoardViewX1(), 0);
    EXPECT_LE(GetBoardViewY2(), BoardLimit);
}

TEST_F(CommandTest, ZoomWindowBandKeepsTheWindowsAspectRatio)
{
    TCoord X1, Y1, X2, Y2;
    // The smaller side grows to reach the ratio, width over height. At 2.0 a drag of 100 by 40
    // becomes 100 by 50, and the next one, 100 by 100, becomes 200 by 100.
    AspectCorners(false, 2.0, 0, 0, 100, 40, X1, Y1, X2, Y2);
    EXPECT_EQ(X2 - X1, 100);
    EXPECT_EQ(Y2 - Y1, 50);
    AspectCorners(false, 2.0, 0, 0, 100, 100, X1, Y1, X2, Y2);
    EXPECT_EQ(X2 - X1, 200);
    EXPECT_EQ(Y2 - Y1, 100);
    // This drag goes 100 to the left and 30 in y. At a ratio of 1.0 the 30 grows to 100, so Y2 is
    // 500 + 100 = 600, and X1 is the lower value, 400, although the drag began at 500.
    AspectCorners(true, 1.0, 500, 500, 400, 530, X1, Y1, X2, Y2);
    EXPECT_EQ(X1, 400);
    EXPECT_EQ(Y2, 600);
}

TEST_F(CommandTest, NewBoardsAreNumberedOnAndFilesCloseFromTheMenu)
{
    NewBoardCounter = 0;
    PostCommand(110);
    PostCommand(110);
    Pump();
    ASSERT_EQ(BoardWindowCount, 2);
    EXPECT_EQ(GetBoardTitle(), "PCB_2");
    PostCommand(108);
    Pump();
    EXPECT_EQ(BoardWindowCount, 0);
    // Closing the boards does not restart the numbering: after PCB_1 and PCB_2 the next title is
    // PCB_3.
    PostCommand(110);
    Pump();
    EXPECT_EQ(GetBoardTitle(), "PCB_3");
}

std::vector<std::string> Started;
// Records the program followed by its arguments in one flat list, then fails with an error text,
// so nothing is really started.
bool FailToStart(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error)
{
    Started.push_back(Program);
    Started.insert(Started.end(), Arguments.begin(), Arguments.end());
    Error = "No such file";
    return false;
}

TEST_F(CommandTest, AProgramThatFailsToStartIsReported)
{
    // The responder answers the error box at once; the box is still recorded and can be read
    // afterwards.
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return 1; });
    ClearRecordedMessageBoxes();
    SetProgramStarter(FailToStart);
    Started.clear();
    ProgramLaunched = true;
    // The name goes to the starter as one argument list entry, spaces and quotes untouched.
    EXPECT_FALSE(LaunchProgram("/no/such program", { "a b", "c;d" }));
    EXPECT_EQ(Started, (std::vector<std::string> { "/no/such program", "a b", "c;d" }));
    // An ASSERT, because the next line indexes the first recorded box.
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(RecordedMessageBoxes()[0].Text.find("/no/such program"), std::string::npos);
    std::string Error;
    EXPECT_FALSE(StartProgram("/no/such/program", {}, Error));
    EXPECT_FALSE(Error.empty());
}

TEST_F(CommandTest, SchematicSwitchWithTwoCopiesRunningStartsNothing)
{
    Board();
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return 1; });
    ClearRecordedMessageBoxes();
    SetSchematicEditorCounter([] { return 2; });
    // FailToStart serves here as a recorder: an empty Started shows that the starter was never
    // called.
    SetProgramStarter(FailToStart);
    Started.clear();
    PostCommand(302);
    Pump();
    // TearDown does not reset this counter, so the test does it, and before the ASSERT below,
    // which leaves the function when it fails.
    SetSchematicEditorCounter(nullptr);
    EXPECT_TRUE(Started.empty());
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(RecordedMessageBoxes()[0].Text.find("Multiple Copies"), std::string::npos);
}

} // namespace

TEST_F(CommandTest, TheTableOfCommandsNotBuiltOnlyShrinks)
{
    InstallCommandTable();
    // Comparing with an empty list instead of testing for emptiness makes a failure print the
    // command numbers concerned.
    EXPECT_EQ(CommandsListedButBuilt(), std::vector<int> {}) << "built commands still listed as not built";
    EXPECT_EQ(CommandsWithoutHandler(), std::vector<int> {}) << "commands neither built nor listed";
    for (int C : CommandsListedButBuilt())
        EXPECT_FALSE(IsListedAsNotBuilt(C) && GetCommandHandler(C) != CommandNotBuilt);
}
// A new board opens around the cursor at the 0.10x zoom, so a board of several inches fills the window and
// a via placed on it is drawn as a disc, not lost as a dot in the view of the whole coordinate range.
TEST_F(CommandTest, ANewBoardOpensWhereAViaPlacedOnItIsDrawnWhole)
{
    constexpr int FileNewCommand = 110;
    constexpr int PlaceViaCommand = 237;
    constexpr int ZoomTenthCommand = 482;
    PostCommand(FileNewCommand);
    Pump();
    ASSERT_EQ(BoardWindowCount, 1);
    // 16,000 mil is 160,000,000 units; the new view must be centred there on both axes.
    const TCoord Centre = MilToUnits(16'000);
    EXPECT_EQ(GetBoardViewCenterX(), Centre);
    EXPECT_EQ(GetBoardViewCenterY(), Centre);
    EXPECT_LT(GetBoardViewX1(), Centre);
    EXPECT_GT(GetBoardViewX2(), Centre);
    EXPECT_LT(GetBoardViewY1(), Centre);
    EXPECT_GT(GetBoardViewY2(), Centre);
    EXPECT_GE(GetBoardViewY2() - GetBoardViewY1(), MilToUnits(4'000)) << "a board of several inches in view";
    SendMessage(FrameWindowHandle, WM_INITMENU, static_cast<WParam>(CurrentMenu));
    EXPECT_TRUE(GetMenuState(CurrentMenu, ZoomTenthCommand, MF_BYCOMMAND) & MF_CHECKED);

    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    Rect Client;
    GetClientRect(Window, Client);
    const int X = Client.Width() / 2, Y = Client.Height() / 2;
    PostCommand(PlaceViaCommand);
    // The left click in the middle of the window places the via and the right click ends the
    // command. All of it is queued before Pump, since the command reads it while running.
    SimulateMouse(Window, WM_MOUSEMOVE, X, Y);
    SimulateMouse(Window, WM_LBUTTONDOWN, X, Y);
    SimulateMouse(Window, WM_LBUTTONUP, X, Y);
    SimulateMouse(Window, WM_RBUTTONDOWN, X, Y);
    SimulateMouse(Window, WM_RBUTTONUP, X, Y);
    Pump();
    TVia* Via = nullptr;
    ForEachVia([&](TVia* V) { Via = V; });
    ASSERT_NE(Via, nullptr);
    // BoardToScreenPoint overwrites its arguments with pixels, so it works on copies and the via
    // keeps its own coordinates.
    TCoord VX = Via->X, VY = Via->Y;
    BoardToScreenPoint(VX, VY);
    // Counts the pixels that are not black in the 7 by 7 square around the via's centre, which
    // relies on a black background there.
    int Drawn = 0;
    for (int DY = -3; DY <= 3; ++DY)
        for (int DX = -3; DX <= 3; ++DX)
            Drawn += GetWindowPixel(Window, VX + DX, VY + DY) != RGB(0, 0, 0);
    // A disc 4 pixels across covers about 12.6 pixels, so 12 of the 49 accepts it and rejects a
    // dot or a thin line.
    EXPECT_GE(Drawn, 12) << "the via is a disc a few pixels across";
}
