// The interactive entry of a polygon plane's outline: vertex by vertex with the corner modes of track
// placement, edge arcs in the arc-corner mode, Backspace taking the last vertex back, and the outline
// closed back to its first vertex.
#pragma once

#include "model/primitives.h"

#include <array>
#include <cstdint>

constexpr int OutlineVertexMax = 500;

struct TOutlineVertex {
    TCoord X = 0, Y = 0;
    // The caller's; the entry leaves it alone.
    std::int16_t Tag = 0;
};

// Entries from index 1; Arcs[i] is the edge from vertex i to vertex i + 1 (nil for a straight edge).
using TOutlineVertices = std::array<TOutlineVertex, OutlineVertexMax + 1>;
using TOutlineArcs = std::array<TArc*, OutlineVertexMax + 1>;

// Runs the entry on the tables (the arcs are new records, not on the board, and belong to the caller
// afterwards). True with Count vertices when a closed outline of at least 3 vertices was entered;
// otherwise Count is 0 and no arc is left in Arcs.
bool EnterPolygonOutline(TOutlineVertices& Vertices, TOutlineArcs& Arcs, std::int16_t& Count);

// The edit steps of the entry on the tables it runs on (exposed for the outline's own tests and for
// callers that build an outline from points).
void BeginOutline(TOutlineVertices& Vertices, TOutlineArcs& Arcs, std::int16_t& Count);
void AddOutlineVertex(TCoord X, TCoord Y);
void AddOutlineSegment(TCoord SX, TCoord SY, TCoord KX, TCoord KY);
void AddOutlineArc(TCoord CenterX, TCoord CenterY, double StartAngle, double EndAngle, TCoord Radius);
