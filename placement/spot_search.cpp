// The placement spot search.
#include "placement/spot_search.h"

#include "placement/component_classes.h"
#include "placement/placement_settings.h"

#include "model/extents.h"
#include "model/geometry.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "services/rounding.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Looks for grid positions where a component's box fits among occupied rectangles, scored by
// distance to a target point. A box travels as offsets from its reference point, so one set of
// offsets tests any position. The two target methods average pad positions on shared local nets;
// the two search methods generate candidates, drop those that collide and keep the lowest score.
// The searches are const and do not add the spot found to Occupied. When nothing fits, X and Y
// keep their values. This constant is the starting best score, which a candidate must beat.
constexpr TCoord NoScore = 999'990'000;

TCoord Saturate(std::int64_t V)
{
    return static_cast<TCoord>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

template <class T, class Visit>
void ForEachInChain(T* Head, Visit&& V)
{
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        V(P);
}

TPlacementRect BoxAt(TCoord X, TCoord Y, const TBoxOffsets& B)
{
    return { Saturate(std::int64_t(X) + B.DX1), Saturate(std::int64_t(Y) + B.DY1), Saturate(std::int64_t(X) + B.DX2),
        Saturate(std::int64_t(Y) + B.DY2) };
}

std::int64_t CentreOf(TCoord V, TCoord D1, TCoord D2)
{
    // Centre of the box when the reference point is at V: 1,000 with offsets -100 and 300 gives
    // 1,100.
    return std::int64_t(V) + Round((double(D1) + D2) / 2);
}

std::int64_t Distance(std::int64_t A, std::int64_t B)
{
    return std::llabs(A - B);
}

// The local signal nets of Comp's pads, one entry a pad, at most TargetNetMax.
std::vector<const TNet*> LocalNetsOf(const TSpotSearch& S, const TComponent* Comp)
{
    std::vector<const TNet*> Nets;
    ForEachInChain(Comp->PadList, [&](const TPad* P) {
        // A net on two pads is entered twice and so weighs double in the average ConnectionTarget
        // takes.
        if (S.IsLocalSignalNet(P->Net) && Nets.size() < std::size_t(TargetNetMax))
            Nets.push_back(P->Net);
    });
    return Nets;
}

} // namespace

TCoord SnapToPlacementGrid(TCoord V)
{
    const TCoord G = PlacementGridOfBoard();
    return Saturate(std::int64_t(Round(double(V) / G)) * G);
}

TCoord SnapUpToPlacementGrid(TCoord V)
{
    const TCoord G = PlacementGridOfBoard();
    std::int64_t R = std::int64_t(Round(double(V) / G)) * G;
    // On-grid values come back unchanged; others go to a multiple above, so with grid 100 a V of
    // 1,030 becomes 1,100.
    if (R == V)
        return V;
    R += G;
    while (R < V)
        R += G;
    return Saturate(R);
}

TCoord SnapNearerToPlacementGrid(TCoord V)
{
    const TCoord Up = SnapUpToPlacementGrid(V), Near = SnapToPlacementGrid(V);
    return Distance(Up, V) < Distance(Near, V) ? Up : Near;
}

void ComponentCentre(const TComponent* C, TCoord& X, TCoord& Y)
{
    X = Saturate(std::int64_t(Round(C->X1 / 2.0)) + Round(C->X2 / 2.0));
    Y = Saturate(std::int64_t(Round(C->Y1 / 2.0)) + Round(C->Y2 / 2.0));
}

void MakeClearanceBox(TComponent* C)
{
    // Refreshed first, so the margin goes on the component's own extents and not on an earlier
    // clearance box.
    UpdateComponentExtents(C);
    const TPlacementSetup& S = *GetPlacementSetup();
    // Half the clearance goes on each side, so two such boxes that touch leave the mean of both
    // clearances: 20 and 10 give 10 + 5 = 15.
    const TCoord M = Round((IsBigComponent(C) ? S.LargeComponentClearance : S.SmallComponentClearance) / 2.0);
    C->X1 = Saturate(std::int64_t(C->X1) - M), C->Y1 = Saturate(std::int64_t(C->Y1) - M);
    C->X2 = Saturate(std::int64_t(C->X2) + M), C->Y2 = Saturate(std::int64_t(C->Y2) + M);
}

TBoxOffsets BoxOffsetsOf(const TComponent* C)
{
    return { Saturate(std::int64_t(C->X1) - C->RefX), Saturate(std::int64_t(C->Y1) - C->RefY),
        Saturate(std::int64_t(C->X2) - C->RefX), Saturate(std::int64_t(C->Y2) - C->RefY) };
}

bool TSpotSearch::IsSpotClear(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) const
{
    // Shrunk by a unit: a box may touch an occupied rectangle but not cut into it.
    const double A1 = double(X1) + 1, B1 = double(Y1) + 1, A2 = double(X2) - 1, B2 = double(Y2) - 1;
    for (const TPlacementRect& R : Occupied)
        if (BoxesOverlap(R.X1, R.Y1, R.X2, R.Y2, A1, B1, A2, B2))
            return false;
    return true;
}

bool TSpotSearch::IsSpotFree(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) const
{
    return X1 >= Window.X1 && X2 <= Window.X2 && Y1 >= Window.Y1 && Y2 <= Window.Y2 && IsSpotClear(X1, Y1, X2, Y2);
}

void TSpotSearch::ConnectionTarget(const TComponent* Comp, TCoord& TX, TCoord& TY) const
{
    const std::vector<const TNet*> Nets = LocalNetsOf(*this, Comp);
    // TX and TY are left as the caller set them when there is no net or no matching pad.
    if (Nets.empty())
        return;
    double SumX = 0, SumY = 0;
    long Count = 0;
    const auto Add = [&](const TComponent* C) {
        ForEachInChain(C->PadList, [&](const TPad* P) {
            // Each matching entry adds the pad once: net A listed twice with a pad at 100 and net
            // B once with a pad at 400 average (100 + 100 + 400) / 3 = 200.
            for (const TNet* N : Nets)
                if (P->Net == N)
                    SumX += P->X, SumY += P->Y, ++Count;
        });
    };
    for (const TComponent* C : PreplacedList)
        Add(C);
    // Of the main list only selected big components count, and Comp itself is skipped.
    for (const TComponent* C : MainList)
        if (C != Comp && IsPrimitiveSelected(C) && IsBigComponent(C))
            Add(C);
    if (Count > 0) {
        TX = Round(SumX / Count);
        TY = Round(SumY / Count);
    }
}

void TSpotSearch::PadAverageTarget(const TComponent* Big, const TComponent* Small, TCoord& TX, TCoord& TY) const
{
    std::vector<const TNet*> Nets;
    ForEachInChain(Small->PadList, [&](const TPad* P) {
        if (!IsLocalSignalNet(P->Net))
            return;
        // A net is entered once for each of its nodes on Big, up to the limit.
        ForEachInChain(P->Net->NodeList, [&](const TNode* N) {
            if (N->Component == Big && Nets.size() < std::size_t(TargetNetMax))
                Nets.push_back(P->Net);
        });
    });
    // A running blend, not a plain mean: the first pad replaces NoTarget, and each later one
    // weighs half. Pads at 100, 200 and 400 give 100, 150, then 275. Callers must start from
    // NoTarget, or the old value is mixed in.
    const auto Blend
        = [](TCoord& T, TCoord V) { T = T == NoTarget ? V : Saturate(std::int64_t(Round(V / 2.0)) + Round(T / 2.0)); };
    ForEachInChain(Big->PadList, [&](const TPad* P) {
        for (const TNet* N : Nets)
            if (P->Net == N) {
                Blend(TX, P->X);
                Blend(TY, P->Y);
            }
    });
}

bool TSpotSearch::FindFreeSpot(
    TCoord& X, TCoord& Y, TCoord TX, TCoord TY, const TBoxOffsets& B, bool SkipPreplaced) const
{
    const auto Box = [&](TCoord CX, TCoord CY) { return BoxAt(CX, CY, B); };
    const auto Free = [&](TCoord CX, TCoord CY) {
        const TPlacementRect R = Box(CX, CY);
        return IsSpotFree(R.X1, R.Y1, R.X2, R.Y2);
    };
    const auto Up = [](std::int64_t V) { return SnapUpToPlacementGrid(Saturate(V)); };
    const auto Snap = [](std::int64_t V) { return SnapToPlacementGrid(Saturate(V)); };
    const auto Nearer = [](std::int64_t V) { return SnapNearerToPlacementGrid(Saturate(V)); };
    // Spots around big preplaced components take priority: if one is free, the occupied rectangles
    // are not searched.
    if (!SkipPreplaced) {
        std::int64_t Best = NoScore;
        bool Found = false;
        for (const TComponent* P : PreplacedList) {
            if (!IsBigComponent(P))
                continue;
            // Reference positions that lay the box against each side: P->X2 at 1,000 and DX1 of
            // -200 give Right = 1,200. Rounding to the grid can still shift a box into its
            // neighbour, so each candidate goes through Free.
            const TCoord Right = Up(std::int64_t(P->X2) - B.DX1), Left = Snap(std::int64_t(P->X1) - B.DX2);
            const TCoord Above = Up(std::int64_t(P->Y2) - B.DY1), Below = Snap(std::int64_t(P->Y1) - B.DY2);
            // These line up the reference points, not the box centres.
            const TCoord MidX = Nearer(P->RefX), MidY = Nearer(P->RefY);
            const TCoord Tries[8][2] = { { Right, MidY }, { Left, MidY }, { MidX, Above }, { MidX, Below },
                { Right, Above }, { Left, Above }, { Right, Below }, { Left, Below } };
            for (const auto& T : Tries) {
                if (!Free(T[0], T[1]))
                    continue;
                // Vertical distance counts double: 400 off in both directions scores 200 + 100 =
                // 300.
                const std::int64_t Score = Round(Distance(CentreOf(T[1], B.DY1, B.DY2), TY) / 2.0)
                    + Round(Distance(CentreOf(T[0], B.DX1, B.DX2), TX) / 4.0);
                if (Score < Best)
                    Best = Score, X = T[0], Y = T[1], Found = true;
            }
        }
        if (Found)
            return true;
    }
    double Best = NoScore;
    bool Found = false;
    const auto Try = [&](int Pass, TCoord CX, TCoord CY) {
        if (!Free(CX, CY))
            return;
        // The pass number multiplies the weighted distance, so a third-pass spot beats a
        // first-pass one only with less than a third of its distance: 90 in pass 3 scores 270 and
        // loses to 200 in pass 1.
        const double Score = Pass
            * (double(Round(Distance(CentreOf(CY, B.DY1, B.DY2), TY) / 2.0))
                + Round(Distance(CentreOf(CX, B.DX1, B.DX2), TX) / 3.0));
        if (Score < Best)
            Best = Score, X = CX, Y = CY, Found = true;
    };
    const std::int64_t W = std::int64_t(B.DX2) - B.DX1, H = std::int64_t(B.DY2) - B.DY1;
    // Positions along one side: n steps of half the smaller size; a size that gives no step (0 or
    // one unit) gives one position.
    const auto Steps = [](std::int64_t Size, std::int64_t Other, std::int64_t& Step) {
        const std::int64_t Small = std::min(Size, Other), Large = std::max(Size, Other);
        // Sizes 200 and 800 give steps of 100 and 8 positions.
        Step = Round(Small / 2.0);
        return Step <= 0 ? 1 : std::max<std::int64_t>(Round(double(Large) / Step), 0);
    };
    for (int Pass = 1; Pass <= 3; ++Pass)
        for (const TPlacementRect& R : Occupied) {
            const TCoord Right = Up(std::int64_t(R.X2) - B.DX1), Left = Snap(std::int64_t(R.X1) - B.DX2);
            const TCoord Above = Up(std::int64_t(R.Y2) - B.DY1), Below = Snap(std::int64_t(R.Y1) - B.DY2);
            if (Pass == 1) {
                // First pass: beside the rectangle with top edges level, or above and below it
                // with left edges level.
                const TCoord TopsLevel = Nearer(std::int64_t(R.Y2) - B.DY2);
                const TCoord LeftsLevel = Nearer(std::int64_t(R.X1) - B.DX1);
                Try(Pass, Right, TopsLevel);
                Try(Pass, Left, TopsLevel);
                Try(Pass, LeftsLevel, Above);
                Try(Pass, LeftsLevel, Below);
            } else if (Pass == 2) {
                // Second pass: diagonally off the four corners.
                Try(Pass, Left, Above);
                Try(Pass, Right, Above);
                Try(Pass, Left, Below);
                Try(Pass, Right, Below);
            } else {
                std::int64_t SV = 0, SH = 0;
                const std::int64_t NV = Steps(H, std::llabs(std::int64_t(R.Y2) - R.Y1), SV);
                const std::int64_t NH = Steps(W, std::llabs(std::int64_t(R.X2) - R.X1), SH);
                const auto SlideY = [&](TCoord SideX) {
                    // Starts above the rectangle; each step subtracts SV and snaps again.
                    TCoord CY = Above;
                    for (std::int64_t I = 0; I < NV; ++I, CY = Up(std::int64_t(CY) - SV))
                        Try(Pass, SideX, CY);
                };
                const auto SlideX = [&](TCoord SideY) {
                    TCoord CX = Right;
                    for (std::int64_t I = 0; I < NH; ++I, CX = Up(std::int64_t(CX) - SH))
                        Try(Pass, CX, SideY);
                };
                SlideY(Nearer(std::int64_t(R.X2) - B.DX1));
                SlideY(Nearer(std::int64_t(R.X1) - B.DX2));
                SlideX(Nearer(std::int64_t(R.Y2) - B.DY1));
                SlideX(Nearer(std::int64_t(R.Y1) - B.DY2));
            }
        }
    return Found;
}

bool TSpotSearch::FindSpotBesideBig(TCoord& X, TCoord& Y, TCoord TX, TCoord TY, const TBoxOffsets& B) const
{
    const TCoord G = PlacementGridOfBoard();
    std::int64_t Best1 = NoScore, Best2 = NoScore, Best3 = NoScore;
    // Widens left and right of the cluster centre a grid step at a time and stops at the first
    // distance with a clear spot.
    for (std::int64_t D = 0; D <= BesideBigReach; D += G) {
        bool Found = false;
        // The window limits only the rows of reference points; the box itself is tested against
        // Occupied, not the window.
        for (std::int64_t CY = SnapUpToPlacementGrid(Window.Y1); CY <= Window.Y2; CY += G)
            for (const TCoord CX : { SnapUpToPlacementGrid(Saturate(ClusterCentreX + D)),
                     SnapToPlacementGrid(Saturate(ClusterCentreX - D)) }) {
                const TPlacementRect R = BoxAt(CX, Saturate(CY), B);
                if (!IsSpotClear(R.X1, R.Y1, R.X2, R.Y2))
                    continue;
                Found = true;
                const std::int64_t CentreX = CentreOf(CX, B.DX1, B.DX2), CentreY = CentreOf(Saturate(CY), B.DY1, B.DY2);
                const std::int64_t K1 = Distance(CentreX, ClusterCentreX), K2 = Distance(CentreX, TX),
                                   K3 = Distance(CentreY, TY);
                // Nearness to the cluster centre decides first; only ties look at the target's X,
                // and then its Y.
                if (K1 < Best1 || (K1 == Best1 && (K2 < Best2 || (K2 == Best2 && K3 < Best3)))) {
                    Best1 = K1, Best2 = K2, Best3 = K3;
                    X = CX, Y = Saturate(CY);
                }
            }
        if (Found)
            return true;
    }
    return false;
}
