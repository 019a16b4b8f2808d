// The frame window, its MDI client and the frame-level services of the board windows.
#include "shell/main_frame.h"

#include "files/file_services.h"
#include "model/board.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "platform/cross_app_messages.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "shell/app_hooks.h"
#include "shell/board_window.h"
#include "shell/help_commands.h"
#include "shell/memory_monitor.h"
#include "shell/menu_state.h"
#include "shell/pcb_application.h"
#include "shell/status_window.h"
#include "shell/toolbar.h"
#include "uikit/command_dispatch.h"
#include "view/color_tables.h"
#include "view/drawing_layer.h"
#include "view/pick_loop.h"

#include <algorithm>

// Runs the frame window of a multiple-document board editor: it lays out the bars around the MDI
// client, switches and greys the menu bar, and receives commands, timer ticks and peer messages.
// WMCommand greys the menus, dispatches the command inside a TCommandScope and then restores the
// board and focus; the timer and the probes check the same depth and hold back meanwhile. The
// constructor installs hooks, the command table and defaults, SetupWindow then builds the children
// and reads the settings, and Done shuts down while the windows still exist. Window handles, menus
// and the active board window are shared as globals.
HMenu FullMenu = 0;
HMenu NoBoardMenu = 0;
HMenu PlacementWindowMenu = 0;
HMenu CurrentMenu = 0;

HWindow ToolbarWindowHandle = 0;
TStatusBar* StatusBar = nullptr;
TToolBar* ToolBar = nullptr;
bool FrameChildrenCreated = false;

TBoardWindow* ActiveBoardWindow = nullptr;
std::int16_t BoardWindowCount = 0;

namespace {

constexpr int LastMenuBarPosition = 20;
// Commands above this number are also passed to the framework at the end of WMCommand; 1000 itself
// is not. The three window-arranging commands below rely on that.
constexpr int FirstFrameworkCommand = 1000;
constexpr int ArrangeIconsCommand = 24335;
constexpr int TileCommand = 24336;
constexpr int CascadeCommand = 24337;

// A count and not a flag, because commands nest: the end of an inner command must not make the
// outer one look finished.
int CommandDepth = 0;
// These two hold the user's switch only. Whether the window exists is told by its handle, and both
// must hold for the bar to count as shown.
bool ToolbarShown = true;
bool StatusWindowShown = true;

// Any program of the user can send probes at any rate: one waits at most, a later one replacing it, and
// they are answered one after another outside every modal loop, so nesting never grows with input.
WParam WaitingProbe = 0;
// The flag, not the value, tells that a probe waits, so a probe with code 0 is answered like any
// other.
bool ProbeWaiting = false;
bool AnsweringProbe = false;

// Sets positions 0 to 20 without asking how many the current menu has. It does not redraw, so
// callers follow it with DrawMenuBar.
void SetMenuBarState(unsigned State)
{
    for (int Position = 0; Position <= LastMenuBarPosition; ++Position)
        EnableMenuItem(CurrentMenu, static_cast<unsigned>(Position), MF_BYPOSITION | State);
}

// The window of the current board, or nil.
TBoardWindow* CurrentBoardWindow()
{
    if (!CurrentBoard)
        return nullptr;
    // The cast gives nil when the handle has no window object or the object is of another class,
    // so callers need only one test.
    return dynamic_cast<TBoardWindow*>(WindowFromHandle(static_cast<HWindow>(GetBoardWindow())));
}

// Gives 0 when the rectangle cannot be read, so a bar that was not created takes no room in the
// layout.
int WindowHeight(HWindow Window)
{
    Rect R;
    return GetWindowRect(Window, R) ? R.Height() : 0;
}

} // namespace

bool IsCommandRunning()
{
    return CommandDepth > 0;
}
TCommandScope::TCommandScope()
{
    ++CommandDepth;
}
// As a destructor it also runs when the command leaves by an exception, which keeps the depth
// balanced and the timer's backups alive.
TCommandScope::~TCommandScope()
{
    --CommandDepth;
}

TMainClient::TMainClient(Window* Frame)
    : MdiClient(Frame)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

void TMainClient::SetupWindow()
{
    MdiClient::SetupWindow();
    // The handle exists only after the base set-up. The layout, the cascade and the menu switch
    // all reach the client through this global.
    MdiClientHandle = Handle();
}

TMainFrameBase::TMainFrameBase(const std::string& Title, HMenu Menu)
    : FrameWindow(Title, Menu)
{
    Bind(WM_SIZE, &TMainFrameBase::WMSize);
    Bind(WM_MOVE, &TMainFrameBase::WMMove);
}

MdiClient* TMainFrameBase::InitClientWindow()
{
    return new TMainClient(this);
}

// The framework never resizes the MDI client: the toolbar and the status window share the client area.
void TMainFrameBase::WMSize(Message& Msg)
{
    LayoutFrame();
}

void TMainFrameBase::WMMove(Message& Msg)
{
    DefaultProcessing(Msg);
    LayoutFrame();
}

// Pure arithmetic, so it can be checked without windows. For an 800 by 600 area at the origin with
// 3 windows, F 4 and S 24, up to 594 / 44 = 13 fit in a column, limited to 3. The size becomes 794
// - 8 - 12 + 4 = 778 by 594 - 72 + 24 = 546, at (3,3), (7,27) and (11,51).
TCascadeLayout ComputeCascadeLayout(const Rect& Area, int Count, int F, int S)
{
    TCascadeLayout Layout;
    // An empty layout has size 0 and no places; returning here also keeps a count of 0 out of the
    // column arithmetic.
    if (Count <= 0)
        return Layout;
    int W0 = Area.Width() - 6;
    int H0 = Area.Height() - 6;
    // A client lower than one caption would give no window per column; one is the least that works.
    int PerColumn = std::max(1, std::min(H0 / (S + 20), Count));
    // The size shrinks by the room the steps take, so that the windows further along still fit.
    // Both divisions drop the remainder on purpose: they count columns.
    W0 -= (Count / PerColumn) * 2 * F;
    H0 -= (Count / (PerColumn + 1)) * (2 * F + 3);
    Layout.Width = W0 - F * Count + F;
    Layout.Height = H0 - S * PerColumn + S;
    int X = 3, Y = 3, Column = 0, InColumn = 0;
    for (int I = 0; I < Count; ++I) {
        TCascadePlacement Place { Area.left + X, Area.top + Y, false };
        // A full column starts the next one further right and a little lower. With 3 per column
        // and F 4, the window after (11,51) goes to X 11 + 12 = 23 and Y 8 + 3 = 11.
        if (++InColumn == PerColumn) {
            Place.Restore = true;
            ++Column;
            InColumn = 0;
            X += 3 * F;
            Y = Column * 2 * F + 3;
        } else {
            X += F;
            Y += S;
        }
        Layout.Windows.push_back(Place);
    }
    return Layout;
}

void TMainFrameBase::CascadeChildren()
{
    HWindow Client = MdiClientHandle;
    if (!Client)
        return;
    // Icons are lined up first, because the cascade area ends at the top of the highest one and
    // must be measured from their final places.
    ArrangeIcons();
    Rect Area;
    GetClientRect(Client, Area);
    int IconTop = Area.bottom;
    std::vector<HWindow> Cascadable;
    for (HWindow Child = GetWindow(Client, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT)) {
        // Owned windows are left out on both sides: they neither limit the area nor take a place
        // in the cascade.
        bool Owned = GetWindow(Child, GW_OWNER) != 0;
        if (IsIconic(Child)) {
            if (!Owned) {
                Rect R;
                GetWindowRect(Child, R);
                Point TopLeft { R.left, R.top };
                // GetWindowRect answers in screen coordinates, while Area is in those of the
                // client.
                ScreenToClient(Client, TopLeft);
                IconTop = std::min(IconTop, TopLeft.y);
            }
        } else if (!Owned) {
            Cascadable.push_back(Child);
        }
    }
    if (Cascadable.empty())
        return;
    Area.bottom = IconTop;
    int F = GetSystemMetrics(SM_CXFRAME);
    int S = GetSystemMetrics(SM_CYCAPTION) + F;
    TCascadeLayout Layout = ComputeCascadeLayout(Area, static_cast<int>(Cascadable.size()), F, S);
    // The walk ran topmost first; the bottom window of the Z order takes the first place.
    std::reverse(Cascadable.begin(), Cascadable.end());
    // The moves are collected and applied together. DeferWindowPos may return a different handle,
    // so each call's result must replace Batch.
    HDeferPos Batch = BeginDeferWindowPos(static_cast<int>(Cascadable.size()));
    for (std::size_t I = 0; I < Cascadable.size(); ++I) {
        const TCascadePlacement& Place = Layout.Windows[I];
        if (Place.Restore && (IsIconic(Cascadable[I]) || IsZoomed(Cascadable[I])))
            ShowWindow(Cascadable[I], SW_RESTORE);
        Batch = DeferWindowPos(Batch, Cascadable[I], HWND_TOP, Place.X, Place.Y, Layout.Width, Layout.Height,
            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndDeferWindowPos(Batch);
}

TMainFrame::TMainFrame(const std::string& Title, HMenu Menu)
    : TMainFrameBase(Title, Menu)
{
    CurrentMenu = Menu;
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = GetSystemMetrics(SM_CXSCREEN);
    Attr.H = GetSystemMetrics(SM_CYSCREEN) - 80;
    // Set before the hooks and handlers are installed, so the frame can be found from then on; the
    // destructor clears both pointers again.
    MainFrame = this;
    SetMainFrameWindow(this);
    InstallApplicationHooks();
    InstallCommandTable();
    InstallMenuStateHandlers(this);
    // Every setting holds its factory default before the settings file is read.
    ResetSettingsToDefaults();
    Bind(WM_COMMAND, &TMainFrame::WMCommand);
    Bind(WM_TIMER, &TMainFrame::WMTimer);
    Bind(WM_KESTRA_FOCUS, &TMainFrame::WMPeerFocus);
    Bind(WM_KESTRA_PROBE, &TMainFrame::WMPeerProbe);
    BindCommand(ArrangeIconsCommand, [this](Message&) { ArrangeIcons(); });
    BindCommand(TileCommand, [this](Message&) { TileChildren(); });
    BindCommand(CascadeCommand, [this](Message&) { CascadeChildren(); });
}

TMainFrame::~TMainFrame()
{
    // Does nothing when CloseWindow has already run it; it covers a frame that is destroyed by
    // another way.
    Done();
    // Only the registered frame clears the pointers, so destroying a second frame would not unhook
    // the live one.
    if (MainFrame == this) {
        MainFrame = nullptr;
        SetMainFrameWindow(nullptr);
    }
    // Cleared handles make LayoutFrame, the toggles and AnswerWaitingProbe return early if they
    // are called after the frame is gone.
    FrameWindowHandle = 0;
    MdiClientHandle = 0;
    StatusWindowHandle = 0;
    ToolbarWindowHandle = 0;
    StatusBar = nullptr;
    ToolBar = nullptr;
    FrameChildrenCreated = false;
    ActiveBoardWindow = nullptr;
}

void TMainFrame::GetWindowClass(WindowClass& Class)
{
    TMainFrameBase::GetWindowClass(Class);
    Class.Icon = LoadIcon(std::string("PCB"));
    Class.Cursor = LoadCursor(IDC_ARROW);
}

void TMainFrame::SetupWindow()
{
    // Creates the window's children and also runs the base class set-up, which is why that is not
    // called here.
    CreateFrameChildren(this);
    ActiveBoardWindow = nullptr;
    // Must be zero before the settings are read: reopened boards count up from here, and the count
    // decides whether File Open is posted.
    BoardWindowCount = 0;
    LoadFrameCursors();
    // The default libraries are optional: a missing file is skipped without a message.
    std::string PadFile = "KDX.PAD";
    if (SearchPathForFile(PadFile))
        LoadPadTypeFile(PadFile);
    std::string LibraryFile = "KDX.LIB";
    if (SearchPathForFile(LibraryFile))
        OpenComponentLibrary(LibraryFile);
    // The companion programs' requests arrive from here on.
    StartPeerLink(Handle());
    // Comes after the children and the libraries, since reading the settings may reopen boards,
    // and these need the MDI client.
    ReadSettingsAndOpenStartBoard(this);
    SetTimer(Handle(), FrameTimerId, FrameTimerPeriod);
    LayoutFrame();
    AllocateMemoryReserve();
}

// Done runs between the question and DestroyWindow, because stopping the timer and writing the
// settings need a live window.
void TMainFrame::CloseWindow()
{
    if (!CanClose())
        return;
    Done();
    DestroyWindow(Handle());
}

void TMainFrame::Done()
{
    if (DoneRun)
        return;
    // Set before the work begins, so a second call that arrives during the shutdown returns at
    // once.
    DoneRun = true;
    FreeDrawingObjects();
    DeleteBoardPalette();
    KillTimer(Handle(), FrameTimerId);
    if (SessionSettings && SessionSettings->SaveDefaults && SettingsWriter)
        SettingsWriter();
    CloseHelp();
    StopPeerLink();
    for (HMenu* Menu : { &FullMenu, &NoBoardMenu, &PlacementWindowMenu }) {
        // The menu the frame still shows is left alone, as it is attached to the window. The
        // others are zeroed after destruction, so SetFrameMenu ignores them.
        if (*Menu && *Menu != CurrentMenu) {
            DestroyMenu(*Menu);
            *Menu = 0;
        }
    }
}

void TMainFrame::WMCommand(Message& Msg)
{
    int Command = LoWord(Msg.wparam);
    // May warn about low memory and set the abort flag.
    CheckMemoryMonitor();
    bool Interactive = IsInteractiveCommand(Command);
    AbortRequested = false;
    ClearIOResult();
    // With no board window open only the commands listed as usable without one are dispatched; the
    // rest are dropped, apart from the pass to the framework below.
    if (BoardWindowCount != 0 || IsNoBoardCommand(Command)) {
        SetAutoPanArmed(false);
        // Cleared first, so that after the dispatch it speaks for this command alone: when the
        // command started a program, the focus is left where it is.
        ProgramLaunched = false;
        TBoardWindow* W = ActiveBoardWindow;
        // The frame takes the focus back after a command, so the next one is usually chosen with no
        // board window focused; the current board's window stands in, or the menu bar would stay live
        // while the command waits for the designer.
        const bool StandIn = !W;
        if (StandIn)
            W = CurrentBoardWindow();
        // Kept apart from W because the command may destroy the window, and W must not be
        // dereferenced to find that out.
        HWindow WHandle = W ? W->Handle() : 0;
        // Activating the window with MenusEnabled off greys the menu bar and toolbar for the
        // length of the command.
        if (Interactive && W) {
            W->MenusEnabled = false;
            ActivateBoardWindow(W);
        }
        HWindow Focus = GetFocus();
        {
            // The scope covers the dispatch alone, so this command no longer counts as running
            // while focus and menus are restored.
            TCommandScope Scope;
            DispatchCommand(this, Command);
        }
        // An abort ends this command only; left set, it would also make the next memory check
        // return without measuring.
        AbortRequested = false;
        ClearIOResult();
        FloatingPointExceptionHandler();
        if (!ProgramLaunched && GetFocus() != Focus && !IsFocusKeepingCommand(Command))
            SetFocus(Handle());
        // The command may have closed the window it started in.
        if (Interactive && W) {
            // A live handle alone is not enough, since the system may reuse it for a new window.
            // The pointer is only compared until both tests agree.
            const bool Alive = IsWindow(WHandle) && WindowFromHandle(WHandle) == W;
            if (Alive)
                W->MenusEnabled = true;
            // A stand-in leaves current the board the command made current (a pattern opened for
            // editing), as no window had the focus to take back.
            TBoardWindow* Shown = Alive ? W : nullptr;
            if (StandIn)
                if (TBoardWindow* Now = CurrentBoardWindow())
                    Shown = Now;
            // MenusEnabled is on again by now for the window the command started in, so this
            // brings the menu bar back along with the current board.
            if (Shown)
                ActivateBoardWindow(Shown);
        }
        ResetToolbar();
    }
    if (Command > FirstFrameworkCommand)
        DefaultProcessing(Msg);
}

void TMainFrame::WMTimer(Message& Msg)
{
    // Other timer ids belong to the framework or its controls and must still reach them.
    if (Msg.wparam != FrameTimerId) {
        DefaultProcessing(Msg);
        return;
    }
    // A timer tick inside a command's nested loop must not back up half-edited boards.
    if (!IsCommandRunning())
        AutoBackupIfDue();
}

void TMainFrame::WMPeerFocus(Message& Msg)
{
    // The tag marks messages of the companion programs; anything else sent under the same number
    // is ignored.
    if (Msg.lparam == KestraPeerTag)
        SetFocus(Handle());
}

void TMainFrame::WMPeerProbe(Message& Msg)
{
    if (Msg.lparam != KestraPeerTag)
        return;
    WaitingProbe = Msg.wparam;
    ProbeWaiting = true;
    AnswerWaitingProbe();
}

void AnswerWaitingProbe()
{
    // A probe that cannot be answered now stays waiting and is tried again on a later call;
    // nothing is lost by returning here.
    if (!ProbeWaiting || AnsweringProbe || IsCommandRunning() || GetModalLoopDepth() > 0 || !FrameWindowHandle)
        return;
    AnsweringProbe = true;
    while (ProbeWaiting) {
        // Cleared before the receiver runs. A probe that arrives meanwhile sets it again, its own
        // call returns because AnsweringProbe is set, and this loop takes it up next.
        ProbeWaiting = false;
        // Copied, because a new probe may overwrite WaitingProbe while the receiver works.
        const WParam Code = WaitingProbe;
        SetFocus(FrameWindowHandle);
        if (auto Receiver = PeerProbeReceiver(Code))
            Receiver();
    }
    AnsweringProbe = false;
}

int WindowMenuIndex(int Position)
{
    // A first popup with fewer than ten items is taken for the system popup of a maximised window.
    // The first menu of every menu bar must therefore keep at least ten items, separators
    // included, or all positions shift by one.
    HMenu First = GetSubMenu(CurrentMenu, 0);
    return First && GetMenuItemCount(First) < 10 ? Position + 1 : Position;
}

void SetFrameMenu(HMenu Menu, int Position)
{
    // During shutdown the menus are already gone.
    if (!Menu)
        return;
    // Assigned before WindowMenuIndex is called, since that looks at CurrentMenu and would
    // otherwise judge the old bar. The old menu is not destroyed, so the frame can switch back to
    // it.
    CurrentMenu = Menu;
    HMenu WindowPopup = GetSubMenu(Menu, WindowMenuIndex(Position));
    SendMessage(MdiClientHandle, WM_MDISETMENU, static_cast<WParam>(Menu), static_cast<LParam>(WindowPopup));
    // WM_MDISETMENU replaces the menu without redrawing the bar.
    DrawMenuBar(FrameWindowHandle);
}

void GreyMenuBar()
{
    SetMenuBarState(MF_GRAYED);
    DisableToolbar();
    DrawMenuBar(FrameWindowHandle);
}

void EnableMenuBar()
{
    SetMenuBarState(MF_ENABLED);
    EnableToolbar();
    DrawMenuBar(FrameWindowHandle);
}

// Makes the window's document the current board and sets the menu bar to suit it. It does not move
// the focus; a window without a document changes nothing.
void ActivateBoardWindow(TBoardWindow* Window)
{
    if (!Window || !Window->Document)
        return;
    CurrentBoard = Window->Document;
    Window->StoreClientRect();
    if (Window->MenusEnabled)
        EnableMenuBar();
    else
        GreyMenuBar();
}

// The qualified call below is needed: a plain virtual call would enter TMainFrame::SetupWindow,
// which calls this function, without end.
void CreateFrameChildren(TMainFrame* Frame)
{
    // The framework's set-up makes the MDI client.
    Frame->TMainFrameBase::SetupWindow();
    FrameWindowHandle = Frame->Handle();
    StatusBar = new TStatusBar(Frame);
    // The frame runs on without a bar that cannot be created; the layout tests the window handles
    // and gives it no room.
    if (!StatusBar->Create())
        StatusBar = nullptr;
    ToolBar = new TToolBar(Frame, "TOOLBAR");
    if (!ToolBar->Create())
        ToolBar = nullptr;
    ToolbarShown = StatusWindowShown = true;
    ShowWindow(StatusWindowHandle, SW_SHOW);
    ShowWindow(ToolbarWindowHandle, SW_SHOW);
    // The toolbar stays disabled until a board window is activated with its menus enabled.
    DisableToolbar();
    FrameChildrenCreated = true;
}

bool IsToolbarShown()
{
    return ToolbarWindowHandle && ToolbarShown;
}
bool IsStatusWindowShown()
{
    return StatusWindowHandle && StatusWindowShown;
}

// Stacks the toolbar, the MDI client and the status window. With a client area 700 high, a toolbar
// of 30 and a status window of 20, the MDI client gets 650 rows from 30 and the status window
// starts at 680. When switched off it is parked at 700, just below the visible area.
void LayoutFrame()
{
    if (!FrameWindowHandle)
        return;
    Rect Client;
    GetClientRect(FrameWindowHandle, Client);
    int Width = Client.Width();
    int Top = ToolbarHeight();
    int StatusHeight = WindowHeight(StatusWindowHandle);
    int Bottom = Client.bottom - (StatusWindowHandle && StatusWindowShown ? StatusHeight : 0);
    // The height is held at 0 when the frame is lower than its two bars together.
    if (MdiClientHandle)
        MoveWindow(MdiClientHandle, 0, Top, Width, std::max(0, Bottom - Top), true);
    if (ToolbarWindowHandle)
        MoveWindow(ToolbarWindowHandle, 0, 0, Width, WindowHeight(ToolbarWindowHandle), true);
    if (StatusWindowHandle)
        MoveWindow(StatusWindowHandle, 0, Bottom, Width, StatusHeight, true);
}

void ToggleToolBar()
{
    if (!ToolbarWindowHandle)
        return;
    ToolbarShown = !ToolbarShown;
    ShowWindow(ToolbarWindowHandle, ToolbarShown ? SW_SHOW : SW_HIDE);
    // The MDI client takes over the freed rows or gives them back only through a new layout.
    LayoutFrame();
}

void ToggleStatusWindow()
{
    if (!StatusWindowHandle)
        return;
    StatusWindowShown = !StatusWindowShown;
    ShowWindow(StatusWindowHandle, StatusWindowShown ? SW_SHOW : SW_HIDE);
    LayoutFrame();
}

void ToggleScrollBars()
{
    if (CurrentBoard)
        SendMessage(static_cast<HWindow>(GetBoardWindow()), WM_TOGGLE_SCROLLBARS);
}

void ReadSettingsAndOpenStartBoard(TMainFrame* Frame)
{
    if (SettingsReader)
        SettingsReader(Frame);
    // Posted, so the board opens as an ordinary command after the frame's set-up has finished. A
    // command line argument is honoured even when the settings have already reopened boards.
    if (!ProgramArguments.empty())
        PostMessage(Frame->Handle(), WM_COMMAND, OpenCommandLineBoardCommand);
    else if (BoardWindowCount == 0)
        PostMessage(Frame->Handle(), WM_COMMAND, FileOpenCommand);
}
