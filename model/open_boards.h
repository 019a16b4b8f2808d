// The list of open boards, one node per board window, newest first: the settings writer, Close All
// and the auto-backup walk it. It lives in the model so that engines below the shell can walk it.
#pragma once

#include "model/board.h"
#include "model/primitives.h"

struct TOpenBoardNode : TRecordLinks {
    TBoard* Board = nullptr;
};

extern TOpenBoardNode* OpenBoardList;

// Makes a node for Board and links it at the head; nil when memory runs out.
TOpenBoardNode* InsertOpenBoard(TBoard* Board);
// Unlinks and frees the node of Board; nothing when Board is not listed.
void RemoveOpenBoard(TBoard* Board);
// Visits the listed boards newest first; the walk reads the next node before the call.
template <class F>
void ForEachOpenBoard(F&& Visit)
{
    for (TOpenBoardNode* Node = OpenBoardList; Node;) {
        auto* Next = static_cast<TOpenBoardNode*>(Node->Next);
        Visit(Node->Board);
        Node = Next;
    }
}
int CountOpenBoards();
