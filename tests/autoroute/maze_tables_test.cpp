// The maze cost tables built from each pass's parameters.
#include "autoroute/maze_tables.h"

#include <gtest/gtest.h>

namespace {

// Builds the maze router's cost tables for a chosen pass and compares single entries with numbers
// worked out by hand. Start sets the via switch, pass id and repeat, then gives the parameters
// from MazeCostsForPass to StartMazeCostPass; Move and Layer read rows of the resulting
// MazeTables. Those tables and the run state are globals, so SetUp and TearDown reset both around
// each test. A test that skips Start sees what InitMazeTables leaves.
class MazeTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRouteRunState();
        InitMazeTables();
    }
    void TearDown() override
    {
        InitMazeTables();
        ResetRouteRunState();
    }

    void Start(TRoutePass PassId, int Repeat, bool Vias = true)
    {
        // Set before StartMazeCostPass, which receives only the cost parameters and has to read
        // the via switch from this global; the layer costs differ with it.
        MazeSearch.ViasAllowed = Vias;
        RouteRunState.RoutePassId = PassId;
        RouteRunState.RoutePassRepeat = static_cast<std::int16_t>(Repeat);
        StartMazeCostPass(MazeCostsForPass(PassId, Repeat));
    }
    const auto& Move(int From) { return MazeTables.MoveCost[From]; }
    const auto& Layer(int Direction) { return MazeTables.LayerDirectionCost[Direction]; }
};

TEST_F(MazeTablesTest, TurnCostsFollowTheAngleBetweenDirections)
{
    Start(rp_Maze, 0);
    // After -X: 45 degrees to 5 and 6, a square turn or a reversal to 2, 3 and 4, 135 degrees to 7 and 8;
    // diagonals pay their step cost on top.
    const auto& Row = Move(1);
    // Going straight on is rewarded, not merely free.
    EXPECT_EQ(Row[1], -2);
    // With a turn unit of 10, a 45-degree turn costs half a unit, a square turn two and a
    // 135-degree turn four.
    EXPECT_EQ(Row[5], 10 + 5);
    EXPECT_EQ(Row[6], 10 + 5);
    EXPECT_EQ(Row[2], 20);
    EXPECT_EQ(Row[3], 20);
    EXPECT_EQ(Row[4], 20);
    EXPECT_EQ(Row[7], 10 + 40);
    EXPECT_EQ(Row[8], 10 + 40);
    EXPECT_EQ(Row[mc_Reuse], MazePass.ReuseBonus);
    // A dot product of zero picks out the square turns: for direction 1 these are 3 and 4, and the
    // reversal to 2 must cost the same 20.
    for (int D = 1; D <= 8; ++D)
        for (int J = 1; J <= 8; ++J)
            if (MazeSteps[D].DX * MazeSteps[J].DX + MazeSteps[D].DY * MazeSteps[J].DY == 0)
                EXPECT_EQ(Move(D)[ReverseDirection(D)], Move(D)[J]) << "a reversal costs a square turn, " << D;
    // After a layer change or the start no turn is paid.
    for (int From : { int(mc_Start), int(mc_FirstLayerChange), 33 }) {
        for (int D = 1; D <= 4; ++D)
            EXPECT_EQ(Move(From)[D], 0) << From << " -> " << D;
        // The diagonal step cost of 10 remains even where no turn is paid.
        for (int D = 5; D <= 8; ++D)
            EXPECT_EQ(Move(From)[D], 10) << From << " -> " << D;
    }
}

TEST_F(MazeTablesTest, LateSmoothingMakesTurnsDear)
{
    Start(rp_Smoothing, 2);
    // The turn unit is 50 here. A square turn or a reversal costs 16 units, 800, and a 135-degree
    // turn 32 units plus the diagonal step, 1610. A 45-degree turn stays at half a unit, 25 + 10 =
    // 35, so it is by far the cheapest bend.
    EXPECT_EQ(Move(2)[3], 16 * 50);
    EXPECT_EQ(Move(2)[1], 16 * 50);
    EXPECT_EQ(Move(2)[5], 10 + 32 * 50);
    EXPECT_EQ(Move(2)[7], 10 + 25);
    EXPECT_EQ(MazeTables.Costs.BaseViaCost, 400);
    EXPECT_EQ(MazeTables.Costs.ViaCost, 400);
    // A paired via costs three quarters of a single one: 300 of 400 here, 30 of 40 in the maze
    // pass.
    EXPECT_EQ(MazeTables.Costs.PairedViaCost, 300);
}

TEST_F(MazeTablesTest, LayerDirectionsWeighStepsAcrossThePreferredDirection)
{
    Start(rp_Maze, 0);
    for (int J = 0; J < MazeCodeCount; ++J)
        EXPECT_EQ(Layer(ld_NotUsed)[J], 0) << "a layer not used adds nothing";
    EXPECT_EQ(Layer(ld_Horizontal)[1], 0);
    EXPECT_EQ(Layer(ld_Horizontal)[3], 10);
    EXPECT_EQ(Layer(ld_Vertical)[2], 10);
    EXPECT_EQ(Layer(ld_Vertical)[4], 0);
    // In the maze pass a diagonal pays the full off-direction cost of 10; the smoothing pass below
    // charges 1, half of its 2.
    EXPECT_EQ(Layer(ld_Horizontal)[7], 10);
    EXPECT_EQ(Layer(ld_NoPreference)[3], 0);
    EXPECT_EQ(Layer(ld_NoPreference)[7], 0);

    Start(rp_Smoothing, 1);
    EXPECT_EQ(Layer(ld_Horizontal)[1], 1);
    EXPECT_EQ(Layer(ld_Horizontal)[4], 2);
    EXPECT_EQ(Layer(ld_Vertical)[6], 1) << "half the off-direction cost on diagonals";

    // Without vias every layer's orthogonal steps cost the same and diagonals pay nothing for direction.
    Start(rp_Smoothing, 1, false);
    for (int Dir = ld_Horizontal; Dir <= ld_NoPreference; ++Dir) {
        for (int J = 1; J <= 4; ++J)
            EXPECT_EQ(Layer(Dir)[J], 1) << Dir << " " << J;
        for (int J = 5; J <= 8; ++J)
            EXPECT_EQ(Layer(Dir)[J], 0) << Dir << " " << J;
    }
}

// GoalBias is indexed by the target's side in X, then in Y (0 smaller, 1 level, 2 larger), then by
// the step. Each axis the step moves on adds -2 for closing or 8 for leaving, so step 5 gives -2 -
// 2 = -4 and step 8 gives 8 + 8 = 16.
TEST_F(MazeTablesTest, GoalBiasRewardsClosingOnTheTarget)
{
    Start(rp_Maze, 0);
    // Target at smaller X and larger Y: step 5 (-X, +Y) closes on both axes.
    EXPECT_EQ(MazeTables.GoalBias[0][2][5], -4);
    EXPECT_EQ(MazeTables.GoalBias[0][2][8], 16);
    EXPECT_EQ(MazeTables.GoalBias[0][2][1], -2);
    // On the target's row: any Y step leaves it.
    EXPECT_EQ(MazeTables.GoalBias[2][1][2], -2);
    EXPECT_EQ(MazeTables.GoalBias[2][1][3], 8);
    EXPECT_EQ(MazeTables.GoalBias[2][1][7], -2 + 8);
    EXPECT_EQ(MazeTables.GoalBias[1][1][1], 8);
}

TEST_F(MazeTablesTest, PassParametersAndReuseBonus)
{
    struct Row {
        int PassId, Repeat, SmoothPasses;
        std::int16_t Diagonal, Turn, Away, Off, On, BaseVia, Reuse;
    };
    // The two rows for smoothing repeat 1 differ only in SmoothPasses, which reaches
    // ReuseBonusForPass alone: 5 gives -200 and 2 gives -500. At repeat 12 the via cost is 1200,
    // less than the 1400 that steps of 100 per repeat would reach.
    const Row Rows[] = {
        { rp_Maze, 0, 5, 10, 10, 8, 10, 0, 40, -100 },
        { rp_Maze, 3, 5, 10, 10, 8, 10, 0, 40, -100 },
        { rp_Smoothing, 0, 5, 3, 10, 8, 10, 0, 40, -100 },
        { rp_Smoothing, 1, 5, 10, 50, 9, 2, 1, 300, -200 },
        { rp_Smoothing, 1, 2, 10, 50, 9, 2, 1, 300, -500 },
        { rp_Smoothing, 12, 5, 10, 50, 9, 2, 1, 1200, -600 },
    };
    for (const Row& R : Rows) {
        const TMazeCostParameters P = MazeCostsForPass(R.PassId, R.Repeat);
        SCOPED_TRACE(testing::Message() << R.PassId << "/" << R.Repeat);
        EXPECT_EQ(P.DiagonalCost, R.Diagonal);
        EXPECT_EQ(P.TurnCostUnit, R.Turn);
        EXPECT_EQ(P.TowardTargetCost, -2);
        EXPECT_EQ(P.AwayFromTargetCost, R.Away);
        EXPECT_EQ(P.OffDirectionCost, R.Off);
        EXPECT_EQ(P.OnDirectionCost, R.On);
        EXPECT_EQ(P.BaseViaCost, R.BaseVia);
        EXPECT_EQ(P.MaxVias, 60);
        EXPECT_EQ(ReuseBonusForPass(R.PassId, R.Repeat, R.SmoothPasses), R.Reuse);
    }
    // Outside a pass the defaults return: a bonus of -50 and 40 vias, not the 60 that
    // MazeCostsForPass gives.
    InitMazeTables();
    EXPECT_EQ(MazePass.ReuseBonus, -50);
    EXPECT_EQ(MazeTables.SavedMazeCosts.MaxVias, 40);
    EXPECT_EQ(MazeTables.SavedSmoothCosts.MaxVias, 40);
}

TEST_F(MazeTablesTest, WideTracksPayForViasByTheGrid)
{
    Start(rp_Maze, 0);
    SetConnectionViaCost(false, 200'000);
    EXPECT_EQ(MazeTables.Costs.ViaCost, 40);
    SetConnectionViaCost(true, 200'000);
    EXPECT_EQ(MazeTables.Costs.ViaCost, 40 + 10);
    // The surcharge falls as the grid step grows, 2'000'000 / 80'000 = 25 against 10 at 200'000.
    // It is added to the base of 40 each time, not to the 50 left by the call before.
    SetConnectionViaCost(true, 80'000);
    EXPECT_EQ(MazeTables.Costs.ViaCost, 40 + 25);
    EXPECT_EQ(MazeTables.Costs.PairedViaCost, 30) << "the paired cost keeps its pass-start value";
}

TEST_F(MazeTablesTest, CodeSets)
{
    for (int C = 0; C < 256; ++C) {
        const bool Accepted = (C >= 1 && C <= 8) || C == 12 || (C >= 20 && C <= 35);
        EXPECT_EQ(BackPointerCodes.test(C), Accepted) << C;
    }
    // The pairs probe the ends of each run of codes: 36 and 43 fold to 17, 44 and 51 to 16, while
    // 11, 15, 16 and 17 keep their value.
    const std::pair<int, int> CleanUp[]
        = { { 0, 0 }, { 8, 0 }, { 10, 0 }, { 11, 11 }, { 13, 0 }, { 14, 0 }, { 15, 15 }, { 16, 16 }, { 17, 17 },
              { 18, 16 }, { 19, 17 }, { 20, 0 }, { 35, 0 }, { 36, 17 }, { 43, 17 }, { 44, 16 }, { 51, 16 }, { 52, 0 } };
    for (auto [From, To] : CleanUp)
        EXPECT_EQ(CleanUpTable[From], To) << From;
    for (int D = 1; D <= 8; ++D) {
        EXPECT_EQ(MazeFanTable[D][0], D);
        const TMazeStep S = MazeSteps[D], R = MazeSteps[ReverseDirection(D)];
        EXPECT_EQ(S.DX, -R.DX);
        EXPECT_EQ(S.DY, -R.DY);
        for (int K = 1; K <= 2; ++K) {
            const TMazeStep N = MazeSteps[MazeFanTable[D][K]];
            EXPECT_EQ(S.DX * N.DX + S.DY * N.DY, 1) << "fan neighbours are 45 degrees from " << D;
        }
    }
}

} // namespace
