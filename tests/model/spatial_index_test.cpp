// The spatial index against a brute-force box filter on random boards, through
// inserts, removals (also of primitives moved since insertion) and done marks,
// and the tree rules of single inserts, removals and freeing.
#include <gtest/gtest.h>

#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/spatial_index.h"
#include "services/rounding.h"
#include "tests/model/model_fixture.h"

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

// The kind travels with the pointer because the helpers below downcast Prim by it alone. A pair
// whose Kind doesn't match the record's real type would make those static_casts wrong.
struct Indexed {
    TPrimitive* Prim;
    TSpatialKind Kind;
};

// The fixture keeps a plain model of the index beside it: All lists the primitives with their
// kinds, Expected filters that list by box, and Query asks the real trees. A test that adds or
// removes a primitive must do the same to All, or the two answers drift apart. Random choices come
// from one generator, so an extra draw anywhere shifts every later choice.
class SpatialIndex : public ModelTest {
protected:
    void TearDown() override
    {
        // Leaves hold pointers to primitives, so the index goes before the base class tears down
        // its part.
        FreeSpatialIndex();
        ModelTest::TearDown();
    }

    std::mt19937 Random { 1226 };
    std::vector<Indexed> All;
    // Stays null until MakeBoard adds a component; until then AddRandom makes free primitives
    // only.
    TComponent* Comp = nullptr;

    // Gives 0 to N - 1, both ends included. N must be at least 1, because the distribution
    // requires its lower bound not to exceed its upper one; callers that pick from All must have
    // something in it.
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(Random); }
    TCoord Coord() { return std::uniform_int_distribution<TCoord>(0, 20'000'000)(Random); }
    TCoord Size() { return std::uniform_int_distribution<TCoord>(1000, 400'000)(Random); }
    int Layer()
    {
        // Layers 16 and 34 stand here twice, so each comes up in two of nine draws and the others
        // in one of nine.
        static const int Layers[] = { 1, 2, 7, 16, 16, 20, 28, 34, 34 };
        return Layers[Pick(9)];
    }

    // A random primitive, free or owned by the test component.
    Indexed AddRandom()
    {
        // About one primitive in four belongs to the component. Owned ones are made with the New
        // call and then linked through InsertComponent..., free ones go through the Add call
        // alone, so both ways onto the board are exercised.
        const bool Owned = Comp && Pick(4) == 0;
        switch (Pick(6)) {
        case 0: {
            TTrack R;
            R.Layer = static_cast<TLayer>(Layer());
            R.X1 = Coord(), R.Y1 = Coord();
            // Size() gives 1000 to 400,000, so X2 lies between 199,000 left and 200,000 right of
            // X1: a draw of 50,000 puts it 150,000 to the left. The box code thus meets tracks
            // running both ways, about half of them horizontal.
            R.X2 = R.X1 + Size() - 200'000, R.Y2 = Pick(2) ? R.Y1 : R.Y1 + Size();
            R.Width = Size() / 4;
            TTrack* T = Owned ? NewTrack(R) : AddTrack(R);
            if (Owned)
                InsertComponentTrack(T, Comp);
            return { T, sx_Track };
        }
        case 1: {
            TVia R;
            // No Layer is set on a via, only a layer pair of 0 to 2, which is why InBuild tests
            // the kind before it looks at a layer.
            R.X = Coord(), R.Y = Coord(), R.Diameter = Size(), R.LayerPair = static_cast<TLayerPairCode>(Pick(3));
            TVia* V = Owned ? NewVia(R) : AddVia(R);
            if (Owned)
                InsertComponentVia(V, Comp);
            return { V, sx_Via };
        }
        case 2: {
            TPad R;
            R.Layer = static_cast<TLayer>(Layer());
            R.X = Coord(), R.Y = Coord();
            R.TopXSize = R.MidXSize = R.BottomXSize = Size();
            R.TopYSize = R.MidYSize = R.BottomYSize = Size();
            R.Rotation = Pick(3) * 45.0;
            TPad* P = Owned ? NewPad(R) : AddPad(R);
            if (Owned)
                InsertComponentPad(P, Comp);
            return { P, sx_Pad };
        }
        case 3: {
            TFill R;
            R.Layer = static_cast<TLayer>(Layer());
            R.X1 = Coord(), R.Y1 = Coord(), R.X2 = R.X1 + Size(), R.Y2 = R.Y1 + Size();
            TFill* F = Owned ? NewFill(R) : AddFill(R);
            if (Owned)
                InsertComponentFill(F, Comp);
            return { F, sx_Fill };
        }
        case 4: {
            TStringPrim R;
            R.Layer = static_cast<TLayer>(Layer());
            R.X1 = Coord(), R.Y1 = Coord(), R.X2 = R.X1 + Size(), R.Y2 = R.Y1 + Size();
            R.Text = "T";
            TStringPrim* S = Owned ? NewString(R) : AddString(R);
            if (Owned)
                InsertComponentString(S, Comp);
            return { S, sx_String };
        }
        default: {
            TArc R;
            R.Layer = static_cast<TLayer>(Layer());
            R.CenterX = Coord(), R.CenterY = Coord(), R.Radius = Size();
            // The two angles are drawn independently, so an arc may end at a smaller angle than it
            // starts from.
            R.StartAngle = Pick(360), R.EndAngle = Pick(360), R.Width = Size() / 8;
            TArc* A = Owned ? NewArc(R) : AddArc(R);
            if (Owned)
                InsertComponentArc(A, Comp);
            return { A, sx_Arc };
        }
        }
    }

    // Appends to All without clearing it, so a test that makes a second board must empty All
    // first. A failed ASSERT in here returns from this helper, not from the test that called it.
    void MakeBoard(int Count)
    {
        ASSERT_NE(OpenBoard(), nullptr);
        TComponent C;
        Comp = AddComponent(C);
        for (int I = 0; I < Count; ++I) {
            const Indexed X = AddRandom();
            if (X.Prim)
                All.push_back(X);
        }
    }

    // Tells which primitives a build gives leaves to. Expected, and the tests that look for a
    // leaf, rest on this rule, so it has to change together with the layers the build takes.
    static bool InBuild(const Indexed& X)
    {
        return X.Kind == sx_Via || IsSignalLayer(X.Prim->Layer) || X.Prim->Layer == MultiLayer
            || X.Prim->Layer == KeepOutLayer;
    }

    // What a query must answer: the brute-force box filter over the trees it visits.
    std::set<TPrimitive*> Expected(
        const TClearanceShape& Q, bool IncludeKeepOut, const std::set<TPrimitive*>& Done, bool Grow) const
    {
        std::set<TPrimitive*> Hits;
        // A query on a layer that is neither MultiLayer nor a signal layer finds nothing, whatever
        // lies under it.
        if (Q.Layer != MultiLayer && !IsSignalLayer(Q.Layer))
            return Hits;
        // The window is widened to whole coordinates: XMin 100.3 becomes 100, while XMax 200.3
        // becomes 200.8 and rounds to 201. Plain truncation of the upper side would lose boxes
        // that begin at its last fraction.
        const TCoord QX1 = Trunc(Q.XMin), QY1 = Trunc(Q.YMin);
        const TCoord QX2 = Round(Q.XMax + 0.5), QY2 = Round(Q.YMax + 0.5);
        for (const Indexed& X : All) {
            if (!InBuild(X) || Done.count(X.Prim))
                continue;
            TCoord X1, Y1, X2, Y2;
            int L;
            // The box is worked out from the record as it is now. Grow must therefore match how
            // the index was built, and a record changed without being filed again would be judged
            // by its new place, not its leaf's.
            GetSpatialBox(X.Prim, X.Kind, Grow, X1, Y1, X2, Y2, L);
            // A MultiLayer query meets every layer, and a MultiLayer primitive meets every query
            // that gets this far. Keep-out primitives answer a signal layer query only when the
            // caller asks for them.
            const bool LayerHit = Q.Layer == MultiLayer || L == Q.Layer || L == MultiLayer
                || (IncludeKeepOut && L == KeepOutLayer && IsSignalLayer(Q.Layer));
            if (LayerHit && BoxesOverlap(X1, Y1, X2, Y2, QX1, QY1, QX2, QY2))
                Hits.insert(X.Prim);
        }
        return Hits;
    }

    // Collects the hit list into a set for comparison. The list is the caller's to release, and
    // only after it has been read. Checking the result of each insert matters, because the set
    // alone would swallow a primitive reported twice.
    static std::set<TPrimitive*> Query(const TClearanceShape& Q, bool SkipMarked, bool IncludeKeepOut)
    {
        THitNode* Hits = nullptr;
        EXPECT_TRUE(FindShapeNeighbours(Q, SkipMarked, IncludeKeepOut, Hits));
        std::set<TPrimitive*> Found;
        for (THitNode* H = Hits; H; H = H->Next)
            EXPECT_TRUE(Found.insert(H->Leaf->Prim).second);
        ReleaseHitList(Hits);
        return Found;
    }

    TClearanceShape RandomQuery()
    {
        TClearanceShape Q;
        Q.Kind = sk_Rectangle;
        static const int Layers[] = { 1, 7, 16, 34, 20 };
        Q.Layer = static_cast<std::uint8_t>(Layers[Pick(5)]);
        // The fractions make the window's rounding count. With XMin 5.3 and a Size of 1000, XMax
        // is 3005.3 and the searched range runs from 5 to 3006.
        Q.XMin = Coord() + 0.3, Q.YMin = Coord() + 0.7;
        Q.XMax = Q.XMin + Size() * 3, Q.YMax = Q.YMin + Size() * 3;
        return Q;
    }

    // Marks are honoured only when Done has entries; an empty set runs the query with SkipMarked
    // off. Grow has to be the growth of the current index. The assert stops at the first differing
    // query.
    void CheckQueries(int Count, const std::set<TPrimitive*>& Done, bool Grow)
    {
        for (int I = 0; I < Count; ++I) {
            const TClearanceShape Q = RandomQuery();
            const bool KeepOut = Pick(2);
            const bool Skip = !Done.empty();
            ASSERT_EQ(Query(Q, Skip, KeepOut), Expected(Q, KeepOut, Skip ? Done : std::set<TPrimitive*> {}, Grow))
                << "query " << I << " on layer " << int(Q.Layer);
        }
    }

    // Every leaf of the current index with its kind, tree and box.
    using TLeafEntry = std::tuple<TPrimitive*, TSpatialKind, int, TCoord, TCoord, TCoord, TCoord>;
    static std::multiset<TLeafEntry> LeafEntries()
    {
        // A multiset, so that a primitive filed twice with the same box still shows up as an extra
        // entry.
        std::multiset<TLeafEntry> Entries;
        const TSpatialIndex* Index = GetCurrentSpatialIndex();
        ForEachSpatialLeaf([&](TSpatialNode* L) {
            const TSpatialNode* Root = L;
            // A leaf doesn't name its tree, so the climb goes up to the node without a parent, and
            // that node's position in Roots identifies the tree. Comparing it catches a leaf filed
            // under the wrong layer even when its box is right.
            while (Root->Parent)
                Root = Root->Parent;
            const auto Tree = std::find(Index->Roots.begin(), Index->Roots.end(), Root) - Index->Roots.begin();
            Entries.insert({ L->Prim, GetSpatialLeafKind(L), int(Tree), L->XMin, L->YMin, L->XMax, L->YMax });
        });
        return Entries;
    }

    // The leaves a build of the board as it is now gives, made the way the current index was made.
    static std::multiset<TLeafEntry> FreshBuildEntries(
        bool Grow, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, bool GrowAfter)
    {
        // A build makes its result the current index, so the one under test is remembered here and
        // put back at the end. LeafEntries reads whichever index is current, hence the entries are
        // taken while the fresh one still is, and before it is freed.
        TSpatialIndex* Kept = GetCurrentSpatialIndex();
        EXPECT_TRUE(BuildSpatialIndex(Grow, X1, Y1, X2, Y2));
        if (GrowAfter)
            GrowSpatialIndexByClearance();
        TSpatialIndex* Fresh = GetCurrentSpatialIndex();
        std::multiset<TLeafEntry> Entries = LeafEntries();
        FreeSpatialIndexOf(Fresh);
        SetCurrentSpatialIndex(Kept);
        return Entries;
    }

    // Takes the record off the board but leaves it allocated; the caller then either files it
    // again with InsertIndexed or hands it to FreeIndexed.
    static void UnlinkIndexed(const Indexed& X)
    {
        switch (X.Kind) {
        case sx_Track:
            return UnlinkTrack(static_cast<TTrack*>(X.Prim));
        case sx_Via:
            return UnlinkVia(static_cast<TVia*>(X.Prim));
        case sx_Pad:
            return UnlinkPad(static_cast<TPad*>(X.Prim));
        case sx_Fill:
            return UnlinkFill(static_cast<TFill*>(X.Prim));
        case sx_String:
            return UnlinkString(static_cast<TStringPrim*>(X.Prim));
        default:
            return UnlinkArc(static_cast<TArc*>(X.Prim));
        }
    }
    static void InsertIndexed(const Indexed& X)
    {
        switch (X.Kind) {
        case sx_Track:
            InsertTrack(static_cast<TTrack*>(X.Prim));
            break;
        case sx_Via:
            InsertVia(static_cast<TVia*>(X.Prim));
            break;
        case sx_Pad:
            InsertPad(static_cast<TPad*>(X.Prim));
            break;
        case sx_Fill:
            InsertFill(static_cast<TFill*>(X.Prim));
            break;
        case sx_String:
            InsertString(static_cast<TStringPrim*>(X.Prim));
            break;
        default:
            InsertArc(static_cast<TArc*>(X.Prim));
        }
    }
    // The record must already be unlinked. The pair's pointer is dead afterwards, so its entry in
    // All has to go too.
    static void FreeIndexed(const Indexed& X)
    {
        switch (X.Kind) {
        case sx_Track:
            return FreeTrack(static_cast<TTrack*>(X.Prim));
        case sx_Via:
            return FreeVia(static_cast<TVia*>(X.Prim));
        case sx_Pad:
            return FreePad(static_cast<TPad*>(X.Prim));
        case sx_Fill:
            return FreeFill(static_cast<TFill*>(X.Prim));
        case sx_String:
            return FreeString(static_cast<TStringPrim*>(X.Prim));
        default:
            return FreeArc(static_cast<TArc*>(X.Prim));
        }
    }
    // Moves the record by D along X and, now and then, onto another layer.
    void Shift(const Indexed& X, TCoord D)
    {
        // Changes the bare record and tells neither the board nor the index. Callers unlink it
        // before and insert it after, or call ReindexTracksAndVias once the tracks have been
        // shifted.
        switch (X.Kind) {
        case sx_Track:
            static_cast<TTrack*>(X.Prim)->X1 += D, static_cast<TTrack*>(X.Prim)->X2 += D;
            break;
        case sx_Via:
            static_cast<TVia*>(X.Prim)->X += D;
            break;
        case sx_Pad:
            static_cast<TPad*>(X.Prim)->X += D;
            break;
        case sx_Fill:
            static_cast<TFill*>(X.Prim)->X1 += D, static_cast<TFill*>(X.Prim)->X2 += D;
            break;
        case sx_String:
            static_cast<TStringPrim*>(X.Prim)->X1 += D, static_cast<TStringPrim*>(X.Prim)->X2 += D;
            break;
        default:
            static_cast<TArc*>(X.Prim)->CenterX += D;
        }
        // Vias are left out because their layers come from the pair, not from Layer. The draw may
        // return the layer the record already has.
        if (X.Kind != sx_Via && Pick(4) == 0)
            X.Prim->Layer = static_cast<TLayer>(Layer());
    }

    // Walks every leaf and compares pointers, so it finds a leaf even when the record has moved
    // since it was filed. Returns null when there is none; MarkLeafDone is called on the result
    // directly, so those callers must know the leaf exists.
    TSpatialNode* LeafOf(TPrimitive* P)
    {
        TSpatialNode* Found = nullptr;
        ForEachSpatialLeaf([&](TSpatialNode* L) {
            if (L->Prim == P)
                Found = L;
        });
        return Found;
    }
};

// Fills both the corners and the enclosing extents with the same rectangle, so the shape and its
// box agree.
TClearanceShape Probe(int Layer, double X1, double Y1, double X2, double Y2)
{
    TClearanceShape Q;
    Q.Kind = sk_Rectangle;
    Q.Layer = static_cast<std::uint8_t>(Layer);
    Q.X1 = Q.XMin = X1, Q.Y1 = Q.YMin = Y1, Q.X2 = Q.XMax = X2, Q.Y2 = Q.YMax = Y2;
    return Q;
}

} // namespace

// Runs one index through its whole life: build, inserts, removals, marks, with a round of random
// queries after each stage. All must hold exactly the filed primitives when the queries run, since
// the expected answers come from it.
TEST_F(SpatialIndex, QueriesEqualBruteForceThroughEditsAndMarks)
{
    MakeBoard(3000);
    GetDesignRules()->TrackClearance = 50'000;
    GetDesignRules()->PadClearance = 20'000;
    ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
    CheckQueries(150, {}, true);

    // Inserts of new primitives.
    for (int I = 0; I < 300; ++I) {
        const Indexed X = AddRandom();
        ASSERT_TRUE(X.Prim);
        if (!InBuild(X) && X.Kind != sx_Via) {
            // Outside the build layers a single insert still files it under its own layer's tree.
            All.push_back(X);
            continue;
        }
        // Linking the primitive to the board may have filed it already. The insert by hand must
        // still succeed, and the duplicate check in Query would show a second leaf.
        EXPECT_TRUE(SpatialIndexInsert(X.Kind, X.Prim, true));
        All.push_back(X);
    }
    // From here on every entry of All must have a leaf, because the removals, LeafOf and the marks
    // below all count on one.
    All.erase(std::remove_if(All.begin(), All.end(), [](const Indexed& X) { return !InBuild(X); }), All.end());
    CheckQueries(150, {}, true);

    // Removals, half of them after the primitive was moved: the leaf goes by identity, and
    // the record is freed at once so that a stale leaf would be caught reading it.
    for (int I = 0; I < 400 && !All.empty(); ++I) {
        const std::size_t K = Pick(static_cast<int>(All.size()));
        const Indexed X = All[K];
        if (Pick(2)) {
            // A single coordinate moves by 5,000,000, far more than the largest Size of 400,000,
            // so the box worked out from the record no longer matches the one its leaf was filed
            // with. A removal that searched by the current box could miss the leaf. Strings and
            // arcs stay as they are.
            if (X.Kind == sx_Track)
                static_cast<TTrack*>(X.Prim)->X1 += 5'000'000;
            else if (X.Kind == sx_Via)
                static_cast<TVia*>(X.Prim)->X += 5'000'000;
            else if (X.Kind == sx_Pad)
                static_cast<TPad*>(X.Prim)->Y += 5'000'000;
            else if (X.Kind == sx_Fill)
                static_cast<TFill*>(X.Prim)->X2 += 5'000'000;
        }
        ASSERT_TRUE(RemoveFromSpatialIndex(X.Kind, X.Prim));
        // A second removal must find nothing, which shows that the first took the primitive's only
        // leaf.
        EXPECT_FALSE(RemoveFromSpatialIndex(X.Kind, X.Prim));
        All.erase(All.begin() + static_cast<std::ptrdiff_t>(K));
    }
    // The removals must not have taken a neighbour's leaf along with their own.
    for (const Indexed& X : All)
        ASSERT_NE(LeafOf(X.Prim), nullptr);
    CheckQueries(150, {}, true);

    // Done marks hide leaves, and whole subtrees once both children are done.
    std::set<TPrimitive*> Done;
    // The same primitive may be drawn more than once; Done is a set, so it counts once there, and
    // marking its leaf again must change nothing.
    for (int I = 0; I < 800; ++I) {
        TPrimitive* P = All[Pick(static_cast<int>(All.size()))].Prim;
        MarkLeafDone(LeafOf(P));
        Done.insert(P);
    }
    CheckQueries(150, Done, true);
    ClearSpatialIndexMarks();
    CheckQueries(50, {}, true);
}

// The board's inserts and unlinks keep an index built over it equal to a fresh build, whatever the build's
// growth and window: moved, re-layered, deleted (and freed at once, so a stale leaf is a fault the
// sanitizers see too), added and re-indexed records, free and owned.
TEST_F(SpatialIndex, BoardEditsKeepItsIndexEqualToAFreshBuild)
{
    // One way of making an index: the arguments for BuildSpatialIndex, plus whether the clearance
    // growth is applied in a separate call afterwards. Equal X1 and X2 mean no window.
    struct TMode {
        const char* Name;
        bool Grow;
        TCoord X1, Y1, X2, Y2;
        bool GrowAfter;
    };
    const TMode Modes[] = {
        { "plain", false, 0, 0, 0, 0, false },
        { "grown", true, 0, 0, 0, 0, false },
        { "window", true, 2'000'000, 3'000'000, 14'000'000, 12'000'000, false },
        { "grown after the build", false, 0, 0, 0, 0, true },
    };
    for (const TMode& M : Modes) {
        SCOPED_TRACE(M.Name);
        // Each mode gets its own fixture state by hand, as all four share one test. All is emptied
        // because MakeBoard appends to it. Random isn't reseeded, so the modes go through
        // different boards and edits.
        TearDown();
        SetUp();
        All.clear();
        MakeBoard(600);
        GetDesignRules()->TrackClearance = 50'000;
        GetDesignRules()->PadClearance = 20'000;
        GetDesignRules()->ViaClearance = 7'000;
        ASSERT_TRUE(BuildSpatialIndex(M.Grow, M.X1, M.Y1, M.X2, M.Y2));
        if (M.GrowAfter)
            GrowSpatialIndexByClearance();
        for (int Step = 0; Step < 400; ++Step) {
            // X is copied out of All, so it stays usable after the erase below. One step deletes
            // at most one record, so 600 records outlast the 400 steps and Pick isn't handed zero.
            const std::size_t K = Pick(static_cast<int>(All.size()));
            const Indexed X = All[K];
            switch (Pick(5)) {
            case 0: // deleted
                // Unlinking comes first, while the record can still be read; freeing it first
                // would leave the board and the index pointing at released memory.
                UnlinkIndexed(X);
                FreeIndexed(X);
                All.erase(All.begin() + static_cast<std::ptrdiff_t>(K));
                break;
            case 1: // moved and filed again
                // The record is off the board while its place and perhaps its layer change, so the
                // insert files it by its new values.
                UnlinkIndexed(X);
                Shift(X, Pick(2) ? 3'000'000 : -3'000'000);
                InsertIndexed(X);
                break;
            case 2:
                All.push_back(AddRandom());
                break;
            case 3: { // free tracks moved in place, then the re-index
                // These tracks change while still linked, so their leaves are out of date until
                // the re-index below. One track may be drawn twice and move by 2,000,000. Tracks
                // owned by a component are passed over.
                for (int I = 0; I < 5; ++I) {
                    const Indexed T = All[Pick(static_cast<int>(All.size()))];
                    if (T.Kind == sx_Track && !static_cast<TTrack*>(T.Prim)->Component)
                        Shift(T, 1'000'000);
                }
                ReindexTracksAndVias();
                break;
            }
            default: // unlinked and put back as it was
                UnlinkIndexed(X);
                InsertIndexed(X);
            }
        }
        // A track that shrinks to a point is dropped and freed by the re-index; its leaf goes with it.
        auto Track = std::find_if(All.begin(), All.end(), [](const Indexed& X) {
            return X.Kind == sx_Track && !static_cast<TTrack*>(X.Prim)->Component && IsSignalLayer(X.Prim->Layer);
        });
        ASSERT_NE(Track, All.end());
        // The pointer is saved before the erase, which invalidates the iterator. The entry leaves
        // All before the re-index, since that call frees the record and All would otherwise keep a
        // dead pointer.
        TTrack* Point = static_cast<TTrack*>(Track->Prim);
        All.erase(Track);
        Point->X2 = Point->X1, Point->Y2 = Point->Y1;
        ReindexTracksAndVias();

        // The two arguments may be evaluated in either order, because FreshBuildEntries puts the
        // kept index back before it returns.
        ASSERT_EQ(LeafEntries(), FreshBuildEntries(M.Grow, M.X1, M.Y1, M.X2, M.Y2, M.GrowAfter));
        // The brute-force answer knows whole-board builds only.
        if (M.X1 == M.X2 && !M.GrowAfter)
            CheckQueries(40, {}, M.Grow);
    }
}

// Only an index over the current board is kept: one of private lists, or another board's, is left alone;
// and a primitive given to the index again by hand keeps one leaf.
TEST_F(SpatialIndex, OnlyTheBoardsOwnIndexIsKeptAndALeafIsNeverDoubled)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack R;
    R.Layer = 3, R.X1 = 0, R.Y1 = 0, R.X2 = 1000, R.Y2 = 0, R.Width = 10;
    TTrack* Track = AddTrack(R);
    ASSERT_TRUE(BuildSpatialIndex(true, 0, 0, 0, 0));
    TSpatialIndex* Full = GetCurrentSpatialIndex();
    R.X1 = 5000, R.X2 = 6000;
    TTrack* Added = AddTrack(R);
    // AddTrack has already filed this track in the current index. The second insert still reports
    // success, yet the count stays at one.
    EXPECT_TRUE(SpatialIndexInsert(sx_Track, Added, true));
    EXPECT_EQ(Full->Leaves.count(Added), 1u);
    // Unlinking takes the leaf away as well, so the removal by hand that follows has nothing to
    // find.
    UnlinkTrack(Added);
    EXPECT_FALSE(RemoveFromSpatialIndex(sx_Track, Added));
    FreeTrack(Added);

    // Slot 0 holds the only list; the initialisers leave every other slot null. Added had to be
    // unlinked before this, as the build follows the list from its first track.
    TTrack* Lists[20] = { Track };
    TArc* NoArcs[20] = {};
    TVia* NoVias[20] = {};
    TFill* NoFills[20] = {};
    TStringPrim* NoStrings[20] = {};
    TPad* NoPads[20] = {};
    TSpatialIndex* One
        = BuildSpatialIndexFor(Lists, NoArcs, NoVias, NoFills, NoStrings, NoPads, 1, 0, 0, 0, 0, 0, 1, 3, false);
    ASSERT_NE(One, nullptr);
    R.X1 = 9000, R.X2 = 9500;
    // Added while One is current. One must not take it, being built from lists of its own, and
    // Full must not either, as it isn't the current index at that moment.
    TTrack* Third = AddTrack(R);
    EXPECT_EQ(One->Leaves.size(), 1u);
    EXPECT_EQ(Full->Leaves.count(Third), 0u);
    FreeSpatialIndexOf(One);

    SetCurrentSpatialIndex(Full);
    // Full stays the current index while the new board becomes the current board. A track added
    // now belongs to a board Full wasn't built over, so it must not get a leaf there. The first
    // board is put back at the end to match the index again.
    TBoard* First = CurrentBoard;
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack* Elsewhere = AddTrack(R);
    EXPECT_EQ(Full->Leaves.count(Elsewhere), 0u);
    CurrentBoard = First;
}

TEST_F(SpatialIndex, WindowAndLayerRules)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TVia V;
    V.X = 1'000'000, V.Y = 1'000'000, V.Diameter = 1000, V.LayerPair = 1;
    TVia* Via = AddVia(V);
    TTrack T;
    T.Layer = 20, T.X1 = 0, T.Y1 = 0, T.X2 = 100'000, T.Y2 = 0, T.Width = 100;
    TTrack* Overlay = AddTrack(T);
    TFill F;
    F.Layer = KeepOutLayer, F.X1 = 0, F.Y1 = 0, F.X2 = 50, F.Y2 = 50;
    TFill* KeepOut = AddFill(F);
    ASSERT_TRUE(Via && Overlay && KeepOut);

    // X1 = X2 switches the window off.
    ASSERT_TRUE(BuildSpatialIndex(false, 5, 5, 5, 100));
    // The via lies near 1,000,000, far outside 5 to 100, so finding it shows the window is off. It
    // is found on layer 7 although it was given only a layer pair.
    EXPECT_EQ(Query(Probe(7, 999'000, 999'000, 1'001'000, 1'001'000), false, false), std::set<TPrimitive*> { Via });
    EXPECT_EQ(LeafOf(Overlay), nullptr);
    EXPECT_TRUE(Query(Probe(20, 0, 0, 100'000, 10), false, false).empty());
    // The same probe is run twice over the keep-out fill at 0 to 50: without IncludeKeepOut it
    // finds nothing, with it the fill.
    EXPECT_TRUE(Query(Probe(3, 0, 0, 10, 10), false, false).empty());
    EXPECT_EQ(Query(Probe(3, 0, 0, 10, 10), false, true), std::set<TPrimitive*> { KeepOut });
    FreeSpatialIndex();

    // A real window leaves out what lies beyond it.
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 100, 100));
    // The via at 1,000,000 lies beyond the window's 100 and gets no leaf, while the fill at 0 to
    // 50 lies inside and does.
    EXPECT_EQ(LeafOf(Via), nullptr);
    EXPECT_NE(LeafOf(KeepOut), nullptr);
}

TEST_F(SpatialIndex, SingleInsertsAndRemovalsShapeTheTree)
{
    ASSERT_NE(OpenBoard(), nullptr);
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
    EXPECT_EQ(GetCurrentSpatialIndex()->Roots[1], nullptr);
    // Records off the board, which the board's own inserts would otherwise file.
    TFill F;
    F.Layer = 1, F.X1 = 100, F.Y1 = 0, F.X2 = 200, F.Y2 = 10;
    // The test owns both fills, and they are deleted when its body ends, before TearDown frees the
    // index. Their leaves must be gone by then, which the last removals see to.
    std::unique_ptr<TFill> OwnA(NewFill(F));
    F.Y1 = 500, F.Y2 = 600;
    std::unique_ptr<TFill> OwnB(NewFill(F));
    TFill* A = OwnA.get();
    TFill* B = OwnB.get();
    ASSERT_TRUE(SpatialIndexInsert(sx_Fill, A, false));
    TSpatialNode* Root = GetCurrentSpatialIndex()->Roots[1];
    // A tree with one primitive has no branch; the root is the leaf itself, with a null Parent.
    ASSERT_TRUE(IsSpatialLeaf(Root));
    EXPECT_EQ(Root->Prim, A);
    // Equal XMin: the new leaf goes right.
    ASSERT_TRUE(SpatialIndexInsert(sx_Fill, B, false));
    Root = GetCurrentSpatialIndex()->Roots[1];
    ASSERT_FALSE(IsSpatialLeaf(Root));
    EXPECT_EQ(Root->Left->Prim, A);
    EXPECT_EQ(Root->Right->Prim, B);
    // The branch covers both children: A reaches Y 10 and B reaches 600, so the joint box ends at
    // 600.
    EXPECT_EQ(Root->YMax, 600);
    // One of two leaves removed: the branch keeps one child and its box.
    ASSERT_TRUE(RemoveFromSpatialIndex(sx_Fill, B));
    // Root is still the same node after the removal, now with a null child and its YMax back from
    // 600 to 10. Code that walks the tree must therefore expect a branch with a missing side.
    EXPECT_EQ(Root->Right, nullptr);
    EXPECT_EQ(Root->YMax, 10);
    EXPECT_EQ(Query(Probe(1, 150, 5, 160, 6), false, false), std::set<TPrimitive*> { A });
    // The branch with one child still takes inserts.
    ASSERT_TRUE(SpatialIndexInsert(sx_Fill, B, false));
    EXPECT_EQ(Query(Probe(1, 150, 550, 160, 560), false, false), std::set<TPrimitive*> { B });
    ASSERT_TRUE(RemoveFromSpatialIndex(sx_Fill, A));
    ASSERT_TRUE(RemoveFromSpatialIndex(sx_Fill, B));
    // Removing the last leaf also removes the branch above it, so the saved Root pointer must not
    // be used from here on.
    EXPECT_EQ(GetCurrentSpatialIndex()->Roots[1], nullptr);
    // Without a built index editing code may call both unconditionally.
    SetSpatialIndexBuilt(false);
    // With the built flag off both calls answer false, even though this index was built earlier
    // and A is a valid record.
    EXPECT_FALSE(SpatialIndexInsert(sx_Fill, A, false));
    EXPECT_FALSE(RemoveFromSpatialIndex(sx_Fill, A));
}

TEST_F(SpatialIndex, MarkedBranchHidesBothLeaves)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TFill F;
    F.Layer = 1, F.X1 = 0, F.Y1 = 0, F.X2 = 10, F.Y2 = 10;
    TFill* A = AddFill(F);
    F.X1 = 20, F.X2 = 30;
    TFill* B = AddFill(F);
    F.X1 = 40, F.X2 = 50;
    TFill* C = AddFill(F);
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
    // Three leaves on axis 0: the smallest XMin alone on the left.
    TSpatialNode* Root = GetCurrentSpatialIndex()->Roots[1];
    // The XMin values are 0, 20 and 40, so A sits alone on the left and B and C share the branch
    // on the right. The marks below depend on that shape.
    ASSERT_TRUE(IsSpatialLeaf(Root->Left));
    EXPECT_EQ(Root->Left->Prim, A);
    MarkLeafDone(LeafOf(B));
    // One marked child of two leaves the branch open, since C beneath it must still be found.
    // Marking C as well closes the branch.
    EXPECT_FALSE(Root->Right->Flags & sf_Done);
    MarkLeafDone(LeafOf(C));
    EXPECT_TRUE(Root->Right->Flags & sf_Done);
    EXPECT_EQ(Query(Probe(1, 0, 0, 50, 10), true, false), std::set<TPrimitive*> { A });
    // Marks count only for queries that ask to skip them; without that, the same probe still finds
    // all three fills.
    EXPECT_EQ(Query(Probe(1, 0, 0, 50, 10), false, false).size(), 3u);
}

TEST_F(SpatialIndex, SeveralIndexesAndFreeing)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TTrack T;
    T.Layer = 3, T.X1 = 0, T.Y1 = 0, T.X2 = 1000, T.Y2 = 0, T.Width = 10;
    TTrack* Track = AddTrack(T);
    ASSERT_TRUE(BuildSpatialIndex(false, 0, 0, 0, 0));
    TSpatialIndex* Full = GetCurrentSpatialIndex();
    TTrack* Lists[20] = { GetHorizontalTrackList(0, 3) };
    TArc* NoArcs[20] = {};
    TVia* NoVias[20] = {};
    TFill* NoFills[20] = {};
    TStringPrim* NoStrings[20] = {};
    TPad* NoPads[20] = {};
    TSpatialIndex* One
        = BuildSpatialIndexFor(Lists, NoArcs, NoVias, NoFills, NoStrings, NoPads, 1, 0, 0, 0, 0, 0, 1, 3, false);
    ASSERT_NE(One, nullptr);
    // Building from lists makes the new index current too, so a caller that still needs the
    // earlier one has to keep its pointer, as Full does here.
    EXPECT_EQ(GetCurrentSpatialIndex(), One);
    ASSERT_NE(One->Roots[3], nullptr);
    EXPECT_EQ(One->Roots[3]->Prim, Track);
    EXPECT_EQ(Query(Probe(3, 0, 0, 10, 10), false, false), std::set<TPrimitive*> { Track });
    // Full is made current before One is freed, and the checks below confirm that freeing One
    // leaves it in place and the built flag on. The free call also sets the pointer it is given to
    // null.
    SetCurrentSpatialIndex(Full);
    FreeSpatialIndexOf(One);
    EXPECT_EQ(One, nullptr);
    EXPECT_EQ(GetCurrentSpatialIndex(), Full);
    EXPECT_TRUE(IsSpatialIndexBuilt());
    EXPECT_TRUE(HasUnnumberedCopper());
    // The track was added without an Index, and it is the only copper on the board, so numbering
    // it turns the answer to false.
    Track->Index = 4;
    EXPECT_FALSE(HasUnnumberedCopper());
}

TEST_F(SpatialIndex, AbortedBuildLeavesNoIndex)
{
    MakeBoard(200);
    // Set after the board is made, so that the build is what meets the request. The checks are
    // EXPECTs, which carry on after a failure, so the flag is cleared again in either case and
    // doesn't reach later tests.
    AbortRequested = true;
    EXPECT_FALSE(BuildSpatialIndex(false, 0, 0, 0, 0));
    EXPECT_EQ(GetCurrentSpatialIndex(), nullptr);
    EXPECT_FALSE(IsSpatialIndexBuilt());
    AbortRequested = false;
}
