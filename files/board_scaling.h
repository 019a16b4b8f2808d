// Post-load scaling: every coordinate and size of the current board multiplied by one factor.
#pragma once

#include "model/model_types.h"

// Scales the primitives, components, nets and polygons of CurrentBoard (not its view or settings) and
// re-files tracks and vias under their new positions. Nothing happens while AbortRequested is set.
void ScaleBoard(double Factor);
