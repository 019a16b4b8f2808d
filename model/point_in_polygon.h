// Whether a board point lies inside a polygon plane's outline: the crossing test that picking and
// the split-plane regions of the connectivity trace share.
#pragma once

#include "model/primitives.h"

// The point in the polygon's box, then inside its outline.
bool IsPointInPolygon(double X, double Y, const TPolygon* Poly);
// Crossings of the horizontal ray from the point to X = -1,000,000 with the edges from vertex I - 1
// to vertex I, I = 1 .. VertexCount; odd is inside. A point less than one unit from an edge is inside.
bool IsPointInPolygonOutline(double X, double Y, const TPolygon* Poly);
