// Undo and Redo: the replay of the undo journal (model/undo_journal.h) in either direction, with the
// redraw of every object a change touches.
#pragma once

#include "model/undo_journal.h"

// Command 99 (Alt+Backspace) and command 98.
void UndoLastCommand();
void RedoLastCommand();
// Replays the head group of Source and moves it to the head of Target; beeps when nothing is there.
void UndoRedoStep(TUndoGroup*& Source, TUndoGroup*& Target);
// Performs one change forwards, or reverted when Inverse is set.
void ApplyUndoChange(TUndoChange& Change, bool Inverse);
void HideUndoObject(TUndoObjectKind Kind, TRecordLinks* Obj);
void ShowUndoObject(TUndoObjectKind Kind, TRecordLinks* Obj);

// The plane routines of nets, which a net's layer and plane-connection replays call; null: the fields
// alone change.
struct TUndoReplayHooks {
    void (*ReleaseNetFromPlane)(TNet* Net) = nullptr;
    void (*ApplyNetPlaneConnection)(TNet* Net) = nullptr;
};
extern TUndoReplayHooks UndoReplayHooks;

// Puts Undo and Redo into the command table and gives the relocation its view hook.
void RegisterUndoCommands();
