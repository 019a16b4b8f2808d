// The touch kernel's entry points: whether two clearance shapes touch, and whether
// a board point lies on one.
#pragma once

#include "model/clearance_shape.h"

// True when the two grown shapes overlap or come within ShapeTolerance. The answer
// does not depend on the argument order.
bool ShapesTouch(TClearanceShape Shape1, TClearanceShape Shape2);
// The point, taken as a square two units wide, touches the shape.
bool IsPointOnShape(TClearanceShape Shape, double X, double Y);
void SwapShapes(TClearanceShape& A, TClearanceShape& B);
