// The touch dispatcher: a box pre-test, then the pair test for the two kinds.
#include "model/shape_tests.h"

#include "model/geometry.h"
#include "model/shape_tests_arc.h"
#include "model/shape_tests_quad.h"
#include "model/shape_tests_straight.h"

#include <utility>

namespace {

// Decides whether two clearance shapes touch. ShapesTouch compares the stored bounding boxes,
// settles unknown and equal kinds, and for a mixed pair swaps its own copies so that the lower
// role rank comes first and one branch serves both argument orders. The box check is more than a
// shortcut: several pair tests look at one axis alone and count on the boxes having overlapped.
// XMin to YMax must therefore be filled in along with the coordinates of the kind. IsPointOnShape
// takes the same path with a small square as the second shape.
bool KnownKind(TShapeKind Kind)
{
    return Kind == sk_Segment || Kind == sk_Rectangle || Kind == sk_Circle || Kind == sk_Arc
        || Kind == sk_ClearedRectangle || Kind == sk_Quad;
}

// Rank of each kind in the role order of the pair tests: the shape of the lower
// rank goes first after the swap below.
int RoleRank(TShapeKind Kind)
{
    switch (Kind) {
    case sk_Arc:
        return 0;
    case sk_Quad:
        return 1;
    case sk_ClearedRectangle:
        return 2;
    case sk_Rectangle:
        return 3;
    case sk_Segment:
        return 4;
    // The circle lands here. Being last, it is B in every mixed pair it belongs to.
    default:
        return 5;
    }
}

} // namespace

void SwapShapes(TClearanceShape& A, TClearanceShape& B)
{
    std::swap(A, B);
}

bool ShapesTouch(TClearanceShape A, TClearanceShape B)
{
    if (!BoxesOverlap(A.XMin, A.YMin, A.XMax, A.YMax, B.XMin, B.YMin, B.XMax, B.YMax))
        return false;
    const bool KnownA = KnownKind(A.Kind);
    const bool KnownB = KnownKind(B.Kind);
    // Once the boxes overlap, an unknown kind against a known one counts as touching, while two
    // unknown kinds count as apart.
    if (!KnownA || !KnownB)
        return KnownA != KnownB;
    // The box check has already decided this pair, since a rectangle is taken to fill its box.
    if (A.Kind == sk_Rectangle && B.Kind == sk_Rectangle)
        return true;
    if (A.Kind == sk_Circle && B.Kind == sk_Circle)
        return CirclesTouch(A.X1, A.Y1, B.X1, B.Y1, A.Radius, B.Radius);
    if (A.Kind == sk_Segment && B.Kind == sk_Segment)
        return SegmentsTouch(A.X1, A.Y1, A.X2, A.Y2, A.Radius, B.X1, B.Y1, B.X2, B.Y2, B.Radius);
    if (A.Kind == sk_Arc && B.Kind == sk_Arc)
        return ArcsTouch(A, B);
    if (A.Kind == sk_ClearedRectangle && B.Kind == sk_ClearedRectangle)
        return ClearedRectanglesTouch(A.X1, A.Y1, A.X2, A.Y2, A.Radius, B.X1, B.Y1, B.X2, B.Y2, B.Radius);
    if (A.Kind == sk_Quad && B.Kind == sk_Quad)
        return QuadsTouch(QuadOfShape(A), QuadOfShape(B));
    // Mixed pairs: A takes the first role of its test.
    if (RoleRank(B.Kind) < RoleRank(A.Kind))
        SwapShapes(A, B);
    // Equal kinds have returned by now and A holds the lower rank, so each inner default stands
    // for the one kind left: quad under arc, cleared rectangle under quad, rectangle under cleared
    // rectangle.
    switch (A.Kind) {
    case sk_Arc:
        switch (B.Kind) {
        case sk_Circle:
            return CircleArcTouch(A, B.X1, B.Y1, B.Radius);
        case sk_Segment:
            return SegmentArcTouch(A, B.X1, B.Y1, B.X2, B.Y2, B.Radius);
        case sk_Rectangle:
            return RectangleArcTouch(A, B.X1, B.Y1, B.X2, B.Y2);
        case sk_ClearedRectangle:
            return ArcClearedRectangleTouch(A, B.X1, B.Y1, B.X2, B.Y2, B.Radius);
        default:
            return ArcQuadTouch(A, QuadOfShape(B));
        }
    case sk_Quad:
        switch (B.Kind) {
        case sk_Circle:
            return CircleQuadTouch(QuadOfShape(A), B.X1, B.Y1, B.Radius);
        case sk_Segment:
            return SegmentQuadTouch(QuadOfShape(A), B.X1, B.Y1, B.X2, B.Y2, B.Radius);
        case sk_Rectangle:
            return RectangleQuadTouch(QuadOfShape(A), B.X1, B.Y1, B.X2, B.Y2);
        default:
            return ClearedRectangleQuadTouch(QuadOfShape(A), B.X1, B.Y1, B.X2, B.Y2, B.Radius);
        }
    case sk_ClearedRectangle:
        switch (B.Kind) {
        case sk_Circle:
            return CircleClearedRectangleTouch(A.X1, A.Y1, A.X2, A.Y2, A.Radius, B.X1, B.Y1, B.Radius);
        case sk_Segment:
            return SegmentClearedRectangleTouch(A.X1, A.Y1, A.X2, A.Y2, A.Radius, B.X1, B.Y1, B.X2, B.Y2, B.Radius);
        default:
            return RectangleClearedRectangleTouch(A.X1, A.Y1, A.X2, A.Y2, A.Radius, B.X1, B.Y1, B.X2, B.Y2);
        }
    case sk_Rectangle:
        if (B.Kind == sk_Circle)
            return CircleRectangleTouch(A.X1, A.Y1, A.X2, A.Y2, B.X1, B.Y1, B.Radius);
        return SegmentRectangleTouch(A.X1, A.Y1, A.X2, A.Y2, B.X1, B.Y1, B.X2, B.Y2, B.Radius);
    // Only a segment in A with a circle in B gets here; the segment's radius is passed before the
    // circle's.
    default:
        return CircleSegmentTouch(A.X1, A.Y1, A.X2, A.Y2, B.X1, B.Y1, A.Radius, B.Radius);
    }
}

bool IsPointOnShape(TClearanceShape Shape, double X, double Y)
{
    TClearanceShape Probe;
    Probe.Kind = sk_Rectangle;
    Probe.Layer = Shape.Layer;
    // The box and the corners are set together because the pre-test reads the one and the pair
    // tests read the other. The point (100, 50) becomes the square from (99, 49) to (101, 51).
    Probe.X1 = Probe.XMin = X - 1;
    Probe.Y1 = Probe.YMin = Y - 1;
    Probe.X2 = Probe.XMax = X + 1;
    Probe.Y2 = Probe.YMax = Y + 1;
    return ShapesTouch(Shape, Probe);
}
