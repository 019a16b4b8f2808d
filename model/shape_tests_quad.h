// Pair tests of the touch kernel in which one shape is a quad: a rotated
// rectangular pad already grown by its clearance, corners in order along the outline.
#pragma once

#include "model/clearance_shape.h"

// The four corners of a quad, sides Q1Q2, Q2Q3, Q3Q4, Q4Q1.
struct TQuadCorners {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;
};

TQuadCorners QuadOfShape(const TClearanceShape& Shape);
// The closed rectangle for a rectangular quad; Widen grows both side lengths.
bool InsideQuad(const TQuadCorners& Q, double PX, double PY, double Widen = 0);
bool SegmentsCross(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4);
bool CircleQuadTouch(const TQuadCorners& Q, double CX, double CY, double CR);
bool SegmentQuadTouch(const TQuadCorners& Q, double SX1, double SY1, double SX2, double SY2, double SR);
bool RectangleQuadTouch(const TQuadCorners& Q, double X1, double Y1, double X2, double Y2);
bool ClearedRectangleQuadTouch(const TQuadCorners& Q, double X1, double Y1, double X2, double Y2, double RC);
bool QuadsTouch(const TQuadCorners& P, const TQuadCorners& Q);
bool ArcQuadTouch(const TClearanceShape& Arc, const TQuadCorners& Q);
