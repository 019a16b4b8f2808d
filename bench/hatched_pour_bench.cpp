// Every photoplot of a generated 1,000-component two-layer board with signal tracks whose planes carry
// their hatched copper (a ground plane over most of the bottom, four smaller planes on the top, 20 mil
// grid, 10 mil tracks): the aperture table built from the board once, then the whole run timed in each
// iteration.
#include "bench/bench_setup.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "services/services.h"
#include "tests/support/hatched_board_generator.h"

#include <benchmark/benchmark.h>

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
    TArtworkOptions& A = *GetArtworkOptions();
    for (int Code = 1; Code <= 51; ++Code)
        A.PlotLayers[static_cast<std::size_t>(Code)] = 1;
    GetGerberOptions()->EmbeddedApertures = 1;
    // The board is some 21 by 21 inches: a film of 26 inches square holds it with its border.
    GetGerberOptions()->FilmSizeX = GetGerberOptions()->FilmSizeY = 26'000 * 10'000;
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / "kdx-bench-hatched";
    std::filesystem::create_directories(Dir);
    CreateApertureListFromBoard();
    UpdateBoardExtents();
    State.counters["board_w_mil"] = (CurrentBoard->ExtentX2 - CurrentBoard->ExtentX1) / 10000.0;
    State.counters["board_h_mil"] = (CurrentBoard->ExtentY2 - CurrentBoard->ExtentY1) / 10000.0;
    std::size_t Files = 0;
    for (auto _ : State) {
        AbortRequested = false;
        const TPhotoplotResult R = RunPhotoplotFiles((Dir / "HATCHED").string());
        if (!R.Started || !R.Failed.empty()) {
            State.SkipWithError((std::string("the photoplots were not written")
                + (R.MatchFailed ? ": a shape found no aperture" : "") + (R.Failed.empty() ? "" : ": " + R.Failed[0]))
                                    .c_str());
            break;
        }
        Files = R.Written.size();
    }
    State.counters["components"] = Board.Components;
    State.counters["pads"] = Board.Pads;
    State.counters["vias"] = Board.Vias;
    State.counters["primitives"] = Board.Primitives();
    State.counters["hatch_tracks"] = Board.HatchTracks;
    State.counters["outline_tracks"] = Board.OutlineTracks;
    State.counters["surround_tracks"] = Board.SurroundTracks;
    State.counters["surround_arcs"] = Board.SurroundArcs;
    State.counters["signal_tracks"] = Board.RouteTracks;
    State.counters["files"] = static_cast<double>(Files);
    State.counters["apertures"] = ApertureCount();
    State.counters["shapes"] = ShapeCount();
    std::filesystem::remove_all(Dir);
}

} // namespace

BENCHMARK(BM_PhotoplotHatchedBoard)->Unit(benchmark::kMillisecond);
