// Reading RS-274 photoplot files back into board primitives: strokes with the shutter open become
// tracks, arcs or fills, flashes become pads, or rings of arcs for thermal reliefs. The reader takes
// the subset the Gerber writer produces (format and unit blocks, linear and circular moves in single-
// and multi-quadrant mode, D01/D02/D03, aperture selection and the embedded aperture definitions with
// the thermal macro), the standard forms of the format statement and the aperture definitions (standard
// templates and the common macros), and collects every statement or aperture it does not understand.
#pragma once

#include "exchange/common/imported_primitives.h"
#include "output/gerber/aperture_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What one import command carries from file to file. The shared aperture table, the board's Gerber
// digits and its display units are never changed: definitions and format blocks act on these copies.
struct TGerberImport {
    std::vector<TAperture> Apertures;
    std::int32_t DecimalDigits = 3;
    TAperture Current; // the selected aperture
    bool Clockwise = false; // the arc direction lasts from file to file
    TImportResult Result;
    // Statements and apertures passed over because they are not understood: the first few texts (each
    // once) and how many there were in all.
    std::vector<std::string> NotUnderstood;
    std::int32_t NotUnderstoodCount = 0;
};

// What the designer is told about the statements passed over; empty when there were none.
std::string GerberNotUnderstoodText(const TGerberImport& Import);

// An import starting from the shared aperture table and the current board's Gerber digits.
TGerberImport BeginGerberImport();

// Reads one file's text onto Layer; every insertion is recorded into the open undo group. Steps the
// progress meter once per character and stops once AbortRequested is set.
void ReadGerberText(TGerberImport& Import, std::string_view Text, TLayer Layer);

// The batch's base name: Name up to the first "." of its file-name part (the directory is kept whole).
std::string GerberBatchBaseName(const std::string& Name);
