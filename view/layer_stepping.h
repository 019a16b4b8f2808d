// The current layer stepped through the visible layers (keypad +, - and *), the single-layer mode that
// shows one layer at a time with its companions, and Redraw Current.
#pragma once

#include "model/model_types.h"

// Command 256: the current layer's objects painted once more over the others.
void RedrawCurrentLayer();
// RedrawCurrentLayer while RedrawCurrentLayerOnToggle is on.
void RedrawIfAutoRedraw();
void NextVisibleSignalLayer(); // 209
void StepLayerUp(); // 208
void StepLayerDown(); // 250
void NextVisibleLayer();
void PreviousVisibleLayer();
// False only for a signal layer on which nothing lies.
bool MayStepToLayer(TLayer Layer);
// The multi-layer with a signal layer, the mechanical layers the artwork adds, then the current layer.
void ShowCompanionLayers();

// The command that makes Layer (1..34) current; 0 for other numbers.
int LayerCommand(int Layer);
// Fewer than two visible layers besides the multi-layer and the mechanical layers.
bool IsSingleLayerMode();

void RegisterLayerSteppingCommands();
