// The window system's basic values: handles, colours, points, rectangles and the
// two message parameters.
#pragma once

#include <cstdint>

// Handles are small integers; 0 is "none".
using HWindow = std::uint32_t;
using HDc = std::uint32_t;
using HGdiObj = std::uint32_t; // pens, brushes, fonts, bitmaps, palettes
using HCursor = std::uint32_t;
using HIcon = std::uint32_t;
using HMenu = std::uint32_t;
using HAccel = std::uint32_t;

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// 0x00BBGGRR.
using ColorRef = std::uint32_t;

constexpr ColorRef RGB(int r, int g, int b)
{
    return static_cast<ColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(ColorRef c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(ColorRef c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(ColorRef c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are outside the rectangle, as everywhere in the window system.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

bool IntersectRect(Rect& out, const Rect& a, const Rect& b);
bool UnionRect(Rect& out, const Rect& a, const Rect& b);
bool PtInRect(const Rect& r, Point p);
void OffsetRect(Rect& r, int dx, int dy);
void InflateRect(Rect& r, int dx, int dy);

// The 16-bit halves of a parameter; mouse positions are signed halves.
constexpr std::uint16_t LoWord(std::uintptr_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}
constexpr std::uint16_t HiWord(std::uintptr_t v)
{
    return static_cast<std::uint16_t>((v >> 16) & 0xFFFF);
}
constexpr std::int16_t SignedLoWord(std::uintptr_t v)
{
    return static_cast<std::int16_t>(LoWord(v));
}
constexpr std::int16_t SignedHiWord(std::uintptr_t v)
{
    return static_cast<std::int16_t>(HiWord(v));
}
constexpr LParam MakeLParam(int lo, int hi)
{
    return static_cast<LParam>(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(lo) & 0xFFFFu) | ((static_cast<std::uint32_t>(hi) & 0xFFFFu) << 16)));
}
constexpr WParam MakeWParam(int lo, int hi)
{
    return static_cast<WParam>(
        (static_cast<std::uint32_t>(lo) & 0xFFFFu) | ((static_cast<std::uint32_t>(hi) & 0xFFFFu) << 16));
}
