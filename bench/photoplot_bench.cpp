// Every photoplot of the shared 1,000-component routed board, apertures embedded, one file per plot,
// and its NC drill files: the aperture table built from the board once, then the whole run (shape list,
// matching, all the D-code passes of every plot, the drill programs and report) timed in each iteration.
#include "bench/bench_setup.h"
#include "bench/photoplot_setup.h"
#include "files/file_services.h"
#include "graphics/stroke_font.h"
#include "output/drill/drill_job.h"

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
    EnableEveryPhotoplot();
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
    PrepareApertures(State);
    std::size_t Files = 0;
    for (auto _ : State) {
        std::size_t Plots = 0;
        if (!WriteEveryPhotoplot(State, (Dir / "N1000").string(), Plots))
            break;
        const TDrillJobResult D = RunNcDrillJob((Dir / "N1000.DRL").string());
        if (!D.Complete()) {
            State.SkipWithError("the drill files were not written");
            break;
        }
        Files = Plots + D.Written.size();
    }
    CountApertures(State, Files);
    if (!Keep)
        std::filesystem::remove_all(Dir);
}

} // namespace

BENCHMARK(BM_PhotoplotSharedBoard)->Unit(benchmark::kMillisecond);
