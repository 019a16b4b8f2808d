// Netlist matching: a board with routed copper on an old netlist takes a new one; per-net settings carry
// over, routed copper is re-netted (or deleted when its connection is gone), components the netlist does not
// name go. And clearing every net reference.
#include "netlist/netlist_matching.h"

#include "model/status_word.h"
#include "netlist/net_topology.h"
#include "tests/netlist/netlist_fixture.h"
#include "tests/support/fake_services.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

// Builds small boards in memory, gives them an old netlist with routed copper, then checks what
// MatchNewNetlistToOld, ClearNetlistReferences and NetlistClear leave behind. A matching test
// makes its old nets first, detaches them with TakeOldNets, builds the new nets and only then runs
// the match. The order counts, because TakeOldNets collects every net in the board's list at that
// moment. Detached nets are kept in Loose and freed in TearDown, so old nodes and connections can
// still be read while the test checks results.
class NetlistMatching : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        U1 = Part("U1", { { "1", 0, 0 }, { "2", 1000, 0 } });
        R1 = Part("R1", { { "1", 0, 500 }, { "2", 1000, 500 } });
        U2 = Part("U2", { { "1", 2000, 0 }, { "2", 2000, 500 } });
        R9 = Part("R9", { { "1", 5000, 5000 } });
    }

    void TearDown() override
    {
        for (TNet* N : Loose)
            FreeNetWithContents(N);
        // The fixture object can go through TearDown more than once in a test, so pointers left
        // here would be freed a second time.
        Loose.clear();
        NetlistTest::TearDown();
    }

    // The board's present net list handed over as the old one, as a netlist load does it.
    TNet* TakeOldNets()
    {
        TNet* Old = GetBoardNetList();
        for (TNet* N = Old; N; N = static_cast<TNet*>(N->Next))
            Loose.push_back(N);
        // Component pads must stop pointing at the old nets before new nodes are made on the same
        // pads.
        ClearComponentPadNets();
        return Old;
    }

    // A routed connection between two pins of a net, with free copper routed for it.
    TConnection* RoutedPair(TNet* N, TNode* A, TNode* B)
    {
        TConnection* C = Connect(N, A, B);
        // The value replaces whatever flags Connect set. The 3 below is just a recognisable number
        // that has to turn up again on the matching new connection.
        C->Flags = cf_Routed;
        C->RoutedBy = 3;
        return C;
    }

    // P is only compared by address, never read through, since the match may already have deleted
    // it. Every type other than TTrack and TVia is looked up among the arcs.
    template <class T>
    bool OnBoard(T* P)
    {
        bool Found = false;
        auto Look = [&](T* Q) { Found = Found || Q == P; };
        if constexpr (std::is_same_v<T, TTrack>)
            ForEachTrack(Look);
        else if constexpr (std::is_same_v<T, TVia>)
            ForEachVia(Look);
        else
            ForEachArc(Look);
        return Found;
    }

    bool ComponentOnBoard(TComponent* C)
    {
        for (TComponent* K = GetBoardComponentList(); K; K = static_cast<TComponent*>(K->Next))
            if (K == C)
                return true;
        return false;
    }

    // Stands in for the netlist reader, which marks the components it names. With
    // NetlistDeleteUnconnectedComps set, the match removes components without this mark.
    void MarkNamed(std::initializer_list<TComponent*> Components)
    {
        for (TComponent* C : Components)
            MarkPrimitiveVisited(C);
    }

    TComponent *U1 = nullptr, *R1 = nullptr, *U2 = nullptr, *R9 = nullptr;
    std::vector<TNet*> Loose;
};

// GND survives with its pads in another order, while SIG is split between S1 and S2. Running both
// settings shows that only copper routed for a vanished connection depends on
// NetlistDeleteInvalidPrimitives.
TEST_F(NetlistMatching, CarriesNetsOverAndRenetsRoutedCopper)
{
    for (bool DeleteInvalid : { true, false }) {
        SCOPED_TRACE(DeleteInvalid ? "deleting invalid copper" : "keeping invalid copper");
        // Fresh parts for each round.
        TearDown();
        // Balances the TearDown just before it: the framework's own SetUp came ahead of the first
        // round and its TearDown closes the last one.
        SetUp();
        SessionSettings->NetlistDeleteInvalidPrimitives = DeleteInvalid;
        SessionSettings->NetlistDeleteUnconnectedComps = 1;

        TNet* Gnd = Net("GND");
        TNode* GndU = Node(Gnd, U1, PadOf(U1, "1"));
        TNode* GndR = Node(Gnd, R1, PadOf(R1, "1"));
        TConnection* GndConn = RoutedPair(Gnd, GndU, GndR);
        // The settings from here to SourceNode are ones the new GND leaves unnamed, so each must
        // arrive there from the old net.
        Gnd->Topology = nt_DaisyChain;
        Gnd->Class = 4;
        Gnd->Layer = 23;
        Gnd->TrackWidth = 120;
        Gnd->ViaDiameter = 500;
        Gnd->Color = 0x123456;
        Gnd->PlaneConnection = 2;
        Gnd->SourceNode = GndU;
        TNet* Sig = Net("SIG");
        TNode* SigR = Node(Sig, R1, PadOf(R1, "2"));
        // Being first decides where SIG leads. U1-2 lies in S1, so S1 inherits the class and the
        // copper; going by R1-2 would have led to S2.
        TNode* SigU = Node(Sig, U1, PadOf(U1, "2")); // first in the list
        TConnection* SigConn = RoutedPair(Sig, SigU, SigR);
        Sig->Class = 2;

        TTrack T;
        T.X1 = 0;
        T.X2 = 0;
        T.Y2 = 500;
        TTrack* Track = AddTrack(T);
        Track->Net = Gnd;
        Track->RouteConnection = GndConn;
        TVia V;
        TVia* Via = AddVia(V);
        Via->Net = Sig;
        Via->RouteConnection = SigConn;
        TArc A;
        A.Radius = 100;
        TArc* Arc = AddArc(A);
        Arc->Net = Sig;
        Arc->RouteConnection = SigConn;
        TTrack Unrouted;
        Unrouted.X1 = 10;
        Unrouted.X2 = 20;
        // This track has no RouteConnection, so it cannot lose one: it stays on the board in both
        // rounds and just moves to S1.
        TTrack* Plain = AddTrack(Unrouted);
        Plain->Net = Sig;
        TStringPrim S;
        S.Text = "GND";
        TStringPrim* Str = AddString(S);
        Str->Net = Gnd;
        TFill F;
        F.X2 = F.Y2 = 100;
        TFill* Fill = AddFill(F);
        Fill->Net = Sig;
        TPad P;
        TPad* FreePad = AddPad(P);
        FreePad->Net = Gnd;

        TNet* Old = TakeOldNets();
        EXPECT_EQ(PadOf(U1, "1")->Net, nullptr);

        // The new netlist: GND as before but listed the other way round and naming no settings; SIG split.
        TNet* S2 = Net("S2");
        Node(S2, R1, PadOf(R1, "2"));
        Node(S2, U2, PadOf(U2, "2"));
        TNet* S1 = Net("S1");
        Node(S1, U1, PadOf(U1, "2"));
        Node(S1, U2, PadOf(U2, "1"));
        S1->TrackWidth = 77;
        TNet* NewGnd = Net("GND");
        Node(NewGnd, R1, PadOf(R1, "1"));
        Node(NewGnd, U1, PadOf(U1, "1"));
        MarkNamed({ U1, R1, U2 });

        FakeServices Fake;
        MatchNewNetlistToOld(Old);

        EXPECT_EQ(Fake.ProgressTitles, std::vector<std::string> { "Matching new netlist to old" });
        // The total is the same in both rounds, so deleting copper instead of keeping it must not
        // change the step count.
        EXPECT_EQ(Fake.ProgressTotal, 2 + 12);
        EXPECT_EQ(Fake.ProgressSteps, 2 + 12);

        EXPECT_EQ(NewGnd->Topology, nt_DaisyChain);
        EXPECT_EQ(NewGnd->Class, 4);
        EXPECT_EQ(NewGnd->Layer, 23);
        EXPECT_EQ(NewGnd->TrackWidth, 120);
        EXPECT_EQ(NewGnd->ViaDiameter, 500);
        EXPECT_EQ(NewGnd->Color, 0x123456u);
        EXPECT_EQ(NewGnd->PlaneConnection, 2);
        ASSERT_NE(NewGnd->SourceNode, nullptr);
        // The source has to be NewGnd's own node on the same pad. GndU still belongs to the old
        // net and is freed with it.
        EXPECT_EQ(NewGnd->SourceNode->Pad, PadOf(U1, "1"));
        EXPECT_EQ(S1->TrackWidth, 77); // named by the netlist: kept
        EXPECT_EQ(S1->Class, 2);
        EXPECT_EQ(S2->Class, 0); // no old net led to it

        // The routed GND connection still exists (same pads, other order): copper keeps it, routed as before.
        TConnection* NewConn = NewGnd->ConnectionList;
        ASSERT_NE(NewConn, nullptr);
        EXPECT_EQ(NewConn->Next, nullptr);
        EXPECT_TRUE(IsConnectionRouted(NewConn));
        EXPECT_EQ(NewConn->RoutedBy, 3);
        EXPECT_EQ(Track->RouteConnection, NewConn);
        EXPECT_EQ(Track->Net, NewGnd);

        // The SIG connection is gone: its pads now lie in two nets.
        EXPECT_EQ(OnBoard(Via), !DeleteInvalid);
        EXPECT_EQ(OnBoard(Arc), !DeleteInvalid);
        // In the deleting round these two pointers refer to removed copper and must not be read
        // through.
        if (!DeleteInvalid) {
            EXPECT_EQ(Via->RouteConnection, nullptr);
            EXPECT_EQ(Via->Net, S1);
            EXPECT_EQ(Arc->Net, S1);
        }
        EXPECT_EQ(Plain->Net, S1);
        EXPECT_EQ(Str->Net, NewGnd);
        EXPECT_EQ(Fill->Net, S1);
        EXPECT_EQ(FreePad->Net, NewGnd);
        // R9 was left out of MarkNamed and goes. U2 was in no old net either, but its mark keeps
        // it.
        EXPECT_FALSE(ComponentOnBoard(R9));
        EXPECT_TRUE(ComponentOnBoard(U2));
    }
}

// A null old list means there is nothing to carry over, so free copper loses its net instead of
// keeping a pointer to STRAY.
TEST_F(NetlistMatching, FirstLoadLeavesFreeCopperWithoutNets)
{
    TNet* Stray = Net("STRAY");
    TTrack T;
    T.X2 = 100;
    TTrack* Track = AddTrack(T);
    Track->Net = Stray;
    TakeOldNets();
    TNet* A = Net("A");
    Node(A, U1, PadOf(U1, "1"));
    Node(A, R1, PadOf(R1, "1"));
    SessionSettings->NetlistDeleteUnconnectedComps = 0;
    MatchNewNetlistToOld(nullptr);
    EXPECT_EQ(Track->Net, nullptr);
    // R9 carries no mark here, yet it stays because deleting unconnected components is switched
    // off.
    EXPECT_TRUE(ComponentOnBoard(R9));
    EXPECT_EQ(A->ConnectionList, nullptr); // no old net leads to A: left as the reader made it
}

// The first old node has no counterpart in the new netlist, so the search must go on to U1-2 to
// find NEW.
TEST_F(NetlistMatching, NewNetFoundThroughALaterNodeAndManualConnectionsCopied)
{
    TNet* Old = Net("OLD");
    TNode* Gone = Node(Old, R9, PadOf(R9, "1"));
    TNode* B = Node(Old, U1, PadOf(U1, "2"));
    TNode* C = Node(Old, R1, PadOf(R1, "2"));
    Old->Topology = nt_Manual;
    // Listed first: the node of a component the new netlist drops.
    Old->NodeList = Gone;
    // Node puts later nodes in front, so the list stood C, B, Gone; these links turn it round.
    Gone->Next = B;
    B->Prev = Gone;
    B->Next = C;
    C->Prev = B;
    // C used to lead on to B, so without this null a walk would circle between the two.
    C->Next = nullptr;
    TConnection* Kept = Connect(Old, B, C);
    Kept->RouteKey = 9;
    Kept->Density = 4;
    // R9-1 has no node in NEW, so this connection cannot be copied.
    Connect(Old, Gone, C);
    TNet* OldHead = TakeOldNets();

    TNet* New = Net("NEW");
    Node(New, R1, PadOf(R1, "2"));
    Node(New, U1, PadOf(U1, "2"));
    Node(New, U2, PadOf(U2, "1"));
    SessionSettings->NetlistDeleteUnconnectedComps = 0;
    MatchNewNetlistToOld(OldHead);
    EXPECT_EQ(New->Topology, nt_Manual);
    ASSERT_NE(New->ConnectionList, nullptr);
    // NEW has three nodes but one connection: a manual topology copies the old links and does not
    // join U2 by itself.
    EXPECT_EQ(New->ConnectionList->Next, nullptr);
    const TConnection* Copy = New->ConnectionList;
    EXPECT_EQ(Copy->RouteKey, 9);
    EXPECT_EQ(Copy->Density, 4);
    // The copy keeps the old direction, U1 to R1, although NEW was given R1 first.
    EXPECT_EQ(Copy->Node1->Pad, PadOf(U1, "2"));
    EXPECT_EQ(Copy->Node2->Pad, PadOf(R1, "2"));
    EXPECT_EQ(FindNodeOfPad(PadOf(U2, "1"))->Component, U2);
    EXPECT_EQ(FindNodeOfPad(PadOf(R9, "1")), nullptr);
}

// Two old connections join the same pads, so a routed track could go to either copy.
TEST_F(NetlistMatching, TheLastOfEqualConnectionsInANetTakesTheRoute)
{
    TNet* Old = Net("OLD");
    TNode* B = Node(Old, U1, PadOf(U1, "2"));
    TNode* C = Node(Old, R1, PadOf(R1, "2"));
    Old->Topology = nt_Manual;
    TConnection* Routed = RoutedPair(Old, B, C);
    Routed->RoutedBy = 5;
    // Its ends are swapped against Routed, so the two count as equal whichever way round they are
    // listed.
    TConnection* Twin = Connect(Old, C, B);
    Twin->RouteKey = 2;
    TTrack T;
    T.X2 = 100;
    TTrack* Track = AddTrack(T);
    Track->RouteConnection = Routed;
    TNet* OldHead = TakeOldNets();
    TNet* New = Net("NEW");
    Node(New, U1, PadOf(U1, "2"));
    Node(New, R1, PadOf(R1, "2"));
    SessionSettings->NetlistDeleteUnconnectedComps = 0;
    MatchNewNetlistToOld(OldHead);
    // The copies stand in the reverse of the old order: the twin's copy is last.
    ASSERT_NE(New->ConnectionList, nullptr);
    TConnection* Last = static_cast<TConnection*>(New->ConnectionList->Next);
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Last->RouteKey, 2);
    EXPECT_EQ(Track->RouteConnection, Last);
    // The track had no net before the match, so this comes from the connection it was given.
    EXPECT_EQ(Track->Net, New);
    EXPECT_TRUE(IsConnectionRouted(Last));
    // RouteKey 2 came from the twin, while the 5 came from Routed: the last copy keeps its own key
    // and takes over the other's route.
    EXPECT_EQ(Last->RoutedBy, 5);
}

TEST_F(NetlistMatching, ClearingEveryReference)
{
    TNet* N = Net("N");
    TNode* A = Node(N, U1, PadOf(U1, "1"));
    TNode* B = Node(N, R1, PadOf(R1, "1"));
    TConnection* Conn = Connect(N, A, B);
    TTrack T;
    T.X2 = 100;
    TTrack* Track = AddTrack(T);
    Track->Net = N;
    Track->RouteConnection = Conn;
    MoveConnectionEnd(300, 300, 1, N, Conn, false);
    // Moving the end has put a new node on a virtual pad in Node2, so both are read after the
    // move.
    TPad* Virtual = Conn->Node2->Pad;
    TNode* VirtualNode = Conn->Node2;
    ASSERT_TRUE(IsPadVirtual(Virtual));
    // Clearing drops the net from the board without freeing it, which leaves that to TearDown.
    Loose.push_back(N);

    ClearNetlistReferences();
    EXPECT_EQ(GetBoardNetList(), nullptr);
    EXPECT_EQ(Track->Net, nullptr);
    EXPECT_EQ(Track->RouteConnection, nullptr);
    EXPECT_EQ(PadOf(U1, "1")->Net, nullptr);
    int Pads = 0;
    ForEachPad([&](TPad*) { ++Pads; });
    EXPECT_EQ(Pads, 0);
    EXPECT_EQ(GetVirtualPadNode(Virtual), nullptr);
    // The pad is off the board but still allocated, so the test frees it itself.
    FreePad(Virtual);
    (void)VirtualNode; // a node of N, freed with it
}

// Answering No must leave the nets, the pads and the modified flag as they were; Yes clears the
// references and marks the board modified.
TEST_F(NetlistMatching, NetlistClearAsksFirst)
{
    TNet* N = Net("N");
    Node(N, U1, PadOf(U1, "1"));
    Loose.push_back(N);
    {
        FakeServices Fake;
        Fake.AnswerMessage(id_No);
        NetlistClear();
        EXPECT_EQ(GetBoardNetList(), N);
        EXPECT_EQ(PadOf(U1, "1")->Net, N);
        ASSERT_EQ(Fake.Boxes.size(), 1u);
        EXPECT_THAT(Fake.Boxes[0].Text, ::testing::StartsWith("PERMANENTLY clear connection information."));
        EXPECT_FALSE(IsBoardModified());
    }
    FakeServices Fake;
    Fake.AnswerMessage(id_Yes);
    NetlistClear();
    EXPECT_EQ(GetBoardNetList(), nullptr);
    EXPECT_EQ(PadOf(U1, "1")->Net, nullptr);
    EXPECT_TRUE(IsBoardModified());
}

} // namespace
