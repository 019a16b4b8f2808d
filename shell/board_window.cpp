// The board windows.
#include "shell/board_window.h"

#include "edit/edit_services.h"
#include "files/file_services.h"
#include "model/open_boards.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "netlist/eco_log.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "services/rounding.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "shell/toolbar.h"
#include "uikit/feedback.h"
#include "view/drawing_layer.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>

// Runs the board windows: each creates its board, lists it as open, paints, sizes and scrolls the
// view of it, and disposes of it when destroyed. The model and view calls act on the global
// CurrentBoard, so the handlers either make their own Document current for the length of a call
// or, for scrolling and the mouse, do nothing unless it is current already. A button-up turns the
// pixel into a board point and moves the board cursor there before an edit command runs. The
// Painting and Scrolling flags keep a repaint or a scroll from starting inside another.
std::int32_t MouseBoardX = 0;
std::int32_t MouseBoardY = 0;
std::int32_t LastCursorX = 0;
std::int32_t LastCursorY = 0;

namespace {

constexpr int SaveQuestionTextId = 348;
constexpr int MinimisedState = 2;
constexpr std::int16_t ScrollRangeMax = 32767;
// The paint rectangle reaches this far past the invalid pixels, so shapes that straddle its edge are drawn.
constexpr TCoord PaintMargin = 100;

// Takes a double so that a scaled pixel plus a view edge may lie far outside the board and still
// be cut to 0..BoardLimit before the conversion.
TCoord ClampToBoard(double V)
{
    return static_cast<TCoord>(std::clamp(V, 0.0, static_cast<double>(BoardLimit)));
}

// A board length on a whole pixel at the current zoom.
TCoord OnWholePixel(TCoord U)
{
    return ScreenToBoardLength(BoardToScreenLength(U));
}

// Runs a function with Board current, putting the previous current board back afterwards.
template <class F>
auto WithCurrentBoard(TBoard* Board, F&& Body)
{
    // The destructor puts the board back, so this also happens when Body returns early or throws,
    // and only after its result has been computed.
    struct TRestore {
        TBoard* Saved;
        ~TRestore() { CurrentBoard = Saved; }
    } Restore { CurrentBoard };
    CurrentBoard = Board;
    return Body();
}

} // namespace

std::int32_t ViewCenterScrollX()
{
    // Each edge is halved before the addition, so the sum stays within the range of the edges
    // themselves.
    return GetBoardViewX2() / 2 + GetBoardViewX1() / 2;
}
std::int32_t ViewCenterScrollY()
{
    return BoardLimit - (GetBoardViewY2() / 2 + GetBoardViewY1() / 2);
}

// Cascades: the new window takes the size of the topmost child and sits one frame and caption
// further in. With that child at 0,0 sized 400 by 300, a frame of 4 and a caption of 20, the
// result is 4,24 to 404,324. It is then trimmed to keep 3 pixels free at the right and bottom.
Rect PlaceNewDocWindow(HWindow Client)
{
    Rect R;
    GetClientRect(Client, R);
    HWindow Top = GetWindow(Client, GW_CHILD);
    Rect Place { 3, 3, R.Width() - 3, R.Height() - 3 };
    // Without a usable child, one that is neither minimised nor owned by another window, the
    // window fills the client less a 3 pixel border.
    if (Top && !IsIconic(Top) && !GetWindow(Top, GW_OWNER)) {
        Rect C;
        GetWindowRect(Top, C);
        int F = GetSystemMetrics(SM_CXFRAME);
        Point Origin { C.left + F, C.top + GetSystemMetrics(SM_CYCAPTION) + F };
        // GetWindowRect answers in screen coordinates, while a child is placed in those of its
        // parent.
        ScreenToClient(Client, Origin);
        int W = C.Width(), H = C.Height();
        int X = std::max(Origin.x, R.left + 3);
        int Y = std::max(Origin.y, R.top + 3);
        if (Y + H > R.bottom - 3)
            H = R.bottom - Y - 3;
        if (X + W > R.right - 3)
            W = R.right - X - 3;
        Place = { X, Y, X + W, Y + H };
    }
    return Place;
}

TDocWindowBase::TDocWindowBase(MdiClient* Client, const std::string& Title)
    : MdiChild(Client, Title)
{
    Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    // Worked out before this window exists on screen, so the topmost child found is an earlier
    // window and not this one.
    Rect Place = PlaceNewDocWindow(Client ? Client->Handle() : 0);
    Attr.X = Place.left;
    Attr.Y = Place.top;
    Attr.W = Place.Width();
    Attr.H = Place.Height();
    Bind(WM_TOGGLE_SCROLLBARS, &TDocWindowBase::WMToggleScrollBars);
}

void TDocWindowBase::SetupWindow()
{
    MdiChild::SetupWindow();
    ScrollBarsShown = 1;
    for (int Bar : { SB_HORZ, SB_VERT }) {
        // Not redrawn here, because the SetScrollPos that follows redraws the bar.
        SetScrollRange(Handle(), Bar, UnitsToScrollPos(0), UnitsToScrollPos(BoardLimit), false);
        SetScrollPos(Handle(), Bar, 0, true);
    }
}

void TDocWindowBase::WMToggleScrollBars(Message& Msg)
{
    ScrollBarsShown = !ScrollBarsShown;
    // Windows hides a standard scroll bar whose range has equal ends, so 0 to 0 switches it off.
    int Max = ScrollBarsShown ? ScrollRangeMax : 0;
    SetScrollRange(Handle(), SB_HORZ, 0, Max, true);
    SetScrollRange(Handle(), SB_VERT, 0, Max, true);
}

TBoardWindow::TBoardWindow(TMainFrame* Parent, const std::string& Title, int X, int Y, int W, int H, int WindowState)
    : TDocWindowBase(Parent ? Parent->ClientWindow() : nullptr, Title)
{
    // A zero width or height keeps the cascaded placement chosen by the base constructor.
    if (W != 0 && H != 0) {
        Attr.X = X;
        Attr.Y = Y;
        Attr.W = W;
        Attr.H = H;
    }
    if (WindowState == MinimisedState)
        Attr.Style |= WS_MINIMIZE;
    Bind(WM_LBUTTONDBLCLK, &TBoardWindow::WMLButtonDblClk);
    Bind(WM_LBUTTONUP, &TBoardWindow::WMLButtonUp);
    Bind(WM_MOUSEMOVE, &TBoardWindow::WMMouseMove);
    Bind(WM_ACTIVATE, &TBoardWindow::WMActivate);
    Bind(WM_SETFOCUS, &TBoardWindow::WMSetFocus);
    Bind(WM_KILLFOCUS, &TBoardWindow::WMKillFocus);
    Bind(WM_SIZE, &TBoardWindow::WMSize);
    Bind(WM_HSCROLL, &TBoardWindow::WMHScroll);
    Bind(WM_VSCROLL, &TBoardWindow::WMVScroll);

    // If this fails, Document stays null and the window count is not raised; the other methods
    // test for null before they touch the board.
    Document = NewBoard();
    if (!Document) {
        HandleOutOfMemory();
        return;
    }
    // Listed remembers whether the insertion worked, so that the destructor takes out only what
    // was put in. The window keeps its board either way.
    if (InsertOpenBoard(Document))
        Listed = true;
    else
        HandleOutOfMemory();
    // Must come before ClearBoard, which takes no argument and works on the current board. It is
    // left current afterwards.
    CurrentBoard = Document;
    ClearBoard();
    // Counted only for a window that has a board, matching the early return in the destructor. The
    // first one brings in the full menu and the toolbar, the last one to go takes them away.
    if (++BoardWindowCount == 1) {
        SetFrameMenu(FullMenu, WindowMenuPosition);
        EnableToolbar();
    }
}

TBoardWindow::~TBoardWindow()
{
    if (ActiveBoardWindow == this)
        ActiveBoardWindow = nullptr;
    if (!Document)
        return;
    // The undo and redo lists are emptied while their board is current and still allocated; only
    // then is it taken off the list and disposed of.
    CurrentBoard = Document;
    ClearUndoList();
    ClearRedoList();
    if (Listed)
        RemoveOpenBoard(Document);
    DisposeBoard(Document);
    Document = nullptr;
    CurrentBoard = nullptr;
    if (--BoardWindowCount == 0) {
        SetFrameMenu(NoBoardMenu, 0);
        DisableToolbar();
        ClearStatusPanes();
    }
}

void TBoardWindow::GetWindowClass(WindowClass& Class)
{
    TDocWindowBase::GetWindowClass(Class);
    Class.Background = GetStockObject(BLACK_BRUSH);
    Class.Icon = LoadIcon(std::string("PCB_MIN"));
    // Without this class style Windows sends no WM_LBUTTONDBLCLK, and WMLButtonDblClk would not be
    // called.
    Class.Style |= CS_DBLCLKS;
    Class.Cursor = Cross90Cursor;
}

void TBoardWindow::SetupWindow()
{
    TDocWindowBase::SetupWindow();
    Scrolling = false;
    Painting = false;
    MenusEnabled = true;
    if (!Document)
        return;
    // Stores the window handle in the board; MouseAllowed later compares it with this window's
    // own.
    WithCurrentBoard(Document, [&] { SetBoardWindow(static_cast<TWindowHandle>(Handle())); });
    StoreClientRect();
}

void TBoardWindow::StoreClientRect()
{
    Rect R;
    if (!GetClientRect(Handle(), R))
        return;
    BoardClientRect = { R.left, R.top, R.right, R.bottom };
}

bool TBoardWindow::CanClose()
{
    if (!Document)
        return true;
    // The window being closed need not be the active one, so its board is made current for the
    // questions and for saving.
    return WithCurrentBoard(Document, [&] {
        if (IsBoardPlacing() || IsBoardBusy())
            return false;
        if (IsBoardModified()) {
            // Cancel keeps the window open, Yes lets the result of SaveBoard decide, and No closes
            // without saving.
            switch (MessageYesNoCancelWithText(SaveQuestionTextId, GetBoardTitle())) {
            case id_Cancel:
                return false;
            case id_Yes:
                return SaveBoard();
            default:
                break;
            }
        }
        LogEcoFileClosed("");
        return true;
    });
}

void TBoardWindow::Paint(HDc Dc, const PaintInfo& Info)
{
    if (!Document || IsIconic(Handle()) || Painting || Info.Paint.IsEmpty())
        return;
    if (!WithCurrentBoard(Document, [] { return IsBoardViewReady(); }))
        return;
    Painting = true;
    // Windows may ask a window in the background to paint, so the current board and client
    // rectangle, which may belong to another window, are kept and put back at the end.
    TBoard* SavedBoard = CurrentBoard;
    TClientRect SavedClient = BoardClientRect;
    CurrentBoard = Document;
    SetScrollPos(Handle(), SB_HORZ, UnitsToScrollPos(ViewCenterScrollX()), true);
    SetScrollPos(Handle(), SB_VERT, UnitsToScrollPos(ViewCenterScrollY()), true);
    StoreClientRect();
    const Rect& Invalid = Info.Paint;
    double Zoom = GetBoardZoom();
    // Zoom is pixels per board unit: at 0.5, 10 pixels are 20 units.
    auto Units = [Zoom](int Pixels) { return static_cast<TCoord>(std::trunc(Pixels / Zoom)); };
    TCoord X1 = GetBoardViewX1(), Y1 = GetBoardViewY1(), X2 = GetBoardViewX2(), Y2 = GetBoardViewY2();
    // Screen Y runs down and board Y up, so the low board edge comes from the bottom of the
    // invalid rectangle. With a client 600 high, zoom 0.5, a view from 1000 to 2200 and pixels 100
    // to 500 invalid, Y covers 1200 to 2000, and 1100 to 2100 with the margin.
    SetBoardPaintArea(X1 + Units(Invalid.left - BoardClientRect.Left) - PaintMargin,
        Y1 - Units(Invalid.bottom - BoardClientRect.Bottom) - PaintMargin,
        X2 - Units(BoardClientRect.Right - Invalid.right) + PaintMargin,
        Y2 + Units(BoardClientRect.Top - Invalid.top) + PaintMargin);
    InstallDrawingContext(Dc);
    BeginBusyCursor();
    ResetDrawingCache();
    RepaintBoard();
    RunOverlayPainters();
    ResetDrawingCache();
    RemoveDrawingContext();
    UpdateStatusLine();
    EndBusyCursor();
    // Puts back the edges read before painting; this has to precede the switch to the saved board,
    // since it acts on the current one.
    SetBoardViewArea(X1, Y1, X2, Y2);
    CurrentBoard = SavedBoard;
    BoardClientRect = SavedClient;
    Painting = false;
}

void TBoardWindow::WMToggleScrollBars(Message& Msg)
{
    TDocWindowBase::WMToggleScrollBars(Msg);
    if (!Document)
        return;
    WithCurrentBoard(Document, [&] {
        if (ScrollBarsShown)
            SetBoardScrollBarsShown();
        else
            ClearBoardScrollBarsShown();
    });
}

void TBoardWindow::WMActivate(Message& Msg)
{
    DefaultProcessing(Msg);
    if (Document && LoWord(Msg.wparam) != WA_INACTIVE)
        ActivateBoardWindow(this);
}

void TBoardWindow::WMSetFocus(Message& Msg)
{
    DefaultProcessing(Msg);
    if (CurrentMenu != FullMenu)
        SetFrameMenu(FullMenu, WindowMenuPosition);
    if (Document) {
        ActiveBoardWindow = this;
        ActivateBoardWindow(this);
    }
}

void TBoardWindow::WMKillFocus(Message& Msg)
{
    DefaultProcessing(Msg);
    if (ActiveBoardWindow == this)
        ActiveBoardWindow = nullptr;
}

void TBoardWindow::WMSize(Message& Msg)
{
    if (Document) {
        WithCurrentBoard(Document, [&] {
            StoreClientRect();
            double Zoom = GetBoardZoom();
            double Width = BoardClientRect.Right - BoardClientRect.Left;
            double Height = BoardClientRect.Bottom - BoardClientRect.Top;
            // Keeps the low edge and the zoom and moves the high edge: from 1000, 800 pixels at
            // zoom 0.5 reach 2600. The cap is applied before rounding, so the view ends at the
            // board limit at most.
            TCoord X2 = Round(std::min(GetBoardViewX1() + Width / Zoom, static_cast<double>(BoardLimit)));
            TCoord Y2 = Round(std::min(GetBoardViewY1() + Height / Zoom, static_cast<double>(BoardLimit)));
            SetBoardViewX2(X2);
            SetBoardViewY2(Y2);
        });
    }
    DefaultProcessing(Msg);
}

void TBoardWindow::WMHScroll(Message& Msg)
{
    ScrollView(true, LoWord(Msg.wparam), SignedHiWord(Msg.wparam));
}
void TBoardWindow::WMVScroll(Message& Msg)
{
    ScrollView(false, LoWord(Msg.wparam), SignedHiWord(Msg.wparam));
}

// Moves the view's low edge by whole pixels, scrolls the existing picture and paints only the strip
// uncovered, with the XOR overlays set aside so they are not drawn into the strip twice.
void TBoardWindow::ScrollView(bool Horizontal, int Code, int Thumb)
{
    // Scrolling does not switch boards; a window whose board is not current ignores its bars.
    if (!Document || CurrentBoard != Document)
        return;
    TCoord Low = Horizontal ? GetBoardViewX1() : GetBoardViewY1();
    TCoord High = Horizontal ? GetBoardViewX2() : GetBoardViewY2();
    // A line is a tenth of the visible extent, and a page is five of these, half the view.
    TCoord Step = (High - Low) / 10;
    // A positive D lowers the low edge. Line-up must move left on the horizontal bar but towards
    // higher Y on the vertical one, hence the opposite signs.
    TCoord Sign = Horizontal ? 1 : -1;
    TCoord D = 0;
    switch (Code) {
    case SB_LINEUP:
        D = Sign * Step;
        break;
    case SB_LINEDOWN:
        D = -Sign * Step;
        break;
    case SB_PAGEUP:
        D = Sign * 5 * Step;
        break;
    case SB_PAGEDOWN:
        D = -Sign * 5 * Step;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // Paint sets the bars from the view, so during a drag this is the position last painted
        // and D is the distance still to go.
        int Position = GetScrollPos(Handle(), Horizontal ? SB_HORZ : SB_VERT);
        D = ScrollPosToUnits(static_cast<std::int16_t>(Horizontal ? Position - Thumb : Thumb - Position));
        break;
    }
    default:
        return;
    }
    if (Scrolling || Painting)
        return;
    Scrolling = true;
    TCoord Extent = High - Low;
    TCoord Centre = OnWholePixel(High / 2 + Low / 2);
    // The pixel shift is the difference of two distances from one fixed centre. With the centre at
    // 1000, a low edge going from 0 to 200 and half a pixel per unit, 500 becomes 400 and the
    // picture moves 100 pixels left.
    std::int32_t OldOffset = BoardToScreenLength(Centre - Low);
    // A view larger than the board would give a negative upper bound, which std::clamp does not
    // allow, so the bound is at least 0.
    auto Clamp = [Extent](TCoord V) { return std::clamp<TCoord>(V, 0, std::max<TCoord>(0, BoardLimit - Extent)); };
    // Clamped again after rounding, because the step to a whole pixel can cross a limit that the
    // first clamp had respected.
    TCoord NewLow = Clamp(OnWholePixel(Clamp(Low - D)));
    // The distance really moved; it is 0 at the board's edge, and then nothing is redrawn.
    D = Low - NewLow;
    if (D != 0) {
        bool CursorShown = IsBoardCursorShown();
        // The cursor and the overlays are taken off the screen before the pixels move, or their
        // marks would be shifted along with the picture.
        HideBoardCursor();
        RunOverlayPainters();
        if (Horizontal)
            SetBoardViewArea(NewLow, GetBoardViewY1(), NewLow + Extent, GetBoardViewY2());
        else
            SetBoardViewArea(GetBoardViewX1(), NewLow, GetBoardViewX2(), NewLow + Extent);
        std::int32_t NewOffset = BoardToScreenLength(Centre - NewLow);
        if (Horizontal)
            ScrollWindow(Handle(), NewOffset - OldOffset, 0);
        else
            ScrollWindow(Handle(), 0, OldOffset - NewOffset);
        TOverlayPainterTable Saved;
        SaveOverlayPainters(Saved);
        // UpdateWindow calls Paint at once, and Paint runs the overlay painters itself, so the
        // table has to be empty until the strip is drawn. Restoring it and running it once then
        // puts the overlays back.
        ClearOverlayPainters();
        DisableRepaintInterrupt();
        UpdateWindow(Handle());
        RestoreOverlayPainters(Saved);
        RunOverlayPainters();
        if (CursorShown)
            ShowBoardCursor();
        EnableRepaintInterrupt();
    }
    Scrolling = false;
}

// Mouse moves pass false and are still handled during a paint or scroll; the button handlers are
// not.
bool TBoardWindow::MouseAllowed(bool ButtonHandler) const
{
    if (!Document || IsPickInProgress())
        return false;
    if (ButtonHandler && (Painting || Scrolling))
        return false;
    return CurrentBoard == Document && GetBoardWindow() == static_cast<TWindowHandle>(Handle());
}

void TBoardWindow::MouseToBoardPoint(const Message& Msg)
{
    Rect Client;
    GetClientRect(Handle(), Client);
    MouseBoardX = ClampToBoard(static_cast<double>(ScreenToBoardLength(SignedLoWord(Msg.lparam))) + GetBoardViewX1());
    // Board Y is measured up from the bottom of the client area: in a client 600 high, pixel 500
    // at zoom 0.5 lies 200 units above the low edge. The signed words matter because a captured
    // mouse can report negative positions.
    MouseBoardY = ClampToBoard(
        static_cast<double>(ScreenToBoardLength(Client.bottom - SignedHiWord(Msg.lparam))) + GetBoardViewY1());
}

void TBoardWindow::WMLButtonUp(Message& Msg)
{
    DefaultProcessing(Msg);
    if (!MouseAllowed(true) || IsBoardBusy())
        return;
    MouseToBoardPoint(Msg);
    // The commands below act on what lies under the board cursor, so it has to be moved first.
    MoveCursorTo(MouseBoardX, MouseBoardY);
    bool Shift = Msg.wparam & MK_SHIFT;
    bool Ctrl = Msg.wparam & MK_CONTROL;
    TCommandScope Scope;
    // The combination is tested before the single keys, which would otherwise catch it.
    if (Shift && Ctrl)
        BreakTrackUnderCursor();
    else if (Shift)
        SelectItemUnderCursor();
    else if (Ctrl)
        MoveItemUnderCursor();
    else if (GetKeyState(VK_DELETE) < 0)
        DeleteItemUnderCursor();
}

void TBoardWindow::WMLButtonDblClk(Message& Msg)
{
    DefaultProcessing(Msg);
    if (!MouseAllowed(true) || IsBoardBusy())
        return;
    // The button-up between the two clicks has already run the command for these keys.
    if ((Msg.wparam & (MK_SHIFT | MK_CONTROL)) || GetKeyState(VK_DELETE) < 0)
        return;
    // The point of the first click, kept by its button-up.
    MoveCursorTo(MouseBoardX, MouseBoardY);
    TCommandScope Scope;
    ChangeItemUnderCursor();
}

void TBoardWindow::WMMouseMove(Message& Msg)
{
    DefaultProcessing(Msg);
    if (!MouseAllowed(false))
        return;
    // Without a button held, the board cursor follows the mouse only when LockCursor is set.
    bool Held = Msg.wparam & (MK_LBUTTON | MK_RBUTTON);
    if (!Held && !(SessionSettings && SessionSettings->LockCursor))
        return;
    if (SessionSettings)
        SetCursorKind(SessionSettings->CursorKind);
    SetCursorFromMouse();
    SnapCursorToGrid();
    // Compares snapped positions, so movement that stays on one grid point does not redraw the
    // readout.
    if (GetBoardViewCenterX() != LastCursorX || GetBoardViewCenterY() != LastCursorY) {
        SnapCursorToGrid();
        UpdateCursorReadout();
        LastCursorX = GetBoardViewCenterX();
        LastCursorY = GetBoardViewCenterY();
    }
}
