// The spatial index: trees built by median splits, single inserts and removals,
// neighbour queries with done marks, and freeing.
#include "model/spatial_index.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/geometry.h"
#include "model/settings_records.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

namespace {

// Keeps a tree of bounding boxes per layer and answers which primitives have a box that meets a
// shape's box. A build collects leaves per layer, splits each collection at its median into a tree
// and stores the roots in the current index; later inserts and removals patch those trees in
// place. Leaves are owned through the index's leaf map and branches through the trees, so the two
// are freed in separate steps. The functions share the state below without locks, so an index must
// be built or made current before it is used, and calls from several threads must not overlap.
TSpatialIndex* CurrentIndex = nullptr;
// Gates inserts, removals and the board's upkeep. FindShapeNeighbours and the leaf walks check
// only CurrentIndex, so they still answer while this is false.
bool Built = false;
// Released hit nodes, chained by Next. FindShapeNeighbours takes from here before it allocates,
// and ReleaseHitList gives back.
THitNode* FreeHits = nullptr;
bool GrowFlag = false;
bool WindowLimited = false;
TCoord WindowX1 = 0, WindowY1 = 0, WindowX2 = 0, WindowY2 = 0;
int BuildLayer = 0;
// Stays set for the rest of a build once an allocation fails, and makes the remaining collecting
// and tree building stop. Each build resets it before collecting.
bool OutOfMemory = false;

// Grown boxes of primitives near the 32-bit ends (a damaged file) stay inside them.
TCoord Saturate(std::int64_t V)
{
    // V has to be computed in 64 bits by the caller, or the sum would overflow before the clamp.
    // For example 2147483640 + 10 arrives as 2147483650 and is stored as 2147483647.
    return static_cast<TCoord>(
        std::clamp<std::int64_t>(V, std::numeric_limits<TCoord>::min(), std::numeric_limits<TCoord>::max()));
}

TCoord KindClearance(TSpatialKind Kind)
{
    // Without design rules the clearance is 0, so a grown box equals the plain one.
    const TDesignRules* Rules = GetDesignRules();
    if (!Rules)
        return 0;
    switch (Kind) {
    case sx_Pad:
        return Rules->PadClearance;
    case sx_Via:
        return Rules->ViaClearance;
    case sx_Track:
        return Rules->TrackClearance;
    case sx_Fill:
        return Rules->FillClearance;
    case sx_String:
        return Rules->TextClearance;
    default:
        return Rules->ArcClearance;
    }
}

// BuildTree and PlaceLeaf step through these four keys in turn, one per level, so both position
// and extent of the boxes take part in the splits.
TCoord Key(const TSpatialNode* N, int Axis)
{
    switch (Axis) {
    case 0:
        return N->XMin;
    case 1:
        return N->YMin;
    case 2:
        return N->XMax;
    default:
        return N->YMax;
    }
}

// Computes the box afresh from the children, so it can shrink as well as grow. With one child it
// copies that child's box; with none it leaves the box as it was.
void UniteBoxes(TSpatialNode* Branch)
{
    const TSpatialNode* L = Branch->Left;
    const TSpatialNode* R = Branch->Right;
    if (L && R) {
        Branch->XMin = std::min(L->XMin, R->XMin);
        Branch->YMin = std::min(L->YMin, R->YMin);
        Branch->XMax = std::max(L->XMax, R->XMax);
        Branch->YMax = std::max(L->YMax, R->YMax);
    } else if (L || R) {
        const TSpatialNode* C = L ? L : R;
        Branch->XMin = C->XMin, Branch->YMin = C->YMin, Branch->XMax = C->XMax, Branch->YMax = C->YMax;
    }
}

// Enough after an insert, since the branch already covers its other leaves and can only need to
// grow. A removal needs UniteBoxes instead.
void Widen(TSpatialNode* Branch, const TSpatialNode* Leaf)
{
    Branch->XMin = std::min(Branch->XMin, Leaf->XMin);
    Branch->YMin = std::min(Branch->YMin, Leaf->YMin);
    Branch->XMax = std::max(Branch->XMax, Leaf->XMax);
    Branch->YMax = std::max(Branch->YMax, Leaf->YMax);
}

bool Overlaps(const TSpatialNode* N, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return BoxesOverlap(N->XMin, N->YMin, N->XMax, N->YMax, X1, Y1, X2, Y2);
}

// Post-order, so a callback may free the node it is given.
template <class F>
void PostOrder(TSpatialNode* Root, F&& Visit)
{
    if (!Root)
        return;
    // An explicit stack keeps the depth off the call stack; repeated inserts are not rebalanced
    // and can make a tree deep.
    std::vector<std::pair<TSpatialNode*, bool>> Stack { { Root, false } };
    while (!Stack.empty()) {
        // The pair is copied out, because the pop and the later pushes would invalidate a
        // reference into the vector.
        auto [N, Expanded] = Stack.back();
        Stack.pop_back();
        if (IsSpatialLeaf(N) || Expanded) {
            Visit(N);
            continue;
        }
        // The branch goes back marked as expanded, beneath its children, so it comes up again only
        // after both subtrees were visited. Its child pointers are not read on that second turn.
        Stack.push_back({ N, true });
        if (N->Right)
            Stack.push_back({ N->Right, false });
        if (N->Left)
            Stack.push_back({ N->Left, false });
    }
}

TSpatialNode* NewLeaf(TSpatialKind Kind, TPrimitive* Prim, bool Grow, int& Layer)
{
    TSpatialNode* Leaf = new (std::nothrow) TSpatialNode;
    if (!Leaf)
        return nullptr;
    Leaf->Flags = static_cast<std::uint16_t>(Kind | sf_Leaf);
    Leaf->Prim = Prim;
    // Layer receives the layer the primitive itself belongs to; Collect ignores it and files the
    // leaf under the tree layer it was given.
    GetSpatialBox(Prim, Kind, Grow, Leaf->XMin, Leaf->YMin, Leaf->XMax, Leaf->YMax, Layer);
    return Leaf;
}

// Leaves collected for one tree before it is built.
std::array<std::vector<TSpatialNode*>, LastLayer + 1> Collected;

void Collect(TSpatialKind Kind, TPrimitive* Prim, int TreeLayer)
{
    if (OutOfMemory || !Prim)
        return;
    // A component's lists are not divided by layer, so this test picks out the records of the
    // layer being built. Vias pass on every layer, and the caller must therefore offer them just
    // once.
    if (Kind != sx_Via && Prim->Layer != BuildLayer)
        return;
    StepProgress();
    int Layer = 0;
    TSpatialNode* Leaf = NewLeaf(Kind, Prim, GrowFlag, Layer);
    if (!Leaf) {
        OutOfMemory = true;
        return;
    }
    // The window is compared with the leaf's final box, so a primitive outside it can still get in
    // by its grown clearance.
    if (WindowLimited && !Overlaps(Leaf, WindowX1, WindowY1, WindowX2, WindowY2)) {
        delete Leaf;
        return;
    }
    try {
        Collected[TreeLayer].push_back(Leaf);
        CurrentIndex->Leaves.emplace(Prim, Leaf);
    } catch (const std::bad_alloc&) {
        // If the map insertion is what failed, Collected still holds the deleted pointer.
        // OutOfMemory must therefore be set, so that BuildCollectedTrees does not look at the
        // lists; ClearCollected only drops the pointers.
        delete Leaf;
        OutOfMemory = true;
    }
}

bool Failed()
{
    return OutOfMemory || AbortRequested;
}

void FreeBranches(TSpatialNode* Root)
{
    PostOrder(Root, [](TSpatialNode* N) {
        if (!IsSpatialLeaf(N))
            delete N;
    });
}

// Balanced tree over Leaves[Lo, Hi): the first half by the axis key goes left.
TSpatialNode* BuildTree(std::vector<TSpatialNode*>& Leaves, std::size_t Lo, std::size_t Hi, int Axis, bool& Ok)
{
    if (AbortRequested) {
        Ok = false;
        return nullptr;
    }
    // Ends the recursion. The range must hold at least one leaf, because an empty one would split
    // into empty halves without end; BuildCollectedTrees skips empty layers for this reason.
    if (Hi - Lo == 1) {
        StepProgress();
        return Leaves[Lo];
    }
    // With 5 leaves from Lo = 0, Mid is 2: two go left and three go right. Both halves are
    // non-empty for a range of two or more.
    const std::size_t Mid = Lo + (Hi - Lo) / 2;
    // A partial sort is enough: no leaf before Mid has a larger key than one from Mid on. The
    // order inside each half does not matter, as the next level rearranges it by another key.
    std::nth_element(Leaves.begin() + Lo, Leaves.begin() + Mid, Leaves.begin() + Hi,
        [Axis](const TSpatialNode* A, const TSpatialNode* B) { return Key(A, Axis) < Key(B, Axis); });
    TSpatialNode* Left = BuildTree(Leaves, Lo, Mid, (Axis + 1) % 4, Ok);
    // Nothing to free here, since the call that failed has already freed the branches under it.
    if (!Ok)
        return nullptr;
    TSpatialNode* Right = BuildTree(Leaves, Mid, Hi, (Axis + 1) % 4, Ok);
    TSpatialNode* Branch = Ok ? new (std::nothrow) TSpatialNode : nullptr;
    if (!Branch) {
        // The leaves go with the index's leaf map; the branches built so far go here.
        FreeBranches(Left);
        FreeBranches(Right);
        Ok = false;
        return nullptr;
    }
    Branch->Left = Left;
    Branch->Right = Right;
    // The topmost node keeps a null Parent, which is how the upward walks recognise a root.
    Left->Parent = Branch;
    Right->Parent = Branch;
    UniteBoxes(Branch);
    return Branch;
}

// Builds the trees of the collected leaves; on failure the leaves not yet in a
// tree are freed here and the rest by the caller's FreeSpatialIndex.
bool BuildCollectedTrees()
{
    // After a failure no tree is built from the collected leaves. A tree finished before the
    // failure is already in Roots, where FreeSpatialIndex finds its branches.
    bool Ok = !Failed();
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        auto& Leaves = Collected[L];
        if (Ok && !Leaves.empty()) {
            TSpatialNode* Root = BuildTree(Leaves, 0, Leaves.size(), 0, Ok);
            if (Ok)
                CurrentIndex->Roots[L] = Root;
        }
    }
    return Ok;
}

void ClearCollected()
{
    for (auto& Leaves : Collected) {
        // The vectors live as long as the program, so clearing alone would keep their capacity.
        // The leaves are not deleted, as the index owns them by now.
        Leaves.clear();
        Leaves.shrink_to_fit();
    }
}

void FreeTrees(TSpatialIndex* Index)
{
    // Branches go first, because the walk reads each leaf's flags to tell it from a branch and so
    // needs the leaves alive.
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        FreeBranches(Index->Roots[L]);
        Index->Roots[L] = nullptr;
    }
    // Every leaf is in the map, also those of a build that failed halfway.
    for (auto& Entry : Index->Leaves)
        delete Entry.second;
    Index->Leaves.clear();
}

// Reaches only nodes that were given back. A hit list still held by a caller is untouched.
void FreeHitPool()
{
    while (FreeHits) {
        THitNode* Next = FreeHits->Next;
        delete FreeHits;
        FreeHits = Next;
    }
}

TSpatialIndex* NewIndex()
{
    TSpatialIndex* Index = new (std::nothrow) TSpatialIndex;
    return Index;
}

template <class T>
void WalkList(T* Head, TSpatialKind Kind, int TreeLayer)
{
    for (T* P = Head; P && !Failed(); P = static_cast<T*>(P->Next))
        Collect(Kind, P, TreeLayer);
}

} // namespace

void GetSpatialBox(const TPrimitive* Prim, TSpatialKind Kind, bool Grow, TCoord& XMin, TCoord& YMin, TCoord& XMax,
    TCoord& YMax, int& Layer)
{
    Layer = Prim->Layer;
    // Kind selects the cast, so it must match the real type of the primitive; a value outside the
    // named cases is read as an arc.
    switch (Kind) {
    case sx_Pad:
        GetPadRectangle(static_cast<const TPad*>(Prim), XMin, YMin, XMax, YMax);
        break;
    case sx_Via:
        GetViaRectangle(static_cast<const TVia*>(Prim), XMin, YMin, XMax, YMax);
        // A via is filed in the multi-layer tree whatever its own Layer field says.
        Layer = MultiLayer;
        break;
    case sx_Track:
        GetTrackRectangle(static_cast<const TTrack*>(Prim), XMin, YMin, XMax, YMax);
        break;
    case sx_Fill:
        GetFillRectangle(static_cast<const TFill*>(Prim), XMin, YMin, XMax, YMax);
        break;
    case sx_String:
        GetStringRectangle(static_cast<const TStringPrim*>(Prim), XMin, YMin, XMax, YMax);
        break;
    default:
        GetArcRectangle(static_cast<const TArc*>(Prim), XMin, YMin, XMax, YMax);
        break;
    }
    if (Grow) {
        const std::int64_t C = KindClearance(Kind);
        XMin = Saturate(XMin - C), YMin = Saturate(YMin - C), XMax = Saturate(XMax + C), YMax = Saturate(YMax + C);
    }
}

bool BuildSpatialIndex(bool GrowByClearance, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    TSpatialIndex* Index = NewIndex();
    CurrentIndex = Index;
    // Cleared before the work starts, so inserts and removals are refused while the index is half
    // built.
    Built = false;
    if (!Index)
        return false;
    OutOfMemory = false;
    BeginProgress("Preparing Data", false);
    // Serves the progress total and the map's reserve, so it need not match the number of leaves
    // exactly; the window, for one, can leave primitives out.
    std::int32_t Count = 0;
    auto CountOne = [&](const TPrimitive* P) {
        if (IsSignalLayer(P->Layer))
            ++Count;
    };
    ForEachTrack([&](TTrack* P) { CountOne(P); });
    ForEachVia([&](TVia*) { ++Count; });
    ForEachFill([&](TFill* P) { CountOne(P); });
    ForEachPad([&](TPad* P) { CountOne(P); });
    ForEachString([&](TStringPrim* P) { CountOne(P); });
    ForEachArc([&](TArc* P) { CountOne(P); });
    // Twice the count, because each leaf is stepped once when collected and once when BuildTree
    // reaches it.
    SetProgressTotal(2 * Count);
    try {
        Index->Leaves.reserve(static_cast<std::size_t>(Count));
    } catch (const std::bad_alloc&) {
        // Only a hint: the map grows as leaves come.
    }
    GrowFlag = GrowByClearance;
    // A window with no width or no height means no limit, so 0, 0, 0, 0 indexes the whole board.
    WindowLimited = !(X1 == X2 || Y1 == Y2);
    WindowX1 = std::min(X1, X2), WindowY1 = std::min(Y1, Y2), WindowX2 = std::max(X1, X2), WindowY2 = std::max(Y1, Y2);
    // Ties the index to this board; KeptByBoard compares it before the containers' changes are
    // applied. The fields set after it let KeepIndexedOnInsert repeat the same growth and window.
    Index->Board = CurrentBoard;
    Index->GrownAtBuild = GrowByClearance;
    Index->WindowLimited = WindowLimited;
    Index->WindowX1 = WindowX1, Index->WindowY1 = WindowY1, Index->WindowX2 = WindowX2, Index->WindowY2 = WindowY2;
    ClearCollected();
    static const int BuildLayers[]
        = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, MultiLayer, KeepOutLayer };
    for (const int L : BuildLayers) {
        if (Failed())
            break;
        BuildLayer = L;
        // Walks one kind of sublist in each component. It runs again for each build layer, and
        // Collect's layer test keeps a record from being filed under several of them.
        const auto Components = [&](auto Sublist, TSpatialKind Kind) {
            for (TComponent* C = GetBoardComponentList(); C && !Failed(); C = static_cast<TComponent*>(C->Next))
                WalkList(Sublist(C), Kind, L);
        };
        WalkList(GetBoardPadList(L), sx_Pad, L);
        Components([](TComponent* C) { return C->PadList; }, sx_Pad);
        if (Failed())
            break;
        ForEachTrackOnLayer([&](TTrack* T) { Collect(sx_Track, T, L); }, L);
        Components([](TComponent* C) { return C->TrackList; }, sx_Track);
        if (Failed())
            break;
        WalkList(GetBoardFillList(L), sx_Fill, L);
        Components([](TComponent* C) { return C->FillList; }, sx_Fill);
        if (Failed())
            break;
        WalkList(GetBoardStringList(L), sx_String, L);
        Components([](TComponent* C) { return C->StringList; }, sx_String);
        if (Failed())
            break;
        WalkList(GetBoardArcList(L), sx_Arc, L);
        Components([](TComponent* C) { return C->ArcList; }, sx_Arc);
        if (Failed())
            break;
        // Vias are offered on this one layer only, since Collect does not filter them by layer and
        // would otherwise make a leaf per pass.
        if (L == MultiLayer) {
            ForEachVia([&](TVia* V) { Collect(sx_Via, V, L); });
            Components([](TComponent* C) { return C->ViaList; }, sx_Via);
        }
    }
    const bool Ok = BuildCollectedTrees();
    ClearCollected();
    // Frees through CurrentIndex, which becomes null, so a failed build leaves no current index
    // behind.
    if (!Ok)
        FreeSpatialIndex();
    EndProgress();
    Built = Ok;
    return Ok;
}

// The result also becomes the current index. The one that was current before is neither freed nor
// restored, so a caller who wants it back keeps its pointer and passes it to
// SetCurrentSpatialIndex. Board stays null here, which keeps the board's inserts and unlinks away
// from these leaves.
TSpatialIndex* BuildSpatialIndexFor(TTrack* const Tracks[20], TArc* const Arcs[20], TVia* const Vias[20],
    TFill* const Fills[20], TStringPrim* const Strings[20], TPad* const Pads[20], std::int32_t NTracks,
    std::int32_t NArcs, std::int32_t NVias, std::int32_t NFills, std::int32_t NStrings, std::int32_t NPads,
    std::int32_t ProgressTotal, std::int16_t Layer, bool GrowByClearance)
{
    BeginProgress("Preparing Data", false);
    SetProgressTotal(2 * ProgressTotal);
    TSpatialIndex* Index = NewIndex();
    CurrentIndex = Index;
    Built = false;
    // Layer is later used to index Roots and Collected, so a value off the board layers must be
    // turned away here.
    if (!Index || !IsBoardLayer(Layer)) {
        delete Index;
        CurrentIndex = nullptr;
        EndProgress();
        return nullptr;
    }
    OutOfMemory = false;
    try {
        Index->Leaves.reserve(static_cast<std::size_t>(std::max<std::int32_t>(ProgressTotal, 0)));
    } catch (const std::bad_alloc&) {
        // Only a hint: the map grows as leaves come.
    }
    GrowFlag = GrowByClearance;
    // Reset because a windowed board build may have left it set.
    WindowLimited = false;
    BuildLayer = Layer;
    ClearCollected();
    auto Lists = [&](auto* const* Heads, std::int32_t N, TSpatialKind Kind) {
        // Each array has 20 heads, so a count of 25 reads 20 lists and a negative one reads none.
        N = std::clamp<std::int32_t>(N, 0, 20);
        for (std::int32_t I = 0; I < N && !Failed(); ++I)
            WalkList(Heads[I], Kind, Layer);
    };
    Lists(Arcs, NArcs, sx_Arc);
    Lists(Tracks, NTracks, sx_Track);
    Lists(Vias, NVias, sx_Via);
    Lists(Pads, NPads, sx_Pad);
    Lists(Strings, NStrings, sx_String);
    Lists(Fills, NFills, sx_Fill);
    const bool Ok = BuildCollectedTrees();
    ClearCollected();
    if (!Ok) {
        FreeSpatialIndex();
        Index = nullptr;
    }
    Built = Ok;
    EndProgress();
    return Index;
}

void FreeSpatialIndexOf(TSpatialIndex*& Index)
{
    if (!Index)
        return;
    // Another index that is current stays so; when Index itself is current, nothing is current
    // afterwards.
    TSpatialIndex* Remembered = CurrentIndex == Index ? nullptr : CurrentIndex;
    CurrentIndex = Index;
    FreeTrees(Index);
    FreeHitPool();
    delete Index;
    CurrentIndex = Remembered;
    // Follows from whether an index remains, and so overrides a value set earlier through
    // SetSpatialIndexBuilt.
    Built = CurrentIndex != nullptr;
    Index = nullptr;
}

void FreeSpatialIndex()
{
    // The local copy matters: FreeSpatialIndexOf takes its argument by reference and changes
    // CurrentIndex as it works.
    TSpatialIndex* Index = CurrentIndex;
    if (Index)
        FreeSpatialIndexOf(Index);
    else
        FreeHitPool();
    CurrentIndex = nullptr;
    Built = false;
}

// Does not free the index that was current, so its holder must keep the pointer.
void SetCurrentSpatialIndex(TSpatialIndex* Index)
{
    CurrentIndex = Index;
    Built = Index != nullptr;
}

TSpatialIndex* GetCurrentSpatialIndex()
{
    return CurrentIndex;
}

bool IsSpatialIndexBuilt()
{
    return Built;
}

void SetSpatialIndexBuilt(bool Flag)
{
    Built = Flag;
}

namespace {

using TLeafMap = decltype(TSpatialIndex::Leaves);

// One primitive can have several leaves in the map, told apart by kind. CurrentIndex must not be
// null.
TLeafMap::iterator FindLeaf(TSpatialKind Kind, const TPrimitive* Prim)
{
    auto& Leaves = CurrentIndex->Leaves;
    auto Range = Leaves.equal_range(Prim);
    for (auto It = Range.first; It != Range.second; ++It)
        if (GetSpatialLeafKind(It->second) == Kind)
            return It;
    return Leaves.end();
}

// Points the slot that holds Child (in Parent, or a root slot) at Replacement.
void ReplaceChild(TSpatialNode* Parent, TSpatialNode* Child, TSpatialNode* Replacement)
{
    if (Parent) {
        if (Parent->Left == Child)
            Parent->Left = Replacement;
        if (Parent->Right == Child)
            Parent->Right = Replacement;
        return;
    }
    // A leaf does not record its layer, so the root slots are searched for the node.
    for (auto& Root : CurrentIndex->Roots)
        if (Root == Child)
            Root = Replacement;
}

void RemoveLeaf(TLeafMap::iterator Found)
{
    TSpatialNode* Leaf = Found->second;
    CurrentIndex->Leaves.erase(Found);
    // The parent has to be read before the leaf is deleted, as the walk upwards starts from it.
    TSpatialNode* Parent = Leaf->Parent;
    ReplaceChild(Parent, Leaf, nullptr);
    delete Leaf;
    // An emptied branch goes; one left with a child takes that child's box.
    while (Parent) {
        // Also read ahead, since Parent may be deleted below. With leaves A and B under one
        // branch, removing A leaves the branch with B's box; removing B then deletes the branch
        // and empties its slot, and the same check moves on to the branch above.
        TSpatialNode* Above = Parent->Parent;
        if (!Parent->Left && !Parent->Right) {
            ReplaceChild(Above, Parent, nullptr);
            delete Parent;
        } else
            UniteBoxes(Parent);
        Parent = Above;
    }
}

// Climbs to the root and compares it with the layer's slot, which shows whether the primitive has
// changed layers since it was filed.
bool InTree(const TSpatialNode* Leaf, int Layer)
{
    while (Leaf->Parent)
        Leaf = Leaf->Parent;
    return CurrentIndex->Roots[Layer] == Leaf;
}

// Files a leaf with the given box for the primitive in the tree of Layer. A leaf the primitive already
// has of that kind stays when it is the same, and goes otherwise: two leaves of one primitive would
// answer twice, and a removal would leave one behind.
bool PlaceLeaf(TSpatialKind Kind, TPrimitive* Prim, TCoord XMin, TCoord YMin, TCoord XMax, TCoord YMax, int Layer)
{
    auto Existing = FindLeaf(Kind, Prim);
    if (Existing != CurrentIndex->Leaves.end()) {
        const TSpatialNode* Old = Existing->second;
        if (Old->XMin == XMin && Old->YMin == YMin && Old->XMax == XMax && Old->YMax == YMax && InTree(Old, Layer))
            return true;
        // From here on the old leaf is gone, so a failed allocation below leaves the primitive
        // with no leaf of this kind.
        RemoveLeaf(Existing);
    }
    TSpatialNode* Leaf = new (std::nothrow) TSpatialNode;
    if (!Leaf)
        return false;
    Leaf->Flags = static_cast<std::uint16_t>(Kind | sf_Leaf);
    Leaf->Prim = Prim;
    Leaf->XMin = XMin, Leaf->YMin = YMin, Leaf->XMax = XMax, Leaf->YMax = YMax;
    TLeafMap::iterator Entry;
    try {
        Entry = CurrentIndex->Leaves.emplace(Prim, Leaf);
    } catch (const std::bad_alloc&) {
        delete Leaf;
        return false;
    }
    // Slot points at the pointer to be filled, so a root and a child of a branch are handled
    // alike.
    TSpatialNode** Slot = &CurrentIndex->Roots[Layer];
    TSpatialNode* Parent = nullptr;
    int Axis = 0;
    // Stops at an empty place or at a leaf. The key only chooses a side, with equal keys going
    // right: against a right child at 50, a leaf at 50 goes right and one at 49 goes left. Queries
    // go by boxes, so the choice affects speed and not the answers.
    while (*Slot && !IsSpatialLeaf(*Slot)) {
        TSpatialNode* Branch = *Slot;
        Axis = (Axis + 1) % 4;
        Parent = Branch;
        // A branch left with one child after a removal takes the leaf into its empty side.
        if (!Branch->Right || (Branch->Left && Key(Leaf, Axis) >= Key(Branch->Right, Axis)))
            Slot = &Branch->Right;
        else
            Slot = &Branch->Left;
    }
    if (!*Slot) {
        *Slot = Leaf;
        Leaf->Parent = Parent;
    } else {
        // The place is taken by a leaf, so a new branch takes over and holds both, the smaller key
        // on the left. The slot is changed last; if the branch cannot be allocated, the tree is as
        // it was and only the map entry has to be undone.
        TSpatialNode* Old = *Slot;
        TSpatialNode* Branch = new (std::nothrow) TSpatialNode;
        if (!Branch) {
            CurrentIndex->Leaves.erase(Entry);
            delete Leaf;
            return false;
        }
        Branch->Parent = Parent;
        const bool OldLeft = Key(Old, Axis) <= Key(Leaf, Axis);
        Branch->Left = OldLeft ? Old : Leaf;
        Branch->Right = OldLeft ? Leaf : Old;
        Old->Parent = Branch;
        Leaf->Parent = Branch;
        UniteBoxes(Branch);
        *Slot = Branch;
    }
    // Each ancestor must cover the new leaf, or a query would discard the branch above it and miss
    // the primitive.
    for (TSpatialNode* B = Leaf->Parent; B; B = B->Parent)
        Widen(B, Leaf);
    return true;
}

// An index of private lists has a null Board and fails this test, as does one built for a board
// that is no longer current.
bool KeptByBoard()
{
    return Built && CurrentIndex && CurrentBoard && CurrentIndex->Board == CurrentBoard;
}

void Grow(TCoord& XMin, TCoord& YMin, TCoord& XMax, TCoord& YMax, std::int64_t C)
{
    XMin = Saturate(XMin - C), YMin = Saturate(YMin - C), XMax = Saturate(XMax + C), YMax = Saturate(YMax + C);
}

} // namespace

bool SpatialIndexInsert(TSpatialKind Kind, TPrimitive* Prim, bool GrowByClearance)
{
    if (!Built || !CurrentIndex || !Prim)
        return false;
    GrowFlag = GrowByClearance;
    TCoord XMin, YMin, XMax, YMax;
    int Layer = 0;
    GetSpatialBox(Prim, Kind, GrowFlag, XMin, YMin, XMax, YMax, Layer);
    // Layer indexes Roots in PlaceLeaf, so other values are refused first. Unlike
    // KeepIndexedOnInsert, the build's window is not consulted and the caller decides about the
    // growth.
    if (!IsBoardLayer(Layer))
        return false;
    return PlaceLeaf(Kind, Prim, XMin, YMin, XMax, YMax, Layer);
}

bool RemoveFromSpatialIndex(TSpatialKind Kind, TPrimitive* Prim)
{
    if (!Built || !CurrentIndex || !Prim)
        return false;
    auto Found = FindLeaf(Kind, Prim);
    if (Found == CurrentIndex->Leaves.end())
        return false;
    RemoveLeaf(Found);
    return true;
}

void KeepIndexedOnInsert(TSpatialKind Kind, TPrimitive* Prim)
{
    if (!Prim || !KeptByBoard())
        return;
    const TSpatialIndex& I = *CurrentIndex;
    TCoord XMin, YMin, XMax, YMax;
    int Layer = 0;
    // Taken ungrown, because the two growths below are separate and can both apply: with clearance
    // 10, a box from 100 to 200 becomes 80 to 220 when both flags are set.
    GetSpatialBox(Prim, Kind, false, XMin, YMin, XMax, YMax, Layer);
    const TCoord C = KindClearance(Kind);
    if (I.GrownAtBuild)
        Grow(XMin, YMin, XMax, YMax, C);
    // The keep-out tree is left out here just as GrowSpatialIndexByClearance leaves it out.
    if (I.GrownAfterBuild && Layer != KeepOutLayer)
        Grow(XMin, YMin, XMax, YMax, C);
    // What a build of this index would leave out gets no leaf (one it had goes).
    const bool BuildLayer = IsSignalLayer(Layer) || Layer == MultiLayer || Layer == KeepOutLayer;
    const bool InWindow
        = !I.WindowLimited || BoxesOverlap(XMin, YMin, XMax, YMax, I.WindowX1, I.WindowY1, I.WindowX2, I.WindowY2);
    if (!BuildLayer || !InWindow) {
        RemoveFromSpatialIndex(Kind, Prim);
        return;
    }
    PlaceLeaf(Kind, Prim, XMin, YMin, XMax, YMax, Layer);
}

void KeepIndexedOnUnlink(TSpatialKind Kind, TPrimitive* Prim)
{
    if (KeptByBoard())
        RemoveFromSpatialIndex(Kind, Prim);
}

// HitList is overwritten at the start, so an earlier list must be released first. On a false
// return it still holds the hits found so far. The hits point at leaves they do not own and are
// valid only while those leaves exist.
bool FindShapeNeighbours(const TClearanceShape& Shape, bool SkipMarked, bool IncludeKeepOut, THitNode*& HitList)
{
    HitList = nullptr;
    if (!CurrentIndex)
        return true;
    const TCoord QX1 = Trunc(Shape.XMin), QY1 = Trunc(Shape.YMin);
    const TCoord QX2 = Round(Shape.XMax + 0.5), QY2 = Round(Shape.YMax + 0.5);
    // One stack for every query: the clearance checks ask once per primitive.
    static std::vector<TSpatialNode*> Stack;
    // The stack is shared between calls, so it is cleared first: a query that ran out of memory
    // may have left nodes on it.
    auto Query = [&](TSpatialNode* Root) {
        Stack.clear();
        if (Root)
            Stack.push_back(Root);
        while (!Stack.empty()) {
            TSpatialNode* N = Stack.back();
            Stack.pop_back();
            // A marked branch is dropped with its whole subtree, which is what makes repeated
            // queries cheaper as leaves are finished.
            if (SkipMarked && (N->Flags & sf_Done))
                continue;
            // On whole units the box test's tolerance makes touching boxes overlap, as here.
            if (N->XMin > QX2 || QX1 > N->XMax || N->YMin > QY2 || QY1 > N->YMax)
                continue;
            if (IsSpatialLeaf(N)) {
                THitNode* Hit = FreeHits;
                if (Hit)
                    FreeHits = Hit->Next;
                else if (!(Hit = new (std::nothrow) THitNode))
                    return false;
                Hit->Leaf = N;
                Hit->Next = HitList;
                HitList = Hit;
                continue;
            }
            if (N->Right)
                Stack.push_back(N->Right);
            if (N->Left)
                Stack.push_back(N->Left);
        }
        return true;
    };
    const int Layer = Shape.Layer;
    // A shape on the multi-layer is looked up in every tree, keep-out included, so IncludeKeepOut
    // matters only for a shape on a signal layer.
    if (Layer == MultiLayer) {
        for (int L = FirstLayer; L <= LastLayer; ++L)
            if (!Query(CurrentIndex->Roots[L]))
                return false;
        return true;
    }
    // A shape on some other layer has no neighbours, which is success with an empty list.
    if (!IsSignalLayer(Layer))
        return true;
    if (!Query(CurrentIndex->Roots[Layer]) || !Query(CurrentIndex->Roots[MultiLayer]))
        return false;
    return !IncludeKeepOut || Query(CurrentIndex->Roots[KeepOutLayer]);
}

// Moves the nodes to the pool without freeing memory, and leaves the caller's pointer null.
void ReleaseHitList(THitNode*& HitList)
{
    while (HitList) {
        THitNode* Next = HitList->Next;
        HitList->Next = FreeHits;
        FreeHits = HitList;
        HitList = Next;
    }
}

void ForEachSpatialLeaf(TSpatialLeafProc Proc)
{
    if (!CurrentIndex)
        return;
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        std::vector<TSpatialNode*> Stack;
        if (CurrentIndex->Roots[L])
            Stack.push_back(CurrentIndex->Roots[L]);
        // Waiting nodes are held by pointer, so Proc must not remove leaves other than the one it
        // is given.
        while (!Stack.empty()) {
            TSpatialNode* N = Stack.back();
            Stack.pop_back();
            if (IsSpatialLeaf(N)) {
                Proc(N);
                continue;
            }
            if (N->Right)
                Stack.push_back(N->Right);
            if (N->Left)
                Stack.push_back(N->Left);
        }
    }
}

void MarkLeafDone(TSpatialNode* Leaf)
{
    if (!Leaf)
        return;
    Leaf->Flags |= sf_Done;
    // Passes the mark up to a branch once both of its children carry it. A branch with a single
    // child stays unmarked, which costs a query one more step but does not bring back the marked
    // leaf.
    for (TSpatialNode* B = Leaf->Parent; B; B = B->Parent)
        if (B->Left && B->Right && (B->Left->Flags & sf_Done) && (B->Right->Flags & sf_Done))
            B->Flags |= sf_Done;
}

void MarkLeafDoneProc(TSpatialNode* Leaf, std::int32_t)
{
    MarkLeafDone(Leaf);
}

void ClearSpatialIndexMarks()
{
    if (!CurrentIndex)
        return;
    // Clears only the done bit; the leaf bit and the kind share the same field and must survive.
    for (int L = FirstLayer; L <= LastLayer; ++L)
        PostOrder(CurrentIndex->Roots[L], [](TSpatialNode* N) { N->Flags &= static_cast<std::uint16_t>(~sf_Done); });
}

void GrowSpatialIndexByClearance()
{
    if (!CurrentIndex)
        return;
    // Tells KeepIndexedOnInsert to add this growth to later leaves. It does so once, so a second
    // call on the same index would put the existing leaves out of step with new ones.
    CurrentIndex->GrownAfterBuild = true;
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        if (L == KeepOutLayer)
            continue;
        // Children come before their branch, so UniteBoxes sees boxes that have already grown.
        PostOrder(CurrentIndex->Roots[L], [](TSpatialNode* N) {
            if (IsSpatialLeaf(N)) {
                const std::int64_t C = KindClearance(GetSpatialLeafKind(N));
                N->XMin = Saturate(N->XMin - C), N->YMin = Saturate(N->YMin - C);
                N->XMax = Saturate(N->XMax + C), N->YMax = Saturate(N->YMax + C);
            } else
                UniteBoxes(N);
        });
    }
}

bool HasUnnumberedCopper()
{
    if (!CurrentIndex)
        return false;
    bool Found = false;
    for (int L = FirstLayer; L <= LastLayer && !Found; ++L) {
        if (L == KeepOutLayer)
            continue;
        // The walk cannot be cut short, so the tree at hand is finished and only the following
        // layers are skipped after a find. It reads the primitives through their leaves, so these
        // must still exist.
        PostOrder(CurrentIndex->Roots[L], [&](TSpatialNode* N) {
            if (!IsSpatialLeaf(N))
                return;
            const TSpatialKind K = GetSpatialLeafKind(N);
            if ((K == sx_Track || K == sx_Fill || K == sx_Arc) && N->Prim->Index == 0)
                Found = true;
        });
    }
    return Found;
}
