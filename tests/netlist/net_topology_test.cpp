// Net topology: the layouts of every topology code, the nets left alone, the weighted distance, the undo
// records and the ECO log kept quiet by the bookkeeping moves.
#include "netlist/net_topology.h"

#include "model/undo_journal.h"
#include "tests/netlist/netlist_fixture.h"

#include <gmock/gmock.h>

#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Checks how a net's connections are rebuilt from its topology code. Tests make nets from named
// points with NetOf, may set a source, a terminal or old connections, run the rebuild, and read
// the connection and node lists back as pad names. Other tests look at what a rebuild must leave
// behind: no virtual pads, no copper naming a dropped connection, and matching undo records. This
// counter is shared by the logging hooks and reset in SetUp, so it counts the calls of one test.
int EcoCalls = 0;

// All pins are pads of the single component U1, so a pad that moves to another node never changes
// the node's component. Designators may repeat between nets, as node lookups stay within one net.
class NetTopology : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        EcoCalls = 0;
        U1 = Part("U1");
    }

    // A net whose node list reads as given, each pin a pad of U1 at its point.
    TNet* NetOf(TNetTopology Topology, std::initializer_list<TPin> Pins)
    {
        return NetOf(Topology, std::vector<TPin>(Pins));
    }
    TNet* NetOf(TNetTopology Topology, const std::vector<TPin>& Reversed)
    {
        TNet* N = Net("N" + std::to_string(++Nets));
        N->Topology = Topology;
        // Node puts a new node at the head of the list, so adding the pins from last to first
        // makes the list read as given: for A, B, C the calls run C, B, A.
        for (auto It = Reversed.rbegin(); It != Reversed.rend(); ++It) {
            TPad P;
            P.Designator = It->Name;
            P.X = It->X;
            P.Y = It->Y;
            TPad* Pad = NewPad(P);
            InsertComponentPad(Pad, U1);
            Node(N, U1, Pad);
        }
        return N;
    }

    // Returns null when no pad in the net has the name. Tests call it again after a rebuild,
    // because reordering may exchange pads between nodes and an older pointer can then stand for
    // another pin.
    TNode* NodeNamed(TNet* N, const std::string& Name)
    {
        for (TNode* Nd = N->NodeList; Nd; Nd = static_cast<TNode*>(Nd->Next))
            if (Nd->Pad && Nd->Pad->Designator == Name)
                return Nd;
        return nullptr;
    }

    // Lists connections from the head, where the newest stands, so a chain built as A>B and then
    // B>C reads "B>C", "A>B".
    static std::vector<std::string> Connections(const TNet* N)
    {
        std::vector<std::string> Result;
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            Result.push_back(C->Node1->Pad->Designator + ">" + C->Node2->Pad->Designator);
        return Result;
    }

    static std::vector<std::string> Nodes(const TNet* N)
    {
        std::vector<std::string> Result;
        const TNode* Prev = nullptr;
        for (TNode* Nd = N->NodeList; Nd; Nd = static_cast<TNode*>(Nd->Next)) {
            // Checks the back links on the way, since a reordering could leave the forward order
            // right and Prev wrong.
            EXPECT_EQ(Nd->Prev, Prev);
            Prev = Nd;
            Result.push_back(Nd->Pad->Designator);
        }
        return Result;
    }

    TComponent* U1 = nullptr;
    int Nets = 0;
};

TEST_F(NetTopology, LayoutTable)
{
    struct Case {
        const char* Name;
        TNetTopology Topology;
        std::vector<TPin> Pins;
        const char* Source;
        const char* Terminal;
        std::vector<std::string> Connections; // newest first
        std::vector<std::string> Nodes;
    };
    // In the first case the path from 1 goes to the nearest pin left: 3 at 100, 2 at 1000, then 4
    // at 1100. Each pin then joins the nearest one already placed, giving 3>1, 2>3 and 4>2. The
    // plain daisy chain ignores distance, while the start-end chain keeps Z last although it lies
    // only 10 from A. In chains with both a source and a terminal, these two are left out of the
    // chain and tied to its ends afterwards.
    const Case Cases[] = {
        { "shortest: greedy path, then nearest attachment", nt_Shortest,
            { { "1", 0, 0 }, { "2", 1000, 0 }, { "3", 100, 0 }, { "4", 1100, 0 } }, nullptr, nullptr,
            { "4>2", "2>3", "3>1" }, { "4", "2", "3", "1" } },
        { "shortest from the source node", nt_Shortest, { { "1", 0, 0 }, { "2", 100, 0 }, { "3", 300, 0 } }, "3",
            nullptr, { "1>2", "2>3" }, { "1", "2", "3" } },
        { "daisy chain in list order", nt_DaisyChain,
            { { "A", 0, 0 }, { "B", 900, 0 }, { "C", 100, 0 }, { "D", 50, 0 } }, nullptr, nullptr,
            { "C>D", "B>C", "A>B" }, { "A", "B", "C", "D" } },
        { "daisy chain: terminal to the first, source to the last", nt_DaisyChain,
            { { "A", 0, 0 }, { "S", 1, 0 }, { "B", 2, 0 }, { "T", 3, 0 }, { "C", 4, 0 } }, "S", "T",
            { "S>C", "T>A", "B>C", "A>B" }, { "T", "S", "A", "B", "C" } },
        { "minimum daisy chain", nt_MinDaisyChain, { { "A", 0, 0 }, { "B", 1000, 0 }, { "C", 100, 0 } }, nullptr,
            nullptr, { "C>B", "A>C" }, { "A", "C", "B" } },
        { "start-end chain keeps the last node last", nt_StartEndDaisyChain,
            { { "A", 0, 0 }, { "B", 1000, 0 }, { "C", 500, 0 }, { "Z", 10, 0 } }, nullptr, nullptr,
            { "B>Z", "C>B", "A>C" }, { "A", "C", "B", "Z" } },
        { "start-end chain between source and terminal", nt_StartEndDaisyChain,
            { { "A", 0, 0 }, { "T", 5000, 0 }, { "B", 200, 0 }, { "S", 100, 0 } }, "S", "T", { "S>B", "T>A", "A>B" },
            { "T", "S", "A", "B" } },
        { "star around the source", nt_StarPoint, { { "A", 0, 0 }, { "B", 10, 0 }, { "C", 20, 0 } }, "B", nullptr,
            { "C>B", "A>B" }, { "A", "B", "C" } },
        { "star without a source takes the first", nt_StarPoint, { { "A", 0, 0 }, { "B", 10, 0 }, { "C", 20, 0 } },
            nullptr, nullptr, { "C>A", "B>A" }, { "A", "B", "C" } },
    };
    for (const Case& C : Cases) {
        TNet* N = NetOf(C.Topology, C.Pins);
        if (C.Source)
            N->SourceNode = NodeNamed(N, C.Source);
        if (C.Terminal)
            N->TerminalNode = NodeNamed(N, C.Terminal);
        // Read before the rebuild, because a star without a source stores the node it picks in
        // SourceNode; afterwards the two cases could not be told apart.
        TNode* Source = N->SourceNode;
        // Making the net may have marked the board already, so the mark is cleared for the check
        // below to show the rebuild's own effect.
        ClearBoardModified();
        RebuildNetConnections(N);
        EXPECT_THAT(Connections(N), ElementsAreArray(C.Connections)) << C.Name;
        EXPECT_THAT(Nodes(N), ElementsAreArray(C.Nodes)) << C.Name;
        EXPECT_TRUE(IsBoardModified()) << C.Name;
        for (TConnection* K = N->ConnectionList; K; K = static_cast<TConnection*>(K->Next)) {
            // New connections must start with no flags and no router noted, whatever the layout.
            EXPECT_EQ(K->Flags, 0) << C.Name;
            EXPECT_EQ(K->RoutedBy, 0) << C.Name;
        }
        if (C.Topology == nt_StarPoint && !Source) {
            EXPECT_EQ(N->SourceNode, NodeNamed(N, "A")) << C.Name;
        }
    }
}

TEST_F(NetTopology, BiasPrefersItsDirectionAndTiesGoToTheNewest)
{
    // H lies level with N, V straight below it, both at the same plain distance.
    struct Case {
        TNetTopology Topology;
        const char* Partner;
    };
    for (const Case& C : { Case { nt_XBias, "H" }, Case { nt_YBias, "V" }, Case { nt_Shortest, "V" } }) {
        // V joins H first, then N chooses between them. With X bias, H costs 400/4 = 100 and V
        // costs 400*3/4 = 300; Y bias turns this round. Without bias both cost 100, and the tie
        // goes to V, which was placed later.
        TNet* N = NetOf(C.Topology, { { "H", 0, 400 }, { "V", 400, 0 }, { "N", 400, 400 } });
        BuildBiasedTree(N);
        EXPECT_THAT(Connections(N), ElementsAre(std::string("N>") + C.Partner, "V>H")) << int(C.Topology);
        EXPECT_THAT(Nodes(N), ElementsAre("N", "V", "H"));
    }
}

// The biased code divides each axis on its own before adding: for 7 and 7 this is 21/4 = 5 plus
// 7/4 = 1, so 6, where dividing the sum would give 28/4 = 7. X bias puts the weight of three on
// the Y distance, and Y bias puts it on the X distance. Products such as 999,990,000 x 3 need 64
// bits.
TEST(BiasedDistanceTable, TermsTruncatedApartAndWide)
{
    struct Case {
        TNetTopology Topology;
        TCoord X1, Y1, X2, Y2;
        std::int64_t Expected;
    };
    const Case Cases[] = {
        { nt_XBias, 0, 0, 7, 7, 5 + 1 },
        { nt_YBias, 0, 0, 7, 7, 1 + 5 },
        { nt_Shortest, 0, 0, 7, 7, 1 + 1 },
        { nt_DaisyChain, 7, 7, 0, 0, 2 },
        { nt_XBias, 0, 0, 0, 999'990'000, 749'992'500 }, // DY x 3 is past 32 bits
        { nt_YBias, 999'990'000, 0, 0, 0, 749'992'500 },
        { nt_XBias, -999'990'000, -999'990'000, 999'990'000, 999'990'000, 1'499'985'000 + 499'995'000 },
    };
    for (const Case& C : Cases)
        EXPECT_EQ(BiasedDistance(C.Topology, C.X1, C.Y1, C.X2, C.Y2), C.Expected);
}

TEST_F(NetTopology, NetsLeftAlone)
{
    TNet* Manual = NetOf(nt_Manual, { { "A", 0, 0 }, { "B", 10, 0 }, { "C", 20, 0 } });
    TConnection* Kept = Connect(Manual, NodeNamed(Manual, "A"), NodeNamed(Manual, "C"));
    TNet* Routed = NetOf(nt_Shortest, { { "D", 0, 0 }, { "E", 10, 0 }, { "F", 20, 0 } });
    TConnection* RoutedOne = Connect(Routed, NodeNamed(Routed, "D"), NodeNamed(Routed, "F"));
    // One routed connection is enough to keep the whole net as it is, even though E has no
    // connection at all.
    RoutedOne->Flags = cf_Routed;
    TNet* Single = NetOf(nt_Shortest, { { "G", 0, 0 } });
    ClearBoardModified();
    for (TNet* N : { Manual, Routed, Single })
        RebuildNetConnections(N);
    EXPECT_EQ(Manual->ConnectionList, Kept);
    EXPECT_EQ(Kept->Next, nullptr);
    EXPECT_THAT(Nodes(Manual), ElementsAre("A", "B", "C"));
    EXPECT_EQ(Routed->ConnectionList, RoutedOne);
    EXPECT_THAT(Nodes(Routed), ElementsAre("D", "E", "F"));
    EXPECT_EQ(Single->ConnectionList, nullptr);
    EXPECT_FALSE(IsBoardModified());
}

TEST_F(NetTopology, VirtualEndsGoAndShownConnectionsStayShown)
{
    TNet* N = NetOf(nt_DaisyChain, { { "A", 0, 0 }, { "B", 100, 0 } });
    TConnection* Old = Connect(N, NodeNamed(N, "A"), NodeNamed(N, "B"));
    // Its second end moved to a virtual pad halfway.
    MoveConnectionEnd(50, 0, 1, N, Old, false);
    ASSERT_TRUE(IsPadVirtual(Old->Node2->Pad));
    // The shown flag has to pass to the new A>B connection, or rebuilding would hide a net the
    // user had made visible.
    Old->Flags = cf_Shown;
    // Copper routed part of the way names the old connection.
    TTrack T;
    T.X2 = 50;
    TTrack* Partial = AddTrack(T);
    Partial->RouteConnection = Old;
    RebuildNetConnections(N);
    EXPECT_EQ(Partial->RouteConnection, nullptr); // with no undo group the old record is freed
    EXPECT_THAT(Connections(N), ElementsAre("A>B"));
    EXPECT_THAT(Nodes(N), ElementsAre("A", "B"));
    EXPECT_TRUE(IsConnectionShown(N->ConnectionList));
    int VirtualPads = 0;
    ForEachPad([&](TPad* P) { VirtualPads += IsPadVirtual(P); });
    EXPECT_EQ(VirtualPads, 0);

    // A lone node with a virtual end: the connection to it goes too.
    TNet* Lone = NetOf(nt_Shortest, { { "L", 0, 0 } });
    TNode* L = Lone->NodeList;
    // Only a starting point: the connection runs from L to itself until the next line moves its
    // second end to a virtual pad at 70.
    TConnection* ToVirtual = Connect(Lone, L, L);
    MoveConnectionEnd(70, 0, 1, Lone, ToVirtual, false);
    RebuildNetConnections(Lone);
    EXPECT_EQ(Lone->ConnectionList, nullptr);
    EXPECT_THAT(Nodes(Lone), ElementsAre("L"));
}

// In an undo group the journal keeps the old connection, but it is off the board: the copper lets go of it,
// recorded, or a save writes the number of a connection that is not there.
TEST_F(NetTopology, CopperNamingADroppedConnectionLetsGoOfItInTheOpenGroup)
{
    TNet* N = NetOf(nt_Shortest, { { "A", 0, 0 }, { "B", 100, 0 }, { "C", 200, 0 } });
    TConnection* Old = Connect(N, NodeNamed(N, "A"), NodeNamed(N, "B"));
    MoveConnectionEnd(50, 0, 1, N, Old, false);
    TTrack T;
    T.X2 = 50;
    TTrack* Partial = AddTrack(T);
    Partial->RouteConnection = Old;
    TTrack Other;
    Other.X1 = 100;
    TTrack* Elsewhere = AddTrack(Other);
    TNet* M = NetOf(nt_Manual, { { "X", 0, 500 }, { "Y", 100, 500 } });
    TConnection* Kept = Connect(M, NodeNamed(M, "X"), NodeNamed(M, "Y"));
    // This track names a connection of another net, which the rebuild does not touch, so its
    // reference must survive.
    Elsewhere->RouteConnection = Kept;
    BeginUndoGroup("Rebuild");

    RebuildNetConnections(N);

    EXPECT_EQ(Partial->RouteConnection, nullptr);
    EXPECT_EQ(Elsewhere->RouteConnection, Kept);
    int Recorded = 0;
    for (const TUndoChange& C : GetBoardUndoList()->Changes->Changes)
        Recorded += C.ChangeKind == uc_RouteConnectionChanged && C.Obj == Partial && C.OldRef == Old && !C.NewRef;
    EXPECT_EQ(Recorded, 1);
    ClearUndoList();
}

TEST_F(NetTopology, BookkeepingMovesWriteNoEcoRecords)
{
    // Both hooks only count. With logging switched on, a node move made through the ordinary
    // logged path would show up here.
    ModelHooks.LogEcoNetPin = [](TPad*, TComponent*, TNet*) { ++EcoCalls; };
    ModelHooks.LogEcoDeletePin = [](TPad*, TComponent*, TNet*) { ++EcoCalls; };
    SetEcoLogging(true);
    for (TNetTopology T : { nt_DaisyChain, nt_MinDaisyChain, nt_StartEndDaisyChain, nt_Shortest, nt_StarPoint }) {
        TNet* N = NetOf(T, { { "A", 0, 0 }, { "S", 50, 0 }, { "B", 20, 0 }, { "T", 90, 0 } });
        N->SourceNode = NodeNamed(N, "S");
        N->TerminalNode = NodeNamed(N, "T");
        RebuildNetConnections(N);
        EXPECT_EQ(Nodes(N).size(), 4u);
    }
    EXPECT_EQ(EcoCalls, 0);
    // A rebuild that silences the log while it works has to switch it on again, or later edits
    // would go unrecorded.
    EXPECT_TRUE(IsEcoLogging());
}

TEST_F(NetTopology, RebuildIsRecordedInTheOpenGroup)
{
    // The list reads 1, 2, 3, but the shortest path from 1 visits 3 at 100 before 2 at 1000. Nodes
    // 2 and 3 therefore exchange pads, which gives the two pad records at the start.
    TNet* N = NetOf(nt_Shortest, { { "1", 0, 0 }, { "2", 1000, 0 }, { "3", 100, 0 } });
    TConnection* Old = Connect(N, NodeNamed(N, "1"), NodeNamed(N, "2"));
    BeginUndoGroup("Rebuild");
    RebuildNetConnections(N);
    const TUndoGroup* G = GetBoardUndoList();
    ASSERT_NE(G, nullptr);
    std::vector<int> Kinds;
    for (const TUndoChange& C : G->Changes->Changes)
        Kinds.push_back(C.ChangeKind);
    // Two nodes swap their pads (one component: no component change), the old connection goes, two come.
    EXPECT_THAT(Kinds, ElementsAre(uc_NodePadChanged, uc_NodePadChanged, uc_Deleted, uc_Inserted, uc_Inserted));
    // The third change is the deletion, and it must name the connection that was there before the
    // rebuild.
    EXPECT_EQ(G->Changes->Changes[2].Obj, Old);
    ClearUndoList();
}

} // namespace
