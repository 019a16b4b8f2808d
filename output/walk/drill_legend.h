// The hole-size table that numbers drill symbols and counts holes while a job draws a drill drawing, and
// the drill legend drawn at every ".LEGEND" string of the drill-drawing layer through the plot walk.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>

struct THoleSizeEntry {
    TCoord HoleSize = 0; // -1 the shared overflow row, 0 an empty row
    std::int32_t Count = 0;
    bool Listed = false;
};

constexpr int HoleSizeTableRows = 256;
// Rows 1..256; the row number is the symbol number; element 0 unused.
extern std::array<THoleSizeEntry, HoleSizeTableRows + 1> HoleSizeTable;
extern std::int16_t HoleSizeCapacity;
extern std::int16_t HoleSizeRows;
extern bool LegendMirrored;
extern std::int16_t LegendPenIndex;

// 16 rows for graphics symbols (kind 0), 256 for hole-size strings (1), 26 for characters (2).
int HoleSizeCapacityForKind(int DrillSymbolKind);
void ClearHoleSizeTable();
// The row of a hole size, counting one hole; once the table is full new sizes share the last row.
int HoleSymbolIndex(TCoord HoleSize);
// A legend at every ".LEGEND" string of the drill-drawing layer's output list, each with the table as the
// walk left it, which it is again afterwards; SymbolPass tells a pass whose job counts the symbols it
// draws (the legends' own among them) from one that counts none.
void DrawDrillLegends(bool SymbolPass);
void DrawDrillLegend(TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, bool Mirrored);
