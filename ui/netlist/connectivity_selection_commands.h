// Selection by connectivity and by state: the copper physically connected to a point (one
// connection or the whole net), the toggle of a netlist net, every locked primitive and every pad off
// the snap grid.
#pragma once

#include "model/primitives.h"

// Off the snap grid, measured from the board origin.
bool IsPadOffGrid(const TPad* Pad);

void SelectPhysicalConnection();
void SelectPhysicalNet();
void ToggleNetSelection();
void SelectAllLocked();
void SelectOffGridPads();

void RegisterConnectivitySelectionCommands();
