// Moving single primitives: each is lifted out of the board, dragged at the cursor in XOR, and on
// Enter recorded and put back (checked online), on Esc put back as it was.
#include "edit/move_commands.h"

#include "edit/attached_drag.h"
#include "edit/change_commands.h"
#include "edit/move_component.h"
#include "edit/track_reshape.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/online_drc.h"
#include "resources/command_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/component_painter.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/value_popups.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Each of these points at the primitive being dragged, and is null outside a drag. The overlay
// painters take no argument, so a move routine leaves the object here for them. The single moves
// share one protocol: check the lock, open the undo group, take the object off the screen, drag it
// in XOR, then record or restore it and show it again. Arcs and tracks go through DragSet instead,
// because the copper attached to their ends travels with them. PickCursor supplies the object in
// every case, so a pick or find has to come first.
TVia* MovingVia = nullptr;
TPad* MovingPad = nullptr;
TFill* MovingFill = nullptr;
TStringPrim* MovingString = nullptr;

// Stays registered as an overlay painter for the length of the drag. The null test makes a call
// outside a drag draw nothing.
void DrawMovingViaXor()
{
    if (MovingVia)
        DrawViaXor(MovingVia);
}
void DrawMovingPadXor()
{
    if (MovingPad)
        DrawPadXor(MovingPad);
}
void DrawMovingFillXor()
{
    if (MovingFill)
        DrawFillXor(MovingFill);
}
void DrawMovingStringXor()
{
    if (MovingString)
        DrawStringXor(MovingString);
}

// The board cursor is the centre point of the board view, the same value SnapCursorToMouseGrid
// writes. All offsets and bounds in the moves are measured against it.
TCoord CursorX()
{
    return GetBoardViewCenterX();
}
TCoord CursorY()
{
    return GetBoardViewCenterY();
}

// Without session settings this is off, so objects keep their offset from the cursor.
bool SnapToCentre()
{
    return SessionSettings && SessionSettings->SnapToCentre;
}

// Degrees for one press of the space bar; a quarter turn when there are no session settings.
double RotationStep()
{
    return SessionSettings ? SessionSettings->RotationStep : 90.0;
}

// Only these two keys leave a drag loop. Any other key is handled or ignored and the drag goes on.
bool EndsTheMove(std::int16_t Key)
{
    return Key == pk_Accept || Key == pk_Cancel;
}

// The pick offset of a point primitive: with "Snap to Center" the cursor jumps onto it.
void PickOffset(TCoord X, TCoord Y, TCoord& DX, TCoord& DY)
{
    // The offset is added to the cursor on each pass to place the object. An object at X 120
    // grabbed with the cursor at 100 gets DX 20, and with the cursor at 150 stands at 170. With
    // the centre snap the cursor moves instead and the offset is zero, so bounds measured from the
    // cursor must be computed after this call.
    if (SnapToCentre()) {
        MoveCursorTo(X, Y);
        DX = DY = 0;
    } else {
        DX = X - CursorX();
        DY = Y - CursorY();
    }
}

// Moves a single edge and stops it at 0 or BoardLimit. The sum is formed in long long so that it
// cannot overflow before it is clamped.
TCoord ClampToBoard(TCoord Edge, TCoord D)
{
    return static_cast<TCoord>(std::clamp<long long>(static_cast<long long>(Edge) + D, 0, BoardLimit));
}

// A box moved whole goes by one delta, held where an edge would leave the board (or go further out, when
// a turn took it past the edge): stopping each edge alone would squeeze the box, and the cursor snapped
// to the grid may stand past the bound that keeps an off-grid box on the board.
TCoord BoxDelta(TCoord Low, TCoord High, TCoord D)
{
    // With Low 30, High 130 and D -50, Least is -30, so the box goes to 0..100 and keeps its
    // width. With Low already at -5, Least is 0: the box may come back in but go no further out.
    const long long Least = std::min<long long>(0, Low) - Low;
    const long long Most = std::max<long long>(BoardLimit, High) - static_cast<long long>(High);
    return static_cast<TCoord>(std::clamp<long long>(D, Least, Most));
}

} // namespace

// Puts the board cursor on the snap grid point nearest the mouse and makes the same point the last
// pick, so that cursor and pick agree for the search that follows.
void SnapCursorToMouseGrid()
{
    TCoord X = 0, Y = 0;
    GetMouseBoardPosition(X, Y);
    const double G = GetSnapGrid();
    // A grid of zero or less leaves the mouse position unrounded and also avoids the division. The
    // outer rounding serves fractional grids: with G 12.5, X 40 gives 3 steps, 37.5, stored as 38.
    if (G > 0) {
        X = static_cast<TCoord>(std::llround(std::llround(X / G) * G));
        Y = static_cast<TCoord>(std::llround(std::llround(Y / G) * G));
    }
    SetBoardViewCenterX(X);
    SetBoardViewCenterY(Y);
    LastPickX = X;
    LastPickY = Y;
}

// Returns true when the move must not start, after telling the user why. Callers ask before they
// set the busy state or open an undo group, so a refusal leaves nothing to clean up.
bool RefusedAsLockedForMove(TPrimitive* Prim)
{
    // Null is not a refusal, so each caller still needs its own null test afterwards.
    if (!Prim)
        return false;
    if (!IsPrimitiveUnlocked(Prim)) {
        ShowPrimitiveLocked();
        return true;
    }
    // An unlocked primitive can still be held by its component, whose lock covers all its
    // primitives.
    if (Prim->Component && IsComponentPrimitivesLocked(Prim->Component)) {
        ShowComponentPrimitivesLocked();
        ShowComponent(Prim->Component);
        return true;
    }
    return false;
}

// Builds a line of net, owner and action, such as "GND, U3, " followed by the text of TextId. Prim
// must not be null; a missing net or a missing designator has its own wording.
void ShowMoveStatus(const TPrimitive* Prim, int TextId)
{
    std::string Text = Prim->Net ? Prim->Net->Name : std::string("No Net");
    Text += ", ";
    const TComponent* Owner = Prim->Component;
    Text += Owner && Owner->DesignatorString ? ReadStringText(Owner->DesignatorString) : std::string("Free Primitive");
    Text += ", " + GetStringText(TextId);
    SetStatusMessage(Text);
}

// Turns a box into the range the cursor may roam while the box keeps its distance from it. With
// the cursor at 500 and a box from 400 to 650, MinX is 100, where the left edge reaches 0, and
// MaxX is BoardLimit - 150, where the right edge reaches the limit. The result holds only for the
// cursor position at the time of the call.
void BoundsKeepingBoxOnBoard(
    TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord& MinX, TCoord& MinY, TCoord& MaxX, TCoord& MaxY)
{
    const TCoord CX = CursorX(), CY = CursorY();
    MinX = CX - X1;
    MinY = CY - Y1;
    MaxX = BoardLimit - (X2 - CX);
    MaxY = BoardLimit - (Y2 - CY);
}

void MoveVia()
{
    TVia* Via = PickCursor.Via;
    if (RefusedAsLockedForMove(Via))
        return;
    SetInteractionBusy();
    BeginUndoGroup("Move Via");
    if (!Via) {
        ClearInteractionBusy();
        return;
    }
    // The via leaves the board's containers before its position changes and returns through
    // InsertVia once the position is final, on Enter and Esc alike.
    UnlinkVia(Via);
    ShowMoveStatus(Via, 232);
    // Copied after the unlinking, so that assigning it back on Esc restores the unlinked state
    // that InsertVia then starts from.
    const TVia Kept = *Via;
    TCoord OX, OY;
    PickOffset(Via->X, Via->Y, OX, OY);
    TCoord X1, Y1, X2, Y2, MinX, MinY, MaxX, MaxY;
    GetViaExtentBox(Via, X1, Y1, X2, Y2);
    BoundsKeepingBoxOnBoard(X1, Y1, X2, Y2, MinX, MinY, MaxX, MaxY);
    // Hidden for good before the first XOR drawing; otherwise the normal image would stay behind
    // at the old place.
    HideVia(Via);
    RefreshBoardWindow();
    MovingVia = Via;
    DrawViaXor(Via);
    AddOverlayPainter(DrawMovingViaXor);
    std::int16_t Key = 0;
    do {
        RunPickLoop(Key, MinX, MinY, MaxX, MaxY);
        // XOR drawing the same shape twice erases it. The via must therefore be drawn with its old
        // position, then changed, then drawn with the new one; a change outside this pair would
        // leave traces on the screen.
        DrawViaXor(Via);
        Via->X = CursorX() + OX, Via->Y = CursorY() + OY;
        DrawViaXor(Via);
    } while (!EndsTheMove(Key));
    // The painter goes before the last erasing draw, and MovingVia is cleared after it, so no
    // later repaint brings the dragged image back.
    ClearOverlayPainters();
    ClearStatusMessage();
    DrawViaXor(Via);
    MovingVia = nullptr;
    if (Key == pk_Cancel) {
        *Via = Kept;
    } else {
        RecordMove(uo_Via, Via, Via->X, Kept.X, Via->Y, Kept.Y);
        MarkBoardModified();
    }
    ShowVia(Via);
    InsertVia(Via);
    if (Key == pk_Accept)
        CheckPrimitiveOnline(Via);
    ClearInteractionBusy();
}

// Follows MoveVia, with the space bar turning the pad as well; Shift reverses the direction.
void MovePad()
{
    TPad* Pad = PickCursor.Pad;
    if (RefusedAsLockedForMove(Pad))
        return;
    SetInteractionBusy();
    BeginUndoGroup("Move Pad");
    if (!Pad) {
        ClearInteractionBusy();
        return;
    }
    UnlinkPad(Pad);
    ShowMoveStatus(Pad, 229);
    const TPad Kept = *Pad;
    TCoord OX, OY;
    PickOffset(Pad->X, Pad->Y, OX, OY);
    TCoord X1, Y1, X2, Y2, MinX, MinY, MaxX, MaxY;
    GetPadExtentBox(Pad, X1, Y1, X2, Y2);
    BoundsKeepingBoxOnBoard(X1, Y1, X2, Y2, MinX, MinY, MaxX, MaxY);
    HidePad(Pad);
    RefreshBoardWindow();
    MovingPad = Pad;
    DrawPadXor(Pad);
    AddOverlayPainter(DrawMovingPadXor);
    std::int16_t Key = 0;
    do {
        RunPickLoop(Key, MinX, MinY, MaxX, MaxY);
        DrawPadXor(Pad);
        // The turn falls between the two XOR draws, since it changes the pad's shape.
        if (Key == ' ')
            SetPadRotation(Pad, Pad->Rotation + (IsShiftDown() ? -RotationStep() : RotationStep()));
        Pad->X = CursorX() + OX, Pad->Y = CursorY() + OY;
        DrawPadXor(Pad);
    } while (!EndsTheMove(Key));
    ClearOverlayPainters();
    ClearStatusMessage();
    DrawPadXor(Pad);
    MovingPad = nullptr;
    if (Key == pk_Cancel) {
        *Pad = Kept;
    } else {
        // Rotation and position are separate undo records. The two false values are the mirrored
        // flags, new and old, which DragString fills for strings; a pad's move does not change
        // any.
        RecordRotation(uo_Pad, Pad, Pad->Rotation, Kept.Rotation, false, false);
        RecordMove(uo_Pad, Pad, Pad->X, Kept.X, Pad->Y, Kept.Y);
        MarkBoardModified();
    }
    ShowPad(Pad);
    InsertPad(Pad);
    if (Key == pk_Accept)
        CheckPadOnlineAndRecheck(Pad);
    ClearInteractionBusy();
}

void MoveFill()
{
    TFill* Fill = PickCursor.Fill;
    if (RefusedAsLockedForMove(Fill))
        return;
    SetInteractionBusy();
    BeginUndoGroup("Move Fill");
    if (!Fill) {
        ClearInteractionBusy();
        return;
    }
    // The drag loop gives the fill the current layer on each pass. Without this line the fill
    // would jump at once to whatever layer happened to be current.
    SetCurrentLayer(Fill->Layer);
    UnlinkFill(Fill);
    ShowMoveStatus(Fill, 228);
    const TFill Kept = *Fill;
    // An edge within 10 units of the pick point is dragged alone (two make a corner); otherwise the
    // whole fill moves.
    const auto Near = [](TCoord A, TCoord B) { return std::llabs(static_cast<long long>(A) - B) <= 10; };
    // The flags are taken once, before the cursor is moved onto an edge, and stay fixed for the
    // drag. On a fill no wider than the tolerance both X edges can be near, and then they move
    // together.
    bool MX1 = Near(CursorX(), Fill->X1), MX2 = Near(CursorX(), Fill->X2);
    bool MY1 = Near(CursorY(), Fill->Y1), MY2 = Near(CursorY(), Fill->Y2);
    TCoord MinX = 0, MinY = 0, MaxX = BoardLimit, MaxY = BoardLimit;
    const bool Whole = !MX1 && !MX2 && !MY1 && !MY2;
    // Only a whole move narrows the cursor's range. An edge drag lets the cursor roam the full
    // board, as each edge is clamped on its own.
    if (Whole) {
        BoundsKeepingBoxOnBoard(Fill->X1, Fill->Y1, Fill->X2, Fill->Y2, MinX, MinY, MaxX, MaxY);
    } else {
        // The cursor jumps onto the edge being dragged, so that they coincide. When both edges of
        // an axis are near, neither is preferred and the cursor stays.
        if (MX1 != MX2)
            MoveCursorTo(MX1 ? Fill->X1 : Fill->X2, CursorY());
        if (MY1 != MY2)
            MoveCursorTo(CursorX(), MY1 ? Fill->Y1 : Fill->Y2);
    }
    HideFill(Fill);
    RefreshBoardWindow();
    MovingFill = Fill;
    DrawFillXor(Fill);
    AddOverlayPainter(DrawMovingFillXor);
    std::int16_t Key = 0;
    do {
        RunPickLoop(Key, MinX, MinY, MaxX, MaxY);
        TCoord DX = 0, DY = 0;
        // Unlike a via, the fill moves by the cursor's latest step, added to the edges on each
        // pass, because different edges may take part.
        GetLastCursorMove(DX, DY);
        DrawFillXor(Fill);
        if (Whole) {
            DX = BoxDelta(Fill->X1, Fill->X2, DX);
            DY = BoxDelta(Fill->Y1, Fill->Y2, DY);
            Fill->X1 += DX, Fill->X2 += DX, Fill->Y1 += DY, Fill->Y2 += DY;
        } else {
            if (MX1)
                Fill->X1 = ClampToBoard(Fill->X1, DX);
            if (MX2)
                Fill->X2 = ClampToBoard(Fill->X2, DX);
            if (MY1)
                Fill->Y1 = ClampToBoard(Fill->Y1, DY);
            if (MY2)
                Fill->Y2 = ClampToBoard(Fill->Y2, DY);
        }
        // Changing the current layer during the drag takes the fill along to it.
        Fill->Layer = GetCurrentLayer();
        DrawFillXor(Fill);
    } while (!EndsTheMove(Key));
    ClearOverlayPainters();
    ClearStatusMessage();
    DrawFillXor(Fill);
    MovingFill = nullptr;
    if (Key == pk_Cancel) {
        *Fill = Kept;
        InsertFill(Fill);
    } else {
        // The layer is recorded too, so that Undo takes the fill back to the layer it came from.
        RecordLayerChange(uo_Fill, Fill, Fill->Layer, Kept.Layer);
        // Edges stopped at the board's edge one by one moved by deltas of their own: the corners are recorded.
        const bool Translated = Fill->X1 - Kept.X1 == Fill->X2 - Kept.X2 && Fill->Y1 - Kept.Y1 == Fill->Y2 - Kept.Y2;
        // A whole move shifts both corners equally and needs one record. Dragging X1 alone does
        // not, and neither does a narrow fill stopped at the border: edges 5 and 12 moved by -8
        // end at 0 and 4, having gone -5 and -8.
        if (Translated) {
            RecordMove(uo_Fill, Fill, Fill->X1, Kept.X1, Fill->Y1, Kept.Y1);
            InsertFill(Fill);
        } else {
            if (Fill->X1 != Kept.X1 || Fill->Y1 != Kept.Y1)
                RecordFirstPointMove(uo_Fill, Fill, Fill->X1, Kept.X1, Fill->Y1, Kept.Y1);
            if (Fill->X2 != Kept.X2 || Fill->Y2 != Kept.Y2)
                RecordSecondPointMove(uo_Fill, Fill, Fill->X2, Kept.X2, Fill->Y2, Kept.Y2);
            // An edge dragged past its opposite leaves the corners out of order, for example X1
            // 350 with X2 300, and the insertion may exchange them. The point moves are recorded
            // first, while the corners still pair with those in Kept; a coordinate changed by
            // InsertFill is then recorded as a swap.
            const TCoord X1 = Fill->X1, Y1 = Fill->Y1;
            InsertFill(Fill);
            if (Fill->X1 != X1)
                RecordXSwap(uo_Fill, Fill);
            if (Fill->Y1 != Y1)
                RecordYSwap(uo_Fill, Fill);
        }
        MarkBoardModified();
    }
    ShowFill(Fill);
    if (Key == pk_Accept)
        CheckFillOnlineAndRecheck(Fill);
    ClearInteractionBusy();
}

// Drags the string until Enter or Esc and returns true if it was accepted; on Esc the old values
// are written back and nothing is recorded. The caller takes the string off the screen first, sets
// the current layer to the string's, and handles the lists and the online check.
bool DragString(TStringPrim* Str)
{
    const TStringPrim Kept = *Str;
    TCoord OX, OY;
    PickOffset(Str->X, Str->Y, OX, OY);
    ShowMoveStatus(Str, 230);
    TCoord MinX, MinY, MaxX, MaxY;
    BoundsKeepingBoxOnBoard(Str->X1, Str->Y1, Str->X2, Str->Y2, MinX, MinY, MaxX, MaxY);
    MovingString = Str;
    DrawStringXor(Str);
    AddOverlayPainter(DrawMovingStringXor);
    std::int16_t Key = 0;
    do {
        RunPickLoop(Key, MinX, MinY, MaxX, MaxY);
        DrawStringXor(Str);
        // Changes are gathered in a copy, because Str must keep its drawn state until it has been
        // erased. WriteString then puts them in together.
        TStringPrim Work = *Str;
        Work.Layer = GetCurrentLayer();
        switch (Key) {
        case '\t': {
            const bool CursorShown = IsBoardCursorShown();
            HideBoardCursor();
            if (SessionSettings && SessionSettings->TabPopsDialog) {
                // The dialog opens only for the string that was picked; for another one Tab just
                // repaints the window.
                if (PickCursor.Str == Str) {
                    // The dialog works on Str itself, so the pending layer has to be written
                    // before it opens.
                    WriteString(Str, Work);
                    TComponent* Owner = Str->Component;
                    const bool IsDesignator = Owner && Owner->DesignatorString == Str;
                    const std::string OldText = Str->Text;
                    const TCoord Height = SessionSettings->StringSize;
                    ChangeString(Str);
                    if (IsDesignator && !SessionSettings->DuplicateDesignatorsAllowed && Str->Text != OldText) {
                        const std::string NewText = Str->Text;
                        // The old text goes back before the lookup, so that the string's own new
                        // text is not found as a duplicate. The new one returns only if no other
                        // designator uses it.
                        Str->Text = OldText;
                        if (IsDesignatorUsed(NewText))
                            ShowDesignatorUsedError();
                        else
                            Str->Text = NewText;
                    }
                    // The session's string size is put back, so that a height set in the dialog
                    // does not become the default.
                    SessionSettings->StringSize = Height;
                    // Takes the dialog's results into the copy; otherwise the WriteString below
                    // would overwrite them with the earlier values.
                    Work = *Str;
                } else {
                    RefreshBoardWindow();
                }
            } else if (SessionSettings) {
                // The chosen height stays in the session settings as well as going to this string.
                PopupStringHeight(SessionSettings->StringSize);
                Work.Height = SessionSettings->StringSize;
            }
            if (CursorShown)
                ShowBoardCursor();
            break;
        }
        case 'X':
            Work.Mirrored = !Work.Mirrored;
            // The offset is mirrored with the text: a reference point 30 to the right of the
            // cursor ends 30 to the left, so the string flips about the cursor.
            OX = -OX;
            break;
        case 'Y':
            // A flip top to bottom equals a mirroring left to right followed by a half turn, so
            // the one Mirrored flag is enough for both keys.
            Work.Rotation += 180;
            NormalizeAngle(Work.Rotation);
            Work.Mirrored = !Work.Mirrored;
            OY = -OY;
            break;
        case ' ':
            Work.Rotation += IsShiftDown() ? -RotationStep() : RotationStep();
            NormalizeAngle(Work.Rotation);
            // Turning the text alone would leave its reference point where it was; turning the
            // offset too makes the string swing around the cursor.
            RotateOffsetByStep(OX, OY);
            break;
        default:
            break;
        }
        Work.X = CursorX() + OX, Work.Y = CursorY() + OY;
        WriteString(Str, Work);
        UpdateStringExtents(Str);
        DrawStringXor(Str);
    } while (!EndsTheMove(Key));
    ClearOverlayPainters();
    ClearStatusMessage();
    DrawStringXor(Str);
    MovingString = nullptr;
    if (Key == pk_Cancel) {
        WriteString(Str, Kept);
        UpdateStringExtents(Str);
        return false;
    }
    // Undo records are written only while the recording switch is on. The rotation record is left
    // out when neither angle nor mirroring changed.
    if (RecordingSwitch) {
        if (Str->Rotation != Kept.Rotation || Str->Mirrored != Kept.Mirrored)
            RecordRotation(uo_String, Str, Str->Rotation, Kept.Rotation, Str->Mirrored, Kept.Mirrored);
        RecordLayerChange(uo_String, Str, Str->Layer, Kept.Layer);
        RecordMove(uo_String, Str, Str->X, Kept.X, Str->Y, Kept.Y);
    }
    MarkBoardModified();
    return true;
}

void MoveString()
{
    TStringPrim* Str = PickCursor.Str;
    // Only the string's own lock counts here. Locked component primitives do not hold back a
    // designator or comment, unlike the other single moves.
    if (Str && !IsPrimitiveUnlocked(Str)) {
        ShowPrimitiveLocked();
        return;
    }
    SetInteractionBusy();
    BeginUndoGroup("Move String");
    if (!Str) {
        ClearInteractionBusy();
        return;
    }
    // DragString takes the layer from the current one, so this has to be the string's layer before
    // the drag begins.
    SetCurrentLayer(Str->Layer);
    TComponent* Owner = Str->Component;
    const bool Attached = Owner && (Owner->DesignatorString == Str || Owner->CommentString == Str);
    // A component's designator or comment stays its own; any other string is out of its list for
    // the drag, since its layer may change on the way.
    if (Attached) {
        // The component stays in view without the string: the string is taken off it for the
        // redraw and put back at once.
        HideComponent(Owner);
        // A reference to the component's own pointer, so that clearing and refilling it acts on
        // the component. It must be filled again before DragString, which compares it with Str to
        // recognise a designator.
        TStringPrim*& Slot = Owner->DesignatorString == Str ? Owner->DesignatorString : Owner->CommentString;
        Slot = nullptr;
        ShowComponent(Owner);
        RefreshBoardWindow();
        Slot = Str;
    } else {
        HideString(Str);
        UnlinkString(Str);
        RefreshBoardWindow();
    }
    // Recording is forced on for the drag and the former state returned afterwards, whichever way
    // the drag ended.
    const bool Was = RecordingSwitch;
    RecordingSwitch = true;
    const bool Accepted = DragString(Str);
    RecordingSwitch = Was;
    if (!Attached)
        InsertString(Str);
    if (Accepted)
        CheckStringOnlineAndRecheck(Str);
    // The component's extents are worked out again after its text has moved. It is hidden before
    // that change and shown after it.
    if (Attached) {
        HideComponent(Owner);
        UpdateComponentExtents(Owner);
        ShowComponent(Owner);
    }
    ShowString(Str);
    ClearInteractionBusy();
}

// The drag loop shared by arcs and tracks. DragSet must already be gathered and its positions
// saved, since Esc restores from them. Prim and TextId serve only the status line; Key returns the
// key that ended the drag, so the caller can run its check on Enter.
void DragGatheredCopper(
    const TPrimitive* Prim, int TextId, TCoord MinX, TCoord MinY, TCoord MaxX, TCoord MaxY, std::int16_t& Key)
{
    DrawDragSetXor();
    ShowMoveStatus(Prim, TextId);
    AddOverlayPainter(DrawDragSetXor);
    do {
        RunPickLoop(Key, MinX, MinY, MaxX, MaxY);
        GetLastCursorMove(DragSet.DeltaX, DragSet.DeltaY);
        // Erases the set at its old positions; those change only in ApplyDragDelta, and the second
        // draw shows the new ones.
        DrawDragSetXor();
        ApplyDragDelta();
        DrawDragSetXor();
    } while (!EndsTheMove(Key));
    ClearStatusMessage();
    ClearOverlayPainters();
    DrawDragSetXor();
    if (Key == pk_Accept) {
        RecordDragMoves();
        MarkBoardModified();
    } else {
        RestoreDragPositions();
    }
    // Needed on both ways out, since the gathered objects have to return to the board whether they
    // moved or not.
    ReinsertDragSet();
}

namespace {

// Starts a drag with no marks or members left from the one before. The callers pass either a track
// or an arc and null for the other.
void BeginDrag(TTrack* Track, TArc* Arc)
{
    ClearDragMarks();
    ResetDragSet();
    DragSet.MovingTrack = Track;
    DragSet.MovingArc = Arc;
    DragSet.GatherLayer = MultiLayer;
}

} // namespace

void MoveArc()
{
    TArc* Arc = PickCursor.Arc;
    if (RefusedAsLockedForMove(Arc))
        return;
    SetInteractionBusy();
    BeginUndoGroup("Move Arc");
    if (!Arc) {
        ClearInteractionBusy();
        return;
    }
    // Comes before the bounds are computed, as they depend on where the cursor stands.
    if (SnapToCentre())
        MoveCursorTo(Arc->CenterX, Arc->CenterY);
    TCoord X1, Y1, X2, Y2, MinX, MinY, MaxX, MaxY;
    GetArcExtentBox(Arc, X1, Y1, X2, Y2);
    BoundsKeepingBoxOnBoard(X1, Y1, X2, Y2, MinX, MinY, MaxX, MaxY);
    BeginDrag(nullptr, Arc);
    // The end points are brought up to date from the arc before they are used to look for attached
    // copper.
    UpdateArcEndPoints(Arc);
    const TCoord SX = Arc->StartX, SY = Arc->StartY, EX = Arc->EndX, EY = Arc->EndY;
    // The order is fixed: mark what touches either end, gather what is marked, then save the
    // positions before anything moves.
    MarkAttachedAt(SX, SY);
    MarkAttachedAt(EX, EY);
    GatherMarked();
    SaveDragPositions();
    std::int16_t Key = 0;
    DragGatheredCopper(Arc, 225, MinX, MinY, MaxX, MaxY, Key);
    if (Key == pk_Accept)
        CheckArcOnlineAndRecheck(Arc);
    ClearInteractionBusy();
}

// Moves a whole track with the copper attached at both ends. The dragging and reinsertion are left
// to DragGatheredCopper; only the grid alignment is special to tracks.
void MoveTrack()
{
    TTrack* Track = PickCursor.Track;
    if (RefusedAsLockedForMove(Track))
        return;
    SetInteractionBusy();
    BeginUndoGroup("Move Track");
    if (!Track) {
        ClearInteractionBusy();
        return;
    }
    HideTrack(Track);
    TCoord MinX, MinY, MaxX, MaxY;
    BoundsKeepingBoxOnBoard(std::min(Track->X1, Track->X2), std::min(Track->Y1, Track->Y2),
        std::max(Track->X1, Track->X2), std::max(Track->Y1, Track->Y2), MinX, MinY, MaxX, MaxY);
    BeginDrag(Track, nullptr);
    const TCoord X1 = Track->X1, Y1 = Track->Y1, X2 = Track->X2, Y2 = Track->Y2;
    MarkAttachedAt(X1, Y1);
    MarkAttachedAt(X2, Y2);
    GatherMarked();
    // Saved before the grid alignment below, so that Esc takes back that shift too.
    SaveDragPositions();
    if (SnapToCentre()) {
        // The nearer end goes onto the grid; a horizontal track keeps its X, a vertical one its Y.
        const TCoord CX = CursorX(), CY = CursorY();
        const double D1 = std::hypot(double(CX) - X1, double(CY) - Y1);
        const double D2 = std::hypot(double(CX) - X2, double(CY) - Y2);
        const TCoord EX = D1 < D2 ? X1 : X2, EY = D1 < D2 ? Y1 : Y2;
        MoveCursorTo(EX, EY);
        SnapCursorToGrid();
        // If snapping takes the end of a horizontal track from (103, 210) to (100, 200), DeltaX is
        // 0 and DeltaY is -10: the track slides to Y 200 and its ends keep their X. A slanted
        // track takes both deltas.
        DragSet.DeltaX = Y1 == Y2 ? 0 : CursorX() - EX;
        DragSet.DeltaY = X1 == X2 ? 0 : CursorY() - EY;
        // The cursor was only borrowed to find the grid point. It goes back to where the bounds
        // were measured.
        MoveCursorTo(CX, CY);
        if (DragSet.DeltaX != 0 || DragSet.DeltaY != 0)
            ApplyDragDelta();
    }
    std::int16_t Key = 0;
    DragGatheredCopper(Track, 231, MinX, MinY, MaxX, MaxY, Key);
    if (Key == pk_Accept) {
        CheckTrackOnline(Track);
        RunOnlineDrc();
    }
    ClearInteractionBusy();
}

// Sends a picked kind to its move. A track caught near an end has only that end dragged, while one
// caught in the middle moves whole. Kinds without a move, and an empty pick, just beep.
void MoveItemOfKind(TPickKind Kind)
{
    switch (Kind) {
    case pk_Track:
        DragTrackEnd();
        break;
    case pk_Fill:
        MoveFill();
        break;
    case pk_Pad:
        MovePad();
        break;
    case pk_Via:
        MoveVia();
        break;
    case pk_TrackMiddle:
        MoveTrack();
        break;
    case pk_String:
        MoveString();
        break;
    case pk_Arc:
        MoveArc();
        break;
    case pk_Component: {
        // Recording is forced on for the component move and then returned to its former state, as
        // MoveString does for itself.
        const bool Was = RecordingSwitch;
        RecordingSwitch = true;
        MoveComponent();
        RecordingSwitch = Was;
        break;
    }
    default:
        Beep();
        break;
    }
}

namespace {

// Picks and moves one object after another until Pick returns false. A pick that found nothing
// leaves the member null and simply asks again. Result must name the PickCursor member that Pick
// fills and Move reads.
template <class Field>
void RepeatedMove(const char* Group, bool (*Pick)(), Field* TAreaCursor::*Result, void (*Move)())
{
    BeginUndoGroup(Group);
    while (Pick()) {
        if (PickCursor.*Result)
            Move();
    }
}

// Moves one object at the mouse without asking for a point. The search comes before the undo
// group, so a miss beeps and opens no group.
template <class Field>
void MoveAtCursor(const char* Group, void (*Find)(), Field* TAreaCursor::*Result, void (*Move)())
{
    SnapCursorToMouseGrid();
    Find();
    if (!(PickCursor.*Result)) {
        Beep();
        return;
    }
    BeginUndoGroup(Group);
    Move();
}

// Searches at the last pick point, which the callers must have set.
void MoveItemAtPick()
{
    TPickKind Kind = pk_Nothing;
    FindPrimitiveAtPick(Kind, 2);
    BeginUndoGroup("Move Item");
    MoveItemOfKind(Kind);
}

void MoveItemsCommand()
{
    BeginUndoGroup("Move Items");
    // Goes on until no more points are given; each point may hit a different kind of object.
    while (InputPoint(nullptr, GetStringText(384))) {
        TPickKind Kind = pk_Nothing;
        FindPrimitiveAtPick(Kind, 2);
        MoveItemOfKind(Kind);
    }
}

} // namespace

// Uses the board cursor as it stands, with no reading of the mouse and no rounding to the grid.
void MoveItemAtBoardCursor()
{
    LastPickX = CursorX();
    LastPickY = CursorY();
    MoveItemAtPick();
}

// Binds two families of commands: the Edit ones repeat pick and move until the user stops, while
// the AtCursor ones move a single object under the mouse. In each binding the search, the member
// and the move must belong to the same kind.
void RegisterMoveCommands()
{
    SetCommandHandler(
        Cmd::EditMoveArc, [](TMainFrame*) { RepeatedMove("Move Arcs", PickArc, &TAreaCursor::Arc, MoveArc); });
    SetCommandHandler(
        Cmd::EditMoveFill, [](TMainFrame*) { RepeatedMove("Move Fills", PickFill, &TAreaCursor::Fill, MoveFill); });
    SetCommandHandler(
        Cmd::EditMovePad, [](TMainFrame*) { RepeatedMove("Move Pads", PickPadWithBeep, &TAreaCursor::Pad, MovePad); });
    SetCommandHandler(Cmd::EditMoveString,
        [](TMainFrame*) { RepeatedMove("Move Strings", PickText, &TAreaCursor::Str, MoveString); });
    SetCommandHandler(Cmd::EditMoveTrack,
        [](TMainFrame*) { RepeatedMove("Move Tracks", PickTrack, &TAreaCursor::Track, MoveTrack); });
    SetCommandHandler(
        Cmd::EditMoveVia, [](TMainFrame*) { RepeatedMove("Move Vias", PickVia, &TAreaCursor::Via, MoveVia); });
    SetCommandHandler(Cmd::MoveTheItemsUnderTheCursor, [](TMainFrame*) { MoveItemsCommand(); });
    SetCommandHandler(
        Cmd::MoveArcAtCursor, [](TMainFrame*) { MoveAtCursor("Move Arc", FindArcAtPick, &TAreaCursor::Arc, MoveArc); });
    SetCommandHandler(Cmd::MoveFillAtCursor,
        [](TMainFrame*) { MoveAtCursor("Move Fill", FindFillAtPick, &TAreaCursor::Fill, MoveFill); });
    SetCommandHandler(
        Cmd::MovePadAtCursor, [](TMainFrame*) { MoveAtCursor("Move Pad", FindPadAtPick, &TAreaCursor::Pad, MovePad); });
    SetCommandHandler(Cmd::MoveStringAtCursor,
        [](TMainFrame*) { MoveAtCursor("Move String", FindTextAtPick, &TAreaCursor::Str, MoveString); });
    SetCommandHandler(Cmd::MoveTrackAtCursor,
        [](TMainFrame*) { MoveAtCursor("Move Track", FindTrackAtPick, &TAreaCursor::Track, MoveTrack); });
    SetCommandHandler(
        Cmd::MoveViaAtCursor, [](TMainFrame*) { MoveAtCursor("Move Via", FindViaAtPick, &TAreaCursor::Via, MoveVia); });
    SetCommandHandler(Cmd::MoveItemAtCursor, [](TMainFrame*) {
        // MoveItemAtPick does not set the pick point itself, so the mouse position is snapped and
        // stored first.
        SnapCursorToMouseGrid();
        MoveItemAtPick();
    });
}
