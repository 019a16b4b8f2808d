// Drag End, Break Track, Re-Route and Un-Route through the frame: which half keeps which end, a
// component's halves, Re-Route's corners, an end shared by several tracks and a via, the Shift+Ctrl
// click, and the connection end that Un-Route gives back; Esc and Undo give the board back.
#include "tests/edit/move_fixture.h"

#include "edit/track_reshape.h"
#include "model/status_word.h"
#include "resources/command_ids.h"
#include "tests/support/board_invariants.h"

namespace {

class TrackReshapeTest : public MoveFrameTest {
protected:
    std::vector<TTrack*> Tracks()
    {
        std::vector<TTrack*> All;
        ForEachTrack([&](TTrack* T) { All.push_back(T); });
        return All;
    }
    TTrack* TrackWithEnd(TCoord X, TCoord Y, TTrack* Not = nullptr)
    {
        for (TTrack* T : Tracks())
            if (T != Not && ((T->X1 == X && T->Y1 == Y) || (T->X2 == X && T->Y2 == Y)))
                return T;
        return nullptr;
    }
};

TEST_F(TrackReshapeTest, ABreakHalfwayGivesEnd2ToTheNewTrackAndUndoMakesItWholeAgain)
{
    TTrack* T = Track(10'000'000, 10'000'000, 20'000'000, 10'000'000);
    const std::string Before = DumpBoard();
    PickAndDrag(49, 15'000'000, 10'000'000, 15'000'000, 12'000'000, false);
    EXPECT_EQ(DumpBoard(), Before);

    PickAndDrag(49, 15'000'000, 10'000'000, 15'000'000, 12'000'000, true);
    ASSERT_EQ(Tracks().size(), 2u);
    EXPECT_EQ(T->X1, 10'000'000);
    EXPECT_EQ(T->X2, 15'000'000);
    EXPECT_EQ(T->Y2, 12'000'000);
    TTrack* New = TrackWithEnd(20'000'000, 10'000'000);
    ASSERT_NE(New, nullptr);
    EXPECT_NE(New, T);
    EXPECT_EQ(New->X1, 15'000'000);
    EXPECT_EQ(New->Y1, 12'000'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Break Track");
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(TrackReshapeTest, BreakingAComponentsTrackLeavesBothHalvesItsOwn)
{
    TComponent C;
    C.RefX = 10'000'000, C.RefY = 10'000'000, C.Pattern = "PAT";
    TComponent* Owner = AddComponent(C);
    Owner->PrimitivesLocked = 0;
    TTrack R;
    R.X1 = 10'000'000, R.Y1 = 10'000'000, R.X2 = 20'000'000, R.Y2 = 10'000'000, R.Width = 100'000;
    R.Layer = TopLayer, R.Component = Owner;
    TTrack* T = NewTrack(R);
    InsertComponentTrack(T, Owner);
    UpdateComponentExtents(Owner);
    const std::string Before = DumpBoard();
    // Accepted without moving: two collinear halves that meet at the cursor.
    PickAndDrag(49, 14'000'000, 10'000'000, 14'000'000, 10'000'000, true);
    int Owned = 0;
    for (TTrack* P = Owner->TrackList; P; P = static_cast<TTrack*>(P->Next)) {
        ++Owned;
        EXPECT_EQ(P->Component, Owner);
        EXPECT_EQ(P->Y1, 10'000'000);
        EXPECT_EQ(P->Y2, 10'000'000);
        EXPECT_TRUE(P->X1 == 14'000'000 || P->X2 == 14'000'000);
    }
    EXPECT_EQ(Owned, 2);
    EXPECT_TRUE(Tracks().empty());
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(TrackReshapeTest, ReRouteLaysACornerAtEveryClickAndEscUndoesOnlyTheLastBreak)
{
    Track(10'000'000, 10'000'000, 30'000'000, 10'000'000);
    const std::string Before = DumpBoard();
    PostCommand(253);
    Click(12'000'000, 10'000'000);
    const std::vector<std::pair<TCoord, TCoord>> Corners
        = { { 12'000'000, 14'000'000 }, { 18'000'000, 14'000'000 }, { 22'000'000, 12'000'000 } };
    for (auto [X, Y] : Corners)
        Click(X, Y);
    MoveTo(26'000'000, 20'000'000);
    Cancel(); // the fourth break
    Cancel(); // the pick
    Pump();
    EXPECT_EQ(Tracks().size(), 4u);
    for (auto [X, Y] : Corners) {
        SCOPED_TRACE(std::to_string(X) + "," + std::to_string(Y));
        TTrack* A = TrackWithEnd(X, Y);
        ASSERT_NE(A, nullptr);
        EXPECT_NE(TrackWithEnd(X, Y, A), nullptr);
    }
    // The record keeps the last accepted segment, from the last corner to the far end.
    EXPECT_NE(TrackWithEnd(30'000'000, 10'000'000), nullptr);
    EXPECT_EQ(TrackWithEnd(26'000'000, 20'000'000), nullptr);
    // Three breaks, and the cancelled fourth that took the track out and put it back.
    for (std::size_t I = 0; I <= Corners.size(); ++I)
        Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(TrackReshapeTest, DragEndTakesEveryTrackAndTheViaAtTheEnd)
{
    const TCoord X = 20'000'000, Y = 10'000'000;
    TTrack* Dragged = Track(10'000'000, Y, X, Y);
    TTrack* Up = Track(X, Y, X, 20'000'000);
    TTrack* Right = Track(X, Y, 30'000'000, Y, BottomLayer);
    TVia* V = Via(X, Y);
    const std::string Before = DumpBoard();
    // Picked nearer end 2: that end moves, with everything ending there.
    PickAndDrag(184, 17'000'000, Y, 17'000'000, 14'000'000, false);
    EXPECT_EQ(DumpBoard(), Before);
    PickAndDrag(184, 17'000'000, Y, 17'000'000, 14'000'000, true);
    EXPECT_EQ(Dragged->X1, 10'000'000);
    EXPECT_EQ(Dragged->X2, X - 3'000'000);
    EXPECT_EQ(Dragged->Y2, 14'000'000);
    EXPECT_EQ(Up->Y1, 14'000'000);
    EXPECT_EQ(Up->Y2, 20'000'000);
    EXPECT_EQ(Right->X1, X - 3'000'000);
    EXPECT_EQ(V->X, X - 3'000'000);
    EXPECT_EQ(V->Y, 14'000'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Drag End");
    Undo();
    EXPECT_EQ(DumpBoard(), Before);

    // The at-cursor form, from the mouse on end 1.
    PostAtMouse(185, 11'000'000, Y);
    MoveTo(11'000'000, 8'000'000);
    Click(11'000'000, 8'000'000);
    Pump();
    EXPECT_EQ(Dragged->X1, 11'000'000);
    EXPECT_EQ(Dragged->Y1, 8'000'000);
}

TEST_F(TrackReshapeTest, ShiftCtrlClickAndTheAtCursorFormsBreakTheTrackThere)
{
    TTrack* T = Track(10'000'000, 10'000'000, 20'000'000, 10'000'000);
    Click(13'000'000, 10'000'000, MK_SHIFT | MK_CONTROL);
    MoveTo(13'000'000, 12'000'000);
    Click(13'000'000, 12'000'000);
    Pump();
    // The cursor was nearer end 1: the record keeps end 2.
    EXPECT_EQ(Tracks().size(), 2u);
    EXPECT_EQ(T->X1, 13'000'000);
    EXPECT_EQ(T->Y1, 12'000'000);
    EXPECT_EQ(T->X2, 20'000'000);

    // 48 and 252 act at the last pick point: here the accepted corner.
    const std::size_t Count = Tracks().size();
    PostCommand(48);
    MoveTo(16'000'000, 14'000'000);
    Click(16'000'000, 14'000'000);
    Pump();
    EXPECT_EQ(Tracks().size(), Count + 1);

    const int Beeps = GetBeepCount();
    LastPickX = 40'000'000, LastPickY = 30'000'000;
    PostCommand(252);
    Pump();
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
}

class UnrouteTest : public TrackReshapeTest {
protected:
    void SetUp() override
    {
        TrackReshapeTest::SetUp();
        Net = AddNet();
        Net->Name = "N1";
        P1 = NetPad(10'000'000, 10'000'000, "1");
        P2 = NetPad(30'000'000, 10'000'000, "2");
        C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = Node(P1);
        C->Node2 = Node(P2);
        C->Flags = cf_Shown;
    }
    TPad* NetPad(TCoord X, TCoord Y, const std::string& Designator)
    {
        TPad* P = Pad(X, Y, TopLayer);
        P->Designator = Designator;
        P->Net = Net;
        return P;
    }
    TNode* Node(TPad* P)
    {
        TNode* N = AddNodeToList(Net->NodeList);
        N->Pad = P;
        return N;
    }
    TTrack* Routed(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer = TopLayer)
    {
        TTrack* T = Track(X1, Y1, X2, Y2, Layer);
        T->Net = Net;
        T->RouteConnection = C;
        return T;
    }
    TNet* Net = nullptr;
    TPad *P1 = nullptr, *P2 = nullptr;
    TConnection* C = nullptr;
};

TEST_F(UnrouteTest, ATrackWithoutConnectionOrWithTheConnectionBrokenElsewhereStays)
{
    Track(5'000'000, 20'000'000, 15'000'000, 20'000'000);
    TTrack* Far = Routed(15'000'000, 10'000'000, 20'000'000, 10'000'000);
    // A virtual end elsewhere: the connection is broken somewhere else.
    MoveConnectionEnd(25'000'000, 10'000'000, TopLayer, Net, C, false);
    const std::string Before = DumpBoard();
    PostCommand(536);
    Click(10'000'000, 20'000'000);
    Click(17'000'000, 10'000'000);
    Cancel();
    Pump();
    EXPECT_TRUE(Saw("No Connection Information in Track"));
    EXPECT_TRUE(Saw("The Connection is Already Broken Elsewhere"));
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_EQ(Far->RouteConnection, C);
}

TEST_F(UnrouteTest, TheLastTrackGivesTheRatsnestEndBackAndTakesItsViaAlong)
{
    // Partly routed: from P2 along the bottom layer to a via and a virtual end at (20M, 10M).
    Routed(30'000'000, 10'000'000, 25'000'000, 10'000'000, BottomLayer);
    TTrack* Last = Routed(25'000'000, 10'000'000, 20'000'000, 10'000'000, BottomLayer);
    TVia* V = Via(20'000'000, 10'000'000);
    V->RouteConnection = C;
    V->Net = Net;
    MoveConnectionEnd(20'000'000, 10'000'000, TopLayer, Net, C, false);
    TPad* Virtual = C->Node2->Pad;
    ASSERT_TRUE(IsPadVirtual(Virtual));
    const std::string Before = DumpBoard();
    PostCommand(536);
    Click(22'000'000, 10'000'000);
    Cancel();
    Pump();
    EXPECT_EQ(Virtual->X, 25'000'000);
    EXPECT_EQ(Virtual->Layer, BottomLayer);
    EXPECT_EQ(C->Node2->Pad, Virtual);
    bool ViaLeft = false, LastLeft = false;
    ForEachVia([&](TVia* Each) { ViaLeft |= Each == V; });
    ForEachTrack([&](TTrack* Each) { LastLeft |= Each == Last; });
    EXPECT_FALSE(ViaLeft);
    EXPECT_FALSE(LastLeft);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Unroute Tracks");
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(UnrouteTest, AMiddleTrackOfARoutedConnectionTakesBothEndsAndUndoGivesThemBack)
{
    Routed(10'000'000, 10'000'000, 18'000'000, 10'000'000);
    TTrack* Middle = Routed(18'000'000, 10'000'000, 24'000'000, 10'000'000);
    Routed(24'000'000, 10'000'000, 30'000'000, 10'000'000);
    C->Flags = cf_Routed;
    TNode* Node1 = C->Node1;
    TNode* Node2 = C->Node2;
    const std::string Before = DumpBoard();
    PostCommand(536);
    Click(21'000'000, 10'000'000);
    Cancel();
    Pump();
    // The ratsnest now runs across the gap the track leaves, between two virtual ends.
    ASSERT_TRUE(IsPadVirtual(C->Node1->Pad));
    ASSERT_TRUE(IsPadVirtual(C->Node2->Pad));
    EXPECT_EQ(C->Node1->Pad->X, 18'000'000);
    EXPECT_EQ(C->Node2->Pad->X, 24'000'000);
    EXPECT_FALSE(IsConnectionRouted(C));
    EXPECT_TRUE(IsConnectionShown(C));
    bool MiddleLeft = false;
    ForEachTrack([&](TTrack* Each) { MiddleLeft |= Each == Middle; });
    EXPECT_FALSE(MiddleLeft);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_EQ(C->Node1, Node1);
    EXPECT_EQ(C->Node2, Node2);
    EXPECT_TRUE(IsConnectionRouted(C));
}

// A track may be left on another net than its connection (a pin swap moves the pads, not the copper):
// the ends the connection gets back join the net that holds it.
TEST_F(UnrouteTest, TheNewEndsJoinTheConnectionsNetWhateverTheTracksNet)
{
    TNet* Other = AddNet();
    Other->Name = "N2";
    Routed(10'000'000, 10'000'000, 18'000'000, 10'000'000);
    TTrack* Middle = Routed(18'000'000, 10'000'000, 24'000'000, 10'000'000);
    Routed(24'000'000, 10'000'000, 30'000'000, 10'000'000);
    Middle->Net = Other;
    C->Flags = cf_Routed;
    const std::string Before = DumpBoard();
    PostCommand(536);
    Click(21'000'000, 10'000'000);
    Cancel();
    Pump();
    ASSERT_TRUE(IsPadVirtual(C->Node1->Pad));
    ASSERT_TRUE(IsPadVirtual(C->Node2->Pad));
    for (TNode* End : { C->Node1, C->Node2 }) {
        bool InNet = false;
        for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
            InNet |= N == End;
        EXPECT_TRUE(InNet);
        EXPECT_EQ(End->Pad->Net, Net);
    }
    EXPECT_EQ(Other->NodeList, nullptr);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

// A routed connection may show its line as well: Undo gives it back shown.
TEST_F(UnrouteTest, UndoGivesARoutedConnectionItsShownLineBack)
{
    Routed(10'000'000, 10'000'000, 18'000'000, 10'000'000);
    Routed(18'000'000, 10'000'000, 24'000'000, 10'000'000);
    Routed(24'000'000, 10'000'000, 30'000'000, 10'000'000);
    C->Flags = cf_Routed | cf_Shown;
    const std::string Before = DumpBoard();
    PostCommand(536);
    Click(21'000'000, 10'000'000);
    Cancel();
    Pump();
    ASSERT_FALSE(IsConnectionRouted(C));
    Undo();
    EXPECT_EQ(int(C->Flags), int(cf_Routed | cf_Shown));
    EXPECT_EQ(DumpBoard(), Before);
}

// The ends Un-Route Track gives a connection are records of the board: Undo takes them off and Redo puts
// them back in the net, wherever the steps between left the net's list.
TEST_F(UnrouteTest, RedoPutsTheNewEndsBackInTheNet)
{
    Routed(10'000'000, 10'000'000, 18'000'000, 10'000'000);
    Routed(18'000'000, 10'000'000, 24'000'000, 10'000'000);
    Routed(24'000'000, 10'000'000, 30'000'000, 10'000'000);
    C->Flags = cf_Routed;
    const std::string Before = DumpBoard();
    const auto EndsInNet = [this] {
        int In = 0;
        for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
            In += (N == C->Node1) + (N == C->Node2);
        return In;
    };
    const auto Nodes = [this] { return CountList(Net->NodeList); };
    PostCommand(536);
    Click(21'000'000, 10'000'000);
    Cancel();
    Pump();
    ASSERT_TRUE(IsPadVirtual(C->Node1->Pad));
    const std::string After = DumpBoard();
    EXPECT_EQ(Nodes(), 4);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_EQ(Nodes(), 2) << "the new ends left with the undo";
    PostCommand(98);
    Pump();
    EXPECT_EQ(EndsInNet(), 2);
    EXPECT_EQ(Nodes(), 4);
    EXPECT_EQ(DumpBoard(), After);
    Undo();
    EXPECT_EQ(Nodes(), 2);
}

// Un-Route Net and Un-Route All take the free pads of a net, among them the virtual ends an Un-Route Track
// left, and then the connections' virtual ends: each end goes once, so Undo links it back once (twice made
// its pad list a cycle) and the journal frees it once.
TEST_F(UnrouteTest, UnroutingANetTakesTheEndsAnUnrouteTrackLeftOnceAndUndoGivesThemBack)
{
    // The connection runs between a component's pins, so that the virtual ends are the only free pads.
    TComponent Part;
    Part.RefX = 10'000'000, Part.RefY = 10'000'000, Part.Pattern = "PAT";
    TComponent* Owner = AddComponent(Part);
    for (TNode* End : { C->Node1, C->Node2 }) {
        TPad* Free = End->Pad;
        UnlinkPad(Free);
        InsertComponentPad(Free, Owner);
        End->Component = Owner;
    }
    UpdateComponentExtents(Owner);
    const auto FreePads = [] {
        int Count = 0;
        ForEachPad([&](TPad*) { ++Count; });
        return Count;
    };
    const auto Sound = [] { return DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)); };
    TNode* Node1 = C->Node1;
    TNode* Node2 = C->Node2;
    const std::string Unrouted = DumpBoard();
    Routed(10'000'000, 10'000'000, 18'000'000, 10'000'000);
    Routed(18'000'000, 10'000'000, 24'000'000, 10'000'000);
    Routed(24'000'000, 10'000'000, 30'000'000, 10'000'000);
    C->Flags = cf_Routed;
    const std::string Before = DumpBoard();
    for (const bool WholeBoard : { false, true }) {
        SCOPED_TRACE(WholeBoard ? "Un-Route All" : "Un-Route Net");
        PostCommand(536);
        Click(21'000'000, 10'000'000);
        Cancel();
        Pump();
        ASSERT_TRUE(IsPadVirtual(C->Node1->Pad));
        ASSERT_TRUE(IsPadVirtual(C->Node2->Pad));
        ASSERT_EQ(FreePads(), 2);
        const std::string Broken = DumpBoard();

        PostCommand(WholeBoard ? Cmd::AutoUnRouteAll : Cmd::AutoUnRouteNet);
        if (!WholeBoard) {
            Click(14'000'000, 10'000'000);
            Cancel();
        }
        Pump();
        EXPECT_EQ(Tracks().size(), 0u);
        EXPECT_EQ(C->Node1, Node1);
        EXPECT_EQ(C->Node2, Node2);
        EXPECT_EQ(CountList(Net->NodeList), 2);
        EXPECT_EQ(FreePads(), 0);
        EXPECT_EQ(Sound(), "");
        const std::string After = DumpBoard();
        EXPECT_EQ(After, Unrouted);

        Undo();
        // A pad linked in twice makes its list endless for the dump.
        ASSERT_EQ(Sound(), "");
        EXPECT_EQ(DumpBoard(), Broken);
        Undo();
        EXPECT_EQ(DumpBoard(), Before);
        for (int I = 0; I < 2; ++I) {
            PostCommand(98);
            Pump();
        }
        EXPECT_EQ(Sound(), "");
        EXPECT_EQ(DumpBoard(), After);
        Undo();
        Undo();
        ASSERT_EQ(DumpBoard(), Before);
    }
}

// Un-Route Net and Un-Route All show every line of what they un-route, also the lines of connections that
// were unrouted and hidden already: Undo hides those again.
TEST_F(UnrouteTest, UndoOfUnroutingHidesAgainTheLinesThatWereHidden)
{
    TPad* P3 = NetPad(30'000'000, 20'000'000, "3");
    TConnection* Hidden = AddConnectionToList(Net->ConnectionList);
    Hidden->Node1 = C->Node2;
    Hidden->Node2 = Node(P3);
    Hidden->Flags = 0;
    Routed(10'000'000, 10'000'000, 30'000'000, 10'000'000);
    C->Flags = cf_Routed;
    const std::string Before = DumpBoard();
    for (const bool WholeBoard : { false, true }) {
        SCOPED_TRACE(WholeBoard ? "Un-Route All" : "Un-Route Net");
        PostCommand(WholeBoard ? Cmd::AutoUnRouteAll : Cmd::AutoUnRouteNet);
        if (!WholeBoard) {
            Click(20'000'000, 10'000'000);
            Cancel();
        }
        Pump();
        ASSERT_FALSE(IsConnectionRouted(C));
        EXPECT_NE(Hidden->Flags & cf_Shown, 0);
        const std::string After = DumpBoard();
        Undo();
        EXPECT_EQ(int(Hidden->Flags), 0);
        EXPECT_EQ(int(C->Flags), int(cf_Routed));
        EXPECT_EQ(DumpBoard(), Before);
        PostCommand(98);
        Pump();
        EXPECT_EQ(DumpBoard(), After);
        Undo();
        ASSERT_EQ(DumpBoard(), Before);
    }
}

} // namespace
