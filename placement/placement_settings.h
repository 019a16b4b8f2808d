// The placement settings as the placers read them: the placement grid kept in a range every placer may
// divide by, whatever a settings file, a board file or a caller stored.
#pragma once

#include "model/model_types.h"

struct TPlacementSetup;

constexpr TCoord MinPlacementGrid = 1 * UnitsPerMil;
constexpr TCoord MaxPlacementGrid = 1'000 * UnitsPerMil;

// Grid clamped to 1 .. 1,000 mil.
TCoord ClampPlacementGrid(TCoord Grid);
// The current board's placement grid, clamped.
TCoord PlacementGridOfBoard();
