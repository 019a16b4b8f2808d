// Edit Polygon Vertices.
#include "ui/pour/vertex_editor.h"

#include "edit/point_input.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "platform/messages.h"
#include "pour/polygon_planes.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/grid_overlay.h"
#include "view/pick_loop.h"
#include "view/redraw.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Edits the outline of a poured plane in place, by keys and by dragging, and repours it
// afterwards. Vertices run from 0 to VertexCount with the last repeating the first; edge E joins
// vertices E - 1 and E, and its arc slot is null when it is straight. The command saves the old
// state, runs EditVertices and records the change after the repour. EditVertices turns keys into
// calls of the outline functions and hides the old outline before each change, while a shadow copy
// and the dragged vertex let the overlay painters restore the screen.
constexpr TCoord BoardMax = 999'990'000;
// Larger than the distance between two points on the board, whose diagonal is about 1,414,200,000,
// so the first vertex or edge measured replaces it.
constexpr double StartDistance = 1'999'980'000.0;
constexpr int ArcKey = 'A', StraightenKey = 'T';

TVertex& V(TPolygon* P, int I)
{
    return P->Vertices[std::size_t(I)];
}

// Gives the slot itself, so that callers can fill, shift or empty it. The arc in a slot belongs to
// the polygon and is released through DropEdgeArc.
TArc*& EdgeArc(TPolygon* P, int I)
{
    return reinterpret_cast<TArc*&>(P->VertexArcs[std::size_t(I)]);
}

// The last vertex repeats vertex 0: setting one sets the other.
void SetVertex(TPolygon* P, int I, TCoord X, TCoord Y)
{
    V(P, I) = { X, Y };
    if (I == 0)
        V(P, P->VertexCount) = { X, Y };
    else if (I == P->VertexCount)
        V(P, 0) = { X, Y };
}

// Makes edge E straight. The slot is emptied after the arc is freed, so that painting and moving
// no longer reach it.
void DropEdgeArc(TPolygon* P, int E)
{
    FreeArc(EdgeArc(P, E));
    EdgeArc(P, E) = nullptr;
}

bool InsertVertex(TPolygon* P, int Index, TCoord X, TCoord Y)
{
    // The outline keeps to the points a pour takes, the closing one included.
    if (P->VertexCount + 1 > OutlinePointMax - 1) {
        Beep();
        return false;
    }
    // Shifts from the top down, so nothing is overwritten before it is copied. Inserting at 2 in a
    // triangle moves vertex 3 to 4 and 2 to 3; the closing vertex moves along and still repeats
    // vertex 0, provided Index is at least 1.
    for (int I = P->VertexCount; I >= Index; --I) {
        V(P, I + 1) = V(P, I);
        EdgeArc(P, I + 1) = EdgeArc(P, I);
    }
    V(P, Index) = { X, Y };
    // The arc of the split edge went up with its end vertex, so the first half, which ends at the
    // new vertex, starts out straight.
    EdgeArc(P, Index) = nullptr;
    ++P->VertexCount;
    return true;
}

void MoveArc(TArc* A, TCoord DX, TCoord DY)
{
    A->CenterX += DX;
    A->CenterY += DY;
    // The arc stores its end points beside its centre, and SnapVerticesToArcs reads them, so they
    // must follow the move.
    UpdateArcEndPoints(A);
}

} // namespace

// Searches from 1, so the closing point is reported as VertexCount and never as 0. On a tie the
// lower index wins.
int NearestVertex(const TPolygon* P, TCoord X, TCoord Y)
{
    int Best = 1;
    double D = StartDistance;
    for (int I = 1; I <= P->VertexCount; ++I) {
        const TVertex& W = P->Vertices[std::size_t(I)];
        const double Dist = PointDistance(X, Y, W.X, W.Y);
        if (Dist < D)
            D = Dist, Best = I;
    }
    return Best;
}

// The answer is the index of the edge's end vertex. A curved edge is measured along its straight
// chord, not along the arc.
int NearestEdge(const TPolygon* P, TCoord X, TCoord Y)
{
    int Best = 1;
    double D = StartDistance;
    for (int E = 1; E <= P->VertexCount; ++E) {
        const TVertex& A = P->Vertices[std::size_t(E - 1)];
        const TVertex& B = P->Vertices[std::size_t(E)];
        const double Dist = PointSegmentDistance(X, Y, A.X, A.Y, B.X, B.Y);
        if (Dist < D)
            D = Dist, Best = E;
    }
    return Best;
}

bool InsertVertexAt(TPolygon* P, TCoord X, TCoord Y)
{
    const int K = NearestEdge(P, X, Y);
    if (!InsertVertex(P, K, X, Y))
        return false;
    // The offset from the old start of the split edge to the new vertex. If an arc ran from (0, 0)
    // to (50, 50) and the vertex goes in at (10, 0), the arc moves by (10, 0) and then ends at
    // (60, 50).
    const TCoord DX = V(P, K).X - V(P, K - 1).X, DY = V(P, K).Y - V(P, K - 1).Y;
    // The arc run behind the split edge is carried along to start at the new vertex.
    for (int J = K + 1, Steps = 0; Steps < P->VertexCount; ++Steps, ++J) {
        if (J > P->VertexCount)
            J = 1;
        // A straight edge ends the run, because it can stretch to the moved vertex; an arc would
        // no longer meet it. After a split of a straight edge the loop stops here at once.
        if (J == K || !EdgeArc(P, J))
            break;
        MoveArc(EdgeArc(P, J), DX, DY);
        SetVertex(P, J, V(P, J).X + DX, V(P, J).Y + DY);
    }
    return true;
}

bool DeleteNearestVertex(TPolygon* P, TCoord X, TCoord Y)
{
    if (P->VertexCount <= 3) {
        Beep();
        return false;
    }
    const int K = NearestVertex(P, X, Y);
    const int N = P->VertexCount;
    if (K < N) {
        // Frees the arc that ends at the vertex before the shift overwrites its slot.
        DropEdgeArc(P, K);
        for (int I = K; I < N; ++I) {
            V(P, I) = V(P, I + 1);
            EdgeArc(P, I) = EdgeArc(P, I + 1);
        }
        // After the shift the last arc sits in slots N - 1 and N. The upper one is emptied without
        // freeing, or the arc would have two owners.
        EdgeArc(P, N) = nullptr;
        --P->VertexCount;
        // Slot K now holds the arc that left the deleted vertex. It is dropped too, since the
        // joined edge runs from vertex K - 1 to what was vertex K + 1 and no longer fits it.
        DropEdgeArc(P, K);
        if (K > 1)
            DropEdgeArc(P, K - 1);
    } else {
        // The last vertex is also vertex 0, so nothing shifts: vertex N - 1 becomes the closing
        // one and is copied to 0. Edge 1 now starts there, and its arc no longer fits.
        DropEdgeArc(P, N);
        --P->VertexCount;
        V(P, 0) = V(P, P->VertexCount);
        DropEdgeArc(P, 1);
        DropEdgeArc(P, P->VertexCount);
    }
    return true;
}

void StraightenNearestEdge(TPolygon* P, TCoord X, TCoord Y)
{
    DropEdgeArc(P, NearestEdge(P, X, Y));
}

// Turns a quarter arc over to the other side of its chord while keeping the two points it joins.
// With centre (0, 0), radius 10 and angles 180 to 270 it joins (-10, 0) and (0, -10); the centre
// goes to (-10, -10) and the angles to 0 and 90. Start and end have then changed places. The start
// must lie level with the centre or straight above or below it.
void FlipArc(TArc* A)
{
    const TCoord R = A->Radius;
    const TCoord SX = A->StartX, SY = A->StartY, EX = A->EndX, EY = A->EndY;
    A->StartAngle += 180;
    if (A->StartAngle >= 360)
        A->StartAngle -= 360;
    A->EndAngle += 180;
    if (A->EndAngle >= 360)
        A->EndAngle -= 360;
    if (SX < A->CenterX) {
        A->CenterX -= R;
        A->CenterY += EY > A->CenterY ? R : -R;
    } else if (SX > A->CenterX) {
        A->CenterX += R;
        A->CenterY += EY > A->CenterY ? R : -R;
    } else {
        // The start lies straight above or below the centre, so it gives the vertical direction
        // and the end gives the horizontal one.
        A->CenterY += SY > A->CenterY ? R : -R;
        A->CenterX += EX < A->CenterX ? -R : R;
    }
    UpdateArcEndPoints(A);
}

// Curves the nearest edge, or flips the arc it already has. A quarter circle fits only an edge
// with equal spans in X and Y, so another edge is first split at a point Q that gives it a
// diagonal piece.
bool ArcNearestEdge(TPolygon* P, TCoord X, TCoord Y)
{
    int E = NearestEdge(P, X, Y);
    if (TArc* Existing = EdgeArc(P, E)) {
        FlipArc(Existing);
        return true;
    }
    TVertex A = V(P, E - 1), B = V(P, E);
    const TCoord DX = B.X - A.X, DY = B.Y - A.Y;
    if (std::abs(DX) != std::abs(DY)) {
        TVertex Q;
        bool ArcFirst = true;
        if (DX == 0) {
            // A vertical edge gets Q half its length out on the cursor's side: from (0, 0) to (0,
            // 100) with the cursor on the left, Q is (-50, 50). The half that leads to Q is
            // curved.
            const TCoord H = std::abs(A.Y / 2 - B.Y / 2);
            Q = { X < B.X ? B.X - H : B.X + H, A.Y / 2 + B.Y / 2 };
        } else if (DY == 0) {
            const TCoord H = std::abs(A.X / 2 - B.X / 2);
            Q = { A.X / 2 + B.X / 2, Y < B.Y ? B.Y - H : B.Y + H };
        } else {
            // A slanted edge becomes a level or upright piece and then a diagonal that ends at B:
            // from (0, 0) to (100, 30), Q is (70, 0), and the 30 by 30 piece after it is curved.
            const TCoord M = std::min(std::abs(DX), std::abs(DY));
            if (std::abs(DX) > std::abs(DY))
                Q = { B.X > A.X ? B.X - M : B.X + M, A.Y };
            else
                Q = { A.X, B.Y > A.Y ? B.Y - M : B.Y + M };
            ArcFirst = false;
        }
        if (!InsertVertex(P, E, Q.X, Q.Y))
            return false;
        // A and B are narrowed to the diagonal piece. When that is the second half, its index is
        // one higher after the insertion.
        if (ArcFirst)
            B = Q;
        else
            A = Q, ++E;
    }
    const TCoord R = std::max(std::abs(B.X - A.X), std::abs(B.Y - A.Y));
    TArc Arc;
    CopyArcDefaults(&Arc);
    Arc.Radius = R;
    Arc.Width = P->TrackWidth;
    Arc.Layer = P->Layer;
    const bool Right = B.X > A.X, Up = B.Y > A.Y;
    // The centre lies straight below or above B. Going from (0, 0) to (10, 10) it is (10, 0) with
    // angles 90 to 180, so the arc starts at B; going from (0, 10) to (10, 0) it is (10, 10) with
    // 180 to 270, so it starts at A. Code that uses the arc can't assume which vertex is its
    // start.
    Arc.StartAngle = Right ? (Up ? 90 : 180) : (Up ? 0 : 270);
    Arc.EndAngle = Arc.StartAngle + 90;
    Arc.CenterX = B.X;
    Arc.CenterY = Up ? B.Y - R : B.Y + R;
    TArc* Made = NewArc(Arc);
    if (!Made)
        return false;
    // The arc is reached through its edge slot and not through a list, so it carries no
    // neighbours.
    Made->Next = Made->Prev = nullptr;
    UpdateArcEndPoints(Made);
    EdgeArc(P, E) = Made;
    return true;
}

void MoveVertexBy(TPolygon* P, int K, TCoord DX, TCoord DY)
{
    SetVertex(P, K, V(P, K).X + DX, V(P, K).Y + DY);
    // Marks from an earlier call may still be set and would stop the walks below too soon.
    for (int E = 1; E <= P->VertexCount; ++E)
        if (EdgeArc(P, E))
            ClearPrimitiveVisited(EdgeArc(P, E));
    for (int J = K + 1;; ++J) {
        if (J > P->VertexCount)
            J = 1;
        TArc* A = EdgeArc(P, J);
        // A straight edge ends the walk, as it simply stretches. The mark ends it in an outline
        // made of arcs alone, where it would otherwise go round for ever, and keeps the second
        // walk from moving an arc again.
        if (!A || IsPrimitiveVisited(A))
            break;
        MoveArc(A, DX, DY);
        MarkPrimitiveVisited(A);
        SetVertex(P, J, V(P, J).X + DX, V(P, J).Y + DY);
    }
    for (int J = K;; --J) {
        if (J < 1)
            J = P->VertexCount;
        TArc* A = EdgeArc(P, J);
        if (!A || IsPrimitiveVisited(A))
            break;
        MoveArc(A, DX, DY);
        MarkPrimitiveVisited(A);
        // Walking back, the far end of edge J is vertex J - 1. For edge 1 that is vertex 0, and
        // SetVertex moves the closing vertex with it.
        SetVertex(P, J - 1, V(P, J - 1).X + DX, V(P, J - 1).Y + DY);
    }
}

namespace {

// The plane being edited, the copy of it that the overlay draws (the outline as it was after the last
// action), and the vertex being dragged (0: none).
TPolygon* EditedPolygon = nullptr;
std::shared_ptr<TPolygon> EditedPolygonShadow;
int DraggedVertex = 0;

// Edges are numbered from 1 to VertexCount in a ring, so the last is followed by 1.
int NextEdge(const TPolygon* P, int E)
{
    return E >= P->VertexCount ? 1 : E + 1;
}

int PreviousEdge(const TPolygon* P, int E)
{
    return E <= 1 ? P->VertexCount : E - 1;
}

// Edge E as a selected track of the plane's layer and width, or its arc, given to the painter of its kind.
void PaintEdge(TPolygon* P, int E, void (*PaintTrack)(TTrack*), void (*PaintArc)(TArc*))
{
    if (TArc* A = EdgeArc(P, E)) {
        // Width and selection are written to the arc itself and stay after painting; EditVertices
        // takes the selection off when the edit ends.
        A->Width = P->TrackWidth;
        SelectPrimitive(A);
        PaintArc(A);
        return;
    }
    TTrack T;
    T.Layer = P->Layer;
    T.Width = P->TrackWidth;
    // Cleared before selecting, so that the selection flag is set on a known status.
    T.Status = 0;
    SelectPrimitive(&T);
    T.X1 = V(P, E - 1).X, T.Y1 = V(P, E - 1).Y;
    T.X2 = V(P, E).X, T.Y2 = V(P, E).Y;
    PaintTrack(&T);
}

// Each vertex of a curved edge onto the end of its arc it lies nearer (the end point on a tie).
void SnapVerticesToArcs(TPolygon* P)
{
    for (int E = 1; E <= P->VertexCount; ++E) {
        const TArc* A = EdgeArc(P, E);
        if (!A)
            continue;
        // Either end of the arc may belong to this vertex, depending on the edge's direction and
        // on flips, so nearness decides. Where two arcs meet, the later edge has the last word on
        // the shared vertex.
        const TVertex& W = V(P, E);
        const bool ToEnd = PointDistance(W.X, W.Y, A->StartX, A->StartY) >= PointDistance(W.X, W.Y, A->EndX, A->EndY);
        const TCoord SX = A->StartX, SY = A->StartY, EX = A->EndX, EY = A->EndY;
        SetVertex(P, E, ToEnd ? EX : SX, ToEnd ? EY : SY);
        SetVertex(P, E - 1, ToEnd ? SX : EX, ToEnd ? SY : EY);
    }
}

// The outline in the selection colour, or hidden again.
void DrawPolygonOutline(TPolygon* P, bool Show)
{
    if (!P)
        return;
    SnapVerticesToArcs(P);
    for (int E = 1; E <= P->VertexCount; ++E)
        PaintEdge(P, E, Show ? DrawTrack : HideTrack, Show ? DrawArc : HideArc);
}

// The edges that move or stretch while vertex K is dragged, each once: the two at the vertex, and on
// either side the run of arc edges that moves with it and the straight edge that ends the run.
std::vector<int> DragEdges(const TPolygon* P, int K)
{
    std::vector<bool> Taken(std::size_t(P->VertexCount) + 1, false);
    std::vector<int> Edges;
    const auto Take = [&](int E) {
        // An edge taken twice would be painted twice in XOR and vanish from the drag image.
        if (!Taken[std::size_t(E)])
            Taken[std::size_t(E)] = true, Edges.push_back(E);
    };
    const auto IsArc = [P](int E) { return P->VertexArcs[std::size_t(E)] != nullptr; };
    Take(K);
    Take(NextEdge(P, K));
    int J = NextEdge(P, K);
    // Takes the edge after each arc, and so ends with the first straight one. The step limit stops
    // it in an outline that has no straight edge.
    for (int Steps = 0; IsArc(J) && Steps < P->VertexCount; ++Steps)
        Take(J = NextEdge(P, J));
    J = K;
    for (int Steps = 0; IsArc(J) && Steps < P->VertexCount; ++Steps)
        Take(J = PreviousEdge(P, J));
    return Edges;
}

// The moving pieces in XOR (twice restores the screen), or hidden.
void DrawVertexDragImage(TPolygon* P, int K, bool Xor)
{
    for (int E : DragEdges(P, K))
        PaintEdge(P, E, Xor ? DrawTrackXor : HideTrack, Xor ? DrawArcXor : HideArc);
}

// A repaint in the middle of the edit draws the outline again, and the drag image while one lasts.
void DrawShadowOverlay()
{
    DrawPolygonOutline(EditedPolygonShadow.get(), true);
}

void DrawDragOverlay()
{
    if (EditedPolygon && DraggedVertex)
        DrawVertexDragImage(EditedPolygon, DraggedVertex, true);
}

// The shadow made again from the plane after an action.
void RenewShadow()
{
    // Hidden from the old shadow, which still has the outline as it was painted; the plane itself
    // has already changed.
    DrawPolygonOutline(EditedPolygonShadow.get(), false);
    EditedPolygonShadow = TakePolygonState(EditedPolygon);
    DrawPolygonOutline(EditedPolygonShadow.get(), true);
}

// The nearest vertex follows the cursor until Enter (it stays) or Esc (it goes back).
void DragNearestVertex(TPolygon* P)
{
    const int K = NearestVertex(P, GetBoardViewCenterX(), GetBoardViewCenterY());
    const TVertex Origin = V(P, K);
    // The solid edges must be off the screen before the XOR image takes their place.
    DrawVertexDragImage(P, K, false);
    DraggedVertex = K;
    AddOverlayPainter(DrawDragOverlay);
    std::int16_t Key = pk_None;
    do {
        // The step is taken from the vertex's present place to the cursor, so the offsets of
        // earlier rounds don't add up to an error.
        MoveVertexBy(P, K, GetBoardViewCenterX() - V(P, K).X, GetBoardViewCenterY() - V(P, K).Y);
        DrawVertexDragImage(P, K, true);
        RunPickLoop(Key, 0, 0, BoardMax, BoardMax);
        // The second XOR erases the image while the vertex is still where it was drawn; only then
        // may the next round move it.
        DrawVertexDragImage(P, K, true);
    } while (Key != pk_Accept && Key != pk_Cancel);
    RemoveOverlayPainter(DrawDragOverlay);
    DraggedVertex = 0;
    DrawVertexDragImage(P, K, false);
    // The way back is a move too, so the arc runs carried along return with the vertex.
    // RenewShadow then draws the result.
    if (Key == pk_Cancel)
        MoveVertexBy(P, K, Origin.X - V(P, K).X, Origin.Y - V(P, K).Y);
    else
        DrawPolygonOutline(P, true);
}

void EditVertices(TPolygon* P)
{
    EditedPolygon = P;
    EditedPolygonShadow = TakePolygonState(P);
    DrawPolygonOutline(EditedPolygonShadow.get(), true);
    AddOverlayPainter(DrawShadowOverlay);
    std::int16_t Key = pk_None;
    for (;;) {
        RunPickLoop(Key, 0, 0, BoardMax, BoardMax);
        const TCoord X = GetBoardViewCenterX(), Y = GetBoardViewCenterY();
        if (Key == pk_Cancel)
            break;
        if (Key == VK_INSERT) {
            // Hidden before the change, while the plane still has the points that were painted.
            DrawPolygonOutline(P, false);
            const bool Inserted = InsertVertexAt(P, X, Y);
            DrawPolygonOutline(P, true);
            // A new vertex goes straight into a drag. Esc there puts it back where it was inserted
            // and does not remove it.
            if (Inserted)
                DragNearestVertex(P);
        } else if (Key == VK_DELETE) {
            // Tested before anything is hidden, so a refused delete leaves the screen alone and
            // skips the new shadow.
            if (P->VertexCount <= 3) {
                Beep();
                continue;
            }
            DrawPolygonOutline(P, false);
            DeleteNearestVertex(P, X, Y);
            DrawPolygonOutline(P, true);
        } else if (Key == ArcKey || Key == StraightenKey) {
            DrawPolygonOutline(P, false);
            if (Key == ArcKey)
                ArcNearestEdge(P, X, Y);
            else
                StraightenNearestEdge(P, X, Y);
            DrawPolygonOutline(P, true);
        } else if (Key == pk_Accept)
            DragNearestVertex(P);
        else
            continue;
        RenewShadow();
    }
    DrawPolygonOutline(EditedPolygonShadow.get(), false);
    ClearOverlayPainters();
    EditedPolygonShadow.reset();
    EditedPolygon = nullptr;
    // Painting selected the arcs and moving marked them as visited; both are cleared before the
    // repour.
    for (int E = 1; E <= P->VertexCount; ++E)
        if (TArc* A = EdgeArc(P, E)) {
            ClearPrimitiveVisited(A);
            DeselectPrimitive(A);
        }
}

} // namespace

void RegisterVertexEditorCommand()
{
    SetCommandHandler(EditPolygonVerticesCommand, [](TMainFrame*) {
        BeginUndoGroup("Edit Polygon Vertices");
        while (PickPolygon()) {
            if (TPolygon* P = PickCursor.Polygon) {
                BeginUndoGroup("Edit Polygon Vertices " + PolygonNetName(P));
                // Must be taken before the edit, because EditVertices changes the polygon itself.
                std::shared_ptr<TPolygon> Before = TakePolygonState(P);
                EditVertices(P);
                // The outline functions don't update the box, so it is brought up to date before
                // the repour.
                UpdatePolygonExtents(P);
                SelectPrimitive(P);
                RepourPolygon(P);
                DeselectPrimitive(P);
                // The outline is recorded with the copper, so that undo gives back both.
                RecordPolygonState(P, std::move(Before));
                RefreshBoardWindow();
            } else
                Beep();
            MarkBoardModified();
        }
    });
}
