// Probe paths: appending, the queries along a line, crossings and meetings of two paths, the short-join
// test and the planned emission that lays a route whole or not at all.
#include "autoroute/probe_paths.h"
#include "tests/autoroute/line_probe_fixture.h"

#include <gtest/gtest.h>

namespace {

// Checks probe paths first as plain geometry on small hand-made coordinates, then as copper on a
// board. The geometry tests build their paths here through AppendProbeSegment, so their axis runs
// have the stored order that the first test pins down. The tests that lay copper set a current
// connection, open a plan with BeginProbePlan, fill it through EmitProbePath or single
// PlanProbeTrack and PlanProbeVia calls, and commit it with LayProbePlan. They then judge both the
// result of that call and what the board holds afterwards.
TProbePath PathOf(std::initializer_list<TProbeSegment> Segments)
{
    TProbePath P;
    for (const TProbeSegment& S : Segments)
        AppendProbeSegment(P, S.X1, S.Y1, S.X2, S.Y2);
    return P;
}

TEST(ProbePathTest, AppendOrdersAxisRunsAndStopsAtAHundredSegments)
{
    TProbePath P;
    AppendProbeSegment(P, 100, 50, 0, 50);
    AppendProbeSegment(P, 0, 90, 0, 50);
    AppendProbeSegment(P, 100, 0, 0, 100);
    // The first run was given from 100 to 0 and is stored from 0 to 100; the second was given from
    // 90 to 50 and is stored from 50 to 90. The first end of an axis run is therefore its low end.
    EXPECT_EQ((std::array { P.At(0).X1, P.At(0).X2, P.At(1).Y1, P.At(1).Y2 }), (std::array { 0, 100, 50, 90 }));
    // A 45-degree step keeps the order it was given.
    EXPECT_EQ(P.At(2).X1, 100);
    for (int I = 0; I < 200; ++I)
        AppendProbeSegment(P, I, 0, I + 1, 0);
    EXPECT_EQ(P.Count, ProbePathCapacity);
    EXPECT_EQ(P.Last().X1, 96);
}

TEST(ProbePathTest, QueriesAlongALineAndExtents)
{
    const TProbePath Vertical = PathOf({ { 500, 0, 500, 300 } });
    const TProbePath Horizontal = PathOf({ { 0, 100, 1000, 100 } });
    const TProbePath Step = PathOf({ { 0, 0, 100, 0 }, { 100, 0, 200, 100 }, { 200, 100, 300, 100 } });
    // A run along the asked direction has no single answer: at X 500 the vertical line covers Y 0
    // to 300, so the query reports no point although the line is there.
    EXPECT_EQ(PathYAtX(Vertical, 500), NoProbePoint);
    EXPECT_EQ(PathXAtY(Horizontal, 100), NoProbePoint);
    EXPECT_EQ(PathYAtX(Horizontal, 700), 100);
    EXPECT_EQ(PathYAtX(Horizontal, 1001), NoProbePoint);
    // On the 45-degree piece from (100, 0) to (200, 100) the answer is interpolated: 50 along X
    // gives Y 50, and below Y 40 gives X 140.
    EXPECT_EQ(PathYAtX(Step, 150), 50);
    EXPECT_EQ(PathXAtY(Step, 40), 140);
    EXPECT_EQ(PathXAtY(Vertical, 300), 500);
    EXPECT_EQ((std::array { PathMaxY(Step), PathMinY(Step), PathMaxX(Step) }), (std::array { 100, 0, 300 }));
    const TProbePath Empty;
    // An empty path yields these start values, not an error. A highest Y of 0 alone does not tell
    // it from a path lying on Y 0.
    EXPECT_EQ((std::array { PathMaxY(Empty), PathMinY(Empty), PathMaxX(Empty) }), (std::array { 0, BoardLimit, -1 }));
}

TEST(ProbePathTest, CrossingsOfTwoPaths)
{
    struct Row {
        const char* Name;
        TProbePath A, B;
        TCoord X, Y;
    };
    // A row that expects no crossing holds NoProbePoint in X and Y. The slanted rows follow from
    // the line equations: Y = 40 on the falling line Y = 100 - X gives X 60. In the last row the
    // paths also cross at (200, 100), but the later pair at (800, 200) is the one reported.
    const std::vector<Row> Rows {
        { "horizontal across vertical", PathOf({ { 0, 100, 1000, 100 } }), PathOf({ { 500, 0, 500, 300 } }), 500, 100 },
        // Passed the other way round only shared ends count.
        { "vertical as the first path", PathOf({ { 500, 0, 500, 300 } }), PathOf({ { 0, 100, 1000, 100 } }),
            NoProbePoint, NoProbePoint },
        { "rising across falling", PathOf({ { 0, 0, 100, 100 } }), PathOf({ { 0, 100, 100, 0 } }), 50, 50 },
        { "rising across vertical", PathOf({ { 0, 0, 100, 100 } }), PathOf({ { 30, 0, 30, 300 } }), 30, 30 },
        { "horizontal across falling", PathOf({ { 0, 40, 200, 40 } }), PathOf({ { 0, 100, 100, 0 } }), 60, 40 },
        { "shared end", PathOf({ { 0, 0, 100, 0 } }), PathOf({ { 100, 0, 200, 100 } }), 100, 0 },
        { "apart", PathOf({ { 0, 0, 100, 0 } }), PathOf({ { 300, 0, 300, 100 } }), NoProbePoint, NoProbePoint },
        // The last pair that meets decides.
        { "two crossings", PathOf({ { 0, 100, 500, 100 }, { 500, 100, 600, 200 }, { 600, 200, 1000, 200 } }),
            PathOf({ { 200, 0, 200, 300 }, { 800, 0, 800, 300 } }), 800, 200 },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        // Starting from 7 shows that a failed search also writes its outputs, setting both to
        // NoProbePoint.
        TCoord X = 7, Y = 7;
        EXPECT_EQ(FindPathCrossing(R.A, R.B, X, Y), R.X != NoProbePoint);
        EXPECT_EQ(X, R.X);
        EXPECT_EQ(Y, R.Y);
    }
}

TEST(ProbePathTest, MeetingsAtTheEndsOfAnOverlap)
{
    const TProbePath A = PathOf({ { 0, 100, 100, 100 } });
    const TProbePath B = PathOf({ { 50, 100, 200, 100 } });
    TCoord X = 0, Y = 0;
    // The runs cover X 0 to 100 and 50 to 200, so they share 50 to 100; Low picks 50 and High
    // picks 100.
    ASSERT_TRUE(FindHorizontalMeeting(A, B, TOverlapEnd::Low, X, Y));
    EXPECT_EQ(X, 50);
    ASSERT_TRUE(FindHorizontalMeeting(A, B, TOverlapEnd::High, X, Y));
    EXPECT_EQ(X, 100);
    EXPECT_EQ(Y, 100);
    const TProbePath C = PathOf({ { 10, 0, 10, 80 } });
    const TProbePath D = PathOf({ { 10, 30, 10, 300 } });
    ASSERT_TRUE(FindVerticalMeeting(C, D, TOverlapEnd::High, X, Y));
    EXPECT_EQ(Y, 80);
    // Parallel runs with equal Y ranges do not meet unless they share the same X.
    EXPECT_FALSE(FindVerticalMeeting(C, PathOf({ { 20, 0, 20, 80 } }), TOverlapEnd::Low, X, Y));
    // A shared end point is a meeting too.
    ASSERT_TRUE(FindHorizontalMeeting(A, PathOf({ { 100, 100, 150, 150 } }), TOverlapEnd::Low, X, Y));
    EXPECT_EQ(X, 100);
}

class ProbeEmissionTest : public LineProbeTest { };

TEST_F(ProbeEmissionTest, AShortJoinNeedsTheObjectsInOneGridCellAndAClearSegment)
{
    const TCoord Via = Mil(50);
    SetCurrentNet(Net("MINE"));
    // Two 50-mil vias 100 mil apart on a 20-mil grid lie in different cells: no test is made.
    StoreRoutingGrid(*GetRouterSetup(), Mil(20));
    // No wall has been placed yet, so the refusal comes from the distance alone.
    EXPECT_FALSE(IsShortJoinClear(Mil(1000), Mil(1000), Mil(1100), Mil(1000), Via, Via, Via, Via));
    // The ends are two grid steps apart in X and one in Y and still pass, so the rule is wider
    // than a single 20-mil step between the centres.
    EXPECT_TRUE(IsShortJoinClear(Mil(1000), Mil(1000), Mil(1040), Mil(1020), Via, Via, Via, Via));
    // Blocked on one of the two layers.
    Wall(1020, 900, 1020, 1100, BottomLayer);
    EXPECT_FALSE(IsShortJoinClear(Mil(1000), Mil(1000), Mil(1040), Mil(1020), Via, Via, Via, Via));
}

TEST_F(ProbeEmissionTest, APathIsLaidFromItsStartToTheJunction)
{
    TConnection* C = Link(1000, 1000, 1600, 1000);
    SetCurrentConnection(C);
    const TProbePath P = PathOf({ { Mil(1000), Mil(1000), Mil(1200), Mil(1000) },
        { Mil(1200), Mil(1000), Mil(1300), Mil(1100) }, { Mil(1300), Mil(1100), Mil(1600), Mil(1100) } });
    BeginProbePlan();
    // The junction at X 1100 lies inside the first segment, so only that segment is laid, cut
    // short, and the other two are left out.
    EmitProbePath(P, Mil(1000), Mil(1000), Mil(1100), Mil(1000), TopLayer);
    ASSERT_TRUE(LayProbePlan());
    EXPECT_EQ(Tracks(), 1);
    BeginProbePlan();
    // Now the junction lies on the third segment: the first two go down whole and the third ends
    // at X 1400, not 1600.
    EmitProbePath(P, Mil(1000), Mil(1000), Mil(1400), Mil(1100), BottomLayer);
    ASSERT_TRUE(LayProbePlan());
    std::vector<std::tuple<int, int, int, int>> Laid;
    ForEachTrack([&](TTrack* T) {
        // The track of the first plan is still on the top layer and must not be counted with
        // these.
        if (T->Layer == BottomLayer)
            Laid.emplace_back(T->X1 / UnitsPerMil, T->Y1 / UnitsPerMil, T->X2 / UnitsPerMil, T->Y2 / UnitsPerMil);
    });
    std::sort(Laid.begin(), Laid.end());
    EXPECT_EQ(Laid,
        (std::vector<std::tuple<int, int, int, int>> {
            { 1000, 1000, 1200, 1000 }, { 1200, 1000, 1300, 1100 }, { 1300, 1100, 1400, 1100 } }));
}

TEST_F(ProbeEmissionTest, APlanWithOnePieceBlockedOnItsLayerLaysNothing)
{
    TConnection* C = Link(1000, 1000, 1600, 1400);
    SetCurrentConnection(C);
    // Clear on the top layer, where a walk would have tested it, but blocked on the bottom.
    Wall(1300, 900, 1300, 1100, BottomLayer);
    BeginProbePlan();
    // The wall at X 1300 crosses only this leg. The via and the top-layer leg could be laid, but a
    // partial route would leave stray copper.
    PlanProbeTrack(Mil(1000), Mil(1000), Mil(1600), Mil(1000), BottomLayer);
    PlanProbeVia(Mil(1600), Mil(1000));
    PlanProbeTrack(Mil(1600), Mil(1000), Mil(1600), Mil(1400), TopLayer);
    EXPECT_FALSE(LayProbePlan());
    EXPECT_EQ(Tracks() + Vias(), 0);
    // The flag must stay down, or the run would take the refused plan for a laid route.
    EXPECT_FALSE(RouteRunState.RouteTrackLaid);
    // A via on a surface-mount pad of its own net is refused as well.
    TConnection* Smd = Link(2000, 1000, 2600, 1000, TopLayer);
    SetCurrentConnection(Smd);
    BeginProbePlan();
    PlanProbeTrack(Mil(2000), Mil(1000), Mil(2600), Mil(1000), TopLayer);
    // The via sits on the connection's own pad at its start, so sharing the net does not excuse
    // it.
    PlanProbeVia(Mil(2000), Mil(1000));
    EXPECT_FALSE(LayProbePlan());
    // Nothing but zero-length pieces is no route.
    BeginProbePlan();
    PlanProbeTrack(Mil(2000), Mil(1000), Mil(2000), Mil(1000), TopLayer);
    // CreateRouterTrack by itself counts a leg of no length as laid, so the plan has to refuse
    // this case.
    EXPECT_FALSE(LayProbePlan());
    EXPECT_EQ(Tracks() + Vias(), 0);
}

} // namespace
