// The board renderer: the repaint of the current board's paint rectangle, layer by layer in the fixed
// order, and the per-layer pass. The interruption, redraw, grid and overlay units come with it.
#pragma once

#include "model/model_types.h"
#include "view/grid_overlay.h"
#include "view/interruptible_paint.h"
#include "view/redraw.h"

// At or below this zoom (pixels per unit) the layer pass takes the fast track path.
constexpr double FastTrackZoom = 5e-6;

// Start-up: the renderer's state, the interruption poll installed for every painter, the overlays empty.
void InitRenderer();

// Paints the current board inside its paint rectangle into the drawing context (the paint handler's, or
// the board window's own outside a paint); returns at once while a repaint runs.
void RepaintBoard();
// Tracks, fills, arcs, strings and pads of one layer.
void PaintLayer(TLayer Layer);

// Called at the start of every pass of a repaint with the pass name and its layer (0 for passes over
// every layer); empty unless a caller looks at the order of the passes.
extern void (*RepaintPassTrace)(const char* Pass, TLayer Layer);
