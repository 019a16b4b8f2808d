// Shapes handed on together leave what Rectangle, Ellipse, RoundRect and Polygon leave one by one, each
// with the pen, the brush or both, in the selected colour or its own, in every raster mode, clipped and
// within a paint region.
#include "platform/gdi.h"

#include "tests/platform/surface_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using ShapeBatchTest = SurfaceFixture;

// Draws the same eighty random shapes twice, once with a GDI call for each and once with a single
// ShapeBatch, and expects equal pixels. RandomRuns makes the shapes and puts the polygon corners
// into one shared array, which a polygon run refers to by first and count. The fixture's DrawnIn
// repeats the comparison for eight combinations of raster mode, pen width and place. The second
// test covers an entry that cannot be drawn, a null list and an empty batch.
const ColorRef kOwnColours[] = { RGB(250, 20, 120), RGB(30, 230, 220), RGB(200, 120, 7) };

// Overlapping small and large shapes of every kind, some across the edges, with every paint, some in
// colours of their own (one of them the selected pen's).
std::vector<ShapeRun> RandomRuns(std::vector<Point>& points)
{
    // The fixed seed gives the same shapes on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(41u);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::vector<ShapeRun> runs;
    for (int k = 0; k < 80; ++k) {
        ShapeRun r;
        r.kind = static_cast<ShapeKind>(any(0, 3));
        r.paint = static_cast<ShapePaint>(any(0, 2));
        // About one run in three uses its own colour. The colour is filled in regardless and
        // counts only when hasColor is set.
        r.hasColor = any(0, 2) == 0;
        r.color = kOwnColours[any(0, 2)];
        const int size = any(0, 3) == 0 ? 60 : 6;
        r.left = any(-20, SurfaceFixture::kWidth + 10);
        r.top = any(-20, SurfaceFixture::kHeight + 10);
        // The offset may be zero or negative, so empty boxes and boxes with swapped edges are
        // compared too.
        r.right = r.left + any(-3, size);
        r.bottom = r.top + any(-3, size);
        r.cornerW = any(-2, 14);
        // About half the corners have equal width and height, which includes the negative widths.
        r.cornerH = any(0, 1) ? r.cornerW : any(0, 14);
        if (r.kind == ShapeKind::Polygon) {
            // An index rather than a pointer, because points may move its storage as it grows.
            r.first = static_cast<int>(points.size());
            r.count = any(3, 8);
            for (int i = 0; i < r.count; ++i)
                points.push_back({ r.left + any(-size, size), r.top + any(-size, size) });
        }
        runs.push_back(r);
    }
    return runs;
}

TEST_F(ShapeBatchTest, DrawsWhatItsShapesDrawOneByOne)
{
    std::vector<Point> points;
    const std::vector<ShapeRun> runs = RandomRuns(points);
    HGdiObj background = CreateSolidBrush(RGB(10, 40, 200));
    HGdiObj brush = CreateSolidBrush(RGB(90, 200, 30));
    struct Case {
        int rop, penWidth;
        Where where;
    };
    // Modes that depend on the old pixel reveal one drawn twice: under R2_XORPEN a second hit
    // restores the background. R2_NOP must leave the surface as it was.
    const Case cases[] = { { R2_COPYPEN, 1, Where::Whole }, { R2_XORPEN, 1, Where::Whole },
        { R2_NOTXORPEN, 1, Where::Clipped }, { R2_MERGEPEN, 3, Where::Region }, { R2_XORPEN, 2, Where::Region },
        { R2_NOT, 1, Where::Clipped }, { R2_NOP, 1, Where::Whole }, { R2_COPYPEN, 4, Where::Clipped } };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "mode " << c.rop << " pen " << c.penWidth << " where " << static_cast<int>(c.where));
        HGdiObj pen = CreatePen(PS_SOLID, c.penWidth, RGB(200, 120, 7));
        std::vector<HGdiObj> ownPens, ownBrushes;
        for (ColorRef own : kOwnColours) {
            ownPens.push_back(CreatePen(PS_SOLID, c.penWidth, own));
            ownBrushes.push_back(CreateSolidBrush(own));
        }
        auto select = [&](HDc d, ShapePaint paint, HGdiObj p, HGdiObj b) {
            // The null pen drops the outline and the null brush the fill, which is how single
            // calls express the paint of a run.
            SelectObject(d, paint == ShapePaint::BrushOnly ? GetStockObject(NULL_PEN) : p);
            SelectObject(d, paint == ShapePaint::PenOnly ? GetStockObject(NULL_BRUSH) : b);
        };
        auto oneByOne = [&](HDc d) {
            for (const ShapeRun& r : runs) {
                std::size_t own = 0;
                // Ends at a match, since RandomRuns takes colours only from kOwnColours. Without a
                // colour of its own the index stays 0 and is not used.
                while (r.hasColor && kOwnColours[own] != r.color)
                    ++own;
                select(d, r.paint, r.hasColor ? ownPens[own] : pen, r.hasColor ? ownBrushes[own] : brush);
                switch (r.kind) {
                case ShapeKind::Box:
                    Rectangle(d, r.left, r.top, r.right, r.bottom);
                    break;
                case ShapeKind::Ellipse:
                    Ellipse(d, r.left, r.top, r.right, r.bottom);
                    break;
                case ShapeKind::RoundBox:
                    RoundRect(d, r.left, r.top, r.right, r.bottom, r.cornerW, r.cornerH);
                    break;
                case ShapeKind::Polygon:
                    Polygon(d, points.data() + r.first, r.count);
                    break;
                }
            }
        };
        auto batched = [&](HDc d) {
            // Both tools are selected once for the whole batch; the paint and colour in the runs
            // decide what is used of them.
            select(d, ShapePaint::PenAndBrush, pen, brush);
            EXPECT_TRUE(ShapeBatch(d, runs.data(), static_cast<int>(runs.size()), points.data()));
        };
        auto draw = [&](auto&& how) { return DrawnIn(c.where, c.rop, background, how); };
        // DrawnIn clears the surface first, so the second picture does not build on the first.
        const std::vector<ColorRef> expected = draw(oneByOne);
        EXPECT_EQ(draw(batched), expected);
        // DrawnIn has put stock tools back into the context, so the pens and brushes are no longer
        // selected and can be deleted.
        EXPECT_TRUE(DeleteObject(pen));
        for (HGdiObj o : ownPens)
            EXPECT_TRUE(DeleteObject(o));
        for (HGdiObj o : ownBrushes)
            EXPECT_TRUE(DeleteObject(o));
    }
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(background));
}

// A polygon entry without two points draws nothing, as Polygon, while the others are drawn; the answer
// then says the batch was not drawn whole.
TEST_F(ShapeBatchTest, PolygonWithoutPointsDrawsNothingOfItsOwn)
{
    const Rect all { 0, 0, kWidth, kHeight };
    FillRect(dc, all, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    ShapeRun runs[2];
    runs[0].left = 10;
    runs[0].top = 10;
    runs[0].right = 20;
    runs[0].bottom = 20;
    runs[1].kind = ShapeKind::Polygon;
    // One point is too few for a polygon, but it exists in the array passed, so the run stays
    // within bounds.
    runs[1].count = 1;
    const Point one { 50, 50 };
    EXPECT_FALSE(ShapeBatch(dc, runs, 2, &one));
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 50, 50), RGB(0, 0, 0));
    // A null list is refused when the count says there is a shape, while a count of zero is a
    // batch drawn whole.
    EXPECT_FALSE(ShapeBatch(dc, nullptr, 1));
    EXPECT_TRUE(ShapeBatch(dc, nullptr, 0));
    SelectObject(dc, GetStockObject(BLACK_PEN));
}

} // namespace
