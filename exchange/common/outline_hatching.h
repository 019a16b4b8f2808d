// Solid copper from a closed outline read from a foreign file: an axis-aligned rectangle becomes one
// fill, any other outline horizontal tracks laid along scan lines between successive crossings.
#pragma once

#include "exchange/common/imported_primitives.h"
#include "model/model_types.h"

#include <cstdint>
#include <string>
#include <vector>

struct TNet;
struct TPolygon;

struct TOutlineVertex {
    TCoord X = 0, Y = 0;
};

// Where and how the copper goes. Tracks are Spacing + 4 units wide so neighbours overlap; scan lines
// lie on multiples of Grid (the routing grid), Spacing apart.
struct THatchTarget {
    TLayer Layer = 1;
    TCoord Spacing = 0; // 0 or less: 10 mil; never finer than a mil
    TCoord Grid = 0; // 0 or less: the scan lines start from the outline's own extent
    TNet* Net = nullptr; // given to every track and fill
    TPolygon* Polygon = nullptr; // owner of every track
};

// The outline's corners in order, closed or not (a missing closing corner is implied). Any number of
// corners and crossings; what was staged or dropped for lying off the board is counted in the stage's
// result.
void HatchImportedOutline(const std::vector<TOutlineVertex>& Outline, const THatchTarget& Target, TImportStage& Stage);

// The notice of an import whose copper outlines the hatch bound (MaxImportHatchTracks) left unfilled.
std::string HatchBoundText(std::int32_t OutlinesCut);

// True when the corners use exactly two X and two Y values and all four combinations occur.
bool IsAxisRectangle(const std::vector<TOutlineVertex>& Outline);

// The routing grid of the current board in board units (0 without a board).
TCoord CurrentRoutingGrid();
