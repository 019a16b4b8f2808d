// The maze search on hand-made maps, its wave front and its back-trace, and the rip-up candidates.
#include "autoroute/maze_pass.h"
#include "autoroute/maze_ripup_tree.h"
#include "autoroute/maze_search.h"
#include "tests/autoroute/cell_map_fixture.h"

#include <gtest/gtest.h>

namespace {

class MazeSearchTest : public CellMapTest {
protected:
    void SetUp() override
    {
        CellMapTest::SetUp();
        ResetMazePassState();
        RouteRunState.RoutePassId = rp_Maze;
        MazeSearch.ViasAllowed = 1;
        MazeSearch.MaxVias = 10;
        StartMazeCostPass(MazeCostsForPass(rp_Maze, 0));
        MakeMap(24, 24);
    }
    void TearDown() override
    {
        ResetMazePassState();
        ResetRipUpTree();
        CellMapTest::TearDown();
    }
    // Searches from one cell to another on layer 1 (34: any layer) and answers the path's segments.
    bool Search(std::int32_t SX, std::int32_t SY, std::int32_t TX, std::int32_t TY, int SourceLayer = 1,
        int TargetLayer = 1, bool Final = true)
    {
        MazeSearch.SourceX = SX, MazeSearch.SourceY = SY, MazeSearch.SourceLayer = SourceLayer;
        MazeSearch.TargetX = TX, MazeSearch.TargetY = TY,
        MazeSearch.TargetLayer = static_cast<std::int16_t>(TargetLayer);
        SearchTouched = TTouchedCells {};
        RunMazeSearch(Final);
        Count = 0;
        const bool Traced = MazeSearch.Found && TracePathBack(Path, Count);
        Touched = SearchTouched;
        ClearSearchMarks();
        return Traced;
    }
    TPath Path;
    int Count = 0;
    TTouchedCells Touched;
};

TEST_F(MazeSearchTest, AStraightRunIsOneSegmentFromTheTarget)
{
    ASSERT_TRUE(Search(4, 8, 14, 8));
    ASSERT_EQ(Count, 1);
    EXPECT_EQ(std::make_tuple(Path[0].X1, Path[0].Y1, Path[0].X2, Path[0].Y2, int(Path[0].Layer)),
        std::make_tuple(14, 8, 4, 8, 1));
    // The search's marks are gone again.
    for (std::int32_t X = Touched.X1; X <= Touched.X2; ++X)
        EXPECT_EQ(GetCell(X, 8, 1), cc_Free) << X;
}

TEST_F(MazeSearchTest, AViaFitsExactlyWhereNoViaSiteMarkLiesInItsSquare)
{
    // Rows of 256 cells: the squares around X = 64 take their marks from two words of the site plane.
    MakeMap(200, 12);
    for (const int R : { 1, 2 }) {
        MazeCells.WideVia = R > 1;
        MazeCells.ViaHalo = R > 1 ? R : 0;
        for (std::int32_t MX = 59; MX <= 69; ++MX) {
            ClearCellMap();
            SetViaSiteMark(MX, 6);
            for (std::int32_t X = 59; X <= 69; ++X)
                for (std::int32_t Y = 3; Y <= 9; ++Y)
                    EXPECT_EQ(ViaFitsAt(X, Y), std::abs(X - MX) > R || std::abs(Y - 6) > R)
                        << "mark at " << MX << ", via at " << X << ", " << Y << ", half-width " << R;
        }
    }
}

TEST_F(MazeSearchTest, AWideTrackKeepsItsHaloOffObstaclesAndOffTheMapEdge)
{
    Setup->LayerDirection[16] = ld_NotUsed;
    FillCellRect(2, 10, 20, 10, 1, cc_Obstacle);
    // Cells of the path on row Y other than its two ends.
    auto CellsOnRow = [&](std::int32_t Row, std::int32_t EndX1, std::int32_t EndX2) {
        int N = 0;
        for (int I = 0; I < Count; ++I) {
            const TPathSegment& S = Path[static_cast<std::size_t>(I)];
            const std::int32_t DX = (S.X2 > S.X1) - (S.X2 < S.X1), DY = (S.Y2 > S.Y1) - (S.Y2 < S.Y1);
            for (std::int32_t X = S.X1, Y = S.Y1;; X += DX, Y += DY) {
                N += Y == Row && X != EndX1 && X != EndX2;
                if (X == S.X2 && Y == S.Y2)
                    break;
            }
        }
        return N;
    };
    struct Case {
        std::int32_t Row, Halo;
        bool RunsAlongTheRow;
    };
    // Beside the wall (row 11) and on the map's lowest row, where the halo would reach past the map.
    for (const Case C : { Case { 11, 0, true }, Case { 11, 1, false }, Case { 0, 0, true }, Case { 0, 1, false } }) {
        SCOPED_TRACE(testing::Message() << "row " << C.Row << ", halo " << C.Halo);
        MazeCells.TrackHalo = C.Halo;
        MazeCells.TrackCells = 2 * C.Halo + 1;
        MazeCells.WideTrack = C.Halo > 0;
        ASSERT_TRUE(Search(3, C.Row, 19, C.Row));
        EXPECT_EQ(CellsOnRow(C.Row, 3, 19) > 0, C.RunsAlongTheRow);
    }
}

TEST_F(MazeSearchTest, ADiagonalNeverCutsPastACorner)
{
    // A wall with a gap that only a diagonal through an obstacle's corner could use.
    // The map reaches past the cells asked for: walls run to its bounds.
    FillCellRect(10, 0, 10, CellMap.YMaxCell, 1, cc_Obstacle);
    FillCellRect(11, 0, 11, 12, 1, cc_Obstacle);
    SetCell(10, 12, 1, cc_Free);
    Setup->LayerDirection[16] = ld_NotUsed;
    EXPECT_FALSE(Search(5, 12, 15, 13));
    EXPECT_EQ(MazeSearch.State, ms_NoPath) << "the queue ran dry";
    SetCell(11, 12, 1, cc_Free);
    EXPECT_TRUE(Search(5, 12, 15, 13));
}

TEST_F(MazeSearchTest, LayerChangesAreFreeAtAnOwnPadAndCountedElsewhere)
{
    FillCellRect(10, 0, 10, CellMap.YMaxCell, 1, cc_Obstacle);
    ASSERT_TRUE(Search(5, 8, 15, 8));
    int Changes = 0;
    for (int I = 1; I < Count; ++I)
        Changes += Path[static_cast<std::size_t>(I)].Layer != Path[static_cast<std::size_t>(I - 1)].Layer;
    EXPECT_EQ(Changes, 2) << "down and up again around the wall";

    MazeSearch.MaxVias = 0;
    EXPECT_FALSE(Search(5, 8, 15, 8)) << "no via left";
    // At an own multi-layer pad the change is no via and needs none left.
    SetCell(5, 8, MultiLayer, cc_OwnPadCentre);
    SetCell(15, 8, MultiLayer, cc_OwnPadCentre);
    EXPECT_TRUE(Search(5, 8, 15, 8, 1, 16));
}

TEST_F(MazeSearchTest, TheTargetIsTakenFirstAndOwnCopperIsReused)
{
    ASSERT_TRUE(Search(8, 8, 9, 8));
    EXPECT_EQ(Count, 1);
    EXPECT_LT(MazeSearch.FoundCost, -800) << "a neighbour that is the target is 1,000 cheaper";
    // Own copper beside the straight line draws the path along it.
    SetCellRow(4, 18, 11, 1, cc_OwnCopper);
    SetCell(4, 10, 1, cc_OwnCopper);
    SetCell(18, 10, 1, cc_OwnCopper);
    ASSERT_TRUE(Search(4, 9, 18, 9));
    bool AlongOwn = false;
    for (int I = 0; I < Count; ++I)
        AlongOwn
            = AlongOwn || (Path[static_cast<std::size_t>(I)].Y1 == 11 && Path[static_cast<std::size_t>(I)].Y2 == 11);
    EXPECT_TRUE(AlongOwn);
}

TEST_F(MazeSearchTest, ABudgetEndsTheSearch)
{
    Setup->LayerDirection[16] = ld_NotUsed;
    FillCellRect(12, 0, 12, CellMap.YMaxCell, 1, cc_Obstacle);
    SearchBudgetLimit = 5;
    EXPECT_FALSE(Search(2, 2, 20, 20, 1, 1, false));
    EXPECT_EQ(MazeSearch.State, ms_BudgetExhausted);
    EXPECT_EQ(SearchExpansions(), 5);
    // A source on a layer that is not used queues nothing.
    EXPECT_FALSE(Search(2, 2, 5, 5, 16, 16));
    EXPECT_EQ(SearchExpansions(), 0);
}

TEST_F(MazeSearchTest, TheBudgetNeverWrapsOnLongConnectionsAndFineGrids)
{
    RouteGridStep = 10'000; // 1 mil
    RouteRunState.RoutePassRepeat = 30;
    RouteRunState.TotalConnectionCount = RouteRunState.RoutedConnectionCount = 100;
    Setup->LayerDirection.fill(ld_Vertical);
    MakeMap(24, 24);
    EXPECT_EQ(SearchBudget(0, 0, 300'000'000, 300'000'000), UnlimitedSearch);
    RouteGridStep = Grid;
    RouteRunState = TRouteRunState {};
    Setup->LayerDirection.fill(ld_NotUsed);
    Setup->LayerDirection[1] = ld_Horizontal;
    Setup->LayerDirection[16] = ld_Vertical;
    MakeMap(24, 24);
    // 500 mil each way in 20 mil cells on 2 layers, doubled outside deep rip-up.
    EXPECT_EQ(SearchBudget(0, 0, 100 * Mil, 100 * Mil), 25 * 25 * 2 * 2);
}

TEST_F(MazeSearchTest, ABrokenBackPointerFailsTheTrace)
{
    MazeSearch.FoundX = 5, MazeSearch.FoundY = 5, MazeSearch.FoundLayer = 1, MazeSearch.FoundMoveCode = 2;
    SearchTouched.Add(0, 0);
    SearchTouched.Add(10, 10);
    SetCell(4, 5, 1, 2);
    SetCell(3, 5, 1, cc_Obstacle);
    EXPECT_FALSE(TracePathBack(Path, Count));
    SetCell(3, 5, 1, mc_Start);
    EXPECT_TRUE(TracePathBack(Path, Count));
    EXPECT_EQ(Count, 1);
}

TEST_F(MazeSearchTest, APathOfMoreThanAThousandSegmentsFails)
{
    MakeMap(1100, 8);
    // A staircase: every step a turn.
    const int Steps = 1002;
    for (int I = 0; I < Steps; ++I)
        SetCell(I + 1, 1 + I % 2, 1, I % 2 ? 3 : 2);
    SetCell(0, 1, 1, mc_Start);
    MazeSearch.FoundX = Steps, MazeSearch.FoundY = 1 + Steps % 2, MazeSearch.FoundLayer = 1;
    MazeSearch.FoundMoveCode = Steps % 2 ? 3 : 2;
    SearchTouched.Add(0, 0);
    SearchTouched.Add(1100, 7);
    EXPECT_FALSE(TracePathBack(Path, Count));
}

TEST(WaveFrontTest, EqualCostsLeaveInOrderAndAFullPoolGivesUpTheCostliest)
{
    ResetNodePool();
    auto Add = [](std::int32_t Cost, std::int32_t X) {
        const int N = AllocateNode();
        ASSERT_GE(N, 0);
        SearchNode(N) = TSearchNode {};
        SearchNode(N).Cost = Cost;
        SearchNode(N).X = X;
        AddToWaveFront(N);
    };
    for (int I = 0; I < SearchNodeCount; ++I)
        Add(I % 3 == 0 ? 5 : 9, I);
    EXPECT_EQ(WaveFrontSize(), SearchNodeCount);
    // Full: the next node, dearer than any, still takes the place of the last of the dearest.
    Add(100, -1);
    EXPECT_EQ(WaveFrontSize(), SearchNodeCount);
    std::vector<std::int32_t> Order;
    for (int N; (N = PopCheapestNode()) >= 0;)
        Order.push_back(SearchNode(N).X);
    ASSERT_EQ(Order.size(), std::size_t(SearchNodeCount));
    for (std::size_t K = 1; K < Order.size(); ++K) {
        const bool Cheap1 = Order[K - 1] >= 0 && Order[K - 1] % 3 == 0, Cheap2 = Order[K] >= 0 && Order[K] % 3 == 0;
        if (Cheap1 == Cheap2 && Order[K] >= 0 && Order[K - 1] >= 0)
            EXPECT_LT(Order[K - 1], Order[K]) << "first in, first out at " << K;
    }
    EXPECT_EQ(Order.back(), -1);
    EXPECT_EQ(std::count(Order.begin(), Order.end(), SearchNodeCount - 2), 0) << "the last dear node was given up";
}

TEST(WaveFrontTest, CostsFarApartLeaveCheapestFirstAndTheDearestIsGivenUpFirst)
{
    // Costs in different words of the bucket map and in both of its halves, with gaps between them, and
    // the front emptied and used again in between.
    const std::vector<std::int32_t> Costs = { 300'000, -60'000, 7, 200'000, -1, 7, 4'095, 4'096, -65'536, 1 << 18 };
    for (int Round = 0; Round < 2; ++Round) {
        ResetNodePool();
        for (std::size_t I = 0; I < Costs.size(); ++I) {
            const int N = AllocateNode();
            ASSERT_GE(N, 0);
            SearchNode(N) = TSearchNode {};
            SearchNode(N).Cost = Costs[I];
            SearchNode(N).X = static_cast<std::int32_t>(I);
            AddToWaveFront(N);
        }
        std::vector<std::int32_t> Popped;
        for (int N; (N = PopCheapestNode()) >= 0;) {
            Popped.push_back(SearchNode(N).Cost);
            if (Popped.size() == 3) {
                // Fill the pool: the dearest waiting nodes are given up, the dearest first.
                for (int K = WaveFrontSize(); K < SearchNodeCount; ++K) {
                    const int M = AllocateNode();
                    SearchNode(M) = TSearchNode {};
                    SearchNode(M).Cost = 50;
                    AddToWaveFront(M);
                }
                const int Evicted = AllocateNode();
                ASSERT_GE(Evicted, 0);
                EXPECT_EQ(SearchNode(Evicted).Cost, 300'000);
                SearchNode(Evicted).Cost = 2;
                AddToWaveFront(Evicted);
            }
        }
        std::vector<std::int32_t> Expected = { -65'536, -60'000, -1, 2, 7, 7 };
        Expected.insert(Expected.end(), SearchNodeCount - 7, 50);
        Expected.insert(Expected.end(), { 4'095, 4'096, 200'000, 1 << 18 });
        EXPECT_EQ(Popped, Expected);
        // Left waiting for the next reset to clear.
        for (const std::int32_t Cost : { -30'000, 100'000, 400'000 }) {
            const int N = AllocateNode();
            SearchNode(N) = TSearchNode {};
            SearchNode(N).Cost = Cost;
            AddToWaveFront(N);
        }
    }
}

TEST(RipUpTreeTest, CandidatesMergeConfirmAndComeOutCheapestFirst)
{
    ResetRipUpTree();
    std::int32_t X = 5, Y = 5;
    std::int16_t L = 1;
    EXPECT_EQ(RecordRipUpCandidate(X, Y, L, 40), 0);
    EXPECT_EQ(RecordRipUpCandidate(X, Y, L, 30), 0);
    std::int16_t L16 = 16;
    RecordRipUpCandidate(X, Y, L16, 10);
    std::int32_t X2 = 9, Y2 = 9;
    RecordRipUpCandidate(X2, Y2, L, 20);
    EXPECT_EQ(RipUpCandidatesInUse(), 3) << "the same point on another layer is another candidate";
    std::int32_t QX = 0, QY = 0;
    std::int16_t QL = 0;
    EXPECT_FALSE(TakeCheapestConfirmed(QX, QY, QL));
    EXPECT_FALSE(ConfirmRipUpCandidate(7, 7, 1, 0));
    EXPECT_TRUE(ConfirmRipUpCandidate(5, 5, 1, 5));
    EXPECT_TRUE(ConfirmRipUpCandidate(9, 9, 1, 50));
    ASSERT_TRUE(TakeCheapestConfirmed(QX, QY, QL));
    EXPECT_EQ(std::make_tuple(QX, QY, int(QL)), std::make_tuple(5, 5, 1)) << "30 + 5 before 20 + 50";
    QX = 10, QY = 10;
    ASSERT_TRUE(NearestCandidate(QX, QY, QL));
    EXPECT_EQ(std::make_tuple(QX, QY, int(QL)), std::make_tuple(9, 9, 1));
}

} // namespace
