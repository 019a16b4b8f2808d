// The line-probe pass's pattern table and its two-point patterns: the straight runs (the memory pass's
// track with its detour around a pad), the U-shaped offset runs and the 45-degree jogs.
#include "autoroute/line_probe_pass.h"

#include "autoroute/memory_pass.h"
#include "autoroute/route_run.h"
#include "model/connection_ends.h"
#include "model/units.h"

#include <cmath>
#include <cstdlib>

namespace {

// Lays a connection between two ends with simple shapes, trying the plainest first. The horizontal
// and vertical forms share one body, written in U along the run and V across it, with the axis
// record turning these back into X and Y and choosing the layer. Ends come from the shared ends
// record. Offset runs and jogs are collected as a plan and then laid by one call, while straight
// runs go through the memory pass and report through the route run state.
TCoord RoundHalf(double V)
{
    return static_cast<TCoord>(std::nearbyint(V));
}

// One orientation of the straight runs: U along the line of the ends, V across it.
struct TRunAxis {
    bool Vertical;
    TLayer Layer() const { return Vertical ? RouteRunState.VerticalRouteLayer : RouteRunState.HorizontalRouteLayer; }
    TCoord X(TCoord U, TCoord V) const { return Vertical ? V : U; }
    TCoord Y(TCoord U, TCoord V) const { return Vertical ? U : V; }
    TCoord SnapUpV(TCoord V) const { return Vertical ? SnapUpToRouteGridX(V) : SnapUpToRouteGridY(V); }
    void Plan(TCoord UA, TCoord VA, TCoord UB, TCoord VB) const
    {
        PlanProbeTrack(X(UA, VA), Y(UA, VA), X(UB, VB), Y(UB, VB), Layer());
    }
};

// The memory pass's straight track with its detour around a pad.
void LayStraightRun(bool Vertical, TCoord U1, TCoord V1, TCoord U2, TCoord V2, TCoord Offset)
{
    if (Vertical)
        LayMemoryTrackV(V1, U1, V2, U2, Offset);
    else
        LayMemoryTrackH(U1, V1, U2, V2, Offset);
}

void TryOffsetRun(const TRunAxis& A, TCoord U1, TCoord V1, TCoord U2, TCoord V2, TCoord E)
{
    // One side is tried, then the other, each with a fresh plan so that pieces of the failed side
    // are not carried over. For ends (0,0) and (100,0) with E = 20, the long run lies at Y = 20
    // with a leg down to each end, then at Y = -20.
    for (const TCoord D : { E, -E }) {
        BeginProbePlan();
        A.Plan(U1, V1 + D, U2, V2 + D);
        A.Plan(U1, V1, U1, V1 + D);
        A.Plan(U2, V2, U2, V2 + D);
        if (LayProbePlan())
            return;
    }
}

void TryStraightRun(bool Vertical)
{
    const TRunAxis A { Vertical };
    const TConnectionEnds& E = ConnectionEnds;
    const TCoord U1 = Vertical ? E.Y1 : E.X1, U2 = Vertical ? E.Y2 : E.X2;
    const TCoord V1 = Vertical ? E.X1 : E.Y1, V2 = Vertical ? E.X2 : E.Y2;
    const TLayer L = A.Layer();
    // Only ends exactly in line and apart qualify, and the run's layer must suit both of them.
    if (V1 != V2 || U1 == U2 || !AreLayersCompatible(L, E.Layer1) || !AreLayersCompatible(L, E.Layer2))
        return;
    const auto Li = static_cast<std::size_t>(L);
    const TCoord S1 = Vertical ? E.End1XSize[Li] : E.End1YSize[Li];
    const TCoord S2 = Vertical ? E.End2XSize[Li] : E.End2YSize[Li];
    const TCoord Small = std::min(S1, S2), Large = std::max(S1, S2);
    // Half the pad's size across the run plus the clearance, raised to the routing grid. With a
    // clearance of 10 and a grid of 25, pads of 40 and 100 give offsets of 50 and 75.
    const auto OffsetFor = [&](TCoord Size) { return A.SnapUpV(RoundHalf(Size / 2.0) + PadClearanceDistance()); };
    TCoord Offset = OffsetFor(Small);
    // Offset is captured by reference, so the second call works with the larger pad's value.
    const auto Both = [&] {
        LayStraightRun(Vertical, U1, V1, U2, V2, Offset);
        if (!RouteRunState.RouteTrackLaid)
            LayStraightRun(Vertical, U1, V1, U2, V2, -Offset);
    };
    Both();
    if (!RouteRunState.RouteTrackLaid && Small != Large) {
        Offset = OffsetFor(Large);
        Both();
    }
    // The last resort uses the larger pad's offset, since Offset holds that value by now, or both
    // pads are equal.
    if (!RouteRunState.RouteTrackLaid)
        TryOffsetRun(A, U1, V1, U2, V2, std::abs(Offset));
}

void TryDiagonalJog(bool Vertical)
{
    const TRunAxis A { Vertical };
    TConnectionEnds& E = ConnectionEnds;
    // U must ascend for the midpoint arithmetic below. The swap changes the shared ends record and
    // stays in force after return, so the coordinates are read only after it.
    if ((Vertical ? E.Y1 > E.Y2 : E.X1 > E.X2))
        SwapRouteEnds();
    const TCoord U1 = Vertical ? E.Y1 : E.X1, U2 = Vertical ? E.Y2 : E.X2;
    const TCoord V1 = Vertical ? E.X1 : E.Y1, V2 = Vertical ? E.X2 : E.Y2;
    const TLayer L = A.Layer();
    const TCoord Near = MilToUnits(100);
    // The ends may differ by at most 100 mil across and must be more than that apart along the
    // run, so the diagonal always fits between them.
    if (std::abs(V1 - V2) > Near || std::abs(U1 - U2) <= Near || !AreLayersCompatible(L, E.Layer1)
        || !AreLayersCompatible(L, E.Layer2))
        return;
    const TCoord DV = std::abs(V2 - V1);
    // The diagonal is centred between the ends and covers as much U as V, which makes it 45
    // degrees. For U from 0 to 400 and V from 0 to 60, it runs from U = 170 to U = 230.
    const TCoord UA = U1 + RoundHalf((U2 - U1) / 2.0) - RoundHalf(DV / 2.0);
    const TCoord UB = UA + DV;
    BeginProbePlan();
    A.Plan(U1, V1, UA, V1);
    A.Plan(UA, V1, UB, V2);
    A.Plan(UB, V2, U2, V2);
    LayProbePlan();
}

} // namespace

void TryStraightRunH()
{
    TryStraightRun(false);
}

void TryStraightRunV()
{
    TryStraightRun(true);
}

void TryOffsetRunH(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset)
{
    TryOffsetRun(TRunAxis { false }, X1, Y1, X2, Y2, Offset);
}

void TryOffsetRunV(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset)
{
    // U is Y for a vertical run, so each coordinate pair is passed swapped.
    TryOffsetRun(TRunAxis { true }, Y1, X1, Y2, X2, Offset);
}

void TryDiagonalJogH()
{
    TryDiagonalJog(false);
}

void TryDiagonalJogV()
{
    TryDiagonalJog(true);
}

std::array<void (*)(), LineProbePatternCount> LineProbePatternTable()
{
    // The offset runs are not listed because they need arguments; the straight runs call the
    // shared body themselves.
    return { TryStraightRunH, TryStraightRunV, TryDiagonalJogH, TryDiagonalJogV, TryProbeJogH, TryProbeJogV, TryLProbes,
        TryZProbes, TryUProbes };
}
