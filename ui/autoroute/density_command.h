// Tools > Density: the board's density map painted over the board window, green to red.
#pragma once

constexpr int DensityCommand = 97;

void RegisterDensityCommand();
// Builds the full map, shows it on the board window until its next repaint, and frees it.
void ShowDensityMap();
