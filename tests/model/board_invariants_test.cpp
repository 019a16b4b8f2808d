// The board invariant check passes on generated boards and names each kind of damage done by hand.
#include "tests/support/board_invariants.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/spatial_index.h"
#include "tests/model/model_fixture.h"
#include "tests/support/board_generator.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Each test gets the same generated board, built from seed 7, plus up to four hand-made nets. The
// helpers below pick a record to damage from that board, and the tests then compare what
// CheckBoardInvariants says before and after the damage. EachKindOfDamageIsNamed and the
// list-cutting test also call SetUp and TearDown themselves, once per case, so both must work when
// run repeatedly inside one test.
class BoardInvariants : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        Board = OpenBoard();
        TBoardShape Shape;
        Shape.Components = 6;
        Shape.FreeTracks = 60;
        // The generator's nets exercise the file formats with odd references; these nets are made as a
        // netlist load makes them.
        Shape.Nets = 0;
        // The string and polygon boxes are computed after this call and before the component
        // boxes, since a component's box has to hold its primitives.
        GenerateBoard(7, Shape);
        // Its stored boxes are random too; give them what the editor would compute.
        ForEachString([](TStringPrim* S) { UpdateStringExtents(S); });
        ForEachPolygon([](TPolygon* P) { UpdatePolygonExtents(P); });
        ForEachComponent([](TComponent* C) {
            for (TStringPrim* S = C->StringList; S; S = static_cast<TStringPrim*>(S->Next))
                UpdateStringExtents(S);
            UpdateComponentExtents(C);
        });
        // Pads of all components go into one flat vector, so a group of three may span two
        // components and a component with few pads still contributes.
        std::vector<TPad*> Pads;
        ForEachComponent([&](TComponent* C) {
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                Pads.push_back(P);
        });
        // Takes pads in threes, starting at 0, 3, 6 and 9, so at most four nets are made. With 10
        // pads the loop stops at 9, because 9 + 3 exceeds 10, and leaves three nets. The cases
        // that reach for a second net need at least six pads here.
        for (std::size_t First = 0; First + 3 <= Pads.size() && First < 12; First += 3)
            AddNetOver({ Pads[First], Pads[First + 1], Pads[First + 2] });
    }
    // Builds one net as a chain: each pad gets a node, and each node after the first is connected
    // to the one before it. Three pads give three nodes and two connections.
    static void AddNetOver(const std::vector<TPad*>& Pads)
    {
        TNet* N = NewNet();
        // The name is taken from the record's address, so it can differ between runs and two nets
        // may share one. No case should look a net up by name.
        N->Name = "N" + std::to_string(reinterpret_cast<std::uintptr_t>(N) % 1000);
        InsertNet(N);
        TNode* Before = nullptr;
        for (TPad* P : Pads) {
            // The pad must name its net before the node goes in, because InsertNode is handed only
            // the node and has to reach the net through its pad.
            P->Net = N;
            TNode* Node = NewNode();
            Node->Pad = P, Node->Component = P->Component;
            InsertNode(Node);
            if (Before) {
                TConnection* C = NewConnection();
                C->Node1 = Before, C->Node2 = Node;
                InsertConnection(C);
            }
            Before = Node;
        }
    }
    // The index goes before the board is closed, since its leaves name the board's primitives.
    // This also runs after tests that built no index.
    void TearDown() override
    {
        FreeSpatialIndex();
        ModelTest::TearDown();
    }

    // Answers the first net that has a connection and at least two nodes, or null. The cases
    // dereference the result without a check, so they depend on SetUp having made such a net.
    // While the net list is unchanged, repeated calls answer the same net.
    static TNet* NetWithConnection()
    {
        for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
            if (N->ConnectionList && N->NodeList && N->NodeList->Next)
                return N;
        return nullptr;
    }
    static TTrack* SomeTrack()
    {
        TTrack* Found = nullptr;
        // The walk is not cut short; the conditional keeps the first track met and ignores the
        // rest. Two calls on an unchanged board therefore give the same track, and a board without
        // tracks gives null.
        ForEachTrack([&](TTrack* T) { Found = Found ? Found : T; });
        return Found;
    }
    // Puts P (a track, arc or via) in net N, routed for connection C; answers the repair.
    template <class T>
    static std::function<void()> RouteFor(T* P, TNet* N, TConnection* C)
    {
        // The old net is kept for the repair, while the route connection is simply set back to
        // null. P must therefore have had no route connection before the call. The closure copies
        // both values, so it stays valid after this function returns.
        TNet* OldNet = P->Net;
        P->Net = N, P->RouteConnection = C;
        return [P, OldNet] { P->Net = OldNet, P->RouteConnection = nullptr; };
    }
    static TArc* SomeArc()
    {
        TArc* Found = nullptr;
        ForEachArc([&](TArc* A) { Found = Found ? Found : A; });
        return Found;
    }
    static TVia* SomeVia()
    {
        TVia* Found = nullptr;
        ForEachVia([&](TVia* V) { Found = Found ? Found : V; });
        return Found;
    }

    TBoard* Board = nullptr;
};

TEST_F(BoardInvariants, GeneratedBoardsAreSound)
{
    EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(Board)), "");
    // Fatal on failure, because without an index the second check would merely repeat the first.
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
    EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(Board)), "");
}

// The counterpart of the last three damage cases: a track, an arc and a via that name a connection
// in their own net's list must raise no fault. The check is a non-fatal EXPECT, so the repairs run
// even when it fails.
TEST_F(BoardInvariants, CopperRoutedForAConnectionOfItsOwnNetIsSound)
{
    TNet* N = NetWithConnection();
    const auto RepairTrack = RouteFor(SomeTrack(), N, N->ConnectionList);
    const auto RepairArc = RouteFor(SomeArc(), N, N->ConnectionList);
    const auto RepairVia = RouteFor(SomeVia(), N, N->ConnectionList);
    EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(Board)), "");
    RepairTrack(), RepairArc(), RepairVia();
}

// Each case damages the board and answers the repair, so that the board can still be freed.
struct TDamage {
    const char* Name;
    // Builds the spatial index before the damage is done. It is set for the two cases that put the
    // index and the lists out of step.
    bool WithIndex;
    // Does the damage and answers a closure that undoes it. The closure captures by value whatever
    // it needs, as the locals of the breaking lambda are gone by the time it runs.
    std::function<std::function<void()>()> Break;
    // A part of the fault text, not the whole of it, because one kind of damage may raise several
    // faults.
    const char* Expected;
};

TEST_F(BoardInvariants, EachKindOfDamageIsNamed)
{
    const TDamage Cases[] = {
        { "cycle in a net's nodes", false,
            [] {
                TNode* Head = NetWithConnection()->NodeList;
                TRecordLinks* Last = Head;
                while (Last->Next)
                    Last = Last->Next;
                // For nodes A, B, C this makes A, B, C, A and so on. A plain walk to the null link
                // would never end, so the repair has to cut it before the board is closed.
                Last->Next = Head;
                return std::function<void()>([Last] { Last->Next = nullptr; });
            },
            "met twice" },
        { "one-way link", false,
            [] {
                TRecordLinks* Second = GetBoardNetList()->Next;
                // The first net still points forward to the second, so a forward walk sees nothing
                // odd; the fault shows only when the back link is compared.
                Second->Prev = nullptr;
                return std::function<void()>([Second] { Second->Prev = GetBoardNetList(); });
            },
            "links back to the wrong record" },
        { "record in two lists", false,
            [] {
                TNet* First = GetBoardNetList();
                TRecordLinks* Last = First->NodeList;
                while (Last->Next)
                    Last = Last->Next;
                // The first net's last node now leads into the second net's nodes, so those are
                // reached from both nets. The repair cuts at the first net's old tail and leaves
                // the second list as it was.
                Last->Next = static_cast<TNet*>(First->Next)->NodeList;
                return std::function<void()>([Last] { Last->Next = nullptr; });
            },
            "met twice" },
        { "dangling net of a primitive", false,
            [] {
                TNet* N = NetWithConnection();
                // The net leaves the list but is not freed, so the pads that still name it hold a
                // valid pointer while the check runs. The repair may put it back at another place
                // in the list, which does not matter as the next case starts from a new board.
                UnlinkNet(N);
                return std::function<void()>([N] { InsertNet(N); });
            },
            "is not in the net list" },
        { "node of a deleted pad", false,
            [] {
                TPad* P = NetWithConnection()->NodeList->Pad;
                TComponent* Owner = P->Component;
                // The pad is unlinked but not freed, so the node's pointer can still be followed
                // and the repair can insert the same record again. The owner is read beforehand
                // and handed back to the insertion.
                UnlinkComponentPad(P, Owner);
                return std::function<void()>([P, Owner] { InsertComponentPad(P, Owner); });
            },
            "a node's pad is not on the board" },
        { "connection end outside its net", false,
            [] {
                TConnection* C = NetWithConnection()->ConnectionList;
                TNode* Old = C->Node2;
                // Static, so that the connection's pointer stays valid after this lambda returns
                // and until the repair has run. The node is in no net's list, which is the fault
                // wanted.
                static TNode Stray;
                C->Node2 = &Stray;
                return std::function<void()>([C, Old] { C->Node2 = Old; });
            },
            "a connection's end is not a node of the net" },
        { "source node outside its net", false,
            [] {
                TNet* N = NetWithConnection();
                static TNode Stray;
                N->SourceNode = &Stray;
                // Null is the right value to go back to, as AddNetOver gives its nets no source
                // node.
                return std::function<void()>([N] { N->SourceNode = nullptr; });
            },
            "its source or terminal node is not a node of the net" },
        { "track moved without re-filing", false,
            [] {
                TTrack* T = SomeTrack();
                // Both ends move alike, so the shape is kept while the record stays in its old
                // list. Vertical and diagonal tracks are filed by X in buckets of 1,956,927, so
                // 50,000,000 carries one about 25 buckets on. A horizontal track is filed by Y and
                // would stay in the right list.
                T->X1 += 50'000'000, T->X2 += 50'000'000;
                return std::function<void()>([T] { T->X1 -= 50'000'000, T->X2 -= 50'000'000; });
            },
            "belongs in list kind" },
        { "stale index entry", true,
            [] {
                // The containers keep the index in step, so the damage is an unlink made while it was off.
                TTrack* T = SomeTrack();
                SetSpatialIndexBuilt(false);
                UnlinkTrack(T);
                SetSpatialIndexBuilt(true);
                return std::function<void()>([T] { InsertTrack(T); });
            },
            "a leaf names a primitive no longer on the board" },
        { "primitive missing from the index", true,
            [] {
                SetSpatialIndexBuilt(false);
                // The reverse of the case above: a copy of an existing track enters the lists
                // while the index is marked as not built, so it gets no leaf. The repair is empty
                // because the board holds the copy and frees it on closing.
                AddTrack(*SomeTrack());
                SetSpatialIndexBuilt(true);
                return std::function<void()>([] {});
            },
            "has no leaf" },
        { "component box left behind", false,
            [] {
                TPad* P = GetBoardComponentList()->PadList;
                const TCoord Old = P->X;
                // The pad's centre lands 5,000,000 to the right of the component's stored box,
                // which is not recomputed, so the pad sticks out whatever its size.
                P->X = GetBoardComponentList()->X2 + 5'000'000;
                return std::function<void()>([P, Old] { P->X = Old; });
            },
            "does not hold its primitives" },
        { "virtual pad left when its end went", false,
            [] {
                TNet* N = NetWithConnection();
                // The new pad names the net and its first node, but no node is made to point at
                // the pad. The repair must unlink it before freeing it, or the pad list would keep
                // a dangling record.
                TPad* P = NewVirtualEndPad(1'000'000, 1'000'000, TopLayer, N, N->NodeList);
                InsertPad(P);
                return std::function<void()>([P] {
                    UnlinkPad(P);
                    FreePad(P);
                });
            },
            "a virtual pad is the pad of no node" },
        { "virtual end standing for a node of another net", false,
            [] {
                TNet* N = NetWithConnection();
                TConnection* C = N->ConnectionList;
                // Gives the connection's second end a virtual pad, which is then read from Node2.
                // The case swaps just the node that pad stands for; the repair restores that link
                // and leaves the moved end on the board.
                MoveConnectionEnd(1'000'000, 1'000'000, TopLayer, N, C, false);
                TPad* P = C->Node2->Pad;
                // Picks a net other than N: the next one when N heads the list, otherwise the
                // head. There must be at least two nets, and the other one must have nodes.
                TNet* Other = N == GetBoardNetList() ? static_cast<TNet*>(N->Next) : GetBoardNetList();
                TNode* Own = P->VirtualNode;
                P->VirtualNode = Other->NodeList;
                return std::function<void()>([P, Own] { P->VirtualNode = Own; });
            },
            "a virtual pad stands for a node of net" },
        { "track routed for a connection no net holds", false,
            [] {
                // Static for the same reason as the stray nodes. The track itself is put in a
                // listed net, so its route connection is what the check has to complain about.
                static TConnection Gone;
                return RouteFor(SomeTrack(), NetWithConnection(), &Gone);
            },
            "a track's route connection is in no net's list" },
        { "arc routed for a connection of another net", false,
            [] {
                TNet* N = NetWithConnection();
                TNet* Other = N == GetBoardNetList() ? static_cast<TNet*>(N->Next) : GetBoardNetList();
                // The arc is placed in the other net while the connection stays in N's list. The
                // connection is thus found, but under a net that is not the arc's own.
                return RouteFor(SomeArc(), Other, N->ConnectionList);
            },
            "an arc's route connection is one of net" },
        { "via routed for a connection with a missing end", false,
            [] {
                TNet* N = NetWithConnection();
                TConnection* C = N->ConnectionList;
                TNode* Old = C->Node2;
                C->Node2 = nullptr;
                const auto Repair = RouteFor(SomeVia(), N, C);
                // Joins two repairs: the connection gets its end back and the via its old net. The
                // inner repair is captured by value so that it outlives the lambda that made it.
                return std::function<void()>([C, Old, Repair] {
                    C->Node2 = Old;
                    Repair();
                });
            },
            "a via's route connection has a missing end" },
    };
    for (const TDamage& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The framework has already run SetUp once, so each round closes the present board first
        // and opens a new one. The board of the last round is closed by the framework's own
        // TearDown.
        TearDown();
        SetUp();
        if (Case.WithIndex)
            ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
        // The board must be free of faults before the damage; otherwise a match afterwards could
        // come from something else.
        ASSERT_EQ(DescribeBoardFaults(CheckBoardInvariants(Board)), "");
        const std::function<void()> Repair = Case.Break();
        const std::string Faults = DescribeBoardFaults(CheckBoardInvariants(Board));
        EXPECT_NE(Faults.find(Case.Expected), std::string::npos) << Faults;
        Repair();
    }
}

// A broken list is ended where it meets a record again, so that a test which found it can still close the
// board. Each break here puts the repeated record where the cut leaves every record in some list.
TEST_F(BoardInvariants, CutListCyclesEndsEveryListWhereItMeetsARecordAgain)
{
    EXPECT_FALSE(CutListCycles(Board)) << "a sound board is left as it is";
    EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(Board)), "");
    const struct {
        const char* Name;
        // These breaks return no repair, because CutListCycles itself has to make the board fit
        // for closing. The void return type is also what lets a break use ASSERT.
        std::function<void()> Break;
    } Cases[] = {
        { "a pad linked in twice, as a second insertion links it",
            [this] {
                TPad* Tail = nullptr;
                int Layer = FirstLayer;
                // Looks for the first layer whose list has at least two pads and leaves Tail at
                // its last one. Lists of one pad are skipped, since head and tail would be the
                // same record.
                for (int L = FirstLayer; L <= LastLayer && !Tail; ++L)
                    if (Board->PadLists[L] && Board->PadLists[L]->Next)
                        for (Tail = Board->PadLists[L], Layer = L; Tail->Next;)
                            Tail = static_cast<TPad*>(Tail->Next);
                ASSERT_NE(Tail, nullptr);
                // With pads A, B, T, the tail T is put in front without being unlinked: T, A, B
                // and back to T. Ending the list after B, where T is met again, keeps all three
                // pads.
                Tail->Next = Board->PadLists[Layer];
                Board->PadLists[Layer]->Prev = Tail;
                Board->PadLists[Layer] = Tail;
            } },
        { "a cycle in a net's nodes",
            [] {
                TNode* Head = NetWithConnection()->NodeList;
                TRecordLinks* Last = Head;
                while (Last->Next)
                    Last = Last->Next;
                // The repeated record is the head, so ending the list after its last node loses
                // nothing.
                Last->Next = Head;
            } },
        { "a net's nodes running on into another net's",
            [] {
                TNet* First = GetBoardNetList();
                TRecordLinks* Last = First->NodeList;
                while (Last->Next)
                    Last = Last->Next;
                // Whichever of the two lists gives up the shared nodes, the other still holds
                // them, so they are freed with the board.
                Last->Next = static_cast<TNet*>(First->Next)->NodeList;
            } },
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        Case.Break();
        ASSERT_NE(DescribeBoardFaults(CheckBoardInvariants(Board)).find("met twice"), std::string::npos);
        EXPECT_TRUE(CutListCycles(Board));
        // The second call must find nothing left to cut, which shows that the first one finished
        // the job and that the answer tells whether anything was changed.
        EXPECT_FALSE(CutListCycles(Board));
        EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(Board)).find("met twice"), std::string::npos);
        int Pads = 0;
        // Passing here needs two things: the walk comes to an end, and the cuts have not emptied
        // the pad lists.
        ForEachPad([&](TPad*) { ++Pads; });
        EXPECT_GT(Pads, 0);
    }
}

} // namespace
