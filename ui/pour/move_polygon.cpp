// Move Polygon.
#include "ui/pour/move_polygon.h"

#include "edit/point_input.h"
#include "model/board.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "pour/hatch_generator.h"
#include "pour/polygon_planes.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"

namespace {

constexpr TCoord BoardMax = 999'990'000;
constexpr int MirrorXKey = 'X', MirrorYKey = 'Y';

// Every edge in XOR: drawing twice restores the screen.
void DrawPolygonOutlineXor(TPolygon* P)
{
    for (int E = 1; E <= P->VertexCount && E < PolygonMaxVertices; ++E) {
        if (auto* A = static_cast<TArc*>(P->VertexArcs[std::size_t(E)])) {
            A->Width = P->TrackWidth;
            DrawArcXor(A);
            continue;
        }
        TTrack T;
        T.Layer = P->Layer;
        T.Width = P->TrackWidth;
        T.X1 = P->Vertices[std::size_t(E - 1)].X, T.Y1 = P->Vertices[std::size_t(E - 1)].Y;
        T.X2 = P->Vertices[std::size_t(E)].X, T.Y2 = P->Vertices[std::size_t(E)].Y;
        DrawTrackXor(&T);
    }
}

// The plane being moved, whose image a repaint in the middle of the move draws again.
TPolygon* EditedPolygon = nullptr;

void DrawEditedOutlineXor()
{
    if (EditedPolygon)
        DrawPolygonOutlineXor(EditedPolygon);
}

} // namespace

void TransformPolygon(TPolygon* P, TCoord DX, TCoord DY, double Angle, bool Mirror)
{
    SetTransformOffset(DX, DY);
    SetTransformCenter(GetBoardViewCenterX(), GetBoardViewCenterY());
    SetTransformRotation(Angle, Mirror);
    for (int I = 0; I <= P->VertexCount && I < PolygonMaxVertices; ++I)
        TransformPoint(P->Vertices[std::size_t(I)].X, P->Vertices[std::size_t(I)].Y);
    for (int I = 1; I <= P->VertexCount && I < PolygonMaxVertices; ++I)
        if (auto* A = static_cast<TArc*>(P->VertexArcs[std::size_t(I)]))
            TransformArc(A);
    // The box from the outline again: a turn or mirror leaves its corners in no order.
    UpdatePolygonExtents(P);
    SetTransformOffset(0, 0);
    SetTransformRotation(0, false);
}

bool MovePolygon(TPolygon* P)
{
    SetInteractionBusy();
    BeginUndoGroup("Move Polygon " + PolygonNetName(P));
    SetCurrentLayer(P->Layer);
    // Where the plane was: put back on a cancel, and recorded with the move, so that undo composes with
    // the repour's own records.
    std::shared_ptr<TPolygon> Before = TakePolygonState(P);
    EditedPolygon = P;
    // Whatever is still to be painted (the pick's own marks) is painted first, so the image goes onto the
    // board as it will stay.
    if (const auto Board = static_cast<HWindow>(GetBoardWindow()))
        UpdateWindow(Board);
    DrawPolygonOutlineXor(P);
    AddOverlayPainter(DrawEditedOutlineXor);
    std::int16_t Key = pk_None;
    do {
        RunPickLoop(Key, 0, 0, BoardMax, BoardMax);
        TCoord DX = 0, DY = 0;
        GetLastCursorMove(DX, DY);
        DrawPolygonOutlineXor(P);
        double Angle = 0;
        bool Mirror = false;
        if (Key == VK_SPACE)
            Angle = 90;
        else if (Key == MirrorYKey)
            Angle = 180, Mirror = true;
        else if (Key == MirrorXKey)
            Mirror = true;
        TransformPolygon(P, DX, DY, Angle, Mirror);
        DrawPolygonOutlineXor(P);
    } while (Key != pk_Accept && Key != pk_Cancel);
    DrawPolygonOutlineXor(P);
    ClearStatusMessage();
    ClearOverlayPainters();
    EditedPolygon = nullptr;
    bool Moved = false;
    if (Key == pk_Accept) {
        SelectPrimitive(P);
        Moved = RepourPolygon(P) == TRepourResult::Poured;
        DeselectPrimitive(P);
    }
    if (Moved) {
        RecordPolygonState(P, std::move(Before));
        MarkBoardModified();
    } else if (Before) {
        SwapPolygonState(*P, *Before);
    }
    RefreshBoardWindow();
    ClearInteractionBusy();
    return Moved;
}

void RegisterMovePolygonCommand()
{
    SetCommandHandler(MovePolygonCommand, [](TMainFrame*) {
        BeginUndoGroup("Move Polygons");
        while (PickPolygon()) {
            if (TPolygon* P = PickCursor.Polygon)
                MovePolygon(P);
            else
                Beep();
            MarkBoardModified();
        }
    });
}
