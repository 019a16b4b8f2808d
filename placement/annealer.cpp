// Simulated annealing of the placement model: 70 levels of geometric cooling with a shrinking
// displacement window.
#include "placement/annealer.h"

#include "model/settings_records.h"
#include "placement/placement_settings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MoveAttempts = 2'000;
constexpr int SwapDraws = 99;
constexpr TCoord RasterStep = 10'000;

double Log10(double V)
{
    return std::log(V) / 2.3025851;
}

// Draws a new group centre from a window cut so that the group's box fits the region, snaps it to
// the grid, then moves only if the box meets no conflict. On false nothing has moved and there is
// nothing to undo.
bool ProposeDisplacement(TAnnealer& A, int Position)
{
    TPlacementModel& M = A.Model;
    const TPlacementComponent& C = M.At(Position);
    TCoord LowX = std::max(C.GroupCenterX - A.RangeX, M.X1 + C.GroupWidth / 2);
    TCoord HighX = std::min(C.GroupCenterX + A.RangeX, M.X2 - C.GroupWidth / 2);
    TCoord LowY = std::max(C.GroupCenterY - A.RangeY, M.Y1 + C.GroupHeight / 2);
    TCoord HighY = std::min(C.GroupCenterY + A.RangeY, M.Y2 - C.GroupHeight / 2);
    // The whole window is reachable, however wide (a 16-bit count would leave most of a wide board out).
    TCoord X = LowX + static_cast<TCoord>(A.Random.Below((HighX - LowX) / RasterStep)) * RasterStep;
    TCoord Y = LowY + static_cast<TCoord>(A.Random.Below((HighY - LowY) / RasterStep)) * RasterStep;
    // The reference point, not the centre, has to land on the grid. Where component and group
    // share a centre, a grid of 200,000, X = 1,050,000 and Dx = 30,000 give 1,080,000, cut to
    // 1,000,000, so the centre becomes 970,000.
    const TCoord Dx = C.RefX - C.CenterX, Dy = C.RefY - C.CenterY;
    X = ((X + Dx) / A.Grid) * A.Grid - Dx;
    Y = ((Y + Dy) / A.Grid) * A.Grid - Dy;
    if (BoxConflicts(M, X, Y, C.GroupWidth, C.GroupHeight, bc_All))
        return false;
    // Saved before the move, because C refers to the live model entry.
    A.UndoX = C.GroupCenterX, A.UndoY = C.GroupCenterY;
    MoveGroupTo(M, A.Costs, Position, X, Y);
    A.MoveKind = mk_Displace;
    return true;
}

// Partner is written only on success. With a single movable component every draw repeats Position,
// so the attempt fails here and ProposeMove tries again.
bool ProposeSwap(TAnnealer& A, int Position, int& Partner)
{
    TPlacementModel& M = A.Model;
    const int N = M.MovableCount;
    int B = Position;
    for (int Draw = 0; Draw < SwapDraws && B == Position; ++Draw)
        B = static_cast<int>(A.Random.Below(N)) + 1;
    if (B == Position)
        return false;
    const TPlacementComponent& P = M.At(Position);
    const TPlacementComponent& Q = M.At(B);
    if (BoxConflicts(M, Q.GroupCenterX, Q.GroupCenterY, P.GroupWidth, P.GroupHeight, bc_All)
        || BoxConflicts(M, P.GroupCenterX, P.GroupCenterY, Q.GroupWidth, Q.GroupHeight, bc_All))
        return false;
    SwapGroups(M, A.Costs, Position, B);
    Partner = B;
    A.MoveKind = mk_Swap;
    return true;
}

// Cannot fail: odd turns exchange width and height and are tested that way, while the half turn
// used as fallback keeps the footprint. UndoTurns completes the full circle, so Q = 1 is undone by
// 3.
void ProposeRotation(TAnnealer& A, int Position)
{
    TPlacementModel& M = A.Model;
    int Q = static_cast<int>(A.Random.Below(3)) + 1;
    const TPlacementComponent& C = M.At(Position);
    if (Q % 2 && BoxConflicts(M, C.GroupCenterX, C.GroupCenterY, C.GroupHeight, C.GroupWidth, bc_All))
        Q = 2;
    A.UndoTurns = 4 - Q;
    RotateGroup(M, A.Costs, Position, Q);
    A.MoveKind = mk_Rotate;
}

// Reverses the last move according to MoveKind, so it must run before another proposal overwrites
// the undo fields. Second matters only for a swap.
void UndoMove(TAnnealer& A, int First, int Second)
{
    switch (A.MoveKind) {
    case mk_Displace:
        MoveGroupTo(A.Model, A.Costs, First, A.UndoX, A.UndoY);
        break;
    case mk_Swap:
        SwapGroups(A.Model, A.Costs, Second, First);
        break;
    default:
        RotateGroup(A.Model, A.Costs, First, A.UndoTurns);
        break;
    }
}

void EndLevel(TAnnealer& A)
{
    // The step starts at 1 and is tested before it is raised, so the call that closes level 70
    // sets Finished.
    if (A.TemperatureStep >= AnnealLevels || A.TemperatureStep < 0)
        A.Finished = true;
    else
        ++A.TemperatureStep;
    A.TotalAccepted += A.TriesThisStep - A.RejectedThisStep;
    if (A.Annealing && !A.StopRequested)
        CoolDown(A);
    A.LevelOpen = false;
}

} // namespace

void InitAnnealer(TAnnealer& A)
{
    TPlacementModel& M = A.Model;
    A.Costs = TPlacementCosts {};
    A.Finished = false;
    A.StopRequested = false;
    A.LevelOpen = false;
    A.TotalAccepted = A.TotalTries = A.TriesThisStep = A.RejectedThisStep = 0;
    A.TemperatureStep = 1;
    // A model that is not built leaves Annealing as it was; on a fresh annealer that is false, so
    // IsAnnealerDone holds at once.
    if (!M.Built)
        return;
    PrepareModelOrder(M);
    A.NothingToPlace = M.ComponentCount < 2 || M.LockedCount == M.ComponentCount;
    LinkPlacementGroups(M);
    // The sums must exist before the groups are gathered, since each MoveGroupTo below works on
    // A.Costs.
    RecomputePlacementCosts(M, A.Costs);
    const TCoord Cx = M.X2 / 2 + M.X1 / 2, Cy = M.Y2 / 2 + M.Y1 / 2;
    for (int I = 1; I <= M.MovableCount; ++I)
        M.At(I).Visited = false;
    for (int I = 1; I <= M.MovableCount; ++I) {
        TPlacementComponent& C = M.At(I);
        if (C.Group != 0 && !C.Visited)
            MoveGroupTo(M, A.Costs, I, Cx, Cy);
    }
    // With 20 movable components a level allows 2,000 tries or 200 accepted ones.
    A.MaxTriesPerStep = 100 * std::int64_t(M.MovableCount);
    A.MaxAcceptedPerStep = 10 * std::int64_t(M.MovableCount);
    A.Annealing = true;
    A.Temperature = StartTemperature;
    A.CoolingFactor = DefaultCoolingFactor;
    A.LogStartTemperature = Log10(StartTemperature);
    A.RangeFactor = 1.0;
    A.RangeX = M.Width, A.RangeY = M.Height;
    A.RotationAllowed = GetPlacementSetup()->UseRotation != 0;
    A.Grid = PlacementGridOfBoard();
}

double AcceptanceProbability(const TAnnealer& A)
{
    const double D = A.LastCostChange, T = A.Temperature;
    if (D <= 0.0)
        return 1.0;
    // Both shortcuts spare the exponential where it hardly matters: at a ratio of 0.012 it would
    // be about 0.988, and when D is over 83 times T it is practically zero. Between them, D =
    // 50,000 at T = 100,000 gives about 0.61.
    if (D / T <= 0.012)
        return 1.0;
    if (T / D <= 0.012)
        return 0.0;
    return std::exp(-D / T);
}

// Both limits are strict and tested before a trial, so a level with MaxTriesPerStep = 2,000 closes
// after 2,001 tries.
bool AtEquilibrium(const TAnnealer& A)
{
    return A.TriesThisStep - A.RejectedThisStep > A.MaxAcceptedPerStep || A.TriesThisStep > A.MaxTriesPerStep;
}

void CoolDown(TAnnealer& A)
{
    A.Temperature *= A.CoolingFactor;
    // The window follows the squared ratio of logarithms. After the first cooling T is 85,000, the
    // ratio 4.929 / 5 = 0.986 and its square 0.972, so the window spans 97.2 % of the region's
    // size on either side of the centre.
    A.RangeFactor = A.LogStartTemperature == 0.0 ? 1.0 : Log10(A.Temperature) / A.LogStartTemperature;
    A.RangeFactor *= A.RangeFactor;
    A.RangeX = static_cast<TCoord>(std::llround(A.RangeFactor * A.Model.Width));
    A.RangeY = static_cast<TCoord>(std::llround(A.RangeFactor * A.Model.Height));
}

bool ProposeMove(TAnnealer& A, int& First, int& Second)
{
    const int N = A.Model.MovableCount;
    if (N <= 0)
        return false;
    for (int Attempt = 0; Attempt < MoveAttempts; ++Attempt) {
        First = static_cast<int>(A.Random.Below(N)) + 1;
        const double R = A.Random.Uniform();
        // Displacement takes R above 0.4, swap 0.1 to 0.4 and rotation the rest; without rotation
        // the swap gets that share too. A failed attempt draws both a new component and a new
        // kind.
        if (R > 0.4) {
            if (ProposeDisplacement(A, First))
                return true;
        } else if (R > 0.1 || !A.RotationAllowed) {
            if (ProposeSwap(A, First, Second))
                return true;
        } else {
            ProposeRotation(A, First);
            return true;
        }
    }
    return false;
}

// All progress lives in A, so a level may stretch over several slices. Closing a level uses up
// none of MaxTrials.
bool RunAnnealerSlice(TAnnealer& A, std::int64_t MaxTrials)
{
    for (std::int64_t Trial = 0; Trial < MaxTrials && !IsAnnealerDone(A);) {
        if (!A.LevelOpen) {
            A.TriesThisStep = A.RejectedThisStep = 0;
            A.LevelOpen = true;
        }
        if (AtEquilibrium(A)) {
            EndLevel(A);
            continue;
        }
        ++Trial;
        ++A.TriesThisStep;
        ++A.TotalTries;
        A.CostBefore = PlacementCost(A.Costs);
        int First = 0, Second = 0;
        const bool Moved = ProposeMove(A, First, Second);
        A.LastCostChange = PlacementCost(A.Costs) - A.CostBefore;
        // The order of the tests matters: a random number is drawn only for a move that raises the
        // cost, so reordering them would change the whole random sequence after it.
        if (Moved && A.LastCostChange > 0 && A.Random.Uniform() > AcceptanceProbability(A)) {
            ++A.RejectedThisStep;
            UndoMove(A, First, Second);
        }
    }
    return !IsAnnealerDone(A);
}
