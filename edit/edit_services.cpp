// Least form of the editing services until the editing commands land: the shortcuts find nothing
// under the cursor.
#include "edit/edit_services.h"

#include "services/services.h"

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
