// The colour list of the Color Selector, the board palette built from it, and the custom swatches.
#pragma once

#include "model/model_types.h"
#include "platform/handles.h"

#include <array>
#include <cstdint>

constexpr int ColorTableSize = 1000;
// The fixed list, then the 18 standard colours appended to it.
constexpr int FixedColorCount = 214;
constexpr int StandardColorCount = 18;
// Palette-relative colours carry this bit; the display shows them as the nearest palette colour.
constexpr TColorRef PaletteRelativeBit = 0x02000000u;

extern std::array<TColorRef, ColorTableSize> ColorListTable;
// The colour selector's custom swatches 1..36 (kept in the settings file); element 0 is unused.
extern std::array<TColorRef, 37> CustomColors;
extern std::int16_t ColorListCount;
extern std::array<TColorRef, ColorTableSize> PaletteTable;
extern std::int16_t PaletteCount;
// 0 when no palette was made or the display turned out to have none.
extern HGdiObj BoardPalette;

// Builds both tables and the palette; the unit's start-up runs it and then fills the custom
// swatches from the layer colours of slots 1..36.
void CreateBoardPalette();
void InitColorTables();
void DeleteBoardPalette();
// Nothing for a null context; a context without palette capability drops the palette for good.
void SelectBoardPalette(HDc Dc);
bool IsPaletteInUse();
bool IsPaletteColor(TColorRef Color);
// The output dialogs run between these two with plain colours.
void SuspendPalette();
void ResumePalette();
// The colour as a palette-relative one while the palette is in use, else as it is.
TColorRef PaletteColor(TColorRef Color);
