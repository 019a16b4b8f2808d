// The geometry kernel's primitives: tolerances, special cases on the axes, arc boxes.
#include <gtest/gtest.h>

#include "model/angles.h"
#include "model/geometry.h"

#include <cstdint>
#include <limits>

// Runs the geometry primitives on small figures whose answers can be worked out by hand, many of
// them 3-4-5 triangles or circles of radius 5 or 10. The crossing functions report through
// reference arguments, so a test reuses one count and one pair of points and must read them before
// the next call overwrites them. The arc test computes end points first, then boxes, then
// crossings. The last tests cover the reduction of angles and the rotation of integer points.
TEST(Geometry, TolerancesOfRealsAndBoxes)
{
    // The tolerance lies between 0.0005 and 0.002 units, and boxes with a gap below it still count
    // as overlapping.
    EXPECT_TRUE(RealsEqual(1.0, 1.0005));
    EXPECT_FALSE(RealsEqual(1.0, 1.002));
    EXPECT_TRUE(BoxesOverlap(0, 0, 10, 10, 10.0005, 0, 20, 10));
    EXPECT_FALSE(BoxesOverlap(0, 0, 10, 10, 10.002, 0, 20, 10));
    // This variant uses the tolerance the other way: a shared edge at 10 is not enough, while
    // boxes reaching 0.002 into each other overlap.
    EXPECT_FALSE(BoxesOverlapByTolerance({ 0, 0, 10, 10 }, { 10, 0, 20, 10 }));
    EXPECT_TRUE(BoxesOverlapByTolerance({ 0, 0, 10, 10 }, { 9.998, 0, 20, 10 }));
    EXPECT_TRUE(IsPointInBox(10.0009, 5, 10, 10, 0, 0));
    EXPECT_FALSE(IsPointInBox(10.002, 5, 10, 10, 0, 0));
}

TEST(Geometry, DistancesToSegments)
{
    EXPECT_DOUBLE_EQ(PointSegmentDistance(5, 3, 0, 10, 0, 0), 5);
    EXPECT_DOUBLE_EQ(PointSegmentDistance(0, 12, 0, 10, 0, 0), 2);
    EXPECT_NEAR(PointSegmentDistance(0, 10, 0, 0, 10, 10), 7.0710678, 1e-6);
    EXPECT_NEAR(PointSegmentDistance(-3, -4, 0, 0, 10, 10), 5, 1e-9);
    EXPECT_DOUBLE_EQ(PointSegmentDistance(3, 4, 0, 0, 0, 0), 5);
    // Axis-parallel segments have square ends here.
    EXPECT_TRUE(PointNearSegment(20, 10, 0, 0, 10, 0, 10.5));
    // The point lies about 1.414 beyond the diagonal's end, so it is out of reach at a distance of
    // 1.
    EXPECT_FALSE(PointNearSegment(11, 11, 0, 0, 10, 10, 1));
}

TEST(Geometry, CirclesTouchAndLineAngles)
{
    EXPECT_TRUE(CirclesTouch(0, 0, 0, 50, 1, 1));
    EXPECT_TRUE(CirclesTouch(0, 0, 3, 4, 2.5, 2.5));
    EXPECT_FALSE(CirclesTouch(0, 0, 3, 4, 2.49, 2.49));
    const struct {
        double X, Y, Angle;
    } Angles[] = { { 0, 5, 90 }, { 0, -5, 270 }, { 0, 0, 270 }, { -1, -1, 225 }, { 1, -1, 315 }, { -1, 1, 135 } };
    for (const auto& A : Angles)
        EXPECT_NEAR(GetLineAngle(A.X, A.Y, 0, 0), A.Angle, 1e-9) << A.X << "," << A.Y;
}

TEST(Geometry, CircleSegmentCrossings)
{
    std::int16_t Count = 0;
    TRealPoint P1, P2;
    CircleSegmentCrossings({ 0, 0, 5 }, { -10, 0, 10, 0 }, Count, P1, P2, false);
    ASSERT_EQ(Count, 2);
    EXPECT_NEAR(P1.X, 5, 1e-9);
    EXPECT_NEAR(P2.X, -5, 1e-9);
    // The line also meets the circle at x = -5, but that lies before the segment's start at the
    // centre, so one crossing remains.
    CircleSegmentCrossings({ 0, 0, 5 }, { 0, 0, 10, 0 }, Count, P1, P2, true);
    ASSERT_EQ(Count, 1);
    EXPECT_NEAR(P1.X, 5, 1e-9);
    CircleSegmentCrossings({ 0, 0, 5 }, { 1, 1, 1, 1 }, Count, P1, P2, false);
    EXPECT_EQ(Count, 0);
}

TEST(Geometry, CirclesCross)
{
    std::int16_t Count = 0;
    TRealPoint P1, P2;
    CirclesCross({ 0, 0, 5 }, { 8, 0, 5 }, P1, P2, Count);
    ASSERT_EQ(Count, 2);
    EXPECT_NEAR(P1.X, 4, 1e-9);
    EXPECT_NEAR(P1.Y, -3, 1e-9);
    EXPECT_NEAR(P2.Y, 3, 1e-9);
    CirclesCross({ 0, 0, 5 }, { 10, 0, 5 }, P1, P2, Count);
    ASSERT_EQ(Count, 1);
    EXPECT_NEAR(P1.X, 5, 1e-9);
    CirclesCross({ 0, 0, 5 }, { 0, 0, 3 }, P1, P2, Count);
    EXPECT_EQ(Count, 0);
}

TEST(Geometry, IntersectSegments)
{
    TRealPoint P;
    bool Found = false;
    IntersectSegmentsEx({ 0, 0, 10, 0 }, { 5, -5, 5, 5 }, true, P, Found);
    EXPECT_TRUE(Found);
    EXPECT_NEAR(P.X, 5, 1e-9);
    // The gap of 0.0005 is within tolerance, and the answer is exactly the first segment's end,
    // 10, not 10.0005.
    IntersectSegmentsEx({ 0, 0, 10, 0 }, { 10.0005, 0, 20, 5 }, true, P, Found);
    EXPECT_TRUE(Found);
    EXPECT_EQ(P.X, 10);
    // The flag confines the crossing to the segments themselves; without it they act as endless
    // lines and meet at x = 20.
    EXPECT_FALSE(IntersectSegments(0, 0, 10, 0, 20, -5, 20, 5, true, P));
    EXPECT_TRUE(IntersectSegments(0, 0, 10, 0, 20, -5, 20, 5, false, P));
    EXPECT_NEAR(P.X, 20, 1e-9);
    EXPECT_FALSE(IntersectSegments(0, 0, 10, 0, 0, 1, 10, 1, false, P));
}

TEST(Geometry, ArcBoxesAndQuadrants)
{
    double X1, Y1, X2, Y2;
    // The sweep passes 90 degrees, so the top reaches the full radius; the other sides come from
    // the end points, 10 * cos 45 = 7.07.
    ArcBounds(0, 0, 10, 45, 135, X1, Y1, X2, Y2);
    EXPECT_NEAR(X1, -7.0710678, 1e-6);
    EXPECT_NEAR(X2, 7.0710678, 1e-6);
    EXPECT_NEAR(Y1, 7.0710678, 1e-6);
    EXPECT_NEAR(Y2, 10, 1e-9);
    // Swapped angles sweep the rest of the circle through 180, 270 and 0, so just the top falls
    // short of the radius.
    ArcBounds(0, 0, 10, 135, 45, X1, Y1, X2, Y2);
    EXPECT_NEAR(X1, -10, 1e-9);
    EXPECT_NEAR(Y1, -10, 1e-9);
    EXPECT_NEAR(X2, 10, 1e-9);
    EXPECT_NEAR(Y2, 7.0710678, 1e-6);
    // Equal angles give the box of a single point, not of a full circle.
    ArcBounds(0, 0, 10, 30, 30, X1, Y1, X2, Y2);
    EXPECT_NEAR(X1, 8.660254, 1e-6);
    EXPECT_EQ(X1, X2);
    EXPECT_EQ(Y1, Y2);
    ArcBounds(0, 0, 10, 0, 360, X1, Y1, X2, Y2);
    EXPECT_NEAR(X1, -10, 1e-9);
    EXPECT_NEAR(Y2, 10, 1e-9);
    EXPECT_EQ(QuadrantOf(90), 2);
    EXPECT_EQ(QuadrantOf(360), 4);
    EXPECT_EQ(QuadrantOf(-90), 4);
    EXPECT_EQ(QuadrantOf(725), 1);
    EXPECT_TRUE(AngleInSweep(350, 10, 0.0));
    EXPECT_FALSE(AngleInSweep(10, 350, 5));
    double X, Y;
    PointOnCircle(0, 0, 10, 450, X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 10);
}

TEST(Geometry, ArcCrossings)
{
    TArcGeometry A { 0, 0, 10, 0, 90 };
    TArcGeometry B { 10, 0, 10, 90, 180 };
    ComputeArcEndPoints(A);
    ComputeArcEndPoints(B);
    TRealBox BoxA, BoxB;
    GetArcBox(A, BoxA);
    GetArcBox(B, BoxB);
    TRealPoint P1, P2;
    std::int16_t Count = 0;
    // The full circles meet at (5, 8.66) and (5, -8.66); the two quarter arcs share just the upper
    // point.
    ArcsCross(A, B, BoxA, BoxB, P1, P2, Count);
    ASSERT_EQ(Count, 1);
    EXPECT_NEAR(P1.X, 5, 1e-9);
    ArcSegmentCrossings(A, { -20, 5, 20, 5 }, P1, P2, Count);
    ASSERT_EQ(Count, 1);
    EXPECT_NEAR(P1.X, 8.660254, 1e-6);
}

TEST(Angles, Normalize)
{
    const double Cases[][2] = { { -30, 330 }, { -360, 0 }, { 360, 360 }, { 720, 360 }, { 1080, 0 }, { 725.5, 5.5 } };
    for (const auto& C : Cases) {
        double A = C[0];
        NormalizeAngle(A);
        EXPECT_DOUBLE_EQ(A, C[1]) << C[0];
    }
}

TEST(Angles, RotatePoint)
{
    // Mirroring negates X, so its order matters: (100, 0) mirrored first and turned by 90 lands on
    // (0, -100), but turned first it is (0, 100), which mirroring leaves alone.
    const struct {
        std::int32_t X, Y;
        double Angle;
        bool Mirror, MirrorAfter;
        std::int32_t EX, EY;
    } Cases[] = {
        { 100, 0, 90, false, false, 0, 100 },
        { 100, 0, 270, false, false, 0, -100 },
        { 100, 0, 0, true, false, -100, 0 },
        { 10, 0, 45, false, false, 7, 7 },
        { 10, 0, 30, false, false, 9, 5 },
        { 100, 0, 90, true, false, 0, -100 },
        { 100, 0, 90, true, true, 0, 100 },
        { 100, 0, 0, true, true, -100, 0 },
        { 999990000, 5, 180, false, false, -999990000, -5 },
    };
    for (const auto& C : Cases) {
        std::int32_t X = C.X, Y = C.Y;
        if (C.MirrorAfter)
            RotatePointThenMirror(X, Y, C.Angle, C.Mirror);
        else
            RotatePoint(X, Y, C.Angle, C.Mirror);
        EXPECT_EQ(X, C.EX) << C.X << "," << C.Y << " by " << C.Angle;
        EXPECT_EQ(Y, C.EY) << C.X << "," << C.Y << " by " << C.Angle;
    }
    std::int32_t X = 100, Y = 100;
    RotatePoint(X, Y, std::numeric_limits<double>::quiet_NaN(), false);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
}

TEST(Geometry, ArcAnglesOfAnySizeEndInRange)
{
    EXPECT_DOUBLE_EQ(NormalizeArcAngle(725), 5);
    EXPECT_DOUBLE_EQ(NormalizeArcAngle(720), 360);
    EXPECT_DOUBLE_EQ(NormalizeArcAngle(-725.5), 354.5);
    // At 1e300 subtracting 360 leaves a double unchanged, so a reduction by repeated subtraction
    // would never end.
    for (const double Huge : { 1e300, -1e300, 1e18, -1e18 }) {
        const double A = NormalizeArcAngle(Huge);
        EXPECT_TRUE(A >= 0 && A <= 360) << Huge;
        EXPECT_GE(QuadrantOf(Huge), 1);
    }
    EXPECT_EQ(NormalizeArcAngle(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(QuadrantOf(std::numeric_limits<double>::quiet_NaN()), 1);
}
