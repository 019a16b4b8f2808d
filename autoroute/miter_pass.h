// The last pass of a run: sharp corners of routed tracks replaced by a piece tangent to both tracks, an
// arc or, without arcs, the arc's chord; right-angle corners always, 45-degree corners with arcs.
#pragma once

#include "model/primitives.h"

void RunMiterPass();
// The corner point is no pad or via and exactly the two corner tracks end there.
bool IsFreeCorner(TCoord X, TCoord Y, TLayer Layer);
