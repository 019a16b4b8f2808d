// The editing services the shell calls: undo journal clearing and the mouse shortcuts on the board.
#pragma once

// Frees every group of the current board's undo (redo) journal and empties it.
void ClearUndoList();
void ClearRedoList();
bool IsUndoListEmpty();
bool IsRedoListEmpty();

// The mouse shortcuts of the board window, each on the object under the board cursor.
void ChangeItemUnderCursor();
void BreakTrackUnderCursor();
void SelectItemUnderCursor();
void MoveItemUnderCursor();
void DeleteItemUnderCursor();

// True when the paste buffer holds at least one object.
bool IsPasteBufferFilled();
