// One NC drill program, written line by line into an Excellon-style ASCII file and, character for
// character, into its EIA RS-244 tape-code twin; hole by hole with only the coordinates that change.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The holes of one size in whole mils make one tool.
struct TDrillTool {
    std::int16_t ToolNumber = 0;
    std::int32_t HoleCount = 0;
    std::array<std::uint8_t, 9> UsedInPair {};
};

constexpr int DrillMaxToolMil = 1000;
constexpr int DrillMaxDuplicates = 1000;

struct TDrillPoint {
    TCoord X = 0, Y = 0;
};

// The writer's state for one run; the drill job sets it up and reads it back.
class TSafeFile;

struct TDrillWriter {
    TSafeFile* AsciiFile = nullptr;
    TSafeFile* EiaFile = nullptr;
    bool Imperial = true;
    std::int16_t MinDigits = 5;
    TCoord LastX = 0, LastY = 0;
    bool FirstHoleOfTool = true;
    std::int32_t ToolHoleCount = 0;
    double ToolTravel = 0;
    std::int32_t LayerPairHoleCount = 0;
    // Holes left out because they lie on the hole written just before them; at most 1000 listed.
    std::vector<TDrillPoint> Duplicates;
    // Every duplicate, also those past the listed ones.
    std::int32_t DuplicateCount = 0;
    // Indexed by the hole size in whole mils, 1..1000.
    std::array<TDrillTool, DrillMaxToolMil + 1> Tools {};
};

extern TDrillWriter DrillWriter;

// What marks a drilled hole on the screen (its board position); null: nothing.
struct TDrillHooks {
    void (*MarkHole)(TCoord X, TCoord Y) = nullptr;
};
extern TDrillHooks DrillHooks;

// The EIA code of one character (parity included), or 0 for a character the code does not carry.
std::uint8_t EiaCode(char Ch);
void EncodeEiaCharacter(char Ch);
// Both files: at most 80 characters, CR LF in the ASCII file, the end-of-block code in the EIA file.
void WriteDrillLine(const std::string& Text);
// Thousandths of an inch (5 digits) or of a millimetre (7), leading zeros kept, trailing dropped.
std::string FormatDrillCoordinate(TCoord Value);
void WriteUnitsCode();
void WriteDrillHeader(int Pair);
void WriteToolSelect(int ToolNumber);
// (X, Y) relative to the board origin.
void WriteDrillHole(TCoord X, TCoord Y);
void WriteProgramEnd();
