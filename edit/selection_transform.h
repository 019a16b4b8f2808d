// Clear, move, flip and rotate of the whole selection, and the outline drag that Move Selection and
// Paste place the selection with.
#pragma once

#include "model/model_types.h"

// "Select Reference Point"; false when cancelled, else the board cursor holds the point.
bool InputReferencePoint();
// The extent of the selection; when nothing is selected the complaint is shown and the answer is true
// (stop).
bool SelectionExtentOrComplain(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
// False at the first selected object whose Unlocked byte is 0.
bool IsSelectionUnlocked();
// Every selected object through the editing transform, recorded as one step when Record.
void ApplyTransformToSelection(bool Record);
// Drags the outline of the extent about the reference point until accept (true: the editing transform
// then holds the placement) or cancel.
bool DragSelectionOutline(TCoord RefX, TCoord RefY, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

void ClearSelectionCommand();
void MoveSelectionCommand();
void FlipSelectionCommand();
void RotateSelectionCommand();

void RegisterSelectionTransformCommands();
