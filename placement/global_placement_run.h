// One global placement run, the state its window holds apart from the window itself: the board it
// belongs to, the alignment shift of Auto Place, the results name, the model, the one random generator
// and the annealer; and the steps of Auto Place that need no window.
#pragma once

#include "placement/annealer.h"
#include "placement/placement_model.h"
#include "placement/placement_random.h"

#include <cstdint>
#include <string>

struct TBoard;

constexpr std::size_t ResultsFileNameMax = 80;

// The first steps of Auto Place on the current board: the undo group "Autoplace", every primitive's
// index cleared and the board aligned to its component grid; false (nothing aligned) when the work was
// aborted meanwhile.
bool BeginAutoPlace(double& Dx, double& Dy);
// The board's default results name: "P" before its file name, cut to 80 characters.
std::string DefaultPlaceResultsName(const std::string& Title);
// Grouping with Group Components on, else every group cleared.
void PrepareGlobalGroups();

class TGlobalPlacementRun {
public:
    // Seed: the run's generator (the window seeds it from the clock).
    TGlobalPlacementRun(TBoard* Board, double Dx, double Dy, std::uint32_t Seed);
    ~TGlobalPlacementRun();
    TGlobalPlacementRun(const TGlobalPlacementRun&) = delete;
    TGlobalPlacementRun& operator=(const TGlobalPlacementRun&) = delete;

    // Builds the model on the board (current, and still aligned) and prepares the annealer; false when
    // the build ran out of memory (the run then does nothing).
    bool Start();
    // Runs up to MaxTrials trials; answers whether the annealing goes on.
    bool Step(std::int64_t MaxTrials);
    // Update PCB.
    bool UpdateBoard();
    // The end of a finished run: written back, saved under the results name.
    bool Finish();
    // Closing asked for while the annealer runs: the run stops. The board stays marked as placing until
    // the window is done, so that it cannot close under a running annealer.
    void RequestStop() { Annealer.StopRequested = true; }
    // The window is gone: the board (when still open) may close again, and the model is released.
    void Done();

    TBoard* Board = nullptr;
    double Dx = 0.0, Dy = 0.0;
    std::string ResultsFileName;
    std::int64_t StartTime = 0;
    TPlacementModel Model;
    TPlacementRandom Random;
    TAnnealer Annealer;
};
