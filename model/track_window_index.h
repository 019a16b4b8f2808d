// A window index over the layers' track lists. The coarse window walk visits the unbucketed lists (long,
// slanted or wide tracks, and every track of a layer that is not a signal layer) whole whatever the
// window, and each bucket it takes over the board's whole height or width; the index hands a window walk
// only the tracks whose line may come near the window, in the walk's order.
#pragma once

#include "model/containers.h"

#include <cstdint>

// Bumped by every change to a board's track lists (insert, unlink, re-index, a board made or freed); an
// index built at another count is built again before it is used.
extern std::uint64_t TrackListGeneration;
inline void NoteTrackListChange()
{
    ++TrackListGeneration;
}

// Whether the segment (X1, Y1)-(X2, Y2) meets the rectangle RX1..RX2 x RY1..RY2 (edges included).
bool SegmentMeetsRect(
    TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, std::int64_t RX1, std::int64_t RY1, std::int64_t RX2, std::int64_t RY2);

// ForEachTrackInWindow's tracks in its order, less those whose segment misses the window grown on every
// side by Margin plus the track's own width. The callback may unlink or free the track it is handed,
// and no other.
void ForEachTrackNearWindow(TTrackProc Proc, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer, TCoord Margin);

// The unbucketed part of that walk: the layer's overflow list, through the index when the window is
// small against the list's extent, else whole.
void WalkOverflowTracksNear(
    TTrackProc& Proc, int Layer, std::int64_t X1, std::int64_t Y1, std::int64_t X2, std::int64_t Y2, TCoord Margin);
