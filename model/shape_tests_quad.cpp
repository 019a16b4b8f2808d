// The quad pair tests. Beyond side crossings and distances, every test also looks
// for one shape lying wholly inside the other (in both directions), and grows a
// cleared rectangle by its clearance: each of those cases is a short that side
// tests alone cannot see.
#include "model/shape_tests_quad.h"

#include "model/geometry.h"
#include "model/shape_tests_arc.h"

#include <utility>

namespace {

// Tests a quad against each other kind, working from its four sides in outline order. The tests
// look for crossings or short distances between outlines, then ask whether a single point of one
// shape lies inside the other. One point is enough there because outlines that do not cross leave
// a shape entirely in or entirely out. InsideQuad gives that answer from side lengths and holds
// only for rectangular quads, so the corners must be in order and the angles right.
constexpr double Tol = ShapeTolerance;

struct TSide {
    double X1, Y1, X2, Y2;
};

// Sides 0 and 2 face each other, as do 1 and 3. InsideQuad relies on this numbering.
void SidesOf(const TQuadCorners& Q, TSide (&Sides)[4])
{
    Sides[0] = { Q.X1, Q.Y1, Q.X2, Q.Y2 };
    Sides[1] = { Q.X2, Q.Y2, Q.X3, Q.Y3 };
    Sides[2] = { Q.X3, Q.Y3, Q.X4, Q.Y4 };
    Sides[3] = { Q.X4, Q.Y4, Q.X1, Q.Y1 };
}

double SideDistance(const TSide& S, double PX, double PY)
{
    return PointSegmentDistance(PX, PY, S.X1, S.Y1, S.X2, S.Y2);
}

// Takes the limits in either order, since a stroke may run right to left or downwards: 5 lies
// between 8 and 2.
bool Between(double V, double A, double B)
{
    return (A <= V && V <= B) || (B <= V && V <= A);
}

} // namespace

TQuadCorners QuadOfShape(const TClearanceShape& Shape)
{
    return { Shape.X1, Shape.Y1, Shape.X2, Shape.Y2, Shape.X3, Shape.Y3, Shape.X4, Shape.Y4 };
}

// A point is inside when it is no farther from either of two facing sides than the distance
// between them. In a 40 by 20 quad, a point 10 in from side 3 is 10 and 30 from sides 3 and 1,
// both within 40; a point 5 outside side 3 is 45 from side 1 and fails. Points on the outline
// count as inside.
bool InsideQuad(const TQuadCorners& Q, double PX, double PY, double Widen)
{
    TSide S[4];
    SidesOf(Q, S);
    const double L12 = PointDistance(Q.X1, Q.Y1, Q.X2, Q.Y2) + Widen;
    const double L23 = PointDistance(Q.X2, Q.Y2, Q.X3, Q.Y3) + Widen;
    return SideDistance(S[1], PX, PY) <= L12 && SideDistance(S[3], PX, PY) <= L12 && SideDistance(S[0], PX, PY) <= L23
        && SideDistance(S[2], PX, PY) <= L23;
}

bool SegmentsCross(double X1, double Y1, double X2, double Y2, double X3, double Y3, double X4, double Y4)
{
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    if (X3 > X4) {
        std::swap(X3, X4);
        std::swap(Y3, Y4);
    }
    const double AYMin = MinReal(Y1, Y2), AYMax = MaxReal(Y1, Y2);
    // Rejects pairs whose ranges are apart on one axis. The comparisons are strict, so segments
    // that just meet go on to the full intersection. X is ordered by the swaps above, but Y is
    // not, hence AYMin and AYMax.
    if ((X3 > X2 && X4 > X2) || (Y3 > AYMax && Y4 > AYMax) || (X3 < X1 && X4 < X1) || (Y3 < AYMin && Y4 < AYMin))
        return false;
    TRealPoint P;
    bool Found = false;
    IntersectSegmentsEx(TRealSegment { X1, Y1, X2, Y2 }, TRealSegment { X3, Y3, X4, Y4 }, true, P, Found);
    return Found;
}

bool CircleQuadTouch(const TQuadCorners& Q, double CX, double CY, double CR)
{
    TSide S[4];
    SidesOf(Q, S);
    for (const auto& Side : S)
        if (SideDistance(Side, CX, CY) <= CR + Tol)
            return true;
    // A disc wholly inside the quad reaches no side.
    return InsideQuad(Q, CX, CY);
}

bool SegmentQuadTouch(const TQuadCorners& Q, double SX1, double SY1, double SX2, double SY2, double SR)
{
    // The tolerance goes into SR once, so the distance checks below compare with SR alone.
    SR += Tol;
    TSide S[4];
    SidesOf(Q, S);
    for (const auto& Side : S)
        if (SegmentsCross(SX1, SY1, SX2, SY2, Side.X1, Side.Y1, Side.X2, Side.Y2))
            return true;
    const double Corners[4][2] = { { Q.X1, Q.Y1 }, { Q.X2, Q.Y2 }, { Q.X3, Q.Y3 }, { Q.X4, Q.Y4 } };
    for (const auto& C : Corners)
        if (PointSegmentDistance(C[0], C[1], SX1, SY1, SX2, SY2) <= SR
            && (Between(C[0], SX1, SX2) || Between(C[1], SY1, SY2)))
            return true;
    for (const auto& Side : S)
        if (SideDistance(Side, SX1, SY1) <= SR)
            return true;
    for (const auto& Side : S)
        if (SideDistance(Side, SX2, SY2) <= SR)
            return true;
    // Nothing has crossed a side, so the first end speaks for the whole stroke.
    return InsideQuad(Q, SX1, SY1);
}

bool RectangleQuadTouch(const TQuadCorners& Q, double X1, double Y1, double X2, double Y2)
{
    TSide S[4];
    SidesOf(Q, S);
    const TSide R[4] = { { X1, Y1, X1, Y2 }, { X1, Y2, X2, Y2 }, { X2, Y2, X2, Y1 }, { X2, Y1, X1, Y1 } };
    // All sixteen side pairs are tried before the containment checks, which look at one corner and
    // are conclusive only when no sides cross.
    for (const auto& RS : R)
        for (const auto& QS : S)
            if (SegmentsCross(QS.X1, QS.Y1, QS.X2, QS.Y2, RS.X1, RS.Y1, RS.X2, RS.Y2))
                return true;
    if (InsideQuad(Q, X1, Y1))
        return true;
    // The quad wholly inside the rectangle.
    return IsPointInBox(Q.X1, Q.Y1, X1, Y1, X2, Y2);
}

bool ClearedRectangleQuadTouch(const TQuadCorners& Q, double X1, double Y1, double X2, double Y2, double RC)
{
    // The rounded rectangle as its pieces: two crossed rectangles and four corner discs.
    return RectangleQuadTouch(Q, X1 - RC, Y1, X2 + RC, Y2) || RectangleQuadTouch(Q, X1, Y1 - RC, X2, Y2 + RC)
        || CircleQuadTouch(Q, X1, Y1, RC) || CircleQuadTouch(Q, X1, Y2, RC) || CircleQuadTouch(Q, X2, Y1, RC)
        || CircleQuadTouch(Q, X2, Y2, RC);
}

bool QuadsTouch(const TQuadCorners& P, const TQuadCorners& Q)
{
    TSide PS[4], QS[4];
    SidesOf(P, PS);
    SidesOf(Q, QS);
    for (const auto& B : QS)
        for (const auto& A : PS)
            if (SegmentsCross(A.X1, A.Y1, A.X2, A.Y2, B.X1, B.Y1, B.X2, B.Y2))
                return true;
    // Either quad may be the inner one, so the check runs both ways.
    return InsideQuad(P, Q.X1, Q.Y1) || InsideQuad(Q, P.X1, P.Y1);
}

bool ArcQuadTouch(const TClearanceShape& Arc, const TQuadCorners& Q)
{
    TArcGeometry G;
    TRealBox Box;
    ShapeToArcGeometry(Arc, Box, G);
    TSide S[4];
    SidesOf(Q, S);
    for (const auto& Side : S) {
        for (const double Radius : { Arc.Radius - Arc.HalfWidth, Arc.Radius + Arc.HalfWidth }) {
            // A fresh copy for each edge keeps G at the centre-line radius, which the end-cap and
            // band checks below still need.
            TArcGeometry Edge = G;
            Edge.Radius = Radius;
            TRealPoint P1, P2;
            std::int16_t Count = 0;
            // The sides follow the outline, so some may run right to left; this call orders them
            // before looking for crossings.
            OrderedArcSegmentCrossings(Edge, TRealSegment { Side.X1, Side.Y1, Side.X2, Side.Y2 }, P1, P2, Count);
            if (Count > 0)
                return true;
        }
    }
    if (InsideQuad(Q, G.StartX, G.StartY, Tol) || InsideQuad(Q, G.EndX, G.EndY, Tol))
        return true;
    // The end caps are discs, and a quad may lie wholly inside the band.
    return CircleQuadTouch(Q, G.StartX, G.StartY, Arc.HalfWidth) || CircleQuadTouch(Q, G.EndX, G.EndY, Arc.HalfWidth)
        || PointInArcBand(Q.X1, Q.Y1, G.CenterX, G.CenterY, G.Radius, Arc.HalfWidth, G.StartAngle, G.EndAngle);
}
