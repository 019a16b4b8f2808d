// The board as a HyperLynx board description (version 1.04) for signal-integrity analysis: the
// outline from the keep-out layer, a fixed stack-up, one device per component classed from its
// comment, designator and pads, and each net's segments, vias, surface pads and through-hole pins.
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <string>

// The progress steps of the export: four per net and eight per component.
std::int32_t HyperLynxStepCount();
// The file's text for the current board.
std::string HyperLynxTextOfBoard();
// Writes it to FileName, replacing the file only when complete. False on a write failure, whose I/O
// code is then pending for CheckIOResult.
bool WriteHyperLynxFile(const std::string& FileName);

// Helpers the records are made of.
std::string HypLength(TCoord V);
std::string HypLayerName(TLayer Layer);
std::string HypDeviceCode(const std::string& Comment);
std::string HypDesignatorPrefix(const std::string& Designator);
std::string HypCapacitance(const std::string& Comment);
std::string HypResistance(const std::string& Comment);
