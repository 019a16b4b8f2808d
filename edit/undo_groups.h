// Least form of the undo journal's groups until the editing subsystem lands: a named group per
// command, newest first, so the menus can show what Undo and Redo would do.
#pragma once

#include <string>

struct TUndoGroup {
    std::string Name; // at most 40 characters
    TUndoGroup* Next = nullptr;
};

// Opens a group named after the running command on the current board's undo journal, after folding
// the redo journal back into it.
void BeginUndoGroup(const std::string& Name);
// The name of a group; "" for none.
std::string GetUndoGroupName(const TUndoGroup* Group);
// Frees a chain of groups.
void FreeUndoGroups(TUndoGroup* Head);
