// A bitmap of pseudo-random pixels, so that XOR and NOT drawing show a pixel hit twice or missed.
#pragma once

#include "platform/gdi.h"
#include "platform/native.h"

#include <QImage>

#include <cstdint>

inline HGdiObj NewSpeckledBitmap(int side, std::uint32_t seed)
{
    QImage speckled(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            speckled.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return NativeCreateBitmap(speckled);
}
