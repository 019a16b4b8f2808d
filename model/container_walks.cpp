// The walks over the board's containers, with their visiting orders.
#include "model/containers.h"

#include "model/container_detail.h"
#include "services/services.h"

#include <algorithm>

using namespace container_detail;

// Calls a procedure for the records of a list, a layer, a window, the board or a component. Apart
// from ForEachConnectionOfComponent, the walks end in WalkList, which reads the next link before
// the call and stops once AbortRequested is set. A procedure may therefore unlink the record it is
// given, but not the one after it. Walks over the board's layer and bucket lists note their
// position in the Walk variables, where the unlink code looks first for a list head. Tracks on
// signal layers are spread over bucket tables by direction, with an overflow list per layer for
// the rest.
void ForEachInList(TPrimitiveProc Proc, TRecordLinks* List)
{
    WalkList(List, Proc);
}
// The list forms do not note a position, so unlinking a board list's head from inside one may need
// the full head search.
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

// Notes the table and bucket but not the layer, which the caller must have put in WalkTrackLayer.
// A combination without a list is passed over and leaves the noted position alone.
void WalkTrackTableList(TTrackProc& Proc, TTrackListKind Kind, int Bucket, int Layer)
{
    TTrack** Head = TrackTableHead(Kind, Bucket, Layer);
    if (!Head)
        return;
    WalkTrackList = Kind;
    WalkTrackBucket = static_cast<std::int16_t>(Bucket);
    WalkList(*Head, Proc);
}

// The callers have already checked the board and the layer, since both are used here without a
// test. The bucket is not noted because overflow lists have none.
void WalkOverflowTracks(TTrackProc& Proc, int Layer)
{
    WalkTrackList = tl_Overflow;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    WalkList(CurrentBoard->TrackLists[static_cast<std::size_t>(Layer)], Proc);
}

// Cache is the variable that remembers the layer for later unlinking; null means that the kind has
// none.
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

// Within a bucket the order is horizontal, vertical, diagonal, and the overflow list follows after
// the last bucket. Other board layers have just the overflow list.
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

// A coarse filter: it passes on whole buckets, and the overflow list whatever the window is, so
// the procedure must test the geometry itself.
void ForEachTrackInWindow(TTrackProc Proc, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer)
{
    if (!CurrentBoard || !IsBoardLayer(Layer))
        return;
    WalkTrackLayer = static_cast<std::int16_t>(Layer);
    if (IsSignalLayer(Layer)) {
        int XFirst, XLast, YFirst, YLast;
        WindowBuckets(X1, X2, XFirst, XLast);
        WindowBuckets(Y1, Y2, YFirst, YLast);
        // FileTrack files vertical and diagonal tracks by X1 and horizontal ones by Y1, hence the
        // X range for the first two passes and the Y range for the third.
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

// The layer is ignored because vias are filed by X alone.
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

// Only the X range narrows the walk, so vias at other heights are visited too. Vias beyond the
// last bucket were clamped into it, and the window is clamped likewise, so they are still found.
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

// The board is tested here because its list array is already needed to make the call.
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
// Polygons have no remembered layer; UnlinkPolygon searches the layers for a head instead.
void ForEachPolygonOnLayer(TPolygonProc Proc, int Layer)
{
    if (CurrentBoard)
        WalkLayerList(CurrentBoard->PolygonLists, Layer, nullptr, Proc);
}

// Visits tracks filed on the board, in rising layer order. Tracks owned by a component sit in its
// own list and are reached by ForEachComponentTrack.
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
// The layer argument has no effect, so this and ForEachViaAnyLayer make the same walk.
void ForEachVia(TViaProc Proc)
{
    ForEachViaOnLayer(Proc, MultiLayer);
}
void ForEachViaAnyLayer(TViaProc Proc)
{
    ForEachViaOnLayer(Proc, MultiLayer);
}
// Layers above LastSignalLayer are left out of the four signal walks.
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

// Since the next link is read first, the procedure may unlink the component it is given.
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
    // An abort during the inner walk ends the outer one as well, because both test AbortRequested.
    // Connections are filed under the net of their first node, so one that joins two nets is not
    // visited twice.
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
// Designator and comment strings are visited here if they are linked in StringList; their separate
// pointers are not followed.
void ForEachComponentString(TStringProc Proc)
{
    auto Per = [&](TComponent* C) { WalkList(C->StringList, Proc); };
    ForEachComponent(Per);
}

// An empty procedure skips its kind. The order is fixed: arcs, fills, pads, strings, tracks, vias.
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

// Runs to the end even when AbortRequested is set, unlike the other walks. A connection with both
// ends on the component is reported once, and one that lacks a node is passed over.
void ForEachConnectionOfComponent(TComponent* Component, TConnectionProc Proc)
{
    if (!Component || !CurrentBoard)
        return;
    for (TNet* Net = CurrentBoard->NetList; Net;) {
        TNet* NextNet = static_cast<TNet*>(Net->Next);
        for (TConnection* C = Net->ConnectionList; C;) {
            // Read before the call so that the procedure may unlink this connection.
            TConnection* Next = static_cast<TConnection*>(C->Next);
            if (C->Node1 && C->Node2 && (C->Node1->Component == Component || C->Node2->Component == Component))
                Proc(C);
            C = Next;
        }
        Net = NextNet;
    }
}
