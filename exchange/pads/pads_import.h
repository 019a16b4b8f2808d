// The PADS-PCB import: a PADS-PCB ASCII file read section by section into the board the loader made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What an import dropped and why, for its one closing message.
struct TPadsImportCounts {
    std::int32_t Inserted = 0; // board-level primitives made by the checked insertion
    std::int32_t OffBoard = 0; // records dropped for coordinates or sizes off the board
    std::int32_t BadLayers = 0; // records dropped for a layer number outside the layer map
    std::int32_t BadBlindVias = 0; // blind/buried vias made through vias
    std::int32_t MissingParts = 0; // part lines without their part type or decal, skipped
    std::int32_t BadConnections = 0; // connections naming a pin the board does not hold, skipped
    std::int32_t OutlinesCut = 0; // copper outlines left unfilled or filled in part (the hatch bound)
    std::int32_t Components = 0, Nets = 0, Connections = 0;
};

// Reads Text into CurrentBoard; false with AbortRequested set when it was cancelled or ran out of memory.
bool ImportPadsText(std::string_view Text, TPadsImportCounts* Counts = nullptr);
// The loader's entry: reads the file, with the progress meter.
bool ImportPadsFile(const std::string& FileName);
