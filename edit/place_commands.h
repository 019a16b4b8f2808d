// The Place menu: components from the open libraries, arcs by centre or by edge, fills, free pads,
// strings and vias, each built from its kind's template and the current sizes, positioned at the
// cursor in XOR, then inserted, recorded for undo, given the current net and checked online.
#pragma once

#include "files/library_format.h"
#include "model/primitives.h"

#include <string>

// LastPlacedKind codes besides the component's (files/component_instancing.h).
constexpr int PlacedArcKind = 1;
constexpr int PlacedFillKind = 2;
constexpr int PlacedPadKind = 3;
constexpr int PlacedStringKind = 5;
constexpr int PlacedTrackKind = 6;
constexpr int PlacedViaKind = 7;

// The text of the last placed string, which Place String proposes.
extern std::string LastPlacedText;

// One component from the libraries, asked by pattern name, designator and comment, positioned by
// the move loop; copies follow until a positioning is cancelled. True when one was placed.
bool PlaceComponentCommand();
// The component of Lists at the mouse, moved with the component move; a cancel frees it.
bool PlaceLibraryComponent(
    const std::string& Pattern, const std::string& Designator, const std::string& Comment, TLibraryPatternLists& Lists);

// Mode 1 from the arc's centre, 2 from a point on its edge, both starting at the board cursor.
void PlaceArc(int Mode);

// The two corners of a fill; false when the first is cancelled, all four 0 when the second is.
bool InputFillCorners(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);
void PlaceFill(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);

// The pad Place Pad would place (false when there is no pad type to take it from).
bool BuildPadToPlace(TPad& Pad);
bool PositionPad(TPad& Pad);
void PlacePadAt(TPad& Pad);

bool AskPlaceStringText(std::string& Text);
void PlaceString(const std::string& Text);

bool PositionVia();
void PlaceViaAtCursor();

void RegisterPlaceCommands();
