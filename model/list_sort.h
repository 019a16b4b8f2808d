// The one list sort of the data model: relinks a doubly linked record list in
// ascending order of the installed comparison.
#pragma once

#include "model/primitives.h"

#include <cstdint>

// Modes: 0 A >= B, 1 A <= B, 2 A > B, 3 A < B, 4 A = B. The sort uses 0 and 1;
// every comparison installed answers all five.
using TSortCompare = bool (*)(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode);

constexpr std::uint8_t sc_GreaterEqual = 0;
constexpr std::uint8_t sc_LessEqual = 1;
constexpr std::uint8_t sc_Greater = 2;
constexpr std::uint8_t sc_Less = 3;
constexpr std::uint8_t sc_Equal = 4;

// Lists shorter than this are sorted in the fixed table; longer ones are split first.
constexpr int SortTableSize = 5000;

extern TSortCompare SortCompare;

void SetSortCompare(TSortCompare Compare);
// Sorts the list that starts at Head and answers the new head (nil for an empty
// list); the head's Prev and the tail's Next are nil. The caller stores the head.
TRecordLinks* SortList(TRecordLinks* Head);
