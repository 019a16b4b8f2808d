// The point-in-polygon crossing test: inside, outside, the edges themselves, and rays through vertices.
#include "model/point_in_polygon.h"

#include "model/extents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// A closed outline: the last vertex repeats the first.
std::unique_ptr<TPolygon> Outline(std::initializer_list<TVertex> Points)
{
    auto P = std::make_unique<TPolygon>();
    int I = 0;
    for (const TVertex& V : Points)
        P->Vertices[static_cast<std::size_t>(I++)] = V;
    P->Vertices[static_cast<std::size_t>(I)] = *Points.begin();
    P->VertexCount = static_cast<std::int16_t>(I);
    UpdatePolygonExtents(P.get());
    return P;
}

struct TRow {
    double X, Y;
    bool Inside;
};

TEST(PointInPolygonTest, SquareEdgesAndOutside)
{
    const auto Square = Outline({ { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 } });
    for (const TRow& R : std::vector<TRow> { { 500, 500, true }, { 1500, 500, false }, { -1, 500, false },
             { 0, 500, true }, { 1000, 500, true }, { 500, 1000, true }, { 500, 1002, false } })
        EXPECT_EQ(IsPointInPolygon(R.X, R.Y, Square.get()), R.Inside) << R.X << "," << R.Y;
}

TEST(PointInPolygonTest, RaysThroughVerticesCountOncePerPassage)
{
    // A diamond: a ray level with its left and right corners passes through a corner, counted once.
    const auto Diamond = Outline({ { 500, 0 }, { 1000, 500 }, { 500, 1000 }, { 0, 500 } });
    // A notch whose bottom vertex lies level with the point: the ray passes through a vertex between
    // a falling and a rising edge, then through the outline's left side.
    const auto Notched
        = Outline({ { 0, 0 }, { 2000, 0 }, { 2000, 1000 }, { 1500, 1000 }, { 1000, 500 }, { 500, 1000 }, { 0, 1000 } });
    // A staircase: the ray through the left side's middle vertex passes it once.
    const auto Stepped = Outline({ { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 }, { 100, 500 } });
    for (const TRow& R : std::vector<TRow> { { 700, 500, true }, { 1200, 500, false }, { 300, 500, true } })
        EXPECT_EQ(IsPointInPolygon(R.X, R.Y, Diamond.get()), R.Inside) << "diamond " << R.X;
    for (const TRow& R :
        std::vector<TRow> { { 1800, 500, true }, { 1000, 800, false }, { 1200, 500, true }, { 300, 700, true } })
        EXPECT_EQ(IsPointInPolygon(R.X, R.Y, Notched.get()), R.Inside) << "notched " << R.X << "," << R.Y;
    for (const TRow& R : std::vector<TRow> { { 500, 500, true }, { 50, 500, false } })
        EXPECT_EQ(IsPointInPolygon(R.X, R.Y, Stepped.get()), R.Inside) << "stepped " << R.X;
}

TEST(PointInPolygonTest, NothingIsInsideNoPolygon)
{
    EXPECT_FALSE(IsPointInPolygon(0, 0, nullptr));
    const auto Degenerate = Outline({ { 0, 0 } });
    EXPECT_FALSE(IsPointInPolygon(500, 500, Degenerate.get()));
}

} // namespace
