// Seeded annealing runs: the level count, the region, keep-outs and locked parts respected, repeatable
// results, and the acceptance rule.
#include "placement/annealer.h"

#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using AnnealerTest = PlacementRunTest;

// RunAnnealerSlice returns true while work is left, so the loop ends only when the run is finished
// or there was nothing to place.
void RunToEnd(TAnnealer& A)
{
    while (RunAnnealerSlice(A, 1'000)) { }
}

TEST_F(AnnealerTest, AcceptanceFollowsTheTemperature)
{
    GeneratedBoard(1, 4, 40'000'000);
    TAnnealer& A = Start();
    struct TCase {
        double T, Dc, P;
    };
    // The ends of the curve are cut off to exact values. A rise of 1'200 at 100'000 would give
    // exp(-0.012), about 0.988, but 1 is expected; 83.34 at temperature 1 gives exactly 0 instead
    // of a tiny number. Between them the rule is exp(-Dc / T), here exp(-50 / 100).
    const TCase Cases[] = {
        { 100'000, -5, 1.0 },
        { 100'000, 1'200, 1.0 },
        { 1, 83.34, 0.0 },
        { 100, 50, std::exp(-0.5) },
    };
    for (const TCase& C : Cases) {
        A.Temperature = C.T;
        A.LastCostChange = C.Dc;
        EXPECT_DOUBLE_EQ(AcceptanceProbability(A), C.P) << C.T << " " << C.Dc;
    }
}

TEST_F(AnnealerTest, SeededRunKeepsEveryBoxLegalAndRepeatsItself)
{
    GeneratedBoard(5'702, 24, 30'000'000);
    TComponent* Locked = GetBoardComponentList();
    LockComponent(Locked);
    UpdateBoardExtents();
    const TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1(), X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    // The extents are divided by Mil because Outline takes mils. The margin of 500 mil on each
    // side leaves the parts room to move.
    Outline(X1 / double(Mil) - 500, Y1 / double(Mil) - 500, X2 / double(Mil) + 500, Y2 / double(Mil) + 500);
    const double Kx = (X1 + X2) / 2.0 / Mil, Ky = (Y1 + Y2) / 2.0 / Mil;
    KeepOut(Kx - 300, Ky - 300, Kx + 300, Ky + 300);
    GetPlacementSetup()->UseGrouping = 0;

    TAnnealer& A = Start(2'026);
    const TCoord LockedX = Locked->RefX, LockedY = Locked->RefY;
    const int Movable = Model.MovableCount;
    RunToEnd(A);

    EXPECT_TRUE(A.Finished);
    EXPECT_EQ(A.TemperatureStep, AnnealLevels);
    // A level may go one trial past its limit, hence the + 1.
    EXPECT_LE(A.TotalTries, AnnealLevels * (A.MaxTriesPerStep + 1));
    // The sums kept up to date move by move are copied before FullCosts works them out afresh. A
    // difference would mean that some move updated them wrongly.
    const TPlacementCosts Incremental = A.Costs;
    ExpectSameSums(Incremental, FullCosts());
    for (int I = 1; I <= Model.LastPlaced(); ++I) {
        const TPlacementComponent& C = Model.At(I);
        if (!C.Movable) {
            EXPECT_EQ(C.RefX, LockedX);
            EXPECT_EQ(C.RefY, LockedY);
            continue;
        }
        EXPECT_FALSE(BoxConflicts(Model, C.CenterX, C.CenterY, C.Width, C.Height, bc_All)) << C.Designator;
        // Movable parts must end with their reference X on a 20 mil grid.
        EXPECT_EQ((C.RefX % (20 * Mil)), 0) << C.Designator;
    }

    // The results are copied out before the second Start, which sets up the shared Model again.
    std::vector<std::pair<TCoord, TCoord>> First;
    for (int I = 1; I <= Model.ComponentCount; ++I)
        First.push_back({ Model.Entries[I].RefX, Model.Entries[I].RefY });
    TAnnealer& Again = Start(2'026);
    ASSERT_EQ(Model.MovableCount, Movable);
    RunToEnd(Again);
    // Entries counts from 1 and First from 0, hence the I - 1.
    for (int I = 1; I <= Model.ComponentCount; ++I)
        EXPECT_EQ(First[static_cast<std::size_t>(I - 1)], std::make_pair(Model.Entries[I].RefX, Model.Entries[I].RefY));
}

TEST_F(AnnealerTest, WithRotationOffNothingTurns)
{
    GeneratedBoard(5'703, 10, 20'000'000);
    GetPlacementSetup()->UseRotation = 0;
    TAnnealer& A = Start(9);
    RunToEnd(A);
    EXPECT_TRUE(A.Finished);
    for (int I = 1; I <= Model.ComponentCount; ++I)
        EXPECT_EQ(Model.Entries[I].QuarterTurns, 0);
}

TEST_F(AnnealerTest, OnlyCapacitorsToPlaceEndsEachLevelAfterOneTrial)
{
    Outline(0, 0, 5'000, 5'000);
    Box("C1", 1'000, 1'000, 100, 50, 2);
    Box("C2", 2'000, 1'000, 100, 50, 2);
    TAnnealer& A = Start();
    // The capacitors are not counted as movable, yet they still are something to place, so the run
    // goes through all its levels with one trial in each.
    ASSERT_EQ(Model.MovableCount, 0);
    ASSERT_FALSE(A.NothingToPlace);
    RunToEnd(A);
    EXPECT_TRUE(A.Finished);
    EXPECT_EQ(A.TotalTries, AnnealLevels);
}

TEST_F(AnnealerTest, AllLockedIsNothingToPlace)
{
    Outline(0, 0, 5'000, 5'000);
    LockComponent(Box("U1", 1'000, 1'000, 300, 300, 8));
    LockComponent(Box("U2", 3'000, 1'000, 300, 300, 8));
    TAnnealer& A = Start();
    EXPECT_TRUE(A.NothingToPlace);
    // The very first slice reports the end, and no trial is made.
    EXPECT_FALSE(RunAnnealerSlice(A, 10));
    EXPECT_EQ(A.TotalTries, 0);
}

} // namespace
