// Every photoplot of the shared 1,000-component routed board, apertures embedded, one file per plot,
// and its NC drill files: the aperture table built from the board once, then the whole run (shape list,
// matching, all the D-code passes of every plot, the drill programs and report) timed in each iteration.
#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "output/drill/drill_job.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "services/services.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_PhotoplotSharedBoard(benchmark::State& State)
{
    StartBenchModel();
    InstallFileServices();
    InitStrokeFonts();
    const std::string Board = std::string(KDX_SOURCE_DIR) + "/../shared/boards/n1000-routed.pcb";
    ResetSettingsToDefaults();
    NewBoard();
    bool ViewRestored = false;
    const std::uint8_t Loaded = LoadBoardFile(Board, ViewRestored);
    if (Loaded != lr_Loaded && Loaded != lr_Repaired) {
        State.SkipWithError(("cannot load " + Board).c_str());
        return;
    }
    TArtworkOptions& A = *GetArtworkOptions();
    for (int Code = 1; Code <= 51; ++Code)
        A.PlotLayers[static_cast<std::size_t>(Code)] = 1;
    GetGerberOptions()->EmbeddedApertures = 1;
    // The board is some 21 by 20 inches: a film of 26 inches square holds it with its border.
    GetGerberOptions()->FilmSizeX = GetGerberOptions()->FilmSizeY = 26'000 * 10'000;
    // KDX_PHOTOPLOT_KEEP=<dir> keeps the files for comparing outputs between builds;
    // KDX_PHOTOPLOT_FORM=separate|panel|arcs picks the other forms of output.
    const char* Keep = std::getenv("KDX_PHOTOPLOT_KEEP");
    if (const char* Form = std::getenv("KDX_PHOTOPLOT_FORM")) {
        const std::string F = Form;
        if (F == "separate")
            GetGerberOptions()->EmbeddedApertures = 0;
        else if (F == "panel")
            GetGerberOptions()->Panelize = 1;
        else if (F == "arcs")
            GetGerberOptions()->SoftwareArcs = 0;
    }
    const std::filesystem::path Dir
        = Keep ? std::filesystem::path(Keep) : std::filesystem::temp_directory_path() / "kdx-bench-gerber";
    std::filesystem::create_directories(Dir);
    CreateApertureListFromBoard();
    UpdateBoardExtents();
    State.counters["board_w_mil"] = (CurrentBoard->ExtentX2 - CurrentBoard->ExtentX1) / 10000.0;
    State.counters["board_h_mil"] = (CurrentBoard->ExtentY2 - CurrentBoard->ExtentY1) / 10000.0;
    std::size_t Files = 0;
    for (auto _ : State) {
        AbortRequested = false;
        const TPhotoplotResult R = RunPhotoplotFiles((Dir / "N1000").string());
        if (!R.Started || !R.Failed.empty()) {
            State.SkipWithError((std::string("the photoplots were not written")
                + (R.MatchFailed ? ": a shape found no aperture" : "") + (R.Failed.empty() ? "" : ": " + R.Failed[0]))
                                    .c_str());
            break;
        }
        const TDrillJobResult D = RunNcDrillJob((Dir / "N1000.DRL").string());
        if (!D.Complete()) {
            State.SkipWithError("the drill files were not written");
            break;
        }
        Files = R.Written.size() + D.Written.size();
    }
    State.counters["files"] = static_cast<double>(Files);
    State.counters["apertures"] = ApertureCount();
    State.counters["shapes"] = ShapeCount();
    if (!Keep)
        std::filesystem::remove_all(Dir);
}

} // namespace

BENCHMARK(BM_PhotoplotSharedBoard)->Unit(benchmark::kMillisecond);
