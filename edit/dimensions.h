// Dimensions and coordinate marks drawn onto the board out of free tracks and a free string on the
// current layer: the measurement between two picked points, and a point's coordinates against the
// board's relative origin.
#pragma once

#include "model/primitives.h"

#include <string>

// The two measure points; the XOR painter of the measuring line reads them.
extern TCoord MeasureX1, MeasureY1, MeasureX2, MeasureY2;

// (X, Y) turned by Angle radians, each result rounded, both from the old values.
void RotateVector(TCoord& X, TCoord& Y, double Angle);
// The direction of (DX, DY) in [0, 2 pi); DX must not be 0.
double VectorAngle(double DX, double DY);

// A free string of the text (first 80 characters) at (X, Y), inserted with its extent; nil when it
// could not be made.
TStringPrim* AddDimensionText(TCoord X, TCoord Y, const std::string& Text);

// The end-point phase and the drawing of one dimension from the board cursor.
void PlaceDimension();
// The cross and the coordinate text at (X, Y).
void PlaceCoordinateMark(TCoord X, TCoord Y);

void PlaceDimensionCommand(); // 7
void PlaceCoordinateCommand(); // 230
void RegisterDimensionCommands();
