// Loop removal after a hand-drawn path: the old copper that the path makes redundant goes (one spanning
// track, or what the trace finds between the path's ends) while old copper off the loop stays, nothing
// happens with the option off, what was lifted comes back as it was, and a track is divided at a point.
#include "autoroute/loop_removal.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "tests/autoroute/board_segments.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

class LoopRemovalTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        KeptSettings = { SessionSettings->LoopRemoval, SessionSettings->RouteStartX, SessionSettings->RouteStartY,
            SessionSettings->TrackCorner.StartX, SessionSettings->TrackCorner.StartY };
        SessionSettings->LoopRemoval = 1;
        TDesignRules* D = GetDesignRules();
        D->TrackClearance = D->ArcClearance = D->PadClearance = D->ViaClearance = Mil(8);
        D->FillClearance = D->TextClearance = Mil(8);
        TComponent* U1 = Part("U1");
        TComponent* U2 = Part("U2");
        U1->DesignatorString->Layer = U2->DesignatorString->Layer = TopOverlayLayer;
        A = PadAt(U1, "1", Mil(1000), Mil(1000), Mil(60));
        B = PadAt(U2, "1", Mil(2000), Mil(1000), Mil(60));
        Conn = TwoPinNet("N", U1, A, U2, B);
        N = A->Net;
        BeginUndoGroup("Route Manual");
        SetCurrentLayer(TopLayer);
        ClearLiftedLists();
    }
    void TearDown() override
    {
        ClearLiftedLists();
        SessionSettings->LoopRemoval = KeptSettings.Loop;
        SessionSettings->RouteStartX = KeptSettings.SX, SessionSettings->RouteStartY = KeptSettings.SY;
        SessionSettings->TrackCorner.StartX = KeptSettings.EX, SessionSettings->TrackCorner.StartY = KeptSettings.EY;
        RouteTest::TearDown();
    }

    // Copper routed for the connection; Old: it was there before the path (the route mark).
    TTrack* Wire(const TSeg& S, bool Old)
    {
        TTrack R;
        R.Layer = TopLayer, R.X1 = Mil(S[0]), R.Y1 = Mil(S[1]), R.X2 = Mil(S[2]), R.Y2 = Mil(S[3]);
        R.Width = Mil(10);
        TTrack* T = AddTrack(R);
        T->Net = N;
        T->RouteConnection = Conn;
        if (Old)
            SetStatusBits(T, ps_RouteMark);
        return T;
    }
    void Path(std::initializer_list<TSeg> Segs)
    {
        for (const TSeg& S : Segs)
            Wire(S, false);
    }
    static void Ends(double SX, double SY, double EX, double EY)
    {
        SessionSettings->RouteStartX = Mil(SX), SessionSettings->RouteStartY = Mil(SY);
        SessionSettings->TrackCorner.StartX = Mil(EX), SessionSettings->TrackCorner.StartY = Mil(EY);
    }
    // One cycle's loop removal as the manual route runs it.
    void RemoveLoop()
    {
        ClearLiftedLists();
        LiftLoopEnds(TopLayer);
        RemoveRouteLoop(Conn, TopLayer);
        RestoreLiftedCopper();
    }
    // The board's tracks as segments in mil, sorted.
    static std::vector<TSeg> Board() { return BoardSegments(); }
    static std::vector<TSeg> Sorted(std::vector<TSeg> V) { return SortedSegments(std::move(V)); }

    struct {
        std::uint8_t Loop;
        TCoord SX, SY, EX, EY;
    } KeptSettings {};
    TPad* A = nullptr;
    TPad* B = nullptr;
    TNet* N = nullptr;
    TConnection* Conn = nullptr;
};

// The old route went round by y = 1500; the new path runs straight from pad to pad. The trace from the
// old piece at the end point reaches the old piece at the start, so the whole old route goes, but an
// old stub of the connection that the loop does not reach stays.
TEST_F(LoopRemovalTest, ANewPathThatClosesALoopLosesTheOldSideOfIt)
{
    Wire({ 1000, 1000, 1000, 1500 }, true);
    Wire({ 1000, 1500, 2000, 1500 }, true);
    Wire({ 2000, 1000, 2000, 1500 }, true);
    Wire({ 1400, 700, 1600, 700 }, true);
    DrcCleanCheck Drc;
    Path({ { 1000, 1000, 2000, 1000 } });
    Ends(1000, 1000, 2000, 1000);

    RemoveLoop();

    EXPECT_EQ(Board(), Sorted({ { 1000, 1000, 2000, 1000 }, { 1400, 700, 1600, 700 } }));
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
    ForEachTrack([](TTrack* T) { EXPECT_FALSE(IsPrimitiveSelected(T)); });
    ForEachPad([](TPad* P) { EXPECT_FALSE(IsPrimitiveSelected(P)); });
}

TEST_F(LoopRemovalTest, AnOldTrackThroughBothEndsOfThePathIsTheOneThatGoes)
{
    Wire({ 1000, 1000, 2000, 1000 }, true);
    Wire({ 2000, 1000, 2000, 600 }, true);
    DrcCleanCheck Drc;
    Path({ { 1000, 1000, 1000, 1500 }, { 1000, 1500, 2000, 1500 }, { 2000, 1500, 2000, 1000 } });
    Ends(1000, 1000, 2000, 1000);

    RemoveLoop();

    EXPECT_EQ(Board(),
        Sorted({ { 1000, 1000, 1000, 1500 }, { 1000, 1500, 2000, 1500 }, { 2000, 1000, 2000, 1500 },
            { 2000, 600, 2000, 1000 } }));
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
}

// The path ends in the middle of an old track: that track is divided at the end point, and the part
// between the path's ends goes while the part beyond it stays.
TEST_F(LoopRemovalTest, AnOldTrackUnderTheEndPointIsDividedThere)
{
    Wire({ 1000, 1000, 2000, 1000 }, true);
    Path({ { 1000, 1000, 1000, 1500 }, { 1000, 1500, 1500, 1500 }, { 1500, 1500, 1500, 1003 } });
    // Three mil off the track: the end point is moved onto it.
    Ends(1000, 1000, 1500, 1003);

    RemoveLoop();

    EXPECT_EQ(SessionSettings->TrackCorner.StartY, Mil(1000));
    EXPECT_EQ(Board(),
        Sorted({ { 1000, 1000, 1000, 1500 }, { 1000, 1500, 1500, 1500 }, { 1500, 1003, 1500, 1500 },
            { 1500, 1000, 2000, 1000 } }));
}

TEST_F(LoopRemovalTest, WithTheOptionOffNothingIsLiftedDividedOrRemoved)
{
    SessionSettings->LoopRemoval = 0;
    Wire({ 1000, 1000, 2000, 1000 }, true);
    Path({ { 1000, 1000, 1000, 1500 }, { 1000, 1500, 1500, 1500 }, { 1500, 1500, 1500, 1000 } });
    Ends(1000, 1000, 1500, 1000);
    const std::vector<TSeg> Before = Board();
    const std::size_t Changes = UndoGroupChangeCount(CurrentBoard->UndoList);

    ClearLiftedLists();
    LiftLoopEnds(TopLayer);
    EXPECT_TRUE(EndLiftedCopper.MarkedTracks.empty() && EndLiftedCopper.OtherTracks.empty());
    RemoveRouteLoop(Conn, TopLayer);
    RestoreLiftedCopper();

    EXPECT_EQ(Board(), Before);
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), Changes);
}

// Lifting and restoring without a removal puts every record back on the board, the divided track's
// two pieces included, with nothing left in the lists.
TEST_F(LoopRemovalTest, RestoreGivesBackExactlyWhatWasLifted)
{
    TTrack* Old = Wire({ 1000, 1000, 2000, 1000 }, true);
    Path({ { 1500, 1000, 1500, 1500 } });
    TVia R;
    R.Layer = MultiLayer, R.X = Mil(1500), R.Y = Mil(1500), R.Diameter = Mil(40), R.HoleSize = Mil(20);
    TVia* V = AddVia(R);
    Ends(1500, 1500, 1500, 1000);
    std::vector<TTrack*> Records;
    ForEachTrack([&](TTrack* T) { Records.push_back(T); });

    ClearLiftedLists();
    LiftLoopEnds(TopLayer);
    EXPECT_EQ(StartLiftedCopper.OtherVias, std::vector<TVia*> { V });
    EXPECT_EQ(EndLiftedCopper.MarkedTracks.size(), 2u) << "the old track, divided at the end point";
    int OnBoard = 0;
    ForEachTrack([&](TTrack*) { ++OnBoard; });
    EXPECT_EQ(OnBoard, 0);
    RestoreLiftedCopper();

    EXPECT_EQ(Board(), Sorted({ { 1000, 1000, 1500, 1000 }, { 1500, 1000, 2000, 1000 }, { 1500, 1000, 1500, 1500 } }));
    int Vias = 0;
    ForEachVia([&](TVia* Found) { Vias += Found == V; });
    EXPECT_EQ(Vias, 1);
    std::vector<TTrack*> After;
    ForEachTrack([&](TTrack* T) { After.push_back(T); });
    for (TTrack* T : Records)
        EXPECT_NE(std::find(After.begin(), After.end(), T), After.end());
    EXPECT_EQ(Old->X1, Mil(1500));
    RestoreLiftedCopper();
    EXPECT_EQ(Board().size(), 3u) << "a second restore has nothing left to insert";
}

TEST_F(LoopRemovalTest, DivideTrackAtPoint)
{
    struct TCase {
        const char* Name;
        TSeg Track;
        double X, Y; // the point asked for
        bool Divided;
        double OnX, OnY; // the point moved onto the track
    };
    const TCase Cases[] = {
        { "horizontal, point above", { 1000, 1000, 2000, 1000 }, 1300, 1004, true, 1300, 1000 },
        { "vertical, point beside", { 1000, 1000, 1000, 2000 }, 1006, 1700, true, 1000, 1700 },
        { "slanted, moved vertically", { 1000, 1000, 2000, 1500 }, 1400, 1000, true, 1400, 1200 },
        { "at the first end", { 1000, 1000, 2000, 1000 }, 1000, 1003, false, 1000, 1000 },
        { "at the second end", { 1000, 1000, 2000, 1000 }, 2000, 1000, false, 2000, 1000 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ForEachTrack([](TTrack* T) {
            UnlinkTrack(T);
            FreeTrack(T);
        });
        BeginUndoGroup(C.Name);
        TTrack* T = Wire(C.Track, false);
        SetStatusBits(T, ps_Selected);
        TCoord X = Mil(C.X), Y = Mil(C.Y);

        TTrack* Piece = DivideTrackAtPoint(T, X, Y);

        EXPECT_EQ(X, Mil(C.OnX));
        EXPECT_EQ(Y, Mil(C.OnY));
        ASSERT_EQ(Piece != nullptr, C.Divided);
        if (!Piece) {
            EXPECT_EQ(Board(), std::vector<TSeg> { C.Track });
            EXPECT_TRUE(IsUndoGroupEmpty(CurrentBoard->UndoList));
            continue;
        }
        EXPECT_EQ(
            Board(), Sorted({ { C.Track[0], C.Track[1], C.OnX, C.OnY }, { C.OnX, C.OnY, C.Track[2], C.Track[3] } }));
        EXPECT_EQ(Piece->X2, X);
        EXPECT_EQ(T->X1, X);
        EXPECT_EQ(Piece->Status, ps_RouteMark);
        EXPECT_EQ(Piece->Net, N);
        EXPECT_EQ(Piece->RouteConnection, Conn);
        EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 2u) << "the move of the first point and the piece";
        // The moved track is found by its new box.
        int InWindow = 0;
        ForEachTrackInWindow([&](TTrack* W) { InWindow += W == T; }, Mil(C.Track[2]) - 10, Mil(C.Track[3]) - 10,
            Mil(C.Track[2]) + 10, Mil(C.Track[3]) + 10, TopLayer);
        EXPECT_EQ(InWindow, 1);
    }
}

} // namespace
