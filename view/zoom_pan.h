// The Zoom menu's commands (in, out, steps, all, last, pan, point, redraw, select, window) and the
// rubber-band rectangle pickers they and the area selections use.
#pragma once

#include "model/model_types.h"

#include <string>

// The zoom and view centre before the most recent zoom command; LastZoom is -1 until the first.
extern double LastZoom;
extern TCoord LastViewCenterX;
extern TCoord LastViewCenterY;
extern bool ZoomWindowActive;
extern TCoord BandX1, BandY1, BandX2, BandY2;

// Keeps the current zoom and view centre for Zoom Last.
void SaveZoomForLast();
// Anchors the view at the mouse pointer after a zoom change and repaints.
void ApplyZoomView();

void ZoomToBoardExtents(); // 539
void ZoomOut(); // 540
void ZoomIn(); // 541
void ZoomLast(); // 542
void ZoomOutStep(); // 543
void ZoomInStep(); // 544
void ZoomPan(); // 545
void ZoomPoint(); // 546
void ZoomRedraw(); // 547
void ZoomSelect(); // 548
void ZoomWindow(); // 549
// Zooms to a board rectangle from code (the cross-probe receivers).
void ZoomToArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

// False when the first pick is cancelled (the outputs are then unchanged); otherwise the two
// corners, ordered so that X1 <= X2 and Y1 <= Y2, and true unless the second pick was cancelled.
bool PickRectangle(
    const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
// A centre, then a corner; the band keeps the board window's aspect ratio.
bool PickCenteredWindow(
    const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
// Two corners; the band keeps the aspect ratio.
bool PickZoomWindow(
    const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void DrawRubberBand();

// The moving corner for a band from C to P under an aspect ratio A (width over height): centred
// gives both corners around C, otherwise the corner keeps P's side of C.
void AspectCorners(
    bool Centred, double A, TCoord CX, TCoord CY, TCoord PX, TCoord PY, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
