// The geometry kernel's real-valued primitives.
#include "model/geometry.h"

#include <cmath>
#include <utility>

namespace {

// Pi / 180 and its inverse 180 / pi, so every conversion here is a single multiplication.
// CosDeg(90) therefore gives a tiny non-zero value, not 0, which is why PointOnCircle handles the
// four axis directions apart.
constexpr double DegToRad = 0.017453292519943295;
constexpr double RadToDeg = 57.29577951308232;
// Segment parameters of IntersectSegmentsEx: exclusive lower, inclusive upper bound.
constexpr double LineParameterMargin = 0.00001;

} // namespace

// The comparison is strict: two values exactly ShapeTolerance apart count as different.
bool RealsEqual(double A, double B)
{
    return std::fabs(A - B) < ShapeTolerance;
}

double Root(double A)
{
    return std::sqrt(A);
}

double CosDeg(double Angle)
{
    return std::cos(Angle * DegToRad);
}

double SinDeg(double Angle)
{
    return std::sin(Angle * DegToRad);
}

double DegreesToRadians(double A)
{
    return A * DegToRad;
}

double RadiansToDegrees(double A)
{
    return A * RadToDeg;
}

double MinReal(double A, double B)
{
    // A comparison with a NaN is false, so A comes back when either value is a NaN. MaxReal
    // behaves the same way.
    return B <= A ? B : A;
}

double MaxReal(double A, double B)
{
    return B >= A ? B : A;
}

std::int32_t MinLongint(std::int32_t A, std::int32_t B)
{
    return A < B ? A : B;
}

std::int32_t MaxLongint(std::int32_t A, std::int32_t B)
{
    return A > B ? A : B;
}

void SwapReals(double& A, double& B)
{
    std::swap(A, B);
}

void ExchangeReals(double& A, double& B)
{
    std::swap(A, B);
}

void SwapLongints(std::int32_t& A, std::int32_t& B)
{
    std::swap(A, B);
}

void SwapIntegers(std::int16_t& A, std::int16_t& B)
{
    std::swap(A, B);
}

double PointDistance(double X1, double Y1, double X2, double Y2)
{
    return std::sqrt((X2 - X1) * (X2 - X1) + (Y2 - Y1) * (Y2 - Y1));
}

double Distance(double X1, double Y1, double X2, double Y2)
{
    return Root(Square(X2 - X1) + Square(Y2 - Y1));
}

// Distance to the nearest point of the segment, not of the endless line through it. The
// coordinates are passed by value, so the swaps below do not reach the caller.
double PointSegmentDistance(double PX, double PY, double X1, double Y1, double X2, double Y2)
{
    // A vertical segment has no slope, so it must be handled before the division further down. A
    // segment of zero length also ends here and gives the plain distance to its one point.
    if (X1 == X2) {
        if (Y1 > Y2)
            std::swap(Y1, Y2);
        if (Y1 <= PY && PY <= Y2)
            return std::fabs(PX - X1);
        if (PY > Y2)
            return PointDistance(PX, PY, X2, Y2);
        return PointDistance(PX, PY, X1, Y1);
    }
    if (Y1 == Y2) {
        if (X1 > X2)
            std::swap(X1, X2);
        if (X1 <= PX && PX <= X2)
            return std::fabs(PY - Y1);
        if (PX > X2)
            return PointDistance(PX, PY, X2, Y2);
        return PointDistance(PX, PY, X1, Y1);
    }
    // Ends are put in order of X, moving Y along with them, so that X1 and X2 can serve as the
    // lower and upper limits of XF.
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const double M = (Y2 - Y1) / (X2 - X1);
    // XF is the X of the foot of the perpendicular from the point to the line. For the point (4,
    // 0) and the segment (0, 0)-(4, 4), M is 1 and XF is 4 / 2 = 2, which lies within 0 to 4, so
    // the result is 4 / sqrt(2), about 2.83.
    const double XF = (PX + M * PY + M * M * X1 - M * Y1) / (M * M + 1);
    if (XF < X1)
        return PointDistance(PX, PY, X1, Y1);
    if (XF > X2)
        return PointDistance(PX, PY, X2, Y2);
    return std::fabs(M * PX - PY - M * X1 + Y1) / std::sqrt(M * M + 1);
}

bool PointNearSegment(double PX, double PY, double X1, double Y1, double X2, double Y2, double D)
{
    D += ShapeTolerance;
    // A cheap rejection by the segment's box grown by D on each side, which spares most distant
    // points the division and square root of PointSegmentDistance.
    if (PX < MinReal(X1, X2) - D || PY < MinReal(Y1, Y2) - D || PX > MaxReal(X1, X2) + D || PY > MaxReal(Y1, Y2) + D)
        return false;
    // For a horizontal or vertical segment the grown box is the whole answer, so its ends are
    // square: a point diagonally off an end passes when both offsets are within D. Slanted
    // segments get round ends from the true distance.
    if (X1 == X2 || Y1 == Y2)
        return true;
    return PointSegmentDistance(PX, PY, X1, Y1, X2, Y2) <= D;
}

bool CirclesTouch(double AX, double AY, double BX, double BY, double AR, double BR)
{
    if (AX == BX || AY == BY)
        return true;
    return PointDistance(AX, AY, BX, BY) < AR + BR + ShapeTolerance;
}

// Direction in degrees from the second point to the first, counted from the +X axis towards +Y.
// The order of arguments matters: callers pass the point on the circle first and the centre
// second.
double GetLineAngle(double X1, double Y1, double X2, double Y2)
{
    const double DX = X1 - X2;
    const double DY = Y1 - Y2;
    // Without this the division below would be by zero. Two equal points also land here and give
    // 270.
    if (DX == 0)
        return DY > 0 ? 90.0 : 270.0;
    // A is the acute angle to the X axis, and the signs of DX and DY then place it in its
    // quadrant. For (-1, 1) seen from (0, 0), A is 45 and the result is 180 - 45 = 135.
    const double A = std::fabs(std::atan(DY / DX)) * RadToDeg;
    if (DX < 0)
        return DY < 0 ? 180.0 + A : 180.0 - A;
    return DY < 0 ? 360.0 - A : A;
}

// Boxes that only touch, or are apart by no more than ShapeTolerance, count as overlapping. Each
// box must have its lower corner first.
bool BoxesOverlap(double AX1, double AY1, double AX2, double AY2, double BX1, double BY1, double BX2, double BY2)
{
    return BX1 - ShapeTolerance <= AX2 && AX1 - ShapeTolerance <= BX2 && BY1 - ShapeTolerance <= AY2
        && AY1 - ShapeTolerance <= BY2;
}

// Stricter than BoxesOverlap: the boxes must share at least ShapeTolerance in both directions, so
// boxes that merely touch are refused.
bool BoxesOverlapByTolerance(const TRealBox& A, const TRealBox& B)
{
    return B.XMin + ShapeTolerance <= A.XMax && A.XMin + ShapeTolerance <= B.XMax && B.YMin + ShapeTolerance <= A.YMax
        && A.YMin + ShapeTolerance <= B.YMax;
}

bool PointInBoxByTolerance(const TRealBox& Box, const TRealPoint& P)
{
    return Box.XMin <= P.X + ShapeTolerance && Box.XMax >= P.X - ShapeTolerance && Box.YMin <= P.Y + ShapeTolerance
        && Box.YMax >= P.Y - ShapeTolerance;
}

// Accepts the corners in either order, unlike PointInBoxByTolerance, which needs the minimum and
// maximum in place.
bool IsPointInBox(double PX, double PY, double X1, double Y1, double X2, double Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    return PointInBoxByTolerance(TRealBox { X1, Y1, X2, Y2 }, TRealPoint { PX, PY });
}

void NormalizeBox(const TRealSegment& Seg, TRealBox& Box)
{
    Box.XMin = MinReal(Seg.X1, Seg.X2);
    Box.YMin = MinReal(Seg.Y1, Seg.Y2);
    Box.XMax = MaxReal(Seg.X1, Seg.X2);
    Box.YMax = MaxReal(Seg.Y1, Seg.Y2);
}

// The unit vector points from the second end back to the first, while the ray starts at the first
// end, so points inside the segment have negative parameters along it. The segment must not have
// zero length, since Length is a divisor.
void SegmentDirection(const TRealSegment& Seg, TRealRay& Ray)
{
    const double Length = PointDistance(Seg.X1, Seg.Y1, Seg.X2, Seg.Y2);
    Ray.X = Seg.X1;
    Ray.Y = Seg.Y1;
    Ray.DX = (Seg.X1 - Seg.X2) / Length;
    Ray.DY = (Seg.Y1 - Seg.Y2) / Length;
}

namespace {

// The shared body of the two crossing routines; BoxOnly keeps points by the
// segment's box alone.
void CircleSegmentCrossingsImpl(const TRealCircle& Circle, const TRealSegment& Seg, std::int16_t& Count, TRealPoint& P1,
    TRealPoint& P2, bool AsSegment, bool BoxOnly)
{
    Count = 0;
    // A segment of zero length has no direction, so it reports no crossing, even when its point
    // lies on the circle.
    if (Seg.X1 == Seg.X2 && Seg.Y1 == Seg.Y2)
        return;
    // Ends lying on the circle are found first and keep their exact coordinates. Two such ends are
    // the full answer; a single one stands only if the line misses the circle by rounding (Disc
    // below 0), as otherwise the points computed below replace it.
    if (RealsEqual(PointDistance(Circle.X, Circle.Y, Seg.X1, Seg.Y1), Circle.Radius)) {
        Count = 1;
        P1 = { Seg.X1, Seg.Y1 };
    }
    if (RealsEqual(PointDistance(Circle.X, Circle.Y, Seg.X2, Seg.Y2), Circle.Radius)) {
        ++Count;
        if (Count == 1)
            P1 = { Seg.X2, Seg.Y2 };
        else
            P2 = { Seg.X2, Seg.Y2 };
    }
    if (Count == 2)
        return;
    TRealRay Ray;
    SegmentDirection(Seg, Ray);
    // D is the signed distance of the centre from the line and T the position of the
    // perpendicular's foot along the ray. For radius 5 at (0, 0) and the segment (-10, 3)-(10, 3),
    // D is 3, Disc is 16 and T is -10, so the crossings are at parameters -14 and -6: P1 is (4, 3)
    // and P2 is (-4, 3).
    const double D = Ray.DX * (Circle.Y - Ray.Y) - Ray.DY * (Circle.X - Ray.X);
    const double Disc = Circle.Radius * Circle.Radius - D * D;
    if (Disc < 0)
        return;
    const double T = Ray.DX * (Circle.X - Ray.X) + Ray.DY * (Circle.Y - Ray.Y);
    if (RealsEqual(Disc, 0)) {
        P1 = { Ray.X + T * Ray.DX, Ray.Y + T * Ray.DY };
        Count = 1;
    } else {
        const double S = std::sqrt(Disc);
        P1 = { Ray.X + (T - S) * Ray.DX, Ray.Y + (T - S) * Ray.DY };
        P2 = { Ray.X + (T + S) * Ray.DX, Ray.Y + (T + S) * Ray.DY };
        Count = 2;
    }
    if (!AsSegment)
        return;
    TRealBox Box;
    NormalizeBox(Seg, Box);
    // The points already lie on the line, so being inside the segment's box is enough to place
    // them on the segment. Unless BoxOnly is set, a point that rounding has pushed outside the
    // circle by more than ShapeTolerance is dropped too.
    auto keep = [&](const TRealPoint& P) {
        if (!PointInBoxByTolerance(Box, P))
            return false;
        return BoxOnly || PointDistance(P.X, P.Y, Circle.X, Circle.Y) <= Circle.Radius + ShapeTolerance;
    };
    const bool Keep1 = keep(P1);
    const bool Keep2 = Count == 2 && keep(P2);
    if (Keep1 && Keep2)
        Count = 2;
    else if (Keep1)
        Count = 1;
    else if (Keep2) {
        // A lone survivor moves to P1, so that callers can read the first Count points in order.
        P1 = P2;
        Count = 1;
    } else
        Count = 0;
}

} // namespace

void CircleSegmentCrossings(const TRealCircle& Circle, const TRealSegment& Seg, std::int16_t& Count, TRealPoint& P1,
    TRealPoint& P2, bool AsSegment)
{
    CircleSegmentCrossingsImpl(Circle, Seg, Count, P1, P2, AsSegment, false);
}

void BoxedCircleSegmentCrossings(const TRealCircle& Circle, const TRealSegment& Seg, std::int16_t& Count,
    TRealPoint& P1, TRealPoint& P2, bool AsSegment)
{
    CircleSegmentCrossingsImpl(Circle, Seg, Count, P1, P2, AsSegment, true);
}

// Count is 0 for circles that are apart, nested or share a centre, 1 when they touch and 2 when
// they cross. P1 and P2 are written only as far as Count goes.
void CirclesCross(const TRealCircle& A, const TRealCircle& B, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count)
{
    Count = 0;
    const double DX = A.X - B.X;
    const double DY = A.Y - B.Y;
    const double D2 = DX * DX + DY * DY;
    if (D2 == 0)
        return;
    const double RA2 = A.Radius * A.Radius;
    const double RB2 = B.Radius * B.Radius;
    // Q is 16 times the squared area of the triangle formed by the centres and a crossing point;
    // it is negative when no such triangle exists and near 0 when the circles touch.
    const double Q = 2 * (RA2 + RB2) * D2 - D2 * D2 - (RB2 - RA2) * (RB2 - RA2);
    if (Q + ShapeTolerance < 0)
        return;
    // F is the fraction of the way from A's centre to B's at which the common chord cuts the line
    // of centres. With radius 5 at (0, 0) and (6, 0), Q is 2304, F is 0.5 and M is (3, 0); K is 48
    // / 72, giving (3, -4) and (3, 4).
    const double F = 0.5 - (RB2 - RA2) / (2 * D2);
    const TRealPoint M { A.X + F * (B.X - A.X), A.Y + F * (B.Y - A.Y) };
    if (Q <= ShapeTolerance) {
        Count = 1;
        P1 = M;
        return;
    }
    Count = 2;
    const double K = std::sqrt(Q) / (2 * D2);
    P1 = { M.X - DY * K, M.Y + DX * K };
    P2 = { M.X + DY * K, M.Y - DX * K };
}

// P is written only when Found comes out true. With AsSegments false the two are treated as
// endless lines once the end tests have failed.
void IntersectSegmentsEx(const TRealSegment& A, const TRealSegment& B, bool AsSegments, TRealPoint& P, bool& Found)
{
    Found = true;
    // Ends lying on the other segment are tested first, so such a meeting returns the end's own
    // coordinates. This also settles overlapping segments on one line, which the parallel test
    // below would report as not meeting. The first match wins, in the order A's ends, then B's.
    if (PointSegmentDistance(A.X1, A.Y1, B.X1, B.Y1, B.X2, B.Y2) <= ShapeTolerance) {
        P = { A.X1, A.Y1 };
        return;
    }
    if (PointSegmentDistance(A.X2, A.Y2, B.X1, B.Y1, B.X2, B.Y2) <= ShapeTolerance) {
        P = { A.X2, A.Y2 };
        return;
    }
    if (PointSegmentDistance(B.X1, B.Y1, A.X1, A.Y1, A.X2, A.Y2) <= ShapeTolerance) {
        P = { B.X1, B.Y1 };
        return;
    }
    if (PointSegmentDistance(B.X2, B.Y2, A.X1, A.Y1, A.X2, A.Y2) <= ShapeTolerance) {
        P = { B.X2, B.Y2 };
        return;
    }
    const double AX = A.X2 - A.X1, AY = A.Y2 - A.Y1;
    const double BX = B.X2 - B.X1, BY = B.Y2 - B.Y1;
    const double EX = A.X1 - B.X1, EY = A.Y1 - B.Y1;
    const double Den = AX * BY - AY * BX;
    if (Den == 0) {
        Found = false;
        return;
    }
    // S is the position along B and T the position along A, each 0 at the first end and 1 at the
    // second. For (0, 0)-(4, 4) and (0, 4)-(4, 0), Den is -32 and both come to 0.5, so P is (2,
    // 2).
    const double S = (AX * EY - AY * EX) / Den;
    const double T = (BX * EY - BY * EX) / Den;
    if (AsSegments
        && !(-LineParameterMargin < S && S <= 1 + LineParameterMargin && -LineParameterMargin < T
            && T <= 1 + LineParameterMargin)) {
        Found = false;
        return;
    }
    P = { B.X1 + S * BX, B.Y1 + S * BY };
}

void IntersectSegmentsByRef(const TRealSegment& A, const TRealSegment& B, bool AsSegments, TRealPoint& P, bool& Found)
{
    IntersectSegmentsEx(A, B, AsSegments, P, Found);
}

bool IntersectSegments(double AX1, double AY1, double AX2, double AY2, double BX1, double BY1, double BX2, double BY2,
    bool AsSegments, TRealPoint& P)
{
    bool Found = false;
    IntersectSegmentsEx(TRealSegment { AX1, AY1, AX2, AY2 }, TRealSegment { BX1, BY1, BX2, BY2 }, AsSegments, P, Found);
    return Found;
}

// The result runs from 0 to 360 with both ends possible: 360 is not folded to 0, which lets an arc
// from 0 to 360 mean a full circle. For example, -90 gives 270 and 450 gives 90.
double NormalizeArcAngle(double Angle)
{
    // Whole turns come off in one exact step, so that a huge angle cannot keep the
    // loops below turning; a non-finite one has no direction and counts as 0.
    if (!std::isfinite(Angle))
        return 0;
    if (Angle > 720 || Angle < -720)
        Angle = std::fmod(Angle, 360.0);
    while (Angle > 360)
        Angle -= 360;
    while (Angle < 0)
        Angle += 360;
    return Angle;
}

void PointOnCircle(double CX, double CY, double R, double Angle, double& X, double& Y)
{
    Angle = NormalizeArcAngle(Angle);
    if (Angle == 360)
        Angle = 0;
    // The axis directions are computed without sine and cosine, so these points share a coordinate
    // exactly with the centre.
    if (Angle == 0) {
        X = CX + R;
        Y = CY;
    } else if (Angle == 90) {
        X = CX;
        Y = CY + R;
    } else if (Angle == 180) {
        X = CX - R;
        Y = CY;
    } else if (Angle == 270) {
        X = CX;
        Y = CY - R;
    } else {
        X = CX + R * CosDeg(Angle);
        Y = CY + R * SinDeg(Angle);
    }
}

void PointAtAngle(double CX, double CY, double Angle, double R, double& X, double& Y)
{
    PointOnCircle(CX, CY, R, Angle, X, Y);
}

// Quadrants are numbered 1 to 4, and each boundary belongs to the higher one, so 90 is in 2. The
// full turn of 360 is put in 4, where the division would give 5.
int QuadrantOf(double Angle)
{
    Angle = NormalizeArcAngle(Angle);
    if (Angle == 360)
        return 4;
    return static_cast<int>(std::trunc(Angle / 90.0)) + 1;
}

// Besides filling in the end points, this writes the normalized angles back into Arc, which
// AngleInSweep relies on later.
void ComputeArcEndPoints(TArcGeometry& Arc)
{
    Arc.StartAngle = NormalizeArcAngle(Arc.StartAngle);
    Arc.EndAngle = NormalizeArcAngle(Arc.EndAngle);
    Arc.StartX = Arc.CenterX + Arc.Radius * CosDeg(Arc.StartAngle);
    Arc.StartY = Arc.CenterY + Arc.Radius * SinDeg(Arc.StartAngle);
    Arc.EndX = Arc.CenterX + Arc.Radius * CosDeg(Arc.EndAngle);
    Arc.EndY = Arc.CenterY + Arc.Radius * SinDeg(Arc.EndAngle);
}

// Starts from the box of the two end points and extends it to the circle's edge on each side where
// the sweep crosses an axis. Arc is changed: its angles are normalized and its end points set.
void GetArcBox(TArcGeometry& Arc, TRealBox& Box)
{
    ComputeArcEndPoints(Arc);
    const int QS = QuadrantOf(Arc.StartAngle);
    const int QE = QuadrantOf(Arc.EndAngle);
    const TRealBox Ends { MinReal(Arc.StartX, Arc.EndX), MinReal(Arc.StartY, Arc.EndY), MaxReal(Arc.StartX, Arc.EndX),
        MaxReal(Arc.StartY, Arc.EndY) };
    const TRealBox Full { Arc.CenterX - Arc.Radius, Arc.CenterY - Arc.Radius, Arc.CenterX + Arc.Radius,
        Arc.CenterY + Arc.Radius };
    // Equal angles mean an arc of no length, boxed as a single point. A full circle has to come as
    // 0 to 360, which stays distinct after normalizing.
    if (Arc.EndAngle == Arc.StartAngle) {
        Box = { Arc.EndX, Arc.EndY, Arc.EndX, Arc.EndY };
        return;
    }
    // Within one quadrant a rising sweep crosses no axis, so the ends bound it. When the end comes
    // before the start, as from 80 to 10, the sweep goes nearly all the way round and touches all
    // four sides.
    if (QS == QE) {
        if (Arc.EndAngle > Arc.StartAngle) {
            Box = Ends;
            return;
        }
        const bool AroundTheTurn = QS <= 2 ? Arc.EndX >= Arc.StartX : Arc.StartX >= Arc.EndX;
        Box = AroundTheTurn ? Full : Ends;
        return;
    }
    Box = Ends;
    int Q = QS;
    while (Q != QE) {
        // Steps through the quadrants in the direction of the sweep, from 4 back to 1. Entering
        // quadrant 1 crosses 0 degrees and reaches the rightmost point, 2 the largest Y, 3 the
        // leftmost and 4 the smallest Y. An arc from 300 to 30 therefore extends only XMax.
        Q = Q % 4 + 1;
        switch (Q) {
        case 1:
            Box.XMax = Full.XMax;
            break;
        case 2:
            Box.YMax = Full.YMax;
            break;
        case 3:
            Box.XMin = Full.XMin;
            break;
        default:
            Box.YMin = Full.YMin;
            break;
        }
    }
}

// Works on an arc of its own, so the caller's angles stay as they were. Equal angles give a point,
// as in GetArcBox.
void ArcBounds(double CX, double CY, double R, double StartAngle, double EndAngle, double& XMin, double& YMin,
    double& XMax, double& YMax)
{
    TArcGeometry Arc;
    Arc.CenterX = CX;
    Arc.CenterY = CY;
    Arc.Radius = R;
    Arc.StartAngle = StartAngle;
    Arc.EndAngle = EndAngle;
    TRealBox Box;
    GetArcBox(Arc, Box);
    XMin = Box.XMin;
    YMin = Box.YMin;
    XMax = Box.XMax;
    YMax = Box.YMax;
}

// All three angles must already lie within 0 to 360. A start above the end means the sweep passes
// through 0: from 300 to 30, both 350 and 10 are inside and 100 is not.
bool AngleInSweep(double StartAngle, double EndAngle, double Angle)
{
    if (Angle == StartAngle || Angle == EndAngle)
        return true;
    if (StartAngle <= EndAngle)
        return StartAngle - ShapeTolerance <= Angle && Angle <= EndAngle + ShapeTolerance;
    return Angle <= EndAngle + ShapeTolerance || Angle >= StartAngle - ShapeTolerance;
}

// The boxes must belong to the arcs as GetArcBox makes them, and the arcs' angles must be
// normalized, because they are compared directly with the 0 to 360 result of GetLineAngle.
void ArcsCross(const TArcGeometry& ArcA, const TArcGeometry& ArcB, const TRealBox& BoxA, const TRealBox& BoxB,
    TRealPoint& P1, TRealPoint& P2, std::int16_t& Count)
{
    Count = 0;
    if (!BoxesOverlapByTolerance(BoxA, BoxB))
        return;
    TRealPoint C1, C2;
    std::int16_t N = 0;
    CirclesCross(TRealCircle { ArcA.CenterX, ArcA.CenterY, ArcA.Radius },
        TRealCircle { ArcB.CenterX, ArcB.CenterY, ArcB.Radius }, C1, C2, N);
    const TRealPoint Candidates[2] = { C1, C2 };
    for (int I = 0; I < N; ++I) {
        const TRealPoint& P = Candidates[I];
        // The box tests cost less than the arctangent in GetLineAngle, so they discard candidates
        // first; the sweep tests then decide.
        if (!PointInBoxByTolerance(BoxA, P) || !PointInBoxByTolerance(BoxB, P))
            continue;
        if (!AngleInSweep(ArcA.StartAngle, ArcA.EndAngle, GetLineAngle(P.X, P.Y, ArcA.CenterX, ArcA.CenterY)))
            continue;
        if (!AngleInSweep(ArcB.StartAngle, ArcB.EndAngle, GetLineAngle(P.X, P.Y, ArcB.CenterX, ArcB.CenterY)))
            continue;
        (Count == 0 ? P1 : P2) = P;
        ++Count;
    }
}

namespace {

void ArcSegmentCrossingsImpl(const TArcGeometry& ArcIn, const TRealSegment& Seg, TRealPoint& P1, TRealPoint& P2,
    std::int16_t& Count, bool BoxOnly)
{
    Count = 0;
    // A copy, because GetArcBox writes normalized angles into the arc it is given and the sweep
    // test below needs them: a start of -60 has to become 300 first.
    TArcGeometry Arc = ArcIn;
    TRealBox Box;
    GetArcBox(Arc, Box);
    TRealPoint C1, C2;
    std::int16_t N = 0;
    // The full circle is crossed with the segment, already limited to the segment's extent; the
    // loop then keeps only the points within the arc's sweep, packed from P1 onwards.
    CircleSegmentCrossingsImpl(TRealCircle { Arc.CenterX, Arc.CenterY, Arc.Radius }, Seg, N, C1, C2, true, BoxOnly);
    const TRealPoint Candidates[2] = { C1, C2 };
    for (int I = 0; I < N; ++I) {
        const TRealPoint& P = Candidates[I];
        if (!AngleInSweep(Arc.StartAngle, Arc.EndAngle, GetLineAngle(P.X, P.Y, Arc.CenterX, Arc.CenterY)))
            continue;
        (Count == 0 ? P1 : P2) = P;
        ++Count;
    }
}

} // namespace

void ArcSegmentCrossings(
    const TArcGeometry& Arc, const TRealSegment& Seg, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count)
{
    ArcSegmentCrossingsImpl(Arc, Seg, P1, P2, Count, false);
}

void BoxedArcSegmentCrossings(
    const TArcGeometry& Arc, const TRealSegment& Seg, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count)
{
    ArcSegmentCrossingsImpl(Arc, Seg, P1, P2, Count, true);
}
