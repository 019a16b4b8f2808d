// The memory pass: families of equal-length connections on one horizontal (or vertical) line, a whole
// number of lengths apart, as on the bus pins of a row of identical chips, each laid as one straight
// track or as a five-piece detour around a pad in the way.
#pragma once

#include "model/model_types.h"

#include <cstdint>

void RunMemoryPass();

// The straight track on the horizontal routing layer, else the detours of Offset around a pad in the
// way, each laid only when all its pieces are clear; the ends in either order. Sets RouteTrackLaid when
// copper was laid. The vertical twin works on the vertical layer. The line probe's straight runs use them.
void LayMemoryTrackH(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset);
void LayMemoryTrackV(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset);
