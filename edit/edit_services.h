// The editing services the shell calls: undo journal clearing and the mouse shortcuts on the board.
#pragma once

// ClearUndoList, ClearRedoList, IsUndoListEmpty and IsRedoListEmpty.
#include "model/undo_journal.h"

// The mouse shortcuts of the board window, each on the object under the board cursor.
void ChangeItemUnderCursor();
void BreakTrackUnderCursor();
void SelectItemUnderCursor();
void MoveItemUnderCursor();
void DeleteItemUnderCursor();

// True when the paste buffer holds at least one object.
bool IsPasteBufferFilled();
