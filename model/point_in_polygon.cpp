// The point-in-polygon crossing test.
#include "model/point_in_polygon.h"

#include "model/geometry.h"

#include <algorithm>

namespace {

constexpr double RayEndX = -1'000'000.0;

int VertexCountOf(const TPolygon* Poly)
{
    return std::clamp<int>(Poly->VertexCount, 0, PolygonMaxVertices - 1);
}

// +1 up, -1 down, 0 horizontal.
int EdgeDirection(const TPolygon* Poly, int I)
{
    const TCoord Y0 = Poly->Vertices[I - 1].Y, Y1 = Poly->Vertices[I].Y;
    return Y1 > Y0 ? 1 : Y1 < Y0 ? -1 : 0;
}

// The direction of the last non-horizontal edge before edge I, looking back around the outline.
int PreviousDirection(const TPolygon* Poly, int I, int Last)
{
    for (int Step = 1; Step < Last; ++Step) {
        int J = I - Step;
        if (J < 1)
            J += Last;
        if (const int D = EdgeDirection(Poly, J))
            return D;
    }
    return 0;
}

} // namespace

bool IsPointInPolygonOutline(double X, double Y, const TPolygon* Poly)
{
    if (!Poly)
        return false;
    const int Last = VertexCountOf(Poly);
    int Crossings = 0;
    for (int I = 1; I <= Last; ++I) {
        const TVertex& A = Poly->Vertices[I - 1];
        const TVertex& B = Poly->Vertices[I];
        if (PointSegmentDistance(X, Y, A.X, A.Y, B.X, B.Y) < 1.0)
            return true;
        if (A.Y == B.Y)
            continue;
        if (Y < std::min(A.Y, B.Y) || Y > std::max(A.Y, B.Y))
            continue;
        const double MeetX = A.X + (Y - A.Y) * (double(B.X) - A.X) / (double(B.Y) - A.Y);
        if (MeetX > X || MeetX < RayEndX)
            continue;
        if (Y == A.Y || Y == B.Y) {
            // A vertex on the ray counts once, at the edge it starts, and only where the outline passes
            // through the ray's height instead of turning back at it.
            if (Y == A.Y && EdgeDirection(Poly, I) == PreviousDirection(Poly, I, Last))
                ++Crossings;
            continue;
        }
        ++Crossings;
    }
    return Crossings % 2 == 1;
}

bool IsPointInPolygon(double X, double Y, const TPolygon* Poly)
{
    if (!Poly)
        return false;
    if (X < Poly->X1 || X > Poly->X2 || Y < Poly->Y1 || Y > Poly->Y2)
        return false;
    return IsPointInPolygonOutline(X, Y, Poly);
}
