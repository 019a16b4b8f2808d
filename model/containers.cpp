// The board's containers and walks.
#include "model/containers.h"

#include "model/container_detail.h"

#include "model/factory.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/spatial_index.h"
#include "model/track_window_index.h"
#include "model/undo_journal.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// Links the board's records into lists and takes them out again: free primitives by layer or
// coordinate bucket, component primitives in their owner's lists, nodes and connections under a
// net. A list head has no Prev, so removing it needs the variable that points to it; the Walk
// variables remember where the last walk or search was, so that this place can be tried first. The
// File and Delist functions change the lists, and the public Insert and Unlink forms add the
// update of the spatial index. Later parts rebuild whole lists, number records for saving and flip
// sides.
TTrackListKind WalkTrackList = tl_None;
std::int16_t WalkTrackBucket = -1;
std::int16_t WalkTrackLayer = -1;
std::int16_t WalkViaBucket = -1;
std::int16_t WalkPadLayer = -1;
std::int16_t WalkArcLayer = -1;
std::int16_t WalkFillLayer = -1;
std::int16_t WalkStringLayer = -1;

// The cache is a hint: a remembered position is used only after its head has been compared with
// the record. A stale one costs a search but cannot unlink from the wrong list.
void ResetWalkCache()
{
    WalkTrackList = tl_None;
    WalkTrackBucket = WalkTrackLayer = WalkViaBucket = -1;
    WalkPadLayer = WalkArcLayer = WalkFillLayer = WalkStringLayer = -1;
}

// The sign is dropped, so -1.5 and 1.5 bucket widths both give bucket 1. There is no upper limit,
// and callers must clamp the result or compare it with TrackBucketCount. Converting to double
// first keeps the absolute value of the lowest integer from overflowing.
std::int32_t CoordToBucket(TCoord C)
{
    return static_cast<std::int32_t>(std::trunc(std::fabs(static_cast<double>(C)) / TrackBucketWidth));
}

// Far coordinates share the last bucket. Vias rely on this because they have no overflow list.
int ClampedBucket(TCoord C)
{
    return std::clamp(CoordToBucket(C), 0, TrackBucketCount - 1);
}

using namespace container_detail;

namespace {

// Unlinks R given the head variable of its list when R heads it (nil when no head was found). A record
// that has no Prev and heads no known list is not in a container: nothing changes then.
template <class T>
void UnlinkWithHead(T* R, T** Head)
{
    // A record with a predecessor is unlinked without its head, which lets callers pass null and
    // skip the search.
    if (R->Prev) {
        R->Prev->Next = R->Next;
    } else {
        if (!Head || *Head != R)
            return;
        *Head = static_cast<T*>(R->Next);
    }
    if (R->Next)
        R->Next->Prev = R->Prev;
    // Cleared so that a second unlink of the same record cannot rewire its old neighbours.
    R->Next = nullptr;
    R->Prev = nullptr;
}

// Tries the remembered list first, then the tables of all signal layers, then the overflow lists.
// A hit is remembered for the next call; null means that the track heads no board list.
TTrack** FindTrackHead(TTrack* Track)
{
    if (WalkTrackList >= tl_Horizontal && WalkTrackList <= tl_Diagonal) {
        TTrack** Head = TrackTableHead(WalkTrackList, WalkTrackBucket, WalkTrackLayer);
        if (Head && *Head == Track)
            return Head;
    } else if (WalkTrackList == tl_Overflow && IsBoardLayer(WalkTrackLayer)) {
        TTrack** Head = &CurrentBoard->TrackLists[static_cast<std::size_t>(WalkTrackLayer)];
        if (*Head == Track)
            return Head;
    }
    // Forgotten before the search, so a search that finds nothing does not leave an outdated
    // position behind.
    WalkTrackList = tl_None;
    for (int Layer = 1; Layer <= LastSignalLayer; ++Layer)
        for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket)
            for (TTrackListKind Kind : { tl_Horizontal, tl_Vertical, tl_Diagonal }) {
                TTrack** Head = TrackTableHead(Kind, Bucket, Layer);
                if (Head && *Head == Track) {
                    WalkTrackList = Kind;
                    WalkTrackBucket = static_cast<std::int16_t>(Bucket);
                    WalkTrackLayer = static_cast<std::int16_t>(Layer);
                    return Head;
                }
            }
    for (int Layer = 1; Layer <= LastLayer; ++Layer) {
        TTrack** Head = &CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)];
        if (*Head == Track) {
            WalkTrackList = tl_Overflow;
            WalkTrackLayer = static_cast<std::int16_t>(Layer);
            return Head;
        }
    }
    return nullptr;
}

// Cache is both the first guess and the place where a hit is stored. A failed search leaves it
// unchanged.
template <class T, std::size_t N>
T** FindLayerHead(std::array<T*, N>& Lists, T* R, std::int16_t& Cache)
{
    if (IsBoardLayer(Cache) && Lists[static_cast<std::size_t>(Cache)] == R)
        return &Lists[static_cast<std::size_t>(Cache)];
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        if (Lists[static_cast<std::size_t>(Layer)] == R) {
            Cache = static_cast<std::int16_t>(Layer);
            return &Lists[static_cast<std::size_t>(Layer)];
        }
    return nullptr;
}

// Node and connection lists are chosen through this net. If the pad's net changes while its node
// is linked, a later unlink looks at another list's head and removes nothing when the node is a
// head; unlink before changing the net.
TNet* NetOfNode(const TNode* Node)
{
    return Node && Node->Pad ? Node->Pad->Net : nullptr;
}

} // namespace

namespace {

// The containers themselves; the public forms below also keep a board's spatial index in step.
bool FileTrack(TTrack* Track);
// Declared ahead because the two filing forms call each other: the plain one passes an owned
// primitive to its component, and the component one passes an unowned primitive to the board.
bool FileComponentTrack(TTrack* Track, TComponent* Component);
void DelistTrack(TTrack* Track);
void DelistComponentTrack(TTrack* Track, TComponent* Component);
bool FileVia(TVia* Via);
bool FileComponentVia(TVia* Via, TComponent* Component);
void DelistVia(TVia* Via);
void DelistComponentVia(TVia* Via, TComponent* Component);
bool FilePad(TPad* Pad);
bool FileComponentPad(TPad* Pad, TComponent* Component);
void DelistPad(TPad* Pad);
void DelistComponentPad(TPad* Pad, TComponent* Component);
bool FileFill(TFill* Fill);
bool FileComponentFill(TFill* Fill, TComponent* Component);
void DelistFill(TFill* Fill);
void DelistComponentFill(TFill* Fill, TComponent* Component);
bool FileArc(TArc* Arc);
bool FileComponentArc(TArc* Arc, TComponent* Component);
void DelistArc(TArc* Arc);
void DelistComponentArc(TArc* Arc, TComponent* Component);
bool FileString(TStringPrim* Str);
bool FileComponentString(TStringPrim* Str, TComponent* Component);
void DelistString(TStringPrim* Str);
void DelistComponentString(TStringPrim* Str, TComponent* Component);

// A primitive that went into a list gets its leaf; one that a list refused has none.
bool KeptInIndex(TSpatialKind Kind, TPrimitive* Prim, bool Linked)
{
    // Callers file the record in the argument list, so any change made while filing, such as
    // swapped track ends, is finished before the index is updated.
    if (Linked)
        KeepIndexedOnInsert(Kind, Prim);
    else
        KeepIndexedOnUnlink(Kind, Prim);
    return Linked;
}

// With a null component the owner is cleared before FileTrack is called; otherwise the two would
// call each other endlessly. A component's own list takes the track as it is, without FileTrack's
// length test or ordering of the ends.
bool FileComponentTrack(TTrack* Track, TComponent* Component)
{
    if (!Track)
        return false;
    if (!Component) {
        Track->Component = nullptr;
        return FileTrack(Track);
    }
    Track->Component = Component;
    PushHead(Component->TrackList, Track);
    return true;
}

// New pads go to the front, so PadList runs from newest to oldest. Save numbering and the pad
// pairs tried for a rotation follow this order.
bool FileComponentPad(TPad* Pad, TComponent* Component)
{
    if (!Pad)
        return false;
    if (!Component) {
        Pad->Component = nullptr;
        return FilePad(Pad);
    }
    Pad->Component = Component;
    PushHead(Component->PadList, Pad);
    return true;
}

bool FileComponentVia(TVia* Via, TComponent* Component)
{
    if (!Via)
        return false;
    if (!Component) {
        Via->Component = nullptr;
        return FileVia(Via);
    }
    Via->Component = Component;
    PushHead(Component->ViaList, Via);
    return true;
}

// An arc filed under a component keeps its stored end points; FileArc is where they are
// recomputed.
bool FileComponentArc(TArc* Arc, TComponent* Component)
{
    if (!Arc)
        return false;
    if (!Component) {
        Arc->Component = nullptr;
        return FileArc(Arc);
    }
    Arc->Component = Component;
    PushHead(Component->ArcList, Arc);
    return true;
}

bool FileComponentFill(TFill* Fill, TComponent* Component)
{
    if (!Fill)
        return false;
    if (!Component) {
        Fill->Component = nullptr;
        return FileFill(Fill);
    }
    Fill->Component = Component;
    PushHead(Component->FillList, Fill);
    return true;
}

// Links the string in StringList but does not make it the component's designator or comment.
bool FileComponentString(TStringPrim* Str, TComponent* Component)
{
    if (!Str)
        return false;
    if (!Component) {
        Str->Component = nullptr;
        return FileString(Str);
    }
    Str->Component = Component;
    PushHead(Component->StringList, Str);
    return true;
}

// Puts the ends in a fixed order, then chooses the list: thin vertical and horizontal tracks and
// short thin diagonals go to bucket tables, the rest to the layer's overflow list. False means
// that the track is on no list.
bool FileTrack(TTrack* Track)
{
    if (!Track)
        return false;
    if (Track->Component)
        return FileComponentTrack(Track, Track->Component);
    if (!CurrentBoard)
        return false;
    Track->Prev = nullptr;
    // A refused track keeps no link into a list (it may come from a re-index chain).
    if (Track->X1 == Track->X2 && Track->Y1 == Track->Y2) {
        Track->Next = nullptr;
        return false;
    }
    // After this X1 is the left end, or Y1 the lower end of a vertical track: (500, 10)-(200, 40)
    // becomes (200, 40)-(500, 10). The buckets below are computed from the first end, so the swap
    // must come first.
    if (Track->X1 > Track->X2) {
        std::swap(Track->X1, Track->X2);
        std::swap(Track->Y1, Track->Y2);
    }
    if (Track->X1 == Track->X2 && Track->Y1 > Track->Y2)
        std::swap(Track->Y1, Track->Y2);
    const int Layer = Track->Layer;
    if (!IsBoardLayer(Layer)) {
        Track->Next = nullptr;
        return false;
    }
    // Held in 64 bits so that the differences below cannot overflow.
    const std::int64_t AX1 = std::llabs(Track->X1), AY1 = std::llabs(Track->Y1);
    const std::int64_t AX2 = std::llabs(Track->X2), AY2 = std::llabs(Track->Y2);
    const std::int32_t BX = CoordToBucket(Track->X1), BY = CoordToBucket(Track->Y1);
    TTrack** Head = nullptr;
    // The tests run in order and the first that fits wins. Vertical and diagonal tracks are filed
    // by X, horizontal ones by Y, and the window walk depends on the same choice.
    if (IsSignalLayer(Layer)) {
        if (AX1 == AX2 && Track->Width <= MaxBucketedTrackWidth && BX < TrackBucketCount)
            Head = TrackTableHead(tl_Vertical, BX, Layer);
        else if (AY1 == AY2 && Track->Width <= MaxBucketedTrackWidth && BY < TrackBucketCount)
            Head = TrackTableHead(tl_Horizontal, BY, Layer);
        else if (std::llabs(AX2 - AX1) <= MaxDiagonalTrackSpan && std::llabs(AY2 - AY1) <= MaxDiagonalTrackSpan
            && Track->Width <= MaxDiagonalTrackWidth && BX < TrackBucketCount)
            Head = TrackTableHead(tl_Diagonal, BX, Layer);
    }
    // Also reached when the board has no table of the chosen kind, so the track is still filed.
    if (!Head)
        Head = &CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)];
    PushHead(*Head, Track);
    NoteTrackListChange();
    return true;
}

// The layer is not checked, because it plays no part in where a via is filed. A free via is
// refused only when there is no board.
bool FileVia(TVia* Via)
{
    if (!Via)
        return false;
    if (Via->Component)
        return FileComponentVia(Via, Via->Component);
    if (!CurrentBoard)
        return false;
    PushHead(CurrentBoard->ViaBuckets[static_cast<std::size_t>(ClampedBucket(Via->X))], Via);
    return true;
}

bool FilePad(TPad* Pad)
{
    if (!Pad)
        return false;
    if (Pad->Component)
        return FileComponentPad(Pad, Pad->Component);
    if (!CurrentBoard || !IsBoardLayer(Pad->Layer))
        return false;
    PushHead(CurrentBoard->PadLists[static_cast<std::size_t>(Pad->Layer)], Pad);
    return true;
}

bool FileFill(TFill* Fill)
{
    if (!Fill)
        return false;
    if (Fill->Component)
        return FileComponentFill(Fill, Fill->Component);
    if (!CurrentBoard || !IsBoardLayer(Fill->Layer))
        return false;
    // Done before linking, and so before the index sees the fill.
    SetFillCorners(Fill, Fill->X1, Fill->Y1, Fill->X2, Fill->Y2);
    PushHead(CurrentBoard->FillLists[static_cast<std::size_t>(Fill->Layer)], Fill);
    return true;
}

bool FileArc(TArc* Arc)
{
    if (!Arc)
        return false;
    if (Arc->Component)
        return FileComponentArc(Arc, Arc->Component);
    if (!CurrentBoard || !IsBoardLayer(Arc->Layer))
        return false;
    // The end points must be up to date before InsertArc passes the arc on to the index.
    UpdateArcEndPoints(Arc);
    PushHead(CurrentBoard->ArcLists[static_cast<std::size_t>(Arc->Layer)], Arc);
    return true;
}

bool FileString(TStringPrim* Str)
{
    if (!Str)
        return false;
    if (Str->Component)
        return FileComponentString(Str, Str->Component);
    if (!CurrentBoard || !IsBoardLayer(Str->Layer))
        return false;
    PushHead(CurrentBoard->StringLists[static_cast<std::size_t>(Str->Layer)], Str);
    return true;
}

// With a component given, Track->Component stays set, so a later InsertTrack returns the track to
// the same owner. The component must be the one whose list holds the track, or a list head is not
// recognised and stays linked.
void DelistComponentTrack(TTrack* Track, TComponent* Component)
{
    if (!Track)
        return;
    if (!Component) {
        Track->Component = nullptr;
        DelistTrack(Track);
        return;
    }
    UnlinkWithHead(Track, &Component->TrackList);
}

void DelistComponentPad(TPad* Pad, TComponent* Component)
{
    if (!Pad)
        return;
    if (!Component) {
        Pad->Component = nullptr;
        DelistPad(Pad);
        return;
    }
    UnlinkWithHead(Pad, &Component->PadList);
}

void DelistComponentVia(TVia* Via, TComponent* Component)
{
    if (!Via)
        return;
    if (!Component) {
        Via->Component = nullptr;
        DelistVia(Via);
        return;
    }
    UnlinkWithHead(Via, &Component->ViaList);
}

void DelistComponentArc(TArc* Arc, TComponent* Component)
{
    if (!Arc)
        return;
    if (!Component) {
        Arc->Component = nullptr;
        DelistArc(Arc);
        return;
    }
    UnlinkWithHead(Arc, &Component->ArcList);
}

// A null component means a fill on the board: the owner is cleared so that DelistFill does not
// call back here.
void DelistComponentFill(TFill* Fill, TComponent* Component)
{
    if (!Fill)
        return;
    if (!Component) {
        Fill->Component = nullptr;
        DelistFill(Fill);
        return;
    }
    UnlinkWithHead(Fill, &Component->FillList);
}

void DelistComponentString(TStringPrim* Str, TComponent* Component)
{
    if (!Str)
        return;
    if (!Component) {
        Str->Component = nullptr;
        DelistString(Str);
        return;
    }
    UnlinkWithHead(Str, &Component->StringList);
    // Cleared so that the component does not go on naming a string that has left its list.
    if (Component->DesignatorString == Str)
        Component->DesignatorString = nullptr;
    if (Component->CommentString == Str)
        Component->CommentString = nullptr;
}

void DelistTrack(TTrack* Track)
{
    if (!Track)
        return;
    if (Track->Component)
        return DelistComponentTrack(Track, Track->Component);
    if (!CurrentBoard)
        return;
    // The head search can visit every bucket of every signal layer, so it is made only for a track
    // without a predecessor.
    UnlinkWithHead(Track, Track->Prev ? nullptr : FindTrackHead(Track));
    NoteTrackListChange();
}

void DelistVia(TVia* Via)
{
    if (!Via)
        return;
    if (Via->Component)
        return DelistComponentVia(Via, Via->Component);
    if (!CurrentBoard)
        return;
    TVia** Head = nullptr;
    // The bucket of the last via walk is tried before the others. The search compares pointers and
    // does not use X, so a via that has already been moved is still found.
    if (!Via->Prev) {
        auto& Buckets = CurrentBoard->ViaBuckets;
        if (WalkViaBucket >= 0 && WalkViaBucket < TrackBucketCount
            && Buckets[static_cast<std::size_t>(WalkViaBucket)] == Via)
            Head = &Buckets[static_cast<std::size_t>(WalkViaBucket)];
        else
            for (int B = 0; B < TrackBucketCount && !Head; ++B)
                if (Buckets[static_cast<std::size_t>(B)] == Via) {
                    WalkViaBucket = static_cast<std::int16_t>(B);
                    Head = &Buckets[static_cast<std::size_t>(B)];
                }
    }
    UnlinkWithHead(Via, Head);
}

// The list is found by pointer and not by Pad->Layer, so a pad whose layer was changed while
// linked can still be removed. Fills, arcs and strings work the same way.
void DelistPad(TPad* Pad)
{
    if (!Pad)
        return;
    if (Pad->Component)
        return DelistComponentPad(Pad, Pad->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Pad, Pad->Prev ? nullptr : FindLayerHead(CurrentBoard->PadLists, Pad, WalkPadLayer));
}

void DelistFill(TFill* Fill)
{
    if (!Fill)
        return;
    if (Fill->Component)
        return DelistComponentFill(Fill, Fill->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Fill, Fill->Prev ? nullptr : FindLayerHead(CurrentBoard->FillLists, Fill, WalkFillLayer));
}

void DelistArc(TArc* Arc)
{
    if (!Arc)
        return;
    if (Arc->Component)
        return DelistComponentArc(Arc, Arc->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Arc, Arc->Prev ? nullptr : FindLayerHead(CurrentBoard->ArcLists, Arc, WalkArcLayer));
}

void DelistString(TStringPrim* Str)
{
    if (!Str)
        return;
    if (Str->Component)
        return DelistComponentString(Str, Str->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Str, Str->Prev ? nullptr : FindLayerHead(CurrentBoard->StringLists, Str, WalkStringLayer));
}

} // namespace

bool InsertPolygon(TPolygon* Polygon)
{
    if (!Polygon || !CurrentBoard || !IsBoardLayer(Polygon->Layer))
        return false;
    PushHead(CurrentBoard->PolygonLists[static_cast<std::size_t>(Polygon->Layer)], Polygon);
    return true;
}

// Links the component record alone; its primitives stay in its own lists and are not touched.
bool InsertComponent(TComponent* Component)
{
    if (!Component || !CurrentBoard)
        return false;
    PushHead(CurrentBoard->ComponentList, Component);
    return true;
}

bool InsertNet(TNet* Net)
{
    if (!Net || !CurrentBoard)
        return false;
    // A net already in the list would close it into a ring. Only a net with a predecessor needs the walk:
    // an unlinked one has none, and the head is its own answer.
    if (Net == CurrentBoard->NetList)
        return false;
    if (Net->Prev)
        for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next))
            if (N == Net)
                return false;
    PushHead(CurrentBoard->NetList, Net);
    return true;
}

// The first node's pad decides the net, and the second node is not consulted. Without that pad or
// its net the connection is refused.
bool InsertConnection(TConnection* Conn)
{
    if (!Conn)
        return false;
    TNet* Net = NetOfNode(Conn->Node1);
    if (!Net)
        return false;
    PushHead(Net->ConnectionList, Conn);
    return true;
}

bool InsertNode(TNode* Node)
{
    if (!Node)
        return false;
    TNet* Net = NetOfNode(Node);
    if (!Net)
        return false;
    PushHead(Net->NodeList, Node);
    // Logged after linking, so a refused node leaves no entry.
    if (ModelHooks.LogEcoNetPin)
        ModelHooks.LogEcoNetPin(GetNodeRealPad(Node), Node->Component, Net);
    return true;
}

// Moves a free track to the list that fits its present ends, width and layer. A track that is on
// no list is left off, unlike with ReinsertTrack. The head search also remembers the position, so
// the unlink that follows finds it at once.
void RefileTrack(TTrack* Track)
{
    if (!Track || Track->Component || !CurrentBoard || (!Track->Prev && !FindTrackHead(Track)))
        return;
    UnlinkTrack(Track);
    InsertTrack(Track);
}

void UnlinkPolygon(TPolygon* Polygon)
{
    if (!Polygon || !CurrentBoard)
        return;
    // A throwaway cache: -1 forces the search through the layers.
    std::int16_t NoCache = -1;
    UnlinkWithHead(Polygon, Polygon->Prev ? nullptr : FindLayerHead(CurrentBoard->PolygonLists, Polygon, NoCache));
}

void UnlinkComponent(TComponent* Component)
{
    if (!Component || !CurrentBoard)
        return;
    // Both names are cut to 79 characters for the log. The entry is made before the component
    // leaves the list.
    if (ModelHooks.LogEcoDeletePart)
        ModelHooks.LogEcoDeletePart(GetComponentDesignator(Component).substr(0, 79), Component->Pattern.substr(0, 79));
    UnlinkWithHead(Component, &CurrentBoard->ComponentList);
}

void UnlinkNet(TNet* Net)
{
    if (!Net || !CurrentBoard)
        return;
    UnlinkWithHead(Net, &CurrentBoard->NetList);
}

// A connection with a predecessor can be removed even if its net can no longer be found; a head
// without a net stays as it is.
void UnlinkConnection(TConnection* Conn)
{
    if (!Conn)
        return;
    TNet* Net = NetOfNode(Conn->Node1);
    UnlinkWithHead(Conn, Net ? &Net->ConnectionList : nullptr);
}

// For callers that must not leave an entry in the log; UnlinkNode adds one and then comes here.
void UnlinkNodeQuietly(TNode* Node)
{
    if (!Node)
        return;
    TNet* Net = NetOfNode(Node);
    UnlinkWithHead(Node, Net ? &Net->NodeList : nullptr);
}

void UnlinkNode(TNode* Node)
{
    if (!Node)
        return;
    if (ModelHooks.LogEcoDeletePin)
        ModelHooks.LogEcoDeletePin(GetNodeRealPad(Node), Node->Component, NetOfNode(Node));
    UnlinkNodeQuietly(Node);
}

// False means that the track was refused and has no leaf in the index either. The caller still
// holds the record.
bool InsertTrack(TTrack* Track)
{
    return KeptInIndex(sx_Track, Track, FileTrack(Track));
}
bool InsertComponentTrack(TTrack* Track, TComponent* Component)
{
    return KeptInIndex(sx_Track, Track, FileComponentTrack(Track, Component));
}
// The list comes first and the index second, as in the other unlink forms. The record itself is
// not freed.
void UnlinkTrack(TTrack* Track)
{
    DelistTrack(Track);
    KeepIndexedOnUnlink(sx_Track, Track);
}
void UnlinkComponentTrack(TTrack* Track, TComponent* Component)
{
    DelistComponentTrack(Track, Component);
    KeepIndexedOnUnlink(sx_Track, Track);
}

bool InsertVia(TVia* Via)
{
    return KeptInIndex(sx_Via, Via, FileVia(Via));
}
bool InsertComponentVia(TVia* Via, TComponent* Component)
{
    return KeptInIndex(sx_Via, Via, FileComponentVia(Via, Component));
}
void UnlinkVia(TVia* Via)
{
    DelistVia(Via);
    KeepIndexedOnUnlink(sx_Via, Via);
}
// The via keeps its Component pointer when a component is given, so a plain InsertVia puts it back
// there.
void UnlinkComponentVia(TVia* Via, TComponent* Component)
{
    DelistComponentVia(Via, Component);
    KeepIndexedOnUnlink(sx_Via, Via);
}

bool InsertPad(TPad* Pad)
{
    return KeptInIndex(sx_Pad, Pad, FilePad(Pad));
}
bool InsertComponentPad(TPad* Pad, TComponent* Component)
{
    return KeptInIndex(sx_Pad, Pad, FileComponentPad(Pad, Component));
}
void UnlinkPad(TPad* Pad)
{
    DelistPad(Pad);
    KeepIndexedOnUnlink(sx_Pad, Pad);
}
void UnlinkComponentPad(TPad* Pad, TComponent* Component)
{
    DelistComponentPad(Pad, Component);
    KeepIndexedOnUnlink(sx_Pad, Pad);
}

bool InsertFill(TFill* Fill)
{
    return KeptInIndex(sx_Fill, Fill, FileFill(Fill));
}
bool InsertComponentFill(TFill* Fill, TComponent* Component)
{
    return KeptInIndex(sx_Fill, Fill, FileComponentFill(Fill, Component));
}
void UnlinkFill(TFill* Fill)
{
    DelistFill(Fill);
    KeepIndexedOnUnlink(sx_Fill, Fill);
}
void UnlinkComponentFill(TFill* Fill, TComponent* Component)
{
    DelistComponentFill(Fill, Component);
    KeepIndexedOnUnlink(sx_Fill, Fill);
}

bool InsertArc(TArc* Arc)
{
    return KeptInIndex(sx_Arc, Arc, FileArc(Arc));
}
bool InsertComponentArc(TArc* Arc, TComponent* Component)
{
    return KeptInIndex(sx_Arc, Arc, FileComponentArc(Arc, Component));
}
void UnlinkArc(TArc* Arc)
{
    DelistArc(Arc);
    KeepIndexedOnUnlink(sx_Arc, Arc);
}
void UnlinkComponentArc(TArc* Arc, TComponent* Component)
{
    DelistComponentArc(Arc, Component);
    KeepIndexedOnUnlink(sx_Arc, Arc);
}

bool InsertString(TStringPrim* Str)
{
    return KeptInIndex(sx_String, Str, FileString(Str));
}
bool InsertComponentString(TStringPrim* Str, TComponent* Component)
{
    return KeptInIndex(sx_String, Str, FileComponentString(Str, Component));
}
void UnlinkString(TStringPrim* Str)
{
    DelistString(Str);
    KeepIndexedOnUnlink(sx_String, Str);
}
void UnlinkComponentString(TStringPrim* Str, TComponent* Component)
{
    DelistComponentString(Str, Component);
    KeepIndexedOnUnlink(sx_String, Str);
}

// For use after a track's geometry or layer has changed: the old list is found by pointer, the new
// one from the new values. It serves component tracks too, since unlinking keeps their owner. If
// the new geometry is refused the result is false and the track is on no list.
bool ReinsertTrack(TTrack* Track)
{
    UnlinkTrack(Track);
    return InsertTrack(Track);
}
// A changed X can belong to another bucket, and window walks would miss the via if it stayed in
// the old one.
bool ReinsertVia(TVia* Via)
{
    UnlinkVia(Via);
    return InsertVia(Via);
}
bool ReinsertPad(TPad* Pad)
{
    UnlinkPad(Pad);
    return InsertPad(Pad);
}
bool ReinsertFill(TFill* Fill)
{
    UnlinkFill(Fill);
    return InsertFill(Fill);
}
// Besides choosing the list again, this recomputes the end points of a free arc.
bool ReinsertArc(TArc* Arc)
{
    UnlinkArc(Arc);
    return InsertArc(Arc);
}
bool ReinsertString(TStringPrim* Str)
{
    UnlinkString(Str);
    return InsertString(Str);
}

void ReindexTracksAndVias()
{
    ReindexTracks();
    ReindexVias();
}

// Gathers the tracks of all board lists into one chain and files each one again by its present
// values. Component tracks are not in these lists and stay where they are.
void ReindexTracks()
{
    if (AbortRequested || !CurrentBoard)
        return;
    NoteTrackListChange();
    TBoard& B = *CurrentBoard;
    // Starts from what an earlier run may have left gathered, so those tracks are filed again as
    // well.
    TTrack* Chain = B.GatheredTracks;
    // Gathering is finished before the first insert; otherwise a track just filed could be
    // gathered a second time.
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        SpliceList(B.TrackLists[static_cast<std::size_t>(Layer)], Chain);
    for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket)
        for (int Layer = 1; Layer <= LastSignalLayer; ++Layer)
            for (TTrackListKind Kind : { tl_Horizontal, tl_Vertical, tl_Diagonal })
                if (TTrack** Head = TrackTableHead(Kind, Bucket, Layer))
                    SpliceList(*Head, Chain);
    // Keeps the chain reachable from the board while its tracks are being put back.
    B.GatheredTracks = Chain;
    // Every record is put back, abort or not: a record left in the chain would be lost to the board.
    std::vector<TTrack*> Refused;
    for (TTrack* T = Chain; T;) {
        // Read first, because filing overwrites the link.
        TTrack* Next = static_cast<TTrack*>(T->Next);
        // Refused tracks are only noted here. They are dealt with once GatheredTracks is cleared,
        // so the board does not keep a pointer to a freed track.
        if (!InsertTrack(T))
            Refused.push_back(T);
        T = Next;
    }
    B.GatheredTracks = nullptr;
    // A track no list takes any more is off the board: the open group keeps it for Undo. With no group
    // open nothing can bring it back, so it is freed; a redo journal naming it could only replay its
    // steps onto freed memory, and goes first.
    for (TTrack* T : Refused) {
        // The track is kept if its deletion was recorded or an undo list exists, and freed
        // otherwise.
        if (RecordDeletion(uo_Track, T) || B.UndoList)
            continue;
        if (UndoGroupsReferTo(B.RedoList, { T }))
            ClearRedoList();
        FreeTrack(T);
    }
}

// Needs no list of refused records: with a board present FileVia accepts each via, whatever its
// position.
void ReindexVias()
{
    if (AbortRequested || !CurrentBoard)
        return;
    TBoard& B = *CurrentBoard;
    TVia* Chain = B.GatheredVias;
    for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket)
        SpliceList(B.ViaBuckets[static_cast<std::size_t>(Bucket)], Chain);
    B.GatheredVias = Chain;
    for (TVia* V = Chain; V;) {
        TVia* Next = static_cast<TVia*>(V->Next);
        InsertVia(V);
        V = Next;
    }
    B.GatheredVias = nullptr;
}

// Joins the connection lists of all nets into one and leaves the nets empty until
// DistributeRouteConnections runs. With a1, a2 in the first net and b1 in the second, the chain is
// b1, a1, a2. Prev is not updated where lists meet, so the chain can be followed by Next only.
void GatherRouteConnections()
{
    if (!CurrentBoard)
        return;
    TConnection* Chain = nullptr;
    for (TNet* Net = CurrentBoard->NetList; Net; Net = static_cast<TNet*>(Net->Next)) {
        if (Net->ConnectionList) {
            TRecordLinks* Last = LastOfList(Net->ConnectionList);
            Last->Next = Chain;
            Chain = Net->ConnectionList;
        }
        Net->ConnectionList = nullptr;
    }
    CurrentBoard->RouteConnections = Chain;
}

// Filing sets both links anew, which restores Prev after the gathering. Connections of one net
// come back in reverse order, because each goes to the front.
void DistributeRouteConnections()
{
    if (!CurrentBoard)
        return;
    for (TConnection* C = CurrentBoard->RouteConnections; C;) {
        TConnection* Next = static_cast<TConnection*>(C->Next);
        // The net is looked up again, so a connection goes to the net its first pad has now.
        if (TNet* Net = NetOfNode(C->Node1)) {
            PushHead(Net->ConnectionList, C);
        } else {
            C->Next = nullptr;
            C->Prev = nullptr;
        }
        C = Next;
    }
    CurrentBoard->RouteConnections = nullptr;
}

// Counts tracks filed on the board; those owned by components are not seen. A signal layer needs
// its overflow list checked too, since wide or long tracks are kept there.
bool HasTracksOnLayer(int Layer)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return false;
    if (IsSignalLayer(Layer))
        for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket)
            for (TTrackListKind Kind : { tl_Horizontal, tl_Vertical, tl_Diagonal }) {
                TTrack** Head = TrackTableHead(Kind, Bucket, Layer);
                if (Head && *Head)
                    return true;
            }
    return CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)] != nullptr;
}

TRecordLinks* LastOfList(TRecordLinks* List)
{
    if (!List)
        return nullptr;
    while (List->Next)
        List = List->Next;
    return List;
}

// Turns A, B, C into C, B, A in place and returns the new head, which the caller must store, since
// the old variable now points to the last record.
TRecordLinks* ReverseList(TRecordLinks* List)
{
    TRecordLinks* NewHead = nullptr;
    while (List) {
        TRecordLinks* Next = List->Next;
        List->Next = NewHead;
        // The former successor becomes the predecessor.
        List->Prev = Next;
        NewHead = List;
        List = Next;
    }
    if (NewHead)
        NewHead->Prev = nullptr;
    return NewHead;
}

namespace {

// Record numbers are 16-bit in the files; past 32,767 they wrap as the files' own field does.
std::int16_t Number16(std::int32_t N)
{
    // 32,768 becomes -32,768 and 65,536 becomes 0.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(N));
}

} // namespace

// Numbers follow list order from 1, with pads restarting in each component and nodes and
// connections in each net. A later insertion or removal makes them outdated, so this belongs after
// the last list change before saving.
void NumberRecordsForSave()
{
    if (!CurrentBoard)
        return;
    std::int32_t N = 0;
    for (TComponent* C = CurrentBoard->ComponentList; C; C = static_cast<TComponent*>(C->Next)) {
        C->Index = Number16(++N);
        std::int32_t P = 0;
        for (TPad* Pad = C->PadList; Pad; Pad = static_cast<TPad*>(Pad->Next))
            Pad->Index = Number16(++P);
    }
    N = 0;
    for (TNet* Net = CurrentBoard->NetList; Net; Net = static_cast<TNet*>(Net->Next)) {
        Net->Index = Number16(++N);
        std::int32_t K = 0;
        for (TNode* Node = Net->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            Node->Index = Number16(++K);
        // Connections are counted separately from the nodes of the same net.
        K = 0;
        for (TConnection* Conn = Net->ConnectionList; Conn; Conn = static_cast<TConnection*>(Conn->Next))
            Conn->Index = Number16(++K);
    }
}

// The pairs are 1 and 16, 17 and 18, 19 and 20, 21 and 22; other layers stay as they are. A second
// flip restores the first layer.
void FlipSideLayer(TLayer& Layer)
{
    switch (Layer) {
    case 1:
        Layer = 16;
        break;
    case 16:
        Layer = 1;
        break;
    case 17:
    case 19:
    case 21:
        Layer = static_cast<TLayer>(Layer + 1);
        break;
    case 18:
    case 20:
    case 22:
        Layer = static_cast<TLayer>(Layer - 1);
        break;
    default:
        break;
    }
}

// The top and bottom shapes and sizes change places even when the layer has no counterpart, while
// the mid-layer sizes stay. The position is not mirrored here.
void FlipPadSide(TPad* Pad)
{
    if (!Pad)
        return;
    FlipSideLayer(Pad->Layer);
    std::swap(Pad->TopShape, Pad->BottomShape);
    std::swap(Pad->TopXSize, Pad->BottomXSize);
    std::swap(Pad->TopYSize, Pad->BottomYSize);
}

// Changes the layer and leaves the angles alone; mirroring the geometry is up to the caller.
void FlipArcSide(TArc* Arc)
{
    if (Arc)
        FlipSideLayer(Arc->Layer);
}
void FlipFillSide(TFill* Fill)
{
    if (Fill)
        FlipSideLayer(Fill->Layer);
}
void FlipStringSide(TStringPrim* Str)
{
    if (Str)
        FlipSideLayer(Str->Layer);
}
// The lists are not touched. A free track flipped while linked still sits under its old layer
// until it is reinserted, and the same holds for the other flip functions.
void FlipTrackSide(TTrack* Track)
{
    if (Track)
        FlipSideLayer(Track->Layer);
}
