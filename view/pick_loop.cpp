// The modal pick loop, keyboard cursor movement, the XOR board cursor and the coordinate readout.
#include "view/pick_loop.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "placement/placement_state.h"
#include "platform/input.h"
#include "platform/window.h"
#include "services/rounding.h"
#include "services/services.h"
#include "uikit/feedback.h"
#include "uikit/service_routines.h"
#include "view/drawing_layer.h"
#include "view/renderer.h"
#include "view/view_transform.h"

#include <algorithm>

// Runs the modal loop in which the user picks a board point, and keeps pointer, board cursor and
// coordinate readout in step. The view centre serves as the cursor position: mouse pixels are
// converted, clamped and snapped into it, while keyboard steps change it first and then move the
// pointer after it. One turn of the loop ends on a click, a handled key or a move to another
// snapped point, and PickPoint repeats turns until the user accepts or cancels. The cursor image
// is drawn with XOR, so drawing it again at the same point removes it.
TCoord LastPickX = 0;
TCoord LastPickY = 0;

namespace {

bool PickInProgress = false;
bool AutoPanArmed = true;
// Net cursor travel of the last RunPickLoop turn, handed out by GetLastCursorMove.
TCoord LastMoveX = 0, LastMoveY = 0;
bool BoardCursorShown = false;
// Erasing redraws the image at this remembered point, because the view centre may have moved on by
// then.
TCoord BoardCursorX = 0, BoardCursorY = 0;

// The pointer as last known, in client pixels of the board window. The window system's position wins
// whenever it has changed since it was last read; otherwise mouse messages and our own pointer moves
// keep it, so the loop behaves the same where the pointer cannot be read or moved (offscreen).
Point TrackedPointer;
// In screen pixels, unlike TrackedPointer, because it is compared with what GetCursorPos returns.
Point SystemPointerSeen;
bool SystemPointerKnown = false;

// Lies far outside any client pixel, so the first pass of a turn counts as a pointer move.
constexpr TCoord NoPointer = -999'990'000;
// Screen pixels on either side of the centre: an arm of 50 gives a line spanning 100, at any zoom.
constexpr TCoord BoardCursorArm = 50;

HWindow BoardWindowHandle()
{
    return static_cast<HWindow>(GetBoardWindow());
}

void SyncPointerFromSystem()
{
    Point P;
    if (!GetCursorPos(P))
        return;
    // An unchanged system position must not overwrite TrackedPointer, which may hold a newer place
    // taken from a message or from our own move.
    if (SystemPointerKnown && P == SystemPointerSeen)
        return;
    SystemPointerSeen = P;
    SystemPointerKnown = true;
    if (ScreenToClient(BoardWindowHandle(), P))
        TrackedPointer = P;
}

void PointerFromMessage(const Message& Msg)
{
    if (Msg.window != BoardWindowHandle())
        return;
    // The words are signed because a captured mouse also reports places left of or above the
    // client area: 0xFFFF means -1, not 65535.
    TrackedPointer = Point { SignedLoWord(Msg.lparam), SignedHiWord(Msg.lparam) };
    // The message is newer than whatever the window system said before it.
    Point P;
    if (GetCursorPos(P)) {
        SystemPointerSeen = P;
        SystemPointerKnown = true;
    }
}

void PointerHook(std::int32_t& X, std::int32_t& Y)
{
    GetPickPointer(X, Y);
}

bool IsMouseMessage(std::uint32_t Id)
{
    return Id >= WM_MOUSEFIRST && Id <= WM_MOUSELAST;
}

// The scroll auto-pan would send for pointer (MX, MY) (Y upwards from the client bottom); false when
// none applies.
bool AutoPanScroll(std::int32_t MX, std::int32_t MY, std::uint32_t& Id, int& Code)
{
    if (!AutoPanArmed || !SessionSettings || !SessionSettings->AutoPan || !CurrentBoard)
        return false;
    // The edges compared below come from this refresh, so a resized window pans at its present
    // border.
    RefreshBoardClientRect();
    bool Page = IsShiftDown();
    if (MX <= GetClientLeft() && GetBoardViewX1() > 0) {
        Id = WM_HSCROLL;
        Code = Page ? SB_PAGELEFT : SB_LINELEFT;
    } else if (MX >= GetClientRight() && GetBoardViewX2() < BoardLimit) {
        Id = WM_HSCROLL;
        Code = Page ? SB_PAGERIGHT : SB_LINERIGHT;
    } else if (MY <= GetClientTop() && GetBoardViewY1() > 0) {
        // MY counts upwards, so a small MY is the lower edge of the window and the view scrolls
        // down.
        Id = WM_VSCROLL;
        Code = Page ? SB_PAGEDOWN : SB_LINEDOWN;
    } else if (MY >= GetClientBottom() && GetBoardViewY2() < BoardLimit) {
        Id = WM_VSCROLL;
        Code = Page ? SB_PAGEUP : SB_LINEUP;
    } else {
        return false;
    }
    return true;
}

void PointerUpwards(std::int32_t& MX, std::int32_t& MY)
{
    std::int32_t PX = 0, PY = 0;
    // Through the view's pointer hook, which is GetPickPointer unless a test tracks the pointer itself.
    if (ViewPointerHooks.GetPointerClientPos)
        ViewPointerHooks.GetPointerClientPos(PX, PY);
    else
        GetPickPointer(PX, PY);
    RefreshBoardClientRect();
    MX = PX;
    // Flips the axis to match the board: with a client bottom of 600, a pointer at 0 gives 600 and
    // one at 600 gives 0.
    MY = GetClientBottom() - PY;
}

} // namespace

void InitPickLoop()
{
    ViewPointerHooks.GetPointerClientPos = PointerHook;
    ViewPointerHooks.UpdateCursorReadout = UpdateCursorReadout;
}

void GetPickPointer(std::int32_t& X, std::int32_t& Y)
{
    // Both coordinates are client pixels with Y downwards; callers that need Y upwards go through
    // PointerUpwards.
    SyncPointerFromSystem();
    X = TrackedPointer.x;
    Y = TrackedPointer.y;
}

bool IsPickInProgress()
{
    return PickInProgress;
}
void SetPickInProgress(bool InProgress)
{
    PickInProgress = InProgress;
}
void SetAutoPanArmed(bool Armed)
{
    AutoPanArmed = Armed;
}
bool IsAutoPanArmed()
{
    return AutoPanArmed;
}

bool IsKeyDown(int VirtualKey)
{
    // GetKeyState reports a held key in its top bit, which makes the returned short negative.
    return GetKeyState(VirtualKey) < 0;
}
bool IsShiftDown()
{
    return IsKeyDown(VK_SHIFT);
}
bool IsControlDown()
{
    return IsKeyDown(VK_CONTROL);
}

// Runs one turn. Key comes back as pk_None when only the cursor moved or a command ran, so a
// caller that wants a finished pick has to call again. Without a board the answer is pk_Cancel at
// once.
void RunPickLoop(std::int16_t& Key, TCoord XMin, TCoord YMin, TCoord XMax, TCoord YMax)
{
    if (!CurrentBoard) {
        Key = pk_Cancel;
        return;
    }
    ShowBoardCursor();
    PickInProgress = true;
    // The exits from the loop below are breaks, so control reaches the code after it that puts
    // this value back.
    std::uint8_t SavedLock = SessionSettings ? SessionSettings->LockCursor : 0;
    if (SessionSettings)
        SessionSettings->LockCursor = 1;
    HWindow Board = BoardWindowHandle();
    // With the capture held, mouse messages keep coming after the pointer leaves the window, which
    // panning at the edge relies on.
    SetCapture(Board);
    // Snapping comes before StartX and StartY are read, so the first comparison in the loop is
    // between snapped points.
    SnapCursorAndReadout();

    Key = pk_None;
    std::int32_t LastMX = NoPointer, LastMY = NoPointer;
    const TCoord StartX = GetBoardViewCenterX(), StartY = GetBoardViewCenterY();
    TCoord LastX = StartX, LastY = StartY;
    bool Done = false;
    // How long to wait before the next pass when no message is waiting: not at all after a pass
    // that changed something, AutoPanIntervalMs while auto-pan scrolls, else until a message comes.
    int WaitMs = 0;
    for (;;) {
        Message Msg;
        bool Have = PeekMessage(Msg, 0, 0, 0, PM_REMOVE);
        // After a timeout Have stays false, yet the pass still reads the pointer; that is how
        // panning repeats while the mouse rests at the edge.
        if (!Have && WaitMs != 0 && WaitMessage(WaitMs))
            Have = PeekMessage(Msg, 0, 0, 0, PM_REMOVE);
        bool Click = false;
        if (Have) {
            if (Msg.id == WM_QUIT) {
                // The program is ending: the quit goes back for the main loop, and the pick is cancelled.
                PostQuitMessage(static_cast<int>(Msg.wparam));
                Key = pk_Cancel;
                break;
            }
            if (Msg.id == WM_PAINT) {
                DispatchMessage(Msg);
            } else {
                if (IsMouseMessage(Msg.id))
                    PointerFromMessage(Msg);
                // The order matters for 'R', which both functions know: the first one returns it
                // in Key, so the second never sees it here. 'D' falls through the first and runs
                // its commands in the second.
                if (HandlePickLoopKey(Key, Msg) || RunPickLoopLetter(Msg))
                    Done = true;
                // The buttons are tested after the key handler because that handler starts by
                // resetting Key to pk_None, which would wipe out an accept or cancel.
                if (Msg.id == WM_LBUTTONDOWN) {
                    Key = pk_Accept;
                    Done = Click = true;
                    // Takes the point reached by earlier passes; the pointer of this pass is
                    // converted further down.
                    LastPickX = LastX;
                    LastPickY = LastY;
                } else if (Msg.id == WM_RBUTTONUP) {
                    Key = pk_Cancel;
                    Done = Click = true;
                } else if (Msg.id == WM_MOUSEMOVE && SessionSettings) {
                    SetCursorKind(SessionSettings->CursorKind);
                }
            }
        }
        // A command run by the message may have closed the board, and the code below works on its
        // view.
        if (!CurrentBoard)
            break;
        std::int32_t MX = 0, MY = 0;
        PointerUpwards(MX, MY);
        // A disarmed auto-pan becomes active again once the pointer has been inside the client
        // area.
        if (MX >= 0 && MX <= GetClientRight() && MY >= 0 && MY <= GetClientBottom())
            AutoPanArmed = true;
        std::uint32_t ScrollId = 0;
        int ScrollCode = 0;
        if (AutoPanScroll(MX, MY, ScrollId, ScrollCode)) {
            // SendMessage returns after the window has handled the scroll, so the next pass tests
            // the edges against the scrolled view.
            SendMessage(Board, ScrollId, static_cast<WParam>(ScrollCode));
            // A click taken in this pass still ends the turn; it must not be lost to the scroll.
            if (Click || Done)
                break;
            WaitMs = AutoPanIntervalMs;
            // LastMX and LastMY stay as they were, so a pointer that moved in the meantime is
            // converted once panning stops.
            continue;
        }
        const bool PointerMoved = MX != LastMX || MY != LastMY;
        if (PointerMoved) {
            // Pixels are scaled to board units and added to the view's lower left corner: if 100
            // pixels cover 2000 units and the view starts at 5000, X becomes 7000.
            TCoord X = ScreenToBoardLength(MX) + GetBoardViewX1();
            TCoord Y = ScreenToBoardLength(MY) + GetBoardViewY1();
            // With limits 0 and 1000, a pointer at 1200 gives 1000 and one at -50 gives 0.
            X = std::max(std::min(X, XMax), XMin);
            Y = std::max(std::min(Y, YMax), YMin);
            SetBoardViewCenterX(X);
            SetBoardViewCenterY(Y);
            SnapCursorToGrid();
            // Comparing snapped points keeps small movements within one grid step from ending the
            // turn or redrawing the cursor.
            if (GetBoardViewCenterX() != LastX || GetBoardViewCenterY() != LastY) {
                SnapCursorAndReadout();
                LastX = GetBoardViewCenterX();
                LastY = GetBoardViewCenterY();
                Done = true;
            }
            // Stored even when the snapped point stayed the same; otherwise each pass would count
            // as a move and the loop would never wait.
            LastMX = MX;
            LastMY = MY;
        }
        if (Click || Done)
            break;
        // A pass that took a message or saw a move looks again at once, which drains the queue; an
        // idle pass uses -1 to sleep until a message arrives.
        WaitMs = Have || PointerMoved ? 0 : -1;
    }
    ReleaseCapture();
    // Measured from the snapped start: a turn from 100 to 150 leaves 50, and one that ended where
    // it began leaves 0.
    LastMoveX = GetBoardViewCenterX() - StartX;
    LastMoveY = GetBoardViewCenterY() - StartY;
    PickInProgress = false;
    HideBoardCursor();
    if (SessionSettings)
        SessionSettings->LockCursor = SavedLock;
}

void PickPoint(std::int16_t& Key)
{
    // A turn that merely moved the cursor returns pk_None and leads to another turn, with the
    // whole board as the allowed range.
    do
        RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
    while (!IsEnterOrEscapeKey(Key));
}

// True means the turn ends, either with a key for the caller in Key or, with Key still pk_None,
// because a command or hook has been run.
bool HandlePickLoopKey(std::int16_t& Key, const Message& Msg)
{
    Key = pk_None;
    if (Msg.id == WM_KEYUP || Msg.id == WM_SYSKEYUP) {
        DispatchMessage(Msg);
        return false;
    }
    // Mouse and other messages are left to RunPickLoop, which itself dispatches only WM_PAINT.
    if (Msg.id != WM_KEYDOWN && Msg.id != WM_SYSKEYDOWN)
        return false;
    const int Vk = static_cast<int>(Msg.wparam);
    const bool Ctrl = IsControlDown();
    const bool Shift = IsShiftDown();
    switch (Vk) {
    case 'A':
    case 'B':
    case 'C':
    case 'H':
    case 'N':
    case 'P':
    case 'R':
    case 'S':
    case 'T':
    case 'V':
    case 'X':
    case 'Y':
        // Virtual key codes of letters equal their capital ASCII codes, so callers can compare Key
        // with 'A' or 'X' whether or not Shift was held.
        Key = static_cast<std::int16_t>(Vk);
        return true;
    case 'L':
        // Plain 'L' reaches the caller only while AlignMasterComponent is set; otherwise the
        // command runs and Key stays pk_None.
        if (Ctrl || !AlignMasterComponent)
            SendCommand(497);
        else
            Key = 'L';
        return true;
    case VK_SPACE:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_BACK:
    case VK_INSERT:
    case VK_DELETE:
        // Insert and Delete are returned as fixed numbers, so callers do not depend on the
        // platform's constants.
        Key = static_cast<std::int16_t>(Vk == VK_INSERT ? 45 : Vk == VK_DELETE ? 46 : Vk);
        return true;
    case VK_PRIOR:
        // Ctrl is tested first, so with Ctrl and Shift both down the command is 488.
        SendCommand(Ctrl ? 488 : Shift ? 544 : 541);
        return true;
    case VK_NEXT:
        SendCommand(Ctrl ? 539 : Shift ? 543 : 540);
        return true;
    case VK_MULTIPLY:
        SendCommand(209);
        return true;
    case VK_ADD:
        SendCommand(208);
        return true;
    case VK_SUBTRACT:
        SendCommand(250);
        return true;
    case VK_HOME:
        if (Ctrl)
            SendCommand(151);
        else
            CallHook(ApplicationHooks.PanRefreshHook);
        return true;
    case VK_END:
        if (Ctrl)
            SendCommand(157);
        else
            CallHook(ApplicationHooks.RefreshHook);
        return true;
    case VK_UP:
        // The arrows answer false because the step moves the tracked pointer; RunPickLoop then
        // notices the new position in the same pass and ends the turn as for a mouse move.
        Shift ? CursorUpFarCommand() : CursorUpCommand();
        return false;
    case VK_DOWN:
        Shift ? CursorDownFarCommand() : CursorDownCommand();
        return false;
    case VK_LEFT:
        Shift ? CursorLeftFarCommand() : CursorLeftCommand();
        return false;
    case VK_RIGHT:
        Shift ? CursorRightFarCommand() : CursorRightCommand();
        return false;
    default:
        // False lets RunPickLoopLetter look at the same key after the window has had it.
        DispatchMessage(Msg);
        return false;
    }
}

bool RunPickLoopLetter(const Message& Msg)
{
    if (Msg.id != WM_KEYDOWN && Msg.id != WM_SYSKEYDOWN)
        return false;
    // Zero in Second means that the letter has a single command; only 'D' sends two, in this
    // order.
    int First = 0, Second = 0;
    switch (static_cast<int>(Msg.wparam)) {
    case 'D':
        First = 496;
        Second = 547;
        break;
    case 'G':
        First = 389;
        break;
    case 'J':
        First = 294;
        break;
    case 'O':
        First = 498;
        break;
    case 'Q':
        First = 517;
        break;
    case 'R':
        First = 303;
        break;
    case 'Z':
        First = 308;
        break;
    default:
        return false;
    }
    // The image comes off before the commands run, since they may repaint the board and a later
    // XOR over fresh pixels would draw a cursor instead of erasing one. It goes back only if it
    // was showing, at the cursor's new place.
    bool WasShown = IsBoardCursorShown();
    HideBoardCursor();
    SendCommand(First);
    if (Second)
        SendCommand(Second);
    if (WasShown)
        ShowBoardCursor();
    return true;
}

bool RunLetterHotKey(const Message& Msg)
{
    // Letters of the pick loop take precedence; the table below adds those that mean something
    // only outside it, such as 'A', which the loop would return as a key.
    if (RunPickLoopLetter(Msg))
        return true;
    if (Msg.id != WM_KEYDOWN && Msg.id != WM_SYSKEYDOWN)
        return false;
    static constexpr struct {
        int Letter, Command;
    } Letters[] = { { 'A', 284 }, { 'C', 287 }, { 'E', 290 }, { 'F', 291 }, { 'H', 292 }, { 'I', 293 }, { 'L', 295 },
        { 'M', 297 }, { 'N', 298 }, { 'P', 300 }, { 'S', 304 }, { 'T', 306 }, { 'U', 286 }, { 'W', 307 },
        { 'X', 288 } };
    for (const auto& Entry : Letters) {
        if (static_cast<int>(Msg.wparam) == Entry.Letter) {
            SendCommand(Entry.Command);
            return true;
        }
    }
    return false;
}

void MoveCursorTo(TCoord X, TCoord Y)
{
    SetBoardViewCenterX(X);
    SetBoardViewCenterY(Y);
    // Read back so that the visibility test works on the stored position rather than on the
    // arguments.
    X = GetBoardViewCenterX();
    Y = GetBoardViewCenterY();
    if (X < GetBoardViewX1() || X > GetBoardViewX2() || Y < GetBoardViewY1() || Y > GetBoardViewY2()) {
        // The view is centred before the pointer moves, because the cursor's pixel depends on the
        // view and would otherwise lie outside the window.
        CenterViewOnCursor();
        RefreshBoardWindow();
    }
    MovePointerToCursor();
}

void MovePointerToCursor()
{
    if (!CurrentBoard)
        return;
    // Saved rather than simply cleared afterwards, because arrow keys bring control here in the
    // middle of a running pick.
    bool Saved = PickInProgress;
    PickInProgress = true;
    std::int32_t X = GetBoardViewCenterX();
    std::int32_t Y = GetBoardViewCenterY();
    BoardToScreenPoint(X, Y);
    Point P { X, Y };
    if (ClientToScreen(BoardWindowHandle(), P)) {
        SetCursorPos(P.x, P.y);
        // Where the window system refuses the move, the loop goes on from the pixel we asked for.
        TrackedPointer = Point { X, Y };
        Point Now;
        // Recording the position as seen stops SyncPointerFromSystem from replacing
        // TrackedPointer. If the move was refused, this is the old place, and the requested pixel
        // stands until the mouse really moves.
        if (GetCursorPos(Now)) {
            SystemPointerSeen = Now;
            SystemPointerKnown = true;
        }
    }
    PickInProgress = Saved;
}

void MoveCursorBy(TCoord DX, TCoord DY)
{
    if (!CurrentBoard)
        return;
    SetBoardViewCenterY(GetBoardViewCenterY() + DY);
    SetBoardViewCenterX(GetBoardViewCenterX() + DX);
    std::int32_t X = GetBoardViewCenterX();
    std::int32_t Y = GetBoardViewCenterY();
    BoardToScreenPoint(X, Y);
    std::int32_t PX = 0, PY = 0;
    GetPickPointer(PX, PY);
    // When zoomed far out, a small step can land on the same pixel, and the pointer then needs no
    // move.
    if (PX != X || PY != Y)
        MovePointerToCursor();
    UpdateCursorReadout();
    AutoPanByKeyboard();
}

void AutoPanByKeyboard()
{
    if (!AutoPanArmed || !SessionSettings || !SessionSettings->AutoPan || !CurrentBoard)
        return;
    bool Page = IsShiftDown();
    TCoord X = GetBoardViewCenterX(), Y = GetBoardViewCenterY();
    std::uint32_t Id = 0;
    int Code = 0;
    // Tests the cursor's board position against the view, where AutoPanScroll tests pixels; both
    // axes already run the board's way, so Y needs no flip. A cursor at 8000 with the view ending
    // at 8000 scrolls right, unless that is already BoardLimit.
    if (X <= GetBoardViewX1() && GetBoardViewX1() > 0) {
        Id = WM_HSCROLL;
        Code = Page ? SB_PAGELEFT : SB_LINELEFT;
    } else if (X >= GetBoardViewX2() && GetBoardViewX2() < BoardLimit) {
        Id = WM_HSCROLL;
        Code = Page ? SB_PAGERIGHT : SB_LINERIGHT;
    } else if (Y <= GetBoardViewY1() && GetBoardViewY1() > 0) {
        Id = WM_VSCROLL;
        Code = Page ? SB_PAGEDOWN : SB_LINEDOWN;
    } else if (Y >= GetBoardViewY2() && GetBoardViewY2() < BoardLimit) {
        Id = WM_VSCROLL;
        Code = Page ? SB_PAGEUP : SB_LINEUP;
    } else {
        return;
    }
    SendMessage(BoardWindowHandle(), Id, static_cast<WParam>(Code));
}

void GetLastCursorMove(TCoord& DX, TCoord& DY)
{
    DX = LastMoveX;
    DY = LastMoveY;
}

namespace {
void StepCursor(double GX, double GY)
{
    double G = GetSnapGrid();
    // The product is rounded, not the grid: with a grid of 12.5, a far step of 10 moves exactly
    // 125 units.
    MoveCursorBy(Round(GX * G), Round(GY * G));
}
} // namespace

void CursorUpCommand()
{
    StepCursor(0, 1);
}
void CursorDownCommand()
{
    StepCursor(0, -1);
}
void CursorLeftCommand()
{
    StepCursor(-1, 0);
}
void CursorRightCommand()
{
    StepCursor(1, 0);
}
void CursorUpFarCommand()
{
    StepCursor(0, 10);
}
void CursorDownFarCommand()
{
    StepCursor(0, -10);
}
void CursorLeftFarCommand()
{
    StepCursor(-10, 0);
}
void CursorRightFarCommand()
{
    StepCursor(10, 0);
}

void DrawBoardCursorAt(TCoord X, TCoord Y)
{
    if (!CurrentBoard || !GetBoardWindow())
        return;
    // Other painters share this drawing state, so mode, colour and width are put back at the end.
    TWriteMode SavedMode = GetWriteMode();
    TColorRef SavedColor = GetPenColor();
    std::int32_t SavedWidth = GetPenWidth();
    SetWriteMode(wr_Xor);
    // XOR with white inverts the pixels beneath, and a second identical call restores them.
    SetPenColor(MakeRgb(255, 255, 255));
    SetPenWidth(1);
    std::int32_t SX = X, SY = Y;
    BoardToScreenPoint(SX, SY);
    const std::int32_t A = BoardCursorArm;
    switch (SessionSettings ? SessionSettings->BoardCursorShape : 1) {
    case 2:
        // The full-window cross runs from edge to edge and so needs the present client size; the
        // other shapes depend only on the arm length.
        RefreshBoardClientRect();
        DrawLine(GetClientLeft(), SY, GetClientRight(), SY);
        DrawLine(SX, GetClientTop(), SX, GetClientBottom());
        break;
    case 3:
        DrawLine(SX - A, SY - A, SX + A, SY + A);
        DrawLine(SX - A, SY + A, SX + A, SY - A);
        break;
    default:
        DrawLine(SX - A, SY, SX + A, SY);
        DrawLine(SX, SY - A, SX, SY + A);
        break;
    }
    SetPenWidth(SavedWidth);
    SetWriteMode(SavedMode);
    SetPenColor(SavedColor);
}

bool IsBoardCursorShown()
{
    return BoardCursorShown;
}

void ShowBoardCursor()
{
    if (!CurrentBoard)
        return;
    BoardCursorX = GetBoardViewCenterX();
    BoardCursorY = GetBoardViewCenterY();
    // A second XOR at the same point would take the image away again, so it is drawn only when not
    // yet showing.
    if (!BoardCursorShown) {
        DrawBoardCursorAt(BoardCursorX, BoardCursorY);
        BoardCursorShown = true;
    }
}

void HideBoardCursor()
{
    if (!BoardCursorShown)
        return;
    DrawBoardCursorAt(BoardCursorX, BoardCursorY);
    BoardCursorShown = false;
}

// BoardCursorShown is left unchanged, so calls have to come in pairs: one takes the image off, the
// next puts it back.
void ToggleBoardCursorImage()
{
    if (BoardCursorShown)
        DrawBoardCursorAt(BoardCursorX, BoardCursorY);
}

void MoveBoardCursorImage()
{
    if (!BoardCursorShown)
        return;
    // Hiding uses the old remembered point and showing stores the new one, so the order cannot be
    // swapped.
    HideBoardCursor();
    ShowBoardCursor();
}

void UpdateCursorReadout()
{
    if (!CurrentBoard)
        return;
    auto Axis = [](TCoord Location, TCoord Origin) {
        // The readout is relative to the board origin: a location of 1500 with the origin at 1000
        // shows 500, after snapping. The subtraction is done in double, which keeps it from
        // overflowing the integer range.
        std::string Text = FormatCoord(Round(SnapToGrid(static_cast<double>(Location) - Origin)));
        return Text.size() > 20 ? Text.substr(0, 20) : Text;
    };
    SetStatusLeftPane("X:" + Axis(GetBoardViewCenterX(), GetBoardOriginX()) + " "
        + "Y:" + Axis(GetBoardViewCenterY(), GetBoardOriginY()));
    MoveBoardCursorImage();
}

void SnapCursorAndReadout()
{
    // Snapped first, so that the readout and the image it moves both use the final position.
    SnapCursorToGrid();
    UpdateCursorReadout();
}

bool PickPointWithPrompt(const std::string& Prompt, TCoord& X, TCoord& Y)
{
    SetStatusMessage(Prompt);
    std::int16_t Key = 0;
    PickPoint(Key);
    ClearStatusMessage();
    // On a cancel X and Y keep the caller's values; the prompt has been cleared by then on either
    // path.
    if (Key != pk_Accept)
        return false;
    X = GetBoardViewCenterX();
    Y = GetBoardViewCenterY();
    return true;
}
