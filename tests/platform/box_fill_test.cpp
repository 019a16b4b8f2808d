// Filled boxes, ellipses and rounded boxes drawn with the brush alone light exactly the pixels that the
// same shape with a pen of the brush's colour lights, wherever the box lies and in every raster mode:
// the brush-only rows are written by their own path (ellipse rows kept by box size), the pen's by the
// general one.
#include "platform/gdi.h"

#include "platform/native.h"
#include "tests/platform/speckled_bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 96;
constexpr ColorRef kColour = RGB(0x5A, 0xC3, 0x3C);

// A memory context on a speckled surface, so that XOR and NOT show a pixel hit twice or missed.
struct Surface {
    HDc dc = 0;
    HGdiObj bitmap = 0;
    Surface()
    {
        bitmap = NewSpeckledBitmap(kSide, 777u);
        dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
    }
    ~Surface()
    {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    const QImage& Image() const { return *NativeBitmapImage(bitmap); }
};

enum class Shape { Box, Ellipse, Rounded };

struct BoxCase {
    Shape shape;
    int left, top, w, h, corner;
    int rop;
};

void DrawCase(HDc dc, const BoxCase& c)
{
    SetROP2(dc, c.rop);
    switch (c.shape) {
    case Shape::Box:
        Rectangle(dc, c.left, c.top, c.left + c.w, c.top + c.h);
        break;
    case Shape::Ellipse:
        Ellipse(dc, c.left, c.top, c.left + c.w, c.top + c.h);
        break;
    case Shape::Rounded:
        RoundRect(dc, c.left, c.top, c.left + c.w, c.top + c.h, c.corner, c.corner);
        break;
    }
}

// The case drawn by the brush alone and by a pen and brush of one colour, on twin surfaces.
void ExpectBrushAloneAsWithPen(const BoxCase& c, HGdiObj pen, HGdiObj brush)
{
    Surface alone, withPen;
    SelectObject(alone.dc, GetStockObject(NULL_PEN));
    SelectObject(alone.dc, brush);
    SelectObject(withPen.dc, pen);
    SelectObject(withPen.dc, brush);
    DrawCase(alone.dc, c);
    DrawCase(withPen.dc, c);
    ASSERT_EQ(alone.Image(), withPen.Image())
        << "shape " << static_cast<int>(c.shape) << " at " << c.left << "," << c.top << " size " << c.w << "x" << c.h
        << " corner " << c.corner << " rop " << c.rop;
}

TEST(BoxFillTest, BrushAloneLightsWhatAPenOfItsColourLightsEverywhere)
{
    HGdiObj pen = CreatePen(PS_SOLID, 1, kColour);
    HGdiObj brush = CreateSolidBrush(kColour);
    std::mt19937 rng(41);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int rops[] = { R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MERGEPEN };
    // Every small ellipse size twice (a kept size, then at another place: a row near a half must not
    // move with the box), then random shapes over the edges and outside the surface.
    for (int w = 1; w <= 24; ++w)
        for (int h = 1; h <= 24; ++h) {
            ExpectBrushAloneAsWithPen({ Shape::Ellipse, 3, 5, w, h, 0, R2_COPYPEN }, pen, brush);
            ExpectBrushAloneAsWithPen(
                { Shape::Ellipse, pick(-30, kSide + 5), pick(-30, kSide + 5), w, h, 0, R2_XORPEN }, pen, brush);
        }
    for (int i = 0; i < 600; ++i) {
        const Shape shape = static_cast<Shape>(pick(0, 2));
        const int w = pick(0, 3) == 0 ? pick(1, 300) : pick(1, 40);
        const int h = pick(0, 3) == 0 ? w : pick(1, 40);
        ExpectBrushAloneAsWithPen(
            { shape, pick(-w - 5, kSide + 5), pick(-h - 5, kSide + 5), w, h, pick(0, 2 * w), rops[pick(0, 3)] }, pen,
            brush);
    }
    DeleteObject(pen);
    DeleteObject(brush);
}

// A box drawn with a pen of width w is the ring of that width inside it in the pen's colour, and the
// rest in the brush's colour or left alone with a hollow brush, in copy and XOR modes, wherever the
// box lies.
TEST(BoxFillTest, PenBoxIsARingOfThePenWidthAroundTheBrush)
{
    constexpr ColorRef kBrushColour = RGB(0x21, 0x43, 0x87);
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int i = 0; i < 300; ++i) {
        const int w = pick(1, 4), left = pick(-10, kSide), top = pick(-10, kSide);
        const int right = left + pick(1, 30), bottom = top + pick(1, 30);
        const bool hollow = pick(0, 1) == 0;
        const int rop = pick(0, 1) == 0 ? R2_COPYPEN : R2_XORPEN;
        Surface s;
        const QImage before = s.Image().copy();
        HGdiObj pen = CreatePen(PS_SOLID, w, kColour);
        HGdiObj brush = CreateSolidBrush(kBrushColour);
        SelectObject(s.dc, pen);
        SelectObject(s.dc, hollow ? GetStockObject(HOLLOW_BRUSH) : brush);
        SetROP2(s.dc, rop);
        Rectangle(s.dc, left, top, right, bottom);
        const QImage& after = s.Image();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inBox = x >= left && x < right && y >= top && y < bottom;
                const bool inside = x >= left + w && x < right - w && y >= top + w && y < bottom - w;
                const QRgb was = before.pixel(x, y);
                QRgb want = was;
                if (inBox && !(inside && hollow)) {
                    const ColorRef c = inside ? kBrushColour : kColour;
                    const QRgb rgb = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
                    want = rop == R2_COPYPEN ? rgb : (was ^ rgb) | 0xFF000000u;
                }
                ASSERT_EQ(after.pixel(x, y), want) << "box " << left << "," << top << "-" << right << "," << bottom
                                                   << " pen " << w << " at " << x << "," << y;
            }
        SelectObject(s.dc, GetStockObject(BLACK_PEN));
        SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

// Small polygons filled from kept pixels light what the toolkit lights drawing each afresh: quads of
// rotated pads (45 degrees above all, whose edges run through pixel centres), octagons and odd shapes,
// each drawn at many places so a kept shape is met again away from where it was first drawn.
TEST(BoxFillTest, SmallPolygonsFromKeptPixelsLightWhatTheToolkitLights)
{
    HGdiObj brush = CreateSolidBrush(kColour);
    std::mt19937 rng(4141);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto shapeAt = [&](int kind) {
        std::vector<Point> corners;
        if (kind == 0) {
            // A rectangle of half sizes hx, hy turned by a multiple of 15 degrees, corners rounded.
            const double a = pick(0, 23) * 15 * 3.14159265358979323846 / 180, hx = pick(1, 12) + pick(0, 1) * 0.5,
                         hy = pick(1, 12) + pick(0, 1) * 0.5;
            for (auto [sx, sy] : { std::pair { -1, -1 }, { 1, -1 }, { 1, 1 }, { -1, 1 } })
                corners.push_back({ static_cast<int>(std::lround(sx * hx * std::cos(a) - sy * hy * std::sin(a))),
                    static_cast<int>(std::lround(sx * hx * std::sin(a) + sy * hy * std::cos(a))) });
        } else if (kind == 1) {
            const int hx = pick(1, 14), hy = pick(1, 14), q = std::min(hx, hy) / 2;
            corners
                = { { -q, -hy }, { q, -hy }, { hx, -q }, { hx, q }, { q, hy }, { -q, hy }, { -hx, q }, { -hx, -q } };
        } else {
            for (int i = pick(3, 7); i > 0; --i)
                corners.push_back({ pick(-10, 10), pick(-10, 10) });
        }
        return corners;
    };
    for (int i = 0; i < 1500; ++i) {
        const std::vector<Point> shape = shapeAt(i % 3);
        for (int place = 0; place < 6; ++place) {
            const int dx = pick(-12, kSide + 12), dy = pick(-12, kSide + 12);
            std::vector<Point> at = shape;
            for (Point& q : at)
                q = { q.x + dx, q.y + dy };
            Surface kept, fresh;
            for (Surface* s : { &kept, &fresh }) {
                SelectObject(s->dc, GetStockObject(NULL_PEN));
                SelectObject(s->dc, brush);
                SetROP2(s->dc, place % 3 == 2 ? R2_XORPEN : R2_COPYPEN);
            }
            NativeKeepPolygonMasks(true);
            Polygon(kept.dc, at.data(), static_cast<int>(at.size()));
            NativeKeepPolygonMasks(false);
            Polygon(fresh.dc, at.data(), static_cast<int>(at.size()));
            NativeKeepPolygonMasks(true);
            ASSERT_EQ(kept.Image(), fresh.Image()) << "shape " << i << " at " << dx << "," << dy;
        }
    }
    DeleteObject(brush);
}

} // namespace
