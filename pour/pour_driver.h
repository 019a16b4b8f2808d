// The pour driver: one polygon plane's copper from the outline in the work area and the options in
// the board's polygon setup, in phases (hatch, obstacles, surrounds, clipping, net connection,
// dead copper, commit).
#pragma once

#include "model/primitives.h"

// The pour layer is the current layer. What it commits goes into the open undo group, owned by
// the current polygon and with PourNet as net. False when it stopped without committing.
bool PourPolygon(bool Refresh);

// Every primitive that comes within clearance of a hatch line or of the boundary, in ObstacleList.
void BuildObstacleList(TTrack* Horizontal, TTrack* Vertical, TTrack* Boundary, TArc* BoundaryArcs);
