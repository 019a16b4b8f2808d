// The maze and smoothing passes on generated boards: what they route, that the copper keeps its
// clearances, and that the same board always routes to the same copper.
#include "tests/autoroute/maze_route_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Generates boards from fixed seeds, runs the autorouter passes over them and judges the result by
// routed connections, vias, copper and clearance errors. The smoothing tests work in two stages on
// one board: the maze pass alone, a record of the result, then the smoothing pass alone, so that a
// difference comes from smoothing. Their records are keyed by connection pointer and hold only
// while that board lives, so the board must not be replaced between the stages.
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
        // Multiplied out to avoid rounding: with 20 connections and 90 percent, 18 routed pass as
        // 1800 >= 1800 and 17 fail.
        EXPECT_GE(Connections(true) * 100, Total * R.MinRoutedPercent);
        // A board without connections would pass the percentage check as 0 >= 0, so some copper is
        // required too.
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
    // Holds coordinates and layers, not pointers, so it outlives the board that FreshBoard
    // disposes of.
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
    // MazeOnly switches both passes on, so this has to follow it. RouteEverything would call
    // MazeOnly again and undo it, hence the run is started by hand.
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
    EXPECT_GE(Connections(true), Routed) << "no route is lost";
    int After = 0;
    ForEachVia([&](TVia*) { ++After; });
    EXPECT_LE(After, Vias) << "a route is laid again with no more vias than it had";
    EXPECT_EQ(ClearanceErrors(), 0);
}

} // namespace

namespace {

// Vias of each routed connection and whether its ends, pads on two different single layers, need one.
struct TRouteVias {
    int Vias = 0;
    bool NeedsOne = false;
};

// The first walk makes an entry for each routed connection, even one without vias; the second
// counts only vias whose owner has an entry. Unrouted connections are therefore absent from the
// map.
std::map<TConnection*, TRouteVias> RouteVias()
{
    std::map<TConnection*, TRouteVias> M;
    ForEachConnection([&](TConnection* C) {
        if (!IsConnectionRouted(C))
            return;
        const TPad* A = C->Node1->Pad;
        const TPad* B = C->Node2->Pad;
        // Ends on layers 1 and 16 need a via; two ends on layer 1, or a multi-layer pad at either
        // end, need none.
        M[C].NeedsOne = A->Layer != MultiLayer && B->Layer != MultiLayer && A->Layer != B->Layer;
    });
    ForEachVia([&](TVia* V) {
        if (V->RouteConnection && M.count(V->RouteConnection))
            ++M[V->RouteConnection].Vias;
    });
    return M;
}

using TCopper = std::vector<std::tuple<int, int, int, int, int, int>>;

TCopper CopperOf(const TConnection* C)
{
    TCopper Out;
    ForEachTrack([&](TTrack* T) {
        if (T->RouteConnection == C)
            Out.emplace_back(0, T->Layer, T->X1, T->Y1, T->X2, T->Y2);
    });
    ForEachVia([&](TVia* V) {
        if (V->RouteConnection == C)
            Out.emplace_back(1, V->LayerPair, V->X, V->Y, 0, 0);
    });
    // Sorted so that a different order of the board's lists does not look like changed copper.
    std::sort(Out.begin(), Out.end());
    return Out;
}

TEST_F(MazeRouteTest, SmoothingReroutesOnlyRoutesWithAViaTheirEndsDoNotNeed)
{
    TRouteBoardShape Shape;
    Shape.Columns = 4;
    Shape.Rows = 3;
    GenerateRouteBoard(5, Shape);
    MazeOnly();
    GetRouterSetup()->SmoothPass = 0;
    Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));
    RunAutorouterPasses();
    const std::map<TConnection*, TRouteVias> Before = RouteVias();
    int Avoidable = 0;
    std::map<TConnection*, TCopper> KeptCopper;
    for (const auto& [C, R] : Before) {
        // Two vias between layers 1 and 16 are one too many (2 > 1), while a single one is needed
        // and its route is kept.
        if (R.Vias > (R.NeedsOne ? 1 : 0))
            ++Avoidable;
        else
            KeptCopper[C] = CopperOf(C);
    }
    // Both groups must have members, or one half of the checks below would test nothing.
    ASSERT_GT(Avoidable, 0);
    ASSERT_FALSE(KeptCopper.empty());

    TRouterSetup& S = *GetRouterSetup();
    S.MazePass = 0;
    S.SmoothPass = 1;
    S.SmoothPasses = 1;
    std::filesystem::remove(Dir.PathOf("MAZE.LOG"));
    Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));
    RunAutorouterPasses();

    const std::map<TConnection*, TRouteVias> After = RouteVias();
    int ViasBefore = 0, ViasAfter = 0;
    for (const auto& [C, R] : Before) {
        SCOPED_TRACE(testing::Message() << R.Vias << " vias, " << (R.NeedsOne ? 1 : 0) << " needed");
        // Stops the test before After.at, which throws for a connection that is no longer routed.
        ASSERT_TRUE(IsConnectionRouted(C));
        const bool Rerouted = R.Vias > (R.NeedsOne ? 1 : 0);
        // A re-route and a route put back after a failed one are both the smoothing pass's.
        EXPECT_EQ(C->RoutedBy, Rerouted ? rp_Smoothing : rp_Maze);
        ViasBefore += R.Vias;
        ViasAfter += After.at(C).Vias;
    }
    // A route put back adds the same number to both sums, so at least one re-route has to save a
    // via.
    EXPECT_LT(ViasAfter, ViasBefore);
    for (const auto& [C, Copper] : KeptCopper)
        EXPECT_EQ(CopperOf(C), Copper) << "a route with no via to spare is left as it was";
    EXPECT_EQ(ClearanceErrors(), 0);
}

} // namespace
