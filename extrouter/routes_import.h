// Reading the external router's routes file back into the board: the old routed copper goes, the
// file's wires and vias become tracks, vias and plane pads tied to new connections of their nets, and
// every connection is marked routed or unrouted.
#pragma once

#include <cstdint>
#include <string_view>

// The router's mark on the connections it routed.
constexpr std::uint8_t rb_ShapeBased = 8;

struct TRoutesImportResult {
    bool NotAllMatched = false; // some copper could not be tied to a connection
    std::int32_t BadValues = 0; // statements or segments left out for values off the board or out of range
    std::int32_t Tracks = 0, Vias = 0, PlanePads = 0;
    std::int32_t ZeroLength = 0; // wire segments left out for having no length
};

// Replaces the current board's routes by those of Text, recording every change into the open undo
// group. One progress step per line.
TRoutesImportResult ImportShapeBasedRoutesText(std::string_view Text);
