// Board coordinates to client pixels and back, the clip, snapping and view placement.
#pragma once

#include "model/model_types.h"

#include <cstdint>

// Pixels beyond the client rectangle that a clipped line or clamped rectangle may still reach, so round
// pens and outlines that straddle an edge are not cut at the edge itself.
constexpr std::int32_t ScreenClipMargin = 100;

std::int32_t BoardToScreenLength(TCoord U);
TCoord ScreenToBoardLength(std::int32_t P);
// Turns an upward pixel offset into a client Y.
std::int32_t FlipScreenY(std::int32_t V);

void BoardToScreenPoint(std::int32_t& X, std::int32_t& Y);
void BoardToScreenSegment(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2);
// These answer false when nothing of the segment lies in the clip window; the ends are then unspecified.
// Margin: how far beyond the client rectangle the clip window reaches (wide pens need more than the
// default, or their round ends would show at the clip point).
bool BoardToScreenLineClipped(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin = ScreenClipMargin);
bool BoardToScreenLineOrdered(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin = ScreenClipMargin);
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
