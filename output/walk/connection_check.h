// Which copper layers touch each pad and via: the connected-layer mask (LayerMask, bit n-1 for copper
// layer n) that the copper plots read when unconnected pads are left off the mid layers.
#pragma once

#include "model/primitives.h"

// Overwrites the mask of every pad and via, free and owned; needs the primitives still in the board.
// Leaves every mask as it was when the spatial index cannot be built.
void CheckInternalConnections();
// The per-primitive steps; they need the spatial index of the board.
void MarkPadConnections(TPad* Pad);
void MarkViaConnections(TVia* Via);
