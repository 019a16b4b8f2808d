// The probe patterns of the line-probe pass: probe jogs, L, Z and U probes.
#include "autoroute/line_probe_pass.h"
#include "autoroute/probe_walk.h"
#include "autoroute/route_run.h"
#include "model/connection_ends.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Searches for routes between the two connection ends in fixed shapes and hands each find to the
// probe plan. Each Try function reads the shared ConnectionEnds, orders them left to right where
// its search needs it, walks probes into the shared LPaths or ZPaths, and looks for a corner, jog
// or leg that joins them. A found shape is planned and laid only if every piece tests clear, so a
// failed one leaves the board as it was. Later attempts overwrite the same paths. A missing or
// zero routing grid stops the grid-stepping searches.
constexpr int LCornerDepthLimit = 5;
// Counts nested FindLCorner calls. With the limit at 5, one search makes at most the first attempt
// and four retries.
std::int16_t LCornerDepth = 0;

TLayer H()
{
    return RouteRunState.HorizontalRouteLayer;
}

TLayer V()
{
    return RouteRunState.VerticalRouteLayer;
}

TCoord Mil(int M)
{
    return MilToUnits(M);
}

// Kept as a double so that stepping can add a fractional grid without losing the fraction. Without
// a router setup it is 0, which callers must test before looping, as a zero step would never
// advance.
double Grid()
{
    const TRouterSetup* R = GetRouterSetup();
    return R ? R->RoutingGrid : 0.0;
}

TCoord RoundHalf(double V)
{
    return static_cast<TCoord>(std::nearbyint(V));
}

TCoord SizeOn(const std::array<TCoord, LastSignalLayer + 1>& Sizes, TLayer L)
{
    return L >= FirstLayer && L <= LastSignalLayer ? Sizes[static_cast<std::size_t>(L)] : 0;
}

// A jog stays on one layer from end to end, so that layer must suit both ends.
bool EndsSuit(TLayer L)
{
    return AreLayersCompatible(L, ConnectionEnds.Layer1) && AreLayersCompatible(L, ConnectionEnds.Layer2);
}

// The first of 0, G, 2G ... not below W.
TCoord FirstGridLineFrom(TCoord W)
{
    const double G = Grid();
    if (G <= 0)
        return W;
    double R = 0;
    while (R < W)
        R += G;
    return RoundHalf(R);
}

// The jog search along one axis: two probes of one layer that run toward each other, joined by the
// shortest clear cross segment between them.
bool SearchJog(bool Vertical, TProbePath& P1, TProbePath& P2, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    const double G = Grid();
    if (G <= 0)
        return false;
    const TLayer L = Vertical ? V() : H();
    P1.Layer = P2.Layer = L;
    TCoord ReachLo = 0, ReachHi = 0;
    bool Met = false;
    TCoord MX = 0, MY = 0;
    if (!Vertical) {
        WalkEast(P1, E.X1, E.Y1, E.X2, E.Y2, ReachHi);
        WalkWest(P2, E.X1, E.Y1, E.X2, E.Y2, ReachLo);
        if (ReachLo > ReachHi)
            return false;
        Met = FindHorizontalMeeting(P1, P2, TOverlapEnd::Low, MX, MY);
    } else {
        // The walks are given the lower point first whichever way they run, so the ends change
        // places when end 1 is higher. P1 still belongs to end 1 in both branches, as the emission
        // later depends on it.
        if (E.Y2 > E.Y1) {
            WalkNorth(P1, E.X1, E.Y1, E.X2, E.Y2, ReachHi);
            WalkSouth(P2, E.X1, E.Y1, E.X2, E.Y2, ReachLo);
        } else {
            WalkSouth(P1, E.X2, E.Y2, E.X1, E.Y1, ReachLo);
            WalkNorth(P2, E.X2, E.Y2, E.X1, E.Y1, ReachHi);
        }
        // The probes overlap only between ReachLo and ReachHi; when these cross there is no line
        // on which both exist.
        if (ReachLo > ReachHi)
            return false;
        Met = FindVerticalMeeting(P1, P2, TOverlapEnd::Low, MX, MY);
    }
    if (Met) {
        J1X = J2X = MX, J1Y = J2Y = MY;
        return true;
    }
    // Starting value and upper bound in one: a cross segment of 500 mil or more is never accepted.
    TCoord Best = Mil(500);
    bool Remembered = false;
    TCoord U = ReachLo;
    // R collects the exact grid steps while U is its rounded and snapped copy. Stepping U itself
    // would let rounding errors add up.
    double R = U;
    while (U <= ReachHi && !AbortRequested) {
        // A on end 1's probe, B on end 2's, across the axis.
        const TCoord A = Vertical ? (P1.Empty() ? E.X1 : PathXAtY(P1, U)) : (P1.Empty() ? E.Y1 : PathYAtX(P1, U));
        const TCoord B = Vertical ? (P2.Empty() ? E.X2 : PathXAtY(P2, U)) : (P2.Empty() ? E.Y2 : PathYAtX(P2, U));
        const bool Open = A != NoProbePoint && B != NoProbePoint
            && (Vertical ? IsRouteSegmentClear(std::min(A, B), U, std::max(A, B), U, L, false)
                         : IsRouteSegmentClear(U, std::min(A, B), U, std::max(A, B), L, false));
        if (Open) {
            const TCoord D = std::abs(A - B);
            const auto Take = [&] {
                if (Vertical)
                    J1X = A, J1Y = U, J2X = B, J2Y = U;
                else
                    J1X = U, J1Y = A, J2X = U, J2Y = B;
            };
            // A jog no longer than one grid step is taken at once, without scanning the remaining
            // lines.
            if (D <= RouteGridStep) {
                Take();
                return true;
            }
            // Equal lengths replace the earlier choice: for jogs of 300, 120 and 120 the third one
            // is kept.
            if (D <= Best) {
                Best = D;
                Take();
                Remembered = true;
            }
        }
        R += G;
        U = SnapUpToRouteGrid(RoundHalf(R));
    }
    return Remembered && Best < Mil(500);
}

void TryProbeJog(bool Vertical)
{
    TConnectionEnds& E = ConnectionEnds;
    const TLayer L = Vertical ? V() : H();
    // The ends may be at most 100 mil apart across the probes' direction. The distance is
    // absolute, so it can be tested before the ends are swapped.
    if ((Vertical ? std::abs(E.X1 - E.X2) : std::abs(E.Y1 - E.Y2)) > Mil(100) || !EndsSuit(L))
        return;
    if (E.X1 > E.X2)
        SwapRouteEnds();
    TProbePath& P1 = LPaths[Vertical ? 2 : 0];
    TProbePath& P2 = LPaths[Vertical ? 3 : 1];
    TCoord J1X = 0, J1Y = 0, J2X = 0, J2Y = 0;
    if (!SearchJog(Vertical, P1, P2, J1X, J1Y, J2X, J2Y) || AbortRequested)
        return;
    BeginProbePlan();
    EmitProbePath(P1, E.X1, E.Y1, J1X, J1Y, L);
    EmitProbePath(P2, E.X2, E.Y2, J2X, J2Y, L);
    // When the probes met, J1 equals J2 and this piece has zero length, which the laying step
    // skips.
    PlanProbeTrack(J1X, J1Y, J2X, J2Y, L);
    LayProbePlan();
}

// The L-corner search: the crossing of the two probes where a via fits, retried around a crossing whose
// via failed. Corner2 keeps the caller's circle while it tests the via.
bool FindLCorner(bool Corner2, TProbePath& HPath, TProbePath& VPath, TCoord SX, TCoord SY, TCoord EX, TCoord EY,
    TCoord& CX, TCoord& CY)
{
    ++LCornerDepth;
    HPath.Layer = H();
    VPath.Layer = V();
    const TCoord Limit = RouteRunState.ProbeLimit;
    TCoord Reached = 0;
    if (!Corner2) {
        // Both walks may run past the ideal corner by ProbeLimit, so probes that had to bend can
        // still cross beyond it.
        WalkWest(HPath, SX - Limit, SY, EX, EY, Reached);
        if (EY > SY)
            WalkNorth(VPath, SX, SY, EX, EY + Limit, Reached);
        else
            WalkSouth(VPath, EX, EY - Limit, SX, SY, Reached);
    } else {
        WalkEast(HPath, SX, SY, EX + Limit, EY, Reached);
        if (EY > SY)
            WalkSouth(VPath, SX, SY - Limit, EX, EY, Reached);
        else
            WalkNorth(VPath, EX, EY, SX, SY + Limit, Reached);
    }
    bool Found = false;
    if (FindPathCrossing(HPath, VPath, CX, CY)) {
        if (!Corner2)
            ResetClearanceObstacle();
        if (IsRouteViaClear(CX, CY))
            Found = true;
        else if (LCornerDepth < LCornerDepthLimit && !AbortRequested) {
            // A circle of half a grid step marks the failed crossing before the probes are walked
            // again, so the retry looks for a different one. It is removed afterwards so that it
            // cannot affect later searches.
            SetClearanceObstacle(CX, CY, RouteGridStep / 2);
            Found = FindLCorner(Corner2, HPath, VPath, SX, SY, EX, EY, CX, CY);
            ResetClearanceObstacle();
        }
    }
    --LCornerDepth;
    return Found;
}

// VerticalFirst: a vertical probe from end 1 meets a horizontal probe from end 2; otherwise a horizontal
// probe from end 1 meets a vertical probe from end 2. The probe end that leaves a wide pad starts beside it.
void TryL(bool VerticalFirst)
{
    const TConnectionEnds& E = ConnectionEnds;
    const TCoord C = PadClearanceDistance();
    const TCoord Via = RouteViaSize;
    TProbePath& HPath = LPaths[0];
    TProbePath& VPath = LPaths[1];
    // The vertical probe's end (Own) and the horizontal probe's end (Other).
    const bool OwnIsEnd1 = VerticalFirst;
    const TCoord OX = OwnIsEnd1 ? E.X1 : E.X2, OY = OwnIsEnd1 ? E.Y1 : E.Y2;
    const TCoord TX = OwnIsEnd1 ? E.X2 : E.X1, TY = OwnIsEnd1 ? E.Y2 : E.Y1;
    const TLayer OwnLayer = OwnIsEnd1 ? E.Layer1 : E.Layer2, OtherLayer = OwnIsEnd1 ? E.Layer2 : E.Layer1;
    const auto& OXS = OwnIsEnd1 ? E.End1XSize : E.End2XSize;
    const auto& OYS = OwnIsEnd1 ? E.End1YSize : E.End2YSize;
    const auto& TXS = OwnIsEnd1 ? E.End2XSize : E.End1XSize;
    const auto& TYS = OwnIsEnd1 ? E.End2YSize : E.End1YSize;
    TCoord S = OX;
    if (SizeOn(OXS, H()) > SizeOn(OYS, H())) {
        // Moves the start beyond the pad's side, toward the other end. Example: a pad 60 wide and
        // 30 high with clearance 10 gives Half = 40, so from OX = 1000 the start is near 1040 for
        // end 1 and near 960 for end 2, before snapping.
        const TCoord Half = SizeOn(OXS, H()) / 2 + C;
        S = FirstGridLineFrom(SnapToRouteGridX(VerticalFirst ? OX + Half : OX - Half));
    }
    LCornerDepth = 0;
    TCoord CX = 0, CY = 0;
    const bool Found = VerticalFirst ? FindLCorner(false, HPath, VPath, S, OY, TX, TY, CX, CY)
                                     : FindLCorner(true, HPath, VPath, TX, TY, S, OY, CX, CY);
    if (!Found || AbortRequested)
        return;
    // A is the layer of the vertical probe's part and B that of the horizontal one. If the corner
    // is too close to either end for a via, that end's part becomes a shortcut on the other
    // probe's layer and the route stays on one layer. Otherwise A is V, B is H, and a via joins
    // them.
    TLayer A = H(), B = H();
    if (IsShortJoinClear(S, OY, CX, CY, SizeOn(OXS, H()), SizeOn(OYS, H()), Via, Via)) {
        ShortcutToPath(HPath, VPath, S, OY, CX, CY);
    } else {
        A = V();
        if (IsShortJoinClear(TX, TY, CX, CY, SizeOn(TXS, V()), SizeOn(TYS, V()), Via, Via)) {
            ShortcutToPath(VPath, HPath, TX, TY, CX, CY);
            B = V();
        }
    }
    // Checked after the shortcuts, because they decide on which layer each end is finally reached.
    if (!AreLayersCompatible(A, OwnLayer) || !AreLayersCompatible(B, OtherLayer))
        return;
    BeginProbePlan();
    EmitProbePath(VPath, S, OY, CX, CY, A);
    EmitProbePath(HPath, TX, TY, CX, CY, B);
    if (A != B)
        PlanProbeVia(CX, CY);
    // The stub from the pad to the probe's start is tested like every other piece.
    PlanProbeTrack(OX, OY, S, OY, A);
    LayProbePlan();
}

// The leg search of the Z and U patterns along X: from each grid line between From and To (Dir +1 or -1), a
// vertical leg on V from end 1's probe P1 to end 2's probe P2, straight where the points are close, else
// walked.
bool LegSearchAlongX(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord From, TCoord To, int Dir, TCoord& J1X,
    TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    const double G = Grid();
    const TCoord Via = RouteViaSize;
    if (G <= 0)
        return false;
    TCoord X = From;
    double R = X;
    // Multiplying by Dir lets one test serve both directions: with Dir = -1 and To = 400, X = 500
    // gives 100 and continues, while X = 390 gives -10 and stops.
    while (Dir * (To - X) >= 0 && !AbortRequested) {
        const TCoord YA = P1.Empty() ? E.Y1 : PathYAtX(P1, X);
        const TCoord YB = P2.Empty() ? E.Y2 : PathYAtX(P2, X);
        if (YA != NoProbePoint && YB != NoProbePoint) {
            if (IsShortJoinClear(X, YA, X, YB, Via, Via, Via, Via)) {
                Leg.Clear();
                AppendProbeSegment(Leg, X, std::min(YA, YB), X, std::max(YA, YB));
                J1X = X, J1Y = YA, J2X = X, J2Y = YB;
                return true;
            }
            if (IsRouteViaClear(X, YA)) {
                TCoord Reached = 0;
                // The leg walks toward P2 and no farther than P2's extreme Y. An empty P2 has no
                // segment to cross, so it can be joined only by the straight case above.
                if (YB > YA)
                    WalkNorth(Leg, X, YA, E.X2, PathMaxY(P2), Reached);
                else
                    WalkSouth(Leg, E.X1, PathMinY(P2), X, YA, Reached);
                // P2 goes first because it is the path walked along X, and FindPathCrossing
                // expects that one as its first argument.
                if (FindPathCrossing(P2, Leg, J2X, J2Y) && IsRouteViaClear(J2X, J2Y)) {
                    J1X = X, J1Y = YA;
                    // J1 is set before the call because straightening may fail and leave it alone;
                    // on success it moves to the point of P1 in line with J2.
                    StraightenVerticalLeg(P1, Leg, J2X, J2Y, J1X, J1Y, V());
                    return true;
                }
            }
        }
        R += Dir * G;
        X = Dir > 0 ? SnapUpToRouteGridX(RoundHalf(R)) : SnapDownToRouteGridX(RoundHalf(R));
    }
    return false;
}

// The same along Y with a horizontal leg on H, walked east.
bool LegSearchAlongY(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord From, TCoord To, int Dir, TCoord& J1X,
    TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    const double G = Grid();
    const TCoord Via = RouteViaSize;
    if (G <= 0)
        return false;
    TCoord Y = From;
    double R = Y;
    while (Dir * (To - Y) >= 0 && !AbortRequested) {
        const TCoord XA = P1.Empty() ? E.X1 : PathXAtY(P1, Y);
        const TCoord XB = P2.Empty() ? E.X2 : PathXAtY(P2, Y);
        if (XA != NoProbePoint && XB != NoProbePoint) {
            if (IsShortJoinClear(XA, Y, XB, Y, Via, Via, Via, Via)) {
                Leg.Clear();
                AppendProbeSegment(Leg, std::min(XA, XB), Y, std::max(XA, XB), Y);
                J1X = XA, J1Y = Y, J2X = XB, J2Y = Y;
                return true;
            }
            if (IsRouteViaClear(XA, Y)) {
                TCoord Reached = 0;
                WalkEast(Leg, XA, Y, PathMaxX(P2), E.Y2, Reached);
                // The order is reversed from the search along X: here the leg is the path walked
                // along X.
                if (FindPathCrossing(Leg, P2, J2X, J2Y) && IsRouteViaClear(J2X, J2Y)) {
                    J1X = XA, J1Y = Y;
                    StraightenHorizontalLeg(P1, Leg, J2X, J2Y, J1X, J1Y, H());
                    return true;
                }
            }
        }
        R += Dir * G;
        Y = Dir > 0 ? SnapUpToRouteGridY(RoundHalf(R)) : SnapDownToRouteGridY(RoundHalf(R));
    }
    return false;
}

// The U searches: both probes run the same way from their ends and a leg joins them beyond the ends.
bool SearchU(bool AlongY, int Dir, TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y,
    TCoord& J2X, TCoord& J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    P1.Layer = P2.Layer = AlongY ? V() : H();
    Leg.Layer = AlongY ? H() : V();
    TCoord R1 = 0, R2 = 0;
    if (!AlongY && Dir > 0) {
        WalkEast(P1, E.X1, E.Y1, BoardLimit, E.Y1, R1);
        WalkEast(P2, E.X2, E.Y2, BoardLimit, E.Y2, R2);
    } else if (!AlongY) {
        WalkWest(P1, 0, E.Y1, E.X1, E.Y1, R1);
        WalkWest(P2, 0, E.Y2, E.X2, E.Y2, R2);
    } else if (Dir > 0) {
        WalkNorth(P1, E.X1, E.Y1, E.X1, BoardLimit, R1);
        WalkNorth(P2, E.X2, E.Y2, E.X2, BoardLimit, R2);
    } else {
        WalkSouth(P1, E.X1, 0, E.X1, E.Y1, R1);
        WalkSouth(P2, E.X2, 0, E.X2, E.Y2, R2);
    }
    TCoord Start = 0;
    if (!AlongY) {
        // The probe of the near end must pass the far end.
        if (Dir > 0 ? R1 <= E.X2 : R2 >= E.X1)
            return false;
        Start = Dir > 0 ? E.X2 : E.X1;
    } else {
        const bool End1Lower = E.Y1 < E.Y2;
        // Picks the reach of the end that lies behind. Example: with end 1 at Y 100 and end 2 at Y
        // 300, going north R1 must exceed 300, and going south R2 must drop below 100.
        const TCoord NearReach = (Dir > 0) == End1Lower ? R1 : R2;
        const TCoord FarEnd = Dir > 0 ? std::max(E.Y1, E.Y2) : std::min(E.Y1, E.Y2);
        if (Dir > 0 ? NearReach <= FarEnd : NearReach >= FarEnd)
            return false;
        Start = FarEnd;
    }
    TCoord Limit = Dir > 0 ? std::min(R1, R2) : std::max(R1, R2);
    // Selects the point of the overlap that comes first in the direction of travel, which gives
    // the shorter route.
    const TOverlapEnd End = Dir > 0 ? TOverlapEnd::Low : TOverlapEnd::High;
    TCoord MX = 0, MY = 0;
    const bool Met = AlongY ? FindVerticalMeeting(P1, P2, End, MX, MY) : FindHorizontalMeeting(P1, P2, End, MX, MY);
    if (Met)
        Limit = (AlongY ? MY : MX) - Dir * RouteGridStep;
    const bool Leg1 = AlongY ? LegSearchAlongY(P1, P2, Leg, Start, Limit, Dir, J1X, J1Y, J2X, J2Y)
                             : LegSearchAlongX(P1, P2, Leg, Start, Limit, Dir, J1X, J1Y, J2X, J2Y);
    if (Leg1)
        return true;
    if (!Met)
        return false;
    // No leg was found, so the probes join where they met. The empty leg tells EmitThreePieceRoute
    // to keep everything on the probes' layer.
    Leg.Clear();
    J1X = J2X = MX, J1Y = J2Y = MY;
    return true;
}

using TSearch = bool (*)(TProbePath&, TProbePath&, TProbePath&, TCoord&, TCoord&, TCoord&, TCoord&);

// True means that copper was laid. A shape that is found but then blocked also returns false, so
// the caller goes on to its next shape.
bool TryThreePiece(TSearch Search, TProbePath& P1, TProbePath& P2, TProbePath& Leg)
{
    TCoord J1X = 0, J1Y = 0, J2X = 0, J2Y = 0;
    if (!Search(P1, P2, Leg, J1X, J1Y, J2X, J2Y) || AbortRequested)
        return false;
    return EmitThreePieceRoute(P1, P2, Leg, J1X, J1Y, J2X, J2Y);
}

} // namespace

bool SearchJogH(TProbePath& P1, TProbePath& P2, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    return SearchJog(false, P1, P2, J1X, J1Y, J2X, J2Y);
}

bool SearchJogV(TProbePath& P1, TProbePath& P2, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    return SearchJog(true, P1, P2, J1X, J1Y, J2X, J2Y);
}

void TryProbeJogH()
{
    TryProbeJog(false);
}

void TryProbeJogV()
{
    TryProbeJog(true);
}

bool FindLCorner1(
    TProbePath& HPath, TProbePath& VPath, TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord& CX, TCoord& CY)
{
    return FindLCorner(false, HPath, VPath, SX, SY, EX, EY, CX, CY);
}

bool FindLCorner2(
    TProbePath& HPath, TProbePath& VPath, TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord& CX, TCoord& CY)
{
    return FindLCorner(true, HPath, VPath, SX, SY, EX, EY, CX, CY);
}

void TryLProbes()
{
    TConnectionEnds& E = ConnectionEnds;
    if (E.X1 > E.X2)
        SwapRouteEnds();
    // The first shape has its corner above the lower end's column or row: end 1 starts vertically
    // when end 2 is higher. The second attempt uses the opposite corner.
    const bool VerticalFirst = E.Y2 > E.Y1;
    TryL(VerticalFirst);
    // TryL returns nothing, so the run state shows whether the first shape laid a track.
    if (!RouteRunState.RouteTrackLaid)
        TryL(!VerticalFirst);
}

bool SearchZH(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    P1.Layer = P2.Layer = H();
    Leg.Layer = V();
    TCoord ReachE = 0, ReachW = 0;
    WalkEast(P1, E.X1, E.Y1, E.X2, E.Y2, ReachE);
    WalkWest(P2, E.X1, E.Y1, E.X2, E.Y2, ReachW);
    // A single-layer end keeps the leg's vias off its pad.
    if (E.Layer1 != MultiLayer)
        ReachW = std::max(SnapUpToRouteGridX(E.X1 + Mil(100)), ReachW);
    if (E.Layer2 != MultiLayer)
        ReachE = std::min(SnapDownToRouteGridX(E.X2 - Mil(100)), ReachE);
    if (ReachW > ReachE)
        return false;
    TCoord MX = 0, MY = 0;
    if (FindHorizontalMeeting(P1, P2, TOverlapEnd::Low, MX, MY)) {
        Leg.Clear();
        J1X = J2X = MX, J1Y = J2Y = MY;
        return true;
    }
    return LegSearchAlongX(P1, P2, Leg, ReachW, ReachE, 1, J1X, J1Y, J2X, J2Y);
}

bool SearchZV(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    P1.Layer = P2.Layer = V();
    Leg.Layer = H();
    TCoord ReachN = 0, ReachS = 0;
    // The limits must follow the right end: the upper limit is held 100 mil below the higher end
    // and the lower limit 100 mil above the lower one, so each branch tests a different end's
    // layer.
    if (E.Y2 > E.Y1) {
        WalkNorth(P1, E.X1, E.Y1, E.X2, E.Y2, ReachN);
        WalkSouth(P2, E.X1, E.Y1, E.X2, E.Y2, ReachS);
        if (E.Layer2 != MultiLayer)
            ReachN = std::min(SnapDownToRouteGridY(E.Y2 - Mil(100)), ReachN);
        if (E.Layer1 != MultiLayer)
            ReachS = std::max(SnapUpToRouteGridY(E.Y1 + Mil(100)), ReachS);
    } else {
        WalkNorth(P2, E.X2, E.Y2, E.X1, E.Y1, ReachN);
        WalkSouth(P1, E.X2, E.Y2, E.X1, E.Y1, ReachS);
        if (E.Layer1 != MultiLayer)
            ReachN = std::min(SnapDownToRouteGridY(E.Y1 - Mil(100)), ReachN);
        if (E.Layer2 != MultiLayer)
            ReachS = std::max(SnapUpToRouteGridY(E.Y2 + Mil(100)), ReachS);
    }
    if (ReachS > ReachN)
        return false;
    TCoord MX = 0, MY = 0;
    if (FindVerticalMeeting(P1, P2, TOverlapEnd::Low, MX, MY)) {
        Leg.Clear();
        J1X = J2X = MX, J1Y = J2Y = MY;
        return true;
    }
    return LegSearchAlongY(P1, P2, Leg, ReachS, ReachN, 1, J1X, J1Y, J2X, J2Y);
}

void TryZProbes()
{
    TConnectionEnds& E = ConnectionEnds;
    // Ends on one row or column have no offset for a Z to bridge.
    if (E.X1 == E.X2 || E.Y1 == E.Y2)
        return;
    if (E.X1 > E.X2)
        SwapRouteEnds();
    if (!TryThreePiece(SearchZH, ZPaths[0], ZPaths[1], ZPaths[2]))
        TryThreePiece(SearchZV, ZPaths[2], ZPaths[3], ZPaths[0]);
}

bool SearchUEast(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    return SearchU(false, 1, P1, P2, Leg, J1X, J1Y, J2X, J2Y);
}

bool SearchUWest(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    return SearchU(false, -1, P1, P2, Leg, J1X, J1Y, J2X, J2Y);
}

bool SearchUNorth(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    return SearchU(true, 1, P1, P2, Leg, J1X, J1Y, J2X, J2Y);
}

bool SearchUSouth(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y)
{
    return SearchU(true, -1, P1, P2, Leg, J1X, J1Y, J2X, J2Y);
}

void TryUProbes()
{
    TConnectionEnds& E = ConnectionEnds;
    if (E.X1 > E.X2)
        SwapRouteEnds();
    // East, west, north and south are tried in turn, and the first one laid ends the search, even
    // if a later direction would be shorter.
    if (TryThreePiece(SearchUEast, ZPaths[0], ZPaths[1], ZPaths[2]))
        return;
    if (TryThreePiece(SearchUWest, ZPaths[0], ZPaths[1], ZPaths[2]))
        return;
    if (TryThreePiece(SearchUNorth, ZPaths[2], ZPaths[3], ZPaths[0]))
        return;
    TryThreePiece(SearchUSouth, ZPaths[2], ZPaths[3], ZPaths[0]);
}
