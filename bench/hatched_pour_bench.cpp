// Every photoplot of a generated 1,000-component two-layer board with signal tracks whose planes carry
// their hatched copper (a ground plane over most of the bottom, four smaller planes on the top, 20 mil
// grid, 10 mil tracks): the aperture table built from the board once, then the whole run timed in each
// iteration.
#include "bench/bench_setup.h"
#include "bench/photoplot_setup.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "tests/support/hatched_board_generator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_PhotoplotHatchedBoard(benchmark::State& State)
{
    // Made once for the program: the benchmark runs again for each repetition.
    static TBoard* Hatched = nullptr;
    static THatchedBoardCounts Board;
    if (!Hatched) {
        StartBenchModel();
        InitStrokeFonts();
        ResetSettingsToDefaults();
        Hatched = NewBoard();
        Board = GenerateHatchedBoard(20'261'227, THatchedBoardShape {});
    }
    CurrentBoard = Hatched;
    EnableEveryPhotoplot();
    // KDX_PHOTOPLOT_KEEP=<dir> keeps the files for comparing outputs between builds.
    const char* Keep = std::getenv("KDX_PHOTOPLOT_KEEP");
    const std::filesystem::path Dir
        = Keep ? std::filesystem::path(Keep) : std::filesystem::temp_directory_path() / "kdx-bench-hatched";
    std::filesystem::create_directories(Dir);
    PrepareApertures(State);
    std::size_t Files = 0;
    for (auto _ : State)
        if (!WriteEveryPhotoplot(State, (Dir / "HATCHED").string(), Files))
            break;
    State.counters["components"] = Board.Components;
    State.counters["pads"] = Board.Pads;
    State.counters["vias"] = Board.Vias;
    State.counters["primitives"] = Board.Primitives();
    State.counters["hatch_tracks"] = Board.HatchTracks;
    State.counters["outline_tracks"] = Board.OutlineTracks;
    State.counters["surround_tracks"] = Board.SurroundTracks;
    State.counters["surround_arcs"] = Board.SurroundArcs;
    State.counters["signal_tracks"] = Board.RouteTracks;
    CountApertures(State, Files);
    if (!Keep)
        std::filesystem::remove_all(Dir);
}

} // namespace

BENCHMARK(BM_PhotoplotHatchedBoard)->Unit(benchmark::kMillisecond);
