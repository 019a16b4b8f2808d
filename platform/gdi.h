// Drawing: device contexts over the windows' back buffers, pens, brushes,
// fonts, raster modes, shapes, text and pixels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"

// Pen styles.
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6
};

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEFAULT_PALETTE = 15,
};

// Raster operations of SetROP2 (the classic numbers).
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// BitBlt raster operations.
enum : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// DrawText format flags.
enum : unsigned {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_WORDBREAK = 0x0010,
    DT_SINGLELINE = 0x0020,
    DT_EXPANDTABS = 0x0040,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
};

// GetDeviceCaps indices and bits.
enum : int {
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
};
enum : int { RC_PALETTE = 0x0100 };

// Font weights.
enum : int { FW_NORMAL = 400, FW_BOLD = 700 };

// A window's context; 0 gives a context on a desktop-sized scratch surface.
HDc GetDC(HWindow h);
int ReleaseDC(HWindow h, HDc dc);
struct PaintInfo;
// Only inside WM_PAINT: a context clipped to the invalid region, which the
// call validates; erases first with the class brush when an erase is pending.
HDc BeginPaint(HWindow h, PaintInfo& info);
void EndPaint(HWindow h, const PaintInfo& info);
// Memory contexts draw into the bitmap selected into them.
HDc CreateCompatibleDC(HDc dc);
bool DeleteDC(HDc dc);
HGdiObj CreateCompatibleBitmap(HDc dc, int w, int h);
bool BitBlt(HDc dst, int x, int y, int w, int h, HDc src, int sx, int sy, std::uint32_t rop);
int SaveDC(HDc dc);
bool RestoreDC(HDc dc, int saved);

HGdiObj CreatePen(int style, int width, ColorRef color);
HGdiObj CreateSolidBrush(ColorRef color);
// Height in pixels (negative: character height), weight FW_*, face name.
HGdiObj CreateFont(int height, int weight, bool italic, const std::string& face);
HGdiObj GetStockObject(int index);
// Answers the object of the same kind that was selected before (0 on error).
HGdiObj SelectObject(HDc dc, HGdiObj obj);
// Stock objects and objects still selected somewhere are not deleted.
bool DeleteObject(HGdiObj obj);
HGdiObj GetCurrentObject(HDc dc, int kind); // kind: 1 pen, 2 brush, 6 font, 7 bitmap
enum : int { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6, OBJ_BITMAP = 7, OBJ_PAL = 5 };

int SetROP2(HDc dc, int rop); // answers the old mode
int GetROP2(HDc dc);
ColorRef SetBkColor(HDc dc, ColorRef c);
ColorRef GetBkColor(HDc dc);
int SetBkMode(HDc dc, int mode);
int GetBkMode(HDc dc);
ColorRef SetTextColor(HDc dc, ColorRef c);
ColorRef GetTextColor(HDc dc);
// Clipping: further drawing is limited to the rectangle (within any clip set before).
int IntersectClipRect(HDc dc, int left, int top, int right, int bottom);
bool GetClipBox(HDc dc, Rect& r);

// Lines exclude their last point, so a polyline draws each vertex once.
Point MoveTo(HDc dc, int x, int y); // answers the previous position
bool LineTo(HDc dc, int x, int y);
Point GetCurrentPosition(HDc dc);
bool Polyline(HDc dc, const Point* points, int count);
// Count lines from (x1, y1) to (x2, y2) side by side, the line K moved by first + K pixels along x when
// acrossX, else along y: the pixels of MoveTo and LineTo line after line, walked once where the lines
// cannot meet one another. The current position ends at the last line's end.
bool LineBand(HDc dc, int x1, int y1, int x2, int y2, int first, int count, bool acrossX);
// One entry of LineBatch: the line from a to b (count 0), or the count lines of LineBand from a to b; or,
// when roundBox, the box from a (left, top) to b (right, bottom) with corners of corner x corner pixels;
// or, when arc, the arc of Arc in the box from a to b, from the radial through from to the one through to;
// or, when box, the box from a to b, filled, or with frame its outline. With hasColor the entry is drawn in
// color instead of the pen's colour.
struct LineRun {
    Point a, b;
    int first = 0, count = 0;
    bool acrossX = false;
    bool roundBox = false;
    int corner = 0;
    bool hasColor = false;
    ColorRef color = 0;
    bool arc = false;
    Point from {}, to {};
    bool box = false;
    bool frame = false;
};
// Count entries with the pen and raster operation of the moment: the pixels of MoveTo and LineTo, or of
// LineBand, for each in turn, through the surface opened once; a round box gets the pixels RoundRect
// fills with no pen and a solid brush of the entry's colour, a box those Rectangle fills so (or, framed,
// draws with the pen and no brush), an arc those of Arc. An entry of its own
// colour gets the pixels of a pen like the current one in that colour. The current position ends where
// the last line or band ends.
bool LineBatch(HDc dc, const LineRun* runs, int count);
bool Polygon(HDc dc, const Point* points, int count);
// Boxes exclude their right and bottom edge; a null pen draws no outline and a
// hollow brush no interior.
bool Rectangle(HDc dc, int left, int top, int right, int bottom);
// Rectangle for each box in turn, through the surface opened once.
bool Rectangles(HDc dc, const Rect* boxes, int count);
bool Ellipse(HDc dc, int left, int top, int right, int bottom);
bool RoundRect(HDc dc, int left, int top, int right, int bottom, int cornerW, int cornerH);
// One entry of ShapeBatch: the box of Rectangle, Ellipse or RoundRect (with its corner), or for Polygon
// the count points from points[first] on; drawn with the pen and brush selected, or with one of them
// alone as if the other were the null pen or the hollow brush. With hasColor the entry is drawn as with a
// pen and brush like the selected ones in color.
enum class ShapeKind : std::uint8_t { Box, Ellipse, RoundBox, Polygon };
enum class ShapePaint : std::uint8_t { PenAndBrush, PenOnly, BrushOnly };
struct ShapeRun {
    ShapeKind kind = ShapeKind::Box;
    ShapePaint paint = ShapePaint::PenAndBrush;
    bool hasColor = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    int cornerW = 0, cornerH = 0;
    int first = 0, count = 0;
    ColorRef color = 0;
};
// Count entries with the raster operation of the moment, each as the call of its kind draws it, through
// the surface opened once.
bool ShapeBatch(HDc dc, const ShapeRun* runs, int count, const Point* points = nullptr);
// The arc of the ellipse in the box, counter-clockwise on screen from the radial
// through (x3, y3) to the radial through (x4, y4); equal radials give the whole ellipse.
bool Arc(HDc dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
constexpr ColorRef CLR_INVALID = 0xFFFFFFFF;
ColorRef SetPixel(HDc dc, int x, int y, ColorRef c); // answers the colour set, or CLR_INVALID outside
ColorRef GetPixel(HDc dc, int x, int y); // CLR_INVALID outside the surface
// With the brush, whatever raster mode is set.
int FillRect(HDc dc, const Rect& r, HGdiObj brush);
int FrameRect(HDc dc, const Rect& r, HGdiObj brush);
bool InvertRect(HDc dc, const Rect& r);
// Dotted and XOR: drawing it twice removes it.
bool DrawFocusRect(HDc dc, const Rect& r);

// Text at (x, y) as its top-left corner, in the text colour; OPAQUE fills the
// text box with the background colour first.
bool TextOut(HDc dc, int x, int y, const std::string& text);
int DrawText(HDc dc, const std::string& text, Rect& r, unsigned format); // answers the text height
Size GetTextExtent(HDc dc, const std::string& text);
int GetTextHeight(HDc dc);

int GetDeviceCaps(HDc dc, int index);
// True-colour surfaces: every colour is its own nearest colour.
ColorRef GetNearestColor(HDc dc, ColorRef c);
// Palettes are accepted and do nothing: no surface is a palette device.
constexpr ColorRef PALETTERGB(int r, int g, int b)
{
    return 0x02000000u | RGB(r, g, b);
}
struct PaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
HGdiObj CreatePalette(const PaletteEntry* entries, int count);
HGdiObj SelectPalette(HDc dc, HGdiObj palette, bool background);
int RealizePalette(HDc dc);

// For tests and looking at results: a pixel of a window's back buffer, and the
// whole buffer written as a PNG file.
ColorRef GetWindowPixel(HWindow h, int x, int y);
bool SaveWindowImage(HWindow h, const std::string& pngPath);
