// The cost sums of the global placer and the group moves that keep them current.
#include "placement/placement_cost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Connection length is measured as the horizontal plus the vertical distance, in 64 bits so that
// far apart pins do not overflow.
double Distance(const TPlacementPin* A, const TPlacementPin* B)
{
    return double(std::llabs(std::int64_t(A->X) - B->X) + std::llabs(std::int64_t(A->Y) - B->Y));
}

TPlacementNet* NetOf(TPlacementModel& Model, int Number)
{
    // Net numbers start at 1. A pin with net 0 belongs to no net of the model and gets a null
    // pointer, which callers skip.
    return Number > 0 && Number <= Model.NetCount ? &Model.Nets[static_cast<std::size_t>(Number)] : nullptr;
}

// A point outside the region is counted in the nearest border cell, so a pin beyond the edge still
// gives valid indexes.
void CellOf(const TPlacementModel& Model, TCoord X, TCoord Y, int& Col, int& Row)
{
    Col = std::clamp(int((X - Model.X1) / CongestionCellSize), 0, Model.Congestion.Cols);
    Row = std::clamp(int((Y - Model.Y1) / CongestionCellSize), 0, Model.Congestion.Rows);
}

// Walks the grid cells between two pins, adding Sign to each cell's count, and keeps CongestionSum
// equal to the sum of the squared counts. Removing an edge restores the sum only if both pins lie
// in the same cells as when it was added.
void AddCongestionEdge(
    TPlacementModel& Model, TPlacementCosts& Costs, const TPlacementPin* A, const TPlacementPin* B, int Sign)
{
    int C1 = 0, R1 = 0, C2 = 0, R2 = 0;
    CellOf(Model, A->X, A->Y, C1, R1);
    CellOf(Model, B->X, B->Y, C2, R2);
    std::int64_t S = 0, Visited = 0;
    const auto Visit = [&](int Col, int Row) {
        std::int32_t& K = Model.Congestion.At(Col, Row);
        S += K;
        K += Sign;
        ++Visited;
    };
    if (C1 == C2) {
        for (int R = std::min(R1, R2); R <= std::max(R1, R2); ++R)
            Visit(C1, R);
    } else if (R1 == R2) {
        for (int C = std::min(C1, C2); C <= std::max(C1, C2); ++C)
            Visit(C, R1);
    } else {
        // The walk advances along the longer axis and steps sideways when Error reaches zero. From
        // cell (0,0) to (4,2), Major is 4, Minor is 2 and Error starts at 0, so the cells visited
        // are (0,0), (1,1), (2,1) and (3,2).
        const bool MajorX = std::abs(C2 - C1) >= std::abs(R2 - R1);
        int Ma1 = MajorX ? C1 : R1, Mi1 = MajorX ? R1 : C1, Ma2 = MajorX ? C2 : R2, Mi2 = MajorX ? R2 : C2;
        // Ordering the ends makes the visited cells independent of which pin comes first.
        if (Ma1 > Ma2)
            std::swap(Ma1, Ma2), std::swap(Mi1, Mi2);
        const int Major = Ma2 - Ma1, Minor = std::abs(Mi2 - Mi1), Step = Mi2 > Mi1 ? 1 : -1;
        int Error = 2 * Minor - Major;
        int Ma = Ma1, Mi = Mi1;
        for (int I = 0; I < Major; ++I) {
            if (MajorX)
                Visit(Ma, Mi);
            else
                Visit(Mi, Ma);
            ++Ma;
            if (Error >= 0) {
                Mi += Step;
                Error += 2 * (Minor - Major);
            } else {
                Error += 2 * Minor;
            }
        }
    }
    // Changing a count K by Sign changes its square by 2 * Sign * K + 1, and S holds the counts
    // before the change. A cell going from 2 to 3 adds 2 * 2 + 1 = 5, which is 9 - 4; going back
    // from 3 to 2 gives -6 + 1 = -5.
    Costs.CongestionSum += 2 * Sign * S + Visited;
}

// Adds or removes the edges of the tree that NetTreeLength left in Pins and Partner. Pin 0 is the
// root and has no edge of its own. Removal must come before the tree is rebuilt or a pin is moved,
// or other cells would be decremented than were incremented.
void NetEdges(TPlacementModel& Model, TPlacementCosts& Costs, TPlacementNet& Net, int Sign)
{
    for (std::size_t I = 1; I < Net.Pins.size(); ++I)
        AddCongestionEdge(Model, Costs, Net.Pins[I], Net.Pins[static_cast<std::size_t>(Net.Partner[I])], Sign);
}

int CellOverlap(std::int32_t Top, std::int32_t Bottom)
{
    // Counts the boxes beyond the first on the fuller side: 3 on top and 1 on the bottom give 2.
    // The outer max keeps an empty cell at 0 instead of -1.
    return std::max(0, std::max(Top, Bottom) - 1);
}

// Adds (Sign +1) or removes (-1) a component's box on the occupancy grids; answers the change of the
// overlap units, counted as the full recomputation counts them.
std::int64_t UpdateOccupancy(TPlacementModel& Model, const TPlacementComponent& C, int Sign)
{
    const int Cols = Model.TopOccupancy.Cols, Rows = Model.TopOccupancy.Rows;
    // Parts of a box beyond the region are clamped into the border cells. Removal finds the same
    // cells as the addition only while the component's centre, size and layer are unchanged.
    const int Col1 = std::clamp(int((C.CenterX - C.Width / 2 - Model.X1) / OccupancyCellSize), 0, Cols);
    const int Col2 = std::clamp(int((C.CenterX + C.Width / 2 - Model.X1) / OccupancyCellSize), 0, Cols);
    const int Row1 = std::clamp(int((C.CenterY - C.Height / 2 - Model.Y1) / OccupancyCellSize), 0, Rows);
    const int Row2 = std::clamp(int((C.CenterY + C.Height / 2 - Model.Y1) / OccupancyCellSize), 0, Rows);
    // A component with a pad on MultiLayer occupies both sides; otherwise it occupies only the
    // side it is mounted on.
    const bool Top = !C.AllSmd || C.Layer == TopLayer;
    const bool Bottom = !C.AllSmd || C.Layer != TopLayer;
    std::int64_t Change = 0;
    for (int Col = Col1; Col <= Col2; ++Col)
        for (int Row = Row1; Row <= Row2; ++Row) {
            std::int32_t& T = Model.TopOccupancy.At(Col, Row);
            std::int32_t& B = Model.BottomOccupancy.At(Col, Row);
            const int Before = CellOverlap(T, B);
            if (Top)
                T += Sign;
            if (Bottom)
                B += Sign;
            Change += CellOverlap(T, B) - Before;
        }
    return Change;
}

void FillOccupancyGrids(TPlacementModel& Model, TPlacementCosts& Costs)
{
    std::fill(Model.TopOccupancy.Cells.begin(), Model.TopOccupancy.Cells.end(), 0);
    std::fill(Model.BottomOccupancy.Cells.begin(), Model.BottomOccupancy.Cells.end(), 0);
    // Only the movable positions are entered. The change each call answers is dropped, since the
    // units are counted from the finished grids below.
    for (int I = 1; I <= Model.MovableCount; ++I)
        UpdateOccupancy(Model, Model.At(I), 1);
    std::int64_t Units = 0;
    for (std::size_t I = 0; I < Model.TopOccupancy.Cells.size(); ++I)
        Units += CellOverlap(Model.TopOccupancy.Cells[I], Model.BottomOccupancy.Cells[I]);
    Costs.OverlapSum = OverlapUnit * double(Units);
}

// Calls Visit once for each net of the component, however many of its pins share that net. The
// first pass flags the nets; the second clears a flag as it visits, so later pins of the same net
// are passed over.
template <class F>
void ForPendingNets(TPlacementModel& Model, int Position, F&& Visit)
{
    TPlacementComponent& C = Model.At(Position);
    for (const TPlacementPin& P : C.Pins)
        if (TPlacementNet* N = NetOf(Model, P.Net))
            N->Pending = 1;
    for (const TPlacementPin& P : C.Pins)
        if (TPlacementNet* N = NetOf(Model, P.Net); N && N->Pending) {
            N->Pending = 0;
            Visit(*N);
        }
}

// Lists the positions of A's group, starting with A; a component without a group is a ring of one.
// The size limit ends the walk even if the links do not lead back to A.
std::vector<int> RingOf(TPlacementModel& Model, int A)
{
    std::vector<int> Members;
    int M = A;
    do {
        Members.push_back(M);
        M = Model.At(M).RingNext;
    } while (M != A && Members.size() <= static_cast<std::size_t>(Model.ComponentCount));
    return Members;
}

void RemoveRing(TPlacementModel& Model, TPlacementCosts& Costs, const std::vector<int>& Members)
{
    // The nets of all members are marked before the first removal. A net shared by two members is
    // then taken out with the first, unmarked, and skipped at the second; marking inside the loop
    // below would subtract it twice.
    for (int M : Members)
        MarkComponentNets(Model, M);
    for (int M : Members) {
        RemoveComponentCost(Model, Costs, M);
        UnmarkComponentNets(Model, M);
    }
}

// The mirror of RemoveRing, to be called when every member stands at its new place, because a
// shared net is measured as soon as its first member is added.
void AddRing(TPlacementModel& Model, TPlacementCosts& Costs, const std::vector<int>& Members)
{
    for (int M : Members)
        MarkComponentNets(Model, M);
    for (int M : Members) {
        AddComponentCost(Model, Costs, M);
        UnmarkComponentNets(Model, M);
    }
}

} // namespace

double PlacementCost(const TPlacementCosts& Costs)
{
    return Costs.Cl() + Costs.Dn() + Costs.Ol() + Costs.Ir();
}

// Builds a short tree rather than a guaranteed shortest one: pins are sorted by X + Y, then each
// is joined to the nearest pin before it. Pins (0,0), (10,0) and (10,5) have the sums 0, 10 and
// 15, and the length is 10 + 5 = 15.
void NetTreeLength(TPlacementNet& Net)
{
    const std::size_t N = Net.NodePins.size();
    if (N > 2) {
        // Sorting starts from the node order again, so pins with equal sums come out the same way
        // whatever the previous order was.
        Net.Pins = Net.NodePins;
        for (std::size_t I = 0; I + 1 < N; ++I) {
            std::size_t Min = I;
            for (std::size_t J = I + 1; J < N; ++J)
                if (std::int64_t(Net.Pins[J]->X) + Net.Pins[J]->Y < std::int64_t(Net.Pins[Min]->X) + Net.Pins[Min]->Y)
                    Min = J;
            std::swap(Net.Pins[I], Net.Pins[Min]);
        }
        Net.Partner[0] = 0;
        Net.Length = 0.0;
        for (std::size_t I = 1; I < N; ++I) {
            std::size_t Best = 0;
            double BestD = Distance(Net.Pins[I], Net.Pins[0]);
            for (std::size_t J = 1; J < I; ++J) {
                const double D = Distance(Net.Pins[I], Net.Pins[J]);
                if (D < BestD)
                    BestD = D, Best = J;
            }
            Net.Partner[I] = static_cast<int>(Best);
            Net.Length += BestD;
        }
    } else if (N == 2) {
        // Partner keeps its zeros here, which already joins pin 1 to pin 0. With fewer than two
        // pins Length is left as it was.
        Net.Length = Distance(Net.Pins[0], Net.Pins[1]);
    }
}

double OffGridDistance(const TPlacementComponent& C, std::int32_t Pitch)
{
    const double P = Pitch;
    // The distance to the nearest multiple of Pitch, counted from coordinate 0 and not from the
    // region's corner. With a pitch of 5,000,000, a coordinate of 12,000,000 is 2,000,000 off.
    // Pitch must not be zero.
    const auto Off = [P](TCoord V) { return std::fabs(double(std::llround(V / P)) * P - V); };
    return Off(C.RefY) + Off(C.RefX);
}

void RecomputePlacementCosts(TPlacementModel& Model, TPlacementCosts& Costs)
{
    FillOccupancyGrids(Model, Costs);
    Costs.LengthSum = 0.0;
    for (int I = 1; I <= Model.NetCount; ++I) {
        TPlacementNet& N = Model.Nets[static_cast<std::size_t>(I)];
        N.Dirty = 1;
        N.Pending = 0;
        N.Length = 0.0;
        N.Pins = N.NodePins;
        std::fill(N.Partner.begin(), N.Partner.end(), 0);
        NetTreeLength(N);
        N.Dirty = 0;
        Costs.LengthSum += N.Length;
    }
    Costs.OffGridSum = 0.0;
    for (int I = 1; I <= Model.LastPlaced(); ++I)
        Costs.OffGridSum += OffGridDistance(Model.At(I), Costs.LatticePitch);
    // Congestion comes after the loop over the nets because NetEdges needs their finished trees,
    // and it starts from cleared cells so that no earlier edges remain.
    std::fill(Model.Congestion.Cells.begin(), Model.Congestion.Cells.end(), 0);
    Costs.CongestionSum = 0;
    for (int I = 1; I <= Model.NetCount; ++I)
        NetEdges(Model, Costs, Model.Nets[static_cast<std::size_t>(I)], 1);
}

void MarkComponentNets(TPlacementModel& Model, int Position)
{
    for (const TPlacementPin& P : Model.At(Position).Pins)
        if (TPlacementNet* N = NetOf(Model, P.Net))
            N->Dirty = 1;
}

void UnmarkComponentNets(TPlacementModel& Model, int Position)
{
    for (const TPlacementPin& P : Model.At(Position).Pins)
        if (TPlacementNet* N = NetOf(Model, P.Net))
            N->Dirty = 0;
}

// Must run before the component moves: the stored length and the current pin positions are what
// the sums still contain. Nets that are not Dirty are left alone.
void RemoveComponentCost(TPlacementModel& Model, TPlacementCosts& Costs, int Position)
{
    ForPendingNets(Model, Position, [&](TPlacementNet& N) {
        if (!N.Dirty)
            return;
        Costs.LengthSum -= N.Length;
        if (N.Pins.size() >= 2)
            NetEdges(Model, Costs, N, -1);
    });
    const TPlacementComponent& C = Model.At(Position);
    // The change is added, not subtracted, because UpdateOccupancy already answers a negative
    // number when boxes leave a crowded cell.
    Costs.OverlapSum += OverlapUnit * double(UpdateOccupancy(Model, C, -1));
    Costs.OffGridSum -= OffGridDistance(C, Costs.LatticePitch);
}

void AddComponentCost(TPlacementModel& Model, TPlacementCosts& Costs, int Position)
{
    const TPlacementComponent& C = Model.At(Position);
    Costs.OverlapSum += OverlapUnit * double(UpdateOccupancy(Model, C, 1));
    ForPendingNets(Model, Position, [&](TPlacementNet& N) {
        if (!N.Dirty)
            return;
        // The tree is rebuilt first, since both the length and the edges added below come from it.
        NetTreeLength(N);
        Costs.LengthSum += N.Length;
        if (N.Pins.size() >= 2)
            NetEdges(Model, Costs, N, 1);
    });
    Costs.OffGridSum += OffGridDistance(C, Costs.LatticePitch);
}

void MoveGroupTo(TPlacementModel& Model, TPlacementCosts& Costs, int A, TCoord X, TCoord Y)
{
    const std::vector<int> Members = RingOf(Model, A);
    RemoveRing(Model, Costs, Members);
    for (int M : Members) {
        TPlacementComponent& C = Model.At(M);
        C.Visited = true;
        // The member keeps its offset from the group centre: with the centre at 100, the member at
        // 130 and X at 500, it goes to 530. The old centre must be read before the next line
        // overwrites it.
        const TCoord Cx = X - C.GroupCenterX + C.CenterX, Cy = Y - C.GroupCenterY + C.CenterY;
        C.GroupCenterX = X, C.GroupCenterY = Y;
        MoveComponent(Model, M, Cx, Cy);
    }
    AddRing(Model, Costs, Members);
}

void SwapGroups(TPlacementModel& Model, TPlacementCosts& Costs, int A, int B)
{
    // A's centre is saved because the first move overwrites it, and B still needs it as its
    // target.
    const TCoord Ax = Model.At(A).GroupCenterX, Ay = Model.At(A).GroupCenterY;
    MoveGroupTo(Model, Costs, A, Model.At(B).GroupCenterX, Model.At(B).GroupCenterY);
    MoveGroupTo(Model, Costs, B, Ax, Ay);
}

void RotateGroup(TPlacementModel& Model, TPlacementCosts& Costs, int A, int Q)
{
    const std::vector<int> Members = RingOf(Model, A);
    RemoveRing(Model, Costs, Members);
    for (int M : Members) {
        TPlacementComponent& C = Model.At(M);
        // The group size is stored in every member, so each swaps its own copy on an odd number of
        // turns.
        if (Q % 2)
            std::swap(C.GroupWidth, C.GroupHeight);
        C.Visited = true;
        const TCoord Gx = C.GroupCenterX, Gy = C.GroupCenterY;
        // RotateQuarterTurns turns about (0, 0), so the group centre is first brought there and
        // afterwards put back. With the centre at (100,100), a member at (130,100) becomes (30,0),
        // turns once to (0,30) and ends at (100,130).
        MoveComponent(Model, M, C.CenterX - Gx, C.CenterY - Gy);
        RotateQuarterTurns(Model, M, Q);
        MoveComponent(Model, M, C.CenterX + Gx, C.CenterY + Gy);
    }
    AddRing(Model, Costs, Members);
}
