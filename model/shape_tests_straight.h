// Pair tests of the touch kernel for segments, discs, rectangles and cleared
// rectangles. Each assumes the box pre-test of ShapesTouch passed for the whole
// shapes it serves; a cleared rectangle is always tested as its pieces (two
// crossed rectangles and four corner discs).
#pragma once

bool CircleSegmentTouch(double SX1, double SY1, double SX2, double SY2, double CX, double CY, double SR, double CR);
bool CircleRectangleTouch(double X1, double Y1, double X2, double Y2, double CX, double CY, double CR);
bool CircleClearedRectangleTouch(
    double X1, double Y1, double X2, double Y2, double RC, double CX, double CY, double CR);
bool RectangleClearedRectangleTouch(
    double X1, double Y1, double X2, double Y2, double RC, double RX1, double RY1, double RX2, double RY2);
bool SegmentRectangleTouch(
    double X1, double Y1, double X2, double Y2, double SX1, double SY1, double SX2, double SY2, double SR);
bool SegmentClearedRectangleTouch(
    double X1, double Y1, double X2, double Y2, double RC, double SX1, double SY1, double SX2, double SY2, double SR);
bool SegmentsTouch(double AX1, double AY1, double AX2, double AY2, double AR, double BX1, double BY1, double BX2,
    double BY2, double BR);
// P is split into pieces, Q kept whole.
bool ClearedRectanglesTouch(double PX1, double PY1, double PX2, double PY2, double PC, double QX1, double QY1,
    double QX2, double QY2, double QC);
