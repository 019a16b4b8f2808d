// What the photoplot benchmarks share: every plot switched on, apertures embedded, a film that holds a
// board of some 21 inches square with its border, and one timed run with its failure reported.
#pragma once

#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "services/services.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

inline void EnableEveryPhotoplot()
{
    TArtworkOptions& A = *GetArtworkOptions();
    for (int Code = 1; Code <= 51; ++Code)
        A.PlotLayers[static_cast<std::size_t>(Code)] = 1;
    GetGerberOptions()->EmbeddedApertures = 1;
    GetGerberOptions()->FilmSizeX = GetGerberOptions()->FilmSizeY = 26'000 * 10'000;
}

// The aperture table from the current board, made once before the timed runs.
inline void PrepareApertures(benchmark::State& State)
{
    CreateApertureListFromBoard();
    UpdateBoardExtents();
    State.counters["board_w_mil"] = (CurrentBoard->ExtentX2 - CurrentBoard->ExtentX1) / 10000.0;
    State.counters["board_h_mil"] = (CurrentBoard->ExtentY2 - CurrentBoard->ExtentY1) / 10000.0;
}

// One run of every enabled plot; false, with the benchmark stopped, when a file was not written.
inline bool WriteEveryPhotoplot(benchmark::State& State, const std::string& Base, std::size_t& Files)
{
    AbortRequested = false;
    const TPhotoplotResult R = RunPhotoplotFiles(Base);
    if (!R.Started || !R.Failed.empty()) {
        State.SkipWithError((std::string("the photoplots were not written")
            + (R.MatchFailed ? ": a shape found no aperture" : "") + (R.Failed.empty() ? "" : ": " + R.Failed[0]))
                                .c_str());
        return false;
    }
    Files = R.Written.size();
    return true;
}

inline void CountApertures(benchmark::State& State, std::size_t Files)
{
    State.counters["files"] = static_cast<double>(Files);
    State.counters["apertures"] = ApertureCount();
    State.counters["shapes"] = ShapeCount();
}
