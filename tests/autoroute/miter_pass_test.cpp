// The miter pass: right-angle corners in every orientation as arcs or chords, 45-degree corners with
// arcs, the corners left sharp (three or four ends, a via, a pad, too short for the fixed radius, polygon
// hatching), and the board left clean.
#include "autoroute/miter_pass.h"

#include "model/containers.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

class MiterPassTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        KeptGridStep = RouteGridStep;
        TRouterSetup& R = *GetRouterSetup();
        R.MiterRadius = Mil(50);
        R.FixedRadius = 0;
        R.UseArcs = 1;
        TDesignRules* D = GetDesignRules();
        D->TrackClearance = D->ArcClearance = D->PadClearance = D->ViaClearance = Mil(8);
        D->FillClearance = D->TextClearance = Mil(8);
        N = Net("N");
        // Pins far from the copper, so the rule check knows the net.
        TComponent* C = Part("J1");
        C->DesignatorString->Layer = TopOverlayLayer;
        Node(N, C, PadAt(C, "1", Mil(5000), Mil(5000), Mil(60)));
        Node(N, C, PadAt(C, "2", Mil(5000), Mil(5500), Mil(60)));
    }
    // The routing grid step is the router's own, not the board's.
    void TearDown() override
    {
        RouteGridStep = KeptGridStep;
        RouteTest::TearDown();
    }
    std::int32_t KeptGridStep = 0;

    TTrack* Wire(double X1, double Y1, double X2, double Y2, TLayer Layer = TopLayer)
    {
        TTrack R;
        R.Layer = Layer, R.X1 = Mil(X1), R.Y1 = Mil(Y1), R.X2 = Mil(X2), R.Y2 = Mil(Y2), R.Width = Mil(10);
        TTrack* T = AddTrack(R);
        T->Net = N;
        return T;
    }

    static std::vector<TArc*> Arcs()
    {
        std::vector<TArc*> Out;
        ForEachArc([&](TArc* A) { Out.push_back(A); });
        return Out;
    }
    static std::vector<TTrack*> Tracks()
    {
        std::vector<TTrack*> Out;
        ForEachTrack([&](TTrack* T) { Out.push_back(T); });
        return Out;
    }
    static double Mils(TCoord V) { return std::round(UnitsToMil(V) * 10) / 10; }

    TNet* N = nullptr;
};

// The corner at (1000, 1000): H runs 500 mil along HX, V 800 mil along VY, each end first or second.
struct TRightAngleCase {
    int HX, VY;
    bool HFirst, VFirst;
};
constexpr TRightAngleCase RightAngleCases[] = {
    { +1, +1, true, true },
    { +1, -1, true, false },
    { -1, -1, false, false },
    { -1, +1, false, true },
};

TEST_F(MiterPassTest, RightAngleCornersBecomeTangentArcsOrChordsInEveryOrientation)
{
    for (const bool UseArcs : { true, false })
        for (const TRightAngleCase& K : RightAngleCases) {
            SCOPED_TRACE(testing::Message() << "arcs " << UseArcs << " H " << K.HX << " V " << K.VY);
            GetRouterSetup()->UseArcs = UseArcs;
            const double HO = 1000 + 500 * K.HX, VO = 1000 + 800 * K.VY;
            TTrack* H = K.HFirst ? Wire(1000, 1000, HO, 1000) : Wire(HO, 1000, 1000, 1000);
            TTrack* V = K.VFirst ? Wire(1000, 1000, 1000, VO) : Wire(1000, VO, 1000, 1000);
            DrcCleanCheck Drc;

            RunMiterPass();

            // With arcs c is half the shorter track; without, the whole of it, and the chord replaces it.
            const double C = UseArcs ? 250 : 500;
            const double HEnd = 1000 + C * K.HX, VEnd = 1000 + C * K.VY;
            if (UseArcs) {
                ASSERT_EQ(Arcs().size(), 1u);
                const TArc* A = Arcs()[0];
                EXPECT_EQ(Mils(A->CenterX), HEnd);
                EXPECT_EQ(Mils(A->CenterY), VEnd);
                EXPECT_EQ(Mils(A->Radius), C);
                EXPECT_EQ(Mils(K.HFirst ? H->X1 : H->X2), HEnd);
            } else {
                // H is cut to nothing and goes; the chord runs from its far end to V's new end.
                const std::vector<TTrack*> Left = Tracks();
                ASSERT_EQ(Left.size(), 2u);
                const TTrack* Chord = Left[0] == V ? Left[1] : Left[0];
                EXPECT_EQ(std::abs(Mils(Chord->X2) - Mils(Chord->X1)), C);
                EXPECT_EQ(std::abs(Mils(Chord->Y2) - Mils(Chord->Y1)), C);
            }
            EXPECT_EQ(Mils(K.VFirst ? V->Y1 : V->Y2), VEnd);
            EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
            for (TArc* A : Arcs()) {
                UnlinkArc(A);
                FreeArc(A);
            }
            for (TTrack* T : Tracks()) {
                UnlinkTrack(T);
                FreeTrack(T);
            }
        }
}

TEST_F(MiterPassTest, FortyFiveDegreeCornersGetArcsTangentToBothTracks)
{
    // A rising diagonal from (1000, 1000) to (1200, 1200) between a horizontal lead-in and a vertical
    // lead-out: both corners, each arc meeting both tracks' new ends.
    GetRouterSetup()->FixedRadius = 1;
    GetRouterSetup()->MiterRadius = Mil(100);
    TTrack* In = Wire(500, 1000, 1000, 1000);
    TTrack* D = Wire(1000, 1000, 1200, 1200);
    TTrack* Out = Wire(1200, 1200, 1200, 1700);
    DrcCleanCheck Drc;

    RunMiterPass();

    ASSERT_EQ(Arcs().size(), 2u);
    const double T = std::round(100 * 0.4142135623731 * 10) / 10,
                 S = std::round(100 * 0.4142135623731 * 0.7071068 * 10) / 10;
    EXPECT_NEAR(Mils(In->X2), 1000 - T, 0.1);
    EXPECT_NEAR(Mils(Out->Y1), 1200 + T, 0.1);
    EXPECT_NEAR(Mils(D->X1), 1000 + S, 0.1);
    EXPECT_NEAR(Mils(D->X2), 1200 - S, 0.1);
    for (const TArc* A : Arcs()) {
        EXPECT_EQ(A->Radius, Mil(100));
        const bool AtIn = std::abs(A->StartX - In->X2) + std::abs(A->StartY - In->Y2) <= 2
            || std::abs(A->EndX - In->X2) + std::abs(A->EndY - In->Y2) <= 2;
        const bool AtOut = std::abs(A->StartX - Out->X1) + std::abs(A->StartY - Out->Y1) <= 2
            || std::abs(A->EndX - Out->X1) + std::abs(A->EndY - Out->Y1) <= 2;
        EXPECT_TRUE(AtIn != AtOut);
    }
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
}

TEST_F(MiterPassTest, CornersThatMustStaySharp)
{
    struct TCase {
        const char* Name;
        std::function<void(TTrack* H, TTrack* V)> Arrange;
    };
    const TCase Cases[] = {
        { "three ends", [this](TTrack*, TTrack*) { Wire(1000, 1000, 1000, 600); } },
        // The crossing tracks would lose their joint with the corner's tracks.
        { "four ends",
            [this](TTrack*, TTrack*) {
                Wire(1000, 1000, 1000, 600);
                Wire(600, 1000, 1000, 1000);
            } },
        { "a via",
            [this](TTrack*, TTrack*) {
                TVia R;
                R.Layer = MultiLayer, R.X = R.Y = Mil(1000), R.Diameter = Mil(40), R.HoleSize = Mil(20);
                AddVia(R)->Net = N;
            } },
        { "a pad",
            [this](TTrack*, TTrack*) {
                TComponent* C = Part("U1");
                C->DesignatorString->Layer = TopOverlayLayer;
                PadAt(C, "1", Mil(1000), Mil(1000), Mil(60))->Net = N;
                C->X1 = C->Y1 = Mil(900), C->X2 = C->Y2 = Mil(1100);
            } },
        { "fixed radius longer than the tracks",
            [](TTrack*, TTrack*) {
                GetRouterSetup()->FixedRadius = 1;
                GetRouterSetup()->MiterRadius = MilToUnits(600);
            } },
        { "polygon hatching",
            [](TTrack* H, TTrack* V) {
                static TPolygon Hatch;
                H->Polygon = V->Polygon = &Hatch;
            } },
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TTrack* H = Wire(1000, 1000, 1500, 1000);
        TTrack* V = Wire(1000, 1000, 1000, 1500);
        K.Arrange(H, V);
        const TTrack HBefore = *H, VBefore = *V;

        RunMiterPass();

        EXPECT_TRUE(Arcs().empty());
        EXPECT_EQ(H->X1, HBefore.X1);
        EXPECT_EQ(H->X2, HBefore.X2);
        EXPECT_EQ(V->Y1, VBefore.Y1);
        for (TTrack* T : Tracks())
            T->Polygon = nullptr;
        GetRouterSetup()->FixedRadius = 0;
        GetRouterSetup()->MiterRadius = Mil(50);
        DisposeBoard(Board);
        Board = NewBoard();
        N = Net("N");
    }
}

TEST_F(MiterPassTest, ThePieceIsTestedAtTheWidthItIsLaidWith)
{
    // 30-mil tracks on a net routed 10 mil wide; a loose via inside the corner leaves room for a 10-mil
    // arc of the full radius but not for a 30-mil one, which has to shrink.
    GetRouterSetup()->TrackWidth = Mil(10);
    TTrack* H = Wire(1000, 1000, 1500, 1000);
    TTrack* V = Wire(1000, 1000, 1000, 1800);
    H->Width = V->Width = Mil(30);
    TVia R;
    R.Layer = MultiLayer, R.X = R.Y = Mil(1098), R.Diameter = Mil(20), R.HoleSize = Mil(10);
    AddVia(R);
    DrcCleanCheck Drc;

    RunMiterPass();

    ASSERT_EQ(Arcs().size(), 1u);
    EXPECT_EQ(Arcs()[0]->Width, Mil(30));
    EXPECT_LT(Arcs()[0]->Radius, Mil(250));
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
}

} // namespace
