// Un-routing a connection takes only its own copper: a via it shares with another routed connection of
// its net stays for that one.
#include "model/board.h"
#include "model/primitive_access.h"
#include "model/undo_journal.h"
#include "netlist/unroute.h"
#include "tests/netlist/copper_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lays two routed connections of one net that cross from layer 1 to layer 16 at the same point,
// through a single via recorded as belonging to the first. Un-routing the first must pass the via
// on to the second, and un-routing the second must then remove it. Ownership is read from the
// RouteConnection field of vias and tracks, and the undo list is searched for the handover.
class UnrouteTest : public CopperTest {
protected:
    void SetUp() override
    {
        CopperTest::SetUp();
        Net = NewNet();
        ASSERT_TRUE(InsertNet(Net));
        First = Connect(0);
        Second = Connect(20'000);
        // Both change layer at one spot through the one via that the first owns.
        TVia* V = Via(10'000, 10'000);
        V->Net = Net;
        V->RouteConnection = First;
    }
    // Makes one connection of two pads, at (X, 0) and (X, 20,000), and two tracks that meet at
    // (10,000, 10,000), one on each layer. It places no via, so SetUp has to add the shared one.
    TConnection* Connect(TCoord X)
    {
        TNode* A = AddNodeToList(Net->NodeList);
        TNode* B = AddNodeToList(Net->NodeList);
        A->Pad = Pad(X, 0, 6'000, 1);
        B->Pad = Pad(X, 20'000, 6'000, 16);
        A->Pad->Net = B->Pad->Net = Net;
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = A;
        C->Node2 = B;
        Track(1, X, 0, 10'000, 10'000, 1'000, Net)->RouteConnection = C;
        Track(16, 10'000, 10'000, X, 20'000, 1'000, Net)->RouteConnection = C;
        MarkConnectionRouted(C, 5);
        return C;
    }
    static std::vector<TConnection*> ViaOwners()
    {
        std::vector<TConnection*> Owners;
        // Lists one entry per via, null if it has no owner, so comparing the list checks both the
        // number of vias and who holds them.
        ForEachVia([&](TVia* V) { Owners.push_back(V->RouteConnection); });
        return Owners;
    }
    static int TracksOf(const TConnection* C)
    {
        int N = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        ForEachTrack([&](TTrack* T) { N += T->RouteConnection == C; });
        return N;
    }
    TNet* Net = nullptr;
    TConnection* First = nullptr;
    TConnection* Second = nullptr;
};

TEST_F(UnrouteTest, AViaStaysWhileAnotherRoutedConnectionEndsOnIt)
{
    using TOwners = std::vector<TConnection*>;
    BeginUndoGroup("Unroute");
    UnrouteConnection(First);
    EXPECT_EQ(TracksOf(First), 0);
    EXPECT_FALSE(IsConnectionRouted(First));
    EXPECT_EQ(ViaOwners(), TOwners { Second }) << "the second connection keeps its layer change";
    EXPECT_EQ(TracksOf(Second), 2);
    EXPECT_TRUE(IsConnectionRouted(Second));
    bool Handed = false;
    // Any change of this kind in the group will do; the test does not ask which object it belongs
    // to.
    for (const TUndoChange& C : GetBoardUndoList()->Changes->Changes)
        Handed = Handed || C.ChangeKind == uc_RouteConnectionChanged;
    EXPECT_TRUE(Handed) << "undo gives the via back to its owner";

    UnrouteConnection(Second);
    // No routed connection needs the via any more, so it goes instead of being handed on.
    EXPECT_EQ(ViaOwners(), TOwners {});
    EXPECT_EQ(TracksOf(Second), 0);
    ClearUndoList();
}

} // namespace
