// A coarse 251 x 251 grid over the board counting the copper, text and ratsnest that cross each cell:
// built in full for the density display, or from the unrouted connections alone for the routing order.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>
#include <memory>

constexpr int DensityCells = 251;
constexpr int DensityLastCell = DensityCells - 1;
constexpr std::uint8_t DensityCountLimit = 15;
constexpr std::uint8_t DensityDisplayLimit = 8;

struct TDensityState {
    // Cell (I, J) is byte I x 251 + J; one spare byte follows. Nil while no map exists.
    std::unique_ptr<std::uint8_t[]> Map;
    TCoord CellSize = 0;
    std::int16_t MultiWeight = 1;
    std::array<TColorRef, DensityDisplayLimit + 1> Ramp {};
};
extern TDensityState Density;

void InitDensityUnit();
void FreeDensityMap();
bool DensityMapExists();
std::uint8_t DensityAt(int I, int J);

std::int16_t DensityCellX(TCoord X);
std::int16_t DensityCellY(TCoord Y);
void AddDensity(int I, int J, int V);
void AddDensityPoint(TCoord X, TCoord Y, int V);
void AddDensityLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int V);
void AddDensityRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int V);

// The whole board: connections, tracks, fills, texts, vias and pads; false when there is no memory.
bool BuildFullDensityMap();
void SmoothDensityMap();
// Counts clamped, smoothed and clamped again to the nine colours of the ramp.
void PrepareDensityDisplay();
// The unrouted connections of the route list and the pads, scaled to 0..8.
bool BuildConnectionDensity(std::int32_t CellSize);
// Rounded mean of the cells between two board points; 0 without a map.
std::int32_t AverageDensity(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
