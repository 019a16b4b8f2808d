// Statistics texts of the global placement window.
#include "placement/placement_statistics.h"

#include <cstdio>

namespace {

// Formats a running annealer's counters and costs as text, reading the annealer and changing
// nothing in it. Each line function returns label and value pairs with fixed pixel offsets, its
// decimal numbers passing through one helper; the progress line is a single string.
std::string Fixed(double V, int Decimals)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, V);
    return Text;
}

} // namespace

std::vector<TStatisticsItem> CostLine(const TAnnealer& A)
{
    const TPlacementCosts& C = A.Costs;
    return { { 0, " Cost=", 40, Fixed(PlacementCost(C), 1) }, { 135, "CL=", 160, Fixed(C.Cl(), 1) },
        { 220, "DN=", 260, Fixed(C.Dn(), 1) }, { 350, "IR=", 375, Fixed(C.Ir(), 1) },
        { 470, "OL=", 500, Fixed(C.Ol(), 1) } };
}

std::vector<TStatisticsItem> MainCycleLine(const TAnnealer& A)
{
    return { { 0, " Main Cycle>", 0, {} }, { 120, "Itns=", 150, std::to_string(A.TemperatureStep) },
        { 210, "SMs=", 245, std::to_string(A.TotalAccepted) }, { 320, "NOvL=", 370, "0" },
        { 430, "Tmp=", 470, Fixed(A.Temperature, 1) } };
}

std::vector<TStatisticsItem> EquilibriumLine(const TAnnealer& A)
{
    // The SMs value is the tries left after rejections: 100 tries with 30 rejected show 70.
    return { { 0, " Equ. Cycle>", 0, {} }, { 120, "Itns=", 150, std::to_string(A.TriesThisStep) },
        { 210, "SMs=", 245, std::to_string(A.TriesThisStep - A.RejectedThisStep) },
        { 320, "ChCst=", 370, Fixed(A.LastCostChange, 1) }, { 430, "Prob=", 470, Fixed(AcceptanceProbability(A), 5) } };
}

std::string ProgressLine(const TAnnealer& A, std::int64_t ElapsedSeconds)
{
    if (ElapsedSeconds < 0)
        ElapsedSeconds = 0;
    char Time[32];
    // 3,725 seconds give 01:02:05; hours are not wrapped at 24, so 100 hours print three digits.
    std::snprintf(Time, sizeof Time, "%02lld:%02lld:%02lld", static_cast<long long>(ElapsedSeconds / 3600),
        static_cast<long long>(ElapsedSeconds / 60 % 60), static_cast<long long>(ElapsedSeconds % 60));
    // The percentage counts temperature steps against AnnealLevels, not tries.
    return std::string(Time) + "      Optimization:" + Fixed(A.TemperatureStep * 100.0 / AnnealLevels, 2) + "%"
        + "      Moves:" + std::to_string(A.TotalTries);
}

int StatisticsPanelHeight(int ShownLines)
{
    // Three shown lines give 71 pixels.
    return 20 + 17 * ShownLines;
}
