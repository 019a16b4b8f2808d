// Filled boxes, ellipses and rounded boxes drawn with the brush alone light exactly the pixels that the
// same shape with a pen of the brush's colour lights, wherever the box lies and in every raster mode:
// the brush-only rows are written by their own path (ellipse rows kept by box size), the pen's by the
// general one.
#include "platform/gdi.h"

#include "platform/native.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

constexpr int kSide = 96;
constexpr ColorRef kColour = RGB(0x5A, 0xC3, 0x3C);

// A memory context on a speckled surface, so that XOR and NOT show a pixel hit twice or missed.
struct Surface {
    HDc dc = 0;
    HGdiObj bitmap = 0;
    Surface()
    {
        QImage speckled(kSide, kSide, QImage::Format_RGB32);
        std::uint32_t seed = 777;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                seed = seed * 1103515245u + 12345u;
                speckled.setPixel(x, y, 0xFF000000u | (seed >> 8));
            }
        bitmap = NativeCreateBitmap(speckled);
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

} // namespace
