// The board's tracks as plain segments in mil, for tests that compare the copper a route leaves
// with the segments they expect.
#pragma once

#include "model/containers.h"

#include <algorithm>
#include <array>
#include <vector>

using TSeg = std::array<double, 4>; // X1, Y1, X2, Y2 in mil

inline std::vector<TSeg> SortedSegments(std::vector<TSeg> V)
{
    std::sort(V.begin(), V.end());
    return V;
}

// Every track of the board, sorted.
inline std::vector<TSeg> BoardSegments()
{
    std::vector<TSeg> Out;
    ForEachTrack([&](TTrack* T) {
        Out.push_back({ T->X1 / 10'000.0, T->Y1 / 10'000.0, T->X2 / 10'000.0, T->Y2 / 10'000.0 });
    });
    return SortedSegments(std::move(Out));
}
