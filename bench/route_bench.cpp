// Route All on the shared reference boards (with their netlists) and on generated 4-layer boards, timed
// from the loaded board as the command runs it: the connections, what is left unrouted, the vias, the
// copper laid and the sum of the connections' Manhattan lengths, in mil.
#include "autoroute/pass_driver.h"
#include "autoroute/route_run.h"
#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "netlist/clearance_kernel.h"
#include "netlist/netlist_load.h"
#include "services/services.h"
#include "tests/support/board_generator.h"
#include "tests/support/fake_services.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr TCoord Mil = 10'000;

void StartRouteBench()
{
    static bool Started = false;
    if (Started)
        return;
    StartBenchModel();
    InstallFileServices();
    SessionSettings->NetlistReportDialog = 0;
    SessionSettings->NetlistReportFile = 0;
    Started = true;
}

// The reference rules: 8 mil between copper of different nets (4 mil per class), 8 mil router tracks (the
// reference boards' nets ask for 10 mil tracks and 40 mil vias, which take precedence), on a routing grid
// of GridMil (KDX_ROUTE_GRID_MIL overrides it).
void RouterSettings(int Layers, double GridMil)
{
    TDesignRules& R = *GetDesignRules();
    R.ArcClearance = R.FillClearance = R.PadClearance = R.TrackClearance = R.TextClearance = R.ViaClearance = 4 * Mil;
    TRouterSetup& S = *GetRouterSetup();
    S.TrackWidth = 8 * Mil;
    S.ViaSize = 30 * Mil;
    S.ViaHole = 15 * Mil;
    S.RoutingGrid = (std::getenv("KDX_ROUTE_GRID_MIL") ? std::atof(std::getenv("KDX_ROUTE_GRID_MIL")) : GridMil) * Mil;
    S.LayerDirection = {};
    S.LayerDirection[1] = 1;
    S.LayerDirection[16] = 2;
    if (Layers == 4) {
        S.LayerDirection[2] = 2;
        S.LayerDirection[3] = 1;
    }
    S.PreRouter = S.SmdStringer = S.MemoryPass = S.LineProbe = S.SmdFanOut = S.MiterCorners = 0;
    // The start-up set-up's passes: the maze passes without smoothing.
    S.MazePass = 1;
    S.SmoothPass = std::getenv("KDX_ROUTE_SMOOTH") ? 1 : 0;
    S.MazePasses = 5;
    S.SmoothPasses = std::getenv("KDX_ROUTE_SMOOTH") ? std::atoi(std::getenv("KDX_ROUTE_SMOOTH")) : 0;
    S.HuggingBefore = S.HuggingAfter = 0;
    S.ViaMode = 0;
    S.OutputFileName.clear();
    RouterModuleState.RoutingGridUnits = static_cast<std::int32_t>(std::lround(S.RoutingGrid));
}

void Count(benchmark::State& State)
{
    int Connections = 0, Unrouted = 0, Vias = 0;
    double Wire = 0, Manhattan = 0;
    ForEachConnection([&](TConnection* C) {
        ++Connections;
        Unrouted += IsConnectionRouted(C) ? 0 : 1;
        Manhattan += double(GetConnectionManhattanLength(C)) / Mil;
    });
    ForEachTrack([&](TTrack* T) {
        if (IsSignalLayer(T->Layer))
            Wire += std::hypot(double(T->X2) - T->X1, double(T->Y2) - T->Y1) / Mil;
    });
    ForEachVia([&](TVia*) { ++Vias; });
    State.counters["connections"] = Connections;
    State.counters["unrouted"] = Unrouted;
    State.counters["vias"] = Vias;
    State.counters["wire_length"] = Wire;
    State.counters["manhattan_bound"] = Manhattan;
}

void RouteLoadedBoard(benchmark::State& State, const std::function<bool()>& Load, int Layers, double GridMil)
{
    StartRouteBench();
    const std::string Log = (std::filesystem::temp_directory_path() / "kdx-bench-route.LOG").string();
    for (auto _ : State) {
        State.PauseTiming();
        AbortRequested = false;
        TBoard* Board = NewBoard();
        if (!Load()) {
            State.SkipWithError("load failed");
            DisposeBoard(Board);
            break;
        }
        SetEcoLogging(false);
        RouterSettings(Layers, GridMil);
        InitClearanceKernel();
        ResetRouteRunState();
        RoutePassEngines = BuiltRoutePassEngines();
        std::filesystem::remove(Log);
        FakeServices Fake;
        Fake.AnswerFile(Log);
        State.ResumeTiming();
        RunAutorouterPasses();
        State.PauseTiming();
        Count(State);
        DisposeBoard(Board);
        State.ResumeTiming();
    }
    std::filesystem::remove(Log);
}

void BM_RouteSharedBoard(benchmark::State& State, const std::string& Name)
{
    const std::string Board = KDX_SOURCE_DIR "/../shared/boards/" + Name + ".pcb";
    const std::string Net = KDX_SOURCE_DIR "/../shared/boards/" + Name + ".net";
    if (!std::filesystem::exists(Board) || !std::filesystem::exists(Net)) {
        State.SkipWithError("the reference board is missing");
        return;
    }
    RouteLoadedBoard(
        State,
        [&] {
            bool ViewRestored = false;
            const std::uint8_t Result = LoadBoardFile(Board, ViewRestored);
            return (Result == lr_Loaded || Result == lr_Repaired) && ReadNetlistFile(Net);
        },
        // The reference boards' pads lie on 5 mil: on a 10 mil grid most pad centres are grid points, on
        // an 8 mil grid few are and each end needs a stub to its grid point.
        2, 10.0);
}

void BM_RouteGeneratedBoard(benchmark::State& State)
{
    TRouteBoardShape Shape;
    Shape.Columns = static_cast<int>(State.range(0));
    Shape.Rows = static_cast<int>(State.range(0));
    Shape.Nets = Shape.Columns * Shape.Rows * 3;
    Shape.Buses = Shape.Columns;
    Shape.Layers = 4;
    RouteLoadedBoard(
        State,
        [&] {
            GenerateRouteBoard(20'261'227, Shape);
            return true;
        },
        4, 8.0);
}

// The names are the boards' file names, which the formatter would split at the dash.
// clang-format off
BENCHMARK_CAPTURE(BM_RouteSharedBoard, n200-raw, std::string("n200-raw"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RouteSharedBoard, n1000-raw, std::string("n1000-raw"))->Unit(benchmark::kMillisecond)->Iterations(1);
// clang-format on
BENCHMARK(BM_RouteGeneratedBoard)
    ->ArgName("footprints_per_side")
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
