// The board window's mouse shortcuts on the item under the board cursor (the change shortcut lives
// with the change commands).
#include "edit/edit_services.h"

#include "edit/clipboard.h"
#include "edit/delete_commands.h"
#include "edit/move_commands.h"
#include "edit/selection_commands.h"
#include "edit/track_reshape.h"
#include "model/board.h"
#include "services/services.h"
#include "view/pick_loop.h"

// Shift+Ctrl+click: the track under the board cursor is broken there.
void BreakTrackUnderCursor()
{
    BreakTrackAtBoardCursor();
}
// Shift+click: the item under the board cursor is toggled.
void SelectItemUnderCursor()
{
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
    SelectItemCommand();
}
// Ctrl+click: the item under the board cursor is moved.
void MoveItemUnderCursor()
{
    MoveItemAtBoardCursor();
}
// Delete held with a click: the item under the board cursor, as Delete Item takes it.
void DeleteItemUnderCursor()
{
    LastPickX = GetBoardViewCenterX();
    LastPickY = GetBoardViewCenterY();
    DeleteItemAtPick();
}

// Paste and Paste on Current Layer are greyed while the clipboard is empty.
bool IsPasteBufferFilled()
{
    return ClipboardHasContent();
}
