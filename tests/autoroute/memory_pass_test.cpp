// The memory pass: a bus family between two chips laid as parallel straight tracks in either
// orientation, a pad in the way jumped by the five-piece detour above or, when above is taken, below,
// the connections the horizontal half leaves alone, and the board left clean.
#include "autoroute/memory_pass.h"
#include "autoroute/router_setup.h"

#include "model/board.h"
#include "model/containers.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Places pads on two chips, runs the memory pass over the nets joining them and checks the tracks
// it leaves. Link makes the pads and the net, Run gathers the connections, routes them and
// distributes them again, and Tracks collects the copper for the checks. SetUp opens the top layer
// for horizontal and the bottom for vertical runs, which the expected layers rest on. Tests with
// several cases replace Board, A and B after each one, so pointers taken earlier must not be used
// past that point.
class MemoryPassTest : public RouteTest {
protected:
    void SetUp() override
    {
        RouteTest::SetUp();
        // Read before the 20 mil grid is stored, so TearDown can put back the step that was in
        // force before the test.
        KeptGridStep = RouteGridStep;
        TRouterSetup& R = *GetRouterSetup();
        // Every layer is closed first, so only the two opened below can take tracks.
        R.LayerDirection.fill(ld_NotUsed);
        R.LayerDirection[TopLayer] = ld_Horizontal;
        R.LayerDirection[BottomLayer] = ld_Vertical;
        R.TrackWidth = Mil(10);
        StoreRoutingGrid(R, Mil(20));
        TDesignRules* D = GetDesignRules();
        D->TrackClearance = D->ArcClearance = D->PadClearance = D->ViaClearance = Mil(8);
        D->FillClearance = D->TextClearance = Mil(8);
        A = Chip("U1");
        B = Chip("U2");
    }
    // The routing grid step is the router's own, not the board's.
    void TearDown() override
    {
        RouteGridStep = KeptGridStep;
        RouteTest::TearDown();
    }
    std::int32_t KeptGridStep = 0;

    TComponent* Chip(const char* Name)
    {
        TComponent* C = Part(Name);
        // On the overlay the designator text stays off both routed layers.
        C->DesignatorString->Layer = TopOverlayLayer;
        return C;
    }

    // A net joining a pad of U1 to a pad of U2 (in mil); Swap exchanges X and Y of both.
    TConnection* Link(const std::string& Name, double X1, double Y1, double X2, double Y2, bool Swap = false,
        TLayer Layer2 = MultiLayer)
    {
        // Swapping mirrors the link about the diagonal: (1000, 1100) to (1400, 1100) becomes
        // (1100, 1000) to (1100, 1400), so one set of numbers serves both orientations.
        if (Swap)
            std::swap(X1, Y1), std::swap(X2, Y2);
        // The suffixes keep the two pads of a link apart by name, and the link's own name keeps
        // them apart from other links on the same chip.
        TPad* P1 = PadAt(A, (Name + "a").c_str(), Mil(X1), Mil(Y1), Mil(60));
        TPad* P2 = PadAt(B, (Name + "b").c_str(), Mil(X2), Mil(Y2), Mil(60), Layer2);
        return TwoPinNet(Name, A, P1, B, P2);
    }

    // The pass over the gathered route list, as the driver runs it; every connection is back in the
    // list afterwards.
    void Run()
    {
        GatherRouteConnections();
        const int Before = RouteListLength();
        RunMemoryPass();
        // Compared while the list is still gathered: a connection the pass took out and failed to
        // put back would shorten it.
        EXPECT_EQ(RouteListLength(), Before);
        DistributeRouteConnections();
    }
    static int RouteListLength()
    {
        int N = 0;
        for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
            ++N;
        return N;
    }

    static std::vector<TTrack*> Tracks()
    {
        std::vector<TTrack*> Out;
        ForEachTrack([&](TTrack* T) { Out.push_back(T); });
        return Out;
    }

    TComponent* A = nullptr;
    TComponent* B = nullptr;
};

TEST_F(MemoryPassTest, ABusFamilyIsLaidAsParallelStraightTracks)
{
    for (const bool Vertical : { false, true }) {
        SCOPED_TRACE(Vertical ? "vertical" : "horizontal");
        std::vector<TConnection*> Bus;
        // Eight links at a pitch of 100 mil; pads of 60 mil leave 40 mil between neighbours.
        for (int K = 0; K < 8; ++K)
            Bus.push_back(Link("D" + std::to_string(K), 1000, 1000 + 100 * K, 1400, 1000 + 100 * K, Vertical));
        DrcCleanCheck Drc;

        Run();

        for (TConnection* C : Bus) {
            EXPECT_TRUE(IsConnectionRouted(C));
            EXPECT_EQ(C->RoutedBy, rp_Memory);
        }
        const std::vector<TTrack*> Laid = Tracks();
        // One track for each link, so none was split or bent.
        ASSERT_EQ(Laid.size(), 8u);
        for (const TTrack* T : Laid) {
            EXPECT_EQ(T->Layer, Vertical ? BottomLayer : TopLayer);
            EXPECT_TRUE(Vertical ? IsTrackVertical(T) : IsTrackHorizontal(T));
            // One of the two differences is zero on a straight track, so the sum is its length
            // either way: 1400 - 1000 = 400 mil, pad centre to pad centre.
            EXPECT_EQ(std::abs(T->X2 - T->X1) + std::abs(T->Y2 - T->Y1), Mil(400));
        }
        EXPECT_EQ(Drc.Findings(true), std::vector<std::string> {});
        DisposeBoard(Board);
        Board = NewBoard();
        // A and B pointed into the disposed board, so the chips are made again before the next
        // orientation adds pads to them.
        A = Chip("U1");
        B = Chip("U2");
    }
}

TEST_F(MemoryPassTest, APadInTheWayIsJumpedAboveOrWhenAboveIsTakenBelow)
{
    for (const bool AboveTaken : { false, true }) {
        SCOPED_TRACE(AboveTaken);
        TConnection* C = Link("D", 1000, 3000, 1400, 3000);
        TComponent* K = Chip("J1");
        TPad* InTheWay = PadAt(K, "1", Mil(1200), Mil(3000), Mil(60));
        // The pad in the way gets a net of its own, so the link has to keep its clearance from it.
        TNet* Other = Net("OTHER");
        Node(Other, K, InTheWay);
        Node(Other, K, PadAt(K, "2", Mil(1200), Mil(3500), Mil(60)));
        if (AboveTaken) {
            TTrack R;
            // This track closes the room above the pad. The pad's edge is at 3030 and the track's
            // lower edge at 3045, a gap of 15 mil, while a 10 mil track with 8 mil clearance on
            // both sides needs 26.
            R.Layer = TopLayer, R.X1 = Mil(1100), R.X2 = Mil(1300), R.Y1 = R.Y2 = Mil(3050), R.Width = Mil(10);
            AddTrack(R)->Net = Other;
        }
        DrcCleanCheck Drc;

        Run();

        EXPECT_TRUE(IsConnectionRouted(C));
        // Both limits start on the straight line between the pads, so each moves only if a piece
        // leaves the line on its side.
        TCoord Low = Mil(3000), High = Mil(3000);
        int Pieces = 0;
        for (const TTrack* T : Tracks()) {
            // Leaves out the blocking track, which belongs to the other net.
            if (T->Net != GetConnectionNet(C))
                continue;
            ++Pieces;
            Low = std::min({ Low, T->Y1, T->Y2 });
            High = std::max({ High, T->Y1, T->Y2 });
        }
        EXPECT_EQ(Pieces, 5);
        EXPECT_EQ(AboveTaken ? Low < Mil(3000) : High > Mil(3000), true);
        // The side not used must still be at 3000, so the detour leaves the line on one side only.
        EXPECT_EQ(AboveTaken ? High : Low, Mil(3000));
        EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
        DisposeBoard(Board);
        Board = NewBoard();
        A = Chip("U1");
        B = Chip("U2");
    }
}

// The line probe lays its straight runs with the same routine, and hands it ends in either order.
TEST_F(MemoryPassTest, TheDetourIsLaidWhicheverWayRoundTheEndsAreGiven)
{
    for (const bool Vertical : { false, true }) {
        SCOPED_TRACE(Vertical ? "vertical" : "horizontal");
        TConnection* C = Link("D", 1000, 3000, 1400, 3000, Vertical);
        TComponent* K = Chip("J1");
        TNet* Other = Net("OTHER");
        Node(Other, K, PadAt(K, "1", Mil(Vertical ? 3000 : 1200), Mil(Vertical ? 1200 : 3000), Mil(60)));
        TRouteRunState& S = RouteRunState;
        // The laying routine is called directly here, without RunMemoryPass, so the test itself
        // sets the layers and the current connection.
        S.HorizontalRouteLayer = TopLayer;
        S.VerticalRouteLayer = BottomLayer;
        SetCurrentConnection(C);
        DrcCleanCheck Drc;

        // The far end comes first, 1400 before 1000, the reverse of the order in which Link got
        // them.
        if (Vertical)
            LayMemoryTrackV(Mil(3000), Mil(1400), Mil(3000), Mil(1000), Mil(60));
        else
            LayMemoryTrackH(Mil(1400), Mil(3000), Mil(1000), Mil(3000), Mil(60));
        // Cleared before the board holding the connection is disposed, so the global does not keep
        // pointing to it.
        SetCurrentConnection(nullptr);

        EXPECT_TRUE(S.RouteTrackLaid);
        // The link's copper is the only copper laid as tracks here, so the total counts the detour
        // alone.
        EXPECT_EQ(Tracks().size(), 5u);
        EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
        DisposeBoard(Board);
        Board = NewBoard();
        A = Chip("U1");
        B = Chip("U2");
    }
}

TEST_F(MemoryPassTest, TheHorizontalHalfLeavesWhatItMayNotRoute)
{
    struct TCase {
        const char* Name;
        TLayer EndLayer;
        TLayerDirection TopDirection;
    };
    // In the first case the far pad is on the bottom only, where a top track cannot join it; in
    // the second the top layer is vertical too, leaving no layer for a horizontal run.
    const TCase Cases[] = {
        { "an end on the other side", BottomLayer, ld_Horizontal },
        { "no horizontal layer", MultiLayer, ld_Vertical },
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        GetRouterSetup()->LayerDirection[TopLayer] = K.TopDirection;
        // The same ends as the first link of the bus test, which does get routed, so only the
        // case's own change keeps this one open.
        TConnection* C = Link("D", 1000, 1000, 1400, 1000, false, K.EndLayer);

        Run();

        EXPECT_FALSE(IsConnectionRouted(C));
        EXPECT_TRUE(Tracks().empty());
        DisposeBoard(Board);
        Board = NewBoard();
        A = Chip("U1");
        B = Chip("U2");
    }
}

} // namespace
