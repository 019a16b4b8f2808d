// The simulated-annealing placer of global placement, as a task that runs a slice of trials at a time:
// its window runs a slice between two turns of the message loop, so commands keep working between
// trials without a nested loop.
#pragma once

#include "placement/placement_cost.h"
#include "placement/placement_model.h"
#include "placement/placement_random.h"

#include <cstdint>

constexpr int AnnealLevels = 70;
constexpr double StartTemperature = 100'000.0;
constexpr double DefaultCoolingFactor = 0.85;

constexpr std::uint8_t mk_Rotate = 0;
constexpr std::uint8_t mk_Swap = 1;
constexpr std::uint8_t mk_Displace = 2;

struct TAnnealer {
    TAnnealer(TPlacementModel& M, TPlacementRandom& R)
        : Model(M)
        , Random(R)
    {
    }
    TPlacementModel& Model;
    TPlacementRandom& Random;
    TPlacementCosts Costs;

    double Temperature = StartTemperature;
    double CoolingFactor = DefaultCoolingFactor;
    double LogStartTemperature = 5.0;
    double RangeFactor = 1.0;
    TCoord RangeX = 0, RangeY = 0;
    bool RotationAllowed = true;
    TCoord Grid = 20 * UnitsPerMil;
    int TemperatureStep = 1;
    std::int64_t TriesThisStep = 0, RejectedThisStep = 0;
    std::int64_t TotalTries = 0, TotalAccepted = 0;
    std::int64_t MaxTriesPerStep = 0, MaxAcceptedPerStep = 0;
    double LastCostChange = 0.0, CostBefore = 0.0;
    std::uint8_t MoveKind = mk_Displace;
    TCoord UndoX = 0, UndoY = 0;
    int UndoTurns = 0;
    bool StopRequested = false;
    bool Finished = false;
    bool NothingToPlace = false;
    bool Annealing = false;
    // Set while a level is open (its counters reset, trials running).
    bool LevelOpen = false;
};

// Orders the model, links the groups, computes the sums, gathers every group at the region centre and
// sets the parameters from the current board's placement settings.
void InitAnnealer(TAnnealer& A);
double AcceptanceProbability(const TAnnealer& A);
bool AtEquilibrium(const TAnnealer& A);
void CoolDown(TAnnealer& A);
// One random move of a component's group; false when 2,000 attempts made none.
bool ProposeMove(TAnnealer& A, int& First, int& Second);
// Runs up to MaxTrials trials; answers whether the run goes on (not finished, not stopped, annealing).
bool RunAnnealerSlice(TAnnealer& A, std::int64_t MaxTrials);
inline bool IsAnnealerDone(const TAnnealer& A)
{
    return A.Finished || A.StopRequested || !A.Annealing || A.NothingToPlace;
}
