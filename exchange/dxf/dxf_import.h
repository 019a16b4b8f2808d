// Reading the ENTITIES of an ASCII DXF drawing into the current board: lines, polylines (straight
// and bulged, closed when their flags say so), circles, arcs, traces, solids, points and texts become
// tracks, arcs, fills and strings on the board's current layer. The reader is tolerant: unknown
// codes and entities are passed over and nothing is reported as a format error.
#pragma once

#include "exchange/common/imported_primitives.h"

#include <cstdint>
#include <string_view>

// Board lengths of an imported line, trace, circle or outline that gives no width: 1 mil.
constexpr std::int32_t DxfDefaultWidthMil = 1;

using TDxfImportResult = TImportResult;

// Reads the drawing into the current board. Every insertion is recorded into the open undo group
// (when one is open); the progress meter steps once per line. The board's extents and modified
// mark are left to the caller.
TDxfImportResult ReadDxfText(std::string_view Text);
