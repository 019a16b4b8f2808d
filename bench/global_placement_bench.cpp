// Global placement of the reference boards with their components scattered from their generated places
// (netlists kept), and of a generated board: final cost, the ratsnest tree length against that of the
// generated placement, the overlapping pairs left, and the time of the annealing run.
#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "placement/overlap_removal.h"
#include "services/services.h"
#include "tests/support/board_generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// The macro must be a string literal, because it is joined to the path while compiling. The
// closing slash matters: PlaceReferenceBoard appends the bare file name to this string.
const std::string BoardsDir = KDX_SOURCE_DIR "/../shared/boards/";

// Shared by the three benchmarks below and called on every entry to them; the static flag lets the
// model and the file services be set up only by the first call.
void Start()
{
    static bool Started = false;
    if (Started)
        return;
    StartBenchModel();
    InstallFileServices();
    Started = true;
}

// Places the current board; answers false when it has nothing to place.
void PlaceCurrentBoard(benchmark::State& State)
{
    GetPlacementSetup()->UseGrouping = 0;
    BeginUndoGroup("Autoplace");
    TPlacementModel Model;
    ComputePlacementRegion(Model);
    BuildPlacementModel(Model);
    ClassifyModelComponents(Model);
    // A fixed seed gives the same scatter and the same random sequence on each run, so results can
    // be compared between builds.
    TPlacementRandom Random(57);
    TAnnealer A(Model, Random);
    InitAnnealer(A);
    // Read before the loop below moves anything: this is the length that both ratios are measured
    // against.
    const double Generated = A.Costs.LengthSum;
    for (int I = 1; I <= Model.MovableCount; ++I) {
        const TPlacementComponent& C = Model.At(I);
        // The range of centres that keep the component inside the region. With X1 = 0, X2 = 1000
        // and a width of 200, Lx is 100 and Hx is 900. A component wider than the region, say
        // 1200, gives Hx - Lx = -200, which the max below turns into a bound of 1.
        const TCoord Lx = Model.X1 + C.Width / 2, Hx = Model.X2 - C.Width / 2;
        const TCoord Ly = Model.Y1 + C.Height / 2, Hy = Model.Y2 - C.Height / 2;
        MoveComponent(Model, I, Lx + static_cast<TCoord>(Random.Below(std::max<TCoord>(1, Hx - Lx))),
            Ly + static_cast<TCoord>(Random.Below(std::max<TCoord>(1, Hy - Ly))));
    }
    // The moves have outdated the costs taken for the generated placement, so they are computed
    // anew before the scattered length is read.
    LinkPlacementGroups(Model);
    RecomputePlacementCosts(Model, A.Costs);
    const double Scattered = A.Costs.LengthSum;
    // The callers enter with the clock stopped and expect it stopped on return; it runs only for
    // the annealing slices and the final optimization.
    State.ResumeTiming();
    while (RunAnnealerSlice(A, 100'000)) { }
    OptimizePlacement(A);
    State.PauseTiming();
    State.counters["components"] = Model.ComponentCount;
    State.counters["final_cost"] = PlacementCost(A.Costs);
    // The zero test covers a board without ratsnest length. A generated length of 2000 and a final
    // one of 2500 give 1.25.
    State.counters["ratsnest_vs_generated"] = Generated > 0 ? A.Costs.LengthSum / Generated : 0.0;
    State.counters["scattered_vs_generated"] = Generated > 0 ? Scattered / Generated : 0.0;
    State.counters["overlapping_pairs"] = CountOverlappingPairs(Model);
    State.counters["trials"] = double(A.TotalTries);
}

void PlaceReferenceBoard(benchmark::State& State, const char* Name)
{
    const std::string Path = BoardsDir + Name;
    if (!std::filesystem::exists(Path)) {
        State.SkipWithError("the reference board is missing");
        return;
    }
    Start();
    for (auto _ : State) {
        State.PauseTiming();
        TBoard* Board = NewBoard();
        bool ViewRestored = false;
        AbortRequested = false;
        const std::uint8_t Result = LoadBoardFile(Path, ViewRestored);
        // Keeps an ECO log from being written beside the shared board.
        SetEcoLogging(false);
        // A repaired board is placed like a clean load; after a failure the board is still
        // disposed of below.
        if (Result != lr_Loaded && Result != lr_Repaired)
            State.SkipWithError("load failed");
        else
            PlaceCurrentBoard(State);
        DisposeBoard(Board);
        State.ResumeTiming();
    }
}

void PlaceN200Raw(benchmark::State& State)
{
    PlaceReferenceBoard(State, "n200-raw.pcb");
}

void PlaceN1000Raw(benchmark::State& State)
{
    PlaceReferenceBoard(State, "n1000-raw.pcb");
}

void PlaceGeneratedBoard(benchmark::State& State)
{
    Start();
    for (auto _ : State) {
        State.PauseTiming();
        TBoard* Board = NewBoard();
        TBoardShape Shape;
        Shape.Components = static_cast<int>(State.range(0));
        Shape.PadsPerComponent = 6;
        // No free primitives or polygons are asked for, only components, their pads and as many
        // nets as components: 300, with six pads each, for the registered argument.
        Shape.FreeTracks = Shape.FreeArcs = Shape.FreeFills = Shape.FreeVias = Shape.FreePads = 0;
        Shape.FreeStrings = Shape.Polygons = 0;
        Shape.Nets = Shape.Components;
        GenerateBoard(20'261'227, Shape);
        PlaceCurrentBoard(State);
        DisposeBoard(Board);
        State.ResumeTiming();
    }
}

} // namespace

BENCHMARK(PlaceN200Raw)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PlaceN1000Raw)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PlaceGeneratedBoard)->Arg(300)->Unit(benchmark::kSecond)->Iterations(1);
