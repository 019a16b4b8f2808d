// Reading a board described in PDIF: nested brace blocks with a drawing state set by bracket groups,
// read into records held aside (64-bit coordinates), moved into the positive range when the file
// uses negative coordinates, then put on the board.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TPdifImportCounts {
    std::int32_t Primitives = 0; // put on the board, component primitives included
    std::int32_t Components = 0;
    std::int32_t Skipped = 0; // records with missing numbers, bad indexes or off the board
    std::int32_t HatchTracks = 0; // tracks laid to fill the copper outlines
    std::int32_t OutlinesCut = 0; // copper outlines left unfilled or filled in part (the hatch bound)
};

// True when the first block of the text (after "%" comments) is a COMPONENT block, within 200 tokens.
bool IsPdifText(std::string_view Text);
bool IsPdifFile(const std::string& FileName);

// Reads Text into the current (new, empty) board. False with AbortRequested set when the text is no
// PDIF board, ends inside its COMPONENT block, or the layer translation was cancelled.
bool ImportPdifText(std::string_view Text, TPdifImportCounts* Counts = nullptr);
bool ImportPdifFile(const std::string& FileName);
