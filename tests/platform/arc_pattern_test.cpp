// Small one-pixel arcs drawn from kept patterns light exactly the pixels that drawing each afresh
// lights, wherever the box lies, in every raster mode.
#include "platform/gdi.h"

#include "platform/native.h"
#include "tests/platform/speckled_bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kSide = 64;

// A memory context on a speckled surface, so that XOR and NOT show what they hit twice or missed.
struct Surface {
    HDc dc = 0;
    HGdiObj bitmap = 0;
    HGdiObj pen = 0;
    Surface()
    {
        bitmap = NewSpeckledBitmap(kSide, 12345u);
        dc = CreateCompatibleDC(0);
        SelectObject(dc, bitmap);
        pen = CreatePen(PS_SOLID, 1, RGB(0x5A, 0xC3, 0x3C));
        SelectObject(dc, pen);
    }
    ~Surface()
    {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteObject(pen);
    }
    const QImage& Image() const { return *NativeBitmapImage(bitmap); }
};

struct ArcCase {
    int w, h, x3, y3, x4, y4; // radials from the box's top left
};

// Radials on the box's edges, centre lines and corners make rings whose points sit on or a hair off
// a half, and keys that differ in one field only; the rest are anywhere around the box.
ArcCase RandomCase(std::mt19937& rng)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    ArcCase c {};
    c.w = pick(1, 34);
    c.h = pick(0, 3) == 0 ? c.w : pick(1, 34);
    auto spot = [&](int side) {
        switch (pick(0, 5)) {
        case 0:
            return 0;
        case 1:
            return (side - 1) / 2;
        case 2:
            return side / 2;
        case 3:
            return side;
        default:
            return pick(-3 * side, 4 * side);
        }
    };
    c.x3 = spot(c.w);
    c.y3 = spot(c.h);
    if (pick(0, 2) == 0) {
        c.x4 = c.x3; // a whole ring
        c.y4 = c.y3;
    } else {
        c.x4 = spot(c.w);
        c.y4 = spot(c.h);
    }
    return c;
}

TEST(ArcPattern, KeptPatternsLightThePixelsOfDrawingAfresh)
{
    // Far places first, so patterns made there are then placed near the surface's edges and corners.
    const std::vector<int> places { (1 << 28) - 7, -(1 << 28) + 3, (1 << 30) + 1, -(1 << 30), -2, -1, 0, 1, 2, -40, 17,
        45, 60 };
    const int modes[] { R2_COPYPEN, R2_XORPEN, R2_NOT, R2_MERGEPEN };
    std::mt19937 rng(41);
    for (int mode : modes) {
        for (bool clipped : { false, true }) {
            Surface kept, fresh;
            for (Surface* s : { &kept, &fresh }) {
                SetROP2(s->dc, mode);
                if (clipped)
                    IntersectClipRect(s->dc, 5, 9, 50, 41);
            }
            for (int i = 0; i < 300; ++i) {
                const ArcCase c = RandomCase(rng);
                for (int px : places) {
                    int py = places[(static_cast<unsigned>(px) + i) % places.size()];
                    for (Surface* s : { &kept, &fresh }) {
                        NativeKeepArcPatterns(s == &kept);
                        Arc(s->dc, px, py, px + c.w, py + c.h, px + c.x3, py + c.y3, px + c.x4, py + c.y4);
                    }
                }
                NativeKeepArcPatterns(true);
                ASSERT_EQ(kept.Image(), fresh.Image())
                    << "mode " << mode << (clipped ? " clipped" : "") << " box " << c.w << "x" << c.h << " radials "
                    << c.x3 << "," << c.y3 << " " << c.x4 << "," << c.y4;
            }
        }
    }
}

} // namespace
