// Counts of the current board's primitives by kind, for the board information and the progress totals.
#pragma once

#include <cstdint>

struct TBoardStatistics {
    std::int32_t ConnectionCount = 0;
    std::int32_t RoutedConnectionCount = 0;
    std::int32_t KeepOutFillCount = 0;
    std::int32_t NetCount = 0;
    std::int32_t ArcCount = 0;
    std::int32_t ComponentCount = 0;
    std::int32_t FillCount = 0;
    std::int32_t HoleCount = 0;
    std::int32_t PadCount = 0;
    std::int32_t StringCount = 0;
    std::int32_t TrackCount = 0;
    std::int32_t ViaCount = 0;
    std::int32_t DrcErrorCount = 0;
};

extern TBoardStatistics BoardStatistics;

// Zeroes every counter, then counts the free primitives and those owned by components; zero-length
// tracks and fills with equal corners are left out.
void CountPrimitives();
