// The maze search: cost-ordered wave expansion over the cell map from the source to the target, with
// layer, direction, via and hugging costs; its node pool, kept in cost order with first-in-first-out among
// equal costs; and the back-trace of a found path into straight segments.
#pragma once

#include "autoroute/cell_map_updates.h"
#include "autoroute/maze_tables.h"

#include <array>
#include <cstdint>

constexpr int SearchNodeCount = 4'000;
constexpr int MaxPathSegments = 1'000;
constexpr std::int32_t UnlimitedSearch = 2'147'483'647;

struct TSearchNode {
    std::int32_t Cost = 0;
    std::uint8_t Expanded = 0;
    std::uint8_t ViaCount = 0;
    std::int16_t Layer = 0;
    std::int32_t X = 0, Y = 0;
    std::uint8_t MoveCode = 0;
    std::uint8_t OnOwnCopper = 0;
    std::uint32_t Order = 0; // insertion number: equal costs leave in the order they came
};

// The wave front: the cheapest node out in O(log n), the costliest given up when the pool is full.
void ResetNodePool();
// A free node number; when none is free the costliest waiting node is evicted for it; -1 when the
// front is empty and nothing is free.
int AllocateNode();
TSearchNode& SearchNode(int Node);
void AddToWaveFront(int Node);
int PopCheapestNode();
int WaveFrontSize();

// The maze pass's per-connection values the search reads.
struct TMazeConnectionCells {
    std::int32_t TrackCells = 1, TrackHalo = 0, ViaCells = 1, ViaHalo = 0;
    bool WideTrack = false, WideVia = false;
    // 0 first attempt, 1 reverse attempt, 2 after a rip-up.
    std::uint8_t SearchMode = 0;
    // Attempts inside attempts; rip-up is tried only below 10.
    std::int16_t RipUpNesting = 0;
};
extern TMazeConnectionCells MazeCells;

// The expansion budget of a search between two end pads (board units) that is not a final attempt:
// computed in 64 bits and kept within the 32-bit range.
std::int32_t SearchBudget(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
// The budget of the next search, and of the next final attempt; set by the maze pass.
extern std::int32_t SearchBudgetLimit;
extern std::int32_t FinalSearchBudgetLimit;
std::int32_t SearchExpansions();

void RunMazeSearch(bool FinalAttempt);
void ExpandCheapestNode();
bool TrackFitsAt(std::int32_t X, std::int32_t Y, int Direction, const std::bitset<256>& StopCodes);
bool ViaFitsAt(std::int32_t X, std::int32_t Y);
void InsertSearchNode(
    std::int32_t X, std::int32_t Y, std::int32_t Cost, int Layer, int MoveCode, int ViaCount, bool OnOwnCopper);
// The touched rectangle through the clean-up table on every layer.
void ClearSearchMarks();
bool IsUsableLayer(int Layer);

struct TPathSegment {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::int16_t Layer = 0;
};
using TPath = std::array<TPathSegment, MaxPathSegments>;
// From the found target back to the start: one segment per run of equal direction and layer.
bool TracePathBack(TPath& Path, int& Count);
void StepBack(std::int32_t& X, std::int32_t& Y, int& Layer, int Code, TCellCode& Found);
