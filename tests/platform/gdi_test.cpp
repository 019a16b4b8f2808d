// Drawing into back buffers: exact pixels of the shapes, raster modes, text
// colours, memory contexts, and scrolling the pixels.
#include "platform/gdi.h"

#include "platform/native.h"
#include "tests/platform/recording_window.h"
#include "tests/platform/surface_fixture.h"
#include "tests/support/scoped_temp_dir.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Checks a GDI-style drawing interface by drawing into a window's back buffer and reading exact
// pixels back. The fixture tests start from a black 200 by 150 surface, so any other colour is
// something a call drew; several compare a fast or batched call with the same shapes drawn one at
// a time on an identical background. Pen, brush and raster mode live in the shared context and
// carry over from call to call, which is why tests put stock objects back before deleting their
// own. The tests outside the fixture create their own window to cover scrolling, painting,
// resizing, destruction during a paint, and huge coordinates.
constexpr ColorRef kBlack = RGB(0, 0, 0);
constexpr ColorRef kRed = RGB(255, 0, 0);

class GdiTest : public SurfaceFixture {
protected:
    // The base set-up has to run first because it provides the context used here. Painting the
    // whole surface black gives every test the background that Lit measures against.
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        Rect all { 0, 0, 200, 150 };
        FillRect(dc, all, GetStockObject(BLACK_BRUSH));
    }
    // The pixels in the box that are not black.
    std::set<std::pair<int, int>> Lit(int x0 = 0, int y0 = 0, int x1 = 60, int y1 = 60)
    {
        // The box is half open, so the defaults look at columns and rows 0 to 59 only. A shape
        // reaching further needs its own bounds, or its outer pixels go unnoticed. Black drawing
        // is not seen either, as it equals the background.
        std::set<std::pair<int, int>> lit;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (GetPixel(dc, x, y) != kBlack)
                    lit.insert({ x, y });
        return lit;
    }
};

// The box 10,10 to 13,12 covers columns 10 to 12 and rows 10 and 11, six pixels in all. The null
// pen matters: with an outline the lit pixels would no longer come from the brush alone.
TEST_F(GdiTest, RectangleExcludesItsRightAndBottomEdge)
{
    HGdiObj brush = CreateSolidBrush(kRed);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, brush);
    Rectangle(dc, 10, 10, 13, 12);
    std::set<std::pair<int, int>> expected { { 10, 10 }, { 11, 10 }, { 12, 10 }, { 10, 11 }, { 11, 11 }, { 12, 11 } };
    EXPECT_EQ(Lit(), expected);
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);
    // Selecting a stock brush releases the test's own one, so that the deletion below takes effect
    // at once instead of waiting for the context to let go of it.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

// The right and bottom edges are left out for the pen too: the outline runs over columns 20 to 24
// and rows 20 to 23. So 24,23 is its last corner, 25,23 is already outside, and 22,21 is interior
// that the hollow brush must not touch.
TEST_F(GdiTest, OutlineWithHollowBrushLeavesTheInside)
{
    HGdiObj pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(dc, 20, 20, 25, 24);
    auto lit = Lit();
    EXPECT_EQ(lit.size(), 14u); // 5 + 5 across, 2 + 2 down
    EXPECT_TRUE(lit.count({ 20, 20 }));
    EXPECT_TRUE(lit.count({ 24, 23 }));
    EXPECT_FALSE(lit.count({ 25, 23 }));
    EXPECT_FALSE(lit.count({ 22, 21 }));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(GdiTest, LineDrawsItsFirstPointAndLeavesItsLast)
{
    struct Case {
        int x1, y1, x2, y2;
        // The number of pixels is the larger of the two distances, as the line takes one step per
        // pixel along its longer axis. From 5,20 to 12,23 the distances are 7 and 3, so 7 pixels
        // light; equal ends give 0.
        std::size_t count;
    };
    const Case cases[] = {
        { 5, 5, 15, 5, 10 },
        { 5, 5, 5, 15, 10 },
        { 15, 15, 5, 5, 10 },
        { 5, 20, 12, 23, 7 },
        { 8, 8, 8, 8, 0 },
    };
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    for (const auto& c : cases) {
        Rect all { 0, 0, 200, 150 };
        // Lit counts whatever is not black, so the previous case's line has to be wiped before the
        // next one is counted.
        FillRect(dc, all, GetStockObject(BLACK_BRUSH));
        MoveTo(dc, c.x1, c.y1);
        LineTo(dc, c.x2, c.y2);
        auto lit = Lit();
        EXPECT_EQ(lit.size(), c.count) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        // With no length the first and last points are the same pixel and nothing is lit, so the
        // check on the first point would fail. The current position below must still arrive at the
        // end point in that case.
        if (c.count > 0) {
            EXPECT_TRUE(lit.count({ c.x1, c.y1 }));
            EXPECT_FALSE(lit.count({ c.x2, c.y2 }));
        }
        EXPECT_EQ(GetCurrentPosition(dc), (Point { c.x2, c.y2 }));
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// A one-pixel line lights the pixels of the error-term walk from its first point up to its last, for
// every direction and slope: short lines to every point of a square about the start, and long shallow
// and steep ones whose pixels come in long runs.
TEST_F(GdiTest, LineLightsThePixelsOfTheErrorTermWalk)
{
    // Reference version of the line, kept as plain as possible: one pixel per step until the end
    // point is reached, which itself is not inserted. From 0,0 to 3,1 the error starts at 2 and
    // the pixels are 0,0 then 1,0 then 2,1.
    auto walk = [](int x1, int y1, int x2, int y2) {
        std::set<std::pair<int, int>> lit;
        // The vertical distance is kept negative so that a single error term serves both axes: a
        // step in x adds dy and lowers it, a step in y adds dx and raises it.
        const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1, dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
        for (int err = dx + dy, x = x1, y = y1; x != x2 || y != y2;) {
            lit.insert({ x, y });
            // The doubled error is taken once, before either step. Both tests must see the same
            // value; if the second one read the error already changed by the x step, diagonal
            // moves would fall on other pixels.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        return lit;
    };
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    Rect all { 0, 0, 200, 150 };
    // Compares whole sets, so a missing pixel and a stray one both fail. The box passed in has to
    // contain the entire line, because walk reports all of its pixels regardless of the box.
    auto check = [&](int x1, int y1, int x2, int y2, int bx, int by, int bw, int bh) {
        FillRect(dc, all, GetStockObject(BLACK_BRUSH));
        MoveTo(dc, x1, y1);
        LineTo(dc, x2, y2);
        EXPECT_EQ(Lit(bx, by, bx + bw, by + bh), walk(x1, y1, x2, y2)) << x1 << "," << y1 << " to " << x2 << "," << y2;
    };
    // All 529 end points within 11 pixels of 30,30 in either direction, the start itself included.
    // The lines stay in 19 to 41, while the box checked is 18 to 42, which leaves a margin of one
    // pixel on each side to catch strays.
    for (int dy = -11; dy <= 11; ++dy)
        for (int dx = -11; dx <= 11; ++dx)
            check(30, 30, 30 + dx, 30 + dy, 18, 18, 25, 25);
    const std::pair<Point, Point> long_lines[] = {
        { { 5, 7 }, { 190, 20 } },
        { { 190, 140 }, { 2, 131 } },
        { { 3, 140 }, { 17, 2 } },
        { { 160, 1 }, { 157, 148 } },
        { { 10, 10 }, { 150, 120 } },
    };
    for (const auto& [a, b] : long_lines)
        check(a.x, a.y, b.x, b.y, 0, 0, 200, 150);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// The disc occupies pixels 10 to 19 each way, so a pixel and its mirror image add up to 10 + 19 =
// 29, which is where the 29 - x and 29 - y come from. The radius is 5, and the tolerance at the
// end accepts 71 to 86 pixels around the ideal 78.5.
TEST_F(GdiTest, EllipseFillsTheInscribedDiscSymmetrically)
{
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, 10, 10, 20, 20);
    auto lit = Lit();
    // Inside the box only, touching each side, with the corners left out.
    for (auto [x, y] : lit) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 20);
        EXPECT_GE(y, 10);
        EXPECT_LT(y, 20);
        EXPECT_TRUE(lit.count({ 29 - x, y })) << "mirror of " << x << "," << y;
        EXPECT_TRUE(lit.count({ x, 29 - y }));
    }
    EXPECT_TRUE(lit.count({ 10, 14 }));
    EXPECT_TRUE(lit.count({ 19, 15 }));
    EXPECT_TRUE(lit.count({ 14, 10 }));
    EXPECT_TRUE(lit.count({ 15, 19 }));
    EXPECT_TRUE(lit.count({ 15, 15 }));
    EXPECT_FALSE(lit.count({ 10, 10 }));
    EXPECT_FALSE(lit.count({ 19, 19 }));
    // Close to the disc's area, pi * 25.
    EXPECT_NEAR(static_cast<double>(lit.size()), 78.5, 8.0);
}

TEST_F(GdiTest, ArcRunsCounterClockwiseFromTheFirstRadialToTheSecond)
{
    // The ring covers pixels 0 to 40, so its centre is 20,20. The radial points only give
    // directions: 41,20 lies due east of the centre and 20,0 due north, y growing downwards.
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    // East to north on the circle in (0, 0)-(41, 41): the upper right quarter.
    Arc(dc, 0, 0, 41, 41, 41, 20, 20, 0);
    auto lit = Lit(0, 0, 45, 45);
    EXPECT_TRUE(lit.count({ 40, 20 }));
    EXPECT_TRUE(lit.count({ 20, 0 }));
    // The bounds in the loop would also hold if only the two ends had been drawn. This flag
    // demands at least one pixel out on the bulge of the quarter.
    bool upperRight = false;
    for (auto [x, y] : lit) {
        EXPECT_GE(x, 20);
        EXPECT_LE(y, 20);
        upperRight |= (x > 30 && y < 10);
    }
    EXPECT_TRUE(upperRight);
    // The other way round is the remaining three quarters.
    Rect all { 0, 0, 200, 150 };
    FillRect(dc, all, GetStockObject(BLACK_BRUSH));
    Arc(dc, 0, 0, 41, 41, 20, 0, 41, 20);
    auto rest = Lit(0, 0, 45, 45);
    EXPECT_TRUE(rest.count({ 0, 20 }));
    EXPECT_TRUE(rest.count({ 20, 40 }));
    // This point is 14 across and 14 up from the centre, about 19.8 away, so it lies on the
    // quarter drawn first. Swapping the radials must leave it dark.
    EXPECT_FALSE(rest.count({ 34, 6 }));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

// Copy and merge draw an arc's pixels as they come; XOR must hit each once. All three light the same
// pixels, for full rings, arcs through the start angle, boxes past the surface and a single point.
TEST_F(GdiTest, ArcLightsTheSamePixelsInCopyMergeAndXor)
{
    struct Case {
        int left, top, right, bottom, x3, y3, x4, y4;
    };
    const std::vector<Case> cases {
        { 10, 10, 131, 101, 70, 10, 70, 10 },
        { 20, 5, 90, 140, 90, 30, 20, 120 },
        { 40, 40, 180, 100, 0, 70, 200, 71 },
        { -60, -30, 150, 170, 150, 150, -60, 0 },
        { 50, 50, 51, 51, 50, 50, 50, 50 },
    };
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    HGdiObj old = SelectObject(dc, pen);
    Rect all { 0, 0, 200, 150 };
    for (const Case& c : cases) {
        std::set<std::pair<int, int>> lit[3];
        // On a black surface these three modes all turn a pixel hit once into the pen colour.
        // Under XOR a second hit turns it black again, so a repeated pixel shows up as a hole in
        // the first set.
        const int rops[3] = { R2_XORPEN, R2_COPYPEN, R2_MERGEPEN };
        for (int k = 0; k < 3; ++k) {
            FillRect(dc, all, GetStockObject(BLACK_BRUSH));
            SetROP2(dc, rops[k]);
            Arc(dc, c.left, c.top, c.right, c.bottom, c.x3, c.y3, c.x4, c.y4);
            lit[k] = Lit(0, 0, 200, 150);
            for (auto [x, y] : lit[k])
                EXPECT_EQ(GetPixel(dc, x, y), kRed) << rops[k] << " " << x << "," << y;
        }
        // Three empty sets would compare equal, so the XOR set is required to hold something
        // before the other two are measured against it.
        EXPECT_FALSE(lit[0].empty()) << c.left;
        EXPECT_EQ(lit[1], lit[0]) << c.left;
        EXPECT_EQ(lit[2], lit[0]) << c.left;
    }
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// A gap would leave the pixels beside it with a single neighbour, so demanding two of the eight
// surrounding pixels finds breaks in the ring. The pixel 30,17 is the centre of the box and shows
// that the hollow brush left the inside alone.
TEST_F(GdiTest, EllipseOutlineIsClosed)
{
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    Ellipse(dc, 5, 5, 56, 30);
    auto lit = Lit(0, 0, 60, 35);
    // Every lit pixel has a lit neighbour on each side of the ring walk: at least two.
    for (auto [x, y] : lit) {
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && lit.count({ x + dx, y + dy }))
                    ++neighbours;
        EXPECT_GE(neighbours, 2) << x << "," << y;
    }
    EXPECT_FALSE(lit.count({ 30, 17 }));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
}

// A band of side-by-side lines must leave the very pixels that drawing its lines one by one leaves,
// inside the surface, across its edge and in every raster mode.
TEST_F(GdiTest, LineBandDrawsWhatItsLinesDrawOneByOne)
{
    struct Case {
        // The band consists of the base line shifted by k pixels, for k from first up to but not
        // including first + count. With -1 and 3 the shifts are -1, 0 and 1, along x when acrossX
        // is set and along y otherwise.
        int x1, y1, x2, y2, first, count;
        bool acrossX;
        int rop;
    };
    const Case cases[] = {
        { 20, 10, 47, 130, -1, 3, true, R2_COPYPEN }, // steep
        { 10, 20, 180, 57, -1, 2, false, R2_COPYPEN }, // shallow
        { 150, 140, 120, 5, 0, 3, true, R2_MERGEPEN },
        { 30, 60, 30, 60, -1, 3, true, R2_COPYPEN }, // no length
        { 190, 20, 210, 140, -1, 3, true, R2_COPYPEN }, // across the right edge
        { -5, 10, 40, 120, -1, 3, true, R2_MERGEPEN }, // from outside
        { 20, 20, 90, 130, -1, 3, true, R2_XORPEN }, // a mode that may not be walked together
        { 20, 20, 180, 40, 0, 2, false, R2_NOTXORPEN },
    };
    HGdiObj background = CreateSolidBrush(RGB(10, 40, 200));
    HGdiObj pen = CreatePen(PS_SOLID, 1, RGB(200, 120, 7));
    SelectObject(dc, pen);
    Rect all { 0, 0, 200, 150 };
    Rect stripe { 0, 50, 200, 90 };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " mode " << c.rop);
        // Both passes have to start from the same pixels, since most modes used here read what is
        // already there. Black with a coloured stripe over rows 50 to 89 gives those modes two
        // different backgrounds to combine with.
        auto prepare = [&]() {
            SetROP2(dc, R2_COPYPEN);
            FillRect(dc, all, GetStockObject(BLACK_BRUSH));
            FillRect(dc, stripe, background);
            SetROP2(dc, c.rop);
        };
        const int ox = c.acrossX ? 1 : 0, oy = c.acrossX ? 0 : 1;
        prepare();
        for (int k = c.first; k < c.first + c.count; ++k) {
            MoveTo(dc, c.x1 + ox * k, c.y1 + oy * k);
            LineTo(dc, c.x2 + ox * k, c.y2 + oy * k);
        }
        const std::vector<ColorRef> oneByOne = Snapshot();
        const Point end = GetCurrentPosition(dc);
        prepare();
        // Moves the current position away from where the single lines left it. Otherwise the
        // comparison of end points below could pass without LineBand setting the position at all.
        MoveTo(dc, 0, 0);
        EXPECT_TRUE(LineBand(dc, c.x1, c.y1, c.x2, c.y2, c.first, c.count, c.acrossX));
        EXPECT_EQ(Snapshot(), oneByOne);
        EXPECT_EQ(GetCurrentPosition(dc), end);
    }
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(background));
}

// Lines and bands handed on together leave what MoveTo and LineTo, or LineBand, leave for each in turn:
// overlapping lines in modes where the order and repeated pixels matter, 45-degree lines, wide and
// patterned pens, lines across the edge and a clip, and the current position where the last one ends.
TEST_F(GdiTest, LineBatchDrawsWhatItsLinesDrawOneByOne)
{
    // Entries are drawn in list order and deliberately cross, so that under XOR, NOT or merge a
    // pixel shared by two lines depends on being hit the right number of times. The trailing
    // values of a band are the first shift, the number of lines and the shift direction.
    const std::vector<LineRun> runs = {
        { { 10, 10 }, { 150, 90 } }, // crossed by the next two
        { { 150, 10 }, { 10, 90 } },
        { { 80, 0 }, { 80, 149 } },
        { { 20, 120 }, { 120, 20 }, -1, 3, true }, // a band at 45 degrees
        { { 30, 30 }, { 100, 100 } },
        { { 100, 30 }, { 30, 100 }, 0, 2, false },
        { { 80, 30 }, { 80, 30 } }, // no length
        { { -40, 120 }, { 260, 100 } }, // across both sides
        { { 195, 10 }, { 230, 140 }, -1, 3, true }, // a band across the edge
        { { 190, 140 }, { 30000, -20000 } }, // far beyond the surface
        { { 20, 130 }, { 60, 131 } },
        { { 40, 140 }, { 150, 60 }, -1, 3, false },
    };
    struct Case {
        int style, width, rop;
        bool clipped;
    };
    const Case cases[] = {
        { PS_SOLID, 1, R2_COPYPEN, false },
        { PS_SOLID, 1, R2_XORPEN, false },
        { PS_SOLID, 1, R2_NOTXORPEN, true },
        { PS_SOLID, 1, R2_MERGEPEN, true },
        { PS_SOLID, 1, R2_NOP, false },
        { PS_SOLID, 1, R2_NOT, true },
        { PS_SOLID, 4, R2_XORPEN, false },
        { PS_SOLID, 7, R2_MERGEPEN, true },
        { PS_DOT, 1, R2_XORPEN, true },
    };
    HGdiObj background = CreateSolidBrush(RGB(10, 40, 200));
    Rect all { 0, 0, 200, 150 };
    Rect stripe { 0, 50, 200, 90 };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " width " << c.width << " mode " << c.rop
                                        << (c.clipped ? " clipped" : ""));
        HGdiObj pen = CreatePen(c.style, c.width, RGB(200, 120, 7));
        SelectObject(dc, pen);
        auto prepare = [&]() {
            SetROP2(dc, R2_COPYPEN);
            FillRect(dc, all, GetStockObject(BLACK_BRUSH));
            FillRect(dc, stripe, background);
            SetROP2(dc, c.rop);
        };
        // Intersecting can only shrink the clip, so it is undone by restoring the saved state. The
        // pen was selected before the save and is therefore still selected after the restore,
        // which is why a stock pen goes in before the deletion.
        const int saved = SaveDC(dc);
        if (c.clipped)
            IntersectClipRect(dc, 25, 15, 170, 120);
        prepare();
        for (const LineRun& r : runs) {
            // A count above zero marks a band of parallel lines; otherwise the entry is a single
            // line between its two points.
            if (r.count > 0) {
                LineBand(dc, r.a.x, r.a.y, r.b.x, r.b.y, r.first, r.count, r.acrossX);
            } else {
                MoveTo(dc, r.a.x, r.a.y);
                LineTo(dc, r.b.x, r.b.y);
            }
        }
        const std::vector<ColorRef> oneByOne = Snapshot();
        const Point end = GetCurrentPosition(dc);
        prepare();
        MoveTo(dc, 0, 0);
        EXPECT_TRUE(LineBatch(dc, runs.data(), static_cast<int>(runs.size())));
        EXPECT_EQ(Snapshot(), oneByOne);
        EXPECT_EQ(GetCurrentPosition(dc), end);
        // A shorter count must stop the batch early and leave the position at the third entry's
        // end, 80,149. This comes after the pixel comparison, so what it draws does not disturb
        // the result.
        EXPECT_TRUE(LineBatch(dc, runs.data(), 3));
        EXPECT_EQ(GetCurrentPosition(dc), runs[2].b);
        RestoreDC(dc, saved);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        EXPECT_TRUE(DeleteObject(pen));
    }
    SetROP2(dc, R2_COPYPEN);
    // An empty batch is accepted as a success, even with a null pointer.
    EXPECT_TRUE(LineBatch(dc, nullptr, 0));
    EXPECT_TRUE(DeleteObject(background));
}

// Round boxes among the lines of a batch leave what RoundRect with no pen and a solid brush of the entry's
// colour leaves in their turn, boxes what Rectangle so (or with the pen alone) leaves, arcs what Arc leaves, and
// entries of their own colour what a pen like the current one in that colour leaves: random capsules, boxes, rings,
// arcs, bands and lines over each other in every raster mode, with wide and dotted pens, under a clip and in a paint
// context whose invalid area is two rectangles.
TEST_F(GdiTest, LineBatchFillsItsRoundBoxesAndDrawsEntriesOfTheirOwnColour)
{
    // Fixed seeds make a failure repeatable. The distribution's mapping is left to the standard
    // library, so another library may produce a different but equally steady list.
    std::mt19937 random(4141);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const ColorRef colours[] = { RGB(200, 120, 7), RGB(30, 220, 90), RGB(255, 255, 255) };
    std::vector<LineRun> runs;
    for (int k = 0; k < 60; ++k) {
        // Both ends may lie up to 20 pixels outside the left and top and 10 past the right and
        // bottom, so many entries get cut at the surface's edge.
        LineRun r { { any(-20, 210), any(-20, 160) }, { any(-20, 210), any(-20, 160) } };
        const int kind = any(0, 3);
        if (kind == 0) {
            // A capsule is 2 * half + 1 pixels thick, with a corner size of 2 * half. With half 2
            // and length 10, lying across, the box is 15 by 5 with corner 4. With half 0 it
            // shrinks to a straight run one pixel thick.
            const int half = any(0, 4), length = any(0, 60);
            const bool across = any(0, 1) == 1;
            r.b = across ? Point { r.a.x + length + 2 * half + 1, r.a.y + 2 * half + 1 }
                         : Point { r.a.x + 2 * half + 1, r.a.y + length + 2 * half + 1 };
            r.roundBox = true;
            r.corner = 2 * half;
        } else if (kind == 1) {
            // Arbitrary sizes, including negative and zero ones and negative corners. Whatever
            // RoundRect makes of such a box, the batch has to make the same of it.
            r.b = { r.a.x + any(-12, 30), r.a.y + any(-12, 30) };
            r.roundBox = true;
            r.corner = any(-3, 12);
        } else if (kind == 2) {
            r.first = -1;
            r.count = any(2, 3);
            r.acrossX = any(0, 1) == 1;
        }
        const int colour = any(0, 2);
        // Only colour 0 may be left out, because the batch is run with the pen of that colour
        // selected and an entry without its own colour takes the current pen's. Leaving out
        // another colour would make the two passes draw differently.
        r.hasColor = colour > 0 || any(0, 1) == 1;
        r.color = colours[colour];
        runs.push_back(r);
    }
    // Arcs and whole rings (equal radials), small ones like the repaint's many marks and larger ones, at
    // random places among the other entries.
    std::mt19937 arcRandom(907);
    // Arcs draw from a generator of their own, so changing how many numbers they use leaves the 60
    // entries above as they are.
    auto anyArc = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(arcRandom); };
    for (int k = 0; k < 40; ++k) {
        LineRun r { { anyArc(-20, 210), anyArc(-20, 160) }, {} };
        const int size = anyArc(0, 3) == 0 ? anyArc(10, 90) : anyArc(1, 12);
        r.b = { r.a.x + size + anyArc(-1, 1), r.a.y + size + anyArc(-1, 1) };
        if (anyArc(0, 4) == 0)
            std::swap(r.a, r.b); // a box given from its far corner
        r.arc = true;
        const int centreX = (r.a.x + r.b.x) / 2, centreY = (r.a.y + r.b.y) / 2;
        // Half of the arcs start due east of the centre, and half of all arcs end where they
        // start, which asks for the full ring. The remaining radials point anywhere, and may even
        // fall on the centre itself.
        r.from = anyArc(0, 1) == 0 ? Point { std::max(r.a.x, r.b.x), centreY }
                                   : Point { centreX + anyArc(-30, 30), centreY + anyArc(-30, 30) };
        r.to = anyArc(0, 1) == 0 ? r.from : Point { centreX + anyArc(-30, 30), centreY + anyArc(-30, 30) };
        const int colour = anyArc(0, 2);
        r.hasColor = colour > 0 || anyArc(0, 1) == 1;
        r.color = colours[colour];
        // The offset may equal the size, so an arc can also land at the very end. The position
        // matters because entries overlap and later ones draw over earlier ones.
        runs.insert(runs.begin() + anyArc(0, static_cast<int>(runs.size())), r);
    }
    // Boxes, single pixels above all, and a few given from their far corner or of no size.
    std::mt19937 boxRandom(5151);
    auto anyBox = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(boxRandom); };
    for (int k = 0; k < 30; ++k) {
        LineRun r { { anyBox(-5, 205), anyBox(-5, 155) }, {} };
        // About one box in three gets a free size from -4 to 12 each way; the others are one pixel
        // high and one to three wide.
        r.b = anyBox(0, 2) == 0 ? Point { r.a.x + anyBox(-4, 12), r.a.y + anyBox(-4, 12) }
                                : Point { r.a.x + anyBox(1, 3), r.a.y + 1 };
        r.box = true;
        // A frame is still marked as a box, but stands for the outline drawn with the pen alone.
        // The one-by-one pass therefore has to test frame before box.
        r.frame = anyBox(0, 2) == 0;
        const int colour = anyBox(0, 2);
        r.hasColor = colour > 0 || anyBox(0, 1) == 1;
        r.color = colours[colour];
        runs.insert(runs.begin() + anyBox(0, static_cast<int>(runs.size())), r);
    }
    HGdiObj brushes[3];
    for (int i = 0; i < 3; ++i)
        brushes[i] = CreateSolidBrush(colours[i]);
    HGdiObj background = CreateSolidBrush(RGB(10, 40, 200));
    struct Case {
        int rop;
        Where where;
        int style, width;
    };
    const Case cases[] = { { R2_COPYPEN, Where::Whole, PS_SOLID, 1 }, { R2_XORPEN, Where::Whole, PS_SOLID, 1 },
        { R2_NOTXORPEN, Where::Clipped, PS_SOLID, 1 }, { R2_MERGEPEN, Where::Region, PS_SOLID, 1 },
        { R2_XORPEN, Where::Region, PS_SOLID, 1 }, { R2_NOT, Where::Clipped, PS_SOLID, 1 },
        { R2_NOP, Where::Whole, PS_SOLID, 1 }, { R2_COPYPEN, Where::Clipped, PS_SOLID, 3 },
        { R2_XORPEN, Where::Whole, PS_DOT, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.rop << " where " << static_cast<int>(c.where) << " style "
                                        << c.style << " width " << c.width);
        HGdiObj pens[3];
        for (int i = 0; i < 3; ++i)
            pens[i] = CreatePen(c.style, c.width, colours[i]);
        // Gives the place of the entry's colour in the table, which also selects the matching pen
        // and brush. An entry without its own colour maps to 0, the pen the batch runs with.
        auto index = [&](const LineRun& r) {
            return r.hasColor ? static_cast<int>(std::find(colours, colours + 3, r.color) - colours) : 0;
        };
        // The reference pass. It counts on a null brush being selected whenever an entry begins,
        // since the Rectangle call for a frame would otherwise fill its inside; the filled shapes
        // put that brush back when they are done.
        auto oneByOne = [&](HDc d) {
            for (const LineRun& r : runs) {
                const int i = index(r);
                if (r.frame) {
                    SelectObject(d, pens[i]);
                    Rectangle(d, r.a.x, r.a.y, r.b.x, r.b.y);
                    continue;
                }
                if (r.roundBox || r.box) {
                    SelectObject(d, GetStockObject(NULL_PEN));
                    SelectObject(d, brushes[i]);
                    if (r.box)
                        Rectangle(d, r.a.x, r.a.y, r.b.x, r.b.y);
                    else
                        RoundRect(d, r.a.x, r.a.y, r.b.x, r.b.y, r.corner, r.corner);
                    SelectObject(d, GetStockObject(NULL_BRUSH));
                    continue;
                }
                SelectObject(d, pens[i]);
                if (r.arc) {
                    Arc(d, r.a.x, r.a.y, r.b.x, r.b.y, r.from.x, r.from.y, r.to.x, r.to.y);
                } else if (r.count > 0) {
                    LineBand(d, r.a.x, r.a.y, r.b.x, r.b.y, r.first, r.count, r.acrossX);
                } else {
                    MoveTo(d, r.a.x, r.a.y);
                    LineTo(d, r.b.x, r.b.y);
                }
            }
        };
        auto batched = [&](HDc d) {
            SelectObject(d, pens[0]);
            EXPECT_TRUE(LineBatch(d, runs.data(), static_cast<int>(runs.size())));
        };
        // Runs either pass under the same place, mode and background and returns the resulting
        // pixels. The null brush is selected here so that both passes begin with the same context
        // state.
        auto draw = [&](auto&& how) {
            return DrawnIn(c.where, c.rop, background, [&](HDc d) {
                SelectObject(d, GetStockObject(NULL_BRUSH));
                how(d);
            });
        };
        const std::vector<ColorRef> expected = draw(oneByOne);
        EXPECT_EQ(draw(batched), expected);
        for (HGdiObj p : pens)
            EXPECT_TRUE(DeleteObject(p));
    }
    for (HGdiObj b : brushes)
        EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(background));
}

// A line cut by the clip lights exactly the pixels of the whole line that lie inside the clip, from
// whichever side it enters or leaves, steep or shallow.
TEST_F(GdiTest, ClippedLineLightsThePixelsOfTheWholeLineInsideTheClip)
{
    struct Case {
        int x1, y1, x2, y2;
        Rect clip;
    };
    const Case cases[] = {
        { 5, 5, 190, 140, { 40, 30, 120, 90 } },
        { 190, 3, 4, 147, { 0, 60, 200, 75 } }, // a thin strip across a steep line
        { 2, 70, 198, 81, { 0, 74, 200, 77 } }, // and across a shallow one
        { 100, 140, 103, 2, { 101, 0, 103, 150 } }, { 180, 20, 20, 21, { 60, 0, 61, 150 } },
        { 10, 10, 150, 10, { 30, 5, 90, 20 } }, { 70, 145, 70, 5, { 0, 40, 200, 41 } },
        { 10, 140, 60, 100, { 100, 0, 200, 150 } }, // misses the clip
    };
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    Rect all { 0, 0, 200, 150 };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        FillRect(dc, all, GetStockObject(BLACK_BRUSH));
        MoveTo(dc, c.x1, c.y1);
        LineTo(dc, c.x2, c.y2);
        // The expected picture is the unclipped line with everything outside the clip painted over
        // in black. A line that was recomputed from a rounded entry point at the clip's edge could
        // choose other pixels and would fail.
        std::vector<ColorRef> expected = Snapshot();
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (x < c.clip.left || x >= c.clip.right || y < c.clip.top || y >= c.clip.bottom)
                    expected[static_cast<std::size_t>(y * 200 + x)] = kBlack;
        // The wipe has to come before the clip is set. Done afterwards, it would leave the parts
        // of the whole line outside the clip on the surface.
        FillRect(dc, all, GetStockObject(BLACK_BRUSH));
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
        MoveTo(dc, c.x1, c.y1);
        LineTo(dc, c.x2, c.y2);
        RestoreDC(dc, saved);
        EXPECT_EQ(Snapshot(), expected);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(GdiTest, XorDrawingTwiceRestoresEveryPixel)
{
    // Something to draw over first.
    HGdiObj blue = CreateSolidBrush(RGB(10, 40, 200));
    Rect stripe { 0, 30, 200, 70 };
    FillRect(dc, stripe, blue);
    std::vector<ColorRef> before = Snapshot();

    HGdiObj wide = CreatePen(PS_SOLID, 5, RGB(255, 255, 255));
    HGdiObj thin = CreatePen(PS_SOLID, 1, RGB(0, 255, 128));
    HGdiObj brush = CreateSolidBrush(RGB(200, 100, 50));
    Point poly[] = { { 10, 10 }, { 60, 20 }, { 30, 60 }, { 10, 10 }, { 70, 70 } };
    // XOR with a fixed colour and NOT both cancel when applied a second time, in whatever order
    // they overlap, so a repeat must bring every pixel back. The mode, pen and brush are chosen
    // anew inside, because the previous run ends with NOT, a null pen and the filled brush.
    auto draw = [&]() {
        SetROP2(dc, R2_XORPEN);
        SelectObject(dc, thin);
        SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        Polyline(dc, poly, 5);
        Rectangle(dc, 5, 5, 50, 40);
        Ellipse(dc, 40, 40, 90, 80);
        RoundRect(dc, 100, 10, 160, 60, 20, 16);
        Arc(dc, 100, 60, 160, 120, 160, 90, 130, 60);
        SelectObject(dc, wide);
        MoveTo(dc, 20, 100);
        LineTo(dc, 180, 20);
        Point crossing[] = { { 120, 80 }, { 190, 140 }, { 190, 80 }, { 120, 140 } };
        Polyline(dc, crossing, 4);
        Arc(dc, 20, 80, 90, 145, 20, 110, 90, 110);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        Ellipse(dc, 60, 5, 95, 35);
        Rectangle(dc, 150, 100, 195, 148);
        Point tri[] = { { 10, 120 }, { 60, 140 }, { 30, 100 } };
        Polygon(dc, tri, 3);
        Rect focus { 3, 3, 120, 90 };
        DrawFocusRect(dc, focus);
        SetROP2(dc, R2_NOT);
        Rectangle(dc, 70, 90, 110, 130);
    };
    draw();
    // Guards against a drawing that does nothing, which would pass the final comparison trivially.
    EXPECT_NE(Snapshot(), before);
    draw();
    EXPECT_EQ(Snapshot(), before);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGdiObj o : { wide, thin, brush, blue })
        EXPECT_TRUE(DeleteObject(o));
}

TEST_F(GdiTest, RasterModesCombineThePenWithThePixel)
{
    struct Case {
        int rop;
        ColorRef pen, under, result;
    };
    // The results follow bit by bit in each channel. For the mask mode, 0xF0 and 0x3C gives 0x30;
    // for the inverted XOR, equal values give 0xFF; for merge, 0x80 or 0x01 gives 0x81.
    const Case cases[] = {
        { R2_COPYPEN, RGB(1, 2, 3), RGB(100, 100, 100), RGB(1, 2, 3) },
        { R2_XORPEN, RGB(0xF0, 0x0F, 0xFF), RGB(0x0F, 0x0F, 0x00), RGB(0xFF, 0x00, 0xFF) },
        { R2_NOT, RGB(1, 2, 3), RGB(0x10, 0x20, 0x30), RGB(0xEF, 0xDF, 0xCF) },
        { R2_MERGEPEN, RGB(0x80, 0, 0x01), RGB(0x01, 0x02, 0x80), RGB(0x81, 0x02, 0x81) },
        { R2_NOTXORPEN, RGB(0xFF, 0, 0), RGB(0xFF, 0, 0), RGB(0xFF, 0xFF, 0xFF) },
        { R2_MASKPEN, RGB(0xF0, 0xFF, 0), RGB(0x3C, 0x0F, 0xFF), RGB(0x30, 0x0F, 0) },
        { R2_NOP, RGB(1, 2, 3), RGB(9, 9, 9), RGB(9, 9, 9) },
    };
    for (const auto& c : cases) {
        SetROP2(dc, R2_COPYPEN);
        SetPixel(dc, 30, 30, c.under);
        HGdiObj pen = CreatePen(PS_SOLID, 1, c.pen);
        SelectObject(dc, pen);
        SetROP2(dc, c.rop);
        MoveTo(dc, 30, 30);
        // A line leaves out its last point, so going one step to the right applies the mode to
        // pixel 30,30 exactly once.
        LineTo(dc, 31, 30);
        EXPECT_EQ(GetPixel(dc, 30, 30), c.result) << "mode " << c.rop;
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    // Setting a mode answers the one it replaces, here the last from the table.
    EXPECT_EQ(SetROP2(dc, R2_COPYPEN), R2_NOP);
}

TEST_F(GdiTest, FillRectIgnoresTheRasterModeAndNullPenDrawsNoOutline)
{
    SetROP2(dc, R2_XORPEN);
    HGdiObj red = CreateSolidBrush(kRed);
    Rect r { 0, 0, 4, 4 };
    // Filling twice is what tells the two behaviours apart: if the XOR mode applied, the second
    // fill would turn the red back to black.
    FillRect(dc, r, red);
    FillRect(dc, r, red);
    EXPECT_EQ(GetPixel(dc, 1, 1), kRed);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 10, 10, 40, 40);
    Ellipse(dc, 10, 10, 40, 40);
    EXPECT_TRUE(Lit(5, 5, 45, 45).empty());
    DeleteObject(red);
}

TEST_F(GdiTest, SelectAnswersThePreviousObjectAndDeletionWaitsForRelease)
{
    HGdiObj pen = CreatePen(PS_SOLID, 2, kRed);
    HGdiObj old = SelectObject(dc, pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(pen));
    // Still selected: it keeps drawing until it is replaced.
    MoveTo(dc, 50, 50);
    LineTo(dc, 60, 50);
    EXPECT_EQ(GetPixel(dc, 52, 50), kRed);
    // Putting the old pen back still answers the handle of the pen already marked for deletion.
    // That release is what really ends it, so deleting it again fails, as does deleting a stock
    // object.
    EXPECT_EQ(SelectObject(dc, old), pen);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
}

TEST_F(GdiTest, TextUsesTheTextColourAndOpaqueBackground)
{
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    SetBkMode(dc, OPAQUE);
    // The measured extent bounds the area scanned below and must also match the opaque background,
    // whose first pixel to the right of it has to stay black.
    Size ext = GetTextExtent(dc, "W");
    ASSERT_GT(ext.cx, 0);
    ASSERT_GT(ext.cy, 0);
    TextOut(dc, 20, 20, "W");
    std::set<ColorRef> colours;
    for (int y = 20; y < 20 + ext.cy; ++y)
        for (int x = 20; x < 20 + ext.cx; ++x)
            colours.insert(GetPixel(dc, x, y));
    EXPECT_TRUE(colours.count(RGB(255, 255, 0)));
    EXPECT_TRUE(colours.count(RGB(0, 0, 255)));
    EXPECT_EQ(colours.size(), 2u); // no antialiasing shades
    EXPECT_EQ(GetPixel(dc, 20 + ext.cx, 20), kBlack);
}

TEST_F(GdiTest, DrawTextCentresInTheBox)
{
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    Rect box { 0, 0, 100, 40 };
    DrawText(dc, "I", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    auto lit = Lit(0, 0, 100, 40);
    // Without any lit pixel the starting values 100 and 0 would average to exactly 50 and the
    // centring check would pass on an empty picture.
    ASSERT_FALSE(lit.empty());
    int minX = 100, maxX = 0;
    for (auto [x, y] : lit) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    EXPECT_NEAR((minX + maxX) / 2.0, 50.0, 3.0);
}

TEST_F(GdiTest, MemoryContextBlitsIntoTheWindow)
{
    HDc mem = CreateCompatibleDC(dc);
    HGdiObj bmp = CreateCompatibleBitmap(dc, 8, 8);
    HGdiObj old = SelectObject(mem, bmp);
    EXPECT_NE(old, 0u);
    Rect all { 0, 0, 8, 8 };
    HGdiObj green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(mem, all, green);
    BitBlt(dc, 100, 100, 8, 8, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dc, 100, 100), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 107, 107), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 108, 107), kBlack);
    // The window already holds the same green, so XOR with the source turns it black.
    BitBlt(dc, 100, 100, 8, 8, mem, 0, 0, SRCINVERT);
    EXPECT_EQ(GetPixel(dc, 103, 103), kBlack);
    // The bitmap that the memory context started with goes back in first, which frees the test's
    // bitmap for deletion.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(bmp));
    DeleteObject(green);

    QImage picture(2, 2, QImage::Format_ARGB32);
    // Three different channel values would reveal red and blue being swapped between the image's
    // pixel layout and the context's colours.
    picture.fill(qRgb(1, 2, 3));
    HGdiObj native = NativeCreateBitmap(picture);
    ASSERT_NE(NativeBitmapImage(native), nullptr);
    HDc pic = CreateCompatibleDC(dc);
    SelectObject(pic, native);
    EXPECT_EQ(GetPixel(pic, 1, 1), RGB(1, 2, 3));
    // Deleting the context releases the bitmap still selected in it. The deletion that follows can
    // then take effect at once, and looking up its image afterwards gives null.
    DeleteDC(pic);
    EXPECT_TRUE(DeleteObject(native));
    EXPECT_EQ(NativeBitmapImage(native), nullptr);
}

TEST_F(GdiTest, NoPaletteDeviceAndNearestColourIsTheColour)
{
    EXPECT_EQ(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetNearestColor(dc, RGB(12, 34, 56)), RGB(12, 34, 56));
    PaletteEntry entries[2] {};
    HGdiObj pal = CreatePalette(entries, 2);
    EXPECT_NE(SelectPalette(dc, pal, false), 0u);
    EXPECT_EQ(RealizePalette(dc), 0);
}

TEST_F(GdiTest, DrawingOutsidePaintNeedsNoPaintMessageAndTheBufferSavesAsPng)
{
    SetPixel(dc, 1, 1, kRed);
    Message m;
    // PM_NOREMOVE only looks at the queue. Drawing straight into the buffer must not ask the
    // window to repaint itself.
    EXPECT_FALSE(PeekMessage(m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(GetWindowPixel(h, 1, 1), kRed);
    ScopedTempDir scratch("gdi");
    std::string path = scratch.PathOf("kdx_buffer.png");
    ASSERT_TRUE(SaveWindowImage(h, path));
    QImage saved(QString::fromStdString(path));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_FALSE(SaveWindowImage(h, "/nonexistent-dir/x.png"));
    // What the window shows on the screen is the buffer.
    DrainQueue();
    QImage shown = NativeClientWidget(h)->grab().toImage();
    EXPECT_EQ(shown.pixel(1, 1), qRgb(255, 0, 0));
}

TEST(ScrollWindowTest, MovesThePixelsAndInvalidatesOnlyTheStrip)
{
    auto* w = new RecordingWindow(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(w->Create());
    HWindow h = w->Handle();
    DrainQueue();
    HDc dc = GetDC(h);
    Rect all;
    GetClientRect(h, all);
    FillRect(dc, all, GetStockObject(BLACK_BRUSH));
    SetPixel(dc, 50, 40, kRed);
    ReleaseDC(h, dc);

    ScrollWindow(h, 10, -5);
    EXPECT_EQ(GetWindowPixel(h, 60, 35), kRed);
    EXPECT_EQ(GetWindowPixel(h, 50, 40), kBlack);
    // The uncovered area is L-shaped: a column strip over the full height and a row strip over the
    // full width. Its bounding rectangle is therefore the whole client area, although most of the
    // pixels were simply moved.
    Rect update;
    ASSERT_TRUE(GetUpdateRect(h, update));
    // The 10 columns uncovered at the left and the 5 rows at the bottom.
    EXPECT_EQ(update, all);
    w->paints = 0;
    // This paint clears the update area, so that the second scroll reports its own strip of 7 rows
    // and nothing left from the first. The red pixel then moves from row 35 to row 42.
    UpdateWindow(h);
    EXPECT_EQ(w->paints, 1);

    ScrollWindow(h, 0, 7);
    ASSERT_TRUE(GetUpdateRect(h, update));
    EXPECT_EQ(update, (Rect { 0, 0, all.right, 7 }));
    EXPECT_EQ(GetWindowPixel(h, 60, 42), kRed);
    UpdateWindow(h);
    EXPECT_EQ(w->lastPaint, (Rect { 0, 0, all.right, 7 }));
    DestroyWindow(h);
}

TEST(PaintTest, BeginPaintErasesWithTheClassBrushAndClipsToTheInvalidArea)
{
    auto* w = new RecordingWindow(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(w->Create());
    HWindow h = w->Handle();
    DrainQueue();
    HDc dc = GetDC(h);
    Rect all;
    GetClientRect(h, all);
    HGdiObj white = GetStockObject(WHITE_BRUSH);
    FillRect(dc, all, white);
    ReleaseDC(h, dc);
    Rect part { 10, 10, 20, 20 };
    // The last argument asks for the background to be erased, which BeginPaint carries out. Only
    // columns and rows 10 to 19 are invalid.
    InvalidateRect(h, &part, true);
    w->Bind(WM_PAINT, [h](Message&) {
        PaintInfo info;
        HDc pdc = BeginPaint(h, info);
        // Drawing everywhere reaches only the invalid part.
        HGdiObj red = CreateSolidBrush(kRed);
        Rect big { 0, 0, 100, 100 };
        SelectObject(pdc, GetStockObject(NULL_PEN));
        SelectObject(pdc, red);
        // Only columns 15 to 19 of this rectangle lie in the invalid part. Hence 12,12 shows just
        // the erased background, 16,16 is red, and 16,25 stays white although the rectangle spans
        // it.
        Rectangle(pdc, 15, 0, 100, 100);
        SelectObject(pdc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
        EndPaint(h, info);
        (void)big;
    });
    UpdateWindow(h);
    EXPECT_EQ(GetWindowPixel(h, 12, 12), RGB(0, 0, 0)); // erased black
    EXPECT_EQ(GetWindowPixel(h, 16, 16), kRed);
    EXPECT_EQ(GetWindowPixel(h, 16, 25), RGB(255, 255, 255));
    EXPECT_EQ(GetWindowPixel(h, 5, 5), RGB(255, 255, 255));
    DestroyWindow(h);
}

} // namespace

namespace {

TEST(PaintTest, ResizeWhileDrawingWaitsForTheContextAndThenFollows)
{
    auto* w = new RecordingWindow(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(w->Create());
    HWindow h = w->Handle();
    DrainQueue();
    HDc dc = GetDC(h);
    MoveWindow(h, 10, 10, 320, 240, true);
    // The buffer keeps its size while the context draws.
    HGdiObj red = CreateSolidBrush(kRed);
    Rect r { 0, 0, 50, 50 };
    EXPECT_EQ(FillRect(dc, r, red), 1);
    // The held context still has the old, smaller buffer, so a point inside the new window size is
    // outside what can be read.
    EXPECT_EQ(GetPixel(dc, 300, 200), CLR_INVALID);
    ReleaseDC(h, dc);
    Rect client;
    GetClientRect(h, client);
    // Releasing the context lets the buffer take the new client size: the last corner becomes
    // readable, and what was drawn before the release, such as the red at 10,10, is carried over.
    EXPECT_NE(GetWindowPixel(h, client.right - 1, client.bottom - 1), CLR_INVALID);
    EXPECT_EQ(GetWindowPixel(h, 10, 10), kRed);
    // The new part waits for a paint.
    Rect update;
    ASSERT_TRUE(GetUpdateRect(h, update));
    EXPECT_EQ(update.right, client.right);
    DeleteObject(red);
    DestroyWindow(h);
}

TEST(PaintTest, WindowDestroyedDuringItsPaintLeavesAHarmlessContext)
{
    auto* w = new RecordingWindow(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(w->Create());
    HWindow h = w->Handle();
    DrainQueue();
    InvalidateRect(h, nullptr, false);
    w->Bind(WM_PAINT, [h](Message&) {
        PaintInfo info;
        HDc dc = BeginPaint(h, info);
        // From here on the context has no window behind it. The drawing calls and the closing
        // EndPaint must still return normally, and so must UpdateWindow, which is running this
        // handler.
        DestroyWindow(h);
        Rect r { 0, 0, 10, 10 };
        FillRect(dc, r, GetStockObject(WHITE_BRUSH));
        MoveTo(dc, 0, 0);
        LineTo(dc, 5, 5);
        EndPaint(h, info);
    });
    UpdateWindow(h);
    EXPECT_FALSE(IsWindow(h));
    DrainQueue();
}

} // namespace

namespace {

TEST(HugeShapeTest, ShapesFarLargerThanTheSurfaceDrawOnlyWhatShows)
{
    auto* w = new RecordingWindow(nullptr, WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(w->Create());
    HWindow h = w->Handle();
    DrainQueue();
    HDc dc = GetDC(h);
    Rect all { 0, 0, 200, 150 };
    FillRect(dc, all, GetStockObject(BLACK_BRUSH));
    HGdiObj pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    // The span from -big to big is 2,000,000,000, which just fits a 32-bit int, but doubling it as
    // an error term does would overflow. Visiting every pixel of such a line would also take far
    // too long, so it has to be cut to the surface first.
    const int big = 1000000000;
    MoveTo(dc, -big, 50);
    LineTo(dc, big, 50);
    EXPECT_EQ(GetPixel(dc, 0, 50), kRed);
    EXPECT_EQ(GetPixel(dc, 199, 50), kRed);
    MoveTo(dc, -big, -big);
    LineTo(dc, big, big);
    // The diagonal runs through points with equal coordinates, so cutting it must not shift it off
    // 100,100.
    EXPECT_EQ(GetPixel(dc, 100, 100), kRed);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Ellipse(dc, -big, -big, big, big);
    RoundRect(dc, -big, -big, big, big, big, big);
    Rectangle(dc, -big, -big, big, big);
    Arc(dc, -big, -big, big, big, big, 0, 0, -big);
    Rect huge { -big, -big, big, big };
    // Covers whatever the large shapes left, so the surface is white here. The focus rectangle's
    // border lies far outside, and inverting white then gives the black that is checked.
    FillRect(dc, huge, GetStockObject(WHITE_BRUSH));
    DrawFocusRect(dc, huge);
    InvertRect(dc, huge);
    EXPECT_EQ(GetPixel(dc, 100, 100), RGB(0, 0, 0));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    ReleaseDC(h, dc);
    DeleteObject(pen);
    DestroyWindow(h);
    DrainQueue();
}

} // namespace
