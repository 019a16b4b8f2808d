// Calls from the board model up into higher subsystems (caption, status line, drawing state, ECO log,
// net context, out-of-memory handling, layer colours): null entries do nothing.
#pragma once

#include "model/model_types.h"

#include <string>

struct TNet;
struct TPad;
struct TComponent;
struct TRouterSetup;

struct TModelHooks {
    // The frame window's handle, answered by GetBoardWindow while no board is open.
    TWindowHandle (*FrameWindow)() = nullptr;
    void (*SetWindowCaption)(TWindowHandle Window, const std::string& Text) = nullptr;
    void (*UpdateStatusLine)() = nullptr;
    // Resets the graphics layer's drawing state for a cleared board.
    void (*ResetDrawingState)() = nullptr;
    void (*LogEcoNetPin)(TPad* Pad, TComponent* Component, TNet* Net) = nullptr;
    void (*LogEcoDeletePin)(TPad* Pad, TComponent* Component, TNet* Net) = nullptr;
    void (*LogEcoDeletePart)(const std::string& Designator, const std::string& Pattern) = nullptr;
    void (*SetCurrentNet)(TNet* Net) = nullptr;
    // Frees the reserve, tells the designer and sets AbortRequested.
    void (*HandleOutOfMemory)() = nullptr;
    // The autorouter's working values, started right after the default records are filled.
    void (*InitRouterWorkingValues)() = nullptr;
    // Empties the frame's list of open boards (when the settings go back to their defaults).
    void (*ClearOpenBoardList)() = nullptr;
    // Colour of a layer or display slot in the layer colour table; the model has a fallback.
    TColorRef (*LayerColor)(int Slot) = nullptr;
};

extern TModelHooks ModelHooks;

// Wrappers that tolerate a missing hook (named apart from the shell's and the view's own routines).
void ModelOutOfMemory();
TColorRef ModelLayerColor(int Slot);
