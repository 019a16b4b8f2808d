// Clear, move, flip and rotate of the selection.
#include "edit/selection_transform.h"

#include "edit/point_input.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/delete_matching.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/unroute.h"
#include "pour/polygon_planes.h"
#include "resources/command_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/grid_overlay.h"
#include "view/layer_colors.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/shape_painters.h"
#include "view/value_popups.h"

#include <algorithm>
#include <vector>

namespace {

// Deletes, moves, flips and rotates the selected objects of the board. Move, flip and rotate share
// one path: StartSelectionCommand makes the checks, the command loads the editing transform, and
// ApplyTransformToSelection carries the objects through it. A move gets its transform from
// DragSelectionOutline, which keeps its state in Drag so that the overlay painter, a function
// without arguments, can reach it. Clearing uses no transform: it deletes kind by kind inside one
// undo group, with components and polygons last.
constexpr TCoord BoardHigh = 999'990'000;

// State of one outline drag. RefX to Y2 stay fixed, OX1 to OY2, Angle and Mirror change with the
// keys, and PlaceOutline works out the rest from the cursor.
struct TOutlineDrag {
    TCoord RefX = 0, RefY = 0;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // The extent's corners less the reference point.
    TCoord OX1 = 0, OY1 = 0, OX2 = 0, OY2 = 0;
    double Angle = 0.0;
    bool Mirror = false;
    TCoord ShiftX = 0, ShiftY = 0;
    TCoord CursorX = 0, CursorY = 0;
    TCoord MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
TOutlineDrag Drag;

// The transform that lands the reference point on the cursor, less the overshoot.
void SetDragTransform()
{
    SetTransformOrder(false);
    // With the reference at 1000, the cursor at 5000 and no overshoot the offset is 4000; an
    // overshoot of 200 at the high edge makes it 3800.
    SetTransformOffset(Drag.CursorX - Drag.RefX - Drag.ShiftX, Drag.CursorY - Drag.RefY - Drag.ShiftY);
    SetTransformCenter(Drag.RefX - Drag.ShiftX, Drag.RefY - Drag.ShiftY);
    SetTransformRotation(Drag.Angle, Drag.Mirror);
}

// Places the outline's box at the cursor and keeps the cursor where the box stays on the board.
void PlaceOutline()
{
    Drag.CursorX = GetBoardViewCenterX(), Drag.CursorY = GetBoardViewCenterY();
    const TCoord L = std::min(Drag.CursorX + Drag.OX1, Drag.CursorX + Drag.OX2);
    const TCoord R = std::max(Drag.CursorX + Drag.OX1, Drag.CursorX + Drag.OX2);
    const TCoord B = std::min(Drag.CursorY + Drag.OY1, Drag.CursorY + Drag.OY2);
    const TCoord T = std::max(Drag.CursorY + Drag.OY1, Drag.CursorY + Drag.OY2);
    // How far the box hangs over an edge: positive past the high edge, negative below 0. With L at
    // -50 the shift is -50, and subtracting it in SetDragTransform moves the box 50 to the right.
    Drag.ShiftX = R > BoardHigh ? R - BoardHigh : 0;
    if (L < 0)
        Drag.ShiftX = L;
    Drag.ShiftY = T > BoardHigh ? T - BoardHigh : 0;
    if (B < 0)
        Drag.ShiftY = B;
    // The cursor limits for the next RunPickLoop. With corners 300 left and 200 right of the
    // reference, MinX is 300 and MaxX is BoardHigh - 200; a box wholly to the right of the cursor
    // gives MinX 0.
    Drag.MinX = Drag.CursorX - std::min(Drag.CursorX, L);
    Drag.MinY = Drag.CursorY - std::min(Drag.CursorY, B);
    Drag.MaxX = BoardHigh - (std::max(Drag.CursorX, R) - Drag.CursorX);
    Drag.MaxY = BoardHigh - (std::max(Drag.CursorY, T) - Drag.CursorY);
}

// The extent's rectangle where the selection would land, in XOR.
void DrawSelectionOutline()
{
    // Each draw starts again from the untouched extent, so rounding does not build up from one
    // draw to the next.
    TCoord X[4] = { Drag.X1, Drag.X2, Drag.X2, Drag.X1 };
    TCoord Y[4] = { Drag.Y1, Drag.Y1, Drag.Y2, Drag.Y2 };
    SetDragTransform();
    for (int I = 0; I < 4; ++I)
        TransformPoint(X[I], Y[I]);
    // In XOR a second draw with the same Drag values erases the first, so Drag must not change
    // between the two.
    SetDrawMode(dm_Xor);
    SelectLayerColor(SelectionSlot);
    DrawBoardQuadOutline(X[0], Y[0], X[1], Y[1], X[2], Y[2], X[3], Y[3]);
}

// True means go on, the reverse of SelectionExtentOrComplain, whose true means stop.
bool StartSelectionCommand(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    if (SelectionExtentOrComplain(X1, Y1, X2, Y2))
        return false;
    if (!IsSelectionUnlocked()) {
        ShowSelectionLockedError();
        return false;
    }
    return true;
}

// The walk cannot be broken off, so after the first selected locked object the Unlocked test skips
// the checks for the rest. With nothing selected the answer is true.
template <class T>
bool AllUnlocked(void (*Walk)(TFunctionRef<void(T*)>))
{
    bool Unlocked = true;
    Walk([&](T* P) {
        if (Unlocked && IsPrimitiveSelected(P) && !IsPrimitiveUnlocked(P))
            Unlocked = false;
    });
    return Unlocked;
}

} // namespace

bool InputReferencePoint()
{
    return InputPoint(nullptr, GetStringText(309));
}

bool SelectionExtentOrComplain(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    if (GetSelectionExtent(X1, Y1, X2, Y2))
        return false;
    ShowNothingSelectedError();
    return true;
}

bool IsSelectionUnlocked()
{
    return AllUnlocked<TTrack>(ForEachTrack) && AllUnlocked<TVia>(ForEachViaAnyLayer) && AllUnlocked<TPad>(ForEachPad)
        && AllUnlocked<TFill>(ForEachFill) && AllUnlocked<TArc>(ForEachArc) && AllUnlocked<TStringPrim>(ForEachString)
        && AllUnlocked<TComponent>(ForEachComponent);
}

// The editing transform must be loaded before the call. The selection is hidden while its objects
// still have their old coordinates and shown once they have the new ones; recording is switched on
// around the transform alone.
void ApplyTransformToSelection(bool Record)
{
    MarkBoardModified();
    BeginBusyCursor();
    HideSelection();
    RecordingSwitch = Record;
    TransformSelection();
    RecordingSwitch = false;
    ReindexTracksAndVias();
    ShowSelection();
    EndBusyCursor();
}

// Each pass erases the outline, applies the key, recomputes the box and draws again. The transform
// is loaded after a cancel too, so the caller must look at the answer before applying it.
bool DragSelectionOutline(TCoord RefX, TCoord RefY, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    Drag = TOutlineDrag {};
    Drag.RefX = RefX, Drag.RefY = RefY, Drag.X1 = X1, Drag.Y1 = Y1, Drag.X2 = X2, Drag.Y2 = Y2;
    Drag.OX1 = X1 - RefX, Drag.OY1 = Y1 - RefY, Drag.OX2 = X2 - RefX, Drag.OY2 = Y2 - RefY;
    PlaceOutline();
    AddOverlayPainter(DrawSelectionOutline);
    DrawSelectionOutline();
    SetStatusMessage(GetStringText(308));
    const double Step = SessionSettings ? SessionSettings->RotationStep : 90.0;
    std::int16_t Key = 0;
    for (;;) {
        RunPickLoop(Key, Drag.MinX, Drag.MinY, Drag.MaxX, Drag.MaxY);
        if (Key == pk_Accept || Key == pk_Cancel)
            break;
        // The outline is erased as it stands before the keys change it.
        DrawSelectionOutline();
        switch (Key) {
        // Mirroring swaps the sides about the reference: offsets -300 and 200 become 300 and -200,
        // which is why PlaceOutline sorts them with min and max.
        case 'X':
            Drag.Mirror = !Drag.Mirror;
            Drag.OX1 = -Drag.OX1, Drag.OX2 = -Drag.OX2;
            break;
        // A top to bottom flip is a half turn plus a left to right mirror: (x, y) becomes (-x, -y)
        // and then (x, -y), so only the Y offsets change sign.
        case 'Y':
            Drag.Angle += 180.0;
            NormalizeAngle(Drag.Angle);
            Drag.Mirror = !Drag.Mirror;
            Drag.OY1 = -Drag.OY1, Drag.OY2 = -Drag.OY2;
            break;
        case ' ':
            Drag.Angle += IsShiftDown() ? -Step : Step;
            NormalizeAngle(Drag.Angle);
            break;
        default:
            break;
        }
        PlaceOutline();
        DrawSelectionOutline();
    }
    const bool Accepted = Key != pk_Cancel;
    // The last outline must go before PlaceOutline reads the cursor again, or the XOR draw would
    // miss the old lines.
    DrawSelectionOutline();
    ClearStatusMessage();
    ClearOverlayPainters();
    // The cursor where the click accepted.
    PlaceOutline();
    SetDragTransform();
    return Accepted;
}

void ClearSelectionCommand()
{
    if (ConfirmDeleteItem() != id_Yes)
        return;
    MarkBoardModified();
    BeginBusyCursor();
    HideSelection();
    BeginUndoGroup("Delete");
    DeleteTracksMatching([](TTrack* P) { return IsPrimitiveSelected(P); });
    DeleteViasMatching([](TVia* P) { return IsPrimitiveSelected(P); });
    // A virtual pad is its connection's end and goes only with the connection (a component leaving below
    // takes it): deleted here, the connection would end on a pad off the board.
    DeletePadsMatching([](TPad* P) { return IsPrimitiveSelected(P) && !IsPadVirtual(P); });
    DeleteFillsMatching([](TFill* P) { return IsPrimitiveSelected(P); });
    DeleteArcsMatching([](TArc* P) { return IsPrimitiveSelected(P); });
    DeleteStringsMatching([](TStringPrim* P) { return IsPrimitiveSelected(P); });
    // Collected first, because the loop below unlinks components from the board that this walk
    // goes through.
    std::vector<TComponent*> Components;
    ForEachComponent([&](TComponent* C) {
        if (IsPrimitiveSelected(C))
            Components.push_back(C);
    });
    // One walk of the board, after the last component, clears what the rest names of what left.
    TComponentNetRemoval Removal;
    for (TComponent* C : Components) {
        HideComponent(C);
        Removal.Remove(C);
        UnlinkComponent(C);
        RecordDeletion(uo_Component, C);
    }
    Removal.Finish();
    std::vector<TPolygon*> Polygons;
    ForEachPolygon([&](TPolygon* P) {
        if (IsPrimitiveSelected(P))
            Polygons.push_back(P);
    });
    // A plane's copper left unselected goes with it: nothing may name a plane that is off the board.
    TPolygon* Current = GetCurrentPolygon();
    for (TPolygon* P : Polygons) {
        DeletePolygonPrimitives(P);
        UnlinkPolygon(P);
        RecordDeletion(uo_Polygon, P);
    }
    // The polygon that was current stays so unless it was deleted; then none is.
    SetCurrentPolygon(std::find(Polygons.begin(), Polygons.end(), Current) == Polygons.end() ? Current : nullptr);
    EndBusyCursor();
}

// The drag's reference is the board cursor that InputReferencePoint left, so the outline starts
// over the selection itself.
void MoveSelectionCommand()
{
    TCoord X1, Y1, X2, Y2;
    if (!StartSelectionCommand(X1, Y1, X2, Y2) || !InputReferencePoint())
        return;
    if (DragSelectionOutline(GetBoardViewCenterX(), GetBoardViewCenterY(), X1, Y1, X2, Y2))
        ApplyTransformToSelection(true);
}

void FlipSelectionCommand()
{
    TCoord X1, Y1, X2, Y2;
    if (!StartSelectionCommand(X1, Y1, X2, Y2))
        return;
    SetTransformOrder(false);
    SetTransformOffset(0, 0);
    // Mirroring about the middle keeps the extent in place: from 100 to 300 the centre is 200, and
    // a point at 120 lands at 280. Halving before adding keeps the sum within coordinate range.
    SetTransformCenter(X1 / 2 + X2 / 2, Y1 / 2 + Y2 / 2);
    SetTransformRotation(0.0, true);
    ApplyTransformToSelection(true);
}

void RotateSelectionCommand()
{
    TCoord X1, Y1, X2, Y2;
    if (!StartSelectionCommand(X1, Y1, X2, Y2))
        return;
    double Angle = 0.0;
    // A cancelled prompt or a zero angle ends the command before a point is asked for, with
    // nothing changed.
    if (!PromptRotationAngle(Angle) || Angle == 0.0 || !InputReferencePoint())
        return;
    SetTransformOrder(false);
    // With no offset the picked point is a fixed centre that the selection turns about.
    SetTransformOffset(0, 0);
    SetTransformCenter(GetBoardViewCenterX(), GetBoardViewCenterY());
    SetTransformRotation(Angle, false);
    ApplyTransformToSelection(true);
}

void RegisterSelectionTransformCommands()
{
    SetCommandHandler(Cmd::EditClear, [](TMainFrame*) { ClearSelectionCommand(); });
    SetCommandHandler(Cmd::EditMoveMoveSelection, [](TMainFrame*) { MoveSelectionCommand(); });
    SetCommandHandler(Cmd::EditMoveFlipSelection, [](TMainFrame*) { FlipSelectionCommand(); });
    SetCommandHandler(Cmd::EditMoveRotateSelection, [](TMainFrame*) { RotateSelectionCommand(); });
}
