// Place from file: reads a pick-and-place report back and puts each listed component where the report
// says, its pad middle on the listed mid point, on the listed side and at the listed rotation.
#pragma once

#include "model/primitives.h"

#include <string>
#include <string_view>
#include <vector>

// One component line: Designator, Pattern, Mid X, Mid Y, Ref X, Ref Y, Pad X, Pad Y, Layer, Rotation,
// words apart by blanks or tabs; anything after the rotation is ignored.
struct TPickPlaceEntry {
    int LineNumber = 0;
    std::string Designator;
    // Relative to the board's origin, in units.
    TCoord MidX = 0, MidY = 0;
    bool TopSide = true;
    double Rotation = 0;
};

struct TPickPlaceList {
    std::vector<TPickPlaceEntry> Entries;
    // Lines with too few fields or a mid point or rotation that is not a number (1-based).
    std::vector<int> SkippedLines;
};

constexpr int PickPlaceFieldCount = 10;

// The first line is the header and is skipped; blank lines are passed over. Lengths without a unit
// are in the board's unit.
TPickPlaceList ParsePickPlaceText(std::string_view Text);

// The pad middle: the middle of the range of its pads' positions, (0, 0) without pads.
void PadCentre(const TComponent* Comp, TCoord& X, TCoord& Y);

// Places the listed components of the current board in one undo group, marking the board modified when
// something moved; unknown designators and locked components are passed over. Answers how many
// components were placed.
int PlaceFromList(const TPickPlaceList& List);
// The command's work once a file is chosen: a file that cannot be read is reported and changes
// nothing; skipped lines are reported after the placing.
void PlaceFromFile(const std::string& FileName);
