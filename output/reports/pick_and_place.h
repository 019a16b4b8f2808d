// The pick-and-place file: per component its designator, pattern, the centre of its pads, its reference
// point and its first pad, its side and its rotation, in travel order.
#pragma once

#include "model/primitives.h"

#include <string>

// The centre of the bounding box of the component's own pads; (0, 0) without pads.
void GetComponentPadCentre(const TComponent* Component, TCoord& X, TCoord& Y);
// "T" on the top side, "B" otherwise; the rotation brought into 0..360 (360 stays 360).
void GetComponentSideText(const TComponent* Component, std::string& Side, double& Rotation);
// Puts the board's components into travel order (which stays) and writes the file; Esc stops after the
// last whole line. False when the file could not be written.
bool WritePickAndPlace(const std::string& FileName, bool Csv);
