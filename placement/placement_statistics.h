// The texts of the global placement window's statistics panel: the cost, main cycle and equilibrium
// lines as label and value pairs at their pixel offsets, and the progress line.
#pragma once

#include "placement/annealer.h"

#include <cstdint>
#include <string>
#include <vector>

struct TStatisticsItem {
    int LabelX = 0;
    std::string Label;
    int ValueX = 0;
    std::string Value;
};

std::vector<TStatisticsItem> CostLine(const TAnnealer& A);
std::vector<TStatisticsItem> MainCycleLine(const TAnnealer& A);
std::vector<TStatisticsItem> EquilibriumLine(const TAnnealer& A);
// "hh:mm:ss      Optimization:xx.xx%      Moves:n" for the seconds since the run started.
std::string ProgressLine(const TAnnealer& A, std::int64_t ElapsedSeconds);
// 20 pixels, and 17 for each shown line.
int StatisticsPanelHeight(int ShownLines);
