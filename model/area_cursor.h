// Area cursors: walks, one record at a time, over the primitives of one kind that
// may lie in a rectangle on a range of layers, components' primitives included,
// and the first-that searches built on them.
#pragma once

#include "model/containers.h"
#include "model/model_types.h"
#include "model/primitives.h"

#include <cstdint>

// Set: cursors, picks and selections skip kinds shown Hidden and layers not visible.
// The negation of the "Select Hidden" preference.
extern bool SkipHiddenPrimitives;

// One cursor serves one walk at a time; each kind uses its own pointer plus the
// shared fields, so a cursor set up once can walk several kinds in turn. A Layer of
// 0 (a Bucket past XBucketHi for vias) marks the components' part of a walk.
struct TAreaCursor {
    TFill* Fill = nullptr;
    TPad* Pad = nullptr;
    TVia* Via = nullptr;
    TTrack* Track = nullptr;
    TStringPrim* Str = nullptr;
    TArc* Arc = nullptr;
    TComponent* Component = nullptr;
    TNet* Net = nullptr;
    TPolygon* Polygon = nullptr;
    TTrackListKind TrackList = tl_None;
    std::int16_t Bucket = 0;
    std::int16_t XBucketHi = 0;
    std::int16_t YBucketHi = 0;
    std::int16_t XBucketLo = 0;
    std::int16_t YBucketLo = 0;
    std::int16_t FirstLayer = 0;
    std::int16_t LastLayer = 0;
    std::int16_t Layer = 0;
    // Where a string walk is within a component: designator, comment, sublist. Kept
    // in the cursor so that string walks on different cursors may nest.
    std::uint8_t ComponentStringPhase = 0;
};

void CoordRangeToBuckets(std::int16_t& First, std::int16_t& Last, TCoord A, TCoord B);
void InitAreaCursor(TAreaCursor& Cursor, int Layer);
void InitAreaCursorMultiLayer(TAreaCursor& Cursor);
void SetAreaCursorWindow(
    TAreaCursor& Cursor, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int FirstLayer, int LastLayer);

void FirstTrackInArea(TAreaCursor& Cursor);
void NextTrackInArea(TAreaCursor& Cursor);
void FirstViaInArea(TAreaCursor& Cursor);
void NextViaInArea(TAreaCursor& Cursor);
void FirstPadInArea(TAreaCursor& Cursor);
void NextPadInArea(TAreaCursor& Cursor);
void FirstFillInArea(TAreaCursor& Cursor);
void NextFillInArea(TAreaCursor& Cursor);
void FirstArcInArea(TAreaCursor& Cursor);
void NextArcInArea(TAreaCursor& Cursor);
void FirstStringInArea(TAreaCursor& Cursor);
void NextStringInArea(TAreaCursor& Cursor);
void FirstPolygonInArea(TAreaCursor& Cursor);
void NextPolygonInArea(TAreaCursor& Cursor);
void ResetAreaCursorComponents(TAreaCursor& Cursor);
void AdvanceAreaCursorComponent(TAreaCursor& Cursor);
void ResetAreaCursorNets(TAreaCursor& Cursor);
void AdvanceAreaCursorNet(TAreaCursor& Cursor);

// The procedure must not unlink, move or free the record it is given: the walk
// reads its Next link after the call.
void ForEachTrackInArea(TPrimitiveProc Proc, TAreaCursor& Cursor);
void ForEachViaInArea(TPrimitiveProc Proc, TAreaCursor& Cursor);
void ForEachPadInArea(TPrimitiveProc Proc, TAreaCursor& Cursor);
void ForEachFillInArea(TPrimitiveProc Proc, TAreaCursor& Cursor);
void ForEachArcInArea(TPrimitiveProc Proc, TAreaCursor& Cursor);
void ForEachComponentInArea(TPrimitiveProc Proc, TAreaCursor& Cursor);

// First-that searches: the hit is left in the cursor's pointer of the kind (nil when
// none); they do not stop on AbortRequested.
void FindTrackInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindTrackOnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer);
void FindTrackOnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindPadInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindPadOnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer);
void FindPadOnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindViaInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindFillInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindFillOnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer);
void FindFillOnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindArcInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindArcOnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer);
void FindArcOnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindStringInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindStringOnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer);
void FindStringOnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindPolygonInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindPolygonOnLayer(TAreaCursor& Cursor, TPrimitiveTest Test, int Layer);
void FindPolygonOnAnyLayer(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindFirstComponentInArea(TAreaCursor& Cursor, TPrimitiveTest Test);
void FindComponent(TAreaCursor& Cursor, TPrimitiveTest Test);
