// Removing a node from its net: the virtual ends that stand for its pad go with it, a virtual end alone
// leaves the real pin in its net. Swapping two pins moves their own nodes, never a virtual end.
#include "netlist/net_editing.h"

#include "model/undo_journal.h"
#include "tests/netlist/netlist_fixture.h"

namespace {

class NetEditingTest : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        U1 = Part("U1", { { "1", 0, 0 } });
        U2 = Part("U2", { { "1", 5'000'000, 0 } });
        N = Net("N");
        B = Node(N, U2, PadOf(U2, "1"));
        A = Node(N, U1, PadOf(U1, "1"));
        // A partly routed line from U2-1 ends on a virtual pad that stands for U1-1; its node comes first.
        TPad V;
        V.TopShape = ShapeVirtual;
        V.X = 2'000'000;
        Virtual = AddPad(V);
        Virtual->Net = N;
        SetVirtualPadNode(Virtual, A);
        End = Node(N, U1, Virtual);
        Connect(N, B, End);
        Connect(N, A, B);
        BeginUndoGroup("Remove");
    }

    int NodeCount() const
    {
        int Count = 0;
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            ++Count;
        return Count;
    }

    TComponent *U1 = nullptr, *U2 = nullptr;
    TNet* N = nullptr;
    TNode *A = nullptr, *B = nullptr, *End = nullptr;
    TPad* Virtual = nullptr;
};

TEST_F(NetEditingTest, ThePinsNodeIsFoundAndTakesItsVirtualEndsAlong)
{
    ASSERT_EQ(FindRealNodeOfPad(PadOf(U1, "1")), A);
    RemoveNodeFromNet(FindRealNodeOfPad(PadOf(U1, "1")));
    EXPECT_EQ(N->NodeList, B);
    EXPECT_EQ(B->Next, nullptr);
    EXPECT_EQ(N->ConnectionList, nullptr);
    EXPECT_EQ(PadOf(U1, "1")->Net, nullptr);
    EXPECT_EQ(PadOf(U2, "1")->Net, N);
}

TEST_F(NetEditingTest, ARemovedNodeIsNoLongerTheNetsEndAndTheJournalKeepsWhatItWas)
{
    N->SourceNode = A;
    N->TerminalNode = B;
    RemoveNodeFromNet(A);
    EXPECT_EQ(N->SourceNode, nullptr);
    EXPECT_EQ(N->TerminalNode, B);
    int Recorded = 0;
    for (const TUndoChange& C : CurrentBoard->UndoList->Changes->Changes)
        Recorded += C.ObjectKind == uo_Net && C.ChangeKind == uc_Node1Changed && C.OldRef == A && !C.NewRef;
    EXPECT_EQ(Recorded, 1);
}

TEST_F(NetEditingTest, AVirtualEndAloneLeavesThePinInItsNet)
{
    RemoveNodeFromNet(End);
    EXPECT_EQ(NodeCount(), 2);
    EXPECT_EQ(PadOf(U1, "1")->Net, N);
    ASSERT_NE(N->ConnectionList, nullptr);
    EXPECT_EQ(N->ConnectionList->Next, nullptr);
}

// The virtual end of U1-1 is met first in its net; the pin's own node must move with the pad, on either side
// of the swap, or a node is left naming a pad of the other net; the end follows it to the other component.
class SwapPinsTest : public NetEditingTest {
protected:
    void SwapWithAPinOfAnotherNet(bool PinWithVirtualEndFirst)
    {
        TComponent* U3 = Part("U3", { { "1", 0, 5'000'000 } });
        TNet* M = Net("M");
        TNode* C = Node(M, U3, PadOf(U3, "1"));
        TPad* PadA = PadOf(U1, "1");
        TPad* PadC = PadOf(U3, "1");
        ASSERT_EQ(N->NodeList, End);

        ASSERT_TRUE(PinWithVirtualEndFirst ? SwapPinNets(PadA, U1, PadC, U3) : SwapPinNets(PadC, U3, PadA, U1));

        EXPECT_EQ(PadA->Net, M);
        EXPECT_EQ(PadC->Net, N);
        EXPECT_EQ(A->Pad, PadC);
        EXPECT_EQ(A->Component, U3);
        EXPECT_EQ(C->Pad, PadA);
        EXPECT_EQ(C->Component, U1);
        EXPECT_EQ(End->Pad, Virtual);
        EXPECT_EQ(GetNodeRealPad(End), PadC);
        // As a board read back gives it: a virtual end names the component of the pin it stands for.
        EXPECT_EQ(End->Component, U3);
        EXPECT_EQ(NodeCount(), 3);
        for (TNet* Each : { N, M })
            for (TNode* Node = Each->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
                EXPECT_EQ(GetNodeRealPad(Node)->Net, Each) << Each->Name;
    }
};

TEST_F(SwapPinsTest, ThePinWithAVirtualEndPickedFirst)
{
    SwapWithAPinOfAnotherNet(true);
}

TEST_F(SwapPinsTest, ThePinWithAVirtualEndPickedSecond)
{
    SwapWithAPinOfAnotherNet(false);
}

} // namespace
