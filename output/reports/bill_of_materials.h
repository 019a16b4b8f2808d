// The bill of materials: one row per run of components sharing comment and pattern, with its quantity
// and the designators of its members, in the comma-separated or the column layout.
#pragma once

#include <string>

// Comment, then pattern, then designator; the order stays in the board.
void SortComponentsForBom();
// Writes the report of the current board (the board's component list is sorted first). False when
// the file could not be written; any older file of the name is kept then.
bool WriteBillOfMaterials(const std::string& FileName, bool Csv);
