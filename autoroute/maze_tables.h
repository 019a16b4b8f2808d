// The maze router's vocabulary: direction, move and cell codes, the two state records every maze module
// shares, the cost parameter sets and the three cost tables built from them at each pass start.
#pragma once

#include "autoroute/route_run.h"
#include "model/primitives.h"

#include <array>
#include <bitset>
#include <cstdint>

using TMazeDirection = std::uint8_t; // 1..8
using TMoveCode = std::uint8_t; // 1..52
using TCellCode = std::uint8_t; // 0..52

constexpr int MazeCodeCount = 53;

// Cell codes.
constexpr TCellCode cc_Free = 0;
constexpr TCellCode cc_OwnCopper = 10;
constexpr TCellCode cc_ObstacleCorner = 11;
constexpr TCellCode cc_Start = 12;
constexpr TCellCode cc_Target = 13;
constexpr TCellCode cc_OwnViaCentre = 14;
constexpr TCellCode cc_Obstacle = 15;
constexpr TCellCode cc_RippableCorner = 16;
constexpr TCellCode cc_Rippable = 17;
constexpr TCellCode cc_OwnPadCentre = 52;

// Move codes beside the eight directions: the start node and the layer changes (20 + layer - 1).
constexpr TMoveCode mc_Start = 12;
constexpr TMoveCode mc_FirstLayerChange = 20;
constexpr TMoveCode mc_LastLayerChange = 35;
constexpr TMoveCode mc_Reuse = 10;

// Any layer, for the search's source and target.
constexpr int AnyMazeLayer = 34;

struct TMazeStep {
    std::int8_t DX, DY;
};
// Index 1..8; element 0 is no step.
extern const std::array<TMazeStep, 9> MazeSteps;
// The direction itself and its two 45-degree neighbours; index 1..8.
extern const std::array<std::array<TMazeDirection, 3>, 9> MazeFanTable;
// Codes a back-trace accepts in a cell.
extern const std::bitset<256> BackPointerCodes;
// Where the track-width test stops: towards a free cell, and towards a cell of the own net.
extern const std::bitset<256> HaloStopFree;
extern const std::bitset<256> HaloStopOwnNet;
// Applied to every cell a search touched once it ends.
extern const std::array<TCellCode, MazeCodeCount> CleanUpTable;

inline TMazeDirection ReverseDirection(TMazeDirection D)
{
    constexpr TMazeDirection Reverse[9] = { 0, 2, 1, 4, 3, 8, 7, 6, 5 };
    return D <= 8 ? Reverse[D] : 0;
}

struct TMazeSearchState {
    std::int16_t MaxVias = 0;
    std::int16_t FoundCost = 0;
    std::int16_t PaintCode = 0;
    std::array<std::int16_t, 9> NeighbourCost {}; // 1..8
    std::int16_t NodeCost = 0;
    std::int16_t ReuseBonus = 0;
    std::int16_t ViaCost = 0, PairedViaCost = 0;
    std::uint8_t State = 0;
    std::int32_t SourceX = 0, SourceY = 0, SourceLayer = 0;
    std::int32_t TargetX = 0, TargetY = 0;
    std::int16_t TargetLayer = 0;
    std::uint8_t ViasAllowed = 0;
    std::uint8_t Found = 0;
    std::int32_t FoundX = 0, FoundY = 0;
    std::int16_t FoundLayer = 0, FoundMoveCode = 0;
    double CellScale = 0.0;
    std::array<std::int16_t, 17> ViaTargetLayer {}; // 1..16
};

// Search states.
constexpr std::uint8_t ms_Searching = 0;
constexpr std::uint8_t ms_RetriesExhausted = 2;
constexpr std::uint8_t ms_BudgetExhausted = 3;
constexpr std::uint8_t ms_NoPath = 4;
constexpr std::uint8_t ms_BlockingPointConfirmed = 5;
constexpr std::uint8_t ms_SkippedByUser = 6;

// Blocker kinds.
constexpr std::uint8_t bk_Fill = 2;
constexpr std::uint8_t bk_Pad = 3;
constexpr std::uint8_t bk_Via = 4;
constexpr std::uint8_t bk_Track = 5;
constexpr std::uint8_t bk_String = 6;
constexpr std::uint8_t bk_Arc = 7;

constexpr int MaxBlockers = 5;

struct TMazeBlocker {
    std::uint8_t Kind = 0;
    TPrimitive* Primitive = nullptr;
};

struct TMazePassState {
    std::int16_t BlockerCount = 0, LastBlockerCount = 0, BlockerPaintCount = 0;
    std::array<TMazeBlocker, MaxBlockers + 1> Blockers {}; // 1..5
    TConnection* BlockerConnection = nullptr;
    TTrack* RippedTracks = nullptr;
    TArc* RippedArcs = nullptr;
    TVia* RippedVias = nullptr;
    std::int16_t HuggingFactor = 7, HuggingBase = 2;
    std::int16_t ReuseBonus = -50;
    std::uint8_t LateIteration = 0, LineProbeSmoothing = 0, RerouteUnrouted = 0;
    std::int16_t VerticalLayer = 0, HorizontalLayer = 0, SecondHorizontalLayer = 0, SecondVerticalLayer = 0;
};

struct TMazeCostParameters {
    std::int16_t DiagonalCost = 0;
    std::int16_t TurnCostUnit = 0;
    std::int16_t TowardTargetCost = 0;
    std::int16_t AwayFromTargetCost = 0;
    std::int16_t OffDirectionCost = 0;
    std::int16_t OnDirectionCost = 0;
    std::int16_t ViaCost = 0;
    std::int16_t PairedViaCost = 0;
    std::int16_t BaseViaCost = 0;
    std::int16_t MaxVias = 40;
};

using TMoveCostTable = std::array<std::array<std::int16_t, MazeCodeCount>, MazeCodeCount>; // [1..52][1..52]
using TLayerDirectionCostTable = std::array<std::array<std::int16_t, MazeCodeCount>, 4>;
using TGoalBiasTable = std::array<std::array<std::array<std::int16_t, MazeCodeCount>, 3>, 3>;

// The maze router's module state.
struct TMazeTables {
    TMazeCostParameters Costs;
    TMazeCostParameters SavedMazeCosts;
    TMazeCostParameters SavedSmoothCosts;
    TMoveCostTable MoveCost {};
    TLayerDirectionCostTable LayerDirectionCost {};
    TGoalBiasTable GoalBias {};
};

extern TMazeSearchState MazeSearch;
extern TMazePassState MazePass;
extern TMazeTables MazeTables;

// Start-up values of both records and of the cost sets; the tables cleared.
void InitMazeTables();

// The parameter set and the reuse bonus of a maze pass, or of smoothing repetition Repeat.
TMazeCostParameters MazeCostsForPass(int PassId, int Repeat);
std::int16_t ReuseBonusForPass(int PassId, int Repeat, int SmoothPasses);

// Pass start for the running pass and repetition of the run state: current set from Costs, via costs from
// the base, the hugging values, the reuse bonus, then the tables.
void StartMazeCostPass(const TMazeCostParameters& Costs);

// The per-connection via cost: wide tracks (with clearance wider than one cell) pay for leaving the
// layer's direction.
void SetConnectionViaCost(bool WideTrack, double RoutingGrid);

void BuildMazeCostTables();
void AddGoalBias(int XRelation, int YRelation);
