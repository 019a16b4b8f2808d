// Least form of the editing services until the editing subsystem lands: journals are emptied, the
// shortcuts find nothing under the cursor.
#include "edit/edit_services.h"

#include "edit/undo_groups.h"
#include "model/board.h"
#include "services/services.h"

// No change is recorded yet, so the journals hold no groups to free.
void ClearUndoList()
{
    FreeUndoGroups(GetBoardUndoList());
    SetBoardUndoList(nullptr);
}
void ClearRedoList()
{
    FreeUndoGroups(GetBoardRedoList());
    SetBoardRedoList(nullptr);
}
bool IsUndoListEmpty()
{
    return GetBoardUndoList() == nullptr;
}
bool IsRedoListEmpty()
{
    return GetBoardRedoList() == nullptr;
}

void ChangeItemUnderCursor() { }
// No track is found under the cursor: the refusal beep.
void BreakTrackUnderCursor()
{
    Beep();
}
void SelectItemUnderCursor() { }
void MoveItemUnderCursor() { }
void DeleteItemUnderCursor() { }

// Nothing is ever copied yet.
bool IsPasteBufferFilled()
{
    return false;
}
