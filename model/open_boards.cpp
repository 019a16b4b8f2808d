// The list of open boards.
#include "model/open_boards.h"

#include <new>

// Tracks which boards are open in a doubly linked list whose head is OpenBoardList. The head's
// Prev must stay null, since RemoveOpenBoard takes a null Prev as the sign to move OpenBoardList
// itself.
TOpenBoardNode* OpenBoardList = nullptr;

TOpenBoardNode* InsertOpenBoard(TBoard* Board)
{
    auto* Node = new (std::nothrow) TOpenBoardNode;
    if (!Node)
        return nullptr;
    Node->Board = Board;
    Node->Next = OpenBoardList;
    if (OpenBoardList)
        OpenBoardList->Prev = Node;
    OpenBoardList = Node;
    return Node;
}

void RemoveOpenBoard(TBoard* Board)
{
    for (TOpenBoardNode* Node = OpenBoardList; Node; Node = static_cast<TOpenBoardNode*>(Node->Next)) {
        if (Node->Board != Board)
            continue;
        if (Node->Prev)
            Node->Prev->Next = Node->Next;
        else
            OpenBoardList = static_cast<TOpenBoardNode*>(Node->Next);
        if (Node->Next)
            Node->Next->Prev = Node->Prev;
        // Return straight after the delete: the loop step would read Next from the freed node.
        delete Node;
        return;
    }
}

int CountOpenBoards()
{
    int Count = 0;
    for (TOpenBoardNode* Node = OpenBoardList; Node; Node = static_cast<TOpenBoardNode*>(Node->Next))
        ++Count;
    return Count;
}
