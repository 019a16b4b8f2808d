// The routing run, router copper, clearance tests, grid snaps and the pump.
#include "autoroute/route_run.h"

#include "model/containers.h"
#include "model/status_word.h"
#include "tests/autoroute/route_fixture.h"
#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Exercises the shared base of the routing passes on a real board: grid snaps, creation of router
// copper, clearance tests, the scope filter and the start and end of a run. Much of this works
// through global state, such as the current net or connection, the track width and via size, the
// router set-up and RouteRunState. A test therefore sets that context before it calls the router,
// then reads the board and the counters. RouteTest resets the run state around each case, and the
// set-up here adds a 20-mil grid.
class RouteRunTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        GetRouterSetup()->RoutingGrid = Mil(20);
    }

    int CountTracks()
    {
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        return N;
    }
};

// One value with its three expected snaps, all in mils. The origin is used for both axes, so the
// nearest value holds for X and Y alike.
struct TSnapCase {
    double GridMil;
    double OriginMil;
    double XMil;
    double UpMil, DownMil, NearestMil;
};

TEST_F(RouteRunTest, SnapsOnTheAbsoluteGridAndOnTheOriginGrid)
{
    // Up and down mean towards larger and smaller values, not away from and towards zero: -15 goes
    // up to 0 and down to -20. With the origin at -5 the lines run -45, -25, -5, so -27 lies
    // between -45 and -25.
    const TSnapCase Cases[] = {
        { 20, 0, -15, 0, -20, -20 },
        { 20, 0, 40, 40, 40, 40 },
        { 20, 0, 47, 60, 40, 40 },
        // Halfway between two lines the upper one wins.
        { 20, 5, 15, 25, 5, 25 },
        { 20, 5, 14, 25, 5, 5 },
        { 20, -5, -27, -25, -45, -25 },
    };
    for (const TSnapCase& C : Cases) {
        SCOPED_TRACE(C.XMil);
        GetRouterSetup()->RoutingGrid = Mil(C.GridMil);
        SetBoardOrigin(Mil(C.OriginMil), Mil(C.OriginMil));
        const TCoord X = Mil(C.XMil);
        EXPECT_EQ(SnapUpToRouteGridX(X), Mil(C.UpMil));
        EXPECT_EQ(SnapDownToRouteGridX(X), Mil(C.DownMil));
        EXPECT_EQ(SnapToRouteGridX(X), Mil(C.NearestMil));
        EXPECT_EQ(SnapToRouteGridY(X), Mil(C.NearestMil));
    }
    // The plain forms count from 0 whatever the origin.
    EXPECT_EQ(SnapUpToRouteGrid(Mil(15)), Mil(20));
    // Until here the origin was -5 mil from the last case, and 15 would itself be a line of that
    // grid. The result of 20 just above shows that the plain form ignores the origin.
    SetBoardOrigin(0, 0);
    GetRouterSetup()->RoutingGrid = Mil(20);
    EXPECT_EQ(SnapUpToRouteGrid(Mil(-15)), 0);
    EXPECT_EQ(SnapDownToRouteGrid(Mil(-15)), Mil(-20));
    EXPECT_TRUE(IsOnRouteGrid(Mil(-40)));
    EXPECT_FALSE(IsOnRouteGrid(Mil(-41)));
    // A third of a mil: the lines are rounded to whole units, and still count as on the grid.
    GetRouterSetup()->RoutingGrid = MilToUnitsExact(8.333333);
    // 16 mil is 160,000 units, and two grid steps of about 83,333 units give the next line at
    // 166,666.
    EXPECT_EQ(SnapUpToRouteGrid(Mil(16)), 166'666);
    EXPECT_TRUE(IsOnRouteGrid(166'666));
    // A grid that is not positive leaves every value where it was.
    GetRouterSetup()->RoutingGrid = 0;
    EXPECT_EQ(SnapUpToRouteGrid(12'345), 12'345);
    EXPECT_EQ(SnapToRouteGridX(-7), -7);
}

TEST_F(RouteRunTest, RouterTracksTakeTheKernelContextAndAreCountedAndRecorded)
{
    TComponent* A = Part("U1");
    TComponent* B = Part("U2");
    TConnection* Conn = TwoPinNet("N1", A, PadAt(A, "1", 0, 0, Mil(60)), B, PadAt(B, "1", Mil(500), 0, Mil(60)));
    TPolygon* Owner = nullptr;
    ASSERT_TRUE(AllocPolygonRecord(Owner));
    InsertPolygon(Owner);
    // The new track takes its net and its connection from this context, and its polygon and width
    // from the settings that follow; the call itself passes only ends and layer.
    SetCurrentConnection(Conn);
    SetCurrentPolygon(Owner);
    RouteTrackWidth = Mil(12);
    UndoRecording = true;
    // The group has to be open before the track is made, so that the change is counted in it.
    BeginUndoGroup("Route N1");
    // The index is built while the board has no track, so finding the track in it later proves
    // that creation adds it.
    ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));

    // The ends are given right to left, and the track is stored with the lower X first.
    CreateRouterTrack(Mil(500), 0, 0, 0, 1);

    ASSERT_EQ(CountTracks(), 1);
    const TTrack* T = nullptr;
    ForEachTrack([&](TTrack* Each) { T = Each; });
    EXPECT_EQ(T->X1, 0);
    EXPECT_EQ(T->X2, Mil(500));
    EXPECT_EQ(T->Width, Mil(12));
    EXPECT_EQ(T->Net, Conn->Node1->Pad->Net);
    EXPECT_EQ(T->RouteConnection, Conn);
    EXPECT_EQ(T->Polygon, Owner);
    EXPECT_EQ(T->Status, 0);
    EXPECT_EQ(T->PlacedMark, 0);
    EXPECT_EQ(T->Index, 0);
    EXPECT_TRUE(RouteRunState.RouteTrackLaid);
    EXPECT_EQ(RouteRunState.PassTrackCount, 1);
    EXPECT_EQ(RouteRunState.TotalTrackCount, 1);
    EXPECT_EQ(UndoGroupChangeCount(GetBoardUndoList()), 1u);
    EXPECT_EQ(GetCurrentSpatialIndex()->Leaves.count(T), 1u);
    // While the context still names this polygon, any further router track would become part of
    // it.
    SetCurrentPolygon(nullptr);
}

TEST_F(RouteRunTest, ALegOfNoLengthCountsAsLaidButARefusedTrackDoesNot)
{
    // Both ends coincide, so there is nothing to lay and the leg is already complete. The flag
    // goes up although no track is made or counted.
    CreateRouterTrack(Mil(5), Mil(5), Mil(5), Mil(5), 1);
    EXPECT_EQ(CountTracks(), 0);
    EXPECT_TRUE(RouteRunState.RouteTrackLaid);

    // The board takes no track outside the layers; the pass must not think it laid copper.
    RouteRunState.RouteTrackLaid = false;
    CreateRouterTrack(0, 0, Mil(100), 0, 0);
    EXPECT_EQ(CountTracks(), 0);
    EXPECT_FALSE(RouteRunState.RouteTrackLaid);
    EXPECT_EQ(RouteRunState.TotalTrackCount, 0);
}

TEST_F(RouteRunTest, RouterViasTakeTheirLayerPairFromTheViaMode)
{
    struct TCase {
        bool BlindBuried;
        TLayer A, B;
        TLayer Start, End;
    } const Cases[] = {
        { false, 1, 2, 1, 16 },
        { true, 2, 3, 1, 16 },
        { true, 3, 4, 3, 4 },
        { true, 4, 3, 3, 4 },
        { true, 1, 16, 1, 16 },
    };
    RouteViaSize = Mil(50);
    GetRouterSetup()->ViaHole = Mil(28);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.A * 100 + C.B);
        GetRouterSetup()->BlindBuriedVias = C.BlindBuried;
        const std::int32_t Before = RouteRunState.TotalViaCount;
        CreateRouterVia(Mil(100), Mil(100), C.A, C.B);
        ASSERT_EQ(RouteRunState.TotalViaCount, Before + 1);
        TVia* V = nullptr;
        ForEachVia([&](TVia* Each) { V = Each; });
        ASSERT_NE(V, nullptr);
        EXPECT_EQ(V->Diameter, Mil(50));
        EXPECT_EQ(V->HoleSize, Mil(28));
        EXPECT_EQ(GetViaStartLayer(V), C.Start);
        EXPECT_EQ(GetViaEndLayer(V), C.End);
        // Removing the via leaves the list empty for the next case, so the loop above finds the
        // new one. It has to leave the board's list before it is freed, or the list would point at
        // released memory.
        UnlinkVia(V);
        FreeVia(V);
    }
    EXPECT_TRUE(IsBoardModified());
}

TEST_F(RouteRunTest, RouterPadsAndArcs)
{
    TNet* N = Net("GND");
    SetCurrentNet(N);
    RouteViaSize = Mil(40);
    RouteTrackWidth = Mil(8);
    GetRouterSetup()->ViaHole = Mil(20);
    CreateRouterPad(Mil(10), Mil(20), 4);
    // A router pad has no sizes of its own: it takes the via size and via hole, belongs to no
    // component and lands in the multi-layer list. The last argument of the call is its plane
    // connection.
    const TPad* P = Board->PadLists[MultiLayer];
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Designator, "0");
    EXPECT_EQ(P->PlaneConnection, 4);
    EXPECT_EQ(P->TopXSize, Mil(40));
    EXPECT_EQ(P->BottomYSize, Mil(40));
    EXPECT_EQ(P->HoleSize, Mil(20));
    EXPECT_EQ(P->Net, N);
    EXPECT_EQ(P->Component, nullptr);
    EXPECT_EQ(RouteRunState.PassPadCount, 1);

    // The start angle is brought into one turn: 450 - 360 = 90 degrees. At a radius of 100 mil the
    // arc then starts at (0, 100) and ends, at 180 degrees, at (-100, 0).
    TArc* A = CreateRouterArc(0, 0, Mil(100), 450, 180, 16);
    ASSERT_NE(A, nullptr);
    EXPECT_DOUBLE_EQ(A->StartAngle, 90);
    EXPECT_EQ(A->StartX, 0);
    EXPECT_EQ(A->StartY, Mil(100));
    EXPECT_EQ(A->EndX, -Mil(100));
    EXPECT_EQ(A->Width, Mil(8));
    EXPECT_EQ(A->Net, N);
    EXPECT_EQ(RouteRunState.TotalArcCount, 1);
    // Layer 0 is refused as it is for tracks; the caller gets null and the total does not move.
    EXPECT_EQ(CreateRouterArc(0, 0, Mil(100), 0, 90, 0), nullptr);
    EXPECT_EQ(RouteRunState.TotalArcCount, 1);
}

TEST_F(RouteRunTest, ViaLayersNormalize)
{
    struct TCase {
        TLayer A, B, WantA, WantB;
    } const Cases[] = {
        { 5, 5, 5, 5 },
        { 4, 3, 3, 4 },
        { 15, 16, 15, 16 },
        { 2, 3, MultiLayer, MultiLayer },
        { 1, 3, MultiLayer, MultiLayer },
        { 16, 17, MultiLayer, MultiLayer },
    };
    for (const TCase& C : Cases) {
        // The function changes its arguments in place, so it works on copies of the constant case.
        TLayer A = C.A, B = C.B;
        NormalizeViaLayers(A, B);
        EXPECT_EQ(A, C.WantA) << C.A << "-" << C.B;
        EXPECT_EQ(B, C.WantB) << C.A << "-" << C.B;
    }
}

TEST_F(RouteRunTest, ClearanceTestsExemptOwnCopperButViasAvoidOwnSurfacePads)
{
    GetDesignRules()->TrackClearance = Mil(10);
    GetDesignRules()->ViaClearance = Mil(10);
    RouteTrackWidth = Mil(10);
    RouteViaSize = Mil(50);
    TComponent* C = Part("U1");
    TPad* Smd = PadAt(C, "1", Mil(1000), Mil(1000), Mil(40), 1);
    TPad* Thru = PadAt(C, "2", Mil(2000), Mil(1000), Mil(40));
    TNet* Mine = Net("MINE");
    Node(Mine, C, Smd);
    Node(Mine, C, Thru);
    TTrack R;
    // This track is given no net, so it counts as foreign to the current net.
    R.Layer = 1, R.X1 = 0, R.Y1 = Mil(3000), R.X2 = Mil(3000), R.Y2 = Mil(3000), R.Width = Mil(10);
    AddTrack(R);
    SetCurrentNet(Mine);

    // The same questions are put without and then with a spatial index, since the index may speed
    // up the search but must not change an answer.
    for (const bool Indexed : { false, true }) {
        SCOPED_TRACE(Indexed);
        if (Indexed)
            ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
        // Both pads belong to the current net, yet only the through-hole pad accepts a via. A
        // track may end on either.
        EXPECT_FALSE(IsViaSpotClear(Mil(1000), Mil(1000), 1, 16));
        EXPECT_TRUE(IsViaSpotClear(Mil(2000), Mil(1000), 1, 16));
        EXPECT_TRUE(IsRouteSegmentClear(Mil(1000), Mil(1000), Mil(2000), Mil(1000), 1, false));
        // The foreign track at 3000 mil: each side brings its half width and its clearance (5 + 10 mil),
        // so 30 mil apart is clear and anything nearer is not.
        EXPECT_FALSE(IsRouteSegmentClear(Mil(3000), Mil(2971), 0, Mil(2971), 1, false));
        EXPECT_TRUE(IsRouteSegmentClear(Mil(3000), Mil(2970), 0, Mil(2970), 1, false));
        // Only 20 mil away, but on layer 16, where the foreign track does not lie.
        EXPECT_TRUE(IsRouteSegmentClear(0, Mil(2980), Mil(3000), Mil(2980), 16, false));
        // The top of this arc is at 2985 mil, 15 from the foreign track's centre line and under
        // the 30 needed. With a radius of 50 the top is at 2950, which is far enough.
        EXPECT_FALSE(IsRouteArcClear(0, Mil(2900), Mil(85), 0, 180, 1, false));
        EXPECT_TRUE(IsRouteArcClear(0, Mil(2900), Mil(50), 0, 180, 1, false));
    }
    // The switch must be down again after the via tests, or tracks would be blocked by surface
    // pads of their own net too.
    EXPECT_FALSE(SmdPadsAlwaysConflict);

    GetDesignRules()->PadClearance = Mil(13);
    // Half the track width plus both clearances, less one unit: 5 + 10 + 13 mil. The obstacle's
    // own half size is not included.
    EXPECT_EQ(PadClearanceDistance(), Mil(5) + Mil(10) + Mil(13) - 1);
    EXPECT_EQ(TrackClearanceDistance(), Mil(5) + Mil(20) - 1);
}

TEST_F(RouteRunTest, TheScopeFilterKeepsFailedConnectionsInScope)
{
    TComponent* A = Part("U1");
    TComponent* B = Part("U2");
    TComponent* Other = Part("U3");
    TConnection* C1 = TwoPinNet("N1", A, PadAt(A, "1", 0, 0, 100), B, PadAt(B, "1", 1000, 0, 100));
    TConnection* C2 = TwoPinNet("N2", B, PadAt(B, "2", 0, 500, 100), Other, PadAt(Other, "1", 900, 500, 100));
    TNet* N1 = GetConnectionNet(C1);
    // U3 carries the route mark and only C2 ends there, so C2 alone passes the selected filter.
    SetComponentRouteMark(Other);

    struct TCase {
        TComponent* Comp;
        TNet* Net;
        bool Selected;
        bool In1, In2;
    } const Cases[] = {
        { nullptr, nullptr, false, true, true },
        { A, nullptr, false, true, false },
        { B, nullptr, false, true, true },
        { nullptr, N1, false, true, false },
        { nullptr, nullptr, true, false, true },
        { B, N1, true, false, false },
    };
    for (const TCase& C : Cases) {
        RouteRunState.RouteScopeComponent = C.Comp;
        RouteRunState.RouteScopeNet = C.Net;
        RouteRunState.RouteScopeSelected = C.Selected;
        EXPECT_EQ(IsConnectionInRouteScope(C1), C.In1);
        EXPECT_EQ(IsConnectionInRouteScope(C2), C.In2);
        EXPECT_EQ(IsRouteScoped(), C.Comp || C.Net || C.Selected);
    }
    RouteRunState.RouteScopeSelected = false;
    RouteRunState.RouteScopeNet = N1;
    // C2 is outside N1, but its failed flag keeps the connection in scope. The net itself gets no
    // such exception.
    SetConnectionFlag(C2, cf_Failed, true);
    EXPECT_TRUE(IsConnectionInRouteScope(C2));
    EXPECT_FALSE(IsNetInRouteScope(GetConnectionNet(C2)));
    EXPECT_TRUE(IsNetInRouteScope(N1));
    ClearRouteScope();
    EXPECT_FALSE(IsRouteScoped());
}

struct TCalls {
    int Pumps = 0, Opens = 0, Refreshes = 0, Closes = 0, Timers = 0, Enables = 0, Menus = 0;
};
// The hooks capture nothing, so their counters live outside the test and have to be cleared at its
// start.
TCalls Calls;

TEST_F(RouteRunTest, ARunCountsClearsAndShowsItsLayersAndTheHooksFollowIt)
{
    Calls = {};
    RouterHooks.PumpMessages = [] { ++Calls.Pumps; };
    RouterHooks.OpenStatus = [] { ++Calls.Opens; };
    RouterHooks.RefreshStatus = [] { ++Calls.Refreshes; };
    RouterHooks.CloseStatus = [] { ++Calls.Closes; };
    RouterHooks.StopStatusTimer = [] { ++Calls.Timers; };
    RouterHooks.EnableBoardWindows = [] { ++Calls.Enables; };
    RouterHooks.RestoreFrameMenu = [] { ++Calls.Menus; };
    TRouterSetup& Setup = *GetRouterSetup();
    Setup.TrackWidth = Mil(11);
    Setup.ViaSize = Mil(44);
    // Only layer 3 gets a direction, and it is hidden below, so seeing it after the start shows
    // that the run reveals the layers it uses.
    Setup.LayerDirection = {};
    Setup.LayerDirection[3] = ld_Vertical;
    SetLayerVisible(3, false);
    TComponent* A = Part("U1");
    TComponent* B = Part("U2");
    TPad* P = PadAt(A, "1", 0, 0, 100);
    TwoPinNet("N1", A, P, B, PadAt(B, "1", 1000, 0, 100));
    SetConnectionFlag(TwoPinNet("N2", A, PadAt(A, "2", 0, 500, 100), B, PadAt(B, "2", 900, 500, 100)), cf_Routed, true);
    // The selection, the visited mark, the track total and the pass stand for leftovers of earlier
    // work, which BeginRouteRun has to clear.
    SelectPrimitive(P);
    MarkPadVisited(P);
    RouteRunState.TotalTrackCount = 7;
    RouteRunState.RoutePassId = rp_Maze;

    EXPECT_FALSE(IsRouteRunActive());
    BeginRouteRun(true);
    EXPECT_TRUE(IsRouteRunActive());
    EXPECT_EQ(Calls.Opens, 1);
    EXPECT_EQ(RouteRunState.RoutePassId, rp_None);
    EXPECT_EQ(RouteRunState.TotalTrackCount, 0);
    EXPECT_EQ(RouteRunState.TotalConnectionCount, 2);
    EXPECT_EQ(RouteRunState.RoutedConnectionCount, 1);
    EXPECT_EQ(RouteTrackWidth, Mil(11));
    EXPECT_EQ(RouteViaSize, Mil(44));
    EXPECT_FALSE(IsPrimitiveSelected(P));
    EXPECT_FALSE(IsPadVisited(P));
    EXPECT_TRUE(IsLayerVisible(3));
    UpdateRouteStatus();
    EXPECT_EQ(Calls.Refreshes, 1);
    EXPECT_TRUE(IsRouteSegmentClear(0, Mil(200), Mil(100), Mil(200), 1, false));
    // The single call came from the clearance test just above, so long searches keep the program
    // responsive without pumping themselves.
    EXPECT_EQ(Calls.Pumps, 1);
    // Once the run is aborted the pump hands nothing on.
    AbortRequested = true;
    PumpRouterMessages();
    EXPECT_EQ(Calls.Pumps, 1);
    AbortRequested = false;
    EndRouteRun(false);
    EXPECT_FALSE(IsRouteRunActive());
    // The argument decides only whether the status display is closed. The timer, the windows and
    // the menu are dealt with either way.
    EXPECT_EQ(Calls.Closes, 0);
    EXPECT_EQ(Calls.Timers, 1);
    EXPECT_EQ(Calls.Enables, 1);
    EXPECT_EQ(Calls.Menus, 1);
    BeginRouteRun(false);
    EndRouteRun(true);
    // The second run was started with false, so the display was not opened again.
    EXPECT_EQ(Calls.Opens, 1);
    EXPECT_EQ(Calls.Closes, 1);
}

TEST_F(RouteRunTest, WithoutItsOwnPumpARunPollsForAbort)
{
    FakeServices Fake;
    // No PumpMessages hook may be set here, since the hook would be called in place of the poll.
    PumpRouterMessages();
    EXPECT_EQ(Fake.Polls, 1);
    AbortRequested = true;
    PumpRouterMessages();
    EXPECT_EQ(Fake.Polls, 1);
}

TEST_F(RouteRunTest, NoNetsLoadedStopsARun)
{
    FakeServices Fake;
    EXPECT_FALSE(CheckNetsLoaded());
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { "No Nets Loaded" });
    // A net without pins or connections is enough to pass.
    Net("N1");
    EXPECT_TRUE(CheckNetsLoaded());
}

TEST_F(RouteRunTest, RouteEndsSwapAndDistances)
{
    ConnectionEnds = {};
    ConnectionEnds.X1 = 1, ConnectionEnds.Y1 = 2, ConnectionEnds.Layer1 = 1;
    ConnectionEnds.X2 = 3, ConnectionEnds.Y2 = 4, ConnectionEnds.Layer2 = 16;
    ConnectionEnds.End1XSize[5] = 50, ConnectionEnds.End2YSize[7] = 70;
    // Coordinates, layers and the per-layer pad sizes change ends together, and X and Y values are
    // not mixed.
    SwapRouteEnds();
    EXPECT_EQ(ConnectionEnds.X1, 3);
    EXPECT_EQ(ConnectionEnds.Y2, 2);
    EXPECT_EQ(ConnectionEnds.Layer1, 16);
    EXPECT_EQ(ConnectionEnds.End2XSize[5], 50);
    EXPECT_EQ(ConnectionEnds.End1YSize[7], 70);
    ConnectionEnds = {};
    // 15 along X plus 30 along Y.
    EXPECT_EQ(ManhattanDistance(10, -10, -5, 20), 45);
    constexpr TCoord Max = std::numeric_limits<TCoord>::max();
    // Each leg alone is twice the largest coordinate, so the sum is held at the maximum and does
    // not wrap to a negative distance.
    EXPECT_EQ(ManhattanDistance(-Max, -Max, Max, Max), Max);
    EXPECT_EQ(LesserLongint(-3, 2), -3);
    EXPECT_EQ(GreaterLongint(-3, 2), 2);
}

} // namespace
