// Components made from library patterns: the component record with its designator and comment texts,
// the texts placed around the component's extent by the component-text settings, and the component
// put on the board with its undo record and ECO entry.
#pragma once

#include "files/library_format.h"
#include "model/primitives.h"
#include "model/session_settings.h"

#include <cstdint>
#include <string>

// The pattern and comment of the last component made here, which Place Component proposes.
extern std::string LastPlacedPattern;
extern std::string LastPlacedComment;
// The last placed object and its kind (4 for a component).
extern TRecordLinks* LastPlacedObject;
extern int LastPlacedKind;
constexpr int PlacedComponentKind = 4;

// The text defaults of a component's designator and comment: 60 mil, 6 mil lines, top overlay.
void InitComponentText(TStringPrim* Text);
// Positions one text against the box (X1, Y1)-(X2, Y2) by its settings, on the side of ComponentLayer.
void PlaceComponentText(TLayer ComponentLayer, const TComponentTextDefaults& Settings, TStringPrim& Text, TCoord X1,
    TCoord Y1, TCoord X2, TCoord Y2);
// Both texts of a component, the designator moved off the comment where they collide.
void PlaceComponentTexts(TComponent* Component);

// A new component of the pattern's lists (taken over on success; the caller keeps them on failure),
// its reference point at (X, Y), inserted, recorded for undo and logged.
bool BuildComponent(const std::string& Pattern, const std::string& Designator, const std::string& Comment,
    TLibraryPatternLists& Lists, TCoord X, TCoord Y);
// The component record and its two texts with the lists attached, not yet on the board; nil when memory
// runs out (the lists stay with the caller).
TComponent* MakeLibraryComponent(
    const std::string& Pattern, const std::string& Designator, const std::string& Comment, TLibraryPatternLists& Lists);
