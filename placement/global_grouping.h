// Grouping before a global placement: tight connective groups of big components, small components hung
// on the big ones, and each group laid out as a block on a coarse lattice right of the board.
#pragma once

#include "model/model_types.h"

struct TComponent;

constexpr int MaxNeighbours = 500;
constexpr int MaxGroupMembers = 100;
constexpr int MaxHungSmalls = 20;

// Forms the groups and lays them out, recording every move and turn in the open undo group.
void GroupComponents();
// Every component's group number back to 0.
void ClearComponentGroups();
// 3 .. 8 from the number of components that are not by-pass capacitors.
int ComputeMaxGroupSize();
TCoord RoundUpToPlacementGrid(TCoord V);
TCoord RoundDownToPlacementGrid(TCoord V);
// Moves a component by (Dx, Dy), recorded and redrawn.
void MoveComponentBy(TComponent* Comp, TCoord Dx, TCoord Dy);
// Orientation 1 landscape, 2 portrait: a quarter turn about the reference point when the component is not
// in it (a square one never turns); recorded, not redrawn.
void TurnComponent(TComponent* Comp, bool Keep, int Orientation);
