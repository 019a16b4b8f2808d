// The line-probe pass's two-point patterns: the 45-degree jog in either orientation, the straight run
// around a track in the way by a U-shaped offset run on the free side, the end layers they respect,
// and the board left clean.
#include "autoroute/line_probe_pass.h"
#include "autoroute/router_setup.h"

#include "autoroute/pass_driver.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace {

class LineProbePatternsTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        KeptGridStep = RouteGridStep;
        TRouterSetup& R = *GetRouterSetup();
        R.LayerDirection.fill(ld_NotUsed);
        R.LayerDirection[TopLayer] = ld_Horizontal;
        R.LayerDirection[BottomLayer] = ld_Vertical;
        R.TrackWidth = Mil(10);
        StoreRoutingGrid(R, Mil(20));
        TDesignRules* D = GetDesignRules();
        D->TrackClearance = D->ArcClearance = D->PadClearance = D->ViaClearance = Mil(8);
        D->FillClearance = D->TextClearance = Mil(8);
        RouteRunState.HorizontalRouteLayer = TopLayer;
        RouteRunState.VerticalRouteLayer = BottomLayer;
        U = Part("U1");
        U->DesignatorString->Layer = TopOverlayLayer;
    }
    // The routing grid step is the router's own, not the board's.
    void TearDown() override
    {
        RouteGridStep = KeptGridStep;
        RouteTest::TearDown();
    }
    std::int32_t KeptGridStep = 0;

    // A two-pin net between points in mil, its ends loaded as the pass driver loads them; Swap exchanges
    // X and Y of both.
    TConnection* Ends(double X1, double Y1, double X2, double Y2, bool Swap = false, TLayer Layer1 = MultiLayer)
    {
        if (Swap)
            std::swap(X1, Y1), std::swap(X2, Y2);
        TPad* A = PadAt(U, "1", Mil(X1), Mil(Y1), Mil(60), Layer1);
        TPad* B = PadAt(U, "2", Mil(X2), Mil(Y2), Mil(60));
        TConnection* C = TwoPinNet("N", U, A, U, B);
        EXPECT_TRUE(LoadConnectionRouteEnds(C));
        SetCurrentConnection(C);
        return C;
    }

    // Every track as (x1, y1, x2, y2, layer) in mil, ends in reading order.
    static std::set<std::tuple<double, double, double, double, int>> Laid()
    {
        std::set<std::tuple<double, double, double, double, int>> Out;
        ForEachTrack([&](TTrack* T) {
            double X1 = UnitsToMil(T->X1), Y1 = UnitsToMil(T->Y1), X2 = UnitsToMil(T->X2), Y2 = UnitsToMil(T->Y2);
            if (std::tie(X1, Y1) > std::tie(X2, Y2))
                std::swap(X1, X2), std::swap(Y1, Y2);
            Out.insert({ X1, Y1, X2, Y2, T->Layer });
        });
        return Out;
    }

    TComponent* U = nullptr;
};

TEST_F(LineProbePatternsTest, TheDiagonalJogCentresItsFortyFiveDegreeStepBetweenTheEnds)
{
    for (const bool Vertical : { false, true }) {
        SCOPED_TRACE(Vertical ? "vertical" : "horizontal");
        Ends(1600, 1100, 1000, 1000, Vertical);
        DrcCleanCheck Drc;

        if (Vertical)
            TryDiagonalJogV();
        else
            TryDiagonalJogH();

        EXPECT_TRUE(RouteRunState.RouteTrackLaid);
        // Along the line: 1000 .. 1250, the step over 100 to 1350, then on to 1600.
        const int L = Vertical ? BottomLayer : TopLayer;
        const std::set<std::tuple<double, double, double, double, int>> Want = Vertical
            ? std::set<std::tuple<double, double, double, double, int>> { { 1000, 1000, 1000, 1250, L },
                  { 1000, 1250, 1100, 1350, L }, { 1100, 1350, 1100, 1600, L } }
            : std::set<std::tuple<double, double, double, double, int>> { { 1000, 1000, 1250, 1000, L },
                  { 1250, 1000, 1350, 1100, L }, { 1350, 1100, 1600, 1100, L } };
        EXPECT_EQ(Laid(), Want);
        EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
        DisposeBoard(Board);
        Board = NewBoard();
        RouteRunState.RouteTrackLaid = false;
        U = Part("U1");
        U->DesignatorString->Layer = TopOverlayLayer;
    }
}

TEST_F(LineProbePatternsTest, AStraightRunBlockedByATrackGoesRoundItOnTheFreeSide)
{
    Ends(1000, 1000, 1600, 1000);
    // A loose track across the line blocks the straight run; a loose via beside the upper stub blocks
    // that side as a whole.
    TTrack R;
    R.Layer = TopLayer, R.X1 = R.X2 = Mil(1300), R.Y1 = Mil(990), R.Y2 = Mil(1010), R.Width = Mil(10);
    AddTrack(R);
    TVia V;
    V.Layer = MultiLayer, V.X = Mil(985), V.Y = Mil(1060), V.Diameter = Mil(20), V.HoleSize = Mil(10);
    AddVia(V);
    DrcCleanCheck Drc;

    TryStraightRunH();

    ASSERT_TRUE(RouteRunState.RouteTrackLaid);
    const std::set<std::tuple<double, double, double, double, int>> Want { { 1000, 940, 1600, 940, TopLayer },
        { 1000, 940, 1000, 1000, TopLayer }, { 1600, 940, 1600, 1000, TopLayer }, { 1300, 990, 1300, 1010, TopLayer } };
    EXPECT_EQ(Laid(), Want);
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
}

TEST_F(LineProbePatternsTest, AnEndOnOneLayerIsRoutedOnlyOnThatLayer)
{
    // End 1 is a surface pad on the top layer; the vertical patterns work on the bottom layer.
    Ends(1000, 1000, 1000, 1600, false, TopLayer);
    for (void (*Pattern)() : { TryStraightRunV, TryDiagonalJogV })
        Pattern();
    EXPECT_FALSE(RouteRunState.RouteTrackLaid);
    EXPECT_TRUE(Laid().empty());
}

TEST_F(LineProbePatternsTest, TheRunTriesTheTwoPointPatterns)
{
    // A connection on one horizontal line, through the pass step as the driver runs it.
    TConnection* C = Ends(1000, 1000, 1600, 1000);
    SetCurrentConnection(nullptr);
    LineProbeConnectionStep(C);
    EXPECT_TRUE(IsConnectionRouted(C));
    EXPECT_EQ(Laid().size(), 1u);
}

} // namespace
