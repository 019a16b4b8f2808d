// Positional re-annotation: designators renumbered by where their components lie, within each prefix,
// or derived from the components' coordinates; every rename written to a back-annotation file, logged
// and recorded for undo.
#pragma once

#include "model/primitives.h"

#include <string>
#include <vector>

// 0 ascending X then ascending Y, 1 ascending X then descending Y, 2 ascending Y then ascending X,
// 3 descending Y then ascending X, 4 name from position.
extern int ReannotateMethod;

// The leading characters that are not digits; two prefixes are the same ignoring case and blanks at
// their ends.
std::string DesignatorPrefix(const std::string& Designator);
bool SamePrefix(const std::string& A, const std::string& B);
// -1, 0 or +1 by the 100-mil cells of the components' extent centres, under the current method.
int CompareComponentPositions(const TComponent* A, const TComponent* B);
// The components in positional order; equal ones in the reverse of their list order.
std::vector<TComponent*> ComponentsInPositionalOrder();

// Renames the components (only the selected ones unless AllComponents) and writes one "old new" line per
// rename into FileName; false when the file could not be written (the board keeps its new names).
bool PositionalReannotate(const std::string& FileName, bool AllComponents);
