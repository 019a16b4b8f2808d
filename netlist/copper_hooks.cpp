// The connectivity trace's calls into the view and the undo journal.
#include "netlist/copper_hooks.h"

#include "model/redraw_hooks.h"

// Turns a primitive's kind number into the matching typed redraw hook, and passes selection
// records to the journal callbacks held in this global. Both callbacks start null, so until they
// are set IsSelectionRecording answers false and RecordCopperSelection does nothing.
TCopperHooks CopperHooks;

// Kind must match the real type behind P, because the static_cast is unchecked. Kinds without a
// case, such as co_Component, draw nothing.
void ShowCopper(int Kind, TPrimitive* P)
{
    switch (Kind) {
    case co_Pad:
        CallRedrawHook(&TRedrawHooks::ShowPad, static_cast<TPad*>(P));
        break;
    case co_Track:
        CallRedrawHook(&TRedrawHooks::ShowTrack, static_cast<TTrack*>(P));
        break;
    case co_Via:
        CallRedrawHook(&TRedrawHooks::ShowVia, static_cast<TVia*>(P));
        break;
    case co_String:
        CallRedrawHook(&TRedrawHooks::ShowString, static_cast<TStringPrim*>(P));
        break;
    case co_Fill:
        CallRedrawHook(&TRedrawHooks::ShowFill, static_cast<TFill*>(P));
        break;
    case co_Arc:
        CallRedrawHook(&TRedrawHooks::ShowArc, static_cast<TArc*>(P));
        break;
    default:
        break;
    }
}

// Mirrors ShowCopper case for case, so a kind added to one needs its counterpart here.
void HideCopper(int Kind, TPrimitive* P)
{
    switch (Kind) {
    case co_Pad:
        CallRedrawHook(&TRedrawHooks::HidePad, static_cast<TPad*>(P));
        break;
    case co_Track:
        CallRedrawHook(&TRedrawHooks::HideTrack, static_cast<TTrack*>(P));
        break;
    case co_Via:
        CallRedrawHook(&TRedrawHooks::HideVia, static_cast<TVia*>(P));
        break;
    case co_String:
        CallRedrawHook(&TRedrawHooks::HideString, static_cast<TStringPrim*>(P));
        break;
    case co_Fill:
        CallRedrawHook(&TRedrawHooks::HideFill, static_cast<TFill*>(P));
        break;
    case co_Arc:
        CallRedrawHook(&TRedrawHooks::HideArc, static_cast<TArc*>(P));
        break;
    default:
        break;
    }
}

bool IsSelectionRecording()
{
    return CopperHooks.IsRecording && CopperHooks.IsRecording();
}

// Tests only that the callback is set, not whether recording is on; a caller that cares asks
// IsSelectionRecording first.
void RecordCopperSelection(int Kind, TRecordLinks* Object)
{
    if (CopperHooks.RecordSelection)
        CopperHooks.RecordSelection(Kind, Object);
}
