// The containers: track classification, walk orders, unlinking from inside walks, and the whole container
// set checked against a plain model of the same board through random inserts, unlinks, moves and re-indexes.
#include "model/containers.h"

#include "model/primitive_access.h"
#include "model/undo_journal.h"
#include "tests/model/model_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <vector>

namespace {

using Containers = ModelTest;

// The record is in no list yet and belongs to the caller, who must delete it unless a board holds
// it at closing. The ends are stored as given, so that the tests can see InsertTrack reorder them.
TTrack* MakeTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width, TLayer Layer)
{
    TTrack* T = new TTrack;
    T->X1 = X1;
    T->Y1 = Y1;
    T->X2 = X2;
    T->Y2 = Y2;
    T->Width = Width;
    T->Layer = Layer;
    return T;
}

// Which list holds the track, found by looking at every head.
enum class Where { None, Horizontal, Vertical, Diagonal, Overflow };
// The default value means "in no list". Overflow lists have no buckets, so a track found there
// keeps bucket -1 and is told apart by its layer.
struct TPlace {
    Where Kind = Where::None;
    int Bucket = -1;
    int Layer = -1;
    bool operator==(const TPlace&) const = default;
};

// Searches all the track lists instead of working out where the track ought to be, so a wrong
// classification cannot hide itself. The bucketed lists exist for layers 1 to 16, the overflow
// lists for 1 to 34.
TPlace FindTrack(const TTrack* T)
{
    for (int L = 1; L <= 16; ++L)
        for (int B = 0; B < 512; ++B) {
            const std::pair<Where, TTrack*> Heads[] = { { Where::Horizontal, GetHorizontalTrackList(B, L) },
                { Where::Vertical, GetVerticalTrackList(B, L) }, { Where::Diagonal, GetDiagonalTrackList(B, L) } };
            for (auto [Kind, Head] : Heads)
                for (TTrack* R = Head; R; R = GetTrackNext(R))
                    if (R == T)
                        return { Kind, B, L };
        }
    for (int L = 1; L <= 34; ++L)
        for (TTrack* R = GetBoardTrackList(L); R; R = GetTrackNext(R))
            if (R == T)
                return { Where::Overflow, -1, L };
    return {};
}

TEST_F(Containers, TrackClassificationFollowsTheBucketRule)
{
    ASSERT_NE(OpenBoard(), nullptr);
    struct TCase {
        TCoord X1, Y1, X2, Y2, Width;
        TLayer Layer;
        TPlace Expected;
    };
    // A bucket is 1,956,927 wide: 4,000,000 falls in bucket 2 and 999,990,000 in 511, the last.
    // The pairs sit on either side of a limit: layer 16 or 17, width 1,000,000 or one more for
    // straight tracks, an extent of 1,000,000 or one more and a width of 200,000 or one more for
    // diagonals. A track of no length is refused.
    const TCase Cases[] = {
        { 500'000, 1'000'000, 100'000, 1'000'000, 10, 1, { Where::Horizontal, 0, 1 } },
        { 999'990'000, 5, 999'990'000, 900, 10, 16, { Where::Vertical, 511, 16 } },
        { 999'990'000, 5, 999'990'000, 900, 10, 17, { Where::Overflow, -1, 17 } },
        { 4'000'000, 0, 4'000'000, 50'000'000, 1'000'000, 2, { Where::Vertical, 2, 2 } },
        { 4'000'000, 0, 4'000'000, 50'000'000, 1'000'001, 2, { Where::Overflow, -1, 2 } },
        { 0, 0, 1'000'000, 1'000'000, 200'000, 3, { Where::Diagonal, 0, 3 } },
        { 0, 0, 1'000'001, 1'000'000, 200'000, 3, { Where::Overflow, -1, 3 } },
        { 0, 0, 1'000'000, 1'000'000, 200'001, 3, { Where::Overflow, -1, 3 } },
        { 10, 10, 10, 10, 10, 1, { Where::None, -1, -1 } },
        // A layer outside 1..34 is refused rather than written past the per-layer tables.
        { 0, 0, 10, 0, 10, 35, { Where::None, -1, -1 } },
        { 0, 0, 10, 0, 10, 0, { Where::None, -1, -1 } },
    };
    for (const TCase& C : Cases) {
        TTrack* T = MakeTrack(C.X1, C.Y1, C.X2, C.Y2, C.Width, C.Layer);
        const bool Linked = InsertTrack(T);
        EXPECT_EQ(Linked, C.Expected.Kind != Where::None);
        EXPECT_TRUE(FindTrack(T) == C.Expected) << C.X1 << "," << C.Y1 << " " << C.X2 << "," << C.Y2;
        // Also runs for the tracks that were refused, so unlinking a record that was never linked
        // must do no harm.
        UnlinkTrack(T);
        EXPECT_TRUE(FindTrack(T) == TPlace {});
        delete T;
    }
}

TEST_F(Containers, InsertOrdersFreeRecordsOnly)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack* T = MakeTrack(500'000, 1'000'000, 100'000, 1'000'000, 10, 1);
    InsertTrack(T);
    EXPECT_EQ(T->X1, 100'000);
    EXPECT_EQ(T->X2, 500'000);
    TTrack* V = MakeTrack(30, 90, 30, 10, 10, 1);
    InsertTrack(V);
    EXPECT_EQ(V->Y1, 10);
    TComponent* C = AddComponent(TComponent {});
    TTrack* Owned = MakeTrack(500, 0, 100, 0, 10, 1);
    Owned->Component = C;
    InsertTrack(Owned);
    // A component's track goes into the component's own list and keeps its ends as given, 500 then
    // 100, while the free tracks above were turned to run left to right or upwards.
    EXPECT_EQ(Owned->X1, 500);
    EXPECT_EQ(C->TrackList, Owned);
    TFill* F = new TFill;
    F->X1 = 50;
    F->Y1 = 10;
    F->X2 = 20;
    F->Y2 = 40;
    // Each axis is ordered by itself: X changes from 50, 20 to 20, 50, while Y already runs from
    // 10 to 40 and stays.
    InsertFill(F);
    EXPECT_EQ(F->X1, 20);
    EXPECT_EQ(F->Y1, 10);
    EXPECT_EQ(F->X2, 50);
    EXPECT_EQ(F->Y2, 40);
    TVia* A = new TVia;
    A->X = -3'000'000;
    TVia* B = new TVia;
    B->X = 2'000'000'000;
    InsertVia(A);
    InsertVia(B);
    // Vias are filed by the absolute value of X. 3,000,000 / 1,956,927 gives bucket 1;
    // 2,000,000,000 would give 1022 and is held at 511, as vias have no overflow list.
    EXPECT_EQ(GetBoardViaList(1), A);
    EXPECT_EQ(GetBoardViaList(511), B);
}

TEST_F(Containers, WalksVisitNewestFirstInBucketThenKindOrder)
{
    ASSERT_NE(OpenBoard(), nullptr);
    // Bucket 1 horizontal, bucket 0 diagonal, vertical and horizontal (two), and one overflow track.
    TTrack* H1 = MakeTrack(0, 2'000'000, 10, 2'000'000, 10, 1);
    TTrack* D0 = MakeTrack(0, 0, 100, 100, 10, 1);
    TTrack* V0 = MakeTrack(5, 0, 5, 100, 10, 1);
    TTrack* H0a = MakeTrack(0, 7, 10, 7, 10, 1);
    TTrack* H0b = MakeTrack(0, 8, 10, 8, 10, 1);
    TTrack* O = MakeTrack(0, 0, 50'000'000, 3, 10, 1);
    for (TTrack* T : { H1, D0, V0, H0a, H0b, O })
        InsertTrack(T);
    std::vector<TTrack*> Seen;
    ForEachTrackOnLayer([&](TTrack* T) { Seen.push_back(T); }, 1);
    // Buckets come in rising order, and within one the horizontal, vertical and diagonal lists.
    // H0b was inserted after H0a and so comes first. Overflow comes after all buckets.
    EXPECT_EQ(Seen, (std::vector<TTrack*> { H0b, H0a, V0, D0, H1, O }));
    Seen.clear();
    // Window walk: vertical, then diagonal of the X range, then horizontal of the Y range, then overflow.
    ForEachTrackInWindow([&](TTrack* T) { Seen.push_back(T); }, 0, 0, 10, 10, 1);
    // H1 lies at Y 2,000,000, far outside the window, but its bucket 1 adjoins the window's bucket
    // 0 and is walked too. The walk picks whole buckets, so a callback that needs exact hits must
    // test the record itself.
    EXPECT_EQ(Seen, (std::vector<TTrack*> { V0, D0, H0b, H0a, H1, O }));
    Seen.clear();
    ForEachTrackInWindow([&](TTrack* T) { Seen.push_back(T); }, 0, 100'000'000, 10, 100'000'010, 1);
    // The window's Y is now in bucket 51, which drops the horizontal tracks. Vertical and diagonal
    // ones are chosen by X alone and still appear, and so does the overflow track.
    EXPECT_EQ(Seen, (std::vector<TTrack*> { V0, D0, O }));
    Seen.clear();
    ForEachTrackOnLayer([&](TTrack* T) { Seen.push_back(T); }, 2);
    EXPECT_TRUE(Seen.empty());
    for (TTrack* T : { H1, D0, V0, H0a, H0b, O }) {
        UnlinkTrack(T);
        delete T;
    }
}

TEST_F(Containers, ViaWalksIgnoreTheLayerAndWindowWalksTheXRange)
{
    ASSERT_NE(OpenBoard(), nullptr);
    std::vector<TVia*> Vias;
    for (TCoord X : { 0, 2'000'000, 100'000'000 }) {
        TVia V;
        V.X = X;
        // Gives the vias the codes 0, 1 and 2, so that a walk which filtered by layer would leave
        // some of them out.
        V.LayerPair = static_cast<TLayerPairCode>(Vias.size());
        Vias.push_back(AddVia(V));
    }
    std::vector<TVia*> Seen;
    ForEachViaOnLayer([&](TVia* V) { Seen.push_back(V); }, 5);
    EXPECT_EQ(Seen, Vias);
    Seen.clear();
    ForEachViaInWindow([&](TVia* V) { Seen.push_back(V); }, 0, 0, 10, 0, 1);
    // The second via, at X 2,000,000, is in the bucket next to the window and is visited as well;
    // the third, in bucket 51, is not.
    EXPECT_EQ(Seen, (std::vector<TVia*> { Vias[0], Vias[1] }));
}

TEST_F(Containers, WalkCallbackMayUnlinkFreeOrMoveTheRecord)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack* A = MakeTrack(0, 7, 10, 7, 10, 1);
    TTrack* B = MakeTrack(0, 8, 10, 8, 10, 1);
    InsertTrack(A);
    InsertTrack(B); // B heads the list
    int Visits = 0;
    ForEachTrackOnLayer(
        [&](TTrack* T) {
            ++Visits;
            // The record is gone when the callback returns, so the walk must have read its next
            // link before the call.
            UnlinkTrack(T);
            delete T;
        },
        1);
    EXPECT_EQ(Visits, 2);
    EXPECT_EQ(GetHorizontalTrackList(0, 1), nullptr);

    // Unlinking a head after a walk of another layer finds it by search.
    TTrack* C = MakeTrack(0, 3'000'000, 10, 3'000'000, 10, 4);
    InsertTrack(C);
    ForEachTrackOnLayer([](TTrack*) {}, 9);
    UnlinkTrack(C);
    EXPECT_EQ(GetHorizontalTrackList(1, 4), nullptr);

    // A track moved from bucket 3 to bucket 7 during the walk is seen again there.
    delete C;
    // Ten units past the lower edge of buckets 3 and 7, so the two values can fall in no other
    // bucket.
    const TCoord Y3 = 3 * 1'956'927 + 10, Y7 = 7 * 1'956'927 + 10;
    InsertTrack(C = MakeTrack(0, Y3, 10, Y3, 10, 1));
    std::vector<TCoord> SeenAt;
    ForEachTrackOnLayer(
        [&](TTrack* T) {
            SeenAt.push_back(T->Y1);
            // Moves the track on the first visit only. The walk meets it a second time because
            // bucket 7 is still ahead, and the list it was lifted from must not lead the walk
            // astray.
            if (T->Y1 == Y3) {
                T->Y1 = T->Y2 = Y7;
                ReinsertTrack(T);
            }
        },
        1);
    EXPECT_EQ(SeenAt, (std::vector<TCoord> { Y3, Y7 }));
    EXPECT_EQ(GetHorizontalTrackList(7, 1), C);
    UnlinkTrack(C);
    delete C;
}

TEST_F(Containers, UnlinkTwiceLeavesTheNeighboursAlone)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack* A = MakeTrack(0, 7, 10, 7, 10, 1);
    TTrack* B = MakeTrack(0, 8, 10, 8, 10, 1);
    TTrack* C = MakeTrack(0, 9, 10, 9, 10, 1);
    for (TTrack* T : { A, B, C })
        InsertTrack(T);
    UnlinkTrack(B);
    // The list was C, B, A. Were B's old links still followed, this second call would write into
    // neighbours that have moved on. C is then removed twice as well, from the head, and A must be
    // left as the sole record with no links.
    UnlinkTrack(B);
    UnlinkTrack(C);
    UnlinkTrack(C);
    EXPECT_EQ(GetHorizontalTrackList(0, 1), A);
    EXPECT_EQ(A->Prev, nullptr);
    EXPECT_EQ(A->Next, nullptr);
    UnlinkTrack(A);
    for (TTrack* T : { A, B, C })
        delete T;
}

TEST_F(Containers, WalksStopWhenAbortIsRequested)
{
    ASSERT_NE(OpenBoard(), nullptr);
    for (int I = 0; I < 5; ++I)
        AddFillFromTemplate(I, 0, I + 10, 10);
    int Visits = 0;
    // The flag is raised on the second of five fills and the walk ends there. It is not lowered
    // afterwards, which is why the next walk visits nothing.
    ForEachFill([&](TFill*) { AbortRequested = ++Visits == 2; });
    EXPECT_EQ(Visits, 2);
    Visits = 0;
    ForEachFill([&](TFill*) { ++Visits; });
    EXPECT_EQ(Visits, 0);
    // A re-index does not start while the flag is set: the moved track stays where it was filed.
    TTrack* T = AddTrackFromTemplate(0, 0, 10, 0);
    // 5,000,000 belongs in bucket 2, but the track stays filed under bucket 0 until a re-index
    // runs to its end.
    T->Y1 = T->Y2 = 5'000'000;
    ReindexTracksAndVias();
    EXPECT_EQ(GetHorizontalTrackList(0, 1), T);
    AbortRequested = false;
    ReindexTracksAndVias();
    EXPECT_EQ(GetHorizontalTrackList(0, 1), nullptr);
    EXPECT_EQ(GetHorizontalTrackList(2, 1), T);
}

// A track that a re-index can no longer file (it shrank to a point in place) leaves the board: freed when
// no journal could bring it back (the sanitizers see a leak otherwise), else deleted into the open group.
TEST_F(Containers, ReindexDeletesATrackItCanNoLongerFile)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack* Kept = AddTrackFromTemplate(0, 0, 10, 0);
    TTrack* Gone = AddTrackFromTemplate(0, 100, 10, 100);
    // Both ends are now at (0, 100) while the track is still linked, a state that InsertTrack
    // would have refused.
    Gone->X2 = Gone->X1;
    ReindexTracksAndVias();
    std::vector<TTrack*> Left;
    ForEachTrack([&](TTrack* T) { Left.push_back(T); });
    EXPECT_EQ(Left, std::vector<TTrack*> { Kept });

    BeginUndoGroup("Turn");
    TTrack* Recorded = AddTrackFromTemplate(0, 200, 10, 200);
    Recorded->Y2 = Recorded->Y1, Recorded->X2 = Recorded->X1;
    ReindexTracksAndVias();
    // Exactly one change: adding the track by template recorded nothing, and the re-index recorded
    // the deletion.
    ASSERT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 1u);
    const auto& Changes = CurrentBoard->UndoList->Changes->Changes;
    // The entry names the very record that was dropped, so it must not have been freed. It is in
    // no board list any more, and clearing the journal disposes of it.
    EXPECT_EQ(Changes[0].Obj, Recorded);
    EXPECT_EQ(Changes[0].ObjectKind, uo_Track);
    EXPECT_EQ(Changes[0].ChangeKind, uc_Deleted);
    ClearUndoList();
}

// As an Undo of the only step leaves the journals: nothing to undo, that step to redo.
void MoveUndoneStepToRedo()
{
    // Hands the whole undo list over to redo and marks it as inverted. The redo pointer is
    // overwritten, so there must be no redo steps beforehand.
    TBoard& B = *CurrentBoard;
    B.RedoList = B.UndoList;
    B.UndoList = nullptr;
    B.RedoList->Inverted = true;
}

// With nothing to undo, no group can take a track the re-index drops: it is freed (the sanitizers see a
// leak otherwise). A redo journal that names it goes first, as its steps would act on a freed track;
// one that does not stays.
TEST_F(Containers, ReindexFreesATrackItCanNoLongerFileWhenOnlyRedoIsLeft)
{
    for (const bool RedoNamesIt : { false, true }) {
        SCOPED_TRACE(RedoNamesIt ? "the redo step moves the dropped track" : "the redo step moves another");
        // Each round opens a new board, so the journals of the first round have no part in the
        // second.
        ASSERT_NE(OpenBoard(), nullptr);
        TTrack* Kept = AddTrackFromTemplate(0, 0, 10, 0);
        TTrack* Gone = AddTrackFromTemplate(0, 100, 10, 100);
        BeginUndoGroup("Move Track");
        TTrack* Moved = RedoNamesIt ? Gone : Kept;
        ASSERT_TRUE(RecordMove(uo_Track, Moved, Moved->X1 + 5, Moved->X1, Moved->Y1, Moved->Y1));
        MoveUndoneStepToRedo();

        Gone->X2 = Gone->X1;
        ReindexTracksAndVias();

        std::vector<TTrack*> Left;
        ForEachTrack([&](TTrack* T) { Left.push_back(T); });
        EXPECT_EQ(Left, std::vector<TTrack*> { Kept });
        EXPECT_TRUE(IsUndoListEmpty());
        // The redo list is emptied exactly when its step names the dropped track; the step for
        // Kept survives the re-index.
        EXPECT_EQ(IsRedoListEmpty(), RedoNamesIt);
    }
}

TEST_F(Containers, ComponentAndNetWalks)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TComponent* C = AddComponent(TComponent {});
    TPad* Pad = NewPad(TPad {});
    InsertComponentPad(Pad, C);
    TArc* Arc = NewArc(TArc {});
    InsertComponentArc(Arc, C);
    std::vector<TRecordLinks*> Seen;
    // Only the pad callback is given. The component has an arc too, and a null callback must skip
    // that kind.
    ForEachPrimitiveOfComponent(
        C, nullptr, nullptr, [&](TPad* P) { Seen.push_back(P); }, nullptr, nullptr, nullptr);
    EXPECT_EQ(Seen, (std::vector<TRecordLinks*> { Pad }));

    // Nets hold nodes and connections; gathering for the router and giving them back reverses each net's order.
    TNet* N = AddNet();
    Pad->Net = N;
    std::vector<TConnection*> Conns;
    // Three nodes on one pad, each with a connection from the node to itself. Conns is filled from
    // the front, so it matches the net's list with the newest first.
    for (int I = 0; I < 3; ++I) {
        TNode* Node = NewNode();
        Node->Pad = Pad;
        Node->Component = C;
        InsertNode(Node);
        TConnection* K = NewConnection();
        K->Node1 = K->Node2 = Node;
        InsertConnection(K);
        Conns.insert(Conns.begin(), K);
    }
    int Count = 0;
    ForEachConnectionOfComponent(C, [&](TConnection*) { ++Count; });
    // Both ends of each connection lie on C, yet each is counted once.
    EXPECT_EQ(Count, 3);
    // Per-net walks nest.
    int Nested = 0;
    ForEachNode([&](TNode*) { ForEachNode([&](TNode*) { ++Nested; }); });
    // Three outer nodes times three inner ones. Walks that shared one position would give a
    // smaller number.
    EXPECT_EQ(Nested, 9);
    GatherRouteConnections();
    EXPECT_EQ(N->ConnectionList, nullptr);
    // Gathering empties the net's own list and keeps the order. Handing back puts each connection
    // in front of the one before it, which is why the expected order is reversed further down.
    EXPECT_EQ(GetBoardRouteConnections(), Conns[0]);
    DistributeRouteConnections();
    std::vector<TConnection*> After;
    ForEachConnection([&](TConnection* K) { After.push_back(K); });
    std::reverse(Conns.begin(), Conns.end());
    EXPECT_EQ(After, Conns);
    NumberRecordsForSave();
    // Numbers start at 1 in each list and follow the list as it stands, so the first connection
    // after the reversal has 1 and the last has 3.
    EXPECT_EQ(C->Index, 1);
    EXPECT_EQ(Pad->Index, 1);
    EXPECT_EQ(After[0]->Index, 1);
    EXPECT_EQ(After[2]->Index, 3);
}

TEST_F(Containers, ANetAlreadyListedIsNotInsertedAgain)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TNet* Older = AddNet();
    TNet* Head = AddNet();
    // At the head or further down, a second insertion would close the list into a ring.
    EXPECT_FALSE(InsertNet(Head));
    EXPECT_FALSE(InsertNet(Older));
    std::vector<TNet*> Listed;
    // The limit of three keeps this loop finite should the list have become a ring; the comparison
    // then fails instead of the test hanging.
    for (TNet* N = GetBoardNetList(); N && Listed.size() < 3; N = static_cast<TNet*>(N->Next))
        Listed.push_back(N);
    ASSERT_EQ(Listed, (std::vector<TNet*> { Head, Older }));
    UnlinkNet(Older);
    EXPECT_TRUE(InsertNet(Older));
    EXPECT_EQ(GetBoardNetList(), Older);
}

TEST_F(Containers, FlipSideLayerIsItsOwnInverse)
{
    for (TLayer L = 1; L <= 34; ++L) {
        TLayer F = L;
        FlipSideLayer(F);
        // Layers 2 to 15 and those from 23 up have no counterpart on the other side and keep their
        // number. Layers 1 and 16 to 22 change, and a second flip brings them back.
        if ((L >= 2 && L <= 15) || L >= 23)
            EXPECT_EQ(F, L);
        else
            EXPECT_NE(F, L);
        FlipSideLayer(F);
        EXPECT_EQ(F, L);
    }
}

TEST_F(Containers, ListUtilities)
{
    TTrack A, B, C;
    TTrack* Head = nullptr;
    // Pushes C, B and A to the front in turn, so the list reads A, B, C. The records are locals,
    // so no list function may free them.
    for (TTrack* T : { &C, &B, &A }) {
        T->Next = Head;
        if (Head)
            Head->Prev = T;
        Head = T;
    }
    EXPECT_EQ(CountList(Head), 3);
    EXPECT_EQ(LastOfList(Head), &C);
    Head = ReverseList(Head);
    EXPECT_EQ(Head, &C);
    EXPECT_EQ(C.Prev, nullptr);
    EXPECT_EQ(B.Prev, &C);
    EXPECT_EQ(A.Next, nullptr);
    TTrack D;
    TTrack* Dest = &D;
    // Places the reversed list C, B, A in front of D: the destination's head becomes C, A leads on
    // to D, and the source is left empty so that no record is in two lists.
    SpliceList(Head, Dest);
    EXPECT_EQ(Head, nullptr);
    EXPECT_EQ(Dest, &C);
    EXPECT_EQ(A.Next, &D);
}

// The plain model: every list as a deque, newest first, keyed as the bucket rule says (written apart from
// the container code so that both must agree).
struct TKey {
    // Kinds 0 to 2 follow the order in which a walk or re-index takes the lists of one bucket and
    // layer, and the loops below count through them.
    int Kind; // 0 horizontal, 1 vertical, 2 diagonal, 3 overflow, 4 via bucket
    int Bucket;
    int Layer;
    auto operator<=>(const TKey&) const = default;
};

int BucketOf(std::int64_t C)
{
    // Works in 64 bits and sets no upper limit: 2,000,000,000 gives 1022. Each caller decides what
    // to do beyond 511: overflow for tracks, the last bucket for vias.
    return static_cast<int>(std::llabs(C) / 1'956'927);
}

std::optional<TKey> ExpectedKey(const TTrack& T)
{
    // No key means the board must refuse the track; Push is then skipped and the re-index drops
    // it.
    if (T.X1 == T.X2 && T.Y1 == T.Y2)
        return std::nullopt;
    // Copies, so the model never reorders the record's own ends; that stays the container's work.
    std::int64_t X1 = T.X1, Y1 = T.Y1, X2 = T.X2, Y2 = T.Y2;
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    if (X1 == X2 && Y1 > Y2)
        std::swap(Y1, Y2);
    const bool Signal = T.Layer >= 1 && T.Layer <= 16;
    // Compares absolute values, so a track from X -5 to X 5 counts as vertical. The order of the
    // tests matters: vertical before horizontal before diagonal, and what fits none goes to
    // overflow.
    if (Signal && std::llabs(X1) == std::llabs(X2) && T.Width <= 1'000'000 && BucketOf(X1) <= 511)
        return TKey { 1, BucketOf(X1), T.Layer };
    if (Signal && std::llabs(Y1) == std::llabs(Y2) && T.Width <= 1'000'000 && BucketOf(Y1) <= 511)
        return TKey { 0, BucketOf(Y1), T.Layer };
    if (Signal && std::llabs(std::llabs(X2) - std::llabs(X1)) <= 1'000'000
        && std::llabs(std::llabs(Y2) - std::llabs(Y1)) <= 1'000'000 && T.Width <= 200'000 && BucketOf(X1) <= 511)
        return TKey { 2, BucketOf(X1), T.Layer };
    return TKey { 3, 0, T.Layer };
}

class PlainBoard {
public:
    std::map<TKey, std::deque<TRecordLinks*>> Lists;
    // Holds the key of each record that is filed, and no others. Push and Remove change it
    // together with Lists, and the random test asks it which records the board holds.
    std::map<TRecordLinks*, TKey> Where;

    void Push(TRecordLinks* R, TKey K)
    {
        Lists[K].push_front(R);
        Where[R] = K;
    }
    void Remove(TRecordLinks* R)
    {
        // Uses the key stored at insertion, not the record's coordinates, because the record may
        // have been moved since. A record that is not filed is ignored, just as a second unlink
        // is.
        auto It = Where.find(R);
        if (It == Where.end())
            return;
        auto& L = Lists[It->second];
        L.erase(std::find(L.begin(), L.end(), R));
        Where.erase(It);
    }
    void InsertTrack(TTrack* T)
    {
        if (auto K = ExpectedKey(*T))
            Push(T, *K);
    }
    void InsertVia(TVia* V) { Push(V, TKey { 4, std::clamp(BucketOf(V->X), 0, 511), 0 }); }
    // The re-index gathers overflow lists 1..34, then per bucket and layer H, V, D, each in front of the rest.
    // Answers the tracks it could not file again, which the board has freed.
    std::vector<TRecordLinks*> Reindex()
    {
        std::vector<TRecordLinks*> Dropped;
        std::deque<TRecordLinks*> Chain;
        auto Gather = [&](TKey K) {
            auto& L = Lists[K];
            // A gathered list goes in front of all earlier ones but keeps its own order. Filing
            // pushes to the front again, so a list whose tracks did not move comes out reversed:
            // newest a, then b, becomes b, then a.
            Chain.insert(Chain.begin(), L.begin(), L.end());
            for (TRecordLinks* R : L)
                Where.erase(R);
            L.clear();
        };
        for (int L = 1; L <= 34; ++L)
            Gather({ 3, 0, L });
        for (int B = 0; B < 512; ++B)
            for (int L = 1; L <= 16; ++L)
                for (int K = 0; K < 3; ++K)
                    Gather({ K, B, L });
        for (TRecordLinks* R : Chain)
            if (ExpectedKey(*static_cast<TTrack*>(R)))
                InsertTrack(static_cast<TTrack*>(R));
            else
                Dropped.push_back(R);
        Chain.clear();
        // Vias are gathered after the tracks have been filed, so the two kinds never mix in the
        // chain and the casts hold.
        for (int B = 0; B < 512; ++B)
            Gather({ 4, B, 0 });
        for (TRecordLinks* R : Chain)
            InsertVia(static_cast<TVia*>(R));
        return Dropped;
    }
};

// Kinds 0 to 3 only. Via lists are of another type, and the caller below fetches them directly.
TTrack* RealHead(const TKey& K)
{
    switch (K.Kind) {
    case 0:
        return GetHorizontalTrackList(K.Bucket, K.Layer);
    case 1:
        return GetVerticalTrackList(K.Bucket, K.Layer);
    case 2:
        return GetDiagonalTrackList(K.Bucket, K.Layer);
    default:
        return GetBoardTrackList(K.Layer);
    }
}

// Every list of the real board equals the model's, with consistent back links.
void ExpectSameContainers(const PlainBoard& Model)
{
    std::size_t Total = 0;
    auto Check = [&](TRecordLinks* Head, const TKey& K) {
        std::vector<TRecordLinks*> Real;
        TRecordLinks* Prev = nullptr;
        for (TRecordLinks* R = Head; R; R = R->Next) {
            // A fatal failure in here leaves just this lambda and the outer loops go on, so
            // several broken lists may be reported.
            ASSERT_EQ(R->Prev, Prev);
            Real.push_back(R);
            Prev = R;
        }
        auto It = Model.Lists.find(K);
        std::vector<TRecordLinks*> Expected;
        // A key the model has never used stands for an empty list, and the real head must then be
        // null.
        if (It != Model.Lists.end())
            Expected.assign(It->second.begin(), It->second.end());
        ASSERT_EQ(Real, Expected) << K.Kind << " " << K.Bucket << " " << K.Layer;
        Total += Real.size();
    };
    for (int B = 0; B < 512; ++B) {
        for (int L = 1; L <= 16; ++L)
            for (int K = 0; K < 3; ++K)
                Check(RealHead({ K, B, L }), { K, B, L });
        Check(GetBoardViaList(B), { 4, B, 0 });
    }
    for (int L = 1; L <= 34; ++L)
        Check(GetBoardTrackList(L), { 3, 0, L });
    // Catches a record that the model files under a key which none of the loops above looks at.
    EXPECT_EQ(Total, Model.Where.size());
}

TEST_F(Containers, RandomEditsKeepTheContainersEqualToAPlainModel)
{
    ASSERT_NE(OpenBoard(), nullptr);
    // A fixed seed, and no standard distribution classes, so each run makes the same edits and a
    // failure can be repeated.
    std::mt19937 Rng(20261226);
    // One value in four comes from the whole board. The others crowd the places where filing is
    // delicate: the first buckets, small negative values, and the last 2,000,000 units up to
    // bucket 511.
    auto Coord = [&]() -> TCoord {
        switch (Rng() % 4) {
        case 0:
            return static_cast<TCoord>(Rng() % 999'990'001);
        case 1:
            return static_cast<TCoord>(Rng() % 4'000'000);
        case 2:
            return -static_cast<TCoord>(Rng() % 3'000'000);
        default:
            return 999'990'000 - static_cast<TCoord>(Rng() % 2'000'000);
        }
    };
    auto Shape = [&](TTrack& T) {
        T.X1 = Coord();
        T.Y1 = Coord();
        // Reaches past the diagonal limit of 1,000,000, so short slanted tracks fall on both sides
        // of it. The widths below sit on the 200,000 and 1,000,000 limits and one unit beyond
        // them.
        const TCoord Len = static_cast<TCoord>(Rng() % 1'500'000);
        switch (Rng() % 5) {
        case 0:
            T.X2 = T.X1, T.Y2 = T.Y1 + Len;
            break;
        case 1:
            T.X2 = T.X1 - Len, T.Y2 = T.Y1;
            break;
        case 2:
            T.X2 = T.X1 + Len, T.Y2 = T.Y1 - Len;
            break;
        case 3:
            // A track of no length, which the containers refuse and the model leaves unfiled.
            T.X2 = T.X1, T.Y2 = T.Y1;
            break;
        default:
            T.X2 = Coord(), T.Y2 = Coord();
        }
        const TCoord Widths[] = { 10, 200'000, 200'001, 1'000'000, 1'000'001 };
        T.Width = Widths[Rng() % 5];
        T.Layer = static_cast<TLayer>(1 + Rng() % 34);
    };
    PlainBoard Model;
    std::vector<TTrack*> Tracks;
    std::vector<TVia*> Vias;
    for (int Step = 0; Step < 2000; ++Step) {
        const unsigned Op = Rng() % 100;
        // The first track is forced, as the later branches take a random index modulo the number
        // of tracks and cannot run on an empty vector.
        if (Op < 40 || Tracks.empty()) {
            TTrack* T = new TTrack;
            Shape(*T);
            InsertTrack(T);
            Model.InsertTrack(T);
            // Tracks also keeps those that were refused or unlinked, so later steps can try them
            // again. Model.Where tells which ones the board holds.
            Tracks.push_back(T);
        } else if (Op < 55) {
            TVia* V = new TVia;
            V->X = Coord();
            InsertVia(V);
            Model.InsertVia(V);
            Vias.push_back(V);
        } else if (Op < 70) {
            TTrack* T = Tracks[Rng() % Tracks.size()];
            // The track picked may not be linked at all; both sides must then do nothing.
            UnlinkTrack(T);
            Model.Remove(T);
        } else if (Op < 85) {
            // Moved in place (the unlink works from the links alone), then re-inserted.
            TTrack* T = Tracks[Rng() % Tracks.size()];
            Shape(*T);
            if (Model.Where.count(T)) {
                ReinsertTrack(T);
                Model.Remove(T);
            } else {
                InsertTrack(T);
            }
            Model.InsertTrack(T);
        } else if (Op < 92 && !Vias.empty()) {
            TVia* V = Vias[Rng() % Vias.size()];
            UnlinkVia(V);
            Model.Remove(V);
            V->X = Coord();
            if (Rng() % 2) {
                InsertVia(V);
                Model.InsertVia(V);
            }
        } else if (Op < 94) {
            // Move records without telling the containers, then re-index.
            for (int I = 0; I < 20; ++I) {
                TTrack* T = Tracks[Rng() % Tracks.size()];
                // Unlinked tracks are left out, since a re-index handles what is in the lists. The
                // same track may be picked more than once.
                if (Model.Where.count(T))
                    Shape(*T);
            }
            // The model reads the records before the board frees those it drops.
            const std::vector<TRecordLinks*> Dropped = Model.Reindex();
            ReindexTracksAndVias();
            // The records are freed by now, so they are looked up by pointer value and not read.
            // Left in Tracks, they would be used again by a later step.
            for (TRecordLinks* R : Dropped)
                Tracks.erase(std::find(Tracks.begin(), Tracks.end(), static_cast<TTrack*>(R)));
        }
        if (Step % 400 == 0) {
            // ExpectSameContainers can fail fatally, which ends only that function; the wrapper
            // stops the test as well. It scans thousands of lists, hence one comparison in 400
            // steps and a last one after the loop.
            ASSERT_NO_FATAL_FAILURE(ExpectSameContainers(Model));
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameContainers(Model));
    // Records the board still holds are freed with it; the rest belong to the test.
    for (TTrack* T : Tracks)
        if (!Model.Where.count(T))
            delete T;
    for (TVia* V : Vias)
        if (!Model.Where.count(V))
            delete V;
}

} // namespace

namespace {

// At namespace scope, so that the hook lambdas, which capture nothing, and the plain function
// CountPad can reach them.
int NetPinLogs = 0, DeletePinLogs = 0, PadsCounted = 0;
std::string DeletedPart;
void CountPad(TPad*)
{
    ++PadsCounted;
}

TEST_F(Containers, PerLayerListsComponentSublistsAndEcoLogging)
{
    ModelHooks.LogEcoNetPin = [](TPad*, TComponent*, TNet*) { ++NetPinLogs; };
    ModelHooks.LogEcoDeletePin = [](TPad*, TComponent*, TNet*) { ++DeletePinLogs; };
    ModelHooks.LogEcoDeletePart = [](const std::string& D, const std::string& P) { DeletedPart = D + " " + P; };
    NetPinLogs = DeletePinLogs = 0;
    ASSERT_NE(OpenBoard(), nullptr);
    TPad R;
    R.Layer = 5;
    TPad* A = AddPad(R);
    TPad* B = AddPad(R);
    R.Layer = 0;
    // Layer 0 has no list, so the pad is refused and null comes back.
    EXPECT_EQ(AddPad(R), nullptr);
    EXPECT_EQ(GetBoardPadList(5), B);
    // Plain functions serve as walk procedures too.
    PadsCounted = 0;
    ForEachPad(CountPad);
    EXPECT_EQ(PadsCounted, 2);
    // The cache points at another layer: the head is found by search.
    ForEachPadOnLayer([](TPad*) {}, 9);
    UnlinkPad(B);
    EXPECT_EQ(GetBoardPadList(5), A);
    EXPECT_EQ(A->Prev, nullptr);
    FreePad(B);

    TComponent CR;
    CR.Pattern = "DIP14";
    TComponent* C = AddComponent(CR);
    TStringPrim SR;
    SR.Text = "U1";
    C->DesignatorString = NewString(SR);
    TStringPrim* Member = NewString(SR);
    InsertComponentString(Member, C);
    EXPECT_EQ(Member->Component, C);
    UnlinkString(Member);
    EXPECT_EQ(C->StringList, nullptr);
    // Unlinking takes the string out of the sublist but leaves its owner link in place.
    EXPECT_EQ(Member->Component, C);
    FreeString(Member);
    // Unlinking the designator text through the sublist twin forgets it in the component.
    TStringPrim* Designator = C->DesignatorString;
    UnlinkComponentString(Designator, C);
    EXPECT_EQ(C->DesignatorString, nullptr);
    // Put back because UnlinkComponent reports the designator's text, "U1", and because freeing
    // the component with its contents then takes the string along.
    C->DesignatorString = Designator;

    TNet* N = AddNet();
    A->Net = N;
    TNode* Node = NewNode();
    Node->Pad = A;
    Node->Component = C;
    EXPECT_TRUE(InsertNode(Node));
    EXPECT_EQ(NetPinLogs, 1);
    TNode* Orphan = NewNode();
    // This node has no pad, so no net can be found for it. It is refused and remains the test's to
    // free.
    EXPECT_FALSE(InsertNode(Orphan));
    FreeNode(Orphan);
    UnlinkNode(Node);
    EXPECT_EQ(DeletePinLogs, 1);
    EXPECT_EQ(N->NodeList, nullptr);
    FreeNode(Node);
    UnlinkComponent(C);
    // The hook gets the designator text and the pattern, so both must still be readable while the
    // component is being unlinked.
    EXPECT_EQ(DeletedPart, "U1 DIP14");
    EXPECT_EQ(GetBoardComponentList(), nullptr);
    FreeComponentWithContents(C);

    TPolygon* P = nullptr;
    ASSERT_TRUE(AllocPolygonRecord(P));
    P->Layer = 7;
    EXPECT_TRUE(InsertPolygon(P));
    int Polygons = 0;
    ForEachPolygon([&](TPolygon*) { ++Polygons; });
    EXPECT_EQ(Polygons, 1);
    UnlinkPolygon(P);
    EXPECT_EQ(GetBoardPolygonList(7), nullptr);
    FreePolygon(P);
    EXPECT_FALSE(HasTracksOnLayer(3));
    // The last argument is Y2, not a layer. The track is 100,000,000 long and slightly slanted, so
    // it goes to the overflow list of layer 1, and HasTracksOnLayer must look there too.
    AddTrackFromTemplate(0, 0, 100'000'000, 3);
    EXPECT_FALSE(HasTracksOnLayer(3));
    EXPECT_TRUE(HasTracksOnLayer(1));
}

} // namespace
