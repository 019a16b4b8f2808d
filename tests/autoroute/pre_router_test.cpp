// The pre-router: connections joined by existing copper marked routed, the copper given the net it
// touches, islands chained and linked by their nearest pads, the missing links made, the scope kept,
// and the board left clean.
#include "autoroute/pre_router.h"

#include "model/containers.h"
#include "model/status_word.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/autoroute/route_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

class PreRouterTest : public RouteTest {
protected:
    TTrack* Wire(double X1, double Y1, double X2, double Y2, TLayer Layer = TopLayer)
    {
        TTrack R;
        R.Layer = Layer, R.X1 = Mil(X1), R.Y1 = Mil(Y1), R.X2 = Mil(X2), R.Y2 = Mil(Y2), R.Width = Mil(10);
        return AddTrack(R);
    }
    TVia* ViaAt(double X, double Y)
    {
        TVia R;
        R.Layer = MultiLayer, R.X = Mil(X), R.Y = Mil(Y), R.Diameter = Mil(40), R.HoleSize = Mil(20);
        return AddVia(R);
    }

    // Each connection of the net as the pair of its real pads' designators, and whether it is routed.
    static std::set<std::pair<std::set<std::string>, bool>> Links(const TNet* N)
    {
        std::set<std::pair<std::set<std::string>, bool>> Out;
        for (const TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            Out.insert({ { GetConnectionRealPad1(C)->Designator, GetConnectionRealPad2(C)->Designator },
                IsConnectionRouted(C) });
        return Out;
    }
    static int Count(const TNet* N)
    {
        int K = 0;
        for (const TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            ++K;
        return K;
    }
    static int NodeCount(const TNet* N)
    {
        int K = 0;
        for (const TNode* M = N->NodeList; M; M = static_cast<TNode*>(M->Next))
            ++K;
        return K;
    }

    TComponent* U = nullptr;
    void SetUp() override
    {
        RouteTest::SetUp();
        U = Part("U1");
        // The builder leaves the designator on the top copper, where the rule check finds it.
        U->DesignatorString->Layer = TopOverlayLayer;
    }
};

TEST_F(PreRouterTest, CopperJoinedPadsAreRoutedAndTheCopperTakesTheirNet)
{
    // A to B through a via and both outer layers; a stray track touches nothing.
    TPad* A = PadAt(U, "A", 0, 0, Mil(60));
    TPad* B = PadAt(U, "B", Mil(400), Mil(400), Mil(60));
    TNet* N = Net("N");
    TConnection* C = Connect(N, Node(N, U, A), Node(N, U, B));
    TTrack* T1 = Wire(0, 0, 400, 0);
    TVia* V = ViaAt(400, 0);
    TTrack* T2 = Wire(400, 0, 400, 400, BottomLayer);
    TTrack* Stray = Wire(1000, 1000, 1200, 1000);
    Stray->Net = N;
    DrcCleanCheck Drc;

    PreRouterPass();

    EXPECT_TRUE(IsConnectionRouted(C));
    EXPECT_EQ(C->RoutedBy, rp_PreRoute);
    EXPECT_EQ(T1->Net, N);
    EXPECT_EQ(V->Net, N);
    EXPECT_EQ(T2->Net, N);
    EXPECT_EQ(Stray->Net, nullptr);
    EXPECT_EQ(RouteRunState.PassRoutedCount, 1);
    EXPECT_EQ(RouteRunState.RoutedConnectionCount, 1);
    EXPECT_EQ(NodeCount(N), 2);
    EXPECT_FALSE(IsPadSelected(A) || IsPadVisited(A) || IsPadSelected(B) || IsPadVisited(B));
    EXPECT_EQ(Drc.Findings(true), std::vector<std::string> {});
}

TEST_F(PreRouterTest, AnIslandIsChainedAndLinkedToTheRestByItsNearestPad)
{
    TPad* A = PadAt(U, "A", 0, 0, Mil(60));
    TPad* B = PadAt(U, "B", Mil(200), 0, Mil(60));
    TPad* C = PadAt(U, "C", Mil(1000), 0, Mil(60));
    TNet* N = Net("N");
    TNode* NA = Node(N, U, A);
    TNode* NB = Node(N, U, B);
    TNode* NC = Node(N, U, C);
    // Listed so that the walk reaches the lone pad first and the joined pair's connection comes first.
    TConnection* Second = Connect(N, NB, NC);
    TConnection* First = Connect(N, NA, NB);
    Wire(0, 0, 200, 0);
    DrcCleanCheck Drc;

    PreRouterPass();

    // Routed by the pre-router, then taken again by the chain with the manual code.
    EXPECT_EQ(First->RoutedBy, 0);
    EXPECT_TRUE(IsConnectionRouted(First));
    EXPECT_FALSE(IsConnectionRouted(Second));
    EXPECT_TRUE(IsConnectionShown(Second));
    const std::set<std::pair<std::set<std::string>, bool>> Want { { { "A", "B" }, true }, { { "B", "C" }, false } };
    EXPECT_EQ(Links(N), Want);
    EXPECT_EQ(NodeCount(N), 3);
    EXPECT_EQ(RouteRunState.RoutedConnectionCount, 1);
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
}

TEST_F(PreRouterTest, UnjoinedPadsGetShownLinksAndMissingConnectionsAreMade)
{
    // The nearest-pair rule on three lone pads; with one connection too few the net would stay split.
    for (const int Given : { 2, 1 }) {
        SCOPED_TRACE(Given);
        TComponent* K = Part("K");
        const TCoord Y = Mil(1000 * Given);
        TPad* P1 = PadAt(K, "1", 0, Y, Mil(60));
        TPad* P2 = PadAt(K, "2", Mil(1000), Y, Mil(60));
        TPad* P3 = PadAt(K, "3", Mil(300), Y, Mil(60));
        TNet* N = Net("N" + std::to_string(Given));
        TNode* N1 = Node(N, K, P1);
        TNode* N2 = Node(N, K, P2);
        Node(N, K, P3);
        Connect(N, N1, N2);
        if (Given == 2)
            Connect(N, N1, N2);

        PreRouteNet(N);

        EXPECT_EQ(Count(N), 2);
        const std::set<std::pair<std::set<std::string>, bool>> Want { { { "1", "2" }, false },
            { { "1", "3" }, false } };
        EXPECT_EQ(Links(N), Want);
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            EXPECT_TRUE(IsConnectionShown(C));
        EXPECT_EQ(NodeCount(N), 3);
        ClearSelectionFlags();
        ClearPadViaVisitedFlags();
    }
}

TEST_F(PreRouterTest, AScopedNetLeavesOtherNetsAlone)
{
    TPad* A = PadAt(U, "A", 0, 0, Mil(60));
    TPad* B = PadAt(U, "B", Mil(400), 0, Mil(60));
    TPad* C = PadAt(U, "C", 0, Mil(500), Mil(60));
    TPad* D = PadAt(U, "D", Mil(400), Mil(500), Mil(60));
    TNet* In = Net("IN");
    TNet* Out = Net("OUT");
    TConnection* InConn = Connect(In, Node(In, U, A), Node(In, U, B));
    TConnection* OutConn = Connect(Out, Node(Out, U, C), Node(Out, U, D));
    TTrack* InTrack = Wire(0, 0, 400, 0);
    TTrack* OutTrack = Wire(0, 500, 400, 500);
    TTrack* OutLoose = Wire(1000, 500, 1200, 500);
    OutLoose->Net = Out;
    RouteRunState.RouteScopeNet = In;

    PreRouterPass();

    EXPECT_TRUE(IsConnectionRouted(InConn));
    EXPECT_EQ(InTrack->Net, In);
    EXPECT_FALSE(IsConnectionRouted(OutConn));
    EXPECT_EQ(OutTrack->Net, nullptr);
    EXPECT_EQ(OutLoose->Net, Out);
}

// In a recorded run (a scoped route) the virtual end of a partly routed connection goes into the run's
// group with its pad and node, so that Undo gives the end back.
TEST_F(PreRouterTest, ARecordedRunRecordsTheVirtualEndsItTakesOff)
{
    TPad* A = PadAt(U, "A", 0, 0, Mil(60));
    TPad* B = PadAt(U, "B", Mil(600), 0, Mil(60));
    TNet* N = Net("N");
    TNode* NA = Node(N, U, A);
    TConnection* C = Connect(N, NA, Node(N, U, B));
    Wire(0, 0, 300, 0)->Net = N;
    MoveConnectionEnd(Mil(300), 0, TopLayer, N, C, true);
    TNode* VirtualNode = C->Node1;
    TPad* Virtual = VirtualNode->Pad;
    ASSERT_TRUE(IsPadVirtual(Virtual));
    BeginUndoGroup("Route Net");
    UndoRecording = true;
    RouteRunState.RouteScopeNet = N;

    PreRouterPass();

    UndoRecording = false;
    EXPECT_EQ(C->Node1, NA);
    std::vector<std::pair<TUndoObjectKind, TRecordLinks*>> Deleted;
    ForEachUndoStepChange(CurrentBoard->UndoList, [&](const TUndoChange& Change, bool) {
        if (Change.ChangeKind == uc_Deleted)
            Deleted.emplace_back(Change.ObjectKind,
                Change.ObjectKind == uo_ConnectionEnd ? static_cast<TConnectionEndLink*>(Change.Obj)->Pad : Change.Obj);
    });
    // The walk reads the group as Undo will, newest first.
    std::reverse(Deleted.begin(), Deleted.end());
    const std::vector<std::pair<TUndoObjectKind, TRecordLinks*>> Want { { uo_ConnectionEnd, Virtual },
        { uo_Pad, Virtual }, { uo_Node, VirtualNode } };
    EXPECT_EQ(Deleted, Want);
}

} // namespace
