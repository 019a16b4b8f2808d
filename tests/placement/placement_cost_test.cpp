// The four cost terms, and the running sums against a full recomputation.
#include "placement/placement_cost.h"

#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using PlacementCostTest = PlacementRunTest;

TEST_F(PlacementCostTest, TermsOfSmallPlacements)
{
    Outline(0, 0, 10'000, 10'000);
    GetPlacementSetup()->UseGrouping = 0;
    // With no clearance the model's boxes keep their drawn size, which the expected sums rely on.
    GetPlacementSetup()->SmallComponentClearance = 0;
    // Reference points on the 500-mil lattice except U3's, 250 mil off in X.
    TComponent* A = Box("U1", 1'000, 1'000, 100, 100, 2);
    TComponent* B = Box("U2", 2'000, 1'500, 100, 100, 2);
    TComponent* C = Box("U3", 5'250, 5'000, 100, 100, 2);
    Wire("TWO", { { A, 1 }, { B, 1 } });
    Wire("ONE", { { C, 1 } });

    TAnnealer& Run = Start();

    // Pin 1 sits at the same offset in both boxes, so the distance is that of the centres: 1,000
    // mil in X plus 500 mil in Y. Net ONE has a single pin and adds nothing to LengthSum.
    const TPlacementNet& Two = Model.Nets[2];
    const TCoord Dx = Pin(B, 1)->X - Pin(A, 1)->X, Dy = Pin(B, 1)->Y - Pin(A, 1)->Y;
    EXPECT_EQ(Two.Length, double(Dx + Dy));
    EXPECT_EQ(Run.Costs.LengthSum, double(Dx + Dy));
    // U3 alone is off the lattice: 250 mil * 10,000 units per mil = 2,500,000.
    EXPECT_EQ(Run.Costs.OffGridSum, 2'500'000.0);
    EXPECT_EQ(Run.Costs.OverlapSum, 0.0);
    // One edge across 1,000 x 500 mil of 256-mil cells: a Bresenham walk of 4 cells, each counted once.
    EXPECT_EQ(Run.Costs.CongestionSum, 4);
}

TEST_F(PlacementCostTest, OverlapCountsBoxesPerCellAndSidesOfSurfaceMountParts)
{
    // 60-mil boxes inside one 64-mil cell (three pads: no by-pass capacitors).
    struct TCase {
        const char* Name;
        std::vector<std::pair<bool, TLayer>> Parts; // surface mount, side
        // Expected cost in multiples of OverlapUnit. Boxes sharing a cell cost one unit for each
        // box beyond the first, so three give 2 and not the 3 pairs they form.
        double Units;
    };
    const TCase Cases[] = {
        { "two through-hole", { { false, TopLayer }, { false, TopLayer } }, 1 },
        { "three through-hole", { { false, TopLayer }, { false, TopLayer }, { false, TopLayer } }, 2 },
        { "smd over smd on the other side", { { true, TopLayer }, { true, BottomLayer } }, 0 },
        { "smd over through-hole", { { true, TopLayer }, { false, TopLayer } }, 1 },
    };
    for (const TCase& Case : Cases) {
        // Each row starts on a new board, so parts of the row before cannot add to its sum.
        FreshBoard();
        GetPlacementSetup()->SmallComponentClearance = 0;
        Outline(0, 0, 10'000, 10'000);
        int I = 0;
        // Centre 1,632 is the middle of the cell from 1,600 to 1,664, and a 60-mil box covers
        // 1,602 to 1,662, so it stays within that one cell.
        for (const auto& [Smd, Side] : Case.Parts)
            Box("U" + std::to_string(++I), 1'632, 1'632, 60, 60, 3, Smd, Side);
        Box("FAR", 8'000, 8'000, 60, 60, 3);
        TAnnealer& Run = Start();
        EXPECT_EQ(Run.Costs.OverlapSum, Case.Units * OverlapUnit) << Case.Name;
    }
}

TEST_F(PlacementCostTest, RunningSumsEqualAFullRecomputationAfterRandomMoves)
{
    GeneratedBoard(5'701, 40, 40'000'000);
    TComponent* Locked = GetBoardComponentList();
    LockComponent(Locked);
    TAnnealer& Run = Start(11);
    // The draws below need a range above zero. Below(n) gives 0 to n - 1, and adding 1 turns that
    // into a position in the movable run, so the locked part is never picked.
    ASSERT_GT(Model.MovableCount, 10);
    const TPlacementCosts Initial = Run.Costs;
    // A generator of its own with a fixed seed keeps the moves repeatable and apart from the
    // annealer's draws.
    TPlacementRandom Moves(3);
    for (int I = 0; I < 300; ++I) {
        const int A = static_cast<int>(Moves.Below(Model.MovableCount)) + 1;
        const int B = static_cast<int>(Moves.Below(Model.MovableCount)) + 1;
        switch (Moves.Below(3)) {
        case 0:
            MoveGroupTo(Model, Run.Costs, A, Model.X1 + static_cast<TCoord>(Moves.Below(Model.Width)),
                Model.Y1 + static_cast<TCoord>(Moves.Below(Model.Height)));
            break;
        case 1:
            // A and B are drawn independently, so a swap of a position with itself can occur and
            // must keep the sums right too.
            SwapGroups(Model, Run.Costs, A, B);
            break;
        default:
            RotateGroup(Model, Run.Costs, A, static_cast<int>(Moves.Below(3)) + 1);
            break;
        }
    }
    // Copied before FullCosts overwrites the annealer's sums. The comparison is exact, so even a
    // small drift in one update fails.
    const TPlacementCosts Moved = Run.Costs;
    ExpectSameSums(Moved, FullCosts());
    // Guards against a run in which nothing moved, where equal sums would prove nothing.
    EXPECT_NE(Moved.LengthSum, Initial.LengthSum);
}

} // namespace
