// The board's containers: which list holds which record, insertion at the head, unlinking by the record's
// own links, re-insertion, re-indexing, and every walk with its visiting order. All act on CurrentBoard.
#pragma once

#include "model/board.h"
#include "model/primitives.h"

#include <cstdint>

constexpr double TrackBucketWidth = 1'956'927.0;
// Widest bucketed horizontal or vertical track, widest and longest short diagonal.
constexpr TCoord MaxBucketedTrackWidth = 1'000'000;
constexpr TCoord MaxDiagonalTrackWidth = 200'000;
constexpr TCoord MaxDiagonalTrackSpan = 1'000'000;

// Bucket of a coordinate: Trunc(|c| / TrackBucketWidth), not clamped (may exceed 511).
std::int32_t CoordToBucket(TCoord C);
// The same, clamped into 0..511.
int ClampedBucket(TCoord C);

using TTrackListKind = std::uint8_t;
constexpr TTrackListKind tl_None = 0;
constexpr TTrackListKind tl_Horizontal = 1;
constexpr TTrackListKind tl_Vertical = 2;
constexpr TTrackListKind tl_Diagonal = 3;
constexpr TTrackListKind tl_Overflow = 4;

// Where the most recent walk of each kind is; only speeds up unlinking list heads. Process-wide.
extern TTrackListKind WalkTrackList;
extern std::int16_t WalkTrackBucket;
extern std::int16_t WalkTrackLayer;
extern std::int16_t WalkViaBucket;
extern std::int16_t WalkPadLayer;
extern std::int16_t WalkArcLayer;
extern std::int16_t WalkFillLayer;
extern std::int16_t WalkStringLayer;
void ResetWalkCache();

// Insertion at the head of the record's container. Each answers whether the record was linked: a free
// record whose layer is outside 1..34 (and a zero-length free track) stays out of every list.
bool InsertTrack(TTrack* Track);
bool InsertVia(TVia* Via);
bool InsertPad(TPad* Pad);
bool InsertFill(TFill* Fill);
bool InsertArc(TArc* Arc);
bool InsertString(TStringPrim* Str);
bool InsertPolygon(TPolygon* Polygon);
bool InsertComponent(TComponent* Component);
// A net already in the board's list is refused.
bool InsertNet(TNet* Net);
bool InsertConnection(TConnection* Conn);
bool InsertNode(TNode* Node);
bool InsertComponentTrack(TTrack* Track, TComponent* Component);
bool InsertComponentPad(TPad* Pad, TComponent* Component);
bool InsertComponentVia(TVia* Via, TComponent* Component);
bool InsertComponentArc(TArc* Arc, TComponent* Component);
bool InsertComponentFill(TFill* Fill, TComponent* Component);
bool InsertComponentString(TStringPrim* Str, TComponent* Component);

// Unlinking: nothing is freed. The record's links are cleared, so a second unlink of the same record
// changes nothing.
void UnlinkTrack(TTrack* Track);
// Puts a free track that is on the board into the list its ends and width give (a width change may move it
// out of the buckets); a track off the board, or a component's, is left as it is.
void RefileTrack(TTrack* Track);
void UnlinkVia(TVia* Via);
void UnlinkPad(TPad* Pad);
void UnlinkFill(TFill* Fill);
void UnlinkArc(TArc* Arc);
void UnlinkString(TStringPrim* Str);
void UnlinkPolygon(TPolygon* Polygon);
void UnlinkComponent(TComponent* Component);
void UnlinkNet(TNet* Net);
void UnlinkConnection(TConnection* Conn);
void UnlinkNode(TNode* Node);
// UnlinkNode without the ECO log entry (virtual nodes of partly routed connections).
void UnlinkNodeQuietly(TNode* Node);
void UnlinkComponentTrack(TTrack* Track, TComponent* Component);
void UnlinkComponentPad(TPad* Pad, TComponent* Component);
void UnlinkComponentVia(TVia* Via, TComponent* Component);
void UnlinkComponentArc(TArc* Arc, TComponent* Component);
void UnlinkComponentFill(TFill* Fill, TComponent* Component);
void UnlinkComponentString(TStringPrim* Str, TComponent* Component);

// Unlink, then insert again from the record's present fields.
bool ReinsertTrack(TTrack* Track);
bool ReinsertVia(TVia* Via);
bool ReinsertPad(TPad* Pad);
bool ReinsertFill(TFill* Fill);
bool ReinsertArc(TArc* Arc);
bool ReinsertString(TStringPrim* Str);

// Rebuilding the track and via lists from the records' present coordinates.
void ReindexTracksAndVias();
void ReindexTracks();
void ReindexVias();
void GatherRouteConnections();
void DistributeRouteConnections();

// Walks. List walks read the next link before the call, so the callback may unlink, move or free the record;
// every walk stops once AbortRequested is set.
void ForEachInList(TPrimitiveProc Proc, TRecordLinks* List);
void ForEachTrackInList(TTrackProc Proc, TTrack* List);
void ForEachViaInList(TViaProc Proc, TVia* List);
void ForEachPadInList(TPadProc Proc, TPad* List);
void ForEachFillInList(TFillProc Proc, TFill* List);
void ForEachArcInList(TArcProc Proc, TArc* List);
void ForEachStringInList(TStringProc Proc, TStringPrim* List);
void ForEachComponentInList(TComponentProc Proc, TComponent* List);
void ForEachNetInList(TNetProc Proc, TNet* List);
void ForEachNodeInList(TNodeProc Proc, TNode* List);
void ForEachConnectionInList(TConnectionProc Proc, TConnection* List);
void ForEachPolygonInList(TPolygonProc Proc, TPolygon* List);

void ForEachTrackOnLayer(TTrackProc Proc, int Layer);
void ForEachViaOnLayer(TViaProc Proc, int Layer);
void ForEachPadOnLayer(TPadProc Proc, int Layer);
void ForEachFillOnLayer(TFillProc Proc, int Layer);
void ForEachArcOnLayer(TArcProc Proc, int Layer);
void ForEachStringOnLayer(TStringProc Proc, int Layer);
void ForEachPolygonOnLayer(TPolygonProc Proc, int Layer);

void ForEachTrack(TTrackProc Proc);
void ForEachPad(TPadProc Proc);
void ForEachFill(TFillProc Proc);
void ForEachArc(TArcProc Proc);
void ForEachString(TStringProc Proc);
void ForEachPolygon(TPolygonProc Proc);
void ForEachVia(TViaProc Proc);
void ForEachViaAnyLayer(TViaProc Proc);
void ForEachSignalTrack(TTrackProc Proc);
void ForEachSignalFill(TFillProc Proc);
void ForEachSignalArc(TArcProc Proc);
void ForEachSignalString(TStringProc Proc);

// Coarse: the buckets the rectangle touches, widened by one on each side, then the layer's overflow list.
void ForEachTrackInWindow(TTrackProc Proc, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer);
void ForEachViaInWindow(TViaProc Proc, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer);

void ForEachComponent(TComponentProc Proc);
void ForEachNet(TNetProc Proc);
void ForEachNode(TNodeProc Proc);
void ForEachConnection(TConnectionProc Proc);
void ForEachComponentTrack(TTrackProc Proc);
void ForEachComponentPad(TPadProc Proc);
void ForEachComponentVia(TViaProc Proc);
void ForEachComponentFill(TFillProc Proc);
void ForEachComponentArc(TArcProc Proc);
void ForEachComponentString(TStringProc Proc);

// The component's sublists in this order: arcs, fills, pads, strings, tracks, vias; a nullptr procedure skips
// its kind.
void ForEachPrimitiveOfComponent(TComponent* Component, TArcProc ArcProc, TFillProc FillProc, TPadProc PadProc,
    TStringProc StringProc, TTrackProc TrackProc, TViaProc ViaProc);
// Connections of every net whose Node1 or Node2 belongs to the component; does not test AbortRequested.
void ForEachConnectionOfComponent(TComponent* Component, TConnectionProc Proc);

// Queries and utilities.
bool HasTracksOnLayer(int Layer);
TRecordLinks* LastOfList(TRecordLinks* List);
// Puts the whole Source list in front of Dest and empties Source; only Next links change.
template <class T>
void SpliceList(T*& Source, T*& Dest)
{
    if (!Source)
        return;
    TRecordLinks* Last = Source;
    while (Last->Next)
        Last = Last->Next;
    Last->Next = Dest;
    Dest = Source;
    Source = nullptr;
}
TRecordLinks* ReverseList(TRecordLinks* List);
template <class T>
T* ReverseList(T* List)
{
    return static_cast<T*>(ReverseList(static_cast<TRecordLinks*>(List)));
}
void NumberRecordsForSave();
void FlipSideLayer(TLayer& Layer);
void FlipPadSide(TPad* Pad);
void FlipArcSide(TArc* Arc);
void FlipFillSide(TFill* Fill);
void FlipStringSide(TStringPrim* Str);
void FlipTrackSide(TTrack* Track);
