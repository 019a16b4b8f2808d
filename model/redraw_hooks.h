// The view's redraw operations as the engines below the editor reach them: the view fills the table
// at start-up; null entries do nothing, so engines run headless in tests.
#pragma once

#include "model/primitives.h"

struct TRedrawHooks {
    void (*ShowTrack)(TTrack*) = nullptr;
    void (*HideTrack)(TTrack*) = nullptr;
    void (*ShowPad)(TPad*) = nullptr;
    void (*HidePad)(TPad*) = nullptr;
    void (*ShowVia)(TVia*) = nullptr;
    void (*HideVia)(TVia*) = nullptr;
    void (*ShowFill)(TFill*) = nullptr;
    void (*HideFill)(TFill*) = nullptr;
    void (*ShowArc)(TArc*) = nullptr;
    void (*HideArc)(TArc*) = nullptr;
    void (*ShowString)(TStringPrim*) = nullptr;
    void (*HideString)(TStringPrim*) = nullptr;
    void (*ShowComponent)(TComponent*) = nullptr;
    void (*HideComponent)(TComponent*) = nullptr;
    void (*DrawComponent)(TComponent*) = nullptr;
    void (*EraseComponent)(TComponent*) = nullptr;
    void (*ShowConnection)(TConnection*) = nullptr;
    void (*HideConnection)(TConnection*) = nullptr;
    void (*RefreshBoardWindow)() = nullptr;
};

extern TRedrawHooks RedrawHooks;

// Calls a hook when it is installed.
template <typename Hook, typename... Args>
void CallRedrawHook(Hook TRedrawHooks::*Entry, Args... Arguments)
{
    if (RedrawHooks.*Entry)
        (RedrawHooks.*Entry)(Arguments...);
}
