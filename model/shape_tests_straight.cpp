// The straight-edged pair tests: exact-coordinate and range comparisons first,
// distances next, the crossing of centre lines last.
#include "model/shape_tests_straight.h"

#include "model/geometry.h"

#include <cmath>
#include <utility>

namespace {

// Tests pairs made of circles, strokes, rectangles and cleared rectangles. Cheap comparisons come
// first, and several accept on one axis alone: they rely on ShapesTouch having found that the
// bounding boxes overlap, and would report distant shapes as touching if called without that.
// Cleared rectangles are split into two crossed rectangles and four corner discs, which go to the
// simpler tests. Rectangle corners must come ordered, low values first, while strokes may run in
// either direction.
constexpr double Tol = ShapeTolerance;

bool InRange(double V, double Lo, double Hi)
{
    return Lo <= V && V <= Hi;
}

} // namespace

bool CircleSegmentTouch(double SX1, double SY1, double SX2, double SY2, double CX, double CY, double SR, double CR)
{
    // Both radii take the tolerance, so D is the sum of the radii plus twice the tolerance: radii
    // 5 and 10 give a little over 15.
    SR += Tol;
    CR += Tol;
    const double D = SR + CR;
    if ((CX == SX1 && CY == SY1) || (CX == SX2 && CY == SY2))
        return true;
    if (SX1 == SX2) {
        // The range is tried both ways round because a vertical stroke may be drawn upwards or
        // downwards.
        if (std::abs(SX1 - CX) <= D && (InRange(CY, SY1 - Tol, SY2 + Tol) || InRange(CY, SY2 - Tol, SY1 + Tol)))
            return true;
    }
    if (SY1 == SY2) {
        if (std::abs(SY1 - CY) <= D && (InRange(CX, SX1 - Tol, SX2 + Tol) || InRange(CX, SX2 - Tol, SX1 + Tol)))
            return true;
    }
    if (PointDistance(CX, CY, SX1, SY1) <= D || PointDistance(CX, CY, SX2, SY2) <= D)
        return true;
    // Settles slanted strokes, where the closest point may lie between the ends.
    return PointSegmentDistance(CX, CY, SX1, SY1, SX2, SY2) <= D;
}

bool CircleRectangleTouch(double X1, double Y1, double X2, double Y2, double CX, double CY, double CR)
{
    CR += Tol;
    // One axis is enough here: with the boxes overlapping, a centre level with the rectangle in X
    // or Y is within reach of a side.
    if (InRange(CX, X1, X2) || InRange(CY, Y1, Y2))
        return true;
    // The centre is now outside both ranges, so the nearest point of the rectangle is a corner. A
    // circle at (-3, -4) with its corner at (0, 0) is 5 away, and that is compared with the radius
    // plus tolerance.
    return PointDistance(CX, CY, X1, Y1) < CR || PointDistance(CX, CY, X1, Y2) < CR
        || PointDistance(CX, CY, X2, Y2) < CR || PointDistance(CX, CY, X2, Y1) < CR;
}

bool CircleClearedRectangleTouch(double X1, double Y1, double X2, double Y2, double RC, double CX, double CY, double CR)
{
    CR += Tol;
    // Compares with the ungrown rectangle on purpose: level with it the outline is straight, and
    // the box overlap already includes the clearance. Beyond it, the rounding of radius RC about
    // each corner decides.
    if (InRange(CX, X1, X2) || InRange(CY, Y1, Y2))
        return true;
    const double D = RC + CR;
    return PointDistance(CX, CY, X1, Y1) < D || PointDistance(CX, CY, X1, Y2) < D || PointDistance(CX, CY, X2, Y2) < D
        || PointDistance(CX, CY, X2, Y1) < D;
}

bool RectangleClearedRectangleTouch(
    double X1, double Y1, double X2, double Y2, double RC, double RX1, double RY1, double RX2, double RY2)
{
    if (BoxesOverlap(X1 - RC, Y1, X2 + RC, Y2, RX1, RY1, RX2, RY2))
        return true;
    if (BoxesOverlap(X1, Y1 - RC, X2, Y2 + RC, RX1, RY1, RX2, RY2))
        return true;
    // Swaps the roles: each rounded corner becomes a circle of radius RC against the plain
    // rectangle.
    return CircleRectangleTouch(RX1, RY1, RX2, RY2, X1, Y1, RC) || CircleRectangleTouch(RX1, RY1, RX2, RY2, X1, Y2, RC)
        || CircleRectangleTouch(RX1, RY1, RX2, RY2, X2, Y1, RC) || CircleRectangleTouch(RX1, RY1, RX2, RY2, X2, Y2, RC);
}

bool SegmentRectangleTouch(
    double X1, double Y1, double X2, double Y2, double SX1, double SY1, double SX2, double SY2, double SR)
{
    SR += Tol;
    // A horizontal stroke needs only one axis checked, since the box overlap vouches for the
    // other. A stroke passing above or below the rectangle with both ends beyond it goes on to the
    // distance checks.
    if (SY1 == SY2) {
        if (InRange(SX1, X1 - Tol, X2 + Tol) || InRange(SX2, X1 - Tol, X2 + Tol))
            return true;
        if (InRange(SY1, Y1 - Tol, Y2 + Tol))
            return true;
    }
    if (SX1 == SX2) {
        if (InRange(SY1, Y1 - Tol, Y2 + Tol) || InRange(SY2, Y1 - Tol, Y2 + Tol))
            return true;
        if (InRange(SX1, X1, X2))
            return true;
    }
    // Each end is passed as a box of zero size, which makes this a point-in-rectangle test.
    if (BoxesOverlap(SX1, SY1, SX1, SY1, X1, Y1, X2, Y2) || BoxesOverlap(SX2, SY2, SX2, SY2, X1, Y1, X2, Y2))
        return true;
    const double Corners[4][2] = { { X1, Y1 }, { X1, Y2 }, { X2, Y2 }, { X2, Y1 } };
    for (const auto& E : { std::pair { SX1, SY1 }, std::pair { SX2, SY2 } })
        for (const auto& C : Corners)
            if (PointDistance(E.first, E.second, C[0], C[1]) < SR)
                return true;
    const double SideCorners[4][2] = { { X1, Y2 }, { X2, Y1 }, { X1, Y1 }, { X2, Y2 } };
    // Measured from corner to stroke, this finds a stroke that grazes a corner midway along its
    // length, where both ends may be far off.
    for (const auto& C : SideCorners)
        if (PointSegmentDistance(C[0], C[1], SX1, SY1, SX2, SY2) <= SR)
            return true;
    const double Sides[4][4] = { { X1, Y1, X1, Y2 }, { X1, Y1, X2, Y1 }, { X2, Y1, X2, Y2 }, { X2, Y2, X1, Y2 } };
    for (const auto& E : { std::pair { SX1, SY1 }, std::pair { SX2, SY2 } })
        for (const auto& S : Sides)
            if (PointSegmentDistance(E.first, E.second, S[0], S[1], S[2], S[3]) <= SR)
                return true;
    // Needed for a stroke that cuts right through. From (-20, 40) to (120, 60) across a square
    // from 0 to 100, both ends are 20 from the nearest side and no corner is close, yet the centre
    // line crosses two sides.
    const double CrossSides[4][4] = { { X1, Y1, X1, Y2 }, { X1, Y2, X2, Y2 }, { X2, Y1, X2, Y2 }, { X1, Y1, X2, Y1 } };
    TRealPoint P;
    for (const auto& S : CrossSides)
        if (IntersectSegments(SX1, SY1, SX2, SY2, S[0], S[1], S[2], S[3], true, P))
            return true;
    return false;
}

bool SegmentClearedRectangleTouch(
    double X1, double Y1, double X2, double Y2, double RC, double SX1, double SY1, double SX2, double SY2, double SR)
{
    if (SegmentRectangleTouch(X1 - RC, Y1, X2 + RC, Y2, SX1, SY1, SX2, SY2, SR))
        return true;
    if (SegmentRectangleTouch(X1, Y1 - RC, X2, Y2 + RC, SX1, SY1, SX2, SY2, SR))
        return true;
    // The rectangle's corners act as circles of radius RC. The stroke's radius is passed first and
    // the clearance second.
    return CircleSegmentTouch(SX1, SY1, SX2, SY2, X1, Y1, SR, RC)
        || CircleSegmentTouch(SX1, SY1, SX2, SY2, X1, Y2, SR, RC)
        || CircleSegmentTouch(SX1, SY1, SX2, SY2, X2, Y1, SR, RC)
        || CircleSegmentTouch(SX1, SY1, SX2, SY2, X2, Y2, SR, RC);
}

bool ClearedRectanglesTouch(double PX1, double PY1, double PX2, double PY2, double PC, double QX1, double QY1,
    double QX2, double QY2, double QC)
{
    // The first rectangle is broken into pieces and the second kept whole, so each piece meets a
    // cleared rectangle in a test that already handles its rounding.
    if (RectangleClearedRectangleTouch(QX1, QY1, QX2, QY2, QC, PX1 - PC, PY1, PX2 + PC, PY2))
        return true;
    if (RectangleClearedRectangleTouch(QX1, QY1, QX2, QY2, QC, PX1, PY1 - PC, PX2, PY2 + PC))
        return true;
    return CircleClearedRectangleTouch(QX1, QY1, QX2, QY2, QC, PX1, PY1, PC)
        || CircleClearedRectangleTouch(QX1, QY1, QX2, QY2, QC, PX2, PY1, PC)
        || CircleClearedRectangleTouch(QX1, QY1, QX2, QY2, QC, PX2, PY2, PC)
        || CircleClearedRectangleTouch(QX1, QY1, QX2, QY2, QC, PX1, PY2, PC);
}

bool SegmentsTouch(double AX1, double AY1, double AX2, double AY2, double AR, double BX1, double BY1, double BX2,
    double BY2, double BR)
{
    // Left-to-right order is needed by the X range checks and by the crossing test at the end.
    if (AX1 > AX2) {
        std::swap(AX1, AX2);
        std::swap(AY1, AY2);
    }
    if (BX1 > BX2) {
        std::swap(BX1, BX2);
        std::swap(BY1, BY2);
    }
    AR += Tol;
    BR += Tol;
    if ((AX1 == BX1 && AY1 == BY1) || (AX1 == BX2 && AY1 == BY2) || (AX2 == BX1 && AY2 == BY1)
        || (AX2 == BX2 && AY2 == BY2))
        return true;
    const bool AVertical = AX1 == AX2;
    const bool BVertical = BX1 == BX2;
    if (AVertical && BVertical) {
        // On a common line, overlapping boxes mean the strokes or their round ends meet.
        if (AX1 == BX1)
            return true;
        if (InRange(BY1, AY1, AY2) || InRange(BY2, AY1, AY2) || InRange(AY1, BY1, BY2) || InRange(AY2, BY1, BY2))
            return true;
    }
    // The X values are already ordered, so they can serve directly as range limits.
    if (AY1 == AY2 && BY1 == BY2) {
        if (AY1 == BY1)
            return true;
        if (InRange(BX1, AX1, AX2) || InRange(BX2, AX1, AX2) || InRange(AX1, BX1, BX2) || InRange(AX2, BX1, BX2))
            return true;
    }
    // Ordering by X leaves a vertical stroke as drawn, so its Y values are ordered here for the
    // checks below.
    if (AVertical && AY1 > AY2)
        std::swap(AY1, AY2);
    if (BVertical && BY1 > BY2)
        std::swap(BY1, BY2);
    if (BVertical && AY1 == AY2) {
        // For a vertical and a horizontal stroke, either one lying within the other's range is
        // enough once the boxes overlap. Otherwise the nearest points are two ends, which the
        // distances below measure.
        if (InRange(BX1, AX1, AX2) || InRange(AY1, BY1, BY2))
            return true;
    }
    if (AVertical && BY1 == BY2) {
        if (InRange(AX1, BX1, BX2) || InRange(BY1, AY1, AY2))
            return true;
    }
    const double D = AR + BR;
    if (PointDistance(BX1, BY1, AX1, AY1) <= D || PointDistance(BX1, BY1, AX2, AY2) <= D
        || PointDistance(BX2, BY2, AX1, AY1) <= D || PointDistance(BX2, BY2, AX2, AY2) <= D)
        return true;
    // Unless two centre lines cross, their closest approach involves an end of one of them, so
    // four end-to-stroke distances cover everything but a crossing.
    if (PointSegmentDistance(BX1, BY1, AX1, AY1, AX2, AY2) <= D
        || PointSegmentDistance(BX2, BY2, AX1, AY1, AX2, AY2) <= D
        || PointSegmentDistance(AX1, AY1, BX1, BY1, BX2, BY2) <= D
        || PointSegmentDistance(AX2, AY2, BX1, BY1, BX2, BY2) <= D)
        return true;
    if (!AVertical && !BVertical) {
        const double MA = (AY2 - AY1) / (AX2 - AX1);
        const double MB = (BY2 - BY1) / (BX2 - BX1);
        // Parallel strokes cannot cross at a single point, and the distances have already found
        // them too far apart. This also keeps the division below from a zero divisor.
        if (MA == MB)
            return false;
        // X is where the two lines meet. For A from (0, 0) to (100, 100) and B from (0, 80) to
        // (100, -20), the slopes are 1 and -1 and X is 80 / 2 = 40, inside both ranges, so the
        // strokes cross.
        const double X = ((BY1 - AY1) - MB * BX1 + MA * AX1) / (MA - MB);
        return BX1 <= X + Tol && BX2 >= X - Tol && AX1 <= X + Tol && AX2 >= X - Tol;
    }
    if (AVertical && !BVertical) {
        const double MB = (BY2 - BY1) / (BX2 - BX1);
        // Y is the height of B's line at A's X. With A at X = 50 and B from (0, 20) to (100, 60),
        // the slope is 0.4 and Y is 40. It must be computed before the swap below, which orders B
        // by Y for the range check.
        const double Y = MB * (AX1 - BX1) + BY1;
        if (BY1 > BY2) {
            std::swap(BX1, BX2);
            std::swap(BY1, BY2);
        }
        return AY1 <= Y + Tol && AY2 + Tol >= Y && BY1 <= Y + Tol && BY2 + Tol >= Y;
    }
    // The same test with the roles exchanged; B's Y values were ordered earlier, while A's are
    // ordered only after Y is known.
    if (BVertical && !AVertical) {
        const double MA = (AY2 - AY1) / (AX2 - AX1);
        const double Y = MA * (BX1 - AX1) + AY1;
        if (AY1 > AY2) {
            std::swap(AX1, AX2);
            std::swap(AY1, AY2);
        }
        return BY1 <= Y + Tol && BY2 + Tol >= Y && AY1 <= Y + Tol && AY2 + Tol >= Y;
    }
    // Two vertical strokes end here, with every distance between them already found too large.
    return false;
}
