// Obstacle scans and probe walks.
#include "autoroute/probe_walk.h"

#include "autoroute/route_run.h"
#include "model/primitive_access.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The obstacle of each kind the last step was computed for, and the extra distance grown on repeats.
std::array<const void*, 8> StepObstacle {};
// One bonus serves all kinds: ObstacleStep zeroes it for a new obstacle and grows it when the slot
// of that kind already holds the same one. It lives on between scans and walks.
TCoord StepBonus = 0;

// Stretches a distance by about the square root of two, since a 45-degree line must leave the axis
// that much earlier to pass a point at distance V. K(40) is 56.568, rounded to 57.
TCoord K(double V)
{
    return static_cast<TCoord>(std::nearbyint(V * 1.4142));
}

// Picks the pointer that matches ConflictKind. After ResetLastObstacleKind the result is null even
// though the pointers themselves are left as they were.
const void* ReportedObstacle()
{
    switch (ConflictKind) {
    case ck_Pad:
        return ConflictPad;
    case ck_Via:
        return ConflictVia;
    case ck_Track:
        return ConflictTrack;
    case ck_Fill:
        return ConflictFill;
    case ck_String:
        return ConflictString;
    case ck_Arc:
        return ConflictArc;
    default:
        return nullptr;
    }
}

bool IsQuarterTurn(double Rotation)
{
    // The remainder is tested at both ends, so 89.9995 passes as well as 90.0005. The sign is
    // dropped first, so -90 counts like 90.
    const double R = std::fmod(std::fabs(Rotation), 90.0);
    return R < 0.001 || R > 89.999;
}

bool IsSideways(double Rotation)
{
    // Odd multiples of 90 swap the pad's X and Y sizes: 270 gives 3, so true, and 180 gives 2, so
    // false. Meant for angles that passed IsQuarterTurn, as 45 also rounds to 1.
    const long Q = std::lround(std::fabs(Rotation) / 90.0);
    return Q % 2 == 1;
}

// One axis of travel: U along it, V across it, Dir +1 toward larger U.
struct TAxis {
    // True when U is Y and V is X. The accessors below swap the two, so one Scan and one Walk
    // serve all four directions.
    bool AlongY;
    int Dir;
    TCoord U(TCoord X, TCoord Y) const { return AlongY ? Y : X; }
    TCoord V(TCoord X, TCoord Y) const { return AlongY ? X : Y; }
    TCoord X(TCoord U, TCoord V) const { return AlongY ? V : U; }
    TCoord Y(TCoord U, TCoord V) const { return AlongY ? U : V; }
    TCoord SnapUpU(TCoord C) const { return AlongY ? SnapUpToRouteGridY(C) : SnapUpToRouteGridX(C); }
    TCoord SnapDownU(TCoord C) const { return AlongY ? SnapDownToRouteGridY(C) : SnapDownToRouteGridX(C); }
    TCoord SnapUpV(TCoord C) const { return AlongY ? SnapUpToRouteGridX(C) : SnapUpToRouteGridY(C); }
    TCoord SnapDownV(TCoord C) const { return AlongY ? SnapDownToRouteGridX(C) : SnapDownToRouteGridY(C); }
    // Snapped back toward the start of the travel.
    TCoord SnapBackU(TCoord C) const { return Dir > 0 ? SnapDownU(C) : SnapUpU(C); }
    bool Clear(TCoord UA, TCoord VA, TCoord UB, TCoord VB, TLayer Layer) const
    {
        return IsRouteSegmentClear(X(UA, VA), Y(UA, VA), X(UB, VB), Y(UB, VB), Layer, false);
    }
};

// Where a scan must stop for the reported obstacle, before snapping; Clear may change for a diagonal track.
TCoord ObstacleCandidate(const TAxis& A, TCoord FromU, TCoord FromV, TCoord ToU, TCoord S, TLayer Layer, TCoord& Clear)
{
    const int D = A.Dir;
    // The face of the box met first: the smaller coordinate when travelling up, the larger when
    // travelling down.
    const auto Edge = [&](double Min, double Max) { return static_cast<TCoord>(std::nearbyint(D > 0 ? Min : Max)); };
    switch (ConflictKind) {
    case ck_Pad: {
        const TPad* P = ConflictPad;
        const TCoord PU = A.U(P->X, P->Y), PV = A.V(P->X, P->Y);
        // The further the line lies from the pad's centre, the closer the probe may come, because
        // a diagonal gains that offset anyway. Going up with PU 1000, S 200 and an offset of 50,
        // the stop is 850 before snapping.
        return A.SnapBackU(PU - D * S + D * std::abs(FromV - PV));
    }
    case ck_Via:
        return A.SnapBackU(A.U(ConflictVia->X, ConflictVia->Y) - D * S);
    case ck_Arc: {
        const TClearanceShape& Sh = LastConflictShape;
        // An arc is measured from the box of the conflict shape, not from the arc's centre.
        return A.SnapBackU(A.AlongY ? Edge(Sh.YMin, Sh.YMax) - D * S : Edge(Sh.XMin, Sh.XMax) - D * S);
    }
    case ck_Fill: {
        const TFill* F = ConflictFill;
        // The corners may be stored in either order, so both ends are sorted before the near one
        // is chosen.
        const TCoord Lo = A.AlongY ? std::min(F->Y1, F->Y2) : std::min(F->X1, F->X2);
        const TCoord Hi = A.AlongY ? std::max(F->Y1, F->Y2) : std::max(F->X1, F->X2);
        return A.SnapBackU((D > 0 ? Lo : Hi) - D * S);
    }
    case ck_String: {
        const TStringPrim* T = ConflictString;
        const TCoord Lo = A.AlongY ? std::min(T->Y1, T->Y2) : std::min(T->X1, T->X2);
        const TCoord Hi = A.AlongY ? std::max(T->Y1, T->Y2) : std::max(T->X1, T->X2);
        return A.SnapBackU((D > 0 ? Lo : Hi) - D * S);
    }
    case ck_Track: {
        // Held in a local, so the geometry below stays with this track whatever the nested clear
        // checks report.
        const TTrack* T = ConflictTrack;
        const TCoord Lo = std::min(A.U(T->X1, T->Y1), A.U(T->X2, T->Y2));
        const TCoord Hi = std::max(A.U(T->X1, T->Y1), A.U(T->X2, T->Y2));
        const TCoord Near = D > 0 ? Lo : Hi;
        const bool Diagonal = T->X1 != T->X2 && T->Y1 != T->Y2;
        if (Diagonal) {
            // Up to the track's near end the way may be clear: the probe then steps across it.
            const bool RunClear = A.AlongY ? A.Clear(Near - D * S, FromV, Near, FromV, Layer)
                                           : A.Clear(FromU, FromV, Near, FromV, Layer);
            if (RunClear) {
                // The step becomes the track's extent across the travel, so it can carry the probe
                // over to the other end: a track from V 100 to V 300 gives 200.
                Clear = A.AlongY ? std::abs(T->X2 - T->X1) : std::abs(T->Y2 - T->Y1);
                return A.SnapBackU(Near);
            }
        }
        return A.SnapBackU(Near - D * S);
    }
    default:
        // Nothing reported (an extra obstacle, a keep-out the report does not name): shrink by one grid.
        (void)Layer;
        // Returning ToU unchanged makes the comparison in Scan come out equal, which selects its
        // one-grid shrink.
        return ToU;
    }
}

// Pulls ToU back towards the start until the straight run is clear or nothing of it is left. Clear
// keeps the step size of the last obstacle that shortened the run, or one grid if there was none.
void Scan(
    const TAxis& A, TProbePath& Path, TCoord FromU, TCoord FromV, TCoord ToU, bool First, TCoord& Hit, TCoord& Clear)
{
    const int D = A.Dir;
    const TLayer Layer = Path.Layer;
    // At least 1, so that shrinking moves ToU and the loop ends even with a zero grid step.
    const TCoord Grid = std::max<TCoord>(RouteGridStep, 1);
    Clear = Grid;
    // A pad seen in the test below must have been reported during this scan, not by an earlier
    // check.
    ResetLastObstacleKind();
    for (;;) {
        const bool Open = A.Clear(FromU, FromV, ToU, FromV, Layer);
        // The answer when no straight progress is possible. Only an accepted run replaces it with
        // ToU.
        Hit = FromU;
        if (Open) {
            if (First && ConflictKind == ck_Pad && std::abs(FromU - ToU) <= MilToUnits(100)) {
                // Starting beside a pad: step clear of it sideways instead of running along it.
                const TPad* P = ConflictPad;
                const TCoord C = PadClearanceDistance();
                const TCoord XS = GetPadXSizeOnLayer(P, Layer), YS = GetPadYSizeOnLayer(P, Layer);
                // The part of the way out already covered. Along X with an unrotated 60 by 100
                // pad, clearance 10 and offset 20, the step is 100 / 2 + 10 - 20 = 40; turned by
                // 90 degrees it is 60 / 2 + 10 - 20 = 20.
                const TCoord Off = std::abs(A.V(P->X, P->Y) - FromV);
                if (!IsQuarterTurn(P->Rotation))
                    Clear = (std::max(XS, YS) + C) - Off;
                else
                    Clear = ((A.AlongY != IsSideways(P->Rotation) ? XS : YS) / 2 + C) - Off;
                // A step that would not move the probe is one grid.
                Clear = std::max(Clear, Grid);
            } else {
                // Stored from low to high whatever the direction, so west and south runs also keep
                // their smaller coordinate first.
                const TCoord Lo = std::min(FromU, ToU), Hi = std::max(FromU, ToU);
                AppendProbeSegment(Path, A.X(Lo, FromV), A.Y(Lo, FromV), A.X(Hi, FromV), A.Y(Hi, FromV));
                Hit = ToU;
            }
            ResetLastObstacleKind();
            return;
        }
        // An earlier round may have left a diagonal track's extent here, which must not apply to
        // the next obstacle.
        Clear = Grid;
        // Called once for each blocked check, because a repeated call for the same obstacle grows
        // the bonus.
        const TCoord S = ObstacleStep(Layer);
        const TCoord Candidate = ObstacleCandidate(A, FromU, FromV, ToU, S, Layer, Clear);
        Clear = std::max(Clear, Grid);
        // A candidate that is no nearer than the current end would loop forever, so the end moves
        // back a grid instead: with ToU 500, candidate 520 and grid 10 it becomes 490.
        if (D * (Candidate - ToU) >= 0)
            ToU = A.SnapBackU(ToU - D * Grid);
        else
            ToU = Candidate;
        // The start itself is too close. Hit stays at FromU, no segment is added, and Clear tells
        // the walk how far to step.
        if (D * (ToU - FromU) <= 0)
            return;
    }
}

// The side taken by the last diagonal step; straight progress sets it back to Free.
enum class TSide { Free, Positive, Negative };

// A 45-degree step from the current point to the side Sign; false when blocked or too far from the line.
bool TryStep(const TAxis& A, TProbePath& Path, TCoord Hit, TCoord CurV, TCoord Clear, int Sign, TCoord LineV,
    TCoord& OutU, TCoord& OutV)
{
    const int D = A.Dir;
    // Snapped outwards on both axes, so the step is not made shorter than Clear.
    const TCoord NU = D > 0 ? A.SnapUpU(Hit + Clear) : A.SnapDownU(Hit - Clear);
    const TCoord NV = Sign > 0 ? A.SnapUpV(CurV + Clear) : A.SnapDownV(CurV - Clear);
    // The point one equal step behind. If the last segment starts there, this step continues it:
    // from (100, 0) with Clear 50, a segment (50, -50)-(100, 0) is stretched to (150, 50) instead
    // of a second one being added.
    const TCoord BU = D > 0 ? A.SnapDownU(Hit - Clear) : A.SnapUpU(Hit + Clear);
    const TCoord BV = Sign > 0 ? A.SnapDownV(CurV - Clear) : A.SnapUpV(CurV + Clear);
    if (!A.Clear(Hit, CurV, NU, NV, Path.Layer))
        return false;
    // Measured from the line the walk began on, so a series of steps cannot drift beyond the
    // limit.
    if (std::abs(NV - LineV) > RouteRunState.ProbeLimit)
        return false;
    const TCoord CX = A.X(Hit, CurV), CY = A.Y(Hit, CurV), NX = A.X(NU, NV), NY = A.Y(NU, NV);
    const TCoord BX = A.X(BU, BV), BY = A.Y(BU, BV);
    // Forward when the step runs toward larger X, so that every segment keeps X1 <= X2.
    const bool Forward = NX > CX;
    if (Forward) {
        if (!Path.Empty() && Path.Last().X1 == BX && Path.Last().Y1 == BY)
            Path.Last().X2 = NX, Path.Last().Y2 = NY;
        else
            AppendProbeSegment(Path, CX, CY, NX, NY);
    } else {
        // Such a segment is stored end first, so the point behind is its X2, Y2 and the new point
        // replaces X1, Y1.
        if (!Path.Empty() && Path.Last().X2 == BX && Path.Last().Y2 == BY)
            Path.Last().X1 = NX, Path.Last().Y1 = NY;
        else
            AppendProbeSegment(Path, NX, NY, CX, CY);
    }
    OutU = NU, OutV = NV;
    return true;
}

// Alternates a straight Scan with one diagonal TryStep until EndU is met, both sides fail or an
// abort is requested. If StartU is already at or past EndU, the path stays empty and Reached is
// StartU.
void Walk(const TAxis& A, TProbePath& Path, TCoord StartU, TCoord LineV, TCoord EndU, TCoord TargetV, TCoord& Reached)
{
    const int D = A.Dir;
    Reached = StartU;
    Path.Clear();
    ResetLastObstacleKind();
    TCoord U = StartU, V = LineV;
    TSide Side = TSide::Free;
    bool First = true;
    while (D * (EndU - U) > 0) {
        // The path so far is kept, and Reached holds the end of the last step.
        if (AbortRequested)
            return;
        TCoord Hit = U, Clear = 0;
        Scan(A, Path, U, V, EndU, First, Hit, Clear);
        // Only real straight progress frees the choice of side. Without it the next step must keep
        // its side, or the probe could swing back and forth before the same obstacle.
        if (D * (Hit - U) < 0)
            Hit = U;
        else if (D * (Hit - U) > 0)
            Side = TSide::Free;
        if (Hit == EndU) {
            Reached = EndU;
            return;
        }
        First = false;
        // A free probe tries the side of TargetV first, and the positive side when it is level
        // with it.
        const bool PositiveFirst = (Side == TSide::Free && V <= TargetV) || Side == TSide::Positive;
        const bool BothSides = Side == TSide::Free;
        TCoord NU = Hit, NV = V;
        bool Moved = TryStep(A, Path, Hit, V, Clear, PositiveFirst ? 1 : -1, LineV, NU, NV);
        if (Moved)
            Side = PositiveFirst ? TSide::Positive : TSide::Negative;
        else if (BothSides && TryStep(A, Path, Hit, V, Clear, PositiveFirst ? -1 : 1, LineV, NU, NV)) {
            Moved = true;
            Side = PositiveFirst ? TSide::Negative : TSide::Positive;
        }
        // The straight run before the failed step still counts, so Reached is Hit and not the old
        // U.
        if (!Moved) {
            Reached = Hit;
            return;
        }
        U = NU, V = NV;
        // A step may carry U to or past EndU; the loop then ends with Reached at that point.
        Reached = U;
    }
}

} // namespace

TCoord ObstacleStep(TLayer Layer)
{
    const void* Obstacle = ReportedObstacle();
    if (!Obstacle)
        return 0;
    // Indexes StepObstacle, so the kinds that ReportedObstacle knows must stay below 8.
    const auto Kind = static_cast<std::size_t>(ConflictKind);
    // The same obstacle again means the last distance was not enough. With a grid of 20, three
    // reports in a row add 0, 20 and 40.
    if (StepObstacle[Kind] == Obstacle)
        StepBonus += RouteGridStep;
    else {
        StepObstacle[Kind] = Obstacle;
        StepBonus = 0;
    }
    switch (ConflictKind) {
    case ck_Via:
        return K(ViaClearanceDistance() + ConflictVia->Diameter / 2) + StepBonus;
    case ck_Arc:
        return K(ArcClearanceDistance() + ConflictArc->Width / 2) + StepBonus;
    case ck_Track:
        return K(TrackClearanceDistance() + ConflictTrack->Width / 2) + StepBonus;
    // The fill's size is left out because ObstacleCandidate measures from its near edge, not from
    // its centre.
    case ck_Fill:
        return 2 * FillClearanceDistance() + StepBonus;
    case ck_String:
        return K(TextClearanceDistance() + ConflictString->Height / 2) + StepBonus;
    default:
        break;
    }
    // Only pads get this far: other kinds have returned above, either with their own distance or
    // with 0.
    const TPad* P = ConflictPad;
    const TCoord C = PadClearanceDistance();
    const TCoord XS = GetPadXSizeOnLayer(P, Layer), YS = GetPadYSizeOnLayer(P, Layer);
    const std::int16_t Shape = GetPadShapeOnLayer(P, Layer);
    const TCoord HX = XS / 2, HY = YS / 2;
    if (IsQuarterTurn(P->Rotation)) {
        // The end circle of an oblong pad lies |HX - HY| from its centre, and the diagonal must
        // clear that circle. For 100 by 60 with clearance 10: 20 + K(40) = 77.
        if (Shape == ShapeRound)
            return std::abs(HX - HY) + K(C + std::min(HX, HY)) + StepBonus;
        // Where a 45-degree line touches the corner of the pad widened by C on all sides: 100 by
        // 60 with clearance 10 gives 20 + 50 + 30 = 100.
        return 2 * C + HX + HY + StepBonus;
    }
    if (Shape == ShapeRound || Shape == ShapeOctagon)
        return K(C + std::min(XS, YS) / 2) + StepBonus;
    // Rectangles, and any other shape turned off the axes, by their full sizes.
    return 2 * C + XS + YS + StepBonus;
}

void ResetLastObstacleKind()
{
    ConflictKind = ck_None;
}

// Walks do not call this, so a bonus grown in one walk can carry over into the next.
void ResetObstacleStepMemory()
{
    StepObstacle = {};
    StepBonus = 0;
}

void ScanEast(
    TProbePath& Path, TCoord FromX, TCoord FromY, TCoord ToX, TCoord /*ToY*/, bool First, TCoord& Hit, TCoord& Clear)
{
    Scan(TAxis { false, 1 }, Path, FromX, FromY, ToX, First, Hit, Clear);
}

void ScanNorth(
    TProbePath& Path, TCoord FromX, TCoord FromY, TCoord /*ToX*/, TCoord ToY, bool First, TCoord& Hit, TCoord& Clear)
{
    Scan(TAxis { true, 1 }, Path, FromY, FromX, ToY, First, Hit, Clear);
}

// The limit comes first and the start second, so the pairs are swapped back here. ToY is ignored:
// the run stays at FromY.
void ScanWest(
    TProbePath& Path, TCoord ToX, TCoord /*ToY*/, TCoord FromX, TCoord FromY, bool First, TCoord& Hit, TCoord& Clear)
{
    Scan(TAxis { false, -1 }, Path, FromX, FromY, ToX, First, Hit, Clear);
}

void ScanSouth(
    TProbePath& Path, TCoord /*ToX*/, TCoord ToY, TCoord FromX, TCoord FromY, bool First, TCoord& Hit, TCoord& Clear)
{
    Scan(TAxis { true, -1 }, Path, FromY, FromX, ToY, First, Hit, Clear);
}

// TargetY only decides which side is tried first; the walk may end at another Y.
void WalkEast(TProbePath& Path, TCoord StartX, TCoord Y, TCoord EndX, TCoord TargetY, TCoord& Reached)
{
    Walk(TAxis { false, 1 }, Path, StartX, Y, EndX, TargetY, Reached);
}

void WalkWest(TProbePath& Path, TCoord LimitX, TCoord TargetY, TCoord StartX, TCoord Y, TCoord& Reached)
{
    Walk(TAxis { false, -1 }, Path, StartX, Y, LimitX, TargetY, Reached);
}

// X is the line walked along and Reached is a Y coordinate, as U is Y here.
void WalkNorth(TProbePath& Path, TCoord X, TCoord StartY, TCoord TargetX, TCoord EndY, TCoord& Reached)
{
    Walk(TAxis { true, 1 }, Path, StartY, X, EndY, TargetX, Reached);
}

void WalkSouth(TProbePath& Path, TCoord TargetX, TCoord LimitY, TCoord X, TCoord StartY, TCoord& Reached)
{
    Walk(TAxis { true, -1 }, Path, StartY, X, LimitY, TargetX, Reached);
}
