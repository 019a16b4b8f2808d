// The board's containers and walks.
#include "model/containers.h"

#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

TTrackListKind WalkTrackList = tl_None;
std::int16_t WalkTrackBucket = -1;
std::int16_t WalkTrackLayer = -1;
std::int16_t WalkViaBucket = -1;
std::int16_t WalkPadLayer = -1;
std::int16_t WalkArcLayer = -1;
std::int16_t WalkFillLayer = -1;
std::int16_t WalkStringLayer = -1;

void ResetWalkCache()
{
    WalkTrackList = tl_None;
    WalkTrackBucket = WalkTrackLayer = WalkViaBucket = -1;
    WalkPadLayer = WalkArcLayer = WalkFillLayer = WalkStringLayer = -1;
}

std::int32_t CoordToBucket(TCoord C)
{
    return static_cast<std::int32_t>(std::trunc(std::fabs(static_cast<double>(C)) / TrackBucketWidth));
}

int ClampedBucket(TCoord C)
{
    return std::clamp(CoordToBucket(C), 0, TrackBucketCount - 1);
}

namespace {

template <class T>
void PushHead(T*& Head, T* R)
{
    R->Prev = nullptr;
    R->Next = Head;
    if (Head)
        Head->Prev = R;
    Head = R;
}

// Unlinks R given the head variable of its list when R heads it (nil when no head was found). A record
// that has no Prev and heads no known list is not in a container: nothing changes then.
template <class T>
void UnlinkWithHead(T* R, T** Head)
{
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

template <class T, class F>
void WalkList(T* Head, F& Proc)
{
    for (T* R = Head; R && !AbortRequested;) {
        T* Next = static_cast<T*>(R->Next);
        Proc(R);
        R = Next;
    }
}

TTrackTable* Table(TTrackListKind Kind)
{
    switch (Kind) {
    case tl_Horizontal:
        return CurrentBoard->HorizontalTrackTable;
    case tl_Vertical:
        return CurrentBoard->VerticalTrackTable;
    case tl_Diagonal:
        return CurrentBoard->DiagonalTrackTable;
    default:
        return nullptr;
    }
}

TTrack** TrackTableHead(TTrackListKind Kind, int Bucket, int Layer)
{
    TTrackTable* T = Table(Kind);
    if (!T || Bucket < 0 || Bucket >= TrackBucketCount || !IsSignalLayer(Layer))
        return nullptr;
    return &(*T)[static_cast<std::size_t>(Bucket)][static_cast<std::size_t>(Layer)];
}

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

TNet* NetOfNode(const TNode* Node)
{
    return Node && Node->Pad ? Node->Pad->Net : nullptr;
}

} // namespace

bool InsertComponentTrack(TTrack* Track, TComponent* Component)
{
    if (!Track)
        return false;
    if (!Component) {
        Track->Component = nullptr;
        return InsertTrack(Track);
    }
    Track->Component = Component;
    PushHead(Component->TrackList, Track);
    return true;
}

bool InsertComponentPad(TPad* Pad, TComponent* Component)
{
    if (!Pad)
        return false;
    if (!Component) {
        Pad->Component = nullptr;
        return InsertPad(Pad);
    }
    Pad->Component = Component;
    PushHead(Component->PadList, Pad);
    return true;
}

bool InsertComponentVia(TVia* Via, TComponent* Component)
{
    if (!Via)
        return false;
    if (!Component) {
        Via->Component = nullptr;
        return InsertVia(Via);
    }
    Via->Component = Component;
    PushHead(Component->ViaList, Via);
    return true;
}

bool InsertComponentArc(TArc* Arc, TComponent* Component)
{
    if (!Arc)
        return false;
    if (!Component) {
        Arc->Component = nullptr;
        return InsertArc(Arc);
    }
    Arc->Component = Component;
    PushHead(Component->ArcList, Arc);
    return true;
}

bool InsertComponentFill(TFill* Fill, TComponent* Component)
{
    if (!Fill)
        return false;
    if (!Component) {
        Fill->Component = nullptr;
        return InsertFill(Fill);
    }
    Fill->Component = Component;
    PushHead(Component->FillList, Fill);
    return true;
}

bool InsertComponentString(TStringPrim* Str, TComponent* Component)
{
    if (!Str)
        return false;
    if (!Component) {
        Str->Component = nullptr;
        return InsertString(Str);
    }
    Str->Component = Component;
    PushHead(Component->StringList, Str);
    return true;
}

bool InsertTrack(TTrack* Track)
{
    if (!Track)
        return false;
    if (Track->Component)
        return InsertComponentTrack(Track, Track->Component);
    if (!CurrentBoard)
        return false;
    Track->Prev = nullptr;
    // A refused track keeps no link into a list (it may come from a re-index chain).
    if (Track->X1 == Track->X2 && Track->Y1 == Track->Y2) {
        Track->Next = nullptr;
        return false;
    }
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
    const std::int64_t AX1 = std::llabs(Track->X1), AY1 = std::llabs(Track->Y1);
    const std::int64_t AX2 = std::llabs(Track->X2), AY2 = std::llabs(Track->Y2);
    const std::int32_t BX = CoordToBucket(Track->X1), BY = CoordToBucket(Track->Y1);
    TTrack** Head = nullptr;
    if (IsSignalLayer(Layer)) {
        if (AX1 == AX2 && Track->Width <= MaxBucketedTrackWidth && BX < TrackBucketCount)
            Head = TrackTableHead(tl_Vertical, BX, Layer);
        else if (AY1 == AY2 && Track->Width <= MaxBucketedTrackWidth && BY < TrackBucketCount)
            Head = TrackTableHead(tl_Horizontal, BY, Layer);
        else if (std::llabs(AX2 - AX1) <= MaxDiagonalTrackSpan && std::llabs(AY2 - AY1) <= MaxDiagonalTrackSpan
            && Track->Width <= MaxDiagonalTrackWidth && BX < TrackBucketCount)
            Head = TrackTableHead(tl_Diagonal, BX, Layer);
    }
    if (!Head)
        Head = &CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)];
    PushHead(*Head, Track);
    return true;
}

bool InsertVia(TVia* Via)
{
    if (!Via)
        return false;
    if (Via->Component)
        return InsertComponentVia(Via, Via->Component);
    if (!CurrentBoard)
        return false;
    PushHead(CurrentBoard->ViaBuckets[static_cast<std::size_t>(ClampedBucket(Via->X))], Via);
    return true;
}

bool InsertPad(TPad* Pad)
{
    if (!Pad)
        return false;
    if (Pad->Component)
        return InsertComponentPad(Pad, Pad->Component);
    if (!CurrentBoard || !IsBoardLayer(Pad->Layer))
        return false;
    PushHead(CurrentBoard->PadLists[static_cast<std::size_t>(Pad->Layer)], Pad);
    return true;
}

bool InsertFill(TFill* Fill)
{
    if (!Fill)
        return false;
    if (Fill->Component)
        return InsertComponentFill(Fill, Fill->Component);
    if (!CurrentBoard || !IsBoardLayer(Fill->Layer))
        return false;
    SetFillCorners(Fill, Fill->X1, Fill->Y1, Fill->X2, Fill->Y2);
    PushHead(CurrentBoard->FillLists[static_cast<std::size_t>(Fill->Layer)], Fill);
    return true;
}

bool InsertArc(TArc* Arc)
{
    if (!Arc)
        return false;
    if (Arc->Component)
        return InsertComponentArc(Arc, Arc->Component);
    if (!CurrentBoard || !IsBoardLayer(Arc->Layer))
        return false;
    UpdateArcEndPoints(Arc);
    PushHead(CurrentBoard->ArcLists[static_cast<std::size_t>(Arc->Layer)], Arc);
    return true;
}

bool InsertString(TStringPrim* Str)
{
    if (!Str)
        return false;
    if (Str->Component)
        return InsertComponentString(Str, Str->Component);
    if (!CurrentBoard || !IsBoardLayer(Str->Layer))
        return false;
    PushHead(CurrentBoard->StringLists[static_cast<std::size_t>(Str->Layer)], Str);
    return true;
}

bool InsertPolygon(TPolygon* Polygon)
{
    if (!Polygon || !CurrentBoard || !IsBoardLayer(Polygon->Layer))
        return false;
    PushHead(CurrentBoard->PolygonLists[static_cast<std::size_t>(Polygon->Layer)], Polygon);
    return true;
}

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
    PushHead(CurrentBoard->NetList, Net);
    return true;
}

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
    if (ModelHooks.LogEcoNetPin)
        ModelHooks.LogEcoNetPin(GetNodeRealPad(Node), Node->Component, Net);
    return true;
}

void UnlinkComponentTrack(TTrack* Track, TComponent* Component)
{
    if (!Track)
        return;
    if (!Component) {
        Track->Component = nullptr;
        UnlinkTrack(Track);
        return;
    }
    UnlinkWithHead(Track, &Component->TrackList);
}

void UnlinkComponentPad(TPad* Pad, TComponent* Component)
{
    if (!Pad)
        return;
    if (!Component) {
        Pad->Component = nullptr;
        UnlinkPad(Pad);
        return;
    }
    UnlinkWithHead(Pad, &Component->PadList);
}

void UnlinkComponentVia(TVia* Via, TComponent* Component)
{
    if (!Via)
        return;
    if (!Component) {
        Via->Component = nullptr;
        UnlinkVia(Via);
        return;
    }
    UnlinkWithHead(Via, &Component->ViaList);
}

void UnlinkComponentArc(TArc* Arc, TComponent* Component)
{
    if (!Arc)
        return;
    if (!Component) {
        Arc->Component = nullptr;
        UnlinkArc(Arc);
        return;
    }
    UnlinkWithHead(Arc, &Component->ArcList);
}

void UnlinkComponentFill(TFill* Fill, TComponent* Component)
{
    if (!Fill)
        return;
    if (!Component) {
        Fill->Component = nullptr;
        UnlinkFill(Fill);
        return;
    }
    UnlinkWithHead(Fill, &Component->FillList);
}

void UnlinkComponentString(TStringPrim* Str, TComponent* Component)
{
    if (!Str)
        return;
    if (!Component) {
        Str->Component = nullptr;
        UnlinkString(Str);
        return;
    }
    UnlinkWithHead(Str, &Component->StringList);
    if (Component->DesignatorString == Str)
        Component->DesignatorString = nullptr;
    if (Component->CommentString == Str)
        Component->CommentString = nullptr;
}

void UnlinkTrack(TTrack* Track)
{
    if (!Track)
        return;
    if (Track->Component)
        return UnlinkComponentTrack(Track, Track->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Track, Track->Prev ? nullptr : FindTrackHead(Track));
}

void UnlinkVia(TVia* Via)
{
    if (!Via)
        return;
    if (Via->Component)
        return UnlinkComponentVia(Via, Via->Component);
    if (!CurrentBoard)
        return;
    TVia** Head = nullptr;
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

void UnlinkPad(TPad* Pad)
{
    if (!Pad)
        return;
    if (Pad->Component)
        return UnlinkComponentPad(Pad, Pad->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Pad, Pad->Prev ? nullptr : FindLayerHead(CurrentBoard->PadLists, Pad, WalkPadLayer));
}

void UnlinkFill(TFill* Fill)
{
    if (!Fill)
        return;
    if (Fill->Component)
        return UnlinkComponentFill(Fill, Fill->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Fill, Fill->Prev ? nullptr : FindLayerHead(CurrentBoard->FillLists, Fill, WalkFillLayer));
}

void UnlinkArc(TArc* Arc)
{
    if (!Arc)
        return;
    if (Arc->Component)
        return UnlinkComponentArc(Arc, Arc->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Arc, Arc->Prev ? nullptr : FindLayerHead(CurrentBoard->ArcLists, Arc, WalkArcLayer));
}

void UnlinkString(TStringPrim* Str)
{
    if (!Str)
        return;
    if (Str->Component)
        return UnlinkComponentString(Str, Str->Component);
    if (!CurrentBoard)
        return;
    UnlinkWithHead(Str, Str->Prev ? nullptr : FindLayerHead(CurrentBoard->StringLists, Str, WalkStringLayer));
}

void UnlinkPolygon(TPolygon* Polygon)
{
    if (!Polygon || !CurrentBoard)
        return;
    std::int16_t NoCache = -1;
    UnlinkWithHead(Polygon, Polygon->Prev ? nullptr : FindLayerHead(CurrentBoard->PolygonLists, Polygon, NoCache));
}

void UnlinkComponent(TComponent* Component)
{
    if (!Component || !CurrentBoard)
        return;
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

void UnlinkConnection(TConnection* Conn)
{
    if (!Conn)
        return;
    TNet* Net = NetOfNode(Conn->Node1);
    UnlinkWithHead(Conn, Net ? &Net->ConnectionList : nullptr);
}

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

bool ReinsertTrack(TTrack* Track)
{
    UnlinkTrack(Track);
    return InsertTrack(Track);
}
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

void ReindexTracks()
{
    if (AbortRequested || !CurrentBoard)
        return;
    TBoard& B = *CurrentBoard;
    TTrack* Chain = B.GatheredTracks;
    for (int Layer = 1; Layer <= LastLayer; ++Layer)
        SpliceList(B.TrackLists[static_cast<std::size_t>(Layer)], Chain);
    for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket)
        for (int Layer = 1; Layer <= LastSignalLayer; ++Layer)
            for (TTrackListKind Kind : { tl_Horizontal, tl_Vertical, tl_Diagonal })
                if (TTrack** Head = TrackTableHead(Kind, Bucket, Layer))
                    SpliceList(*Head, Chain);
    B.GatheredTracks = Chain;
    // Every record is put back, abort or not: a record left in the chain would be lost to the board.
    for (TTrack* T = Chain; T;) {
        TTrack* Next = static_cast<TTrack*>(T->Next);
        InsertTrack(T);
        T = Next;
    }
    B.GatheredTracks = nullptr;
}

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

void DistributeRouteConnections()
{
    if (!CurrentBoard)
        return;
    for (TConnection* C = CurrentBoard->RouteConnections; C;) {
        TConnection* Next = static_cast<TConnection*>(C->Next);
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

void ForEachInList(TPrimitiveProc Proc, TRecordLinks* List)
{
    WalkList(List, Proc);
}
void ForEachTrackInList(TTrackProc Proc, TTrack* List)
{
    WalkList(List, Proc);
}
void ForEachViaInList(TViaProc Proc, TVia* List)
{
    WalkList(List, Proc);
}
void ForEachPadInList(TPadProc Proc, TPad* List)
{
    WalkList(List, Proc);
}
void ForEachFillInList(TFillProc Proc, TFill* List)
{
    WalkList(List, Proc);
}
void ForEachArcInList(TArcProc Proc, TArc* List)
{
    WalkList(List, Proc);
}
void ForEachStringInList(TStringProc Proc, TStringPrim* List)
{
    WalkList(List, Proc);
}
void ForEachComponentInList(TComponentProc Proc, TComponent* List)
{
    WalkList(List, Proc);
}
void ForEachNetInList(TNetProc Proc, TNet* List)
{
    WalkList(List, Proc);
}
void ForEachNodeInList(TNodeProc Proc, TNode* List)
{
    WalkList(List, Proc);
}
void ForEachConnectionInList(TConnectionProc Proc, TConnection* List)
{
    WalkList(List, Proc);
}
void ForEachPolygonInList(TPolygonProc Proc, TPolygon* List)
{
    WalkList(List, Proc);
}

namespace {

void WalkTrackTableList(TTrackProc& Proc, TTrackListKind Kind, int Bucket, int Layer)
{
    TTrack** Head = TrackTableHead(Kind, Bucket, Layer);
    if (!Head)
        return;
    WalkTrackList = Kind;
    WalkTrackBucket = static_cast<std::int16_t>(Bucket);
    WalkList(*Head, Proc);
}

void WalkOverflowTracks(TTrackProc& Proc, int Layer)
{
    WalkTrackList = tl_Overflow;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    WalkList(CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)], Proc);
}

// Each range widened by one bucket on each side and clamped to 0..511.
void WindowBuckets(TCoord C1, TCoord C2, int& First, int& Last)
{
    std::int32_t B1 = CoordToBucket(C1), B2 = CoordToBucket(C2);
    if (B1 > B2)
        std::swap(B1, B2);
    First = std::clamp(B1 - 1, 0, TrackBucketCount - 1);
    Last = std::clamp(B2 + 1, 0, TrackBucketCount - 1);
}

template <class T, class F>
void WalkLayerList(std::array<T*, LastLayer + 1>& Lists, int Layer, std::int16_t* Cache, F& Proc)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return;
    if (Cache)
        *Cache = static_cast<std::int16_t>(Layer);
    WalkList(Lists[static_cast<std::size_t>(Layer)], Proc);
}

} // namespace

void ForEachTrackOnLayer(TTrackProc Proc, int Layer)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    if (IsSignalLayer(Layer)) {
        for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket) {
            WalkTrackBucket = static_cast<std::int16_t>(Bucket);
            if (AbortRequested)
                return;
            // A callback may walk another layer; the layer of the cache is this walk's again for each list.
            WalkTrackLayer = static_cast<std::int16_t>(Layer);
            WalkTrackTableList(Proc, tl_Horizontal, Bucket, Layer);
            WalkTrackLayer = static_cast<std::int16_t>(Layer);
            WalkTrackTableList(Proc, tl_Vertical, Bucket, Layer);
            WalkTrackLayer = static_cast<std::int16_t>(Layer);
            WalkTrackTableList(Proc, tl_Diagonal, Bucket, Layer);
        }
    }
    if (!AbortRequested)
        WalkOverflowTracks(Proc, Layer);
}

void ForEachTrackInWindow(TTrackProc Proc, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    if (IsSignalLayer(Layer)) {
        int XFirst, XLast, YFirst, YLast;
        WindowBuckets(X1, X2, XFirst, XLast);
        WindowBuckets(Y1, Y2, YFirst, YLast);
        const struct {
            TTrackListKind Kind;
            int First, Last;
        } Passes[]
            = { { tl_Vertical, XFirst, XLast }, { tl_Diagonal, XFirst, XLast }, { tl_Horizontal, YFirst, YLast } };
        for (const auto& Pass : Passes)
            for (int Bucket = Pass.First; Bucket <= Pass.Last; ++Bucket) {
                WalkTrackBucket = static_cast<std::int16_t>(Bucket);
                if (AbortRequested)
                    return;
                WalkTrackLayer = static_cast<std::int16_t>(Layer);
                WalkTrackTableList(Proc, Pass.Kind, Bucket, Layer);
            }
    }
    if (!AbortRequested)
        WalkOverflowTracks(Proc, Layer);
}

void ForEachViaOnLayer(TViaProc Proc, int)
{
    if (!CurrentBoard)
        return;
    for (int Bucket = 0; Bucket < TrackBucketCount; ++Bucket) {
        WalkViaBucket = static_cast<std::int16_t>(Bucket);
        if (AbortRequested)
            return;
        WalkList(CurrentBoard->ViaBuckets[static_cast<std::size_t>(Bucket)], Proc);
    }
}

void ForEachViaInWindow(TViaProc Proc, TCoord X1, TCoord, TCoord X2, TCoord, int)
{
    if (!CurrentBoard)
        return;
    int First, Last;
    WindowBuckets(X1, X2, First, Last);
    for (int Bucket = First; Bucket <= Last; ++Bucket) {
        WalkViaBucket = static_cast<std::int16_t>(Bucket);
        if (AbortRequested)
            return;
        WalkList(CurrentBoard->ViaBuckets[static_cast<std::size_t>(Bucket)], Proc);
    }
}

void ForEachPadOnLayer(TPadProc Proc, int Layer)
{
    if (CurrentBoard)
        WalkLayerList(CurrentBoard->PadLists, Layer, &WalkPadLayer, Proc);
}
void ForEachFillOnLayer(TFillProc Proc, int Layer)
{
    if (CurrentBoard)
        WalkLayerList(CurrentBoard->FillLists, Layer, &WalkFillLayer, Proc);
}
void ForEachArcOnLayer(TArcProc Proc, int Layer)
{
    if (CurrentBoard)
        WalkLayerList(CurrentBoard->ArcLists, Layer, &WalkArcLayer, Proc);
}
void ForEachStringOnLayer(TStringProc Proc, int Layer)
{
    if (CurrentBoard)
        WalkLayerList(CurrentBoard->StringLists, Layer, &WalkStringLayer, Proc);
}
void ForEachPolygonOnLayer(TPolygonProc Proc, int Layer)
{
    if (CurrentBoard)
        WalkLayerList(CurrentBoard->PolygonLists, Layer, nullptr, Proc);
}

void ForEachTrack(TTrackProc Proc)
{
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachTrackOnLayer(Proc, Layer);
}
void ForEachPad(TPadProc Proc)
{
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachPadOnLayer(Proc, Layer);
}
void ForEachFill(TFillProc Proc)
{
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachFillOnLayer(Proc, Layer);
}
void ForEachArc(TArcProc Proc)
{
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachArcOnLayer(Proc, Layer);
}
void ForEachString(TStringProc Proc)
{
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachStringOnLayer(Proc, Layer);
}
void ForEachPolygon(TPolygonProc Proc)
{
    for (int Layer = 1; Layer <= LastLayer && !AbortRequested; ++Layer)
        ForEachPolygonOnLayer(Proc, Layer);
}
void ForEachVia(TViaProc Proc)
{
    ForEachViaOnLayer(Proc, MultiLayer);
}
void ForEachViaAnyLayer(TViaProc Proc)
{
    ForEachViaOnLayer(Proc, MultiLayer);
}
void ForEachSignalTrack(TTrackProc Proc)
{
    for (int Layer = 1; Layer <= LastSignalLayer && !AbortRequested; ++Layer)
        ForEachTrackOnLayer(Proc, Layer);
}
void ForEachSignalFill(TFillProc Proc)
{
    for (int Layer = 1; Layer <= LastSignalLayer && !AbortRequested; ++Layer)
        ForEachFillOnLayer(Proc, Layer);
}
void ForEachSignalArc(TArcProc Proc)
{
    for (int Layer = 1; Layer <= LastSignalLayer && !AbortRequested; ++Layer)
        ForEachArcOnLayer(Proc, Layer);
}
void ForEachSignalString(TStringProc Proc)
{
    for (int Layer = 1; Layer <= LastSignalLayer && !AbortRequested; ++Layer)
        ForEachStringOnLayer(Proc, Layer);
}

void ForEachComponent(TComponentProc Proc)
{
    if (CurrentBoard)
        WalkList(CurrentBoard->ComponentList, Proc);
}

void ForEachNet(TNetProc Proc)
{
    if (CurrentBoard)
        WalkList(CurrentBoard->NetList, Proc);
}

// The procedure travels with each call, so a procedure may start another node or connection walk.
void ForEachNode(TNodeProc Proc)
{
    auto PerNet = [&](TNet* Net) { WalkList(Net->NodeList, Proc); };
    ForEachNet(PerNet);
}

void ForEachConnection(TConnectionProc Proc)
{
    auto PerNet = [&](TNet* Net) { WalkList(Net->ConnectionList, Proc); };
    ForEachNet(PerNet);
}

void ForEachComponentTrack(TTrackProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->TrackList, Proc); };
    ForEachComponent(Per);
}
void ForEachComponentPad(TPadProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->PadList, Proc); };
    ForEachComponent(Per);
}
void ForEachComponentVia(TViaProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->ViaList, Proc); };
    ForEachComponent(Per);
}
void ForEachComponentFill(TFillProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->FillList, Proc); };
    ForEachComponent(Per);
}
void ForEachComponentArc(TArcProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->ArcList, Proc); };
    ForEachComponent(Per);
}
void ForEachComponentString(TStringProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->StringList, Proc); };
    ForEachComponent(Per);
}

void ForEachPrimitiveOfComponent(TComponent* Component, TArcProc ArcProc, TFillProc FillProc, TPadProc PadProc,
    TStringProc StringProc, TTrackProc TrackProc, TViaProc ViaProc)
{
    if (!Component)
        return;
    if (ArcProc)
        WalkList(Component->ArcList, ArcProc);
    if (FillProc)
        WalkList(Component->FillList, FillProc);
    if (PadProc)
        WalkList(Component->PadList, PadProc);
    if (StringProc)
        WalkList(Component->StringList, StringProc);
    if (TrackProc)
        WalkList(Component->TrackList, TrackProc);
    if (ViaProc)
        WalkList(Component->ViaList, ViaProc);
}

void ForEachConnectionOfComponent(TComponent* Component, TConnectionProc Proc)
{
    if (!Component || !CurrentBoard)
        return;
    for (TNet* Net = CurrentBoard->NetList; Net;) {
        TNet* NextNet = static_cast<TNet*>(Net->Next);
        for (TConnection* C = Net->ConnectionList; C;) {
            TConnection* Next = static_cast<TConnection*>(C->Next);
            if (C->Node1 && C->Node2 && (C->Node1->Component == Component || C->Node2->Component == Component))
                Proc(C);
            C = Next;
        }
        Net = NextNet;
    }
}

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

TRecordLinks* ReverseList(TRecordLinks* List)
{
    TRecordLinks* NewHead = nullptr;
    while (List) {
        TRecordLinks* Next = List->Next;
        List->Next = NewHead;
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
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(N));
}

} // namespace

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
        K = 0;
        for (TConnection* Conn = Net->ConnectionList; Conn; Conn = static_cast<TConnection*>(Conn->Next))
            Conn->Index = Number16(++K);
    }
}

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

void FlipPadSide(TPad* Pad)
{
    if (!Pad)
        return;
    FlipSideLayer(Pad->Layer);
    std::swap(Pad->TopShape, Pad->BottomShape);
    std::swap(Pad->TopXSize, Pad->BottomXSize);
    std::swap(Pad->TopYSize, Pad->BottomYSize);
}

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
void FlipTrackSide(TTrack* Track)
{
    if (Track)
        FlipSideLayer(Track->Layer);
}
