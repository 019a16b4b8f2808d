// The pick loop's state that the board window reads, cursor placement, the board cursor image and
// the coordinate readout.
#pragma once

#include "model/model_types.h"

// Gives the view transform the pointer in the board window's client pixels and the readout.
void InitPickLoop();

// Set while the pick loop runs and while the program moves the pointer itself.
bool IsPickInProgress();
void SetPickInProgress(bool InProgress);
// Auto-pan may scroll; the frame clears it when an interactive command starts.
void SetAutoPanArmed(bool Armed);
bool IsAutoPanArmed();

// Sets the cursor location, pans when it lies outside the view, and puts the pointer on it.
void MoveCursorTo(TCoord X, TCoord Y);
void MovePointerToCursor();

bool IsBoardCursorShown();
void ShowBoardCursor();
void HideBoardCursor();
void ToggleBoardCursorImage();

// "X:" and "Y:" of the snapped cursor location into the coordinate pane.
void UpdateCursorReadout();
