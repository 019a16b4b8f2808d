// Pair tests of the touch kernel in which one shape is an arc band: the annular
// sector between the inner and outer edge circles, plus two round end caps.
#pragma once

#include "model/clearance_shape.h"
#include "model/geometry.h"

#include <cstdint>

// Arc := the shape's centre, radius and angles, end points computed; Box := the
// arc's box grown by HalfWidth.
void ShapeToArcGeometry(const TClearanceShape& Shape, TRealBox& Box, TArcGeometry& Arc);
bool PointNearArc(const TArcGeometry& Arc, double PX, double PY, double D);
bool PointInArcBand(double PX, double PY, double CX, double CY, double R, double T, double StartAngle, double EndAngle);
bool LineCrossesArcBand(double X1, double Y1, double X2, double Y2, double HalfWidth, const TArcGeometry& Arc);
bool SegmentCrossesCircle(double X1, double Y1, double X2, double Y2, const TRealCircle& Circle);
void OrderedArcSegmentCrossings(
    TArcGeometry Arc, TRealSegment Segment, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count);

bool ArcsTouch(const TClearanceShape& A, const TClearanceShape& B);
bool CircleArcTouch(const TClearanceShape& Arc, double CX, double CY, double CR);
bool SegmentArcTouch(const TClearanceShape& Arc, double SX1, double SY1, double SX2, double SY2, double SR);
bool RectangleArcTouch(const TClearanceShape& Arc, double X1, double Y1, double X2, double Y2);
bool ArcClearedRectangleTouch(const TClearanceShape& Arc, double X1, double Y1, double X2, double Y2, double RC);
