// The hatch generator: a polygon plane's closed outline into raw copper (horizontal and vertical
// hatch lines on the polygon grid between outline crossings, and the outline itself as boundary
// tracks and arcs), and the point-in-outline test on the edge table it leaves behind.
#pragma once

#include "model/primitives.h"
#include "pour/pour_state.h"

#include <cstdint>
#include <vector>

using TEdgeKind = std::int16_t;
constexpr TEdgeKind ek_Sloped = 0;
constexpr TEdgeKind ek_Horizontal = 1;
constexpr TEdgeKind ek_Vertical = 2;

constexpr std::uint16_t ef_Nudged = 1;
constexpr std::uint16_t ef_Reversed = 2;

// One outline edge: for a non-vertical edge X1 < X2, for a vertical one Y1 < Y2. Arc is the edge's
// own arc (nil: straight); an arc edge is never merged with its neighbours.
struct TOutlineEdge {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TEdgeKind Kind = ek_Sloped;
    TCoord Travel = 0;
    std::uint16_t Flags = 0;
    TArc* Arc = nullptr;
};

// Points: the closed outline (the last point repeats the first); EdgeArcs[i]: the arc of the edge from
// point i - 1 to point i (nil: straight; shorter than Points: the rest straight). The four lists are set
// empty and then filled, each with its records pushed at the head. The router setup's track width and
// grid are lent to the call. False when AbortRequested is set at the end.
bool BuildHatchLists(const std::vector<TOutlinePoint>& Points, const std::vector<TArc*>& EdgeArcs, TLayer Layer,
    TCoord GridSize, TCoord TrackWidth, bool Vertical, bool Horizontal, TArc*& Boundary, TTrack*& BoundaryLines,
    TTrack*& HorizontalLines, TTrack*& VerticalLines);

// Against the edges of the last BuildHatchLists; a point on or within one unit of the outline is inside.
bool IsPointInOutline(TCoord X, TCoord Y);
const std::vector<TOutlineEdge>& OutlineEdges();

// The pour's piece makers: width the router setup's TrackWidth, status ps_Visited. Nil for a piece
// shorter than that width.
TTrack* AddHatchTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer, TTrack*& List);
// Bottom to top, left to right.
void AddHatchSegment(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer, TTrack*& List);
TArc* AddHatchArc(
    TCoord CenterX, TCoord CenterY, TCoord Radius, double StartAngle, double EndAngle, TLayer Layer, TArc*& List);

// The end points from the centre, radius and angles, the angles left as they are.
void SetPourArcEnds(TArc* A);

// Multiples of Grid from coordinate 0.
TCoord SnapUpToGrid(TCoord V, TCoord Grid);
TCoord SnapDownToGrid(TCoord V, TCoord Grid);
