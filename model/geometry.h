// The bottom layer of the geometry kernel: distances, box tests, line, circle and
// arc crossings and arc geometry on reals, with the kernel's tolerances.
#pragma once

#include <cstdint>

// Equality of reals, box and point tests, tangency, angle sweeps (in degrees there).
inline constexpr double ShapeTolerance = 0.001;

struct TRealPoint {
    double X = 0, Y = 0;
};

struct TRealSegment {
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TRealCircle {
    double X = 0, Y = 0, Radius = 0;
};

// The tests assume XMin <= XMax and YMin <= YMax.
struct TRealBox {
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// An origin and a unit direction.
struct TRealRay {
    double X = 0, Y = 0, DX = 0, DY = 0;
};

// An arc running counter-clockwise from StartAngle to EndAngle (degrees); the end
// points are derived by ComputeArcEndPoints.
struct TArcGeometry {
    double CenterX = 0, CenterY = 0, Radius = 0;
    double StartAngle = 0, EndAngle = 0;
    double StartX = 0, StartY = 0, EndX = 0, EndY = 0;
};

// Scalar helpers.
bool RealsEqual(double A, double B);
inline double Square(double A)
{
    return A * A;
}
double Root(double A);
double CosDeg(double Angle);
double SinDeg(double Angle);
double DegreesToRadians(double A);
double RadiansToDegrees(double A);
double MinReal(double A, double B);
double MaxReal(double A, double B);
std::int32_t MinLongint(std::int32_t A, std::int32_t B);
std::int32_t MaxLongint(std::int32_t A, std::int32_t B);
void SwapReals(double& A, double& B);
void ExchangeReals(double& A, double& B);
void SwapLongints(std::int32_t& A, std::int32_t& B);
void SwapIntegers(std::int16_t& A, std::int16_t& B);

// Distances and proximity.
double PointDistance(double X1, double Y1, double X2, double Y2);
double Distance(double X1, double Y1, double X2, double Y2);
double PointSegmentDistance(double PX, double PY, double X1, double Y1, double X2, double Y2);
// Axis-parallel segments answer by their box alone, so their ends count as square.
bool PointNearSegment(double PX, double PY, double X1, double Y1, double X2, double Y2, double D);
// Sound only after the two circles' boxes were found to overlap.
bool CirclesTouch(double AX, double AY, double BX, double BY, double AR, double BR);
// Direction in 0 <= angle < 360 of the vector from (X2, Y2) to (X1, Y1).
double GetLineAngle(double X1, double Y1, double X2, double Y2);

// Boxes.
bool BoxesOverlap(double AX1, double AY1, double AX2, double AY2, double BX1, double BY1, double BX2, double BY2);
bool BoxesOverlapByTolerance(const TRealBox& A, const TRealBox& B);
bool PointInBoxByTolerance(const TRealBox& Box, const TRealPoint& P);
bool IsPointInBox(double PX, double PY, double X1, double Y1, double X2, double Y2);
void NormalizeBox(const TRealSegment& Seg, TRealBox& Box);

// Lines, circles and arcs.
void SegmentDirection(const TRealSegment& Seg, TRealRay& Ray);
void CircleSegmentCrossings(const TRealCircle& Circle, const TRealSegment& Seg, std::int16_t& Count, TRealPoint& P1,
    TRealPoint& P2, bool AsSegment);
void BoxedCircleSegmentCrossings(const TRealCircle& Circle, const TRealSegment& Seg, std::int16_t& Count,
    TRealPoint& P1, TRealPoint& P2, bool AsSegment);
void CirclesCross(const TRealCircle& A, const TRealCircle& B, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count);
void IntersectSegmentsEx(const TRealSegment& A, const TRealSegment& B, bool AsSegments, TRealPoint& P, bool& Found);
void IntersectSegmentsByRef(const TRealSegment& A, const TRealSegment& B, bool AsSegments, TRealPoint& P, bool& Found);
bool IntersectSegments(double AX1, double AY1, double AX2, double AY2, double BX1, double BY1, double BX2, double BY2,
    bool AsSegments, TRealPoint& P);
void PointOnCircle(double CX, double CY, double R, double Angle, double& X, double& Y);
void PointAtAngle(double CX, double CY, double Angle, double R, double& X, double& Y);
// Brings an angle into 0..360 the way the arc routines do (360 stays 360).
double NormalizeArcAngle(double Angle);
int QuadrantOf(double Angle);
void ComputeArcEndPoints(TArcGeometry& Arc);
void GetArcBox(TArcGeometry& Arc, TRealBox& Box);
void ArcBounds(double CX, double CY, double R, double StartAngle, double EndAngle, double& XMin, double& YMin,
    double& XMax, double& YMax);
bool AngleInSweep(double StartAngle, double EndAngle, double Angle);
void ArcsCross(const TArcGeometry& ArcA, const TArcGeometry& ArcB, const TRealBox& BoxA, const TRealBox& BoxB,
    TRealPoint& P1, TRealPoint& P2, std::int16_t& Count);
void ArcSegmentCrossings(
    const TArcGeometry& Arc, const TRealSegment& Seg, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count);
void BoxedArcSegmentCrossings(
    const TArcGeometry& Arc, const TRealSegment& Seg, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count);
