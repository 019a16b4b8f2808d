// Probe paths, their crossing geometry and the planned emission of probe routes.
#include "autoroute/probe_paths.h"

#include "autoroute/route_run.h"
#include "model/connection_ends.h"
#include "model/geometry.h"
#include "netlist/clearance_kernel.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Answers geometric questions about probe polylines and turns the chosen parts of them into
// copper. The queries find where a path reaches a line, crosses another path or meets it; the
// short-join, shortcut and straightening helpers then rewrite a path when a simpler link tests
// clear. A route goes into one shared plan: BeginProbePlan empties it, EmitProbePath and the
// PlanProbe calls add pieces, and LayProbePlan tests them all before it creates any.
// EmitThreePieceRoute runs that sequence for two end parts and a leg. Since there is a single plan
// buffer, finish one route before beginning the next.
std::array<TProbePath, 4> ZPaths;
std::array<TProbePath, 4> LPaths;

namespace {

// Borders count as inside. For a 45-degree segment this tests the bounding box, not the line
// itself, so a point beside the diagonal also passes.
bool InBox(const TProbeSegment& S, TCoord X, TCoord Y)
{
    return X >= std::min(S.X1, S.X2) && X <= std::max(S.X1, S.X2) && Y >= std::min(S.Y1, S.Y2)
        && Y <= std::max(S.Y1, S.Y2);
}

bool SamePoint(TCoord AX, TCoord AY, TCoord BX, TCoord BY)
{
    return AX == BX && AY == BY;
}

// The piece of a planned route: a track on a layer, or a layer via.
struct TPlannedPiece {
    bool IsVia = false;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // Stays 0 for a via; LayProbePlan reads the layer of tracks only.
    TLayer Layer = 0;
};
// Three full paths and their joins at most.
constexpr int PlanCapacity = 3 * ProbePathCapacity + 16;
std::array<TPlannedPiece, PlanCapacity> Plan;
int PlanCount = 0;
bool PlanOverflowed = false;

// A full plan drops the piece but raises PlanOverflowed, which makes LayProbePlan refuse the whole
// route instead of laying one with a gap.
void AddPiece(const TPlannedPiece& P)
{
    if (PlanCount == PlanCapacity) {
        PlanOverflowed = true;
        return;
    }
    Plan[static_cast<std::size_t>(PlanCount++)] = P;
}

} // namespace

void AppendProbeSegment(TProbePath& Path, TCoord Xa, TCoord Ya, TCoord Xb, TCoord Yb)
{
    if (Path.Count >= ProbePathCapacity)
        return;
    // Only axis-parallel segments are put in ascending order, so their stored ends no longer tell
    // the walking direction. A diagonal keeps the order it was given, because swapping one
    // coordinate pair would turn a rising step into a falling one.
    if (Xa == Xb && Ya > Yb)
        std::swap(Ya, Yb);
    if (Ya == Yb && Xa > Xb)
        std::swap(Xa, Xb);
    // Count goes up first because Last() addresses Segments[Count - 1].
    ++Path.Count;
    Path.Last() = TProbeSegment { Xa, Ya, Xb, Yb };
}

// The first segment in walk order that spans X answers. Vertical ones are skipped, having no
// single Y and a zero divisor for the slope. Example: on (10,20)-(30,40) with X = 15 the slope is
// 1 and the result is 1 * (15 - 30) + 40 = 25.
TCoord PathYAtX(const TProbePath& Path, TCoord X)
{
    for (int I = 0; I < Path.Count; ++I) {
        const TProbeSegment& S = Path.At(I);
        if (S.IsVertical() || X < S.X1 || X > S.X2)
            continue;
        if (S.IsHorizontal())
            return S.Y1;
        const double Slope = static_cast<double>(S.Y1 - S.Y2) / static_cast<double>(S.X1 - S.X2);
        return static_cast<TCoord>(std::trunc(Slope * (X - S.X2) + S.Y2));
    }
    return NoProbePoint;
}

// Mirror of PathYAtX, but Y needs min and max because a diagonal may fall. Example:
// (10,40)-(30,20) has slope -1, so Y = 35 gives ((35 - 20) + 30 * -1) / -1 = 15.
TCoord PathXAtY(const TProbePath& Path, TCoord Y)
{
    for (int I = 0; I < Path.Count; ++I) {
        const TProbeSegment& S = Path.At(I);
        if (S.IsHorizontal() || Y < std::min(S.Y1, S.Y2) || Y > std::max(S.Y1, S.Y2))
            continue;
        if (S.IsVertical())
            return S.X1;
        const double Slope = static_cast<double>(S.Y1 - S.Y2) / static_cast<double>(S.X1 - S.X2);
        return static_cast<TCoord>(std::trunc(((Y - S.Y2) + S.X2 * Slope) / Slope));
    }
    return NoProbePoint;
}

// Used as the far limit of a northward leg walk. An empty path answers 0, just as PathMinY answers
// BoardLimit and PathMaxX answers -1, so an empty path must not be read as having a real extent.
TCoord PathMaxY(const TProbePath& Path)
{
    TCoord M = 0;
    for (int I = 0; I < Path.Count; ++I)
        M = std::max({ M, Path.At(I).Y1, Path.At(I).Y2 });
    return M;
}

TCoord PathMinY(const TProbePath& Path)
{
    TCoord M = BoardLimit;
    for (int I = 0; I < Path.Count; ++I)
        M = std::min({ M, Path.At(I).Y1, Path.At(I).Y2 });
    return M;
}

TCoord PathMaxX(const TProbePath& Path)
{
    TCoord M = -1;
    for (int I = 0; I < Path.Count; ++I)
        M = std::max({ M, Path.At(I).X1, Path.At(I).X2 });
    return M;
}

// Order of arguments matters: a horizontal segment is matched against a vertical one only when the
// horizontal belongs to PathA. X and Y are reset to NoProbePoint first, so after a false result
// they hold no usable point.
bool FindPathCrossing(const TProbePath& PathA, const TProbePath& PathB, TCoord& X, TCoord& Y)
{
    X = Y = NoProbePoint;
    const auto Found
        = [&](std::int64_t PX, std::int64_t PY) { X = static_cast<TCoord>(PX), Y = static_cast<TCoord>(PY); };
    for (int I = 0; I < PathA.Count; ++I) {
        const TProbeSegment& A = PathA.At(I);
        for (int J = 0; J < PathB.Count; ++J) {
            const TProbeSegment& B = PathB.At(J);
            if (!BoxesOverlap(std::min(A.X1, A.X2), std::min(A.Y1, A.Y2), std::max(A.X1, A.X2), std::max(A.Y1, A.Y2),
                    std::min(B.X1, B.X2), std::min(B.Y1, B.Y2), std::max(B.X1, B.X2), std::max(B.Y1, B.Y2)))
                continue;
            // Widened to 64 bits because the diagonal cases add up to four coordinates before
            // halving, which could overflow a narrower TCoord.
            const std::int64_t AX1 = A.X1, AY1 = A.Y1, AX2 = A.X2, AY2 = A.Y2;
            const std::int64_t BX1 = B.X1, BY1 = B.Y1, BX2 = B.X2, BY2 = B.Y2;
            const auto InB = [&](std::int64_t V) { return std::min(BY1, BY2) <= V && V <= std::max(BY1, BY2); };
            // Shared end points are settled first, since they give an exact point without any
            // slope arithmetic and also cover segments that merely touch.
            if (SamePoint(A.X1, A.Y1, B.X1, B.Y1) || SamePoint(A.X2, A.Y2, B.X1, B.Y1))
                Found(BX1, BY1);
            else if (SamePoint(A.X1, A.Y1, B.X2, B.Y2) || SamePoint(A.X2, A.Y2, B.X2, B.Y2))
                Found(BX2, BY2);
            else if (B.IsVertical() && A.IsHorizontal())
                Found(BX1, AY1);
            else if (B.IsVertical() && A.IsRising()) {
                // A rises one unit per unit of X: with A from (0,0) to (10,10) and B at X = 4, PY
                // is 4. The box test has already bounded X, so only B's Y range is left to check.
                const std::int64_t PY = AY1 + (BX1 - AX1);
                if (InB(PY))
                    Found(BX1, PY);
            } else if (B.IsVertical() && A.IsFalling()) {
                const std::int64_t PY = AY1 - (BX1 - AX1);
                if (InB(PY))
                    Found(BX1, PY);
            } else if (A.IsHorizontal() && B.IsRising()) {
                const std::int64_t PX = BX1 + (AY1 - BY1);
                if (AX1 <= PX && PX <= AX2)
                    Found(PX, AY1);
            } else if (A.IsHorizontal() && B.IsFalling()) {
                const std::int64_t PX = BX1 + (BY1 - AY1);
                if (AX1 <= PX && PX <= AX2)
                    Found(PX, AY1);
            } else if ((A.IsRising() && B.IsRising()) || (A.IsFalling() && B.IsFalling())) {
                // Rising segments lie on one line when Y - X agrees, falling ones when Y + X
                // agrees. The point taken is A's end, and only where B continues beyond it.
                const bool OneLine = A.IsRising() ? AY1 - AX1 == BY1 - BX1 : AY1 + AX1 == BY1 + BX1;
                if (OneLine && BX2 > AX2)
                    Found(AX2, AY2);
            } else if (A.IsRising() && B.IsFalling()) {
                // Solves y = x + (AY1 - AX1) with y = (BX1 + BY1) - x. Example: A (0,0)-(10,10)
                // and B (0,8)-(8,0) give PX = (0 - 0 + 0 + 8) / 2 = 4, and Y = 10 - (10 - 4) = 4.
                // The ranges are checked because the boxes may overlap where the segments do not
                // cross.
                const std::int64_t PX = (AX1 - AY1 + BX1 + BY1) / 2;
                if (AX1 <= PX && PX <= AX2 && BX1 <= PX && PX <= BX2)
                    Found(PX, AY2 - (AX2 - PX));
            } else if (A.IsFalling() && B.IsRising()) {
                const std::int64_t PX = (AX1 + AY1 + BX1 - BY1) / 2;
                if (AX1 <= PX && PX <= AX2 && BX1 <= PX && PX <= BX2)
                    Found(PX, BY2 - (BX2 - PX));
            }
        }
    }
    return X != NoProbePoint;
}

namespace {

// The meeting of two paths along one axis; Vertical exchanges the roles of X and Y.
bool FindMeeting(const TProbePath& PathA, const TProbePath& PathB, TOverlapEnd End, bool Vertical, TCoord& X, TCoord& Y)
{
    for (int I = 0; I < PathA.Count; ++I) {
        const TProbeSegment& A = PathA.At(I);
        for (int J = 0; J < PathB.Count; ++J) {
            const TProbeSegment& B = PathB.At(J);
            if (!Vertical && A.IsHorizontal() && B.IsHorizontal() && B.Y2 == A.Y1 && A.X1 <= B.X2 && A.X2 >= B.X1) {
                Y = A.Y1;
                // The overlap test and this choice rely on X1 <= X2. Example: runs 0..50 and
                // 30..80 on one line meet at 30 for Low and at 50 for High.
                X = End == TOverlapEnd::Low ? std::max(A.X1, B.X1) : std::min(A.X2, B.X2);
                return true;
            }
            if (Vertical && A.IsVertical() && B.IsVertical() && B.X2 == A.X1 && A.Y1 <= B.Y2 && A.Y2 >= B.Y1) {
                X = A.X1;
                Y = End == TOverlapEnd::Low ? std::max(A.Y1, B.Y1) : std::min(A.Y2, B.Y2);
                return true;
            }
            for (const auto& [PX, PY] : { std::pair { B.X1, B.Y1 }, std::pair { B.X2, B.Y2 } }) {
                if (SamePoint(PX, PY, A.X1, A.Y1) || SamePoint(PX, PY, A.X2, A.Y2)) {
                    X = PX, Y = PY;
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

bool FindHorizontalMeeting(const TProbePath& A, const TProbePath& B, TOverlapEnd End, TCoord& X, TCoord& Y)
{
    return FindMeeting(A, B, End, false, X, Y);
}

bool FindVerticalMeeting(const TProbePath& A, const TProbePath& B, TOverlapEnd End, TCoord& X, TCoord& Y)
{
    return FindMeeting(A, B, End, true, X, Y);
}

bool IsShortJoinClear(
    TCoord AX, TCoord AY, TCoord BX, TCoord BY, TCoord ASizeX, TCoord ASizeY, TCoord BSizeX, TCoord BSizeY)
{
    // At least 1, because the cell comparison below divides by it.
    const TCoord G = std::max<TCoord>(RouteGridStep, 1);
    // Compares the grid cells of the two facing edges. With G = 20, A = 100 and half sizes 20 and
    // 10, B = 135 joins (120 / 20 = 6, 125 / 20 = 6), while B = 150 does not (140 / 20 = 7).
    const auto AxisJoins = [G](TCoord A, TCoord B, TCoord HA, TCoord HB) {
        if (A > B)
            return (B + HB) / G >= (A - HA) / G;
        return (A + HA) / G >= (B - HB) / G;
    };
    if (!AxisJoins(AX, BX, ASizeX / 2, BSizeX / 2) || !AxisJoins(AY, BY, ASizeY / 2, BSizeY / 2))
        return false;
    return IsRouteSegmentClear(AX, AY, BX, BY, RouteRunState.VerticalRouteLayer, false)
        && IsRouteSegmentClear(AX, AY, BX, BY, RouteRunState.HorizontalRouteLayer, false);
}

bool AreLayersCompatible(TLayer RouteLayer, TLayer EndLayer)
{
    return RouteLayer == MultiLayer || EndLayer == MultiLayer || RouteLayer == EndLayer;
}

// Tries the vertical link first and the horizontal one second; if neither is found clear, path and
// junction keep their values. BPath.Layer is not changed although the link was tested on APath's
// layer, so the caller must plan the part on that layer.
void ShortcutToPath(const TProbePath& APath, TProbePath& BPath, TCoord X, TCoord Y, TCoord& JX, TCoord& JY)
{
    const TLayer Layer = APath.Layer;
    const TCoord T = PathYAtX(APath, X);
    if (T != NoProbePoint && IsRouteSegmentClear(X, T, X, Y, Layer, false)) {
        BPath.Clear();
        AppendProbeSegment(BPath, X, std::min(T, Y), X, std::max(T, Y));
        JX = X, JY = T;
        return;
    }
    const TCoord U = PathXAtY(APath, Y);
    if (U == NoProbePoint || U == X)
        return;
    if (IsRouteSegmentClear(std::min(X, U), Y, std::max(X, U), Y, Layer, false)) {
        BPath.Clear();
        AppendProbeSegment(BPath, std::min(X, U), Y, std::max(X, U), Y);
        JX = U, JY = Y;
    }
}

// (CX, CY) is the leg's junction with the other probe and stays fixed; only the junction on P1
// moves. That new point needs its own via test, because the search tested the via at the old one.
// On failure the walked leg stays in place.
void StraightenVerticalLeg(
    const TProbePath& P1, TProbePath& Leg, TCoord CX, TCoord CY, TCoord& JX, TCoord& JY, TLayer Layer)
{
    const TCoord Y = PathYAtX(P1, CX);
    if (Y == NoProbePoint || !IsRouteSegmentClear(CX, CY, CX, Y, Layer, false) || !IsRouteViaClear(CX, Y))
        return;
    Leg.Clear();
    AppendProbeSegment(Leg, CX, Y, CX, CY);
    JX = CX, JY = Y;
}

void StraightenHorizontalLeg(
    const TProbePath& P1, TProbePath& Leg, TCoord CX, TCoord CY, TCoord& JX, TCoord& JY, TLayer Layer)
{
    const TCoord X = PathXAtY(P1, CY);
    if (X == NoProbePoint || !IsRouteSegmentClear(X, CY, CX, CY, Layer, false) || !IsRouteViaClear(X, CY))
        return;
    Leg.Clear();
    AppendProbeSegment(Leg, X, CY, CX, CY);
    JX = X, JY = CY;
}

void BeginProbePlan()
{
    PlanCount = 0;
    PlanOverflowed = false;
}

void PlanProbeTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer)
{
    AddPiece(TPlannedPiece { false, X1, Y1, X2, Y2, Layer });
}

void PlanProbeVia(TCoord X, TCoord Y)
{
    AddPiece(TPlannedPiece { true, X, Y, X, Y, 0 });
}

// Adds nothing when no segment covers S. Otherwise it trims the first segment to start at S and
// the one containing J to end there, and copies the segments between them whole.
void EmitProbePath(const TProbePath& Path, TCoord SX, TCoord SY, TCoord JX, TCoord JY, TLayer Layer)
{
    int I = 0;
    while (I < Path.Count && !InBox(Path.At(I), SX, SY))
        ++I;
    if (I == Path.Count)
        return;
    const TProbeSegment& First = Path.At(I);
    if (InBox(First, JX, JY)) {
        PlanProbeTrack(SX, SY, JX, JY, Layer);
        return;
    }
    // From S to the end of its segment that leads on along the path.
    const auto Shared = [&](const TProbeSegment& A, const TProbeSegment& B, TCoord& X, TCoord& Y) {
        for (const auto& [PX, PY] : { std::pair { A.X1, A.Y1 }, std::pair { A.X2, A.Y2 } })
            if (SamePoint(PX, PY, B.X1, B.Y1) || SamePoint(PX, PY, B.X2, B.Y2)) {
                X = PX, Y = PY;
                return true;
            }
        return false;
    };
    TCoord FX = First.X2, FY = First.Y2;
    // The empty body is intended: Shared has already written the exit point into FX and FY. The
    // other branch serves a segment with no linked successor, where the end away from S is taken.
    if (I + 1 < Path.Count && Shared(First, Path.At(I + 1), FX, FY)) {
    } else if (SamePoint(SX, SY, First.X2, First.Y2))
        FX = First.X1, FY = First.Y1;
    PlanProbeTrack(SX, SY, FX, FY, Layer);
    for (int K = I + 1; K < Path.Count; ++K) {
        const TProbeSegment& S = Path.At(K);
        if (!InBox(S, JX, JY)) {
            PlanProbeTrack(S.X1, S.Y1, S.X2, S.Y2, Layer);
            continue;
        }
        TCoord CX = S.X1, CY = S.Y1;
        if (!Shared(S, Path.At(K - 1), CX, CY))
            CX = S.X1, CY = S.Y1;
        PlanProbeTrack(CX, CY, JX, JY, Layer);
        return;
    }
}

// Two passes keep the board unchanged on failure: the first only tests, the second only creates. A
// refused plan stays in the buffer until BeginProbePlan clears it.
bool LayProbePlan()
{
    if (PlanOverflowed)
        return false;
    bool AnyCopper = false;
    for (int I = 0; I < PlanCount; ++I) {
        const TPlannedPiece& P = Plan[static_cast<std::size_t>(I)];
        if (P.IsVia) {
            if (!IsRouteViaClear(P.X1, P.Y1))
                return false;
            continue;
        }
        // Zero-length tracks arise where junctions coincide; they are neither tested nor laid, and
        // they do not count as copper.
        if (SamePoint(P.X1, P.Y1, P.X2, P.Y2))
            continue;
        // Test the way CreateRouterTrack will store it.
        const bool Swap = P.X1 > P.X2 || (P.X1 == P.X2 && P.Y1 > P.Y2);
        if (!(Swap ? IsRouteSegmentClear(P.X2, P.Y2, P.X1, P.Y1, P.Layer, false)
                   : IsRouteSegmentClear(P.X1, P.Y1, P.X2, P.Y2, P.Layer, false)))
            return false;
        AnyCopper = true;
    }
    if (!AnyCopper || AbortRequested)
        return false;
    for (int I = 0; I < PlanCount; ++I) {
        const TPlannedPiece& P = Plan[static_cast<std::size_t>(I)];
        if (P.IsVia)
            CreateRouteLayerVia(P.X1, P.Y1);
        else if (!SamePoint(P.X1, P.Y1, P.X2, P.Y2))
            CreateRouterTrack(P.X1, P.Y1, P.X2, P.Y2, P.Layer);
    }
    // Emptied so that a second call finds no copper and cannot lay the same route twice.
    PlanCount = 0;
    return true;
}

bool EmitThreePieceRoute(
    TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord J1X, TCoord J1Y, TCoord J2X, TCoord J2Y)
{
    const TConnectionEnds& E = ConnectionEnds;
    const TCoord Via = RouteViaSize;
    // All three parts start on P1's layer. If the leg turns out straight they stay there, no layer
    // changes, and no via is planned.
    TLayer L1 = P1.Layer, L2 = P1.Layer, LL = P1.Layer;
    // Points too close for a via join straight, tested on both layers; a walked leg's detours were
    // tested on the leg's layer only, so the straight join replaces the leg.
    bool StraightLeg = Leg.Empty();
    if (IsShortJoinClear(J1X, J1Y, J2X, J2Y, Via, Via, Via, Via) || Leg.Empty()) {
        StraightLeg = true;
    } else {
        LL = Leg.Layer;
        // A multi-layer end's pad sizes on the leg's layer stand for the pad.
        const auto Size = [LL](const std::array<TCoord, LastSignalLayer + 1>& Sizes) {
            return LL >= FirstLayer && LL <= LastSignalLayer ? Sizes[static_cast<std::size_t>(LL)] : 0;
        };
        const auto EndPart
            = [&](TProbePath& P, TCoord X, TCoord Y, TLayer EndLayer, TCoord SX, TCoord SY, TCoord& JX, TCoord& JY) {
                  // A multi-layer end can be left on the leg's own layer. When it is close to its
                  // junction, its part becomes a direct link to the leg and the via disappears.
                  // This moves J, so it must happen before the leg is planned from J1 to J2.
                  if (EndLayer == MultiLayer && (P.Empty() || IsShortJoinClear(X, Y, JX, JY, SX, SY, Via, Via))) {
                      ShortcutToPath(Leg, P, X, Y, JX, JY);
                      return LL;
                  }
                  return P.Layer;
              };
        L1 = EndPart(P1, E.X1, E.Y1, E.Layer1, Size(E.End1XSize), Size(E.End1YSize), J1X, J1Y);
        L2 = EndPart(P2, E.X2, E.Y2, E.Layer2, Size(E.End2XSize), Size(E.End2YSize), J2X, J2Y);
    }
    // A single-layer end can only be reached on its own layer, so a mismatch is refused before
    // anything is planned.
    if (!AreLayersCompatible(L1, E.Layer1) || !AreLayersCompatible(L2, E.Layer2))
        return false;
    BeginProbePlan();
    EmitProbePath(P1, E.X1, E.Y1, J1X, J1Y, L1);
    EmitProbePath(P2, E.X2, E.Y2, J2X, J2Y, L2);
    if (StraightLeg)
        PlanProbeTrack(J1X, J1Y, J2X, J2Y, LL);
    else
        EmitProbePath(Leg, J1X, J1Y, J2X, J2Y, LL);
    // A via is needed where a part and the leg use different layers, except when the junction is
    // the multi-layer end itself, which already joins the layers.
    const auto NeedsVia = [](TLayer L, TLayer LegLayer, TCoord JX, TCoord JY, TCoord EX, TCoord EY, TLayer EL) {
        return L != LegLayer && !(SamePoint(JX, JY, EX, EY) && EL == MultiLayer);
    };
    if (NeedsVia(L1, LL, J1X, J1Y, E.X1, E.Y1, E.Layer1))
        PlanProbeVia(J1X, J1Y);
    if (NeedsVia(L2, LL, J2X, J2Y, E.X2, E.Y2, E.Layer2))
        PlanProbeVia(J2X, J2Y);
    return LayProbePlan();
}
