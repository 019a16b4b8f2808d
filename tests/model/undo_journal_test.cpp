// The undo journal's groups, the recorders' conditions and values, the redo fold and the ownership of
// the records the journal keeps unlinked (the leak checker of this binary sees every one left).
#include <gtest/gtest.h>

#include "model/back_steps.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "tests/model/model_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the undo journal against a live board and reads its records directly. A test opens a group,
// calls recorders or edits of the model, then inspects the head of CurrentBoard->UndoList, which
// is the newest group; within a group the changes stand in the order they were recorded. The redo
// journal is a second list on the same board, and where a test needs a group there it moves it by
// hand instead of running Undo. The board, both lists, RecordingSwitch and the editing transform
// are shared state outside the fixture, so what one step leaves in them decides what the next one
// records.
class UndoJournal : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_NE(OpenBoard(), nullptr);
    }
    void TearDown() override
    {
        // Both lists go before the base teardown, while the fixture's Track, Pad and Net, whose
        // addresses changes may hold, still exist. The switch is reset here too, because a test
        // may end with it on.
        ClearUndoList();
        ClearRedoList();
        RecordingSwitch = false;
        ModelTest::TearDown();
    }
    // Needs a head group that already holds a change: a group without any can have a null Changes
    // block, and nothing is checked here. Callers assert the count or the recorder's result first
    // where that is in doubt.
    TUndoChange& Newest() { return CurrentBoard->UndoList->Changes->Changes.back(); }
    static std::vector<std::string> UndoNames()
    {
        // Names come out newest first, so the expected lists read backwards in time.
        std::vector<std::string> Names;
        for (TUndoGroup* G = CurrentBoard->UndoList; G; G = G->Next)
            Names.push_back(G->Name);
        return Names;
    }
    // These three are never linked into the board. Tests record only moves and value changes on
    // them, never their insertion or deletion, since a deletion would hand them to the journal to
    // free.
    TTrack Track;
    TPad Pad;
    TNet Net;
};

TEST_F(UndoJournal, GroupsAreNamedReusedWhenEmptyAndCutToFortyCharacters)
{
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_FALSE(RecordMove(uo_Track, &Track, 1, 0, 0, 0)) << "no group open: nothing recorded";
    BeginUndoGroup("Move Track");
    // This name has 42 characters and is cut to 40. "Move Track" took no change, as the move above
    // came before it was opened, so its group is renamed rather than kept below a second one.
    BeginUndoGroup(std::string(41, 'a') + "b");
    EXPECT_EQ(UndoNames(), (std::vector<std::string> { std::string(40, 'a') }));
    EXPECT_FALSE(IsUndoListEmpty()) << "an empty group still counts";
    EXPECT_TRUE(RecordMove(uo_Track, &Track, 1, 0, 0, 0));
    // The head now holds a move, so this time a new group goes in front of it.
    BeginUndoGroup("Place Via");
    EXPECT_EQ(UndoNames(), (std::vector<std::string> { "Place Via", std::string(40, 'a') }));
}

struct TRecorderCase {
    const char* Name;
    std::function<bool(TTrack&, TPad&, TNet&)> Record;
    bool Recorded;
    TUndoChangeKind Kind;
    // The first argument minus the second, as expected in DX; it is not read when Recorded is
    // false. The first-point case is the exception: its DX is not compared, and its DY is checked
    // against 8 in the loop.
    std::int32_t Delta;
};

TEST_F(UndoJournal, RecordersKeepTheirValuesAndSkipWhatDidNotChange)
{
    // Worked deltas: the move 5, 8 gives -3, and INT32_MIN - 1 wraps to INT32_MAX instead of being
    // refused. Priority 0xFF is read as a signed byte, -1, so minus 1 it gives -2. Change kinds
    // are shared between properties: a net's priority is stored as uc_HoleChanged and its colour
    // as uc_PlaneClearanceChanged, so the kind's name alone does not tell what changed.
    const std::vector<TRecorderCase> Cases {
        { "equal move", [](TTrack& T, TPad&, TNet&) { return RecordMove(uo_Track, &T, 5, 5, 7, 7); }, false, 0, 0 },
        { "move", [](TTrack& T, TPad&, TNet&) { return RecordMove(uo_Track, &T, 5, 8, 7, 7); }, true, uc_Moved, -3 },
        { "nil object", [](TTrack&, TPad&, TNet&) { return RecordInsertion(uo_Track, nullptr); }, false, 0, 0 },
        { "first point", [](TTrack& T, TPad&, TNet&) { return RecordFirstPointMove(uo_Track, &T, 0, 0, 9, 1); }, true,
            uc_FirstPointMoved, 0 },
        { "wrapping width", [](TTrack& T, TPad&, TNet&) { return RecordWidthChange(uo_Track, &T, INT32_MIN, 1); }, true,
            uc_WidthChanged, INT32_MAX },
        { "8-bit priority sign-extended",
            [](TTrack&, TPad&, TNet& N) { return RecordNetPriorityChange(uo_Net, &N, 0xFF, 1); }, true, uc_HoleChanged,
            -2 },
        { "font as top Y size", [](TTrack&, TPad& P, TNet&) { return RecordFontChange(uo_String, &P, 3, 1); }, true,
            uc_TopYSizeChanged, 2 },
        { "same layer", [](TTrack& T, TPad&, TNet&) { return RecordLayerChange(uo_Track, &T, 1, 1); }, false, 0, 0 },
        { "net colour", [](TTrack&, TPad&, TNet& N) { return RecordNetColorChange(uo_Net, &N, 10, 4); }, true,
            uc_PlaneClearanceChanged, 6 },
        { "net class", [](TTrack&, TPad&, TNet& N) { return RecordNetClassChange(uo_Net, &N, 1, 4); }, true,
            uc_ReliefEntriesChanged, -3 },
        { "selection unchanged",
            [](TTrack& T, TPad&, TNet&) { return RecordSelectionChange(uo_Track, &T, true, true); }, false, 0, 0 },
        { "deselected", [](TTrack& T, TPad&, TNet&) { return RecordSelectionChange(uo_Track, &T, false, true); }, true,
            uc_Deselected, 0 },
        { "lock toggled", [](TTrack& T, TPad&, TNet&) { return RecordLockToggle(&T, 0, 1); }, true, uc_FlagByteToggled,
            0 },
        { "end node",
            [](TTrack&, TPad&, TNet& N) { return RecordEndNodeChange(uo_Net, &N, nullptr, N.SourceNode, true); }, false,
            0, 0 },
        { "transform without object", [](TTrack&, TPad&, TNet&) { return RecordTransform(uo_Selection, nullptr); },
            true, uc_Transformed, 0 },
    };
    for (const TRecorderCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A case that records nothing leaves its group empty, and the next call reuses that group,
        // so each case starts from a count of zero.
        BeginUndoGroup(Case.Name);
        EXPECT_EQ(Case.Record(Track, Pad, Net), Case.Recorded);
        // Must stop the test on a mismatch, since Newest() would otherwise read a change that is
        // not there.
        ASSERT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), Case.Recorded ? 1u : 0u);
        if (!Case.Recorded)
            continue;
        EXPECT_EQ(Newest().ChangeKind, Case.Kind);
        // The first-point case passes Y values 9 and 1, hence 8; its X values are equal and would
        // show nothing.
        EXPECT_EQ(Case.Kind == uc_FirstPointMoved ? Newest().DY : Newest().DX,
            Case.Kind == uc_FirstPointMoved ? 8 : Case.Delta);
    }
}

TEST_F(UndoJournal, RotationWithOnlyTheMirrorChangedIsRecorded)
{
    BeginUndoGroup("Flip");
    // Equal angles alone do not make the recorder skip: the mirror pair differs, so the change is
    // kept with a zero angle and Mask 1. Only when both pairs are equal, as in the last call, is
    // nothing recorded.
    EXPECT_TRUE(RecordRotation(uo_Pad, &Pad, 90, 90, true, false));
    EXPECT_EQ(Newest().AngleDelta, 0);
    EXPECT_EQ(Newest().Mask, 1);
    EXPECT_FALSE(RecordRotation(uo_Pad, &Pad, 90, 90, true, true));
}

TEST_F(UndoJournal, TextChangeKeepsTheWholeText)
{
    BeginUndoGroup("Change String");
    // 254 characters in two different runs, so that a text cut short or pieced together wrongly
    // would not compare equal.
    const std::string Long = std::string(100, 'x') + std::string(154, 'y');
    ASSERT_TRUE(RecordTextChange(uo_String, &Pad, Long));
    ASSERT_TRUE(Newest().Payload);
    EXPECT_EQ(Newest().Payload->OldText, Long);
}

TEST_F(UndoJournal, TransformSnapshotTakesTheEditingTransform)
{
    SetTransformCenter(10, 20);
    SetTransformOffset(-3, 4);
    SetTransformRotation(30, true);
    SetTransformOrder(true);
    BeginUndoGroup("Rotate Selection");
    RecordTransform(uo_Selection, nullptr);
    const TTransform& T = Newest().Payload->Transform;
    EXPECT_EQ(T.CenterX, 10);
    EXPECT_EQ(T.CenterY, 20);
    EXPECT_EQ(T.OffsetX, -3);
    EXPECT_EQ(T.OffsetY, 4);
    EXPECT_EQ(T.Angle, 30);
    EXPECT_EQ(T.Mirror, 1);
    // The order was set to true, yet the snapshot holds 0 here: the setter's argument and
    // TranslateFirst do not have the same sense.
    EXPECT_EQ(T.TranslateFirst, 0);
    // The transform outlives the test and this fixture's TearDown does not touch it, so the order
    // is put back by hand.
    SetTransformOrder(false);
}

TEST_F(UndoJournal, InsertingAnOrderedTrackRecordsTheExchangeBeforeTheInsertion)
{
    TTrack R;
    // Both axes run downwards, 500 to 100 and 900 to 100, so ordering the ends needs an exchange
    // on each axis and the group gets two changes ahead of the insertion.
    R.X1 = 500, R.Y1 = 900, R.X2 = 100, R.Y2 = 100, R.Width = 10;
    TTrack* T = NewTrack(R);
    BeginUndoGroup("Place Track");
    ASSERT_TRUE(InsertOrderedTrackWithUndo(T));
    const auto& Changes = CurrentBoard->UndoList->Changes->Changes;
    ASSERT_EQ(Changes.size(), 3u);
    EXPECT_EQ(Changes[0].ChangeKind, uc_XSwapped);
    EXPECT_EQ(Changes[1].ChangeKind, uc_YSwapped);
    EXPECT_EQ(Changes[2].ChangeKind, uc_Inserted);
}

TEST_F(UndoJournal, RoutedStateIsRecordedOnlyWhileTheSwitchIsOn)
{
    // Never linked into a net and never recorded as inserted or deleted, so neither the board nor
    // the journal frees it; the test does so at the end.
    TConnection* Conn = NewConnection();
    BeginUndoGroup("Route");
    // With the switch off the edit itself still happens, as RoutedBy shows, but the open group
    // stays empty.
    MarkConnectionRoutedWithUndo(Conn, 1);
    EXPECT_TRUE(IsUndoGroupEmpty(CurrentBoard->UndoList));
    EXPECT_EQ(Conn->RoutedBy, 1);
    RecordingSwitch = true;
    MarkConnectionUnroutedWithUndo(Conn);
    RecordingSwitch = false;
    // The routed-by code before the flag, so that Undo sets it after the flag's replay has cleared it; the
    // flags first, since that replay would hide the connection, which was routed and shown.
    const auto& Changes = CurrentBoard->UndoList->Changes->Changes;
    ASSERT_EQ(Changes.size(), 3u);
    EXPECT_EQ(Changes[0].ChangeKind, uc_ConnectionFlagsSet);
    // DY carries the flags as they were before the call; in the next change it likewise carries
    // the earlier routed-by code, the 1 checked above.
    EXPECT_EQ(Changes[0].DY, cf_Routed | cf_Shown);
    EXPECT_EQ(Changes[1].ChangeKind, uc_RoutedByChanged);
    EXPECT_EQ(Changes[1].DX, 0);
    EXPECT_EQ(Changes[1].DY, 1);
    EXPECT_EQ(Newest().ChangeKind, uc_FlagsToggled);
    EXPECT_EQ(Newest().Mask, 1);
    FreeConnection(Conn);
}

// The redo journal as Undo leaves it: each group replayed once, its changes read the other way.
void UndoHeadByHand()
{
    // The undo list must not be empty. The group object itself moves to the head of the redo list,
    // so the group undone last is the first to be redone, and its block of changes is not touched.
    TUndoGroup* G = CurrentBoard->UndoList;
    CurrentBoard->UndoList = G->Next;
    // Toggled, not set: a group the fold put back as undone is already inverted, and undoing it
    // must make it read forwards again.
    G->Inverted = !G->Inverted;
    G->Next = CurrentBoard->RedoList;
    CurrentBoard->RedoList = G;
}

TEST_F(UndoJournal, FoldPutsUndoneGroupsAndTheirCopiesBackInOrderSharingTheirChanges)
{
    for (const char* Name : { "A", "B", "C" }) {
        BeginUndoGroup(Name);
        RecordMove(uo_Track, &Track, 1, 0, 0, 0);
    }
    UndoHeadByHand();
    UndoHeadByHand();
    BeginUndoGroup("D");
    // Two undos leave A in the undo list and B, C in the redo list. Opening D folds them in as
    // history: C and B as first done stay above A, then C undone, then B undone, then D. Read from
    // the newest that is D, B, C, C, B, A, with the inverted groups at places 1 and 2.
    EXPECT_EQ(UndoNames(), (std::vector<std::string> { "D", "B", "C", "C", "B", "A" }));
    EXPECT_TRUE(IsRedoListEmpty());
    std::vector<TUndoGroup*> G;
    for (TUndoGroup* P = CurrentBoard->UndoList; P; P = P->Next)
        G.push_back(P);
    EXPECT_TRUE(G[1]->Inverted && G[2]->Inverted);
    EXPECT_FALSE(G[3]->Inverted || G[4]->Inverted);
    // Compares the block pointers, not the contents: the undone group and its copy must hold the
    // very same block.
    EXPECT_EQ(G[1]->Changes, G[4]->Changes);
    EXPECT_EQ(G[2]->Changes, G[3]->Changes);
}

TEST_F(UndoJournal, RepeatedFoldsKeepOneCopyOfEveryChange)
{
    BeginUndoGroup("Move");
    for (int I = 0; I < 1000; ++I)
        RecordMove(uo_Track, &Track, I + 1, I, 0, 0);
    // A bare pointer used only for comparison; it stays valid because some group holds the block
    // throughout the loop.
    const TUndoChangeBlock* Block = CurrentBoard->UndoList->Changes.get();
    // Undo everything, start a command, again and again: each fold adds groups, never changes.
    for (int Round = 0; Round < 8; ++Round) {
        // Also moves the "Nothing" groups, which hold no changes. A fold puts back each undone
        // group with its copy, so the groups holding the block can double each round, from 1 to as
        // many as 256 after eight. With a copy of the 1000 changes in each, memory would grow
        // alike.
        while (CurrentBoard->UndoList)
            UndoHeadByHand();
        BeginUndoGroup("Nothing");
    }
    std::size_t Blocks = 0;
    for (TUndoGroup* G = CurrentBoard->UndoList; G; G = G->Next)
        if (G->Changes) {
            EXPECT_EQ(G->Changes.get(), Block);
            ++Blocks;
        }
    // Without this the loop would also pass if no group held a block; more than one shows that the
    // folds did make copies.
    EXPECT_GT(Blocks, 1u);
}

TEST_F(UndoJournal, RecordingIntoAReplayedHeadStartsAFreshGroupOfTheSameName)
{
    BeginUndoGroup("A");
    RecordMove(uo_Track, &Track, 1, 0, 0, 0);
    BeginUndoGroup("B");
    RecordMove(uo_Track, &Track, 2, 1, 0, 0);
    UndoHeadByHand();
    // The undo list is now C, B undone, B, A, the two B groups sharing one block.
    BeginUndoGroup("C");
    // Undo drops the empty C; the head is then B as undone, whose changes B's copy shares.
    TUndoGroup* Empty = CurrentBoard->UndoList;
    CurrentBoard->UndoList = Empty->Next;
    delete Empty;
    ASSERT_TRUE(CurrentBoard->UndoList->Inverted);
    // Appending to the head would also change the copy behind it through the shared block, and
    // would put a forward change among ones read inverted. The recorder therefore opens a new B in
    // front, which is why three of them are expected, and the old head keeps its single change.
    EXPECT_TRUE(RecordMove(uo_Track, &Track, 3, 2, 0, 0));
    EXPECT_EQ(UndoNames(), (std::vector<std::string> { "B", "B", "B", "A" }));
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 1u);
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList->Next), 1u);
}

TEST_F(UndoJournal, DeletedRecordsAreFreedWithTheLastGroupThatCanBringThemBack)
{
    // Deleted and never brought back: the journal frees them when its lists go.
    const auto Line = [](TCoord Y) {
        TTrack T;
        T.X2 = 100, T.Y1 = T.Y2 = Y;
        return T;
    };
    TTrack* Deleted = AddTrack(Line(0));
    TComponent* Comp = AddComponent(TComponent {});
    TPad R;
    R.Component = Comp;
    // No change names this pad on its own, so it has to go when the journal frees its component.
    InsertComponentPad(NewPad(R), Comp);
    BeginUndoGroup("Delete");
    // Taken off the board before the deletion is recorded; from then on the journal is its only
    // holder.
    UnlinkTrack(Deleted);
    EXPECT_TRUE(RecordDeletion(uo_Track, Deleted));
    UnlinkComponent(Comp);
    EXPECT_TRUE(RecordDeletion(uo_Component, Comp));
    // Inserted and still on the board: the board frees it, not the journal.
    TTrack* Kept = NewTrack(Line(5));
    EXPECT_TRUE(InsertTrackWithUndo(Kept));
    // Inserted, then taken off again by an undo: only the redo journal holds it.
    BeginUndoGroup("Place");
    TTrack* Undone = NewTrack(Line(9));
    InsertTrackWithUndo(Undone);
    // Together with the next line this does by hand what undoing the placement does: the track
    // leaves the board, and its insertion, now in an inverted group, reads as a deletion.
    UnlinkTrack(Undone);
    UndoHeadByHand();
    // The undo journal goes first; the redo journal still needs Undone, so it stays.
    ClearUndoList();
    ClearRedoList();
    int Tracks = 0;
    // Adds one only for Kept, so the result shows that clearing both journals left it linked.
    ForEachTrack([&](TTrack* T) { Tracks += T == Kept; });
    EXPECT_EQ(Tracks, 1);
}

TEST_F(UndoJournal, RecordsFreedWithTheJournalAreNamedByNothingLeftOnTheBoard)
{
    // A net taken off by an edit that left references to it and to what it holds behind.
    TNet* Gone = AddNet();
    TNode* GoneNode = AddNodeToList(Gone->NodeList);
    TConnection* GoneConn = AddConnectionToList(Gone->ConnectionList);
    TNet* Kept = AddNet();
    TNode* KeptNode = AddNodeToList(Kept->NodeList);
    // A reference from a surviving net into the one about to go; the terminal node, Kept's own, is
    // the control that must survive the clean-up.
    Kept->SourceNode = GoneNode;
    Kept->TerminalNode = KeptNode;
    TTrack Line;
    Line.X2 = 100;
    TTrack* Track = AddTrack(Line);
    Track->Net = Gone;
    Track->RouteConnection = GoneConn;
    TComponent* Comp = AddComponent(TComponent {});
    TPad P;
    P.Component = Comp;
    TPad* Pad = NewPad(P);
    InsertComponentPad(Pad, Comp);
    Pad->Net = Gone;
    Pad->VirtualNode = GoneNode;
    BeginUndoGroup("Delete");
    UnlinkNet(Gone);
    ASSERT_TRUE(RecordDeletion(uo_Net, Gone));
    // While the journal can bring the net back, the references stay.
    ClearRedoList();
    EXPECT_EQ(Track->Net, Gone);
    // Frees the net together with its node and its connection. The pointers checked below named
    // one of the three and would dangle if they were not set to null.
    ClearUndoList();
    EXPECT_EQ(Track->Net, nullptr);
    EXPECT_EQ(Track->RouteConnection, nullptr);
    EXPECT_EQ(Pad->Net, nullptr);
    EXPECT_EQ(Pad->VirtualNode, nullptr);
    EXPECT_EQ(Kept->SourceNode, nullptr);
    EXPECT_EQ(Kept->TerminalNode, KeptNode);
}

TEST_F(UndoJournal, ConnectionEndsGoIntoTheJournalWithTheirVirtualPads)
{
    TNet* N = AddNet();
    TPad R;
    R.Net = N, R.Layer = TopLayer;
    TPad* Real = AddPad(R);
    TNode* Node = AddNodeToList(N->NodeList);
    Node->Pad = Real;
    TNode* Other = AddNodeToList(N->NodeList);
    Other->Pad = Real;
    TConnection* Conn = AddConnectionToList(N->ConnectionList);
    Conn->Node1 = Node, Conn->Node2 = Other;
    // Puts a virtual node with a virtual pad in place of Node1; the last argument picks that end,
    // and false would pick Node2.
    MoveConnectionEnd(500, 500, TopLayer, N, Conn, true);
    ASSERT_NE(Conn->Node1, Node);
    BeginUndoGroup("Route");
    RecordingSwitch = true;
    MarkConnectionRoutedWithUndo(Conn, 0);
    RecordingSwitch = false;
    EXPECT_EQ(Conn->Node1, Node);
    const auto& Changes = CurrentBoard->UndoList->Changes->Changes;
    // Three removals and the flags: the link first, then the pad, then the node. Read backwards by
    // Undo, the node and the pad are back before the link that names them both.
    ASSERT_EQ(Changes.size(), 4u);
    EXPECT_EQ(Changes[0].ObjectKind, uo_ConnectionEnd);
    EXPECT_EQ(static_cast<TConnectionEndLink*>(Changes[0].Obj)->Conn, Conn);
    EXPECT_EQ(Changes[1].ObjectKind, uo_Pad);
    EXPECT_EQ(Changes[2].ObjectKind, uo_Node);
    EXPECT_EQ(Changes[3].ChangeKind, uc_FlagsToggled);
}

// With no group to take them, the recording form frees the virtual end it takes off (the sanitizers see a
// leak otherwise); the connection is back on its real node.
TEST_F(UndoJournal, VirtualEndsTakenOffWithNoJournalAreFreed)
{
    TNet* N = AddNet();
    TPad R;
    R.Net = N, R.Layer = TopLayer;
    TPad* Real = AddPad(R);
    TNode* Node = AddNodeToList(N->NodeList);
    Node->Pad = Real;
    TNode* Other = AddNodeToList(N->NodeList);
    Other->Pad = Real;
    TConnection* Conn = AddConnectionToList(N->ConnectionList);
    Conn->Node1 = Node, Conn->Node2 = Other;
    MoveConnectionEnd(500, 500, TopLayer, N, Conn, true);
    MoveConnectionEnd(700, 500, TopLayer, N, Conn, false);
    ASSERT_TRUE(IsPadVirtual(Conn->Node1->Pad) && IsPadVirtual(Conn->Node2->Pad));
    ASSERT_TRUE(IsUndoListEmpty());
    // The switch alone is not enough to record: no group is open, so the recorders refuse and the
    // virtual ends have no owner left. TearDown turns the switch off.
    RecordingSwitch = true;
    MarkConnectionRoutedWithUndo(Conn, 0);
    EXPECT_EQ(Conn->Node1, Node);
    EXPECT_EQ(Conn->Node2, Other);
    EXPECT_EQ(GetBoardPadList(TopLayer), Real);
    EXPECT_EQ(Real->Next, nullptr);
}

// A virtual end taken off with nothing recorded (a route run with recording off) is freed when no journal
// names it (the sanitizers see a leak otherwise), goes into the open group when an undo step names it, so
// that the step's replay stays sound, and takes a redo journal naming it along when nothing else can.
TEST_F(UndoJournal, VirtualEndsTakenOffUnrecordedAreFreedOrKeptByTheJournalThatNamesThem)
{
    enum class TNamedBy { Nothing, Undo, Redo };
    for (const TNamedBy NamedBy : { TNamedBy::Nothing, TNamedBy::Undo, TNamedBy::Redo }) {
        SCOPED_TRACE(static_cast<int>(NamedBy));
        // Each round needs a board of its own, with no pads, nodes or groups from the round
        // before.
        ASSERT_NE(OpenBoard(), nullptr);
        TNet* N = AddNet();
        TPad R;
        R.Net = N, R.Layer = TopLayer;
        TPad* Real = AddPad(R);
        TNode* Node = AddNodeToList(N->NodeList);
        Node->Pad = Real;
        TNode* Other = AddNodeToList(N->NodeList);
        Other->Pad = Real;
        TConnection* Conn = AddConnectionToList(N->ConnectionList);
        Conn->Node1 = Node, Conn->Node2 = Other;
        BeginUndoGroup("Place Tracks");
        MoveConnectionEnd(500, 500, TopLayer, N, Conn, true);
        TNode* VirtualNode = Conn->Node1;
        TPad* Virtual = VirtualNode->Pad;
        ASSERT_TRUE(IsPadVirtual(Virtual));
        if (NamedBy == TNamedBy::Undo) {
            RecordInsertion(uo_Pad, Virtual);
            RecordInsertion(uo_Node, VirtualNode);
            RecordConnectionEndLinkInsertion(Conn, VirtualNode, Virtual, true);
        } else {
            // In the Nothing round the move names the real pad, so a journal exists but does not
            // mention the virtual one. In the Redo round it names the virtual pad, and its group
            // is then shifted to the redo list, leaving no undo group open.
            RecordMove(uo_Pad, NamedBy == TNamedBy::Redo ? Virtual : Real, 1, 0, 0, 0);
            if (NamedBy == TNamedBy::Redo) {
                CurrentBoard->RedoList = CurrentBoard->UndoList;
                CurrentBoard->UndoList = nullptr;
                CurrentBoard->RedoList->Inverted = true;
            }
        }
        // In the Redo round the undo list is null here, and the count is not used afterwards.
        const std::size_t Before = UndoGroupChangeCount(CurrentBoard->UndoList);

        MarkConnectionRouted(Conn, 0);

        EXPECT_EQ(Conn->Node1, Node);
        EXPECT_EQ(GetBoardPadList(TopLayer), Real);
        EXPECT_EQ(Real->Next, nullptr);
        EXPECT_EQ(CountList(N->NodeList), 2);
        switch (NamedBy) {
        case TNamedBy::Nothing:
            EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), Before);
            break;
        case TNamedBy::Undo: {
            const auto& Changes = CurrentBoard->UndoList->Changes->Changes;
            // Before is 3, the insertions recorded above, so the deletions of link, pad and node
            // stand at 3, 4 and 5.
            ASSERT_EQ(Changes.size(), Before + 3);
            EXPECT_EQ(Changes[Before].ObjectKind, uo_ConnectionEnd);
            EXPECT_EQ(Changes[Before].ChangeKind, uc_Deleted);
            EXPECT_EQ(Changes[Before + 1].Obj, Virtual);
            EXPECT_EQ(Changes[Before + 1].ChangeKind, uc_Deleted);
            EXPECT_EQ(Changes[Before + 2].Obj, VirtualNode);
            EXPECT_EQ(Changes[Before + 2].ChangeKind, uc_Deleted);
            break;
        }
        case TNamedBy::Redo:
            EXPECT_TRUE(IsRedoListEmpty());
            break;
        }
    }
}

TEST_F(UndoJournal, GoingBackAStepTakesItsTrackOffTheBoardIntoTheJournal)
{
    TBackStep* Stack = nullptr;
    TCoord X = 1, Y = 2;
    TLayer Layer = 3;
    // Popping an empty stack must leave the three outputs as they were.
    PopBackStep(Stack, X, Y, Layer);
    EXPECT_EQ(X, 1);
    EXPECT_EQ(Y, 2);
    EXPECT_EQ(Layer, 3);
    TTrack R;
    R.X2 = 500;
    TTrack* T = AddTrack(R);
    BeginUndoGroup("Place Tracks");
    PushBackStep(Stack, bs_Track, 10, 20, BottomLayer, nullptr);
    PushBackStep(Stack, bs_Track, 30, 40, TopLayer, T);
    // Returns the step pushed last, 30, 40 on the top layer. It also takes that step's track off
    // the board and records the deletion in the open group, though this test never turns the
    // switch on.
    PopBackStep(Stack, X, Y, Layer);
    EXPECT_EQ(X, 30);
    EXPECT_EQ(Layer, TopLayer);
    int OnBoard = 0;
    ForEachTrack([&](TTrack*) { ++OnBoard; });
    EXPECT_EQ(OnBoard, 0);
    ASSERT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 1u);
    EXPECT_EQ(Newest().ChangeKind, uc_Deleted);
    // Frees the step still on the stack, the one pushed without a track, and sets the pointer to
    // null.
    FreeBackSteps(Stack);
    EXPECT_EQ(Stack, nullptr);
}

// A turn that brings both ends of a short track to one point cannot keep it on the board. Recorded, it
// leaves into the journal before the placement is taken, so that Undo puts it back where it was; in a
// replay, which records nothing, it stays where it is rather than being lost.
TEST_F(UndoJournal, ATrackThatATurnBringsToAPointIsNotLost)
{
    // The first one-unit track along X whose ends a 45-degree turn about the origin rounds together.
    SetTransformRotation(45, false);
    SetTransformOffset(0, 0);
    SetTransformCenter(0, 0);
    TCoord X = 1'000;
    for (;; ++X) {
        // Fresh copies each time, because TransformPoint overwrites its arguments. One unit along
        // X becomes about 0.7071 on each axis, so some neighbours must meet: to the nearest, 1002
        // and 1003 give 708.52 and 709.23, both 709. The bound of 2'000 only keeps a failing
        // search from running on for ever.
        TCoord X1 = X, Y1 = 0, X2 = X + 1, Y2 = 0;
        TransformPoint(X1, Y1);
        TransformPoint(X2, Y2);
        if (X1 == X2 && Y1 == Y2)
            break;
        ASSERT_LT(X, 2'000);
    }
    for (const bool Recorded : { true, false }) {
        SCOPED_TRACE(Recorded ? "recorded" : "replayed");
        // In the second round this frees the Short of the first, which only the journal still
        // holds. The test opens no group itself, so the one inspected later comes from
        // TransformSelection.
        ClearUndoList();
        TTrack R;
        R.X1 = X, R.X2 = X + 1;
        TTrack* Short = AddTrack(R);
        R.X1 = 0, R.X2 = 10'000;
        TTrack* Long = AddTrack(R);
        SelectPrimitive(Short);
        SelectPrimitive(Long);
        RecordingSwitch = Recorded;
        TransformSelection();
        RecordingSwitch = false;
        std::vector<TTrack*> OnBoard;
        ForEachTrack([&](TTrack* T) { OnBoard.push_back(T); });
        // 10'000 times 0.70711 is 7071.07: the turn was really applied to the rest of the
        // selection.
        EXPECT_EQ(Long->X2, 7'071);
        EXPECT_EQ(Short->X1, X) << "it keeps the place it had";
        if (Recorded) {
            EXPECT_EQ(OnBoard, std::vector<TTrack*> { Long });
            const auto& Changes = CurrentBoard->UndoList->Changes->Changes;
            ASSERT_EQ(Changes.size(), 2u);
            EXPECT_EQ(Changes[0].ChangeKind, uc_Deleted);
            EXPECT_EQ(Changes[0].Obj, Short);
            // Read backwards, the turn is undone first and Short comes back after it, so its
            // untouched coordinates are not turned.
            EXPECT_EQ(Changes[1].ChangeKind, uc_Transformed);
        } else {
            EXPECT_EQ(OnBoard.size(), 2u);
            // Only in this branch is Short still on the board and the test's to free; in the other
            // one the journal owns it.
            UnlinkTrack(Short);
            FreeTrack(Short);
        }
        UnlinkTrack(Long);
        FreeTrack(Long);
    }
}

} // namespace
