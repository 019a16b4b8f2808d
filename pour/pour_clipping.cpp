/*
 * Cuts tracks and arcs where they cross the outline pieces and drops the parts that come too near
 * an obstacle. BuildOutlineIndex and BuildObstacleIndex first gather copies of the records and put
 * them in box grids. PourTrackList and PourArcList then take records off a list, let
 * SplitAndClipTrack or SplitAndClipArc divide them at their crossings, and put the surviving
 * pieces in their place. A piece is kept or dropped whole, so the cutting has to come before the
 * testing. Grid items point at the copies, so the copy lists must outlive the indexes built on
 * them.
 */
#include "pour/pour_clipping.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "netlist/clearance_shapes.h"
#include "pour/hatch_generator.h"
#include "pour/pour_geometry.h"
#include "pour/pour_state.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// The copy goes to the head of List with its status bits cleared, so marks such as selected or
// visited do not carry over. When memory runs out, List stays as it was and null is returned.
template <typename T>
T* CopyOnto(const T& Source, T*& List, TLayer Layer)
{
    T* C = new (std::nothrow) T(Source);
    if (!C) {
        HandleOutOfMemory();
        return nullptr;
    }
    C->Layer = Layer;
    C->Status = 0;
    C->Prev = nullptr;
    C->Next = List;
    if (List)
        List->Prev = C;
    List = C;
    return C;
}

// The copies come out in reverse order, because each one is put in front of the last. When memory
// runs out the result is merely shorter.
template <typename T>
T* CopyList(const T* List)
{
    T* Out = nullptr;
    for (; List; List = static_cast<const T*>(List->Next))
        CopyOnto(*List, Out, List->Layer);
    return Out;
}

// Shape and sizes are written to top, middle and bottom alike, so later tests on the copy get the
// pour layer's values whichever of the three they read.
void CopyPadOnto(const TPad* Pad, TLayer Layer)
{
    TPad* C = CopyOnto(*Pad, ObstaclePadCopies, Layer);
    if (!C)
        return;
    // The copy carries on every layer the shape the pad has on the pour layer; a keep-out pad its mid one.
    const bool KeepOut = Pad->Layer == KeepOutLayer;
    const std::int16_t Shape = KeepOut ? Pad->MidShape : GetPadShapeOnLayer(Pad, Layer);
    const TCoord XS = KeepOut ? Pad->MidXSize : GetPadXSizeOnLayer(Pad, Layer);
    const TCoord YS = KeepOut ? Pad->MidYSize : GetPadYSizeOnLayer(Pad, Layer);
    C->TopShape = C->MidShape = C->BottomShape = Shape;
    C->TopXSize = C->MidXSize = C->BottomXSize = XS;
    C->TopYSize = C->MidYSize = C->BottomYSize = YS;
    C->Rotation = Pad->Rotation;
}

void CopyObstacle(TPrimitive* P, TPourObstacleKind Kind, TLayer Layer)
{
    switch (Kind) {
    case po_Track:
        CopyOnto(*static_cast<TTrack*>(P), ObstacleTrackCopies, Layer);
        break;
    case po_Arc:
        CopyOnto(*static_cast<TArc*>(P), ObstacleArcCopies, Layer);
        break;
    case po_Via:
        CopyOnto(*static_cast<TVia*>(P), ObstacleViaCopies, Layer);
        break;
    case po_Fill:
        CopyOnto(*static_cast<TFill*>(P), ObstacleFillCopies, Layer);
        break;
    case po_Pad:
        CopyPadOnto(static_cast<TPad*>(P), Layer);
        break;
    default:
        break;
    }
}

bool MeetsLayer(int L, TLayer Layer)
{
    return L == Layer || L == MultiLayer || L == KeepOutLayer;
}

// Both end layers count: a via from layer 1 to layer 4 meets pours on 1, 2, 3 and 4.
bool ViaSpans(const TVia* V, TLayer Layer)
{
    return GetViaStartLayer(V) <= Layer && Layer <= GetViaEndLayer(V);
}

// A query shape: the box of the piece grown by Margin.
TClearanceShape QueryBox(double X1, double Y1, double X2, double Y2, double Margin, TLayer Layer)
{
    // The ends may come in any order: X values of 40 and 10 with a margin of 27 give a box from
    // -17 to 67.
    TClearanceShape S;
    S.Kind = sk_Rectangle;
    S.Layer = static_cast<std::uint8_t>(Layer);
    S.XMin = S.X1 = std::min(X1, X2) - Margin;
    S.YMin = S.Y1 = std::min(Y1, Y2) - Margin;
    S.XMax = S.X2 = std::max(X1, X2) + Margin;
    S.YMax = S.Y2 = std::max(Y1, Y2) + Margin;
    return S;
}

// How far from an obstacle's own box a centre line point can still be near it.
double KeepAwayMargin()
{
    // With a track width of 10, a track clearance of 8 and a largest clearance of 12 this gives 5
    // + 8 + 12 + 2 = 27. The margin only selects candidates for the exact tests: too large costs
    // time, too small would miss obstacles.
    const TDesignRules* R = GetDesignRules();
    const TCoord Largest = std::max(
        { R->ArcClearance, R->FillClearance, R->PadClearance, R->TrackClearance, R->TextClearance, R->ViaClearance });
    return GetRouterSetup()->TrackWidth / 2.0 + R->TrackClearance + Largest + 2;
}

bool MiddleOutside(double X, double Y)
{
    // The outline test works in whole board units, so the middle is rounded to the nearest one
    // first.
    return !IsPointInOutline(static_cast<TCoord>(std::lround(X)), static_cast<TCoord>(std::lround(Y)));
}

// The body of a hatch or outline piece, built the first time an obstacle near it needs it.
struct TPieceBody {
    const TTrack* Track = nullptr;
    const TArc* Arc = nullptr;
    bool Built = false;
    TClearanceShape Shape;
    const TClearanceShape* Get()
    {
        // An empty body yields null, which makes IsNearObstacle judge by the three points alone;
        // ClipArcPieces uses this for its first pass.
        if (!Track && !Arc)
            return nullptr;
        if (!Built) {
            if (Track)
                BuildTrackShape(Track, Shape);
            else
                BuildArcShape(Arc, Shape);
            Built = true;
        }
        return &Shape;
    }
};

// The three points meet the obstacles whose surrounds cut the piece; the body meets copper that has no
// surround of its own (only what lies near the hatch and the boundary gets one) between them.
bool IsNearObstacle(const TGridItem& Item, const TRealPoint (&P)[3], TLayer Layer, TPieceBody& Body)
{
    // In each case the points are tried first, and the body's shape is asked for only when all
    // three miss.
    switch (Item.Kind) {
    case sx_Track: {
        const auto* T = static_cast<const TTrack*>(Item.Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearTrack(Q.X, Q.Y, T))
                return true;
        // Catches an obstacle lying between the tested points, such as a small one beneath a long
        // piece whose ends and middle are all far from it.
        const TClearanceShape* B = Body.Get();
        return B && TrackOverlapsShape(T, *B);
    }
    case sx_Arc: {
        const auto* A = static_cast<const TArc*>(Item.Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearArc(Q.X, Q.Y, A))
                return true;
        const TClearanceShape* B = Body.Get();
        return B && ArcOverlapsShape(A, *B);
    }
    case sx_Via: {
        const auto* V = static_cast<const TVia*>(Item.Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearVia(Q.X, Q.Y, V))
                return true;
        const TClearanceShape* B = Body.Get();
        return B && ViaOverlapsShape(V, *B);
    }
    case sx_Fill: {
        auto* F = static_cast<TFill*>(Item.Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearFill(Q.X, Q.Y, F))
                return true;
        const TClearanceShape* B = Body.Get();
        return B && FillOverlapsShape(F, *B);
    }
    case sx_Pad: {
        const auto* Pad = static_cast<const TPad*>(Item.Prim);
        for (const TRealPoint& Q : P)
            if (IsPointNearPad(Q.X, Q.Y, Pad, Layer))
                return true;
        const TClearanceShape* B = Body.Get();
        return B && PadOverlapsShape(Pad, *B);
    }
    default:
        return false;
    }
}

// The body of a piece against every candidate near its box; whether any is near does not hang on the
// order they come in.
bool PieceMeetsObstacle(TNet* Net, const TRealPoint (&P)[3], const TClearanceShape& Query, TLayer Layer,
    TPieceBody Body, const TBoxGrid* Obstacles)
{
    if (!Obstacles)
        return false;
    // The visitor returns true to go on and false to stop. ForEachNear gives false when it was
    // stopped, so the negation means that an obstacle was found.
    return !Obstacles->ForEachNear(Query, [&](const TGridItem& Item) {
        // Copper of the given net never counts against the piece. With Net null nothing is
        // skipped, and only what was left out of the index is ignored.
        if (Net && Item.Prim->Net == Net)
            return true;
        return !IsNearObstacle(Item, P, Layer, Body);
    });
}

// A track piece goes when its middle lies outside the polygon (mode 1) or its ends or middle come near
// an obstacle of another net than Net.
bool TrackPieceDropped(TNet* Net, int Mode, const TTrack& T, double Margin, const TBoxGrid* Obstacles)
{
    const TRealPoint P[3] = { { double(T.X1), double(T.Y1) }, { double(T.X2), double(T.Y2) },
        { (T.X1 + double(T.X2)) / 2, (T.Y1 + double(T.Y2)) / 2 } };
    // Only the middle is tested against the polygon, which suffices for pieces already cut at the
    // boundary, as their ends lie on it.
    if (Mode != cm_Anywhere && MiddleOutside(P[2].X, P[2].Y))
        return true;
    return PieceMeetsObstacle(
        Net, P, QueryBox(T.X1, T.Y1, T.X2, T.Y2, Margin, T.Layer), T.Layer, TPieceBody { &T }, Obstacles);
}

template <typename T>
void PushFront(T* R, T*& List)
{
    R->Prev = nullptr;
    R->Next = List;
    if (List)
        List->Prev = R;
    List = R;
}

double ArcMiddleAngle(double S, double E)
{
    // An arc through 0 is unrolled first: 350 to 30 becomes 350 to 390, whose middle 370 comes
    // back as 10. Without this the middle would be 190, on the opposite side of the circle.
    if (E < S)
        E += 360;
    double M = (S + E) / 2;
    return M > 360 ? M - 360 : M;
}

template <typename T>
void AddList(TBoxGrid& Index, T* List, TSpatialKind Kind, TLayer Layer)
{
    // As the spatial index takes them: records of the layer, and every via.
    for (; List && !AbortRequested; List = static_cast<T*>(List->Next))
        if (Kind == sx_Via || List->Layer == Layer) {
            StepProgress();
            Index.Add(List, Kind);
        }
}

} // namespace

void FreePourIndex(TBoxGrid*& Index)
{
    // The pointer is cleared, so freeing the same index variable twice does no harm.
    delete Index;
    Index = nullptr;
}

// Returns null when memory runs out or the user aborts. Callers have to check for that, because
// PieceMeetsObstacle finds nothing in a null index and would let every piece through.
TBoxGrid* BuildPourIndex(std::int32_t Total, TFunctionRef<void(TBoxGrid&)> AddAll)
{
    BeginProgress("Preparing Data", false);
    SetProgressTotal(Total);
    TBoxGrid* Index = new (std::nothrow) TBoxGrid;
    try {
        if (Index) {
            AddAll(*Index);
            Index->Finish();
        }
    } catch (const std::bad_alloc&) {
        FreePourIndex(Index);
    }
    // AddList merely stops at an abort, so the index may be incomplete by now and is discarded
    // rather than used with obstacles absent from it.
    if (AbortRequested)
        FreePourIndex(Index);
    EndProgress();
    return Index;
}

TBoxGrid* BuildOutlineIndex(TLayer Layer)
{
    // Copies are indexed because PourTrackList and PourArcList delete the originals one by one,
    // while the pieces still to come must be cut by all of them.
    OutlineTrackCopies = CopyList(OutlineTracks);
    OutlineArcCopies = CopyList(OutlineArcs);
    return BuildPourIndex(ListLength(OutlineTrackCopies) + ListLength(OutlineArcCopies), [&](TBoxGrid& Index) {
        AddList(Index, OutlineArcCopies, sx_Arc, Layer);
        AddList(Index, OutlineTrackCopies, sx_Track, Layer);
    });
}

// The index is filled from two sources: the obstacles already listed, then other copper on the
// board that meets the layer and lies near the given box. X1, Y1 must be the lower corner and X2,
// Y2 the upper one.
TBoxGrid* BuildObstacleIndex(TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TNet* Own)
{
    for (TPourObstacle* O = ObstacleList; O; O = O->Next)
        CopyObstacle(O->Primitive, O->Kind, Layer);
    // The rest of the copper near the polygon: every visited (listed) primitive is already in.
    const double M = KeepAwayMargin();
    // With a margin of 27 a polygon from 100 to 200 in X looks from 73 to 227. A box ending at 73
    // still counts as near, one ending at 72 does not.
    const double BX1 = X1 - M, BY1 = Y1 - M, BX2 = X2 + M, BY2 = Y2 + M;
    auto Near = [&](const TPrimitive* P, TSpatialKind Kind) {
        TCoord A, B, C, D;
        int L = 0;
        GetSpatialBox(P, Kind, false, A, B, C, D, L);
        return !(A > BX2 || C < BX1 || B > BY2 || D < BY1);
    };
    // Without an own net everything is foreign. With one, its tracks, arcs, fills and vias stay
    // out of the index, so the pour may run over them.
    auto Foreign = [&](const TPrimitive* P) { return !Own || P->Net != Own; };
    auto Track = [&](TTrack* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Foreign(P) && Near(P, sx_Track))
            CopyObstacle(P, po_Track, Layer);
    };
    auto Arc = [&](TArc* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Foreign(P) && Near(P, sx_Arc))
            CopyObstacle(P, po_Arc, Layer);
    };
    auto Fill = [&](TFill* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Foreign(P) && Near(P, sx_Fill))
            CopyObstacle(P, po_Fill, Layer);
    };
    auto Via = [&](TVia* P) {
        if (!IsPrimitiveVisited(P) && ViaSpans(P, Layer) && Foreign(P) && Near(P, sx_Via))
            CopyObstacle(P, po_Via, Layer);
    };
    // Unlike the walkers above, this one does not ask whether the net is foreign, so pads of the
    // own net enter the index too.
    auto Pad = [&](TPad* P) {
        if (!IsPrimitiveVisited(P) && MeetsLayer(P->Layer, Layer) && Near(P, sx_Pad))
            CopyObstacle(P, po_Pad, Layer);
    };
    ForEachTrack(Track);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    // The same walkers serve the primitives inside components, so the visited, layer and distance
    // tests are alike for both.
    ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, nullptr, Track, Via); });
    const std::int32_t Total = ListLength(ObstacleTrackCopies) + ListLength(ObstacleArcCopies) + ObstacleCount();
    return BuildPourIndex(Total, [&](TBoxGrid& Index) {
        AddList(Index, ObstacleArcCopies, sx_Arc, Layer);
        AddList(Index, ObstacleTrackCopies, sx_Track, Layer);
        AddList(Index, ObstacleViaCopies, sx_Via, Layer);
        AddList(Index, ObstaclePadCopies, sx_Pad, Layer);
        AddList(Index, ObstacleFillCopies, sx_Fill, Layer);
    });
}

// Compares exact coordinates in all four pairings, so the direction in which either track was
// drawn does not matter.
bool TracksShareEndPoint(const TTrack* A, const TTrack* B)
{
    return (A->X1 == B->X1 && A->Y1 == B->Y1) || (A->X1 == B->X2 && A->Y1 == B->Y2)
        || (A->X2 == B->X1 && A->Y2 == B->Y1) || (A->X2 == B->X2 && A->Y2 == B->Y2);
}

// Takes over the list: each piece is either deleted or moved to the result, and the caller's old
// pointer is no longer valid. The kept pieces come out in reverse order.
TTrack* ClipTrackPieces(TNet* Net, int Mode, TTrack* Pieces, const TBoxGrid* Obstacles)
{
    LoadClearanceRules();
    const double Margin = KeepAwayMargin();
    TTrack* Out = nullptr;
    while (Pieces) {
        TTrack* T = Pieces;
        Pieces = static_cast<TTrack*>(T->Next);
        if (TrackPieceDropped(Net, Mode, *T, Margin, Obstacles))
            delete T;
        else
            PushFront(T, Out);
    }
    return Out;
}

// Owns its input as ClipTrackPieces does, but tests in two passes: first the ends and middle
// without a body, then the quarter points with it. The arc's shape is thus built only for pieces
// the first pass lets through.
TArc* ClipArcPieces(int Mode, TArc* Pieces, const TBoxGrid* Obstacles)
{
    LoadClearanceRules();
    const double Margin = KeepAwayMargin();
    TArc* Out = nullptr;
    while (Pieces) {
        TArc* A = Pieces;
        Pieces = static_cast<TArc*>(A->Next);
        TRealPoint P[3];
        PointOnArcAtAngle(A->CenterX, A->CenterY, A->StartAngle, A->Radius, P[0].X, P[0].Y);
        PointOnArcAtAngle(A->CenterX, A->CenterY, A->EndAngle, A->Radius, P[1].X, P[1].Y);
        PointOnArcAtAngle(
            A->CenterX, A->CenterY, ArcMiddleAngle(A->StartAngle, A->EndAngle), A->Radius, P[2].X, P[2].Y);
        bool Drop = Mode != cm_Anywhere && MiddleOutside(P[2].X, P[2].Y);
        if (!Drop) {
            double X1, Y1, X2, Y2;
            ArcBounds(A->CenterX, A->CenterY, A->Radius, A->StartAngle, A->EndAngle, X1, Y1, X2, Y2);
            const TClearanceShape Query = QueryBox(X1, Y1, X2, Y2, Margin, A->Layer);
            Drop = PieceMeetsObstacle(nullptr, P, Query, A->Layer, TPieceBody {}, Obstacles);
            // Between its ends and middle an arc may bow towards a pad: test the quarter points, and
            // the whole piece against copper that has no surround to cut it.
            if (!Drop) {
                // A piece from 300 to 60 is unrolled to 300 to 420, which puts its quarter points
                // at 330 and 390. The third point stays the middle, since the test takes exactly
                // three.
                const double S = A->StartAngle, E = A->EndAngle < S ? A->EndAngle + 360 : A->EndAngle;
                TRealPoint Q[3] = { P[2], P[2], P[2] };
                PointOnArcAtAngle(A->CenterX, A->CenterY, S + (E - S) / 4, A->Radius, Q[0].X, Q[0].Y);
                PointOnArcAtAngle(A->CenterX, A->CenterY, S + 3 * (E - S) / 4, A->Radius, Q[1].X, Q[1].Y);
                Drop = PieceMeetsObstacle(nullptr, Q, Query, A->Layer, TPieceBody { nullptr, A }, Obstacles);
            }
        }
        if (Drop)
            delete A;
        else
            PushFront(A, Out);
    }
    return Out;
}

// Gathers both ends and every crossing, sorts them along the track and tests each stretch between
// neighbours. A track from (0,0) to (100,0) crossed at 70 and 30 gives 0, 30, 70, 100 and so three
// stretches; if an obstacle sits at 50, only the middle one goes. The track itself is left
// unchanged for the caller to free.
TTrack* SplitAndClipTrack(int Mode, const TTrack* Track, const TBoxGrid* Outline, const TBoxGrid* Obstacles)
{
    // Reused from piece to piece: a pour splits tens of thousands.
    static std::vector<TRealPoint> Points;
    Points.clear();
    Points.push_back({ double(Track->X1), double(Track->Y1) });
    const TClearanceShape Query
        = QueryBox(Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width / 2.0 + 2, Track->Layer);
    TTrack Other; // the outline track's geometry, from the index
    if (Outline)
        Outline->ForEachNear(Query, [&](const TGridItem& Item) {
            if (Item.Kind == sx_Track) {
                Other.X1 = Item.X1, Other.Y1 = Item.Y1, Other.X2 = Item.X2, Other.Y2 = Item.Y2;
                Other.Width = Item.Width;
                // Tracks that follow one another in an outline meet at their ends, where nothing
                // needs cutting. This also passes over the track's own copy when the outline is
                // cut against itself.
                if (TracksShareEndPoint(Track, &Other))
                    return true;
                TRealPoint C;
                bool Found = false;
                TrackTrackCrossing(Track, &Other, C, Found);
                if (Found)
                    Points.push_back(C);
            } else if (Item.Kind == sx_Arc) {
                TRealPoint C1, C2;
                std::int16_t N = 0;
                TrackArcCrossingPoints(static_cast<const TArc*>(Item.Prim), Track, C1, C2, N);
                if (N >= 1)
                    Points.push_back(C1);
                if (N == 2)
                    Points.push_back(C2);
            }
            return true;
        });
    Points.push_back({ double(Track->X2), double(Track->Y2) });
    // Every crossing lies on the track's centre line, so points equal along the sorting axis are one
    // point; the other axis only settles their order apart from the order the grid found them in.
    const bool ByX = std::abs(Track->X2 - Track->X1) > std::abs(Track->Y2 - Track->Y1);
    std::sort(Points.begin(), Points.end(), [ByX](const TRealPoint& A, const TRealPoint& B) {
        return ByX ? (A.X < B.X || (A.X == B.X && A.Y < B.Y)) : (A.Y < B.Y || (A.Y == B.Y && A.X < B.X));
    });
    // Most pieces of a hatch line are dropped: each is tested before it is made. From the far end back,
    // so that the kept pieces come out first to last, as clipping a list of them gives them.
    LoadClearanceRules();
    const double Margin = KeepAwayMargin();
    const TLayer Layer = GetPolygonSetup()->Layer;
    TTrack Piece;
    CopyTrackDefaults(&Piece);
    Piece.Width = GetRouterSetup()->TrackWidth;
    Piece.Layer = static_cast<TLayer>(Layer & 0x7F);
    TTrack* Kept = nullptr;
    // Points holds at least the two ends, so the unsigned index starts at 1 or more and the loop
    // stops before it could pass below zero.
    for (std::size_t I = Points.size() - 1; I >= 1; --I) {
        // Neighbouring stretches round the same shared point, so they still meet exactly after the
        // rounding.
        TCoord X1 = TCoord(std::lround(Points[I - 1].X)), Y1 = TCoord(std::lround(Points[I - 1].Y));
        TCoord X2 = TCoord(std::lround(Points[I].X)), Y2 = TCoord(std::lround(Points[I].Y));
        // Stretches shorter than the track width are skipped, as are those whose ends round to the
        // same point. With a width of 10, crossings at 30 and 36 leave no piece between them.
        if (PointDistance(X1, Y1, X2, Y2) < Piece.Width || (X1 == X2 && Y1 == Y2))
            continue;
        // Ends in the order the record would have them.
        Piece.X1 = X1, Piece.Y1 = Y1, Piece.X2 = X2, Piece.Y2 = Y2;
        if (X1 == X2 && Y1 > Y2)
            std::swap(Piece.Y1, Piece.Y2);
        if (Y1 == Y2 && X1 > X2)
            std::swap(Piece.X1, Piece.X2);
        if (!TrackPieceDropped(nullptr, Mode, Piece, Margin, Obstacles))
            AddHatchTrack(X1, Y1, X2, Y2, Layer, Kept);
    }
    return Kept;
}

TArc* SplitAndClipArc(int Mode, TArc* Arc, const TBoxGrid* Outline, const TBoxGrid* Obstacles)
{
    // The end is unrolled past 360 in the record itself, so that angles simply rise from start to
    // end. The caller must not count on Arc's end angle afterwards.
    if (Arc->EndAngle < Arc->StartAngle)
        Arc->EndAngle += 360;
    const double Start = Arc->StartAngle;
    static std::vector<double> Angles;
    Angles.clear();
    Angles.push_back(Start);
    double X1, Y1, X2, Y2;
    ArcBounds(Arc->CenterX, Arc->CenterY, Arc->Radius, Arc->StartAngle, Arc->EndAngle, X1, Y1, X2, Y2);
    // Lifts a crossing into the same unrolled range. On an arc from 300 to 60, now 300 to 420, a
    // crossing at 30 becomes 390 and sorts between the two ends.
    auto Add = [&](double A) { Angles.push_back(A < Start ? A + 360 : A); };
    if (Outline)
        Outline->ForEachNear(QueryBox(X1, Y1, X2, Y2, Arc->Width / 2.0 + 2, Arc->Layer), [&](const TGridItem& Item) {
            double A1 = 0, A2 = 0;
            std::int16_t N = 0;
            if (Item.Kind == sx_Track)
                TrackArcCrossingAngles(Arc, static_cast<const TTrack*>(Item.Prim), A1, A2, N);
            else if (Item.Kind == sx_Arc)
                ArcArcCrossingAngles(Arc, static_cast<const TArc*>(Item.Prim), A1, A2, N);
            if (N >= 1)
                Add(A1);
            if (N == 2)
                Add(A2);
            return true;
        });
    Angles.push_back(Arc->EndAngle);
    std::sort(Angles.begin(), Angles.end());
    TArc* Pieces = nullptr;
    for (std::size_t I = 1; I < Angles.size(); ++I) {
        double S = Angles[I - 1], E = Angles[I];
        // Lifted crossings can sort behind the arc's end, so the end of a piece is capped there
        // and no piece runs beyond the arc.
        if (E > Arc->EndAngle)
            E = Arc->EndAngle;
        // Brings the angles back to a single turn. From 300, 390, 420 come the pieces 300 to 30
        // and 30 to 60. An end of exactly 360 is left alone, so a full circle from 0 to 360 does
        // not collapse to 0 to 0.
        if (S >= 360)
            S -= 360, E -= 360;
        else if (E > 360)
            E -= 360;
        AddHatchArc(Arc->CenterX, Arc->CenterY, Arc->Radius, S, E, GetPolygonSetup()->Layer, Pieces);
    }
    return ClipArcPieces(Mode, Pieces, Obstacles);
}

// Replaces List with the pieces that survive; the records it held are deleted as they are split.
void PourTrackList(int Mode, TTrack*& List, const TBoxGrid* Outline, const TBoxGrid* Obstacles)
{
    TTrack* Out = nullptr;
    while (List && !AbortRequested) {
        TTrack* T = List;
        List = static_cast<TTrack*>(T->Next);
        StepProgress();
        TTrack* Pieces = SplitAndClipTrack(Mode, T, Outline, Obstacles);
        delete T;
        // Pieces are gathered in a separate list, so the loop does not come across its own results
        // and split them again.
        Out = PrependTrackList(Out, Pieces);
    }
    // After an abort the records not reached are freed with the pour's work.
    FreeTrackList(List);
    List = Out;
}

// Follows the same steps as PourTrackList: after an abort List holds the pieces made so far, and
// the arcs not yet reached are freed.
void PourArcList(int Mode, TArc*& List, const TBoxGrid* Outline, const TBoxGrid* Obstacles)
{
    TArc* Out = nullptr;
    while (List && !AbortRequested) {
        TArc* A = List;
        List = static_cast<TArc*>(A->Next);
        StepProgress();
        TArc* Pieces = SplitAndClipArc(Mode, A, Outline, Obstacles);
        delete A;
        Out = PrependArcList(Out, Pieces);
    }
    FreeArcList(List);
    List = Out;
}
