// The pour of a polygon plane on a board: copper that keeps clear of every other net (the batch rule
// check finds nothing) around pads of every shape and turn, tracks, vias and arcs, with octagon
// surrounds and with fills; spokes to the plane's own pads, islands removed; split planes, planes
// without a net, an empty board, curved outlines; an abort at any step leaves no copper behind.
#include "tests/pour/pour_fixture.h"

#include "model/containers.h"
#include "netlist/status_walks.h"
#include "pour/hatch_generator.h"
#include "tests/support/fake_services.h"

#include <cmath>

namespace {

class PlanePourTest : public PourTest {
protected:
    // A board of GND and SIG copper: a row of pads of every shape, a SIG track and a via inside the
    // plane area, a SIG track that leaves the plane.
    void Board(std::int16_t Shape = ShapeRound, double Rotation = 0, bool Curved = true)
    {
        Gnd = Net("GND");
        Sig = Net("SIG");
        Part("U1", { { 300, 300, Gnd }, { 400, 300, Sig }, { 500, 300, Sig }, { 600, 300, Gnd } }, 60, Shape, Rotation);
        Part("U2", { { 300, 700, Sig }, { 560, 700, Gnd } }, 70, ShapeRectangle, Curved ? 45 : 0);
        Part("U3", { { 700, 700, Sig }, { 820, 700, Gnd } }, 50, ShapeOctagon);
        Track(400, 300, 400, 620, Sig);
        Track(500, 300, 700, 500, Sig, 12);
        Track(700, 500, 1200, 500, Sig);
        Via(900, 300, Sig);
        if (!Curved)
            return;
        TArc A;
        A.CenterX = Mil(250), A.CenterY = Mil(900), A.Radius = Mil(60), A.StartAngle = 0, A.EndAngle = 200;
        A.Width = Mil(10), A.Layer = TopLayer;
        AddArc(A)->Net = Sig;
    }

    TPolygon* PourBoard(TNet* N)
    {
        return Pour(Outline({ { 100, 100 }, { 1000, 100 }, { 1000, 1000 }, { 100, 1000 } }), N);
    }

    int SpokesAt(const TPad* Pad)
    {
        int N = 0;
        ForEachTrack([&](TTrack* T) {
            N += T->Polygon && ((T->X1 == Pad->X && T->Y1 == Pad->Y) || (T->X2 == Pad->X && T->Y2 == Pad->Y));
        });
        return N;
    }

    TNet* Gnd = nullptr;
    TNet* Sig = nullptr;
};

TEST_F(PlanePourTest, PlaneKeepsClearOfOtherNetsAndJoinsItsOwnPads)
{
    struct TCase {
        const char* Name;
        std::int16_t Shape;
        double Rotation;
        bool Octagons, Fills;
    };
    for (const TCase& C :
        { TCase { "round", ShapeRound, 0, false, false }, { "square turned", ShapeRectangle, 30, false, false },
            { "octagon quarter", ShapeOctagon, 90, false, false }, { "octagon surrounds", ShapeRound, 0, true, false },
            { "fills", ShapeRectangle, 0, false, true } }) {
        SCOPED_TRACE(C.Name);
        OpenBoard();
        InitClearanceKernel();
        Board(C.Shape, C.Rotation);
        GetPolygonSetup()->UseOctagons = C.Octagons;
        GetPolygonSetup()->UseFills = C.Fills;
        TPolygon* P = PourBoard(Gnd);
        ASSERT_NE(P, nullptr);
        EXPECT_EQ(P->Net, Gnd);
        EXPECT_GT(OwnedTracks(P) + OwnedFills(P), 40);
        EXPECT_EQ(OwnedFills(P) > 0, C.Fills);
        ForEachTrack([&](TTrack* T) {
            if (T->Polygon == P)
                EXPECT_EQ(T->Net, Gnd);
        });
        EXPECT_EQ(ClearanceViolations(), 0);
        TComponent* U1 = GetBoardComponentList();
        while (U1 && U1->DesignatorString->Text != "U1")
            U1 = static_cast<TComponent*>(U1->Next);
        ASSERT_NE(U1, nullptr);
        for (TPad* Pad = U1->PadList; Pad; Pad = static_cast<TPad*>(Pad->Next))
            EXPECT_EQ(SpokesAt(Pad) > 0, Pad->Net == Gnd) << "pad " << Pad->Designator;
    }
}

TEST_F(PlanePourTest, SlopedTrackWiderThanTwoPlaneTracksGetsARoundedSurroundThatKeepsClear)
{
    Board();
    // 30 mil wide and 360 by 50 mil long: its surround's offsets are products beyond 32 bits.
    Track(620, 820, 980, 870, Sig, 30);
    TPolygon* P = PourBoard(Gnd);
    ASSERT_NE(P, nullptr);
    EXPECT_GT(OwnedArcs(P), 0);
    EXPECT_EQ(ClearanceViolations(), 0);
}

TEST_F(PlanePourTest, EnclosedCopperWithoutAPadOfTheNetIsRemovedUnlessKept)
{
    for (const bool Remove : { true, false }) {
        SCOPED_TRACE(Remove);
        OpenBoard();
        InitClearanceKernel();
        Board();
        // A closed ring of SIG copper fences off a patch of the plane with no GND pad in it.
        Track(600, 800, 950, 800, Sig);
        Track(950, 800, 950, 950, Sig);
        Track(950, 950, 600, 950, Sig);
        Track(600, 950, 600, 800, Sig);
        GetPolygonSetup()->RemoveDeadCopper = Remove;
        TPolygon* P = PourBoard(Gnd);
        int Inside = 0;
        ForEachTrack([&](TTrack* T) {
            Inside += T->Polygon == P && T->X1 > Mil(620) && T->X2 < Mil(930) && T->Y1 > Mil(820) && T->Y2 < Mil(930);
        });
        EXPECT_EQ(Inside > 0, !Remove);
        EXPECT_GT(OwnedTracks(P), 40) << "the connected copper stays";
        EXPECT_EQ(ClearanceViolations(), 0);
    }
}

TEST_F(PlanePourTest, SplitPlanesPlanesWithoutANetAndEmptyBoardsPour)
{
    struct TCase {
        const char* Name;
        bool Hatch, WithNet, Empty;
    };
    for (const TCase& C : { TCase { "split plane", false, true, false }, { "no net", true, false, false },
             { "empty board", true, false, true } }) {
        SCOPED_TRACE(C.Name);
        OpenBoard();
        InitClearanceKernel();
        if (C.Empty)
            Gnd = Net("GND"), Sig = Net("SIG");
        else
            Board();
        GetPolygonSetup()->HatchHorizontal = GetPolygonSetup()->HatchVertical = C.Hatch;
        // Only pads the boundary comes near keep a split plane's copper alive: none do here.
        GetPolygonSetup()->RemoveDeadCopper = C.Hatch;
        TPolygon* P = PourBoard(C.WithNet ? Gnd : nullptr);
        ASSERT_NE(P, nullptr);
        int Lines = 0, Netted = 0;
        ForEachTrack([&](TTrack* T) {
            if (T->Polygon != P)
                return;
            Lines += (T->X1 == T->X2 || T->Y1 == T->Y2) && T->X1 % Mil(20) == 0 && T->Y1 % Mil(20) == 0;
            Netted += T->Net != nullptr;
        });
        // A split plane keeps at least its boundary, cut where the SIG track leaves it; the track's
        // surround would pass the track's bend (which has none of its own) too closely and is dropped.
        EXPECT_GT(OwnedTracks(P), C.Empty ? 80 : C.Hatch ? 5 : 4);
        EXPECT_EQ(Netted > 0, C.WithNet);
        if (C.Empty)
            EXPECT_EQ(OwnedTracks(P), 2 * 44 + 4)
                << "44 rows and 44 columns inside 900 mil on a 20 mil grid, and the boundary";
        if (!C.Empty)
            EXPECT_EQ(ClearanceViolations(), 0);
    }
}

TEST_F(PlanePourTest, CurvedOutlinePoursItsArcAndKeepsClear)
{
    Board();
    // The top right corner is a quarter circle of radius 300 mil about (700, 700).
    TArc A;
    A.CenterX = Mil(700), A.CenterY = Mil(700), A.Radius = Mil(300), A.StartAngle = 0, A.EndAngle = 90;
    A.Layer = TopLayer;
    TArc* Edge = NewArc(A);
    const std::vector<TOutlinePoint> P { { Mil(100), Mil(100) }, { Mil(1000), Mil(100) }, { Mil(1000), Mil(700) },
        { Mil(700), Mil(1000) }, { Mil(100), Mil(1000) }, { Mil(100), Mil(100) } };
    TPolygon* Plane = Pour(P, Gnd, { nullptr, nullptr, nullptr, Edge, nullptr, nullptr });
    ASSERT_NE(Plane, nullptr);
    EXPECT_EQ(Plane->VertexArcs[3], Edge) << "the plane owns its edge arc";
    EXPECT_GT(OwnedArcs(Plane), 0);
    ForEachTrack([&](TTrack* T) {
        if (T->Polygon == Plane && T->Y1 == T->Y2 && T->Y1 > Mil(720) && T->X2 > Mil(700)) {
            EXPECT_LE(std::hypot(T->X2 - Mil(700.0), T->Y2 - Mil(700.0)), Mil(300) + 1.0);
        }
    });
    EXPECT_EQ(ClearanceViolations(), 0);
}

TEST_F(PlanePourTest, AbortAtAnyStepLeavesNoCopperOfThePour)
{
    Board();
    int Steps = 0;
    {
        FakeServices Fake;
        PourBoard(Gnd);
        Steps = Fake.ProgressSteps;
    }
    ASSERT_GT(Steps, 100);
    for (int At = 1; At < Steps; At += Steps / 13) {
        SCOPED_TRACE(At);
        FakeServices Fake;
        Fake.AbortAtStep(At);
        const int Before = [] {
            int N = 0;
            ForEachTrack([&](TTrack*) { ++N; });
            return N;
        }();
        TPolygon* P = PourBoard(Gnd);
        const bool Aborted = AbortRequested;
        AbortRequested = false;
        if (P && Aborted) {
            EXPECT_EQ(OwnedTracks(P) + OwnedArcs(P) + OwnedFills(P), 0);
            int After = 0;
            ForEachTrack([&](TTrack*) { ++After; });
            EXPECT_EQ(After, Before);
        }
    }
}

TEST_F(PlanePourTest, RepourWithNewOptionsReplacesTheCopperAndBadGridsAreRefused)
{
    Board();
    TPolygon* P = PourBoard(Gnd);
    const int First = OwnedTracks(P);
    // The options dialog doubles the grid: fewer hatch lines.
    PourHooks.EditPlaneOptions = [] {
        GetPolygonSetup()->GridSize *= 2;
        return true;
    };
    EXPECT_EQ(RepourPolygonWithUndo(P), TRepourResult::Poured);
    EXPECT_EQ(P->GridSize, Mil(40));
    const int Second = OwnedTracks(P);
    EXPECT_LT(Second, First);
    EXPECT_EQ(ClearanceViolations(), 0);
    // Cancelled: nothing changes.
    PourHooks.EditPlaneOptions = [] { return false; };
    EXPECT_EQ(RepourPolygonWithUndo(P), TRepourResult::Cancelled);
    EXPECT_EQ(OwnedTracks(P), Second);
    // A grid of zero (as a loaded file may carry) is refused with a message and keeps the old copper.
    PourHooks = {};
    P->GridSize = 0;
    FakeServices Fake;
    EXPECT_EQ(RepourPolygonWithUndo(P), TRepourResult::BadSettings);
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { BadPlaneSettingsText() });
    EXPECT_EQ(OwnedTracks(P), Second);
}

TEST_F(PlanePourTest, DeletingAPlaneTakesItsCopperIntoTheJournal)
{
    Board();
    TPolygon* P = PourBoard(Gnd);
    ASSERT_GT(OwnedTracks(P), 0);
    DeletePolygonWithUndo(P);
    EXPECT_EQ(OwnedTracks(P), 0);
    EXPECT_EQ(GetBoardPolygonList(TopLayer), nullptr);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Delete Polygon GND");
}

} // namespace
