// What the connectivity trace and the status walks need of the view (through the redraw hooks) and of
// the undo journal (filled by the shell; null entries record nothing).
#pragma once

#include "model/primitives.h"

// Object kinds, numbered as the undo journal numbers them.
constexpr int co_Pad = 0;
constexpr int co_Track = 1;
constexpr int co_Via = 2;
constexpr int co_String = 3;
constexpr int co_Fill = 4;
constexpr int co_Arc = 5;
constexpr int co_Component = 6;

struct TCopperHooks {
    // The undo journal's recording switch and its selection record.
    bool (*IsRecording)() = nullptr;
    void (*RecordSelection)(int Kind, TRecordLinks* Object) = nullptr;
};
extern TCopperHooks CopperHooks;

// The view's show and hide of one primitive of the kind.
void ShowCopper(int Kind, TPrimitive* P);
void HideCopper(int Kind, TPrimitive* P);
bool IsSelectionRecording();
void RecordCopperSelection(int Kind, TRecordLinks* Object);
