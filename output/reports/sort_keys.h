// The reports' orders: components by comment, pattern or designator (R2 before R10), nets by name. The
// board's own lists are sorted in place and keep the order afterwards.
#pragma once

#include <cstdint>
#include <string>

void SortNetsByName();
void SortComponentsByComment();
void SortComponentsByPattern();
void SortComponentsByDesignator();

// The first 8 characters of a designator: the text before the first digit, the number of the digits
// that follow (0 without any), and what follows them.
void SplitDesignator(const std::string& Designator, std::string& Prefix, std::string& Suffix, std::int32_t& Number);
// The designator compare under a sort mode (0 A >= B, 1 A <= B, 2 A > B, 3 A < B, 4 A = B).
bool CompareDesignators(const std::string& A, const std::string& B, std::uint8_t Mode);
