// The router's debug view through the frame: Route All with the maze around a keep-out while a person
// presses the view's keys; the cell map drawn over the board window where the map has its cells, the
// switches and the skip the keys ask for, and the board routed as it is without the view.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "autoroute/cell_map.h"
#include "autoroute/maze_tables.h"
#include "autoroute/router_debug_view.h"
#include "model/session_settings.h"
#include "ui/autoroute/route_commands.h"
#include "view/layer_colors.h"
#include "view/view_transform.h"

#include <algorithm>
#include <tuple>

namespace {

// Stands in the router's pump: the test acts on each call before the real pump runs.
std::function<void()> OnPump;
// The pump found in RouterHooks at set-up. The wrapper hands each call on to it, Press calls it
// directly, and TearDown puts it back.
void (*RealPump)() = nullptr;
// The hook is a plain function pointer and can hold no captures, so the wrapper reaches the
// running test through OnPump and RealPump at namespace scope.
void PumpWithTest()
{
    if (OnPump)
        OnPump();
    if (RealPump)
        RealPump();
}

class RouterDebugViewTest : public RouteFrameTest {
protected:
    void SetUp() override
    {
        RouteFrameTest::SetUp();
        TRouterSetup& Setup = *GetRouterSetup();
        // The base fixture leaves the line probe on and the maze off. The two are swapped, with a
        // single maze pass, so the maze does the routing and AtFirstMazeSearch finds its moment.
        Setup.LineProbe = 0;
        Setup.MazePass = 1;
        Setup.MazePasses = 1;
        // The grid goes into the settings and into the working step alike. The pads, at 1000, 1200
        // and 2000 mil, lie on whole multiples of 20 mil.
        Setup.RoutingGrid = MilToUnits(20);
        RouteGridStep = MilToUnits(20);
        // ExpectCross compares pixels with the exact layer colours, so the layers are drawn
        // without transparency.
        SessionSettings->TransparentLayers = 0;
        // Both straight ways cross the wall; a loose track lies beside it on the top layer.
        TFill Wall;
        Wall.Layer = KeepOutLayer;
        // The nets run from x 1000 to 2000 at y 1000 (N1) and y 1200 (N2). The wall spans x 1400
        // to 1600 and y 700 to 1500, so it cuts both, and a route has to go round one of its ends.
        Wall.X1 = MilToUnits(1400), Wall.Y1 = MilToUnits(700), Wall.X2 = MilToUnits(1600), Wall.Y2 = MilToUnits(1500);
        ASSERT_TRUE(InsertFill(NewFill(Wall)));
        TTrack Loose;
        Loose.Layer = TopLayer;
        // At y 1350 the track is 150 mil from N2's line and ends 100 mil short of the wall. It
        // gives the map cells that are blocked on the top layer and free on the bottom one, which
        // the wall cannot give.
        Loose.X1 = MilToUnits(1000), Loose.X2 = MilToUnits(1300), Loose.Y1 = Loose.Y2 = MilToUnits(1350);
        Loose.Width = MilToUnits(10);
        ASSERT_TRUE(InsertTrack(NewTrack(Loose)));
        UpdateBoardExtents();
        // The real pump must be saved before the hook is replaced. Saved afterwards, RealPump
        // would be PumpWithTest itself, and the first pump would call itself without end.
        RealPump = RouterHooks.PumpMessages;
        ASSERT_NE(RealPump, nullptr);
        RouterHooks.PumpMessages = PumpWithTest;
    }
    void TearDown() override
    {
        // The tests' actions capture their locals by reference, and those are gone once the test
        // body has returned, so no later pump may reach OnPump.
        OnPump = nullptr;
        RouterHooks.PumpMessages = RealPump;
        // The switches the keys flipped are global and would otherwise carry over into the next
        // test.
        RouterDebugView = TRouterDebugView {};
        RouteFrameTest::TearDown();
    }

    // Runs Action once, at the first pump of the maze while it routes a connection.
    void AtFirstMazeSearch(std::function<void()> Action)
    {
        // The action needs a maze pass, a cell map and a current connection, so earlier pumps pass
        // by without using up the one run. Done lives inside the stored function, which is why the
        // lambda is mutable.
        OnPump = [this, Action, Done = false]() mutable {
            if (Done || RouteRunState.RoutePassId != rp_Maze || !CellMapExists() || !GetCurrentConnection())
                return;
            // Set before the action runs, so that a pump reached from within the action does not
            // start it again.
            Done = true;
            Action();
        };
    }
    // A person's key presses on the board window, taken by the router's pump.
    void Press(std::initializer_list<int> Keys)
    {
        for (int K : Keys)
            View.Key(K);
        // Pumping here makes the keys take effect before Press returns, so a test can check the
        // result in its next statement. Calling RealPump instead of the hook keeps OnPump out of
        // it.
        RealPump();
    }
    void RouteAll() { RunSavingAs(RouteAllCommand, { "RDEMO.PCB", "DEMO.LOG" }); }

    // The net's tracks as sorted tuples, so two runs compare equal whatever order the board's walk
    // gives. The two ends are not put in order: the same track drawn the other way counts as
    // different. Vias are not included.
    static std::vector<std::tuple<TCoord, TCoord, TCoord, TCoord, TLayer>> CopperOf(const TNet* Net)
    {
        std::vector<std::tuple<TCoord, TCoord, TCoord, TCoord, TLayer>> Out;
        ForEachTrack([&](TTrack* T) {
            if (T->Net == Net)
                Out.emplace_back(T->X1, T->Y1, T->X2, T->Y2, T->Layer);
        });
        std::sort(Out.begin(), Out.end());
        return Out;
    }
    static void CellCentre(std::int32_t X, std::int32_t Y, std::int32_t& SX, std::int32_t& SY)
    {
        SX = CellToCoord(X);
        SY = CellToCoord(Y);
        // Point converts in place: SX and SY go in as board coordinates and come out as pixels of
        // the current view.
        CurrentScreenTransform().Point(SX, SY);
    }
};

TEST_F(RouterDebugViewTest, TheMapKeyDrawsTheCellsOfTheVisibleAreaWhereTheMapHasThem)
{
    int WallCells = 0, TrackCells = 0, FreeCells = 0;
    AtFirstMazeSearch([&] {
        EXPECT_FALSE(RouterDebugView.DebugDrawing) << "the view starts off";
        Press({ 'W', 'J' });
        EXPECT_TRUE(RouterDebugView.DebugDrawing);
        // Taken after W and J, so the view is on and the zoom settled, and what differs later
        // comes from the M key.
        const std::vector<ColorRef> Before = ClientPixels(View.Window);
        Press({ 'M' });
        std::int32_t X1, Y1, X2, Y2;
        ASSERT_TRUE(VisibleCellBox(X1, Y1, X2, Y2));
        Rect Client;
        GetClientRect(View.Window, Client);
        const auto Pixel = [&](std::int32_t SX, std::int32_t SY) { return GetWindowPixel(View.Window, SX, SY); };
        const auto Was = [&](std::int32_t SX, std::int32_t SY) {
            // The pixels lie row by row: in a window 800 wide, the pixel at x 5, y 2 is number 2 *
            // 800 + 5 = 1605.
            return Before[static_cast<std::size_t>(SY * Client.Width() + SX)];
        };
        // An obstacle's upright cross: its arms in the layer's colour, the square's diagonals untouched.
        const std::int32_t Arm = CurrentScreenTransform().Length(MilToUnits(10)) / 2;
        // With an arm of 0 all the probes would fall on the centre, and the diagonal one would
        // contradict the others.
        ASSERT_GE(Arm, 1);
        const auto ExpectCross = [&](std::int32_t SX, std::int32_t SY, ColorRef Color) {
            for (const auto& [DX, DY] : { std::pair { 0, 0 }, std::pair { Arm, 0 }, std::pair { 0, -Arm } })
                EXPECT_EQ(Pixel(SX + DX, SY + DY), Color) << SX << "," << SY;
            // The corner between two arms must keep its old pixel, which tells an upright cross
            // from a filled square or a diagonal one.
            EXPECT_EQ(Pixel(SX + Arm, SY - Arm), Was(SX + Arm, SY - Arm)) << SX << "," << SY;
        };
        for (std::int32_t X = X1; X <= X2; ++X)
            for (std::int32_t Y = Y1; Y <= Y2; ++Y) {
                std::int32_t SX, SY;
                CellCentre(X, Y, SX, SY);
                // The margin keeps the probes inside the window, and so the index into Before in
                // range, for arms of up to 8 pixels.
                if (SX < 8 || SY < 8 || SX >= Client.Width() - 8 || SY >= Client.Height() - 8)
                    continue;
                const TCellCode Top = GetCell(X, Y, TopLayer), Bottom = GetCell(X, Y, BottomLayer);
                // The bottom layer is drawn after the top.
                if (Bottom == cc_Obstacle) {
                    // A blocked bottom cell shows the bottom colour whatever the top layer holds.
                    // Cells with other codes fall through all three branches and go unchecked.
                    ++WallCells;
                    ExpectCross(SX, SY, GetLayerColor(BottomLayer));
                } else if (Top == cc_Obstacle && Bottom == cc_Free) {
                    ++TrackCells;
                    ExpectCross(SX, SY, GetLayerColor(TopLayer));
                } else if (Top == cc_Free && Bottom == cc_Free) {
                    ++FreeCells;
                    EXPECT_EQ(Pixel(SX, SY), Was(SX, SY)) << X << "," << Y;
                }
            }
    });

    RouteAll();

    // The counts prove that the loop really met each kind of cell. The wall alone is 200 by 800
    // mil, about 10 by 40 cells of 20 mil, and the loose track's 300 mil cover about 15, so the
    // limits leave room.
    EXPECT_GT(WallCells, 50);
    EXPECT_GT(TrackCells, 10);
    EXPECT_GT(FreeCells, 100);
    EXPECT_TRUE(Routed(N1) && Routed(N2));
    EXPECT_EQ(Boxes, std::vector<std::string> { "Auto-Router is Finished" });
}

TEST_F(RouterDebugViewTest, WithTheViewOffTheMapsDrawNothingAndTheZoomKeyStillZooms)
{
    AtFirstMazeSearch([&] {
        const std::vector<ColorRef> Before = ClientPixels(View.Window);
        Press({ 'M', 'H' });
        EXPECT_EQ(ClientPixels(View.Window), Before);
        Press({ 'P', 'A', 'E' });
        EXPECT_TRUE(RouterDebugView.ShowCellMapPerSearch);
        EXPECT_FALSE(RouterDebugView.ZoomToConnection);
        EXPECT_FALSE(RouterDebugView.ShowExpansion);
        const double Zoom = CurrentBoard->View.Zoom;
        Press({ 'J' });
        // The zoom has to more than double and still keep both pads of the current connection
        // strictly inside the view.
        EXPECT_GT(CurrentBoard->View.Zoom, 2 * Zoom);
        const TConnection* C = GetCurrentConnection();
        for (const TPad* P : { C->Node1->Pad, C->Node2->Pad }) {
            EXPECT_TRUE(GetBoardViewX1() < P->X && P->X < GetBoardViewX2());
            EXPECT_TRUE(GetBoardViewY1() < P->Y && P->Y < GetBoardViewY2());
        }
        EXPECT_NE(ClientPixels(View.Window), Before) << "the window is repainted at the new zoom";
    });

    RouteAll();

    EXPECT_TRUE(Routed(N1) && Routed(N2));
    EXPECT_EQ(Boxes, std::vector<std::string> { "Auto-Router is Finished" });
}

TEST_F(RouterDebugViewTest, TheSkipKeyLeavesTheConnectionUnroutedAndUncountedAndRoutingGoesOn)
{
    const TConnection* Skipped = nullptr;
    std::int32_t FailedSeen = 0;
    AtFirstMazeSearch([&] {
        Skipped = GetCurrentConnection();
        Press({ 'X' });
    });
    // A copy, taken before OnPump is replaced. The new function calls it on each pump; calling
    // OnPump there would call itself. The copy carries its own Done, so the skip is still pressed
    // just once.
    const auto First = OnPump;
    OnPump = [&] {
        First();
        if (RouteRunState.RoutePassId == rp_Maze)
            FailedSeen = std::max(FailedSeen, RouteRunState.PassFailedCount);
    };

    RouteAll();

    ASSERT_NE(Skipped, nullptr);
    // Each of the two nets has a single connection, so one that is not N1's must be N2's.
    const TNet* SkippedNet = Skipped == N1->ConnectionList ? N1 : N2;
    const TNet* Other = SkippedNet == N1 ? N2 : N1;
    EXPECT_FALSE(Routed(SkippedNet));
    EXPECT_EQ(TracksOf(SkippedNet), 0);
    EXPECT_TRUE(Routed(Other));
    EXPECT_EQ(FailedSeen, 0) << "a skip is no failure";
    EXPECT_EQ(Boxes, std::vector<std::string> { "Auto-Router is Finished" });
}

TEST_F(RouterDebugViewTest, TheBoardIsRoutedAsItIsWithoutTheView)
{
    // The first run, with the view off, gives the copper that the second run is measured against.
    RouteAll();
    ASSERT_TRUE(Routed(N1) && Routed(N2));
    const auto Plain1 = CopperOf(N1), Plain2 = CopperOf(N2);
    PostCommand(UnrouteAllCommandNumber);
    Pump();
    // The second run must start from bare nets, or the comparison could pass on copper left from
    // the first.
    ASSERT_FALSE(Routed(N1) || Routed(N2));
    ASSERT_EQ(TracksOf(N1) + TracksOf(N2), 0);
    Boxes.clear();

    // Every drawing on: the maps before each search, the expansion, the back-trace, the zoom.
    AtFirstMazeSearch([&] { Press({ 'W', 'P', 'M', 'H', 'J' }); });
    RouteAll();

    EXPECT_EQ(CopperOf(N1), Plain1);
    EXPECT_EQ(CopperOf(N2), Plain2);
    // The second run saves over the first run's files, and questions about that may come first, so
    // only the last box is compared.
    ASSERT_FALSE(Boxes.empty());
    EXPECT_EQ(Boxes.back(), "Auto-Router is Finished");
}

} // namespace
