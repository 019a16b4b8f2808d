// The connected-copper trace: touching copper only, pads that stop or pass the trace, internal planes
// and their split regions, multi-layer copper, the depth limit, the depth-first visiting order, the
// same selection with the spatial index as without on random boards, and the status walks.
#include "netlist/connected_copper.h"

#include "model/area_cursor.h"
#include "model/redraw_hooks.h"
#include "netlist/copper_hooks.h"
#include "tests/netlist/copper_fixture.h"

#include <set>
#include <vector>

namespace {

std::vector<TRecordLinks*> Recorded;

class ConnectedCopperTest : public CopperTest {
protected:
    void SetUp() override
    {
        CopperTest::SetUp();
        Recorded.clear();
        CopperHooks.IsRecording = [] { return true; };
        CopperHooks.RecordSelection = [](int, TRecordLinks* Object) { Recorded.push_back(Object); };
        PassThroughPads = true;
    }
    void TearDown() override
    {
        CopperHooks = TCopperHooks {};
        RedrawHooks = TRedrawHooks {};
        CopperTest::TearDown();
    }

    static std::set<const TPrimitive*> Selection()
    {
        std::set<const TPrimitive*> S;
        const auto Add = [&](TPrimitive* P) {
            if (IsPrimitiveSelected(P))
                S.insert(P);
        };
        ForEachTrack(Add);
        ForEachPad(Add);
        ForEachVia(Add);
        ForEachArc(Add);
        ForEachFill(Add);
        ForEachComponent([&](TComponent* C) { ForEachPrimitiveOfComponent(C, Add, Add, Add, nullptr, Add, Add); });
        return S;
    }
};

TEST_F(ConnectedCopperTest, FollowsTouchingCopperOnlyWhateverTheClearances)
{
    GetDesignRules()->TrackClearance = 50'000;
    LoadClearanceRules();
    TTrack* A = Track(1, 0, 0, 100'000, 0);
    TTrack* B = Track(1, 100'000, 0, 100'000, 100'000);
    TTrack* Near = Track(1, 0, 3'000, 90'000, 3'000);
    TTrack* OtherLayer = Track(2, 0, 0, 100'000, 0);
    SelectConnectedCopperAtPoint(0, 0, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { A, B }));
    EXPECT_FALSE(IsPrimitiveSelected(Near));
    EXPECT_FALSE(IsPrimitiveSelected(OtherLayer));
    EXPECT_EQ(ClearanceTable.TrackClearance, 0);
}

TEST_F(ConnectedCopperTest, PadsStopTheTraceUnlessItPassesThroughThem)
{
    // The tracks end on the pad, not on each other.
    TTrack* In = Track(1, 0, 0, 98'000, 0);
    TPad* P = Pad(100'000, 0);
    TTrack* Out = Track(1, 102'000, 0, 200'000, 0);
    PassThroughPads = false;
    SelectConnectedCopperAtPoint(0, 0, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { In, P }));
    EXPECT_EQ(PadStopShapeCount, 1);
    ClearSelectionFlags();
    PassThroughPads = true;
    SelectConnectedCopperAtPoint(0, 0, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { In, P, Out }));
}

TEST_F(ConnectedCopperTest, PlanesJoinTheirPadsWithinOneUnhatchedRegion)
{
    // Plane 1 is split into a left and a right region; a hatched region lies inside the right one.
    Plane(FirstPlaneLayer, { { 0, 0 }, { 1'000'000, 0 }, { 1'000'000, 1'000'000 }, { 0, 1'000'000 } });
    Plane(FirstPlaneLayer, { { 1'000'000, 0 }, { 2'000'000, 0 }, { 2'000'000, 1'000'000 }, { 1'000'000, 1'000'000 } });
    Plane(FirstPlaneLayer,
        { { 1'600'000, 600'000 }, { 1'900'000, 600'000 }, { 1'900'000, 900'000 }, { 1'600'000, 900'000 } }, true);
    const auto PlanePad = [&](TCoord X, TCoord Y, std::uint8_t Code) {
        TPad* P = Pad(X, Y);
        P->PlaneConnection = Code;
        return P;
    };
    TPad* Start = PlanePad(1'200'000, 200'000, 1);
    TPad* Direct = PlanePad(1'500'000, 500'000, 2);
    TPad* Relief = PlanePad(1'300'000, 800'000, 1);
    TPad* Hatched = PlanePad(1'700'000, 700'000, 1);
    TPad* OtherRegion = PlanePad(500'000, 500'000, 1);
    TPad* OtherPlane = PlanePad(1'400'000, 300'000, 4);
    TPad* Unconnected = PlanePad(1'450'000, 300'000, 3);
    // A track leaving a pad reached through the plane is followed too.
    TTrack* Leaving = Track(16, 1'500'000, 500'000, 1'550'000, 500'000);
    // A via exactly on a plane pad's centre blocks the plane there.
    TPad* Blocked = PlanePad(1'800'000, 200'000, 1);
    Via(1'800'000, 200'000);
    SelectConnectedCopperFromPad(Start);
    const auto S = Selection();
    for (const TPrimitive* P : { static_cast<TPrimitive*>(Start), static_cast<TPrimitive*>(Direct),
             static_cast<TPrimitive*>(Relief), static_cast<TPrimitive*>(Leaving) })
        EXPECT_TRUE(S.count(P));
    for (const TPad* P : { Hatched, OtherRegion, OtherPlane, Unconnected, Blocked })
        EXPECT_FALSE(S.count(P)) << P->X << "," << P->Y;
    EXPECT_EQ(CurrentPlaneLayer, 0);
    EXPECT_EQ(StartRegion, nullptr);
}

TEST_F(ConnectedCopperTest, MultiLayerCopperIsReachedAgainFromAnotherLayer)
{
    // Reached on the top layer only, the multi-layer track carries the trace on that layer alone.
    TTrack* Top = Track(1, 0, 50'000, 0, 0);
    TTrack* Both = Track(MultiLayer, 0, 0, 100'000, 0);
    TTrack* Bottom = Track(16, 100'000, 0, 100'000, 50'000);
    SelectConnectedCopperAtPoint(0, 50'000, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { Top, Both }));
    EXPECT_EQ(Both->LayerMask, 0x0001);
    // A via on it reaches it again on every layer, and the bottom track with it.
    ClearSelectionFlags();
    Recorded.clear();
    TVia* V = Via(100'000, 0);
    SelectConnectedCopperAtPoint(0, 50'000, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { Top, Both, V, Bottom }));
    EXPECT_EQ(Both->LayerMask & 0x8001, 0x8001);
    EXPECT_EQ(Both->Index, 0);
    EXPECT_GE(std::count(Recorded.begin(), Recorded.end(), Both), 2);
    EXPECT_EQ(std::count(Recorded.begin(), Recorded.end(), Top), 1);
}

TEST_F(ConnectedCopperTest, DepthLimitStopsTwoLevelsOutWithoutARestart)
{
    std::vector<TTrack*> Chain;
    for (int I = 0; I < 6; ++I)
        Chain.push_back(Track(1, I * 10'000, 0, (I + 1) * 10'000, 0));
    FloodDepthLimitOn = true;
    FloodDepthLimit = 1;
    SelectConnectedCopperAtPoint(0, 0, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { Chain[0], Chain[1] }));
    EXPECT_TRUE(FloodOverflow);
    EXPECT_EQ(FloodDepth, 0);
    ClearSelectionFlags();
    FloodDepthLimitOn = false;
    SelectConnectedCopperAtPoint(0, 0, 1);
    EXPECT_EQ(Selection().size(), Chain.size());
}

TEST_F(ConnectedCopperTest, VisitsDepthFirstInTheSearchOrder)
{
    // From A two branches leave, B and C, each with a continuation (D and E) that touches only it.
    TTrack* A = Track(1, 0, 0, 100'000, 0);
    TTrack* B = Track(1, 50'000, 0, 50'000, 100'000);
    TTrack* C = Track(1, 80'000, 0, 80'000, -100'000);
    TTrack* D = Track(1, 50'000, 100'000, 150'000, 100'000);
    TTrack* E = Track(1, 80'000, -100'000, 180'000, -100'000);
    for (bool Indexed : { false, true }) {
        ClearSelectionFlags();
        Recorded.clear();
        if (Indexed) {
            ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
        }
        ZeroClearanceRules();
        SelectConnectedCopperAtPoint(0, 0, 1);
        ASSERT_EQ(Recorded.size(), 5u);
        EXPECT_EQ(Recorded[0], A);
        // Each branch is followed to its end before the other branch is taken.
        const bool BFirst = Recorded[1] == B;
        EXPECT_EQ(Recorded[1], BFirst ? B : C);
        EXPECT_EQ(Recorded[2], BFirst ? D : E);
        EXPECT_EQ(Recorded[3], BFirst ? C : B);
        EXPECT_EQ(Recorded[4], BFirst ? E : D);
        FreeSpatialIndex();
    }
}

TEST_F(ConnectedCopperTest, SameSelectionWithAndWithoutTheIndexOnRandomBoards)
{
    for (std::uint32_t Seed : { 21u, 22u }) {
        DenseBoard(Seed, 1'000);
        // Starts on the copper layers, which the index holds.
        std::vector<TPad*> Starts;
        ForEachPad([&](TPad* P) {
            if ((IsSignalLayer(P->Layer) || P->Layer == MultiLayer) && !IsPadVirtual(P) && Starts.size() < 8)
                Starts.push_back(P);
        });
        ASSERT_FALSE(Starts.empty());
        std::size_t Largest = 0;
        // Pads that stop the trace make the result depend on which candidate a level meets first, and
        // the index and the lists meet them in different orders; the two agree when pads pass.
        PassThroughPads = true;
        {
            for (TPad* Start : Starts) {
                ClearSelectionFlags();
                SelectConnectedCopperFromPad(Start);
                const auto Plain = Selection();
                ClearSelectionFlags();
                ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
                ZeroClearanceRules();
                SelectConnectedCopperFromPad(Start);
                const auto Indexed = Selection();
                FreeSpatialIndex();
                ASSERT_EQ(Plain, Indexed) << "seed " << Seed << " pad at " << Start->X << "," << Start->Y;
                Largest = std::max(Largest, Plain.size());
            }
        }
        EXPECT_GT(Largest, 5u) << "the board is packed too loosely to tell";
        DisposeBoard(Board);
        Board = NewBoard();
    }
}

std::vector<TSpatialNode*> Accepted;
std::vector<std::int32_t> SeenStates;

TEST_F(ConnectedCopperTest, AcceptHookSeesEveryLeafReachedWithItsOwnState)
{
    TTrack* A = Track(1, 0, 0, 100'000, 0);
    TTrack* B = Track(1, 100'000, 0, 200'000, 0);
    TPad* P = Pad(200'000, 0);
    Accepted.clear();
    SeenStates.clear();
    AcceptHook = [](TSpatialNode* Leaf, TFloodHookState& State) {
        Accepted.push_back(Leaf);
        SeenStates.push_back(State.Words[0]);
        ++State.Words[0];
    };
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
    ZeroClearanceRules();
    SelectConnectedCopperAtPoint(0, 0, 1);
    std::set<const TPrimitive*> Leaves;
    for (TSpatialNode* Leaf : Accepted)
        Leaves.insert(Leaf->Prim);
    EXPECT_EQ(Leaves, (std::set<const TPrimitive*> { A, B, P }));
    EXPECT_EQ(Accepted.size(), 3u);
    // Down the chain each candidate sees what the one it was reached from left; once a candidate is
    // done its level puts the state back, so the trace ends with the state it started with.
    EXPECT_EQ(SeenStates, (std::vector<std::int32_t> { 0, 1, 2 }));
    EXPECT_EQ(HookState.Words[0], 0);
}

TEST_F(ConnectedCopperTest, BlindViasJoinOnlyTheirTwoLayers)
{
    TVia* V = Via(0, 0);
    V->LayerPair = 1; // layers 1 and 2
    TTrack* L1 = Track(1, -50'000, 0, 0, 0);
    TTrack* L2 = Track(2, 0, 0, 50'000, 0);
    TTrack* L3 = Track(3, 0, 0, 0, 50'000);
    SelectConnectedCopperAtPoint(-50'000, 0, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { V, L1, L2 }));
    EXPECT_FALSE(IsPrimitiveSelected(L3));
}

TEST_F(ConnectedCopperTest, RouterListsAndConnectionModeNarrowTheCandidates)
{
    TNet* N = Net("N");
    TComponent* C = Part("U1", { { "1", 500'000, 500'000 }, { "2", 600'000, 500'000 } });
    TConnection* Mine = Connect(N, Node(N, C, PadOf(C, "1")), Node(N, C, PadOf(C, "2")));
    TTrack* Routed = Track(1, 0, 0, 100'000, 0);
    TTrack* Foreign = Track(1, 100'000, 0, 100'000, 100'000);
    TTrack* Listed = Track(1, 100'000, 0, 200'000, 0);
    Routed->RouteConnection = Listed->RouteConnection = Mine;
    // Only the copper of the connection being followed.
    SetCurrentConnection(Mine);
    AnyNetMode = false;
    SelectConnectedCopperAtPoint(0, 0, 1);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { Routed, Listed }));
    // The router's own track list in place of the board's tracks.
    ClearSelectionFlags();
    AnyNetMode = true;
    TTrack* List = nullptr;
    TTrack* Copy = AddTrackToList(*Routed, List);
    FloodUsesLists = true;
    FloodTrackList = List;
    SelectConnectedCopperAtPoint(0, 0, 1);
    FloodUsesLists = false;
    FloodTrackList = nullptr;
    EXPECT_TRUE(IsPrimitiveSelected(Copy));
    EXPECT_FALSE(IsPrimitiveSelected(Routed));
    EXPECT_FALSE(IsPrimitiveSelected(Foreign));
    FreeTrack(Copy);
}

TEST_F(ConnectedCopperTest, ExpansionFloodsOnceFromEverySelectedPrimitive)
{
    TTrack* A = Track(1, 0, 0, 100'000, 0);
    TTrack* B = Track(1, 100'000, 0, 200'000, 0);
    TTrack* C = Track(1, 200'000, 0, 300'000, 0);
    SelectPrimitive(A);
    ZeroClearanceRules();
    FloodFoundAny = false;
    ExpandSelectedCopper();
    EXPECT_TRUE(FloodFoundAny);
    EXPECT_EQ(Selection(), (std::set<const TPrimitive*> { A, B, C }));
    EXPECT_TRUE(TestStatusBits(A, ps_ClearanceChecked));
    // The next round expands what the first one selected, and reaches nothing new.
    FloodFoundAny = false;
    ExpandSelectedCopper();
    EXPECT_FALSE(FloodFoundAny);
    for (TTrack* T : { A, B, C })
        EXPECT_TRUE(TestStatusBits(T, ps_ClearanceChecked));
}

TEST_F(ConnectedCopperTest, PlaneRegionNetOfTheInnermostPolygon)
{
    TNet* Outer = Net("OUTER");
    TNet* Inner = Net("INNER");
    Plane(24, { { 0, 0 }, { 1'000'000, 0 }, { 1'000'000, 1'000'000 }, { 0, 1'000'000 } })->Net = Outer;
    Plane(24, { { 400'000, 400'000 }, { 600'000, 400'000 }, { 600'000, 600'000 }, { 400'000, 600'000 } })->Net = Inner;
    EXPECT_EQ(GetPlaneRegionNet(100'000, 100'000, 4), Outer);
    EXPECT_EQ(CurrentPlaneLayer, 24);
    EXPECT_EQ(GetPlaneRegionNet(500'000, 500'000, 5), Inner);
    EXPECT_EQ(GetPlaneRegionNet(500'000, 500'000, 1), nullptr);
    EXPECT_EQ(GetPlaneRegionNet(500'000, 500'000, 6), nullptr);
    EXPECT_EQ(GetPlaneRegionNet(2'000'000, 500'000, 4), nullptr);
}

int Shown = 0, Hidden = 0;

TEST_F(ConnectedCopperTest, DeselectAllRedrawsOnlyWhatWasSelected)
{
    Shown = Hidden = 0;
    RedrawHooks.ShowTrack = [](TTrack*) { ++Shown; };
    RedrawHooks.HideTrack = [](TTrack*) { ++Hidden; };
    RedrawHooks.ShowPad = [](TPad*) { ++Shown; };
    RedrawHooks.HidePad = [](TPad*) { ++Hidden; };
    TTrack* A = Track(1, 0, 0, 1'000, 0);
    Track(1, 0, 5'000, 1'000, 5'000);
    TComponent* C = Part("U1", { { "1", 50'000, 50'000 }, { "2", 60'000, 50'000 } });
    SelectPrimitive(A);
    SelectPrimitive(PadOf(C, "2"));
    SelectPrimitive(C);
    SelectPrimitive(C->DesignatorString);
    FloodDepth = 3;
    DeselectAll();
    EXPECT_EQ(Shown, 2);
    EXPECT_EQ(Hidden, 2);
    EXPECT_EQ(FloodDepth, 0);
    EXPECT_TRUE(Selection().empty());
    EXPECT_FALSE(IsPrimitiveSelected(C));
    EXPECT_FALSE(IsPrimitiveSelected(C->DesignatorString));
}

TEST_F(ConnectedCopperTest, NetToggleAndStatusWalks)
{
    TNet* N = Net("N");
    TTrack* Mine = Track(1, 0, 0, 1'000, 0, 1'000, N);
    TTrack* Other = Track(1, 0, 5'000, 1'000, 5'000);
    TTrack* Hidden = Track(2, 0, 9'000, 1'000, 9'000, 1'000, N);
    SetLayerVisible(2, false);
    SkipHiddenPrimitives = true;
    ToggleNetPrimitives(N);
    SkipHiddenPrimitives = false;
    EXPECT_TRUE(IsPrimitiveSelected(Mine));
    EXPECT_FALSE(IsPrimitiveSelected(Other));
    EXPECT_FALSE(IsPrimitiveSelected(Hidden));
    EXPECT_EQ(CurrentNet, nullptr);
    ToggleNetPrimitives(N);
    EXPECT_FALSE(IsPrimitiveSelected(Mine));
    EXPECT_TRUE(IsPrimitiveSelected(Hidden));

    for (TTrack* T : { Mine, Other })
        SetStatusBits(T, ps_Visited | ps_ClearanceChecked), T->Index = 9;
    ClearAllVisitedFlags();
    ClearPrimitiveIndexes();
    ClearExpandedMarks();
    for (TTrack* T : { Mine, Other }) {
        EXPECT_FALSE(TestStatusBits(T, ps_Visited | ps_ClearanceChecked));
        EXPECT_EQ(T->Index, 0);
    }
}

TEST_F(ConnectedCopperTest, AssignNetModeGivesTheCurrentNetAndDropsForeignRoutes)
{
    TNet* N = Net("N");
    TNet* M = Net("M");
    TComponent* C = Part("U1", { { "1", 200'000, 0 } });
    TPad* Owned = PadOf(C, "1");
    Owned->Net = M;
    TTrack* T = Track(1, 0, 0, 200'000, 0);
    TConnection* Foreign = Connect(M, Node(M, C, Owned), Node(M, C, Owned));
    T->RouteConnection = Foreign;
    SetCurrentNet(N);
    SetNetAssignMode();
    SelectConnectedCopperAtPoint(0, 0, 1);
    ClearNetAssignMode();
    EXPECT_EQ(T->Net, N);
    EXPECT_EQ(T->RouteConnection, nullptr);
    // A pad keeps a net it already has.
    EXPECT_EQ(Owned->Net, M);
    EXPECT_TRUE(IsPrimitiveSelected(Owned));
}

} // namespace
