// The clamped placement grid.
#include "placement/placement_settings.h"

#include "model/settings_records.h"

#include <algorithm>

// Bounds the stored placement grid: a stored 0 comes back as 1 mil, a usable divisor.
TCoord ClampPlacementGrid(TCoord Grid)
{
    return std::clamp(Grid, MinPlacementGrid, MaxPlacementGrid);
}

TCoord PlacementGridOfBoard()
{
    return ClampPlacementGrid(GetPlacementSetup()->PlacementGrid);
}
