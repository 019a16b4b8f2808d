// The line-probe patterns on hand-placed connections (what each lays, on which layers, around what), and
// the line-probe pass in a routing run on generated boards, after which the batch check finds no
// clearance error.
#include "autoroute/line_probe_pass.h"
#include "tests/autoroute/line_probe_fixture.h"

#include <gtest/gtest.h>

namespace {

using TSegments = std::vector<std::tuple<int, int, int, int, int>>;

// The connection's own tracks in mil, as (layer, x1, y1, x2, y2), sorted.
TSegments OwnTracks()
{
    TSegments S;
    ForEachTrack([&](TTrack* T) {
        if (T->Net && T->Net->Name != "OTHER")
            S.emplace_back(
                T->Layer, T->X1 / UnitsPerMil, T->Y1 / UnitsPerMil, T->X2 / UnitsPerMil, T->Y2 / UnitsPerMil);
    });
    std::sort(S.begin(), S.end());
    return S;
}

TEST_F(LineProbeTest, StraightRunsOffsetRunsAndJogs)
{
    struct Row {
        const char* Name;
        double X1, Y1, X2, Y2;
        void (*Obstacles)(LineProbeTest&);
        void (*Pattern)();
        TSegments Expected;
    };
    const Row Rows[] = {
        { "straight", 1000, 1000, 1600, 1000, nullptr, TryStraightRunH, { { 1, 1000, 1000, 1600, 1000 } } },
        { "straight vertical", 1000, 1000, 1000, 1600, nullptr, TryStraightRunV, { { 16, 1000, 1000, 1000, 1600 } } },
        // A pad in the way: jumped at the offset above, 45-degree steps halfway to each end.
        { "detour around a pad", 1000, 1000, 1600, 1000,
            [](LineProbeTest& T) { T.PadAt(T.Part("X"), "1", Mil(1300), Mil(1000), Mil(60))->Net = T.OtherNet(); },
            TryStraightRunH,
            { { 1, 1000, 1000, 1150, 1000 }, { 1, 1150, 1000, 1210, 1060 }, { 1, 1210, 1060, 1450, 1060 },
                { 1, 1450, 1060, 1510, 1000 }, { 1, 1510, 1000, 1600, 1000 } } },
        // A via is not jumped: the U-shaped run at the offset takes over, below when above is blocked.
        { "offset run", 1000, 1000, 1600, 1000,
            [](LineProbeTest& T) {
                T.ViaAt(1300, 1000);
                T.Wall(1200, 1060, 1400, 1060, TopLayer);
            },
            TryStraightRunH,
            { { 1, 1000, 940, 1000, 1000 }, { 1, 1000, 940, 1600, 940 }, { 1, 1600, 940, 1600, 1000 } } },
        // 100 mil apart across: two runs and a 45-degree step as wide as the offset, centred.
        { "diagonal jog", 1000, 1000, 1600, 1100, nullptr, TryDiagonalJogH,
            { { 1, 1000, 1000, 1250, 1000 }, { 1, 1250, 1000, 1350, 1100 }, { 1, 1350, 1100, 1600, 1100 } } },
        { "diagonal jog vertical", 1100, 1600, 1000, 1000, nullptr, TryDiagonalJogV,
            { { 16, 1000, 1000, 1000, 1250 }, { 16, 1000, 1250, 1100, 1350 }, { 16, 1100, 1350, 1100, 1600 } } },
        { "no jog beyond 100 mil across", 1000, 1000, 1600, 1110, nullptr, TryDiagonalJogH, {} },
        { "no straight run for a point", 1000, 1000, 1000, 1000, nullptr, TryStraightRunH, {} },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        FreshBoard();
        SetUpRouter();
        Other = nullptr;
        if (R.Obstacles)
            R.Obstacles(*this);
        TConnection* C = Link(R.X1, R.Y1, R.X2, R.Y2);
        EXPECT_EQ(Try(C, R.Pattern), !R.Expected.empty());
        EXPECT_EQ(OwnTracks(), R.Expected);
        if (!R.Expected.empty()) {
            EXPECT_TRUE(Joined(C));
            EXPECT_EQ(ClearanceErrors(), 0);
        }
    }
}

TEST_F(LineProbeTest, ASingleLayerEndIsRoutedOnlyOnItsOwnLayer)
{
    for (void (*Pattern)() : { TryStraightRunH, TryDiagonalJogH, TryProbeJogH, TryLProbes, TryZProbes, TryUProbes }) {
        SCOPED_TRACE(testing::Message() << "pattern " << reinterpret_cast<void*>(Pattern));
        FreshBoard();
        SetUpRouter();
        const bool Jog = Pattern == TryDiagonalJogH || Pattern == TryProbeJogH;
        TConnection* C = Link(1000, 1000, 1600, Pattern == TryStraightRunH ? 1000 : Jog ? 1050 : 1400, TopLayer);
        // The bottom layer as the horizontal layer, and paired with itself: nothing suits the top pads.
        EXPECT_FALSE(Try(C, Pattern, BottomLayer, BottomLayer));
        EXPECT_EQ(Tracks() + Vias(), 0);
        EXPECT_TRUE(Try(C, Pattern, TopLayer, TopLayer));
        EXPECT_TRUE(Joined(C));
        // One layer, no via.
        EXPECT_EQ(Vias(), 0);
    }
}

TEST_F(LineProbeTest, AProbeJogLiesAtTheLastEqualJog)
{
    StoreRoutingGrid(*GetRouterSetup(), Mil(20));
    TConnection* C = Link(1000, 1000, 1600, 1100);
    ASSERT_TRUE(LoadConnectionRouteEnds(C));
    SetCurrentConnection(C);
    TCoord J1X = 0, J1Y = 0, J2X = 0, J2Y = 0;
    ASSERT_TRUE(SearchJogH(LPaths[0], LPaths[1], J1X, J1Y, J2X, J2Y));
    EXPECT_EQ((std::array { J1X, J1Y, J2X, J2Y }), (std::array { Mil(1600), Mil(1000), Mil(1600), Mil(1100) }));
    EXPECT_TRUE(Try(C, TryProbeJogH));
    EXPECT_EQ(OwnTracks(), (TSegments { { 1, 1000, 1000, 1600, 1000 }, { 1, 1600, 1000, 1600, 1100 } }));
}

TEST_F(LineProbeTest, ProbePatternsJoinTheEndsAroundObstacles)
{
    struct Row {
        const char* Name;
        void (*Obstacles)(LineProbeTest&);
        void (*Pattern)();
        TLayer EndLayer;
        int Vias;
    };
    const Row Rows[] = {
        { "L on two layers", nullptr, TryLProbes, MultiLayer, 1 },
        { "L around a via at the corner", [](LineProbeTest& T) { T.ViaAt(1000, 1400); }, TryLProbes, MultiLayer, 1 },
        { "L around a via on the vertical probe", [](LineProbeTest& T) { T.ViaAt(1000, 1200); }, TryLProbes, MultiLayer,
            1 },
        { "Z", nullptr, TryZProbes, MultiLayer, 1 },
        { "Z around a via", [](LineProbeTest& T) { T.ViaAt(1300, 1000); }, TryZProbes, MultiLayer, -1 },
        { "Z with surface-mount ends", nullptr, TryZProbes, TopLayer, 2 },
        { "U", nullptr, TryUProbes, MultiLayer, 1 },
        { "U past a wall", [](LineProbeTest& T) { T.Wall(1300, 1200, 1300, 1600, BottomLayer); }, TryUProbes,
            MultiLayer, -1 },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        FreshBoard();
        SetUpRouter();
        Other = nullptr;
        if (R.Obstacles)
            R.Obstacles(*this);
        TConnection* C = Link(1000, 1000, 1600, 1400, R.EndLayer);
        ASSERT_TRUE(Try(C, R.Pattern));
        EXPECT_TRUE(Joined(C));
        if (R.Vias >= 0)
            EXPECT_EQ(Vias(), R.Vias);
        EXPECT_EQ(ClearanceErrors(), 0);
        if (R.EndLayer != MultiLayer)
            ForEachVia([&](TVia* V) {
                // The leg keeps its vias 100 mil from a single-layer end.
                EXPECT_GE(V->X, Mil(1100));
                EXPECT_LE(V->X, Mil(1500));
            });
    }
}

TEST_F(LineProbeTest, AUSearchNeedsTheFirstProbePastTheOtherEnd)
{
    Wall(1300, 500, 1300, 1600, TopLayer, 20);
    TConnection* C = Link(1000, 1000, 1600, 1400);
    ASSERT_TRUE(LoadConnectionRouteEnds(C));
    SetCurrentConnection(C);
    TCoord J1X = 0, J1Y = 0, J2X = 0, J2Y = 0;
    EXPECT_FALSE(SearchUEast(ZPaths[0], ZPaths[1], ZPaths[2], J1X, J1Y, J2X, J2Y));
}

TEST_F(LineProbeTest, TheLCornerRetriesAroundACrossingWhoseViaFails)
{
    // Copper of another net on a mid layer where the straight probes cross: the probes pass, the via not.
    Wall(990, 1400, 1010, 1400, 2);
    TConnection* C = Link(1000, 1000, 1600, 1400);
    ASSERT_TRUE(LoadConnectionRouteEnds(C));
    SetCurrentConnection(C);
    TCoord CX = 0, CY = 0;
    if (FindLCorner1(LPaths[0], LPaths[1], Mil(1000), Mil(1000), Mil(1600), Mil(1400), CX, CY)) {
        EXPECT_TRUE(IsRouteViaClear(CX, CY));
        EXPECT_FALSE(CX == Mil(1000) && CY == Mil(1400));
    }
    // The circles placed for the retries are gone afterwards, for both searches.
    EXPECT_EQ(ClearanceObstacle.Kind, 0);
    FindLCorner2(LPaths[0], LPaths[1], Mil(1000), Mil(1400), Mil(1600), Mil(1000), CX, CY);
    EXPECT_EQ(ClearanceObstacle.Kind, 0);
    EXPECT_TRUE(Try(C, TryLProbes));
    EXPECT_TRUE(Joined(C));
    EXPECT_EQ(ClearanceErrors(), 0);
}

// The pass in a routing run: line probe alone, then with the maze pass after it.
TEST_F(LineProbeTest, ThePassRoutesGeneratedBoardsWithinTheirClearances)
{
    struct Row {
        std::uint32_t Seed;
        int Layers, SmdPercent;
        bool Maze;
    };
    for (const Row& R :
        { Row { 7, 2, 0, false }, Row { 11, 4, 0, false }, Row { 5, 2, 50, false }, Row { 3, 2, 30, true } }) {
        SCOPED_TRACE(testing::Message() << "seed " << R.Seed << ", " << R.Layers << " layers, " << R.SmdPercent
                                        << "% surface-mount" << (R.Maze ? ", maze after" : ""));
        FreshBoard();
        TRouteBoardShape Shape;
        Shape.Columns = 3;
        Shape.Rows = 2;
        Shape.Layers = R.Layers;
        Shape.SmdPercent = R.SmdPercent;
        GenerateRouteBoard(R.Seed, Shape);
        MazeOnly();
        TRouterSetup& S = *GetRouterSetup();
        S.LineProbe = 1;
        S.MazePass = S.SmoothPass = R.Maze ? 1 : 0;
        const int Total = Connections();
        std::filesystem::remove(Dir.PathOf("MAZE.LOG"));
        Fake.AnswerFile(Dir.PathOf("MAZE.LOG"));
        RunAutorouterPasses();
        int ByProbe = 0;
        ForEachConnection([&](TConnection* C) { ByProbe += IsConnectionRouted(C) && C->RoutedBy == rp_LineProbe; });
        // The smoothing rounds route each net again.
        if (R.Maze)
            EXPECT_GE(Connections(true) * 10, Total * 9);
        else
            EXPECT_GT(ByProbe * 3, Total) << ByProbe << " of " << Total;
        EXPECT_EQ(ClearanceErrors(), 0);
        EXPECT_FALSE(RouteRunState.RouteTrackLaid && AbortRequested);
    }
}

} // namespace
