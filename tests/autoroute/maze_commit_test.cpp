// Routed connections taken off the board and put back: only copper the router may take is ripped up, an
// abort never loses any, and the maze's indexes follow the copper.
#include "autoroute/copper_index.h"
#include "autoroute/maze_commit.h"
#include "autoroute/maze_pass.h"
#include "autoroute/route_run.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/spatial_index.h"
#include "netlist/clearance_kernel.h"
#include "tests/autoroute/cell_map_fixture.h"

#include <gtest/gtest.h>

namespace {

// Lays routed connections on a small map, takes them up with RipUpConnection or RipUpBlockersAt,
// then puts them back or discards them. What is left is read from the tracks and vias on the
// board, from the routed mark of each connection and from HasRippedPrimitives, which tells whether
// ripped copper is still waiting. The abort flag, the current net and the ripped copper are shared
// module state, so the order of calls inside a test matters. SharedViaTest extends the fixture
// with two routes that meet at one via and follows who owns it.
class MazeCommitTest : public CellMapTest {
protected:
    void SetUp() override
    {
        CellMapTest::SetUp();
        ResetMazePassState();
        MakeMap(40, 40);
        Net = NewNet();
        ASSERT_TRUE(InsertNet(Net));
        Other = NewNet();
        ASSERT_TRUE(InsertNet(Other));
        Conn = Connect(Net, 5, 10, 30, 10);
    }
    // Both indexes are shut down before the ripped copper is discarded, and all of it goes before
    // the base fixture tears down its own state. The spatial index is freed conditionally because
    // most tests here never build it.
    void TearDown() override
    {
        StopCopperIndex();
        if (IsSpatialIndexBuilt())
            FreeSpatialIndex();
        DiscardRippedPrimitives();
        SetCurrentNet(nullptr);
        ResetMazePassState();
        CellMapTest::TearDown();
    }
    TPad* AddPad(TNet* N, std::int32_t X, std::int32_t Y)
    {
        TPad P;
        P.Layer = 1;
        P.X = AtCell(X);
        P.Y = AtCell(Y);
        P.TopXSize = P.TopYSize = 20 * Mil;
        TPad* Made = NewPad(P);
        Made->Net = N;
        EXPECT_TRUE(InsertPad(Made));
        return Made;
    }
    // A connection of N between two pads, routed by the maze with one straight track.
    TConnection* Connect(TNet* N, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
    {
        TNode* A = AddNodeToList(N->NodeList);
        TNode* B = AddNodeToList(N->NodeList);
        A->Pad = AddPad(N, X1, Y1);
        B->Pad = AddPad(N, X2, Y2);
        TConnection* C = AddConnectionToList(N->ConnectionList);
        C->Node1 = A;
        C->Node2 = B;
        TTrack T;
        T.Layer = 1;
        T.X1 = AtCell(X1), T.Y1 = AtCell(Y1), T.X2 = AtCell(X2), T.Y2 = AtCell(Y2);
        T.Width = 10 * Mil;
        Track = NewTrack(T);
        Track->Net = N;
        Track->RouteConnection = C;
        EXPECT_TRUE(InsertTrack(Track));
        MarkConnectionRouted(C, rp_Maze);
        return C;
    }
    // Counted whatever the abort flag says.
    static int TracksOnBoard()
    {
        // The caller's flag goes back after the walk: AnAbortNeverLosesCopper counts twice under a
        // raised flag and then still expects it to be raised.
        const bool Aborted = AbortRequested;
        AbortRequested = false;
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        AbortRequested = Aborted;
        return N;
    }
    TNet* Net = nullptr;
    TNet* Other = nullptr;
    TConnection* Conn = nullptr;
    // Track of the latest Connect call. After SetUp it belongs to Conn, but a test that connects
    // again moves it to the newer connection.
    TTrack* Track = nullptr;
};

// All rows use the same connection and track. The ripped row therefore restores its copper before
// the next row starts, and each row sets the lock, the routed mark and the counts afresh.
TEST_F(MazeCommitTest, RipUpTakesRouterCopperAndGivesUpOnLockedCopper)
{
    struct Row {
        const char* Name;
        std::uint8_t Unlocked;
        TRoutedBy By;
        bool Ripped;
    };
    const Row Rows[] = {
        { "maze copper", 1, rp_Maze, true },
        { "locked copper", 0, rp_Maze, false },
        { "hand-routed copper", 1, 0, false },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        Track->Unlocked = R.Unlocked;
        MarkConnectionRouted(Conn, R.By);
        RouteRunState.RoutedConnectionCount = RouteRunState.PassRoutedCount = 1;
        // With Other current, the track of Net is foreign copper. It runs along row 10 from cell 5
        // to cell 30, so the point (15, 10) on layer 1 lies on it.
        SetCurrentNet(Other);
        RipUpBlockersAt(15, 10, 1);
        EXPECT_EQ(IsConnectionRouted(Conn), !R.Ripped);
        EXPECT_EQ(TracksOnBoard(), R.Ripped ? 0 : 1);
        EXPECT_EQ(RouteRunState.RoutedConnectionCount, R.Ripped ? 0 : 1) << "the counts are kept when nothing goes";
        EXPECT_EQ(RouteRunState.PassRoutedCount, R.Ripped ? 0 : 1);
        if (R.Ripped) {
            EXPECT_TRUE(IsConnectionFailed(Conn));
            RestoreRippedConnections();
            EXPECT_TRUE(IsConnectionRouted(Conn));
            EXPECT_EQ(TracksOnBoard(), 1);
        }
        // Holds for each row: restored copper has left the store, and copper that was refused
        // never entered it.
        EXPECT_FALSE(HasRippedPrimitives());
    }
}

TEST_F(MazeCommitTest, AnAbortNeverLosesCopper)
{
    TConnection* Second = Connect(Net, 5, 20, 30, 20);
    // Raised before the first rip-up, so taking up and putting back both run under the abort.
    AbortRequested = true;
    RipUpConnection(Conn);
    RipUpConnection(Second);
    EXPECT_EQ(TracksOnBoard(), 0) << "ripping up sees every track whatever the abort flag says";
    RestoreRippedConnections();
    EXPECT_EQ(TracksOnBoard(), 2);
    EXPECT_TRUE(IsConnectionRouted(Conn));
    EXPECT_TRUE(IsConnectionRouted(Second));
    EXPECT_TRUE(AbortRequested) << "the abort itself is passed on";
    // Cleared so that the teardown and later tests do not start under a raised flag.
    AbortRequested = false;
}

TEST_F(MazeCommitTest, DiscardedCopperIsGoneForGood)
{
    RipUpConnection(Conn);
    // Discarding instead of restoring leaves the connection unrouted, with nothing to put back.
    DiscardRippedPrimitives();
    EXPECT_FALSE(HasRippedPrimitives());
    EXPECT_EQ(TracksOnBoard(), 0);
    EXPECT_FALSE(IsConnectionRouted(Conn));
}

TEST_F(MazeCommitTest, TheIndexesFollowTheCopperLaidRippedRestoredAndDiscarded)
{
    // Both indexes start after SetUp has laid the track, so they first have to pick up copper that
    // is already there.
    ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
    StartCopperIndex();
    ASSERT_EQ(NetCopper(Net).Tracks, std::vector<TTrack*> { Track });
    SetCurrentNet(Other);
    const TCoord X = AtCell(15), Y = AtCell(10);
    // A segment of zero length probes the single point (15, 10), which the track of Net covers
    // while Other is the current net.
    const auto Blocked = [&] { return !IsRouteSegmentClear(X, Y, X, Y, 1, false); };
    // Returns copies of the list by net and the list by connection, so each call is a fresh
    // snapshot and the two can be checked against each other.
    const auto Lists = [&] { return std::make_pair(NetCopper(Net).Tracks, ConnectionCopper(Conn).Tracks); };
    using TLists = std::pair<std::vector<TTrack*>, std::vector<TTrack*>>;
    ASSERT_TRUE(Blocked());

    RipUpConnection(Conn);
    EXPECT_FALSE(Blocked()) << "ripped copper is out of the spatial index";
    EXPECT_EQ(Lists(), TLists {});
    RestoreRippedConnections();
    EXPECT_TRUE(Blocked());
    // Compared by pointer: restoring has to bring back the same track object, not an equal one.
    EXPECT_EQ(Lists(), TLists({ Track }, { Track }));

    // A discarded record must leave no leaf behind to be read after it is freed.
    RipUpConnection(Conn);
    DiscardRippedPrimitives();
    EXPECT_FALSE(Blocked());
    EXPECT_EQ(Lists(), TLists {});

    // CreateRouterTrack gets coordinates and a layer but no owner, so Conn has to be current
    // first. Track still points to the discarded record, which is why the checks below compare the
    // lists with each other and not with it.
    SetCurrentConnection(Conn);
    CreateRouterTrack(AtCell(5), AtCell(10), AtCell(30), AtCell(10), 1);
    SetCurrentNet(Other);
    EXPECT_TRUE(Blocked());
    EXPECT_EQ(Lists().first.size(), 1U);
    EXPECT_EQ(Lists().second, Lists().first);
}

} // namespace

namespace {

// Two connections of one net changing layer at one spot, through the one via that the first owns.
class SharedViaTest : public MazeCommitTest {
protected:
    void SetUp() override
    {
        MazeCommitTest::SetUp();
        // Each connection has a layer 1 track ending at (15, 20) and a layer 16 track starting
        // there, so both routes change layer at that spot.
        First = Connect(Net, 5, 20, 15, 20);
        Second = Connect(Net, 25, 20, 15, 20);
        Lay(First, 16, 15, 20, 15, 30);
        Lay(Second, 16, 15, 20, 25, 30);
        TVia* V = NewViaFromTemplate(AtCell(15), AtCell(20));
        V->Diameter = 30 * Mil;
        V->Net = Net;
        // A via names one owner only. That Second uses it too shows only in where its tracks meet.
        V->RouteConnection = First;
        ASSERT_TRUE(InsertVia(V));
        // Router copper, free to be ripped up.
        ForEachTrack([](TTrack* T) { T->Unlocked = 1; });
        ForEachVia([](TVia* V) { V->Unlocked = 1; });
    }
    // Adds a track to a connection that Connect has already given pads and marked as routed, so it
    // does neither itself.
    void Lay(TConnection* C, TLayer Layer, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
    {
        TTrack T;
        T.Layer = Layer;
        T.X1 = AtCell(X1), T.Y1 = AtCell(Y1), T.X2 = AtCell(X2), T.Y2 = AtCell(Y2);
        T.Width = 10 * Mil;
        TTrack* Made = NewTrack(T);
        Made->Net = Net;
        Made->RouteConnection = C;
        ASSERT_TRUE(InsertTrack(Made));
    }
    // Owners of the vias on the board at the shared spot.
    static std::vector<TConnection*> ViaOwners()
    {
        // One entry for each via at the spot, so the list shows their number as well as their
        // owners: a second via would be a second entry even under the same owner.
        std::vector<TConnection*> Owners;
        ForEachVia([&](TVia* V) {
            if (V->X == AtCell(15) && V->Y == AtCell(20))
                Owners.push_back(V->RouteConnection);
        });
        return Owners;
    }
    TConnection* First = nullptr;
    TConnection* Second = nullptr;
};

TEST_F(SharedViaTest, AConnectionStillOnTheViaKeepsIt)
{
    using TOwners = std::vector<TConnection*>;
    RipUpConnection(First);
    EXPECT_EQ(ViaOwners(), TOwners { Second }) << "the via stays for the connection still routed through it";
    RipUpConnection(Second);
    EXPECT_EQ(ViaOwners(), TOwners {}) << "the last connection on it takes it";
    RestoreRippedConnections();
    // Only the number is checked. Two restored routes share one via, and the test leaves open
    // which of them owns it.
    EXPECT_EQ(ViaOwners().size(), 1U);
    EXPECT_TRUE(IsConnectionRouted(First));
    EXPECT_TRUE(IsConnectionRouted(Second));
}

TEST_F(SharedViaTest, ARoutePutBackAloneTakesTheViaItEndsOn)
{
    using TOwners = std::vector<TConnection*>;
    RipUpConnection(First);
    RipUpConnection(Second);
    ASSERT_EQ(ViaOwners(), TOwners {});
    // The first connection's re-route went elsewhere; the second's failed and is put back.
    RestoreConnectionRouting(Second);
    EXPECT_EQ(ViaOwners(), TOwners { Second });
    // What still waits is the copper of First. Dropping it must leave the via alone, since that is
    // back on the board under Second.
    DiscardRippedPrimitives();
    EXPECT_EQ(ViaOwners(), TOwners { Second });

    // A re-route that laid a via on the spot again: the route put back uses it, no second one is drilled.
    RipUpConnection(Second);
    TVia* Again = NewViaFromTemplate(AtCell(15), AtCell(20));
    Again->Diameter = 30 * Mil;
    Again->Net = Net;
    Again->RouteConnection = First;
    // The new via has to be on the board before Second is restored, or the restore would find the
    // spot empty and lay its own, as it did above.
    ASSERT_TRUE(InsertVia(Again));
    RestoreConnectionRouting(Second);
    EXPECT_EQ(ViaOwners(), TOwners { First });
    // Second's own via is not laid again, yet it must not stay behind in the store either.
    EXPECT_FALSE(HasRippedPrimitives());
    EXPECT_TRUE(IsConnectionRouted(Second));
}

} // namespace
