// The maze and smoothing passes on generated boards: what they route, that the copper keeps its
// clearances, and that the same board always routes to the same copper.
#include "tests/autoroute/maze_route_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(MazeRouteTest, RoutesAGeneratedBoardWithinItsClearances)
{
    struct Row {
        std::uint32_t Seed;
        int Layers, Columns, Rows;
        int MinRoutedPercent;
    };
    for (const Row& R : { Row { 7, 2, 3, 2, 90 }, Row { 11, 4, 4, 3, 100 } }) {
        SCOPED_TRACE(testing::Message() << "seed " << R.Seed << ", " << R.Layers << " layers");
        FreshBoard();
        TRouteBoardShape Shape;
        Shape.Columns = R.Columns;
        Shape.Rows = R.Rows;
        Shape.Layers = R.Layers;
        GenerateRouteBoard(R.Seed, Shape);
        const int Total = Connections();
        RouteEverything();
        EXPECT_GE(Connections(true) * 100, Total * R.MinRoutedPercent);
        EXPECT_FALSE(Copper().empty());
        EXPECT_EQ(ClearanceErrors(), 0);
        EXPECT_FALSE(CellMapExists());
    }
}

TEST_F(MazeRouteTest, TheSameBoardRoutesToTheSameCopper)
{
    TRouteBoardShape Shape;
    GenerateRouteBoard(3, Shape);
    RouteEverything();
    const TCopper First = Copper();
    FreshBoard();
    GenerateRouteBoard(3, Shape);
    RouteEverything();

    EXPECT_EQ(Copper(), First);
}

} // namespace

namespace {

TEST_F(MazeRouteTest, SmoothingNeverLeavesARouteWorse)
{
    TRouteBoardShape Shape;
    Shape.Columns = 4;
    Shape.Rows = 3;
    GenerateRouteBoard(5, Shape);
    MazeOnly();
    GetRouterSetup()->SmoothPass = 0;
    Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));
    RunAutorouterPasses();
    const int Routed = Connections(true);
    int Vias = 0;
    ForEachVia([&](TVia*) { ++Vias; });
    ASSERT_GT(Vias, 0);

    // Smoothing alone over the routed board: every route is taken up and laid again or put back.
    TRouterSetup& S = *GetRouterSetup();
    S.MazePass = 0;
    S.SmoothPass = 1;
    S.SmoothPasses = 2;
    std::filesystem::remove(Dir.PathOf("MAZE.LOG"));
    Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));
    RunAutorouterPasses();
    EXPECT_EQ(Connections(true), Routed);
    int After = 0;
    ForEachVia([&](TVia*) { ++After; });
    EXPECT_LE(After, Vias) << "a route is laid again with no more vias than it had";
    EXPECT_EQ(ClearanceErrors(), 0);
}

} // namespace
