// The copper that follows an interactive drag: the tracks attached by an end at the moved points,
// with the arcs, vias and pads on those ends, lifted out of the board for the drag, moved with the
// cursor, and at the end recorded in the journal or put back where they were.
#pragma once

#include "model/primitives.h"
#include "model/status_word.h"

#include <cstdint>
#include <vector>

// The drag bits of the status word; the drag clears them again when it puts the copper back.
constexpr TPrimitiveStatus DragStatusBits
    = ps_End1Attached | ps_End2Attached | ps_WasHorizontal | ps_WasVertical | ps_WasDiagonal;

// A gathered primitive with what the drag needs to put it back: its status before the drag and,
// for followers of the component form, the primary track it hangs on and which end (First: end 1).
template <class T>
struct TDragEntry {
    T* Prim = nullptr;
    TPrimitiveStatus Status = 0;
    TTrack* Parent = nullptr;
    bool ParentFirstEnd = false;
};

struct TSavedTrackEnds {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
struct TSavedPoint {
    TCoord X = 0, Y = 0;
};

// One drag at a time. The lists and the saved positions grow with the drag, so every gathered
// primitive keeps its saved place however many there are (fixed buffers left the ones past their
// ends without one, so Esc could not put them back).
struct TDragSet {
    std::vector<TDragEntry<TTrack>> PrimaryTracks, FollowerTracks;
    std::vector<TDragEntry<TArc>> PrimaryArcs, FollowerArcs;
    std::vector<TDragEntry<TVia>> PrimaryVias, FollowerVias;
    std::vector<TDragEntry<TPad>> PrimaryPads, FollowerPads;
    // Primary list first, then the follower list, per kind.
    std::vector<TSavedTrackEnds> SavedTracks;
    std::vector<TSavedPoint> SavedArcs, SavedVias, SavedPads;
    // For each gathered pad, the first connection with an end on it: its ratsnest line follows.
    std::vector<TConnection*> SavedConnections;
    TCoord AttachX = 0, AttachY = 0;
    TLayer GatherLayer = 34;
    TCoord DeltaX = 0, DeltaY = 0;
    std::int16_t LastKey = 0;
    TCoord BoxX1 = 0, BoxY1 = 0, BoxX2 = 0, BoxY2 = 0;
    // The primitive the running command moves; its layer decides which copper counts as attached.
    TTrack* MovingTrack = nullptr;
    TArc* MovingArc = nullptr;
};
extern TDragSet DragSet;

void ClearDragMarks();
void ResetDragSet();
// Marks what is attached at (X, Y) to the moving track or arc (or, without one, on every layer).
void MarkAttachedAt(TCoord X, TCoord Y);
// The track and arc rules at one point with a given gather layer; vias exactly at the point too
// when WithVias.
void MarkAttachedOnLayer(TCoord X, TCoord Y, TLayer GatherLayer, bool WithVias);
// Each takes every marked primitive out of the board (recording the deletion) into its lists.
void GatherMarked();
void GatherFollowers();
void SaveDragPositions();
void DrawDragSetXor();
// Moves the gathered primitives by (DeltaX, DeltaY): tracks only at their attached ends.
void ApplyDragDelta();
void RecordDragMoves();
void RestoreDragPositions();
// Puts every gathered primitive back, recording the insertions, and empties the set.
void ReinsertDragSet();
bool IsDragSetEmpty();

// The component form.
// Marks track ends in the component's box (Mode 1) or on its pads (Mode 2), and free pads whose
// centre lies in the box; then gathers them and what hangs on their far ends.
void GatherComponentDrag(TComponent* Comp, std::uint8_t Mode);
void LinkFollowers();
void RecordTrackDirections();
void TransformDragPoint(TCoord& X, TCoord& Y);
void RotateOffsetByStep(TCoord& DX, TCoord& DY);
void ApplyComponentDragDelta();
// The free end of a track from P whose end also lies on an axis-parallel or 45-degree line
// through Q: Diagonal false keeps the track axis-parallel, true keeps it at 45 degrees.
void MeetAtDirectedCorner(TCoord PX, TCoord PY, TCoord QX, TCoord QY, bool Diagonal, TCoord& FX, TCoord& FY);
