// Overlap separation and compaction of the placement model.
#include "placement/overlap_removal.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int SeparationPasses = 2;
constexpr int CompactionPasses = 4;

// Swaps entries 1 to MovableCount of Order among themselves; entries beyond that keep their place.
// The draws come from the run's own generator. With nothing movable the loop does not run.
void Shuffle(TAnnealer& A)
{
    TPlacementModel& M = A.Model;
    const int N = M.MovableCount;
    for (int I = 1; I <= N; ++I) {
        const int J = static_cast<int>(A.Random.Below(N)) + 1;
        std::swap(M.Order[static_cast<std::size_t>(I)], M.Order[static_cast<std::size_t>(J)]);
    }
}

// Positions count from 1, which leaves 0 free to mean no overlap. The scan runs to LastPlaced and
// so also finds parts that cannot move.
int FirstOverlapping(const TPlacementModel& M, int A)
{
    for (int P = 1; P <= M.LastPlaced(); ++P)
        if (P != A && ModelBoxesOverlap(M, A, P))
            return P;
    return 0;
}

bool OverlapsAny(const TPlacementModel& M, int A)
{
    return FirstOverlapping(M, A) != 0;
}

TCoord OnGridUp(TCoord V, TCoord G)
{
    TCoord R = (V / G) * G;
    while (R < V)
        R += G;
    return R;
}

TCoord OnGridDown(TCoord V, TCoord G)
{
    return (V / G) * G;
}

// A trial of P along one axis, its reference point put on the grid; false when it conflicts.
bool TryAxis(TAnnealer& A, int P, int Against, bool AlongX, TCoord Separation)
{
    TPlacementModel& M = A.Model;
    const TPlacementComponent& C = M.At(P);
    const TPlacementComponent& B = M.At(Against);
    TCoord Cx = C.CenterX, Cy = C.CenterY;
    if (AlongX) {
        const TCoord Off = C.RefX - C.CenterX;
        const TCoord Target = B.CenterX + Separation;
        // The grid applies to the reference point, not the centre, so the offset is added before
        // rounding and taken off again. Rounding goes in the direction of travel: with the other
        // centre at 100, separation 60, offset 5, grid 25 and this centre at 130, the target 160
        // becomes reference 175 and centre 170, still at least 60 away.
        const TCoord Ref = Target > C.CenterX ? OnGridUp(Target + Off, A.Grid) : OnGridDown(Target + Off, A.Grid);
        Cx = Ref - Off;
    } else {
        const TCoord Off = C.RefY - C.CenterY;
        const TCoord Target = B.CenterY + Separation;
        const TCoord Ref = Target > C.CenterY ? OnGridUp(Target + Off, A.Grid) : OnGridDown(Target + Off, A.Grid);
        Cy = Ref - Off;
    }
    if (BoxConflicts(M, Cx, Cy, C.Width, C.Height, bc_All))
        return false;
    MoveComponent(M, P, Cx, Cy);
    return true;
}

// Moves P just clear of From along one axis, on the side where P already lies; equal centres are
// settled by a random draw. Returns false when both axes conflict, and P then stays where it was.
bool PushAway(TAnnealer& A, int P, int From)
{
    const TPlacementComponent& C = A.Model.At(P);
    const TPlacementComponent& B = A.Model.At(From);
    const auto Signed = [&](TCoord Distance, TCoord Mine, TCoord Theirs) {
        if (Mine > Theirs)
            return Distance;
        if (Mine < Theirs)
            return -Distance;
        return A.Random.Uniform() < 0.5 ? Distance : -Distance;
    };
    const TCoord Sx
        = Signed(static_cast<TCoord>(std::llround((C.Width + double(B.Width)) / 2.0)), C.CenterX, B.CenterX);
    const TCoord Sy
        = Signed(static_cast<TCoord>(std::llround((C.Height + double(B.Height)) / 2.0)), C.CenterY, B.CenterY);
    // The distance still to travel on each axis: widths 40 and 60 need centres 50 apart, so at 30
    // apart Mx is 20. The shorter push is tried first and the other axis is the fallback.
    const TCoord Mx = std::llabs(std::llabs(Sx) - std::llabs(std::int64_t(C.CenterX) - B.CenterX));
    const TCoord My = std::llabs(std::llabs(Sy) - std::llabs(std::int64_t(C.CenterY) - B.CenterY));
    const bool XFirst = Mx <= My;
    return TryAxis(A, P, From, XFirst, XFirst ? Sx : Sy) || TryAxis(A, P, From, !XFirst, XFirst ? Sy : Sx);
}

// Answers the blocker (0 for none).
int PushOverlapsAway(TAnnealer& A, int Pos, int Depth)
{
    const TPlacementModel& M = A.Model;
    std::vector<int> Pushed;
    // Each push moves the first overlapping box clear of Pos, so the loop ends; the bound guards it.
    for (int Guard = 0; Guard <= M.LastPlaced(); ++Guard) {
        const int P = FirstOverlapping(M, Pos);
        if (P == 0)
            break;
        // A fixed part, or one with no room on either axis, is reported as the blocker. Parts
        // pushed before it keep their new places.
        if (!M.At(P).Movable || !PushAway(A, P, Pos))
            return P;
        Pushed.push_back(P);
    }
    // A push can land a part on others, so each pushed part clears its own surroundings once.
    // Depth 2 goes no deeper, and a blocker met there ends the follow-up without being reported.
    if (Depth == 1)
        for (int P : Pushed)
            if (PushOverlapsAway(A, P, 2) != 0)
                break;
    return 0;
}

// Walks from part to nearest unvisited part, lining up each one's reference point with its
// predecessor on one axis. The walk goes on from the neighbour whether or not it moved, and ends
// when no movable part is left unvisited.
void Chain(TAnnealer& A, int Start)
{
    TPlacementModel& M = A.Model;
    // The recursion of the chain, as a loop: each step aligns the nearest unvisited neighbour.
    for (int Cur = Start; Cur != 0;) {
        if (M.At(Cur).ChainVisited)
            return;
        M.At(Cur).ChainVisited = true;
        int Best = 0;
        std::int64_t BestD = 0;
        for (int B = 1; B <= M.MovableCount; ++B) {
            if (B == Cur || M.At(B).ChainVisited)
                continue;
            // Distance is the sum of the X and Y differences between reference points; on a tie
            // the lower position wins.
            const std::int64_t D = std::llabs(std::int64_t(M.At(B).RefX) - M.At(Cur).RefX)
                + std::llabs(std::int64_t(M.At(B).RefY) - M.At(Cur).RefY);
            if (Best == 0 || D < BestD)
                Best = B, BestD = D;
        }
        if (Best == 0)
            return;
        const TPlacementComponent& P = M.At(Cur);
        const TPlacementComponent& Q = M.At(Best);
        TCoord Cx = Q.CenterX, Cy = Q.CenterY;
        // Alignment is on the axis where the two are already closer: from (100, 100) to (110, 300)
        // the X difference is smaller, so the neighbour's reference X becomes 100 and its Y stays.
        if (std::llabs(std::int64_t(P.RefX) - Q.RefX) <= std::llabs(std::int64_t(P.RefY) - Q.RefY))
            Cx = P.RefX - (Q.RefX - Q.CenterX);
        else
            Cy = P.RefY - (Q.RefY - Q.CenterY);
        if (!BoxConflicts(M, Cx, Cy, Q.Width, Q.Height, bc_All)) {
            const bool AlreadyOverlapping = OverlapsAny(M, Best);
            // Copied as values, because Q refers to the component itself and changes with the
            // move.
            const TCoord OldX = Q.CenterX, OldY = Q.CenterY;
            MoveComponent(M, Best, Cx, Cy);
            // The move is undone only when it caused an overlap that was not there before; a part
            // that already overlapped keeps its aligned place.
            if (!AlreadyOverlapping && OverlapsAny(M, Best))
                MoveComponent(M, Best, OldX, OldY);
        }
        Cur = Best;
    }
}

// Restores the order saved before the shuffles, then relinks the groups and recomputes the costs,
// which the moves made here have left out of date.
void Finish(TAnnealer& A)
{
    A.Model.Order = A.Model.SavedOrder;
    LinkPlacementGroups(A.Model);
    RecomputePlacementCosts(A.Model, A.Costs);
}

} // namespace

int CountOverlappingPairs(const TPlacementModel& Model)
{
    int Pairs = 0;
    // J starts above I, so each pair is counted once.
    for (int I = 1; I <= Model.LastPlaced(); ++I)
        for (int J = I + 1; J <= Model.LastPlaced(); ++J)
            Pairs += ModelBoxesOverlap(Model, I, J);
    return Pairs;
}

// Runs at most SeparationPasses passes and stops early once nothing overlaps; some overlaps may
// remain. Finish runs even when no pass was needed.
void SeparateOverlaps(TAnnealer& A)
{
    TPlacementModel& M = A.Model;
    M.SavedOrder = M.Order;
    for (int Pass = 0; Pass < SeparationPasses && CountOverlappingPairs(M) > 0; ++Pass) {
        Shuffle(A);
        // When a part cannot be cleared, the roles are swapped and the blocker pushes its own
        // overlaps away, which may move this part instead.
        for (int J = 1; J <= M.MovableCount; ++J)
            if (const int Blocker = PushOverlapsAway(A, J, 1))
                PushOverlapsAway(A, Blocker, 1);
    }
    Finish(A);
}

void CompactPlacement(TAnnealer& A)
{
    TPlacementModel& M = A.Model;
    M.SavedOrder = M.Order;
    for (int Pass = 0; Pass < CompactionPasses; ++Pass) {
        Shuffle(A);
        // The visited marks are cleared for each pass, since a chain returns at once on a marked
        // part.
        for (int J = 1; J <= M.MovableCount; ++J)
            M.At(J).ChainVisited = false;
        for (int J = 1; J <= M.MovableCount; ++J)
            Chain(A, J);
    }
    Finish(A);
}

void OptimizePlacement(TAnnealer& A)
{
    // Separation comes first because a chain move is taken back only for a part that was clear
    // beforehand; once the parts are clear, compaction adds no new overlaps.
    SeparateOverlaps(A);
    CompactPlacement(A);
}
