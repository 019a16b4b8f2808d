// The SMD escapes: the order of the candidate sites, the fan-out to a via with the connection's end
// moved onto it, the stringer's plane cases, and the board left clean.
#include "autoroute/router_setup.h"
#include "autoroute/smd_escape.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "netlist/clearance_kernel.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

class SmdEscapeTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        // Arrange stores a grid, which overwrites the global RouteGridStep, so the old value is
        // saved first and put back in TearDown.
        KeptGridStep = RouteGridStep;
        Arrange();
    }
    // The router set-up and rules belong to the board: a fresh board gets them again.
    void Arrange()
    {
        GetRouterSetup()->TrackWidth = Mil(10);
        GetRouterSetup()->ViaSize = Mil(50);
        StoreRoutingGrid(*GetRouterSetup(), Mil(25));
        TDesignRules* D = GetDesignRules();
        D->TrackClearance = D->ArcClearance = D->PadClearance = D->ViaClearance = Mil(8);
        D->FillClearance = D->TextClearance = Mil(8);
        // U points into the current board. FreshBoard disposes that board, so the pointer has to
        // be made anew here each time.
        U = Part("U1");
        U->DesignatorString->Layer = TopOverlayLayer;
    }
    void FreshBoard()
    {
        // Pads, nets and connections made on the old board are gone after this, so a test must not
        // use such pointers once it has called FreshBoard.
        DisposeBoard(Board);
        Board = NewBoard();
        Arrange();
    }
    void TearDown() override
    {
        RouteGridStep = KeptGridStep;
        RouteTest::TearDown();
    }

    // A 60 x 30 mil top-layer pad at (X, Y) mil in a component box from (900, 900) to (1200, 1100).
    static TSmdPadSite SiteAt(double X, double Y, double XSize = 60, double YSize = 30)
    {
        TSmdPadSite S;
        S.X = Mil(X), S.Y = Mil(Y), S.XSize = Mil(XSize), S.YSize = Mil(YSize);
        S.BoxX1 = Mil(900), S.BoxY1 = Mil(900), S.BoxX2 = Mil(1200), S.BoxY2 = Mil(1100);
        S.Layer = TopLayer;
        return S;
    }

    TPolygon* Plane(TNet* Net, double X1, double Y1, double X2, double Y2)
    {
        TPolygon* P = nullptr;
        AllocPolygonRecord(P);
        P->Layer = 23;
        const TVertex Corners[] = { { Mil(X1), Mil(Y1) }, { Mil(X2), Mil(Y1) }, { Mil(X2), Mil(Y2) },
            { Mil(X1), Mil(Y2) }, { Mil(X1), Mil(Y1) } };
        // Five corners are written but VertexCount is 4: the fifth repeats the first and closes
        // the outline without being counted.
        for (int I = 0; I < 5; ++I)
            P->Vertices[static_cast<std::size_t>(I)] = Corners[I];
        P->VertexCount = 4;
        UpdatePolygonExtents(P);
        InsertPolygon(P);
        P->Net = Net;
        return P;
    }

public:
    void OwnRegion(TNet* Own) { Plane(Own, 0, 0, 3000, 3000); }
    // Covers the first site, (875, 1000), where a 50-mil pad spans 850 to 900 in X, and stops at
    // 950, well short of the second site at 1125. The parameter is unused but keeps the signature
    // the case table needs.
    void ForeignRegion(TNet*) { Plane(Net("OTHER"), 800, 920, 950, 1080); }
    // The right edge runs through X 875, the centre of the first site, so a pad there would lie
    // half inside. The region belongs to the right net, which shows that a partial fit is not
    // enough.
    void StraddledRegion(TNet* Own) { Plane(Own, 700, 0, 875, 2000); }
    // Puts a pad of the same net exactly where the stringer would place its own, so that it can be
    // reused.
    void PadAlreadyThere(TNet* Own)
    {
        TPad R;
        R.X = Mil(875), R.Y = Mil(1000), R.Layer = MultiLayer, R.PlaneConnection = 1, R.HoleSize = Mil(28);
        R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = Mil(50);
        AddPad(R)->Net = Own;
    }

protected:
    static std::vector<TPad*> PlanePads()
    {
        std::vector<TPad*> Out;
        ForEachPad([&](TPad* P) { Out.push_back(P); });
        return Out;
    }
    static int CountTracks()
    {
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        return N;
    }

    TComponent* U = nullptr;
    std::int32_t KeptGridStep = 0;
};

TEST_F(SmdEscapeTest, SitesRunNearestFirstTowardTheNearerSideOfTheComponent)
{
    // The site record carries no via size; the global has to be set before the order is asked for.
    RouteViaSize = Mil(50);
    struct TCase {
        const char* Name;
        TSmdPadSite Site;
        // Worked for the first case: the pad's edge is at 1000 - 30 = 970, one pitch out is 895,
        // and snapping outward gives 875. On the other side 1030 + 75 = 1105 becomes 1125. The
        // next pair lies a full pitch further, at 800 and 1200. The low side comes first because
        // the box edge at 900 is 100 mil away and the one at 1200 is 200.
        std::vector<TEscapeSite> First;
    };
    // The pitch is 75 mil; sites one pitch beyond the edge snap outward to the 25-mil grid.
    const TCase Cases[] = {
        { "wide pad near the low X side", SiteAt(1000, 1000),
            { { Mil(875), Mil(1000) }, { Mil(1125), Mil(1000) }, { Mil(800), Mil(1000) }, { Mil(1200), Mil(1000) },
                { Mil(800), Mil(900) }, { Mil(800), Mil(1100) } } },
        { "wide pad near the high X side", SiteAt(1150, 1000), { { Mil(1275), Mil(1000) }, { Mil(1025), Mil(1000) } } },
        { "tall pad near the high Y side", SiteAt(1000, 1050, 30, 60),
            { { Mil(1000), Mil(1175) }, { Mil(1000), Mil(925) }, { Mil(1000), Mil(1250) }, { Mil(1000), Mil(850) },
                { Mil(900), Mil(1250) }, { Mil(1100), Mil(1250) } } },
        // Square, equally far from both sides: the X group, toward -X.
        { "square pad in the middle", SiteAt(1050, 1000, 40, 40), { { Mil(950), Mil(1000) } } },
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        const std::vector<TEscapeSite> Order = EscapeSiteOrder(K.Site);
        // Stops the test on a wrong count, since the next line builds a range from the front of
        // the list and a short list would be read past its end.
        ASSERT_EQ(Order.size(), 36u);
        EXPECT_EQ(std::vector<TEscapeSite>(Order.begin(), Order.begin() + static_cast<long>(K.First.size())), K.First);
    }
}

TEST_F(SmdEscapeTest, TheFanOutTakesTheEndToAViaFromTheSnappedStart)
{
    // On the grid the straight site takes one track; off it in Y the snapped start needs a second.
    for (const double Y : { 1000.0, 1010.0 }) {
        SCOPED_TRACE(Y);
        TPad* Smd = PadAt(U, "1", Mil(1000), Mil(Y), Mil(30), TopLayer);
        // PadAt makes the pad 30 mil square; widening the top layer matches it to the 60 x 30 mil
        // site that SiteAt describes.
        Smd->TopXSize = Mil(60);
        TPad* Far = PadAt(U, "2", Mil(3000), Mil(3000), Mil(60));
        TConnection* C = TwoPinNet("N", U, Smd, U, Far);
        DrcCleanCheck Drc;
        // FanOutPad is given no connection and works on the current one, so this must come before
        // the call.
        SetCurrentConnection(C);

        FanOutPad(SiteAt(1000, Y), Smd, true);

        EXPECT_EQ(CountTracks(), Y == 1000.0 ? 1 : 2);
        int Vias = 0;
        ForEachVia([&](TVia* V) {
            ++Vias;
            EXPECT_EQ(V->X, Mil(875));
            EXPECT_EQ(V->Y, Mil(Y));
        });
        EXPECT_EQ(Vias, 1);
        // The connection now starts at a virtual pad on the via, while its real pad is still the
        // SMD pad. Both are checked because losing the second would cut the link to the component.
        const TPad* End = GetConnectionPad1(C);
        ASSERT_NE(End, nullptr);
        EXPECT_TRUE(IsPadVirtual(End));
        EXPECT_EQ(End->X, Mil(875));
        EXPECT_EQ(GetConnectionRealPad1(C), Smd);
        // Cleared before FreshBoard, or the current connection would point into a disposed board.
        SetCurrentConnection(nullptr);
        EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
        FreshBoard();
    }
}

TEST_F(SmdEscapeTest, TheStringerPutsItsPadWhollyInARegionOfThePadsNet)
{
    struct TCase {
        const char* Name;
        void (SmdEscapeTest::*Arrange)(TNet* Own);
        double WantX;
        int PadsMade;
    };
    const TCase Cases[] = {
        { "no regions", nullptr, 875, 1 },
        { "a region of the pad's net", &SmdEscapeTest::OwnRegion, 875, 1 },
        { "another net's region at the first site", &SmdEscapeTest::ForeignRegion, 1125, 1 },
        { "a region edge through the first site", &SmdEscapeTest::StraddledRegion, 1125, 1 },
        { "a plane pad already at the first site", &SmdEscapeTest::PadAlreadyThere, 875, 0 },
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TPad* Smd = PadAt(U, "1", Mil(1000), Mil(1000), Mil(30), TopLayer);
        Smd->TopXSize = Mil(60);
        TNet* Own = Net("GND");
        Node(Own, U, Smd);
        if (K.Arrange)
            (this->*K.Arrange)(Own);
        // Counted after the case has been arranged, so a plane pad placed there belongs to the
        // starting count and reusing it gives a difference of 0.
        const std::size_t Before = PlanePads().size();
        SetCurrentNet(Own);
        TSmdPadSite S = SiteAt(1000, 1000);
        // The code 1 matches the PlaneConnection of the pad in PadAlreadyThere and the value
        // looked up below; the three have to change together.
        S.ReliefCode = 1, S.ReliefWidth = Mil(10), S.ReliefGap = Mil(10);

        EXPECT_TRUE(StringPadToPlane(S));

        EXPECT_EQ(PlanePads().size(), Before + static_cast<std::size_t>(K.PadsMade));
        EXPECT_TRUE(FindPlanePadAt(Mil(K.WantX), Mil(1000), 1));
        // Even when an existing plane pad is reused, the SMD pad still needs its own track to it.
        EXPECT_EQ(CountTracks(), 1);
        SetCurrentNet(nullptr);
        FreshBoard();
    }
}

} // namespace
