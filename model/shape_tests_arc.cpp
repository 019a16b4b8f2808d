// The arc-band pair tests: edge-circle crossings, points inside the band, end caps.
#include "model/shape_tests_arc.h"

#include <cmath>
#include <utility>

namespace {

// Tests an arc band against each other kind by reducing the pair to a few questions: does an
// outline cross the inner or outer edge circle within the sweep, is a point inside the band, is
// something close to an end cap. Crossings alone miss a shape lying wholly inside the other, so
// each test pairs them with point or distance checks. ArcsTouch also serves discs, which
// CircleArcTouch recasts as full-turn bands, and the segment and cleared-rectangle tests are built
// from the disc and rectangle tests.
constexpr double Tol = ShapeTolerance;

// An arc shape keeps its angles in X2 and Y2, not a second point. Radius is that of the centre
// line, so the band reaches HalfWidth to either side of it.
TArcGeometry ArcOf(const TClearanceShape& Shape)
{
    TArcGeometry Arc;
    Arc.CenterX = Shape.X1;
    Arc.CenterY = Shape.Y1;
    Arc.Radius = Shape.Radius;
    Arc.StartAngle = Shape.X2;
    Arc.EndAngle = Shape.Y2;
    ComputeArcEndPoints(Arc);
    return Arc;
}

// Crossings of a side with the edge circle of the given radius, within the sweep.
bool SideCrossesEdge(TArcGeometry Arc, double Radius, double X1, double Y1, double X2, double Y2)
{
    // Arc is a copy, so the caller's centre-line radius stays as it was.
    Arc.Radius = Radius;
    TRealPoint P1, P2;
    std::int16_t Count = 0;
    ArcSegmentCrossings(Arc, TRealSegment { X1, Y1, X2, Y2 }, P1, P2, Count);
    return Count > 0;
}

} // namespace

void ShapeToArcGeometry(const TClearanceShape& Shape, TRealBox& Box, TArcGeometry& Arc)
{
    Arc = ArcOf(Shape);
    GetArcBox(Arc, Box);
    Box.XMin -= Shape.HalfWidth;
    Box.YMin -= Shape.HalfWidth;
    Box.XMax += Shape.HalfWidth;
    Box.YMax += Shape.HalfWidth;
}

// Projects the point radially onto the centre line and measures the gap. With radius 100 and a
// point 107 from the centre, 7 is compared with D plus the tolerance. A direction outside the
// sweep gives false however close an end point is, so callers test the ends separately.
bool PointNearArc(const TArcGeometry& Arc, double PX, double PY, double D)
{
    D += Tol;
    const double Direction = GetLineAngle(PX, PY, Arc.CenterX, Arc.CenterY);
    if (!AngleInSweep(Arc.StartAngle, Arc.EndAngle, Direction))
        return false;
    double X = 0, Y = 0;
    PointAtAngle(Arc.CenterX, Arc.CenterY, Direction, Arc.Radius, X, Y);
    return PointDistance(PX, PY, X, Y) <= D;
}

bool PointInArcBand(double PX, double PY, double CX, double CY, double R, double T, double StartAngle, double EndAngle)
{
    T += Tol;
    const double D = PointDistance(PX, PY, CX, CY);
    // Both limits are inclusive: R = 100 and T = 10 accept distances from 90 to 110, widened by
    // the tolerance. The round caps beyond the sweep are not covered.
    return R - T <= D && D <= R + T && AngleInSweep(StartAngle, EndAngle, GetLineAngle(PX, PY, CX, CY));
}

// A line lying wholly between the two edge circles crosses neither and gives false; callers find
// that case by testing a corner or an end.
bool LineCrossesArcBand(double X1, double Y1, double X2, double Y2, double HalfWidth, const TArcGeometry& Arc)
{
    return SideCrossesEdge(Arc, Arc.Radius - HalfWidth, X1, Y1, X2, Y2)
        || SideCrossesEdge(Arc, Arc.Radius + HalfWidth, X1, Y1, X2, Y2);
}

bool SegmentCrossesCircle(double X1, double Y1, double X2, double Y2, const TRealCircle& Circle)
{
    TRealPoint P1, P2;
    std::int16_t Count = 0;
    CircleSegmentCrossings(Circle, TRealSegment { X1, Y1, X2, Y2 }, Count, P1, P2, true);
    return Count > 0;
}

void OrderedArcSegmentCrossings(
    TArcGeometry Arc, TRealSegment Segment, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count)
{
    // Puts the left end first. A vertical segment keeps its direction, as its X values are equal.
    if (Segment.X1 > Segment.X2) {
        std::swap(Segment.X1, Segment.X2);
        std::swap(Segment.Y1, Segment.Y2);
    }
    ArcSegmentCrossings(Arc, Segment, P1, P2, Count);
}

bool ArcsTouch(const TClearanceShape& A, const TClearanceShape& B)
{
    TArcGeometry GA, GB;
    TRealBox BoxA, BoxB;
    ShapeToArcGeometry(A, BoxA, GA);
    ShapeToArcGeometry(B, BoxB, GB);
    if (!BoxesOverlapByTolerance(BoxA, BoxB))
        return false;
    // A shared end point settles the answer without any distance; the test after it covers caps
    // that merely come close.
    if ((GB.EndX == GA.EndX && GB.EndY == GA.EndY) || (GB.StartX == GA.StartX && GB.StartY == GA.StartY)
        || (GB.EndX == GA.StartX && GB.EndY == GA.StartY) || (GB.StartX == GA.EndX && GB.StartY == GA.EndY))
        return true;
    const double D = A.HalfWidth + B.HalfWidth + Tol;
    if (PointDistance(GA.EndX, GA.EndY, GB.EndX, GB.EndY) <= D
        || PointDistance(GA.StartX, GA.StartY, GB.StartX, GB.StartY) <= D
        || PointDistance(GA.StartX, GA.StartY, GB.EndX, GB.EndY) <= D
        || PointDistance(GA.EndX, GA.EndY, GB.StartX, GB.StartY) <= D)
        return true;
    // Each edge circle of one band is tried against each of the other: radius 100 with half-width
    // 10 gives edges at 90 and 110.
    const double Pairs[4][2]
        = { { A.Radius - A.HalfWidth, B.Radius - B.HalfWidth }, { A.Radius + A.HalfWidth, B.Radius - B.HalfWidth },
              { A.Radius - A.HalfWidth, B.Radius + B.HalfWidth }, { A.Radius + A.HalfWidth, B.Radius + B.HalfWidth } };
    for (const auto& Pair : Pairs) {
        TArcGeometry EA = GA, EB = GB;
        EA.Radius = Pair[0];
        EB.Radius = Pair[1];
        TRealPoint P1, P2;
        std::int16_t Count = 0;
        ArcsCross(EA, EB, BoxA, BoxB, P1, P2, Count);
        if (Count > 0)
            return true;
    }
    // With no edges crossing, one band may still lie inside the other or reach it with a cap, so
    // each end point is measured against the other centre line.
    return PointNearArc(GA, GB.StartX, GB.StartY, D) || PointNearArc(GA, GB.EndX, GB.EndY, D)
        || PointNearArc(GB, GA.StartX, GA.StartY, D) || PointNearArc(GB, GA.EndX, GA.EndY, D);
}

bool CircleArcTouch(const TClearanceShape& Arc, double CX, double CY, double CR)
{
    // The disc as a full-turn band that covers exactly the disc.
    TClearanceShape Disc = Arc;
    // CR = 20 gives a centre line of radius 10 and a half-width of 10, so the band runs from 0 to
    // 20. The box fields copied from Arc do no harm, because ArcsTouch computes its boxes afresh.
    Disc.X1 = CX;
    Disc.Y1 = CY;
    Disc.X2 = 0;
    Disc.Y2 = 360;
    Disc.Radius = CR / 2;
    Disc.HalfWidth = CR / 2;
    return ArcsTouch(Arc, Disc);
}

bool SegmentArcTouch(const TClearanceShape& Arc, double SX1, double SY1, double SX2, double SY2, double SR)
{
    // The stroke's round ends are tested as discs, which leaves only its straight body for the
    // steps below.
    if (CircleArcTouch(Arc, SX1, SY1, SR) || CircleArcTouch(Arc, SX2, SY2, SR))
        return true;
    if (SX1 > SX2) {
        std::swap(SX1, SX2);
        std::swap(SY1, SY2);
    }
    // The body rectangle needs its Y values ordered: a stroke drawn downwards would
    // otherwise give an inverted rectangle that nothing touches.
    if (SX1 == SX2)
        return RectangleArcTouch(Arc, SX1 - SR, MinReal(SY1, SY2), SX2 + SR, MaxReal(SY1, SY2));
    if (SY1 == SY2)
        return RectangleArcTouch(Arc, SX1, SY1 - SR, SX2, SY2 + SR);
    const TArcGeometry G = ArcOf(Arc);
    const double L = PointDistance(SX1, SY1, SX2, SY2);
    // (OX, OY) moves the centre line sideways by SR to give the two long edges. From (0, 0) to
    // (30, 40) with SR = 5, L is 50, OX is 4 and OY is 3, so one edge starts at (-4, 3) and the
    // other at (4, -3). L cannot be zero here, as equal X values have returned above.
    const double OX = SR * (SY2 - SY1) / L;
    const double OY = SR * (SX2 - SX1) / L;
    if (LineCrossesArcBand(SX1 - OX, SY1 + OY, SX2 - OX, SY2 + OY, Arc.HalfWidth, G)
        || LineCrossesArcBand(SX1 + OX, SY1 - OY, SX2 + OX, SY2 - OY, Arc.HalfWidth, G))
        return true;
    return PointNearSegment(G.StartX, G.StartY, SX1, SY1, SX2, SY2, Arc.HalfWidth + SR)
        || PointNearSegment(G.EndX, G.EndY, SX1, SY1, SX2, SY2, Arc.HalfWidth + SR);
}

bool RectangleArcTouch(const TClearanceShape& Arc, double X1, double Y1, double X2, double Y2)
{
    // An arc wholly inside the rectangle crosses no side, so its stored box is compared first.
    // That box must be filled in, and X1 <= X2 and Y1 <= Y2 must hold.
    if (Arc.XMin + Tol >= X1 && Arc.YMin + Tol >= Y1 && Arc.XMax - Tol <= X2 && Arc.YMax - Tol <= Y2)
        return true;
    const TArcGeometry G = ArcOf(Arc);
    const double H = Arc.HalfWidth;
    const double Corners[4][2] = { { X1, Y1 }, { X1, Y2 }, { X2, Y1 }, { X2, Y2 } };
    for (const auto& C : Corners)
        if (PointInArcBand(C[0], C[1], G.CenterX, G.CenterY, G.Radius, H, G.StartAngle, G.EndAngle))
            return true;
    const double Sides[4][4] = { { X1, Y1, X1, Y2 }, { X2, Y1, X2, Y2 }, { X1, Y1, X2, Y1 }, { X1, Y2, X2, Y2 } };
    for (const auto& S : Sides)
        if (LineCrossesArcBand(S[0], S[1], S[2], S[3], H, G))
            return true;
    for (const auto& S : Sides)
        if (SegmentCrossesCircle(S[0], S[1], S[2], S[3], TRealCircle { G.EndX, G.EndY, H }))
            return true;
    for (const auto& S : Sides)
        if (SegmentCrossesCircle(S[0], S[1], S[2], S[3], TRealCircle { G.StartX, G.StartY, H }))
            return true;
    // A rectangle small enough to lie inside an end cap crosses nothing. One corner then speaks
    // for all four.
    return PointDistance(X1, Y1, G.EndX, G.EndY) <= H + Tol || PointDistance(X1, Y1, G.StartX, G.StartY) <= H + Tol;
}

bool ArcClearedRectangleTouch(const TClearanceShape& Arc, double X1, double Y1, double X2, double Y2, double RC)
{
    // The rounded outline is covered by two crossed rectangles, each grown along one axis, and a
    // disc of radius RC at each corner.
    return RectangleArcTouch(Arc, X1 - RC, Y1, X2 + RC, Y2) || RectangleArcTouch(Arc, X1, Y1 - RC, X2, Y2 + RC)
        || CircleArcTouch(Arc, X1, Y1, RC) || CircleArcTouch(Arc, X1, Y2, RC) || CircleArcTouch(Arc, X2, Y1, RC)
        || CircleArcTouch(Arc, X2, Y2, RC);
}
