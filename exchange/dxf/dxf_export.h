// The board as an ASCII DXF drawing for mechanical CAD: every free and component primitive on a DXF
// layer named after its board layer, lengths in inches, filled or wide entities for the kinds the
// screen shows in Final mode and outlines for the others.
#pragma once

#include "model/model_types.h"

#include <string>

// The two-character DXF layer name of a board layer 1..34; "" for any other number.
std::string DxfLayerName(TLayer Layer);

// The number of progress steps the export takes on the current board.
std::int32_t DxfExportStepCount();

// Writes the current board to FileName (replacing it only when the whole drawing is written) and
// steps the progress meter once per primitive and shown component text. False when the file could
// not be written; the I/O code is then pending for CheckIOResult. The board is only read.
bool WriteDxfFile(const std::string& FileName);
// The same drawing as text, for callers that keep it in memory.
std::string DxfTextOfBoard();
