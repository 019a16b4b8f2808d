// The maze router's cell map built from a generated 10 x 8 inch board of 20,000 primitives on a 20, 10
// and 5 mil grid, with 2 or 16 signal planes; the map is allocated once and cleared and built per run.
#include "autoroute/cell_map_builder.h"
#include "autoroute/route_run.h"
#include "bench/bench_setup.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "netlist/clearance_kernel.h"
#include "services/rounding.h"
#include "tests/support/board_generator.h"

#include <benchmark/benchmark.h>

namespace {

constexpr TCoord Mil = 10'000;
constexpr TCoord Inch = 1000 * Mil;

void MakeBoard()
{
    static bool Made = false;
    if (Made)
        return;
    StartBenchModel();
    NewBoard();
    TBoardShape Shape = BoardShapeOfSize(20'000);
    Shape.Span = 10 * Inch;
    GenerateBoard(20'261'227, Shape);
    Made = true;
}

void BM_BuildCellMap(benchmark::State& State)
{
    MakeBoard();
    const TCoord GridMil = static_cast<TCoord>(State.range(0));
    const int Layers = static_cast<int>(State.range(1));
    TRouterSetup* Setup = GetRouterSetup();
    TDesignRules* Rules = GetDesignRules();
    Rules->TrackClearance = Rules->PadClearance = Rules->ViaClearance = 4 * Mil;
    Rules->ArcClearance = Rules->FillClearance = Rules->TextClearance = 4 * Mil;
    Setup->RoutingGrid = GridMil * Mil;
    Setup->LayerDirection.fill(0);
    for (int L = 1; L <= LastSignalLayer; ++L)
        if (Layers == 16 || L == 1 || L == 16)
            Setup->LayerDirection[L] = L % 2 ? 1 : 2;
    SetBoardExtents(0, 0, 10 * Inch, 8 * Inch);
    // The planes are those the directions name: the generator's stray mid-layer items are left out.
    LayerInUse.fill(false);
    InitCellMapUnit();
    CellMap.HuggingPlanesOn = false;
    RouteGridStep = Round(Setup->RoutingGrid);
    SetMazeGrid(Setup->RoutingGrid);
    RouteTrackWidth = 8 * Mil;
    if (!AllocateCellMap(CoordToCell(10 * Inch) + 10, CoordToCell(8 * Inch) + 10)) {
        State.SkipWithError("no cell map");
        return;
    }
    for (auto _ : State) {
        ClearCellMap();
        BuildCellMap();
        benchmark::DoNotOptimize(GetCell(100, 100, 1));
    }
    State.counters["cells_x"] = CellMap.XMaxCell + 1;
    State.counters["cells_y"] = CellMap.YMaxCell + 1;
    State.counters["blocks"] = CellMap.CellBlockCount;
    State.counters["map_MiB"] = static_cast<double>(CellMapBytes()) / (1024.0 * 1024.0);
    FreeCellMap();
}

BENCHMARK(BM_BuildCellMap)
    ->ArgNames({ "grid_mil", "layers" })
    ->Args({ 20, 2 })
    ->Args({ 10, 2 })
    ->Args({ 5, 2 })
    ->Args({ 20, 16 })
    ->Args({ 10, 16 })
    ->Args({ 5, 16 })
    ->Unit(benchmark::kMillisecond);

} // namespace
