// Polygon outline entry: each click commits the first leg of the corner proposed from the last vertex,
// runs along one axis merge into one vertex, and the outline closes back to its start.
#include "edit/polygon_outline.h"

#include "edit/place_options.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "services/services.h"
#include "view/grid_overlay.h"
#include "view/layer_colors.h"
#include "view/paint_rules.h"
#include "view/pick_loop.h"
#include "view/redraw.h"
#include "view/shape_painters.h"

namespace {

struct TOutlineEntry {
    TOutlineVertices* Vertices = nullptr;
    TOutlineArcs* Arcs = nullptr;
    std::int16_t* Count = nullptr;
    TLayer Layer = 1;
};
TOutlineEntry Entry;

// What the rubber band shows, so that drawing it again takes it away.
struct TBand {
    TTrackCorner Corner;
    TCoord CursorX = 0, CursorY = 0;
    TTrackMode Mode = tm_Direct;
    bool Shown = false;
};
// A snapshot, so the session's corner, mode and cursor may change while the old band can still be
// erased exactly as it was drawn.
TBand Band;

// Without a board or router setup the width is 0, and the pick bounds then span the whole board.
TCoord OutlineWidth()
{
    return CurrentBoard && CurrentBoard->RouterSetup ? CurrentBoard->RouterSetup->TrackWidth : 0;
}

TOutlineVertex& Vertex(int I)
{
    return (*Entry.Vertices)[static_cast<std::size_t>(I)];
}

TArc*& EdgeArc(int I)
{
    return (*Entry.Arcs)[static_cast<std::size_t>(I)];
}

// The edge from vertex I takes Arc; an arc it held before is freed.
void SetEdgeArc(int I, TArc* Arc)
{
    TArc*& Slot = EdgeArc(I);
    if (Slot && Slot != Arc)
        FreeArc(Slot);
    Slot = Arc;
}

// N vertices have N - 1 edges, so the slot of the last vertex is not drawn. An arc takes the
// entry's layer just before drawing, so arcs made before a layer change follow the outline.
void PaintOutline(TDrawMode Mode)
{
    const int N = *Entry.Count;
    const TCoord W = OutlineWidth();
    for (int I = 1; I < N; ++I) {
        if (TArc* A = EdgeArc(I)) {
            A->Layer = Entry.Layer;
            if (Mode == dm_Erase)
                EraseArc(A);
            else
                DrawArc(A);
            continue;
        }
        const bool Took = AcquireBoardDC();
        SetDrawMode(Mode);
        SelectLayerColor(GetCurrentLayer());
        DrawWideLine(Vertex(I).X, Vertex(I).Y, Vertex(I + 1).X, Vertex(I + 1).Y, W);
        if (Took)
            ReleaseBoardDC();
    }
}

void DrawOutline()
{
    PaintOutline(dm_Normal);
}

void EraseOutline()
{
    PaintOutline(dm_Erase);
}

void PaintBand()
{
    const TTrackCorner& K = Band.Corner;
    const TCoord W = OutlineWidth();
    // XOR drawing makes a second call with the same Band remove the first, so Band must not change
    // between the two.
    PaintXorOnBoard(GetCurrentLayer(), [&] {
        if (Band.Mode == tm_Direct) {
            DrawWideLineOutline(K.StartX, K.StartY, Band.CursorX, Band.CursorY, W);
            return;
        }
        // An arc needs a corner off both axes of the start and a positive radius; otherwise the
        // first leg is drawn straight even in arc mode.
        if (Band.Mode == tm_ArcCorner && K.CornerX != K.StartX && K.CornerY != K.StartY && K.ArcRadius > 0)
            DrawWideArcOutline(K.ArcCenterX, K.ArcCenterY, K.ArcStartAngle, K.ArcEndAngle, K.ArcRadius, W);
        else
            DrawWideLineOutline(K.StartX, K.StartY, K.CornerX, K.CornerY, W);
        DrawWideLineOutline(K.CornerX, K.CornerY, Band.CursorX, Band.CursorY, W);
    });
}

void DrawBand()
{
    if (!SessionSettings)
        return;
    Band.Corner = SessionSettings->TrackCorner;
    Band.CursorX = GetBoardViewCenterX();
    Band.CursorY = GetBoardViewCenterY();
    Band.Mode = SessionSettings->PlaceTrackMode;
    PaintBand();
    Band.Shown = true;
}

void EraseBand()
{
    if (Band.Shown)
        PaintBand();
    Band.Shown = false;
}

// After a repaint: the committed outline, then the band where it stood.
void RepaintOutlineAndBand()
{
    DrawOutline();
    if (Band.Shown)
        PaintBand();
}

// Slot 0 is included because AddOutlineSegment can touch it while the outline is still empty.
void FreeEdgeArcs(int Upto)
{
    for (int I = 0; I <= Upto && I <= OutlineVertexMax; ++I)
        SetEdgeArc(I, nullptr);
}

} // namespace

// The tables and the counter must outlive the edit steps that follow. Arcs already in the table
// are neither freed nor cleared here.
void BeginOutline(TOutlineVertices& Vertices, TOutlineArcs& Arcs, std::int16_t& Count)
{
    Entry.Vertices = &Vertices;
    Entry.Arcs = &Arcs;
    Entry.Count = &Count;
    Count = 0;
}

void AddOutlineVertex(TCoord X, TCoord Y)
{
    std::int16_t& C = *Entry.Count;
    // A third point on the same vertical moves the last vertex instead of adding one. On the
    // horizontal test below, (0,0), (100,0) and then (250,0) leaves two vertices, the second at X
    // 250.
    if (C >= 2 && X == Vertex(C).X && X == Vertex(C - 1).X) {
        Vertex(C).Y = Y;
        return;
    }
    if (C >= 2 && Y == Vertex(C).Y && Y == Vertex(C - 1).Y) {
        Vertex(C).X = X;
        return;
    }
    // Tested after the merges, so a full table can still stretch its last run; a point that needs
    // a new slot is dropped.
    if (C >= OutlineVertexMax)
        return;
    ++C;
    Vertex(C).X = X;
    Vertex(C).Y = Y;
}

void AddOutlineSegment(TCoord SX, TCoord SY, TCoord KX, TCoord KY)
{
    const std::int16_t C = *Entry.Count;
    // The slot of the last vertex is about to become a real edge, so an arc left there would bend
    // a straight segment.
    SetEdgeArc(C, nullptr);
    if (C >= 1 && (SX != Vertex(C).X || SY != Vertex(C).Y))
        AddOutlineVertex(SX, SY);
    else
        AddOutlineVertex(KX, KY);
}

void AddOutlineArc(TCoord CenterX, TCoord CenterY, double StartAngle, double EndAngle, TCoord Radius)
{
    TArc R;
    CopyArcDefaults(&R);
    R.Layer = Entry.Layer;
    R.Width = OutlineWidth();
    R.CenterX = CenterX;
    R.CenterY = CenterY;
    R.Radius = Radius;
    R.StartAngle = StartAngle;
    R.EndAngle = EndAngle;
    TArc* A = NewArc(R);
    if (!A)
        return;
    UpdateArcEndPoints(A);
    const std::int16_t C = *Entry.Count;
    // The arc needs a vertex to leave from and room for the one it leads to; failing either, it is
    // freed, since no slot would own it.
    if (C < 1 || C >= OutlineVertexMax) {
        FreeArc(A);
        return;
    }
    SetEdgeArc(C, A);
    // The arc's angles fix which end is its start, regardless of drawing direction. Whichever end
    // is not the last vertex becomes the new one.
    if (A->EndX == Vertex(C).X && A->EndY == Vertex(C).Y)
        AddOutlineVertex(A->StartX, A->StartY);
    else
        AddOutlineVertex(A->EndX, A->EndY);
}

bool EnterPolygonOutline(TOutlineVertices& Vertices, TOutlineArcs& Arcs, std::int16_t& Count)
{
    // Slots are overwritten without freeing, so the caller must not hand in arcs it still owns
    // through this table.
    Arcs.fill(nullptr);
    BeginOutline(Vertices, Arcs, Count);
    if (!SessionSettings || !CurrentBoard)
        return false;
    const TTrackMode SavedMode = SessionSettings->PlaceTrackMode;
    SessionSettings->PlaceTrackMode = tm_Diagonal;
    const TCoord W = OutlineWidth();
    // Half the width is kept free at the board edges: with W = 10 the cursor runs from 5 to
    // BoardLimit - 5.
    const TCoord Lo = W / 2, Hi = BoardLimit - W / 2;

    SetStatusMessage(GetStringText(388));
    std::int16_t Key = pk_None;
    do
        RunPickLoop(Key, Lo, Lo, Hi, Hi);
    while (Key != pk_Accept && Key != pk_Cancel);
    ClearStatusMessage();
    if (Key == pk_Cancel) {
        SessionSettings->PlaceTrackMode = SavedMode;
        return false;
    }

    TTrackCorner& K = SessionSettings->TrackCorner;
    Count = 1;
    Vertex(1).X = K.StartX = GetBoardViewCenterX();
    Vertex(1).Y = K.StartY = GetBoardViewCenterY();
    const TCoord FX = Vertex(1).X, FY = Vertex(1).Y;
    Entry.Layer = GetCurrentLayer();

    do {
        SetStatusMessage(GetStringText(387));
        K.CornerX = GetBoardViewCenterX();
        K.CornerY = GetBoardViewCenterY();
        // A zero radius keeps PaintBand from using an arc left from an earlier corner.
        K.ArcRadius = 0;
        DrawBand();
        AddOverlayPainter(RepaintOutlineAndBand);
        do {
            RunPickLoop(Key, Lo, Lo, Hi, Hi);
            if (Key == ' ') {
                EraseBand();
                SessionSettings->PlaceTrackMode = NextTrackMode(SessionSettings->PlaceTrackMode);
                ComputeTrackCorner();
                DrawBand();
            } else if (Key == 8) {
                EraseBand();
                if (Count > 1) {
                    // Erase while the count and arcs still describe what is on screen. Going from
                    // 4 vertices to 3 then frees slot 4 and slot 3, the latter being the edge that
                    // led to the removed vertex. Vertex 1 stays.
                    EraseOutline();
                    SetEdgeArc(Count, nullptr);
                    --Count;
                    SetEdgeArc(Count, nullptr);
                    K.StartX = Vertex(Count).X;
                    K.StartY = Vertex(Count).Y;
                    DrawOutline();
                }
                ComputeTrackCorner();
                DrawBand();
            } else {
                ComputeTrackCorner();
            }
            if (GetCurrentLayer() != Entry.Layer) {
                EraseOutline();
                Entry.Layer = GetCurrentLayer();
                DrawOutline();
            }
            EraseBand();
            DrawBand();
        } while (Key != pk_Accept && Key != pk_Cancel);
        EraseBand();
        ClearStatusMessage();
        ClearOverlayPainters();

        if (Key == pk_Accept && (K.CornerX != K.StartX || K.CornerY != K.StartY)) {
            const bool Straight = K.CornerX == K.StartX || K.CornerY == K.StartY;
            if (Straight || SessionSettings->PlaceTrackMode != tm_ArcCorner) {
                // A straight leg ending less than one width from the first vertex on both axes
                // finishes the outline, and its segment is still added. With W = 10 and a start at
                // (1000,1000), a corner at (1009,995) closes it. The 64-bit difference cannot
                // overflow.
                if (std::llabs(std::int64_t(K.CornerX) - FX) < W && std::llabs(std::int64_t(K.CornerY) - FY) < W)
                    Key = pk_Cancel;
                AddOutlineSegment(K.StartX, K.StartY, K.CornerX, K.CornerY);
            } else {
                AddOutlineArc(K.ArcCenterX, K.ArcCenterY, K.ArcStartAngle, K.ArcEndAngle, K.ArcRadius);
            }
            // Only the first leg was committed, so the next proposal starts at the corner and not
            // at the cursor.
            K.StartX = K.CornerX;
            K.StartY = K.CornerY;
            DrawOutline();
        }
    } while (Key != pk_Cancel && !AbortRequested);

    SetEdgeArc(Count, nullptr);
    // A closed outline repeats its first vertex at the end, joined by a straight edge. A square
    // clicked at four corners therefore has Count 5.
    if (Vertex(Count).X != FX || Vertex(Count).Y != FY) {
        AddOutlineVertex(FX, FY);
        SetEdgeArc(Count, nullptr);
    }
    EraseOutline();
    if (CurrentBoard->PolygonSetup)
        CurrentBoard->PolygonSetup->Layer = GetCurrentLayer();
    SessionSettings->PlaceTrackMode = SavedMode;
    // Going out and back along one axis fails here: (0,0), (100,0) and the closing (0,0) merge
    // into two vertices. Freeing the arcs before Count is zeroed keeps the promise that a failed
    // entry leaves none behind.
    if (AbortRequested || Count < 3) {
        FreeEdgeArcs(Count);
        Count = 0;
        return false;
    }
    return true;
}
