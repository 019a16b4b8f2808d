// The designator index: the board's components sorted by designator, built once before a reader resolves
// its pin references and searched by halving; and the resolution of a "U1-14" node text into a component
// and its pad. Valid only while the component list does not change.
#pragma once

#include "model/primitives.h"

#include <string>

constexpr std::size_t IndexedDesignatorMax = 8;

struct TDesignatorIndexEntry {
    std::string Designator; // the component's designator cut to 8 characters
    TComponent* Component = nullptr;
};

// Builds the index of every component of the current board and numbers the components 1, 2, ... in list
// order (record Index); replaces an index built before.
void BuildDesignatorIndex();
void FreeDesignatorIndex();
bool HasDesignatorIndex();
int DesignatorIndexCount();
// Entry N (0-based) in sorted order.
const TDesignatorIndexEntry& DesignatorIndexEntry(int N);

// Exact, case counts; nil when not indexed.
TComponent* LookupDesignator(const std::string& Designator);
// The first of the component's pads named PinName cut to 4 characters.
TPad* FindComponentPin(TComponent* Comp, const std::string& PinName);
// Blanks and commas of Text become "-"; the designator before the first "-" (cut to 8) and the pin after it
// (cut to 4) are looked up, through the index when there is one, else (and after an index miss) by a walk
// that ignores case. True when both component and pad were found.
bool ResolveNodeText(std::string& Text, std::string& Designator, std::string& Pin, TComponent*& Comp, TPad*& Pad);
