// Overlap separation and compaction: boxes pushed apart, lined up, never onto keep-outs or locked parts,
// and the sums left equal to a full recomputation.
#include "placement/overlap_removal.h"

#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using OverlapRemovalTest = PlacementRunTest;

// Checks the movable entries, positions 1 to MovableCount, against everything bc_All stands for.
// It does not compare movable boxes with each other, so the tests pair it with
// CountOverlappingPairs.
void ExpectLegal(const TPlacementModel& M)
{
    for (int I = 1; I <= M.MovableCount; ++I) {
        const TPlacementComponent& C = M.At(I);
        EXPECT_FALSE(BoxConflicts(M, C.CenterX, C.CenterY, C.Width, C.Height, bc_All)) << C.Designator;
    }
}

TEST_F(OverlapRemovalTest, ComponentsOnOnePointArePushedApart)
{
    Outline(0, 0, 10'000, 10'000);
    GetPlacementSetup()->UseGrouping = 0;
    for (int I = 1; I <= 4; ++I)
        Box("U" + std::to_string(I), 5'000, 5'000, 300, 200, 8);
    TAnnealer& A = Start(4);
    // Four boxes on one point form 4 * 3 / 2 = 6 pairs.
    ASSERT_EQ(CountOverlappingPairs(Model), 6);

    OptimizePlacement(A);

    EXPECT_EQ(CountOverlappingPairs(Model), 0);
    ExpectLegal(Model);
    // This must be a copy: FullCosts writes its result into the same annealer's Costs, so a
    // reference would compare the sums with themselves.
    const TPlacementCosts Sums = A.Costs;
    ExpectSameSums(Sums, FullCosts());
}

TEST_F(OverlapRemovalTest, LockedPartsStayAndCompactionMakesNoNewOverlap)
{
    GeneratedBoard(5'704, 30, 30'000'000);
    LockComponent(GetBoardComponentList());
    GetPlacementSetup()->UseGrouping = 0;
    UpdateBoardExtents();
    // Outline takes mils while the extents are in board units. Dividing by a double keeps the
    // fraction, and the margin is 300 mil on each side.
    Outline(GetBoardExtentX1() / double(Mil) - 300, GetBoardExtentY1() / double(Mil) - 300,
        GetBoardExtentX2() / double(Mil) + 300, GetBoardExtentY2() / double(Mil) + 300);
    TAnnealer& A = Start(8);
    RunAnnealerSlice(A, 20'000);
    SeparateOverlaps(A);
    // Counted after separation, so the comparison below judges compaction alone. Pairs that
    // separation could not part are allowed to remain.
    const int Before = CountOverlappingPairs(Model);
    std::vector<std::pair<TCoord, TCoord>> Locked;
    for (int I = Model.MovableCount + 1; I <= Model.LastPlaced(); ++I)
        Locked.push_back({ Model.At(I).CenterX, Model.At(I).CenterY });

    CompactPlacement(A);

    EXPECT_LE(CountOverlappingPairs(Model), Before);
    ExpectLegal(Model);
    // Locked entries follow the movable ones, so position MovableCount + 1 maps to index 0 of the
    // saved centres.
    for (int I = Model.MovableCount + 1; I <= Model.LastPlaced(); ++I)
        EXPECT_EQ(Locked[static_cast<std::size_t>(I - Model.MovableCount - 1)],
            std::make_pair(Model.At(I).CenterX, Model.At(I).CenterY));
    const TPlacementCosts Sums = A.Costs;
    ExpectSameSums(Sums, FullCosts());
}

} // namespace
