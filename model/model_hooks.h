// Calls from the board model up into higher subsystems that the service hooks do not cover (caption, drawing
// state, ECO log, net context, router working values, layer colours): null entries do nothing.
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
    // Resets the graphics layer's drawing state for a cleared board.
    void (*ResetDrawingState)() = nullptr;
    void (*LogEcoNetPin)(TPad* Pad, TComponent* Component, TNet* Net) = nullptr;
    void (*LogEcoDeletePin)(TPad* Pad, TComponent* Component, TNet* Net) = nullptr;
    void (*LogEcoDeletePart)(const std::string& Designator, const std::string& Pattern) = nullptr;
    void (*SetCurrentNet)(TNet* Net) = nullptr;
    TNet* (*GetCurrentNet)() = nullptr;
    // The autorouter's working values, started right after the default records are filled.
    void (*InitRouterWorkingValues)() = nullptr;
    // Colour of a layer or display slot in the layer colour table; the model has a fallback.
    TColorRef (*LayerColor)(int Slot) = nullptr;
};

extern TModelHooks ModelHooks;

// The out-of-memory emergency of the services (HandleOutOfMemory), for the model's allocations.
void ModelOutOfMemory();
// Named apart from the view's own colour lookup.
TColorRef ModelLayerColor(int Slot);
