// The Current menu, Move To Grid, Zoom > Select and the origin items: each command sets one current
// value (layer, grid, size, font, via type, track mode, zoom factor, cursor kind, drag mode, origin).
#pragma once

#include "view/layer_stepping.h"

#include <cstdint>

// The routine behind the layer commands and the status window's layer box.
void SetCurrentLayerCommand(std::int16_t Layer);
void SetCurrentLayerEx(std::int16_t Layer, bool Refresh);

void RegisterCurrentSettingCommands();
