// The two-point patterns of the line-probe pass.
#include "autoroute/line_probe_patterns.h"

#include "autoroute/memory_pass.h"
#include "autoroute/route_run.h"
#include "model/connection_ends.h"
#include "model/units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Routes a two-point connection with a few fixed shapes, taken from the shared ConnectionEnds
// record and the run's horizontal and vertical route layers. A straight run first asks the
// memory-track routines for a line at an offset derived from the pad sizes, watching
// RouteTrackLaid after each try, and falls back to a U-shaped run beside the line. A jog joins two
// nearly aligned ends by two straight pieces with a 45-degree piece between them. One Vertical
// flag selects the axis, so the H and V entry points share the same bodies.
constexpr double JogLimitMil = 100;

// Nearest, a half to the even neighbour.
TCoord RoundEven(double V)
{
    // Half to even needs the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<TCoord>(std::nearbyint(V));
}

bool Suits(TLayer End, TLayer Layer)
{
    return End == MultiLayer || End == Layer;
}

bool BothSuit(TLayer Layer)
{
    return Suits(ConnectionEnds.Layer1, Layer) && Suits(ConnectionEnds.Layer2, Layer);
}

// Segments tested in order on Layer, stopping at the first blocked one; laid in the same order only
// when every one is clear.
struct TSegment {
    TCoord X1, Y1, X2, Y2;
};
template <std::size_t N>
bool LayWhenAllClear(const TSegment (&Pieces)[N], TLayer Layer)
{
    // Testing and laying are separate loops, so a block on the last piece leaves no stub of the
    // earlier ones behind.
    for (const TSegment& S : Pieces)
        if (!IsRouteSegmentClear(S.X1, S.Y1, S.X2, S.Y2, Layer, false))
            return false;
    for (const TSegment& S : Pieces)
        CreateRouterTrack(S.X1, S.Y1, S.X2, S.Y2, Layer);
    return true;
}

void TryStraightRun(bool Vertical)
{
    const TConnectionEnds& E = ConnectionEnds;
    const TLayer Layer = Vertical ? RouteRunState.VerticalRouteLayer : RouteRunState.HorizontalRouteLayer;
    const bool OnLine = Vertical ? (E.X1 == E.X2 && E.Y1 != E.Y2) : (E.Y1 == E.Y2 && E.X1 != E.X2);
    if (!OnLine || !BothSuit(Layer))
        return;
    const auto L = static_cast<std::size_t>(Layer);
    const TCoord S1 = Vertical ? E.End1XSize[L] : E.End1YSize[L];
    const TCoord S2 = Vertical ? E.End2XSize[L] : E.End2YSize[L];
    const TCoord Small = std::min(S1, S2), Large = std::max(S1, S2);
    const auto OffsetFor = [Vertical](TCoord Size) {
        // Half the pad plus the clearance, snapped up: a size of 60 with a clearance of 10 gives
        // 40 before snapping.
        const TCoord Raw = RoundEven(Size / 2.0) + PadClearanceDistance();
        return Vertical ? SnapUpToRouteGridX(Raw) : SnapUpToRouteGridY(Raw);
    };
    const auto Lay = [&](TCoord Offset) {
        for (const TCoord D : { Offset, -Offset }) {
            if (Vertical)
                LayMemoryTrackV(E.X1, E.Y1, E.X2, E.Y2, D);
            else
                LayMemoryTrackH(E.X1, E.Y1, E.X2, E.Y2, D);
            if (RouteRunState.RouteTrackLaid)
                return;
        }
    };
    TCoord Offset = OffsetFor(Small);
    Lay(Offset);
    // The larger pad's offset is worth a try only when it differs from the smaller one's.
    if (!RouteRunState.RouteTrackLaid && Small != Large) {
        Offset = OffsetFor(Large);
        Lay(Offset);
    }
    if (RouteRunState.RouteTrackLaid)
        return;
    // Offset holds the last distance tried, the larger pad's when the sizes differ.
    if (Vertical)
        TryOffsetRunV(E.X1, E.Y1, E.X2, E.Y2, std::abs(Offset));
    else
        TryOffsetRunH(E.X1, E.Y1, E.X2, E.Y2, std::abs(Offset));
}

void TryDiagonalJog(bool Vertical)
{
    const TConnectionEnds& E = ConnectionEnds;
    // Puts the lower coordinate first, as the midpoint sums below expect. E is a reference and so
    // follows the swap, which stays in force even if no jog is laid.
    if (Vertical ? E.Y1 > E.Y2 : E.X1 > E.X2)
        SwapRouteEnds();
    const TLayer Layer = Vertical ? RouteRunState.VerticalRouteLayer : RouteRunState.HorizontalRouteLayer;
    const std::int64_t Across = std::llabs(Vertical ? std::int64_t(E.X1) - E.X2 : std::int64_t(E.Y1) - E.Y2);
    const std::int64_t Along = std::llabs(Vertical ? std::int64_t(E.Y1) - E.Y2 : std::int64_t(E.X1) - E.X2);
    const TCoord Limit = MilToUnits(JogLimitMil);
    // Across <= limit < Along guarantees that a diagonal as long as it is wide fits between the
    // ends.
    if (Across > Limit || Along <= Limit || !BothSuit(Layer))
        return;
    const TCoord D = static_cast<TCoord>(Across);
    if (Vertical) {
        // Centres the diagonal: Y1 = 0, Y2 = 1000 and D = 60 give YA = 470 and YB = 530. It rises
        // by exactly the sideways distance, hence 45 degrees.
        const TCoord YA = E.Y1 + RoundEven((E.Y2 - E.Y1) / 2.0) - RoundEven(D / 2.0), YB = YA + D;
        const TSegment Pieces[] = { { E.X1, E.Y1, E.X1, YA }, { E.X1, YA, E.X2, YB }, { E.X2, YB, E.X2, E.Y2 } };
        LayWhenAllClear(Pieces, Layer);
    } else {
        const TCoord XA = E.X1 + RoundEven((E.X2 - E.X1) / 2.0) - RoundEven(D / 2.0), XB = XA + D;
        const TSegment Pieces[] = { { E.X1, E.Y1, XA, E.Y1 }, { XA, E.Y1, XB, E.Y2 }, { XB, E.Y2, E.X2, E.Y2 } };
        LayWhenAllClear(Pieces, Layer);
    }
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

// Ends (0, 0) and (500, 0) with offset 40 give a run at Y = 40 and two legs up to it, then the
// same at Y = -40. The end layers are not checked here; TryStraightRun does that before it calls.
void TryOffsetRunH(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset)
{
    for (const TCoord D : { Offset, -Offset }) {
        const TSegment Pieces[] = { { X1, Y1 + D, X2, Y2 + D }, { X1, Y1, X1, Y1 + D }, { X2, Y2, X2, Y2 + D } };
        if (LayWhenAllClear(Pieces, RouteRunState.HorizontalRouteLayer))
            return;
    }
}

void TryOffsetRunV(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset)
{
    for (const TCoord D : { Offset, -Offset }) {
        const TSegment Pieces[] = { { X1 + D, Y1, X2 + D, Y2 }, { X1, Y1, X1 + D, Y1 }, { X2, Y2, X2 + D, Y2 } };
        if (LayWhenAllClear(Pieces, RouteRunState.VerticalRouteLayer))
            return;
    }
}

void TryDiagonalJogH()
{
    TryDiagonalJog(false);
}

void TryDiagonalJogV()
{
    TryDiagonalJog(true);
}
