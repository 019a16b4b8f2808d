// Un-Group (a component becomes free primitives and leaves the netlist) and the conversions between
// selected through vias and selected multi-layer free pads.
#pragma once

#include "model/primitives.h"

// Replaces the component by free copies of its primitives; its pads leave their nets. Recorded.
void UngroupComponent(TComponent* Comp);
// Library > Un-Group (174): pick, confirm, convert, until cancelled.
void UngroupComponentCommand();
// Edit > Convert Selected > Vias to Free Pads (264) and Free Pads to Vias (263).
void ConvertViasToPads();
void ConvertPadsToVias();

void RegisterUngroupCommands();
