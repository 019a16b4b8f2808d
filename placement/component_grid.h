// The board's component grid: snapping every unlocked component's reference point onto it (Move To
// Grid), and the recorded component move that the placement tools share.
#pragma once

#include "model/primitives.h"

#include <cstdint>

// The grid Move To Grid keeps to, in mil.
constexpr double ComponentGridMinMil = 5;
constexpr double ComponentGridMaxMil = 1'000;

// V truncated toward zero to a multiple of the board's component grid.
std::int32_t RoundDownToComponentGrid(std::int32_t V);
// The first multiple of the grid at or beyond V, counted up from the truncated one.
std::int32_t RoundUpToComponentGrid(std::int32_t V);

// Moves the component so that its reference point lands on (X, Y) and records the move in the open
// undo group (nothing is recorded when the point is unchanged).
void MoveComponentRecorded(TComponent* Comp, TCoord X, TCoord Y);

// Puts an unlocked component's reference point on the nearest grid point, measured from the board's
// relative origin; the board is marked modified either way.
void SnapComponentToGrid(TComponent* Comp);
// The command: clamps the board's grid to 5..1,000 mil, opens "Move Comps to Grid" and snaps every
// component.
void MoveComponentsToGrid();
