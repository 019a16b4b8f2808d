// Walks that clear the transient status of every primitive (selection, visited, record index, the
// trace's expansion mark), Deselect All, and the selection toggle of one net's copper.
#pragma once

#include "model/primitives.h"

// Each selected primitive is erased, deselected and shown again; nothing is recorded.
void DeselectAll();
// Deselects every polygon, primitive and component without drawing.
void ClearSelectionFlags();
void ClearPrimitiveIndexes();
void ClearAllVisitedFlags();
void ClearPadViaVisitedFlags();
void ClearExpandedMarks();
void ToggleNetPrimitives(TNet* Net);
