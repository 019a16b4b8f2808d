// A shown window's 200 x 150 surface to draw on and read back, and the drawing of one picture over the
// whole surface, inside a clip or through a paint region of two rectangles, for comparing two ways of
// drawing it.
#pragma once

#include "platform/gdi.h"
#include "tests/platform/recording_window.h"

#include <gtest/gtest.h>

#include <vector>

class SurfaceFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 200, kHeight = 150;
    enum class Where { Whole, Clipped, Region };

protected:
    void SetUp() override
    {
        w = new RecordingWindow(nullptr, WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(w->Create());
        h = w->Handle();
        DrainQueue();
        dc = GetDC(h);
        ASSERT_NE(dc, 0u);
    }
    void TearDown() override
    {
        ReleaseDC(h, dc);
        DestroyWindow(h);
        DrainQueue();
    }
    std::vector<ColorRef> Snapshot() const
    {
        std::vector<ColorRef> s;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                s.push_back(GetWindowPixel(h, x, y));
        return s;
    }
    // Clears the surface to black with a band of the background brush across it, lets `how` draw with
    // the raster operation in the place asked, and reads the pixels back. The context is left in copy
    // mode with the black pen and the white brush.
    template <class How>
    std::vector<ColorRef> DrawnIn(Where where, int rop, HGdiObj background, How&& how)
    {
        const Rect all { 0, 0, kWidth, kHeight }, band { 0, 50, kWidth, 90 };
        SetROP2(dc, R2_COPYPEN);
        FillRect(dc, all, GetStockObject(BLACK_BRUSH));
        FillRect(dc, band, background);
        auto prepared = [&](HDc d) {
            SetROP2(d, rop);
            how(d);
            SetROP2(d, R2_COPYPEN);
            SelectObject(d, GetStockObject(BLACK_PEN));
            SelectObject(d, GetStockObject(WHITE_BRUSH));
        };
        if (where == Where::Region) {
            const Rect left { 10, 5, 90, 140 }, right { 120, 30, 190, 120 };
            InvalidateRect(h, &left, false);
            InvalidateRect(h, &right, false);
            w->Bind(WM_PAINT, [&](Message&) {
                PaintInfo info;
                HDc pdc = BeginPaint(h, info);
                prepared(pdc);
                EndPaint(h, info);
            });
            UpdateWindow(h);
            return Snapshot();
        }
        const int saved = SaveDC(dc);
        if (where == Where::Clipped)
            IntersectClipRect(dc, 25, 15, 170, 120);
        prepared(dc);
        RestoreDC(dc, saved);
        return Snapshot();
    }

    RecordingWindow* w = nullptr;
    HWindow h = 0;
    HDc dc = 0;
};
