// The undo journal's named groups.
#include "edit/undo_groups.h"

#include "model/board.h"

void BeginUndoGroup(const std::string& Name)
{
    if (!CurrentBoard)
        return;
    TUndoGroup* Undo = GetBoardUndoList();
    // The redo journal holds the newest undone group first; each goes back on top of the undo journal.
    for (TUndoGroup* G = GetBoardRedoList(); G;) {
        TUndoGroup* Next = G->Next;
        G->Next = Undo;
        Undo = G;
        G = Next;
    }
    SetBoardRedoList(nullptr);
    auto* Group = new TUndoGroup;
    Group->Name = Name.substr(0, 40);
    Group->Next = Undo;
    SetBoardUndoList(Group);
}

std::string GetUndoGroupName(const TUndoGroup* Group)
{
    return Group ? Group->Name : std::string();
}

void FreeUndoGroups(TUndoGroup* Head)
{
    while (Head) {
        TUndoGroup* Next = Head->Next;
        delete Head;
        Head = Next;
    }
}
