// The line-probe pass's two-point patterns, computed from the route ends record on the current layer
// pair: straight runs (with pad detours and U-shaped offset runs) and 45-degree jogs. Each lays its
// copper only once every piece has passed its clearance test on the layer it is laid on, and reports
// success through RouteTrackLaid.
#pragma once

#include "model/model_types.h"

void TryStraightRunH();
void TryStraightRunV();
void TryOffsetRunH(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset);
void TryOffsetRunV(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset);
void TryDiagonalJogH();
void TryDiagonalJogV();
