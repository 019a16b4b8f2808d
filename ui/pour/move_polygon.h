// Move Polygon: a picked plane follows the cursor, turns a quarter with Space and mirrors with X and Y,
// and is repoured where Enter leaves it; Esc, or a cancelled options dialog, puts it back.
#pragma once

#include "model/primitives.h"

constexpr int MovePolygonCommand = 188;

// The outline, edge arcs and box moved by (DX, DY), then turned by Angle about the cursor and mirrored.
void TransformPolygon(TPolygon* Polygon, TCoord DX, TCoord DY, double Angle, bool Mirror);
// True when the plane was moved and repoured.
bool MovePolygon(TPolygon* Polygon);
void RegisterMovePolygonCommand();
