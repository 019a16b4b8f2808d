// The drawing layer: the context of the moment, cached pen and brush, raster mode, shapes in pixels.
#pragma once

#include "model/model_types.h"
#include "platform/handles.h"

#include <cstdint>
#include <string_view>

using TWriteMode = std::int32_t;
constexpr TWriteMode wr_Copy = 0;
constexpr TWriteMode wr_Opaque = 1;
constexpr TWriteMode wr_Merge = 2; // OR when TransparentLayers is on, else copy
constexpr TWriteMode wr_Xor = 3;
constexpr TWriteMode wr_Erase = 4; // copy in the background colour, whatever colour is asked for

// What AcquireDrawingContext prepares the context for.
constexpr int dk_None = 1;
constexpr int dk_Pen = 2;
constexpr int dk_Brush = 3;

// The board window's client rectangle in pixels, one process-wide copy: the board window keeps it
// (activation, paint, size) and the view transform reads it through the getters below.
struct TClientRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
extern TClientRect BoardClientRect;
std::int32_t GetClientLeft();
std::int32_t GetClientTop();
std::int32_t GetClientRight();
std::int32_t GetClientBottom();
// Reads the board window's client rectangle into BoardClientRect (no board window: left as it is).
void RefreshBoardClientRect();

// Start-up and shutdown.
void InitDrawingLayer();
void FreeDrawingObjects();

// A painter that draws many shapes installs one context for the whole run (the paint handler its paint
// context); the layer then never releases it. Both call InvalidateDrawCache.
void InstallDrawingContext(HDc Context);
void RemoveDrawingContext();
HDc GetDrawingContext();
bool HasDrawingContext();

void AcquireDrawingContext(int Kind);
void ReleaseDrawingContext();
void ResetDrawingCache();

// Between these (they nest) the lines DrawLine would hand the window system one by one into an installed
// context are kept and handed on together, through one call, just before any other shape is drawn, the
// pen or raster mode they need changes, the repaint poll looks at the queue, or the outermost batch ends:
// the same lines, with the same pens, in the same order. Arc outlines are kept among them. The boxes, ellipses, rounded
// boxes and polygons of the filled and outline shapes below are kept the same way, beside lines of their colour and
// raster operation, and FlushLineBatch draws them too.
void BeginLineBatch();
void EndLineBatch();
void FlushLineBatch();

void SetWriteMode(TWriteMode Mode);
TWriteMode GetWriteMode();
void SetPenColor(TColorRef Color);
TColorRef GetPenColor();
void SetPenWidth(std::int32_t Width);
std::int32_t GetPenWidth();
void SetBackgroundColor(TColorRef Color);
TColorRef GetBackgroundColor();

// How many times a pen or brush was made since start-up (the cache's effect is observable).
std::int64_t GetPenCreationCount();
std::int64_t GetBrushCreationCount();

// Shapes in client pixels. Filled shapes have no outline; outlines use a one-pixel pen and no interior.
void DrawLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
// Count lines side by side, the line K moved by First + K pixels along X when AcrossX, else along Y: the
// same as DrawLine for each in turn.
void DrawLineBand(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t First,
    std::int32_t Count, bool AcrossX);
// DrawLine and DrawLineBand for lines whose ends the caller has found in the client rectangle (for a
// band, within a pixel of it), where the window's tests would leave them as they are: the same pixels.
void DrawLineInside(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void DrawLineBandInside(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t First,
    std::int32_t Count, bool AcrossX);
void DrawHorizontalLine(std::int32_t X1, std::int32_t X2, std::int32_t Y);
void DrawVerticalLine(std::int32_t X, std::int32_t Y1, std::int32_t Y2);
// Counter-clockwise on screen from the radial through (X3, Y3) to the one through (X4, Y4), on the
// ellipse bounded by X1..X2, Y1..Y2.
void DrawArcOutline(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t X3,
    std::int32_t Y3, std::int32_t X4, std::int32_t Y4);
void FillEllipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void FillRectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void DrawRectOutline(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void FillRoundRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t D);
void DrawRoundRectOutline(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t D);
void DrawFocusRectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
void FillHalfDisc(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, bool LeftHalf);
void FillQuad(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t X3, std::int32_t Y3,
    std::int32_t X4, std::int32_t Y4);
void FillOctagon(std::int32_t CX, std::int32_t CY, std::int32_t HX, std::int32_t HY, double Angle);
void DrawOctagonOutline(std::int32_t CX, std::int32_t CY, std::int32_t HX, std::int32_t HY, double Angle);
void RotateScreenPoint(std::int32_t& X, std::int32_t& Y, double Angle);
void DrawPixel(std::int32_t X, std::int32_t Y);
// Boxes filled with the brush as the window system fills them (right and bottom edges excluded), each as
// DrawPixel draws its pixel.
void FillPixelBoxes(const Rect* Boxes, std::int32_t Count);
// In the context's text colour and background mode; SetTextColors sets both for the next texts.
void DrawCenteredText(std::int32_t X, std::int32_t Y, std::string_view Text);
void SetTextColors(TColorRef Color, bool Transparent);

// The box a filled or outline shape hands the window system: ordered, the far edge included, at least
// four pixels wide and high (exposed for the tests of that rule).
void PrepareShapeBox(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);
