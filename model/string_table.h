// The string table: the texts of resources/strings/*.txt by their 16-bit id.
#pragma once

#include <string>
#include <string_view>

// The text of entry Id, or "" when no file holds it.
std::string FindStringTableText(int Id);
bool HasStringTableText(int Id);

// Parses one string file: lines `<id> "<text>"`, `\"` and `\\` escaped inside
// the quotes; blank lines and lines starting with # are skipped. Calls Add for
// each entry; answers the 1-based number of the first malformed line, or 0.
int ParseStringTable(std::string_view Text, void (*Add)(int Id, std::string Text, void* Context), void* Context);
