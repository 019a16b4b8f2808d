// The two visible grids drawn under every repaint, and the 16 overlay slots whose XOR images a repaint
// in the middle of a command draws again.
#pragma once

#include "model/model_types.h"
#include "view/layer_colors.h"

#include <array>

// Grid 1 in slot 39, grid 2 in slot 40, each only while its slot is visible and its spacing is at least
// 10 pixels; over the whole view, as lines or (DotGrid) dots through the board's origin.
void DrawVisibleGrids();
void EraseVisibleGrids();
void PaintGrid(TDrawMode Mode, TLayer Slot, double Grid, bool Imperial);
// The grid point nearest Value on a grid through Origin; a metric grid is kept on whole 0.0001 mm steps
// so it does not drift from the origin. Value itself for a grid that is not positive.
TCoord AlignToGrid(double Grid, bool Imperial, TCoord Value, TCoord Origin);

using TOverlayPainter = void (*)();
constexpr int OverlayPainterSlots = 16;
using TOverlayPainterTable = std::array<TOverlayPainter, OverlayPainterSlots>;

void ClearOverlayPainters();
// Takes the first empty slot; nothing when all 16 are taken.
void AddOverlayPainter(TOverlayPainter Painter);
// Empties every slot that holds Painter.
void RemoveOverlayPainter(TOverlayPainter Painter);
// Calls every filled slot in order, then redraws the board cursor when it is shown.
void RunOverlayPainters();
void SaveOverlayPainters(TOverlayPainterTable& Table);
void RestoreOverlayPainters(const TOverlayPainterTable& Table);
