// The touch kernel against exact distances from Boost.Geometry: every pair of kinds,
// both argument orders, random pairs and the cases that side tests alone miss.
#include <gtest/gtest.h>

#include "model/clearance_shape.h"
#include "model/geometry.h"
#include "model/shape_tests.h"

// Boost.Math behind Boost.Geometry pulls in a header it has since deprecated.
#define BOOST_ALLOW_DEPRECATED_HEADERS
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace bg = boost::geometry;

namespace {

using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;
using BPolygon = bg::model::polygon<BPoint>;
using BCore = std::variant<BPoint, BLine, BPolygon>;

// The shape as a core geometry and the radius it is grown by.
struct OracleShape {
    BCore Core;
    // Subtracted from the core distance, so a disc is a point with its radius here and a bare
    // rectangle has 0.
    double Grow = 0;
};

// Corners must hold at least one point. The first is repeated at the end because the Boost polygon
// is closed by default.
BPolygon PolygonOf(const std::vector<BPoint>& Corners)
{
    BPolygon P;
    for (const auto& C : Corners)
        bg::append(P.outer(), C);
    bg::append(P.outer(), Corners.front());
    bg::correct(P);
    return P;
}

OracleShape OracleOf(const TClearanceShape& S)
{
    switch (S.Kind) {
    case sk_Segment:
        // A track of no length is a disc, so it is handed over as a point instead of a line with
        // two equal ends.
        if (S.X1 == S.X2 && S.Y1 == S.Y2)
            return { BPoint(S.X1, S.Y1), S.Radius };
        return { BLine { BPoint(S.X1, S.Y1), BPoint(S.X2, S.Y2) }, S.Radius };
    case sk_Circle:
        return { BPoint(S.X1, S.Y1), S.Radius };
    case sk_Rectangle:
        return { PolygonOf({ { S.X1, S.Y1 }, { S.X1, S.Y2 }, { S.X2, S.Y2 }, { S.X2, S.Y1 } }), 0 };
    case sk_ClearedRectangle:
        return { PolygonOf({ { S.X1, S.Y1 }, { S.X1, S.Y2 }, { S.X2, S.Y2 }, { S.X2, S.Y1 } }), S.Radius };
    case sk_Quad:
        return { PolygonOf({ { S.X1, S.Y1 }, { S.X2, S.Y2 }, { S.X3, S.Y3 }, { S.X4, S.Y4 } }), 0 };
    default: {
        // The arc's centre line, densely sampled: the chords stay within 0.0012 of the curve here.
        double Start = NormalizeArcAngle(S.X2);
        double End = NormalizeArcAngle(S.Y2);
        double Sweep = End - Start;
        // A sweep over the zero angle comes out negative: 350 to 10 gives -340, and adding 360
        // makes it 20.
        if (Sweep < 0)
            Sweep += 360;
        // About one chord per degree, so a sweep of 20 is walked in 20 steps and 21 points. Short
        // arcs still get two chords.
        const int Steps = std::max(2, static_cast<int>(Sweep));
        BLine L;
        for (int I = 0; I <= Steps; ++I) {
            const double A = (Start + Sweep * I / Steps) * M_PI / 180;
            bg::append(L, BPoint(S.X1 + S.Radius * std::cos(A), S.Y1 + S.Radius * std::sin(A)));
        }
        return { L, S.HalfWidth };
    }
    }
}

// The gap between the two grown shapes; negative when they overlap.
double OracleGap(const TClearanceShape& A, const TClearanceShape& B)
{
    const OracleShape OA = OracleOf(A);
    const OracleShape OB = OracleOf(B);
    const double D = std::visit([](const auto& X, const auto& Y) { return bg::distance(X, Y); }, OA.Core, OB.Core);
    // The core distance is 0 once the cores cross or nest, so the result stops at minus the two
    // growths and does not measure depth. Two discs of radius 1 and 2 on one centre give -3; two
    // overlapping bare rectangles give 0.
    return D - OA.Grow - OB.Grow;
}

// X1 to Y2 are the centre line and R is half the track's width. The box has to cover the grown
// shape, as one too small could hide a touch from a pre-test on boxes.
TClearanceShape Segment(double X1, double Y1, double X2, double Y2, double R)
{
    TClearanceShape S;
    S.Kind = sk_Segment;
    S.X1 = X1, S.Y1 = Y1, S.X2 = X2, S.Y2 = Y2, S.Radius = R;
    S.XMin = std::min(X1, X2) - R, S.YMin = std::min(Y1, Y2) - R;
    S.XMax = std::max(X1, X2) + R, S.YMax = std::max(Y1, Y2) + R;
    return S;
}

TClearanceShape Circle(double X, double Y, double R)
{
    TClearanceShape S;
    S.Kind = sk_Circle;
    S.X1 = X, S.Y1 = Y, S.Radius = R;
    S.XMin = X - R, S.YMin = Y - R, S.XMax = X + R, S.YMax = Y + R;
    return S;
}

// The box is copied from the corners unsorted, so X1 must not exceed X2, nor Y1 exceed Y2.
TClearanceShape Rectangle(double X1, double Y1, double X2, double Y2)
{
    TClearanceShape S;
    S.Kind = sk_Rectangle;
    S.X1 = S.XMin = X1, S.Y1 = S.YMin = Y1, S.X2 = S.XMax = X2, S.Y2 = S.YMax = Y2;
    return S;
}

// The corners stay those of the bare rectangle and only the box takes the clearance: 0 to 10 with
// RC 2 has a box from -2 to 12.
TClearanceShape ClearedRectangle(double X1, double Y1, double X2, double Y2, double RC)
{
    TClearanceShape S;
    S.Kind = sk_ClearedRectangle;
    S.X1 = X1, S.Y1 = Y1, S.X2 = X2, S.Y2 = Y2, S.Radius = RC;
    S.XMin = X1 - RC, S.YMin = Y1 - RC, S.XMax = X2 + RC, S.YMax = Y2 + RC;
    return S;
}

// A W x H rectangle about (CX, CY) turned by Angle degrees.
TClearanceShape Quad(double CX, double CY, double W, double H, double Angle)
{
    TClearanceShape S;
    S.Kind = sk_Quad;
    const double C = std::cos(Angle * M_PI / 180), Sn = std::sin(Angle * M_PI / 180);
    // The corners go round the outline, as the oracle's polygon needs. For RotatedPad the first is
    // (-10, -5), which turned by 30 degrees lands near (-6.16, -9.33).
    const double Local[4][2] = { { -W / 2, -H / 2 }, { -W / 2, H / 2 }, { W / 2, H / 2 }, { W / 2, -H / 2 } };
    double* Xs[4] = { &S.X1, &S.X2, &S.X3, &S.X4 };
    double* Ys[4] = { &S.Y1, &S.Y2, &S.Y3, &S.Y4 };
    S.XMin = S.YMin = 1e300;
    S.XMax = S.YMax = -1e300;
    for (int I = 0; I < 4; ++I) {
        *Xs[I] = CX + Local[I][0] * C - Local[I][1] * Sn;
        *Ys[I] = CY + Local[I][0] * Sn + Local[I][1] * C;
        S.XMin = std::min(S.XMin, *Xs[I]), S.XMax = std::max(S.XMax, *Xs[I]);
        S.YMin = std::min(S.YMin, *Ys[I]), S.YMax = std::max(S.YMax, *Ys[I]);
    }
    return S;
}

TClearanceShape Arc(double CX, double CY, double R, double Start, double End, double H)
{
    TClearanceShape S;
    S.Kind = sk_Arc;
    S.X1 = CX, S.Y1 = CY, S.Radius = R, S.X2 = Start, S.Y2 = End, S.HalfWidth = H;
    ArcBounds(CX, CY, R, Start, End, S.XMin, S.YMin, S.XMax, S.YMax);
    S.XMin -= H, S.YMin -= H, S.XMax += H, S.YMax += H;
    return S;
}

// The shape moved by (DX, DY); angles and sizes stay.
TClearanceShape Shifted(TClearanceShape S, double DX, double DY)
{
    S.X1 += DX, S.Y1 += DY, S.XMin += DX, S.XMax += DX, S.YMin += DY, S.YMax += DY;
    // An arc's X2 and Y2 are angles, and moving them would turn the arc; a circle is built without
    // them.
    if (S.Kind != sk_Arc && S.Kind != sk_Circle)
        S.X2 += DX, S.Y2 += DY;
    if (S.Kind == sk_Quad)
        S.X3 += DX, S.Y3 += DY, S.X4 += DX, S.Y4 += DY;
    return S;
}

const char* KindName(TShapeKind K)
{
    switch (K) {
    case sk_Segment:
        return "segment";
    case sk_Circle:
        return "circle";
    case sk_Rectangle:
        return "rectangle";
    case sk_ClearedRectangle:
        return "cleared";
    case sk_Quad:
        return "quad";
    default:
        return "arc";
    }
}

std::string Describe(const TClearanceShape& S)
{
    std::ostringstream O;
    O << KindName(S.Kind) << " X1=" << S.X1 << " Y1=" << S.Y1 << " X2=" << S.X2 << " Y2=" << S.Y2 << " X3=" << S.X3
      << " Y3=" << S.Y3 << " X4=" << S.X4 << " Y4=" << S.Y4 << " R=" << S.Radius << " H=" << S.HalfWidth;
    return O.str();
}

// One engine feeds every draw, so an added, dropped or reordered draw changes the shapes after it.
// The same seed is sure to repeat a run only with the same compiler and library, since neither the
// order in which arguments are evaluated nor the distributions' algorithms are fixed by the
// standard.
class RandomShapes {
public:
    explicit RandomShapes(unsigned Seed)
        : Engine(Seed)
    {
    }

    double Uniform(double Lo, double Hi) { return std::uniform_real_distribution<double>(Lo, Hi)(Engine); }
    // Snapped values now and then, so that axis-parallel and equal-coordinate paths run.
    double Coord() { return Pick(4) == 0 ? std::round(Uniform(-40, 40) / 5) * 5 : Uniform(-40, 40); }
    int Pick(int N) { return std::uniform_int_distribution<int>(0, N - 1)(Engine); }

    TClearanceShape Make(TShapeKind Kind)
    {
        switch (Kind) {
        case sk_Segment: {
            const double X = Coord(), Y = Coord();
            const int Form = Pick(4);
            const double X2 = Form == 1 ? X : Coord();
            const double Y2 = Form == 2 ? Y : Coord();
            return Segment(X, Y, X2, Y2, Uniform(0.5, 8));
        }
        case sk_Circle:
            return Circle(Coord(), Coord(), Uniform(0.5, 12));
        case sk_Rectangle: {
            const double X = Coord(), Y = Coord();
            return Rectangle(X, Y, X + Uniform(0.5, 30), Y + Uniform(0.5, 30));
        }
        case sk_ClearedRectangle: {
            const double X = Coord(), Y = Coord();
            return ClearedRectangle(X, Y, X + Uniform(0.5, 25), Y + Uniform(0.5, 25), Uniform(0.5, 6));
        }
        case sk_Quad:
            // A turn of 1 to 89 degrees plus a whole number of quarter turns never lines up with
            // the axes: 30 plus two quarters is 210.
            return Quad(Coord(), Coord(), Uniform(1, 30), Uniform(1, 30), Uniform(1, 89) + 90 * Pick(4));
        default: {
            const double Start = Pick(5) == 0 ? 90 * Pick(4) : Uniform(0, 360);
            const double End = Pick(5) == 0 ? 90 * Pick(5) : Uniform(0, 360);
            const double R = Uniform(4, 30);
            // The half width stays at least 0.5 below the radius, so the band never closes over
            // its centre: a radius of 4 allows at most 3.5.
            return Arc(Coord(), Coord(), R, Start, End, Uniform(0.5, std::min(8.0, R - 0.5)));
        }
        }
    }

private:
    std::mt19937 Engine;
};

const TShapeKind AllKinds[] = { sk_Segment, sk_Rectangle, sk_Circle, sk_Arc, sk_ClearedRectangle, sk_Quad };

} // namespace

// Overlap of more than this must touch; a gap of more than this must not (margin
// for the sampled arcs and the kernel's own 0.001).
constexpr double Margin = 0.005;

TEST(ShapeOracle, RandomPairsOfEveryKindInBothOrders)
{
    const int Rounds = std::getenv("KDX_ORACLE_ROUNDS") ? std::atoi(std::getenv("KDX_ORACLE_ROUNDS")) : 200;
    RandomShapes Random(20261226);
    std::ostringstream Failures;
    int FailureCount = 0;
    for (const TShapeKind KA : AllKinds)
        for (const TShapeKind KB : AllKinds)
            for (int I = 0; I < Rounds; ++I) {
                const TClearanceShape A = Random.Make(KA);
                TClearanceShape B = Random.Make(KB);
                // Now and then B is moved over A's middle, so that one often lies inside the other.
                if (Random.Pick(4) == 0)
                    B = Shifted(B, (A.XMin + A.XMax - B.XMin - B.XMax) / 2 + Random.Uniform(-3, 3),
                        (A.YMin + A.YMax - B.YMin - B.YMax) / 2 + Random.Uniform(-3, 3));
                const double Gap = OracleGap(A, B);
                // Too close to call. An overlap of two shapes without growth, such as two quads,
                // has a gap of 0 and is passed over too; the named cases hold nested quads.
                if (std::fabs(Gap) < Margin)
                    continue;
                const bool Touch = ShapesTouch(A, B);
                // Cleared rectangles are tested as pieces whose range steps may answer touch
                // within the clearance of the exact rectangle: conservative, never a miss.
                const double PieceSlack
                    = (A.Kind == sk_ClearedRectangle ? A.Radius : 0) + (B.Kind == sk_ClearedRectangle ? B.Radius : 0);
                // Forgives only a touch reported across a positive gap. With a clearance of 3, a
                // touch at gap 2 passes and one at 3.5 is a failure, as is a missed overlap.
                if (Touch && Gap > 0 && Gap < PieceSlack)
                    continue;
                if (Touch != (Gap < 0)) {
                    if (++FailureCount <= 40)
                        Failures << "gap " << Gap << " touch " << Touch << "\n  " << Describe(A) << "\n  "
                                 << Describe(B) << "\n";
                }
            }
    EXPECT_EQ(FailureCount, 0) << Failures.str();
}

// Shapes brought together until they just meet must touch, and kept 0.01 apart
// must not (beyond the conservative pieces of cleared rectangles), in both orders.
// Arcs stay out: their sampled oracle is not exact to these margins.
TEST(ShapeOracle, ShapesThatJustMeetTouch)
{
    RandomShapes Random(1995);
    const TShapeKind Exact[] = { sk_Segment, sk_Rectangle, sk_Circle, sk_ClearedRectangle, sk_Quad };
    std::ostringstream Failures;
    int FailureCount = 0, Checked = 0;
    for (const TShapeKind KA : Exact)
        for (const TShapeKind KB : Exact)
            for (int I = 0; I < 30; ++I) {
                const TClearanceShape A = Random.Make(KA);
                const TClearanceShape B0 = Random.Make(KB);
                const double Angle = Random.Uniform(0, 2 * M_PI);
                const double DX = std::cos(Angle), DY = std::sin(Angle);
                // Lays the middle of B0's box on the middle of A's. For these kinds the box middle
                // is the shape's own centre, so the cores meet at T = 0.
                const double CX = (A.XMin + A.XMax - B0.XMin - B0.XMax) / 2;
                const double CY = (A.YMin + A.YMax - B0.YMin - B0.YMax) / 2;
                auto At = [&](double T) { return Shifted(B0, CX + T * DX, CY + T * DY); };
                // The distance along the direction at which the gap is Target.
                auto Solve = [&](double Target) {
                    // The longest shapes are segments, under 65 from centre to tip with their
                    // radius, so two of them are clear of each other well before 200.
                    double Lo = 0, Hi = 200;
                    // Halving needs the gap never to shrink as T grows. That holds because the
                    // shapes are convex and start with their cores together. Eighty halvings bring
                    // the ends down to neighbouring doubles.
                    for (int K = 0; K < 80; ++K) {
                        const double Mid = (Lo + Hi) / 2;
                        (OracleGap(A, At(Mid)) < Target ? Lo : Hi) = Mid;
                    }
                    // Lo is the side where the gap is still under Target, so Solve(0) returns a
                    // place where the shapes overlap by a hair.
                    return Lo;
                };
                // Drops pairs whose gap is 0 even on a shared centre, which are those made only of
                // rectangles and quads.
                if (OracleGap(A, At(0)) >= 0)
                    continue;
                ++Checked;
                const TClearanceShape Meeting = At(Solve(0));
                const TClearanceShape Apart = At(Solve(0.01) + 1e-9);
                const double Slack
                    = (KA == sk_ClearedRectangle ? A.Radius : 0) + (KB == sk_ClearedRectangle ? B0.Radius : 0);
                for (int Order = 0; Order < 2; ++Order) {
                    const bool Touch = Order ? ShapesTouch(Meeting, A) : ShapesTouch(A, Meeting);
                    const bool TouchApart = Order ? ShapesTouch(Apart, A) : ShapesTouch(A, Apart);
                    // A missed meeting is a failure for all kinds. A touch reported across the gap
                    // of 0.01 counts only when no cleared rectangle is in the pair.
                    if (!Touch || (TouchApart && Slack == 0)) {
                        if (++FailureCount <= 20)
                            Failures << (Touch ? "apart touches" : "meeting misses") << "\n  " << Describe(A) << "\n  "
                                     << Describe(Meeting) << "\n";
                    }
                }
            }
    EXPECT_EQ(FailureCount, 0) << Failures.str();
    // Guards against a run that checks next to nothing. Twenty-five pairs of kinds with 30 rounds
    // make 750, and the four pairs without growth take away 120, leaving 630.
    EXPECT_GT(Checked, 500);
}

namespace {

struct PairCase {
    const char* Name;
    TClearanceShape A, B;
    bool Touch;
};

// A 20 x 10 pad turned by 30 degrees about the origin.
const TClearanceShape RotatedPad = Quad(0, 0, 20, 10, 30);

} // namespace

// Each pair in both orders; where the answer follows from the geometry alone the
// oracle must agree with it too.
TEST(ShapesTouch, NamedCasesInBothOrders)
{
    // Some limits worked out: (13, 14) is 5 from the corner (10, 10), so a clearance of 2 and a
    // disc of 2.9995 leave 0.0005, under the tolerance, while 2.997 leaves 0.003. A rectangle at
    // 11.5 is 2.12 from that corner and clears 2, though its box meets the grown one; at 11.3 it
    // is 1.84 away and touches. Arc caps 20 degrees apart on radius 10 are 3.47 apart, more than
    // two half widths of 1; at 2 degrees they are 0.35 apart.
    const PairCase Cases[] = {
        { "rectangles 0.0005 apart", Rectangle(0, 0, 10, 10), Rectangle(10.0005, 0, 20, 10), true },
        { "rectangles 0.002 apart", Rectangle(0, 0, 10, 10), Rectangle(10.002, 0, 20, 10), false },
        { "circles on one vertical", Circle(0, 0, 1), Circle(0, 2.0005, 1), true },
        { "circles exactly touching", Circle(0, 0, 2.5), Circle(3, 4, 2.5), true },
        { "circles apart", Circle(0, 0, 2.49), Circle(3, 4, 2.49), false },
        { "disc on a track end", Segment(0, 0, 10, 10, 0.1), Circle(10, 10, 0.1), true },
        { "disc off a rectangle corner at its radius", Rectangle(0, 0, 10, 10), Circle(13, 14, 5), true },
        { "disc off a rectangle corner beyond", Rectangle(0, 0, 10, 10), Circle(13, 14, 4.998), false },
        { "disc off a cleared corner", ClearedRectangle(0, 0, 10, 10, 2), Circle(13, 14, 2.9995), true },
        { "disc off a cleared corner beyond", ClearedRectangle(0, 0, 10, 10, 2), Circle(13, 14, 2.997), false },
        { "rectangle off a cleared corner", ClearedRectangle(0, 0, 10, 10, 2), Rectangle(11.5, 11.5, 15, 15), false },
        { "rectangle at a cleared corner", ClearedRectangle(0, 0, 10, 10, 2), Rectangle(11.3, 11.3, 15, 15), true },
        { "parallel diagonals apart", Segment(0, 0, 10, 10, 1), Segment(0, 3, 10, 13, 1), false },
        { "collinear verticals", Segment(0, 0, 0, 10, 1), Segment(0, 5, 0, 20, 1), true },
        { "track across a fill", Rectangle(0, 0, 10, 10), Segment(-5, 2, 15, 8, 0.1), true },
        { "arcs sharing an end", Arc(0, 0, 10, 0, 90, 0.0005), Arc(0, 20, 10, 270, 300, 0.0005), true },
        { "concentric arcs, caps apart", Arc(0, 0, 10, 0, 80, 1), Arc(0, 0, 10, 100, 180, 1), false },
        { "concentric arcs, caps meeting", Arc(0, 0, 10, 0, 89, 1), Arc(0, 0, 10, 91, 180, 1), true },
        { "disc inside an arc band", Arc(0, 0, 10, 0, 90, 3), Circle(7.07, 7.07, 1), true },
        { "small arc inside a fill", Rectangle(-20, -20, 20, 20), Arc(0, 0, 5, 10, 80, 1), true },
        { "short arc inside a wide diagonal", Segment(-30, -30, 30, 30, 8), Arc(0, -1, 2, 80, 100, 0.5), true },
        { "rectangle corner on the outer edge", Arc(0, 0, 10, 0, 90, 1), Rectangle(0, 11, 5, 15), true },
        // The cases below are shorts that side tests alone do not see.
        { "via wholly inside a rotated pad", RotatedPad, Circle(0, 0, 1), true },
        { "track wholly inside a rotated pad", RotatedPad, Segment(-1, 0, 1, 0, 0.5), true },
        { "fill wholly inside a rotated pad", RotatedPad, Rectangle(-1, -1, 1, 1), true },
        { "rotated pad wholly inside a fill", Rectangle(-50, -50, 50, 50), RotatedPad, true },
        { "quad inside a quad", Quad(0, 0, 40, 40, 10), Quad(0, 0, 5, 5, 50), true },
        { "cleared rectangle reaching a quad by its clearance", Quad(0, 0, 10, 10, 45),
            ClearedRectangle(8, -1, 12, 1, 2), true },
        { "cleared rectangle clear of a quad", Quad(0, 0, 10, 10, 45), ClearedRectangle(10, -1, 12, 1, 2), false },
        { "arc end cap over a quad side", Quad(0, 0, 10, 10, 45), Arc(-15, 0, 8.5, 350, 10, 2), true },
        { "quad wholly inside an arc band", Arc(0, 0, 20, 0, 90, 6), Quad(14.14, 14.14, 2, 2, 30), true },
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(ShapesTouch(C.A, C.B), C.Touch) << C.Name;
        EXPECT_EQ(ShapesTouch(C.B, C.A), C.Touch) << C.Name << " (swapped)";
        // Compared with the tolerance rather than 0, since pairs 0.0005 apart count as touching
        // and nested shapes without growth have a gap of exactly 0.
        EXPECT_EQ(OracleGap(C.A, C.B) < ShapeTolerance, C.Touch) << C.Name << " (oracle)";
    }
}

// Range steps that answer touch inside the pre-test box but outside the exact
// shape: conservative answers the callers rely on.
TEST(ShapesTouch, KeepsTheConservativeRangeSteps)
{
    // A horizontal track over a cleared rectangle's rounded corner region.
    EXPECT_TRUE(ShapesTouch(ClearedRectangle(0, 0, 10, 10, 5), Segment(-4, 14.5, -20, 14.5, 0.5)));
    // The box of the cleared rectangle reaches (-5, 15), which takes in the track's near end. The
    // corner (0, 10) is 6.02 from (-4, 14.5), and taking off 5 and 0.5 leaves a gap of about 0.52.
    EXPECT_GT(OracleGap(ClearedRectangle(0, 0, 10, 10, 5), Segment(-4, 14.5, -20, 14.5, 0.5)), 0);
}

TEST(ShapesTouch, UnknownKinds)
{
    TClearanceShape Odd = Rectangle(0, 0, 10, 10);
    Odd.Kind = 3;
    EXPECT_TRUE(ShapesTouch(Odd, Circle(5, 5, 1)));
    EXPECT_TRUE(ShapesTouch(Circle(5, 5, 1), Odd));
    TClearanceShape Zero = Odd;
    Zero.Kind = 0;
    // Both shapes now have kind 0 and cover the same area, so the false answer comes from the kind
    // and not from the geometry.
    Odd.Kind = 0;
    EXPECT_FALSE(ShapesTouch(Odd, Zero));
}

// A point counts up to 1.001 outside the shape, so the fill's edge at 10 reaches 11.001 but not
// 11.002. The circle is measured round its rim, not by its box: (5, 5) lies on the box corner but
// 7.07 from the centre, beyond 6.001.
TEST(ShapesTouch, PointOnShapeReachesOneUnitAndTolerance)
{
    const TClearanceShape Fill = Rectangle(0, 0, 10, 10);
    EXPECT_TRUE(IsPointOnShape(Fill, 11.001, 5));
    EXPECT_FALSE(IsPointOnShape(Fill, 11.002, 5));
    EXPECT_TRUE(IsPointOnShape(Circle(0, 0, 5), 0, 5.5));
    EXPECT_FALSE(IsPointOnShape(Circle(0, 0, 5), 5, 5));
}
