// Route All through the frame with the maze pass alone: it routes around a keep-out that the straight
// way would cross, as one run whose copper appears on the board window.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "ui/autoroute/route_commands.h"

namespace {

using MazeRouteCommandTest = RouteFrameTest;

TEST_F(MazeRouteCommandTest, RouteAllRoutesAroundAKeepOutWithTheMaze)
{
    TRouterSetup& Setup = *GetRouterSetup();
    // With the line probe off and one maze pass on, the rp_Maze check below can hold only if the
    // maze itself made the route.
    Setup.LineProbe = 0;
    Setup.MazePass = 1;
    Setup.MazePasses = 1;
    Setup.RoutingGrid = MilToUnits(20);
    RouteGridStep = MilToUnits(20);
    // N1 runs straight from x 1000 to 2000 at y 1000 and N2 does at y 1200, so this wall cuts
    // both.
    TFill Wall;
    Wall.Layer = KeepOutLayer;
    Wall.X1 = MilToUnits(1400), Wall.Y1 = MilToUnits(700), Wall.X2 = MilToUnits(1600), Wall.Y2 = MilToUnits(1500);
    ASSERT_TRUE(InsertFill(NewFill(Wall)));
    UpdateBoardExtents();
    const std::vector<ColorRef> Before = ClientPixels(View.Window);

    RunSavingAs(RouteAllCommand, { "RDEMO.PCB", "DEMO.LOG" });

    for (const TNet* Net : { N1, N2 }) {
        ASSERT_TRUE(Routed(Net)) << Net->Name;
        EXPECT_EQ(Net->ConnectionList->RoutedBy, rp_Maze) << Net->Name;
        EXPECT_GE(TracksOf(Net), 3) << "around the wall, not through it";
    }
    ForEachTrack([&](TTrack* T) {
        // Compares the track's bounding box with the wall; strict comparisons let a track lie
        // along an edge. A straight N1 track would fail: 2000 > 1400, 1000 < 1600, 1000 > 700 and
        // 1000 < 1500.
        const bool Crosses = std::max(T->X1, T->X2) > Wall.X1 && std::min(T->X1, T->X2) < Wall.X2
            && std::max(T->Y1, T->Y2) > Wall.Y1 && std::min(T->Y1, T->Y2) < Wall.Y2;
        EXPECT_FALSE(Crosses) << T->X1 << "," << T->Y1 << " " << T->X2 << "," << T->Y2;
    });
    // Comparing the whole list also fails on an extra message box.
    EXPECT_EQ(Boxes, std::vector<std::string> { "Auto-Router is Finished" });
    EXPECT_FALSE(IsRouteRunActive());
    EXPECT_NE(ClientPixels(View.Window), Before) << "the new copper is drawn";
}

} // namespace

namespace {

TEST_F(MazeRouteCommandTest, TheMazeAloneRoutesTheConnectionsClicked)
{
    GetRouterSetup()->RoutingGrid = MilToUnits(20);
    RouteGridStep = MilToUnits(20);
    // The click lands midway along N1's ratsnest line, 200 mil from N2's.
    RunPicking(RouteMazeOnlyCommand, { { 1500, 1000 } });
    ASSERT_TRUE(Routed(N1));
    EXPECT_EQ(N1->ConnectionList->RoutedBy, rp_Maze);
    EXPECT_FALSE(Routed(N2)) << "only the connection clicked";
    EXPECT_GT(TracksOf(N1), 0);
    EXPECT_FALSE(IsRouteRunActive());
}

} // namespace
