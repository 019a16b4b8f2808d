// The string table and popup menu texts as the engines read them, straight from
// the embedded resources (no display needed).
#pragma once

#include <string>

// The text of entry Id, or "" when no string file holds it.
std::string FindStringTableText(int Id);
bool HasStringTableText(int Id);
// Item N (1-based, by position) of the named popup menu as written, with its
// ampersands; "" when the menu or the item is missing.
std::string FindPopupMenuItemText(const std::string& MenuName, int N);
