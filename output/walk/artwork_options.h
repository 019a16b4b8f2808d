// The final-artwork options as the dialogs edit them: which plots have something to show, and the one
// mirror flag the drill guides share and the one the drill drawings share.
#pragma once

#include "model/settings_records.h"

// Whether the plot has something to show on the current board; needs ScanLayersInUse first.
bool PlotHasContent(int Code);
// Copies the mirror flag of the through-hole drill guide (drawing) to the eight via-pair ones.
void ShareDrillMirrors(TArtworkOptions& Options);
