// Reading a board written in the Tango PCB ASCII format: a list of records, each a keyword and a fixed
// number of tokens, read in three passes (components and nets, pads, everything else) so that records
// can refer to components and nets by number. Lengths in the file are whole mil.
#pragma once

#include "model/model_types.h"

#include <cstdint>
#include <string>
#include <string_view>

// Board layer of a Tango layer number.
TLayer TangoLayer(long Number);

// What an import read, for its report and for tests.
struct TTangoImportCounts {
    std::int32_t Records = 0;
    std::int32_t Skipped = 0; // records dropped: off the board, bad numbers, out-of-range references
};

// Reads Text into the current (new, empty) board. False, with AbortRequested set, when the import was
// aborted; records that are bad are reported once in a summary and skipped.
bool ImportTangoText(std::string_view Text, TTangoImportCounts* Counts = nullptr);
// The loader's entry: the file read whole, then ImportTangoText.
bool ImportTangoFile(const std::string& FileName);
