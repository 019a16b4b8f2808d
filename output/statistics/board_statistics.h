// Counts of the current board's primitives by kind, by layer and by layer pair, for the count special
// strings, the reports, the board information and the progress totals.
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
// The same on the signal layers only (pads also on the multi-layer); connections, rule-check errors and
// keep-out fills are not counted, the first three counters keep what they held, KeepOutFillCount is 0.
void CountSignalLayerPrimitives();
std::int32_t CountComponents();
// Every primitive of the layer (or via pair code), zero-length ones included, from the board's free
// primitives (BoardList) or from those owned by components; each stores its result in its own counter.
std::int32_t CountPadsOnLayer(int Layer, bool BoardList);
std::int32_t CountTracksOnLayer(int Layer, bool BoardList);
std::int32_t CountFillsOnLayer(int Layer, bool BoardList);
std::int32_t CountArcsOnLayer(int Layer, bool BoardList);
std::int32_t CountStringsOnLayer(int Layer, bool BoardList);
std::int32_t CountViasOfLayerPair(int PairCode, bool BoardList);
