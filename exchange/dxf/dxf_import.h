// Reading the ENTITIES of an ASCII DXF drawing into the current board: lines, polylines and lightweight
// polylines (straight and bulged, closed when their flags say so), circles, arcs, traces, solids, points
// and texts become tracks, arcs, fills and strings on the board's current layer. The reader is tolerant:
// unknown codes are passed over, and unknown entities are passed over and counted by kind.
#pragma once

#include "exchange/common/imported_primitives.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Board lengths of an imported line, trace, circle or outline that gives no width: 1 mil.
constexpr std::int32_t DxfDefaultWidthMil = 1;

struct TDxfImportResult : TImportResult {
    bool Sections = false; // the text holds DXF sections at all
    std::vector<std::pair<std::string, std::int32_t>> SkippedKinds; // entity kinds passed over, in order met
};

// What the designer is told about the entity kinds passed over; empty when there were none.
std::string DxfSkippedKindsText(const TDxfImportResult& Result);

// Reads the drawing into the current board. Every insertion is recorded into the open undo group
// (when one is open); the progress meter steps once per line. The board's extents and modified
// mark are left to the caller.
TDxfImportResult ReadDxfText(std::string_view Text);
