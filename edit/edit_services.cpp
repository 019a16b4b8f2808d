// Least form of the editing services until their commands land: these shortcuts find nothing under
// the cursor (the change shortcut lives with the change commands).
#include "edit/edit_services.h"

#include "edit/delete_commands.h"
#include "edit/selection_commands.h"
#include "model/board.h"
#include "services/services.h"
#include "view/pick_loop.h"

// No track is found under the cursor: the refusal beep.
void BreakTrackUnderCursor()
{
    Beep();
}
// Shift+click: the item under the board cursor is toggled.
void SelectItemUnderCursor()
{
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
    SelectItemCommand();
}
void MoveItemUnderCursor() { }
// Delete held with a click: the item under the board cursor, as Delete Item takes it.
void DeleteItemUnderCursor()
{
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
    DeleteItemAtPick();
}

// Nothing is ever copied yet.
bool IsPasteBufferFilled()
{
    return false;
}
