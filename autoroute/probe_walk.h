// The probe walks of the line-probe pass: a probe runs straight along one axis until the next obstacle,
// stops short of it by a distance that depends on what blocked it, steps 45 degrees to one side and runs
// on, recording where it went as a probe path.
#pragma once

#include "autoroute/probe_paths.h"

// The walks empty Path (whose Layer the caller sets) and fill it; Reached is how far they got along
// their axis.
void WalkEast(TProbePath& Path, TCoord StartX, TCoord Y, TCoord EndX, TCoord TargetY, TCoord& Reached);
void WalkWest(TProbePath& Path, TCoord LimitX, TCoord TargetY, TCoord StartX, TCoord Y, TCoord& Reached);
void WalkNorth(TProbePath& Path, TCoord X, TCoord StartY, TCoord TargetX, TCoord EndY, TCoord& Reached);
void WalkSouth(TProbePath& Path, TCoord TargetX, TCoord LimitY, TCoord X, TCoord StartY, TCoord& Reached);

// The straight part of a walk: how far the run is clear (Hit) and the size of the next diagonal step
// (Clear). West and south scans take the limit point first.
void ScanEast(
    TProbePath& Path, TCoord FromX, TCoord FromY, TCoord ToX, TCoord ToY, bool First, TCoord& Hit, TCoord& Clear);
void ScanNorth(
    TProbePath& Path, TCoord FromX, TCoord FromY, TCoord ToX, TCoord ToY, bool First, TCoord& Hit, TCoord& Clear);
void ScanWest(
    TProbePath& Path, TCoord ToX, TCoord ToY, TCoord FromX, TCoord FromY, bool First, TCoord& Hit, TCoord& Clear);
void ScanSouth(
    TProbePath& Path, TCoord ToX, TCoord ToY, TCoord FromX, TCoord FromY, bool First, TCoord& Hit, TCoord& Clear);

// How far short of the obstacle the kernel reported last a probe on Layer stops; 0 when none is reported.
TCoord ObstacleStep(TLayer Layer);
void ResetLastObstacleKind();
// Forgets the obstacle the step bonus was grown for (tests).
void ResetObstacleStepMemory();
