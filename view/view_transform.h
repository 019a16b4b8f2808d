// Board coordinates to client pixels and back, the clip, snapping and view placement.
#pragma once

#include "model/board.h"
#include "model/model_types.h"
#include "services/rounding.h"
#include "view/drawing_layer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

// Pixels beyond the client rectangle that a clipped line or clamped rectangle may still reach, so round
// pens and outlines that straddle an edge are not cut at the edge itself.
constexpr std::int32_t ScreenClipMargin = 100;

// Round for the length conversions, without a library call per value: adding and taking away 1.5 x 2^52
// rounds a double of magnitude below 2^51 to an integer, halves to even, exactly as nearbyint does in the
// default rounding mode. Anything larger (or not a number) takes the general routine.
inline std::int32_t RoundToPixel(double X)
{
    if (!(std::fabs(X) < 2147483647.0))
        return Round(X);
    constexpr double Shift = 6755399441055744.0;
    return static_cast<std::int32_t>((X + Shift) - Shift);
}

// Round(U x Zoom) with the product taken in extended precision, for the values the quick test of
// ScaleToScreen leaves (near a half, or huge); out of line, so the painters that convert inline need no
// extended registers.
[[gnu::noinline]] std::int32_t ScaleToScreenExactly(TCoord U, double Zoom);

// Round(U x Zoom) with the product taken in extended precision. The plain double product lies within
// about one unit in its last place of the extended product rounded to double, and below 2^30 that unit is
// at most 2^-23: where the double product lies farther than 2^-20 from a half, both round to the same
// integer, and the extended product is needed only near a half.
inline std::int32_t ScaleToScreen(TCoord U, double Zoom)
{
    const double P = static_cast<double>(U) * Zoom;
    if (std::fabs(P) < 1073741824.0) {
        constexpr double Shift = 6755399441055744.0;
        const double R = (P + Shift) - Shift;
        if (std::fabs(P - R) < 0.5 - 0x1p-20)
            return static_cast<std::int32_t>(R);
    }
    return ScaleToScreenExactly(U, Zoom);
}

// The conversions of a board length and point, inline: the painters make hundreds of thousands of them in
// a repaint of a whole board.
inline std::int32_t BoardToScreenLength(TCoord U)
{
    const double Zoom = CurrentBoard ? CurrentBoard->View.Zoom : 0.0;
    if (Zoom <= 0)
        return U;
    return ScaleToScreen(U, Zoom);
}

// The view's placement read once, for painters that convert many values in a row: the same sums as
// BoardToScreenLength and BoardToScreenPoint.
struct TScreenTransform {
    double Zoom = 0;
    std::int64_t ViewX = 0, ViewY = 0;
    std::int32_t FlipY = 0; // ClientTop + ClientBottom
    std::int32_t Length(TCoord U) const { return Zoom > 0 ? ScaleToScreen(U, Zoom) : U; }
    void Point(std::int32_t& X, std::int32_t& Y) const
    {
        // Differences of two board values exceed 32 bits only for values beyond the board; saturate.
        const TCoord DX = static_cast<TCoord>(std::clamp<std::int64_t>(X - ViewX, INT32_MIN, INT32_MAX));
        const TCoord DY = static_cast<TCoord>(std::clamp<std::int64_t>(Y - ViewY, INT32_MIN, INT32_MAX));
        X = Length(DX);
        Y = FlipY - Length(DY);
    }
};
inline TScreenTransform CurrentScreenTransform()
{
    const TBoard* B = CurrentBoard;
    TScreenTransform T;
    T.Zoom = B ? B->View.Zoom : 0.0;
    T.ViewX = B ? B->ViewX1 : 0;
    T.ViewY = B ? B->ViewY1 : 0;
    T.FlipY = BoardClientRect.Top + BoardClientRect.Bottom;
    return T;
}
TCoord ScreenToBoardLength(std::int32_t P);
// Turns an upward pixel offset into a client Y.
std::int32_t FlipScreenY(std::int32_t V);

// The view read once for both values; the same sums as BoardToScreenLength and FlipScreenY.
inline void BoardToScreenPoint(std::int32_t& X, std::int32_t& Y)
{
    CurrentScreenTransform().Point(X, Y);
}
void BoardToScreenSegment(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);
// These answer false when nothing of the segment lies in the clip window; the ends are then unspecified.
// Margin: how far beyond the client rectangle the clip window reaches (wide pens need more than the
// default, or their round ends would show at the clip point).
bool BoardToScreenLineClipped(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin = ScreenClipMargin);
bool BoardToScreenLineOrdered(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin = ScreenClipMargin);
// Puts a converted segment's ends in the one order kept whichever way round it is stored.
void OrderScreenLine(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);
// Orders the board corners, converts them and clamps; false when the rectangle lies wholly outside the
// clip window (the corners are then clamped onto its edge).
bool BoardToScreenRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);

// The clip window: the client rectangle grown by ScreenClipMargin.
std::int32_t ScreenClipLeft();
std::int32_t ScreenClipTop();
std::int32_t ScreenClipRight();
std::int32_t ScreenClipBottom();
bool ClipScreenLine(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin = ScreenClipMargin);
bool ClampScreenRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);

// The multiple of the snap grid nearest to V (relative to the grid origin); V itself without a grid.
double SnapToGrid(double V);
// A length snapped to the grid, as the status texts show it (80 characters at most).
std::string FormatSnappedLength(TCoord V);
void SnapCursorToGrid();

// The mouse pointer in board coordinates, clamped to the board.
void GetMouseBoardPosition(TCoord& X, TCoord& Y);
// Stores that position as the cursor location, snaps it and refreshes the readout.
void SetCursorFromMouse();
void CenterViewOnCursor();
void AnchorViewAtPointer();
void ZoomToRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

// The pointer in client pixels of the board window, and the coordinate readout, for callers that track
// them themselves (the pick loop, tests). Without a hook the platform's pointer is read.
struct TViewPointerHooks {
    void (*GetPointerClientPos)(std::int32_t& X, std::int32_t& Y) = nullptr;
    void (*UpdateCursorReadout)() = nullptr;
};
extern TViewPointerHooks ViewPointerHooks;
