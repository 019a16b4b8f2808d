/*
 * Turns a closed pour outline into track and arc records: hatch lines clipped to the outline, and
 * pieces along its boundary. BuildHatchLists first reduces the points to normalized edges in Gen,
 * then runs scanlines across them, pairs the sorted crossings into segments and links the new
 * records into the caller's lists. The edges stay in Gen afterwards, and IsPointInOutline and
 * OutlineEdges answer from them, so both speak of the outline built last. Because that state is
 * shared, one outline must be finished with before the next is built.
 */
#include "pour/hatch_generator.h"

#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "netlist/status_walks.h"
#include "pour/pour_geometry.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

namespace {

// Far end of the horizontal search lines, and the starting value when looking for the smallest
// coordinates.
constexpr TCoord BoardMax = 999'990'000;

// A place where a scanline meets an edge. Code is 0 inside the edge; at an end of it, the code
// tells on which side of the line the edge lies, which ResolveCrossings uses to settle corners.
struct TCrossing {
    TCoord Value = 0;
    std::int16_t Code = 0;
};

struct THatchGenerator {
    std::vector<TOutlineEdge> Edges;
    // Vertical travel of the last edge that is not level, which is the direction in which the walk
    // arrives at the first edge.
    TCoord LastTravel = 0;
    TCoord XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

THatchGenerator Gen;

bool SamePoint(TCoord AX, TCoord AY, TCoord BX, TCoord BY)
{
    return AX == BX && AY == BY;
}

// Stores the ends in a fixed order, verticals bottom to top and others left to right, so a walk
// from (10,0) to (0,5) is kept as (0,5) to (10,0). The walking direction is lost here and
// BuildOutlineEdges restores it through ef_Reversed.
TOutlineEdge MakeEdge(TOutlinePoint A, TOutlinePoint B, TArc* Arc)
{
    TOutlineEdge E;
    E.Arc = Arc;
    if (A.X == B.X) {
        if (A.Y > B.Y)
            std::swap(A, B);
        E.Kind = ek_Vertical;
    } else {
        if (A.X > B.X)
            std::swap(A, B);
        E.Kind = A.Y == B.Y ? ek_Horizontal : ek_Sloped;
    }
    E.X1 = A.X, E.Y1 = A.Y, E.X2 = B.X, E.Y2 = B.Y;
    return E;
}

// Makes edges between neighbouring points only and adds none from the last point back to the
// first, so Points must repeat its first point at the end for a closed outline.
void BuildOutlineEdges(const std::vector<TOutlinePoint>& Points, const std::vector<TArc*>& EdgeArcs)
{
    auto& Edges = Gen.Edges;
    Edges.clear();
    for (std::size_t I = 0; I + 1 < Points.size(); ++I) {
        const TOutlinePoint A = Points[I], B = Points[I + 1];
        TArc* Arc = I + 1 < EdgeArcs.size() ? EdgeArcs[I + 1] : nullptr;
        // Repeated points would give an edge without length or direction.
        if (SamePoint(A.X, A.Y, B.X, B.Y))
            continue;
        TOutlineEdge* Last = Edges.empty() ? nullptr : &Edges.back();
        // Collinear straight runs along an axis become one edge; an arc edge keeps its own record.
        const bool Mergeable = Last && !Arc && !Last->Arc;
        if (Mergeable && A.Y == B.Y && A.X != B.X && Last->Kind == ek_Horizontal && Last->Y1 == A.Y) {
            if (A.X < B.X)
                Last->X2 = B.X;
            else
                Last->X1 = B.X;
            if (Last->X1 > Last->X2) {
                std::swap(Last->X1, Last->X2);
                std::swap(Last->Y1, Last->Y2);
            }
            continue;
        }
        if (Mergeable && A.X == B.X && Last->Kind == ek_Vertical && Last->X1 == A.X) {
            if (A.Y > B.Y)
                Last->Y1 = B.Y;
            else
                Last->Y2 = B.Y;
            if (Last->Y1 > Last->Y2)
                std::swap(Last->Y1, Last->Y2);
            continue;
        }
        Edges.push_back(MakeEdge(A, B, Arc));
    }
    // Walking order and vertical travel.
    Gen.LastTravel = 0;
    if (Edges.empty())
        return;
    const TOutlineEdge& Back = Edges.back();
    TOutlineEdge& First = Edges.front();
    TCoord CX, CY;
    // The walk starts at the end of the first edge that the last edge touches. For a square (0,0),
    // (10,0), (10,10), (0,10), (0,0) the last edge touches (0,0), so the first runs forward and
    // CX, CY becomes (10,0).
    if (SamePoint(Back.X1, Back.Y1, First.X1, First.Y1) || SamePoint(Back.X2, Back.Y2, First.X1, First.Y1)) {
        First.Travel = First.Y2 - First.Y1;
        CX = First.X2, CY = First.Y2;
    } else {
        First.Flags |= ef_Reversed;
        First.Travel = First.Y1 - First.Y2;
        CX = First.X1, CY = First.Y1;
    }
    for (std::size_t I = 1; I < Edges.size(); ++I) {
        TOutlineEdge& E = Edges[I];
        // CX, CY is where the previous edge ended. In the same square the right side starts there
        // and travels +10; the left side is stored from (0,0) but entered at (0,10), so it is
        // reversed and travels -10, which also becomes LastTravel.
        if (SamePoint(E.X1, E.Y1, CX, CY)) {
            E.Travel = E.Y2 - E.Y1;
            CX = E.X2, CY = E.Y2;
        } else {
            E.Flags |= ef_Reversed;
            E.Travel = E.Y1 - E.Y2;
            CX = E.X1, CY = E.Y1;
        }
    }
    for (TOutlineEdge& E : Edges) {
        if (E.Kind == ek_Horizontal)
            E.Travel = 0;
        if (E.Travel != 0)
            Gen.LastTravel = E.Travel;
    }
}

void ComputeOutlineExtents()
{
    // The starting values presume coordinates from 0 to BoardMax. With no edges the minima stay
    // above the maxima, and BuildHatchLists then skips the hatch.
    Gen.XMin = Gen.YMin = BoardMax;
    Gen.XMax = Gen.YMax = 0;
    for (const TOutlineEdge& E : Gen.Edges) {
        // X1 is never right of X2, so one end is enough for each X limit; a sloped edge may fall,
        // so Y needs both ends.
        Gen.XMin = std::min(Gen.XMin, E.X1);
        Gen.XMax = std::max(Gen.XMax, E.X2);
        Gen.YMin = std::min({ Gen.YMin, E.Y1, E.Y2 });
        Gen.YMax = std::max({ Gen.YMax, E.Y1, E.Y2 });
    }
}

// Moves the second end of every edge of Kind one unit (up for rows, right for columns) together with
// the end of the first other edge that met it there, so that no edge runs along a scanline.
void NudgeEdges(TEdgeKind Kind, bool Rows)
{
    auto& Edges = Gen.Edges;
    for (std::size_t I = 0; I < Edges.size(); ++I) {
        TOutlineEdge& E = Edges[I];
        if (E.Kind != Kind)
            continue;
        // The neighbour still holds the old corner, so its place must be kept before the edge is
        // moved. A level edge (0,0) to (10,0) becomes (0,0) to (10,1), and the edge that met it at
        // (10,0) now meets it at (10,1), keeping the outline closed.
        const TCoord OX = E.X2, OY = E.Y2;
        (Rows ? E.Y2 : E.X2) += 1;
        E.Flags |= ef_Nudged;
        for (std::size_t J = 0; J < Edges.size(); ++J) {
            if (J == I)
                continue;
            TOutlineEdge& N = Edges[J];
            if (SamePoint(N.X1, N.Y1, OX, OY)) {
                (Rows ? N.Y1 : N.X1) += 1;
                break;
            }
            if (SamePoint(N.X2, N.Y2, OX, OY)) {
                (Rows ? N.Y2 : N.X2) += 1;
                break;
            }
        }
    }
}

// Gives a sloped edge's end its code. For a row, 2 and 3 mark an upper end, with the edge below
// the line, and 1 and 5 a lower end. For a column, 2 and 5 mark the left end, with the edge to the
// right, and 1 and 3 the right end.
std::int16_t EndCode(double M, bool FirstEnd)
{
    if (M < 0)
        return FirstEnd ? 2 : 1;
    return FirstEnd ? 5 : 3;
}

TCoord RoundCoord(double V)
{
    return static_cast<TCoord>(std::lround(V));
}

TCoord TruncCoord(double V)
{
    return static_cast<TCoord>(std::trunc(V));
}

// Collects the crossings of the row at Y in edge order, unsorted. Both ends of an edge count, so a
// row through a corner gets one crossing from each of the two edges there, and ResolveCrossings
// must reduce them.
void FindRowCrossings(TCoord Y, std::vector<TCrossing>& Out)
{
    Out.clear();
    for (const TOutlineEdge& E : Gen.Edges) {
        if (Y < std::min(E.Y1, E.Y2) || Y > std::max(E.Y1, E.Y2))
            continue;
        TCrossing C;
        if (E.X1 == E.X2) {
            C.Value = E.X1;
            // The top end gets 11, the edge lying below the row, and the bottom end 7, the edge
            // lying above it.
            C.Code = Y == std::max(E.Y1, E.Y2) ? 11 : Y == std::min(E.Y1, E.Y2) ? 7 : 0;
            // Between its ends an arc edge is crossed on the curve, not on the chord; the chord
            // value stays only if no crossing is found. At an end the corner itself is used, so
            // that it equals the neighbour's value exactly.
            if (E.Arc && !C.Code) {
                TRealPoint P1, P2;
                std::int16_t N = 0;
                ArcSegmentCrossings(
                    ArcGeometryOf(E.Arc), TRealSegment { 0, double(Y), double(BoardMax), double(Y) }, P1, P2, N);
                if (N)
                    C.Value = RoundCoord(P1.X);
            }
            Out.push_back(C);
            continue;
        }
        const double M = double(E.Y1 - E.Y2) / double(E.X1 - E.X2);
        if (Y == E.Y1) {
            C.Value = E.X1;
            C.Code = EndCode(M, true);
        } else if (Y == E.Y2) {
            C.Value = E.X2;
            C.Code = EndCode(M, false);
        } else {
            // Y lies strictly between the ends here, so the slope M is not zero. For an edge (0,0)
            // to (10,20), M is 2 and row 10 gives 10 + (10 - 20) / 2 = 5.
            C.Value = TruncCoord(E.X2 + (Y - E.Y2) / M);
            if (E.Arc) {
                TRealPoint P1, P2;
                std::int16_t N = 0;
                ArcSegmentCrossings(
                    ArcGeometryOf(E.Arc), TRealSegment { 0, double(Y), double(BoardMax), double(Y) }, P1, P2, N);
                if (N)
                    C.Value = RoundCoord(P1.X);
            }
        }
        Out.push_back(C);
    }
}

// The counterpart of FindRowCrossings for a column at X, with Y values as the crossings; it relies
// on X1 not being right of X2.
void FindColumnCrossings(TCoord X, std::vector<TCrossing>& Out)
{
    Out.clear();
    for (const TOutlineEdge& E : Gen.Edges) {
        if (X < E.X1 || X > E.X2)
            continue;
        TCrossing C;
        if (E.Y1 == E.Y2) {
            C.Value = E.Y1;
            // The left end gets 11, the edge lying right of the column, and the right end 7, the
            // edge lying left of it.
            C.Code = X == E.X1 ? 11 : X == E.X2 ? 7 : 0;
            if (E.Arc && !C.Code) {
                TRealPoint P1, P2;
                std::int16_t N = 0;
                // Two radii above and below the centre reach past the whole circle, so the search
                // line cannot stop short of the curve.
                const double R = E.Arc->Radius;
                ArcSegmentCrossings(ArcGeometryOf(E.Arc),
                    TRealSegment { double(X), E.Arc->CenterY - 2 * R, double(X), E.Arc->CenterY + 2 * R }, P1, P2, N);
                if (N)
                    C.Value = RoundCoord(P1.Y);
            }
            Out.push_back(C);
            continue;
        }
        if (E.X1 == E.X2)
            continue; // a vertical edge that was not nudged lies on no column but its own
        const double M = double(E.Y1 - E.Y2) / double(E.X1 - E.X2);
        if (X == E.X1) {
            C.Value = E.Y1;
            C.Code = EndCode(M, true);
        } else if (X == E.X2) {
            C.Value = E.Y2;
            C.Code = EndCode(M, false);
        } else {
            C.Value = TruncCoord(M * (X - E.X2) + E.Y2);
            if (E.Arc) {
                TRealPoint P1, P2;
                std::int16_t N = 0;
                const double R = E.Arc->Radius;
                ArcSegmentCrossings(ArcGeometryOf(E.Arc),
                    TRealSegment { double(X), E.Arc->CenterY - 2 * R, double(X), E.Arc->CenterY + 2 * R }, P1, P2, N);
                if (N)
                    C.Value = RoundCoord(P1.Y);
            }
        }
        Out.push_back(C);
    }
}

bool InSet(int P, std::initializer_list<int> Set)
{
    return std::find(Set.begin(), Set.end(), P) != Set.end();
}

// One crossing where the outline passes through the line, none where it only touches it.
void ResolveCrossings(std::vector<TCrossing>& C, bool Rows)
{
    bool Merged = false;
    std::size_t I = 0;
    while (I + 1 < C.size()) {
        if (C[I + 1].Value == C[I].Value) {
            // The end codes are 1 and primes, so a product names its pair. For rows, 2, 3 and 11
            // lie below the line and 1, 5 and 7 above: 2 * 3 = 6 is a peak that only touches, 3 *
            // 5 = 15 passes through. For columns, 2, 5 and 11 lie right and 1, 3 and 7 left, which
            // is why the sets differ.
            const int P = C[I].Code * C[I + 1].Code;
            const bool Turning = Rows ? InSet(P, { 1, 4, 5, 6, 7, 9, 22, 25, 33, 35 })
                                      : InSet(P, { 1, 3, 4, 7, 9, 10, 21, 22, 25, 55 });
            const bool Passing
                = Rows ? InSet(P, { 2, 3, 10, 11, 14, 15, 21, 55, 77 }) : InSet(P, { 2, 5, 6, 11, 14, 15, 33, 35, 77 });
            if (Turning)
                C[I].Code = 0;
            else if (Passing)
                C[I].Code = 1;
            C.erase(C.begin() + std::ptrdiff_t(I + 1));
            if (Merged)
                C[I].Code = 0;
            Merged = true;
        } else {
            // A crossing that met no other at its place is kept. A merged one is kept or dropped
            // by the code the merge left, so the two edges of a touching corner vanish together.
            if (!Merged)
                C[I].Code = 1;
            if (C[I].Code == 0)
                C.erase(C.begin() + std::ptrdiff_t(I));
            else
                ++I;
            Merged = false;
        }
    }
    // The loop never settles the last place, so it is kept even when it is a mere touch. With 10,
    // 50 and a touch at 80, the callers pair 10 with 50 and leave 80 without a partner.
    if (!C.empty())
        C.back().Code = 1;
}

void BuildHorizontalHatch(TCoord Grid, TLayer Layer, TTrack*& List)
{
    // The nudged edges serve only this scan. The true ones go back at the end, since the vertical
    // hatch, the boundary pieces and IsPointInOutline need the unmoved corners.
    const std::vector<TOutlineEdge> Saved = Gen.Edges;
    NudgeEdges(ek_Horizontal, true);
    TCoord Top = SnapDownToGrid(Gen.YMax, Grid);
    TCoord Bottom = SnapUpToGrid(Gen.YMin, Grid);
    // No line is laid on the top or bottom limit itself. With limits 0 and 1000 and a grid of 250
    // the rows are 750, 500 and 250. An outline lying between two grid lines leaves Top below
    // Bottom, and the loop does not run.
    if (Top == Gen.YMax)
        Top = SnapDownToGrid(Top - Grid, Grid);
    if (Bottom == Gen.YMin)
        Bottom = SnapUpToGrid(Bottom + Grid, Grid);
    BeginProgress("Building Horizontal Track List", false);
    SetProgressTotal(static_cast<std::int32_t>((Gen.YMax - Gen.YMin) / Grid));
    std::vector<TCrossing> C;
    for (TCoord Y = Top; Y >= Bottom; Y -= Grid) {
        StepProgress();
        FindRowCrossings(Y, C);
        std::stable_sort(C.begin(), C.end(), [](const TCrossing& A, const TCrossing& B) { return A.Value < B.Value; });
        ResolveCrossings(C, true);
        // Crossings 10, 40, 60, 90 give the segments 10 to 40 and 60 to 90; the gap between lies
        // outside the outline.
        for (std::size_t K = 0; K + 1 < C.size(); K += 2)
            AddHatchSegment(C[K].Value, Y, C[K + 1].Value, Y, Layer, List);
    }
    Gen.Edges = Saved;
    EndProgress();
}

// Works as BuildHorizontalHatch does, with columns from left to right, and likewise puts the saved
// edges back.
void BuildVerticalHatch(TCoord Grid, TLayer Layer, TTrack*& List)
{
    const std::vector<TOutlineEdge> Saved = Gen.Edges;
    NudgeEdges(ek_Vertical, false);
    TCoord Left = SnapUpToGrid(Gen.XMin, Grid);
    TCoord Right = SnapDownToGrid(Gen.XMax, Grid);
    if (Left == Gen.XMin)
        Left = SnapUpToGrid(Left + Grid, Grid);
    if (Right == Gen.XMax)
        Right = SnapDownToGrid(Right - Grid, Grid);
    BeginProgress("Building Vertical Track List", false);
    SetProgressTotal(static_cast<std::int32_t>((Gen.XMax - Gen.XMin) / Grid));
    std::vector<TCrossing> C;
    for (TCoord X = Left; X <= Right; X += Grid) {
        StepProgress();
        FindColumnCrossings(X, C);
        // Crossings run from the top down here; AddHatchSegment swaps the ends so that the tracks
        // still run upward.
        std::stable_sort(C.begin(), C.end(), [](const TCrossing& A, const TCrossing& B) { return A.Value > B.Value; });
        ResolveCrossings(C, false);
        for (std::size_t K = 0; K + 1 < C.size(); K += 2)
            AddHatchSegment(X, C[K].Value, X, C[K + 1].Value, Layer, List);
    }
    Gen.Edges = Saved;
    EndProgress();
}

// Takes arcs from their own records with their full angles, and straight edges from the stored
// ends. Pieces shorter than the track width are left out by the Add functions.
void BuildBoundaryPieces(TLayer Layer, TArc*& Arcs, TTrack*& Tracks)
{
    for (const TOutlineEdge& E : Gen.Edges) {
        if (!E.Arc)
            AddHatchTrack(E.X1, E.Y1, E.X2, E.Y2, Layer, Tracks);
        else
            AddHatchArc(E.Arc->CenterX, E.Arc->CenterY, E.Arc->Radius, E.Arc->StartAngle, E.Arc->EndAngle, Layer, Arcs);
    }
}

} // namespace

TCoord SnapUpToGrid(TCoord V, TCoord Grid)
{
    if (Grid <= 0)
        return V;
    // Division truncates toward zero, which already rounds negative values up, so only the others
    // need Grid - 1 added. On a grid of 100, 260 becomes 300 and -260 becomes -200.
    const std::int64_t Q = (std::int64_t(V) + (V >= 0 ? Grid - 1 : 0)) / Grid;
    return static_cast<TCoord>(Q * Grid);
}

TCoord SnapDownToGrid(TCoord V, TCoord Grid)
{
    if (Grid <= 0)
        return V;
    // The mirror case: truncation already rounds positive values down, so only negative ones are
    // shifted. On a grid of 100, 260 becomes 200 and -260 becomes -300.
    const std::int64_t Q = (std::int64_t(V) - (V < 0 ? Grid - 1 : 0)) / Grid;
    return static_cast<TCoord>(Q * Grid);
}

// The four list heads are overwritten without looking at what they held. False means an abort was
// requested; the lists still hold whatever was built.
bool BuildHatchLists(const std::vector<TOutlinePoint>& Points, const std::vector<TArc*>& EdgeArcs, TLayer Layer,
    TCoord GridSize, TCoord TrackWidth, bool Vertical, bool Horizontal, TArc*& Boundary, TTrack*& BoundaryLines,
    TTrack*& HorizontalLines, TTrack*& VerticalLines)
{
    // The width is not passed down: AddHatchTrack and AddHatchArc read it from GetRouterSetup, so
    // this object has to exist before the first piece is made and last until the final one.
    const TLentRouterSetup Lent(TrackWidth, GridSize);
    // Comes before any piece is made, because new pieces get the status ps_Visited.
    ClearAllVisitedFlags();
    BuildOutlineEdges(Points, EdgeArcs);
    ComputeOutlineExtents();
    Boundary = nullptr;
    BoundaryLines = HorizontalLines = VerticalLines = nullptr;
    // A grid of zero or less would never step past a line: no hatch then.
    if (GridSize > 0 && !Gen.Edges.empty()) {
        if (Vertical)
            BuildVerticalHatch(GridSize, Layer, VerticalLines);
        if (Horizontal)
            BuildHorizontalHatch(GridSize, Layer, HorizontalLines);
    }
    BuildBoundaryPieces(Layer, Boundary, BoundaryLines);
    return !AbortRequested;
}

// Counts the edges crossed on the way from the left to the point; an odd count means inside. A
// point less than one unit from a straight edge, or on an arc within that tolerance, is inside at
// once. With no edges the answer is false.
bool IsPointInOutline(TCoord X, TCoord Y)
{
    int Count = 0;
    // Starts with the travel that leads into the first edge, so a corner at the start of the list
    // is judged like the others.
    TCoord Prev = Gen.LastTravel;
    for (const TOutlineEdge& E : Gen.Edges) {
        bool Hit = false;
        if (!E.Arc) {
            if (PointSegmentDistance(X, Y, E.X1, E.Y1, E.X2, E.Y2) < 1.0)
                return true;
            TRealPoint P;
            if (IntersectSegments(-100, Y, X, Y, E.X1, E.Y1, E.X2, E.Y2, true, P))
                Hit = true;
        } else {
            if (IsPointOnArcCurve(X, Y, E.Arc, 1.0))
                return true;
            TRealPoint P1, P2;
            std::int16_t N = 0;
            ArcSegmentCrossings(
                ArcGeometryOf(E.Arc), TRealSegment { -100.0, double(Y), double(BoardMax), double(Y) }, P1, P2, N);
            // Of a curved edge that meets the line twice, the crossing left of the point counts.
            for (int K = 0; K < N && !Hit; ++K) {
                const TRealPoint& P = K ? P2 : P1;
                if (std::lround(P.X) <= X)
                    Hit = true;
            }
        }
        if (Hit) {
            if (Y == E.Y1 || Y == E.Y2) {
                const TCoord BeginY = (E.Flags & ef_Reversed) ? E.Y2 : E.Y1;
                // At a corner only the edge that begins there may count, and only if the walk
                // keeps its vertical direction. Travel +5 followed by +7 counts once; +5 followed
                // by -5 is a peak and counts not at all. Level edges are passed over, and Prev
                // keeps the direction from before them.
                if (E.Travel != 0 && Y == BeginY && E.Y1 != E.Y2 && (Prev > 0) == (E.Travel > 0))
                    ++Count;
            } else {
                ++Count;
            }
        }
        if (E.Travel != 0)
            Prev = E.Travel;
    }
    return Count % 2 == 1;
}

// Derives the rounded end points from centre, radius and angles, so it has to run after those are
// set.
void SetPourArcEnds(TArc* A)
{
    // The angles stay as given: a full ring keeps its 0 to 360.
    double X, Y;
    PointAtAngle(A->CenterX, A->CenterY, A->StartAngle, A->Radius, X, Y);
    A->StartX = RoundCoord(X), A->StartY = RoundCoord(Y);
    PointAtAngle(A->CenterX, A->CenterY, A->EndAngle, A->Radius, X, Y);
    A->EndX = RoundCoord(X), A->EndY = RoundCoord(Y);
}

// Hands out the shared vector itself, not a copy; the next BuildHatchLists changes its contents.
const std::vector<TOutlineEdge>& OutlineEdges()
{
    return Gen.Edges;
}

// Puts the new track at the head of List, so the list runs in reverse order of creation. Returns
// null and leaves List alone when the piece is shorter than the track width or no record could be
// made: at width 10 a length of 9 is dropped and 10 is kept.
TTrack* AddHatchTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer, TTrack*& List)
{
    const TCoord Width = GetRouterSetup()->TrackWidth;
    if (PointDistance(X1, Y1, X2, Y2) < Width)
        return nullptr;
    TTrack R;
    // The defaults go in first so that the fields set below win over them.
    CopyTrackDefaults(&R);
    R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2;
    R.Width = Width;
    R.Layer = Layer;
    TTrack* T = NewTrack(R);
    if (!T)
        return nullptr;
    T->Prev = nullptr;
    T->Next = List;
    if (List)
        List->Prev = T;
    List = T;
    T->Status = ps_Visited;
    T->PlacedMark = 0;
    return T;
}

// Puts the ends in order, left to right or, for a vertical, bottom to top, whatever order the
// crossings came in.
void AddHatchSegment(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer, TTrack*& List)
{
    if (X1 == X2) {
        if (Y1 > Y2)
            std::swap(Y1, Y2);
    } else if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    AddHatchTrack(X1, Y1, X2, Y2, Layer, List);
}

TArc* AddHatchArc(
    TCoord CenterX, TCoord CenterY, TCoord Radius, double StartAngle, double EndAngle, TLayer Layer, TArc*& List)
{
    const TCoord Width = GetRouterSetup()->TrackWidth;
    // An arc that passes through 0 degrees has its end raised by a full turn: 350 to 10 is
    // measured as 350 to 370, a sweep of 20 degrees, about 349 units long at radius 1000. E serves
    // only this length; the record keeps EndAngle as given.
    const double E = StartAngle > EndAngle ? EndAngle + 360 : EndAngle;
    const double Length = std::fabs(E - StartAngle) * M_PI / 180.0 * Radius;
    // The same rule as for tracks: a piece exactly as long as the width stays. Equal start and end
    // angles give length 0, while a ring from 0 to 360 counts in full.
    if (Width > Length)
        return nullptr;
    TArc R;
    CopyArcDefaults(&R);
    R.CenterX = CenterX, R.CenterY = CenterY, R.Radius = Radius;
    R.StartAngle = StartAngle, R.EndAngle = EndAngle;
    R.Width = Width;
    R.Layer = Layer;
    TArc* A = NewArc(R);
    if (!A)
        return nullptr;
    SetPourArcEnds(A);
    A->Prev = nullptr;
    A->Next = List;
    if (List)
        List->Prev = A;
    List = A;
    A->Status = ps_Visited;
    return A;
}
