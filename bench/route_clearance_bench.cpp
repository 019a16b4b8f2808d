// The router's clearance tests on a generated routing board: every connection's straight run and a via at
// each of its ends, through the spatial index and through the board's lists.
#include "autoroute/route_run.h"
#include "bench_setup.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/spatial_index.h"
#include "netlist/clearance_kernel.h"
#include "services/services.h"
#include "tests/support/board_generator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A connection paired with its own copy of the route ends, so the timed loop need not work them
// out again.
struct TRun {
    TConnection* Conn;
    TConnectionEnds Ends;
};

// The board and its runs are built on the first call and kept in statics, so the indexed and the
// list benchmark probe the same connections.
std::vector<TRun> LoadRouteBoard()
{
    StartBenchModel();
    static TBoard* Board = nullptr;
    static std::vector<TRun> Runs;
    if (Board)
        return Runs;
    Board = NewBoard();
    CurrentBoard = Board;
    TRouteBoardShape Shape;
    Shape.Columns = 12;
    Shape.Rows = 10;
    Shape.PinsPerRow = 8;
    Shape.Nets = 300;
    Shape.Buses = 40;
    Shape.BusWidth = 6;
    Shape.Layers = 4;
    GenerateRouteBoard(53, Shape);
    ForEachConnection([](TConnection* C) {
        // A connection whose ends cannot be loaded is left out. The ends are copied from the
        // shared ConnectionEnds, which the next load fills again.
        if (LoadConnectionRouteEnds(C))
            Runs.push_back({ C, ConnectionEnds });
    });
    return Runs;
}

void Probe(benchmark::State& State, bool Indexed)
{
    const std::vector<TRun> Runs = LoadRouteBoard();
    AbortRequested = false;
    if (Indexed && !BuildSpatialIndex(true, 0, 0, 0, 0)) {
        State.SkipWithError("index not built");
        return;
    }
    RouteTrackWidth = GetRouterSetup()->TrackWidth;
    RouteViaSize = GetRouterSetup()->ViaSize;
    std::int64_t Clear = 0;
    for (auto _ : State) {
        // Reset per iteration, so the "clear" counter gives the result of one pass whatever the
        // iteration count.
        Clear = 0;
        for (const TRun& R : Runs) {
            SetCurrentConnection(R.Conn);
            // Set again after the connection is selected, so that each one is probed at the
            // set-up's track width.
            RouteTrackWidth = GetRouterSetup()->TrackWidth;
            const TConnectionEnds& E = R.Ends;
            Clear += IsRouteSegmentClear(E.X1, E.Y1, E.X2, E.Y2, 1, false);
            Clear += IsViaSpotClear(E.X1, E.Y1, 1, 16);
            Clear += IsViaSpotClear(E.X2, E.Y2, 1, 16);
        }
    }
    // The current connection, clearance state and index are shared, so they are reset for the
    // benchmark that follows.
    SetCurrentConnection(nullptr);
    InitClearanceKernel();
    FreeSpatialIndex();
    State.counters["tests"] = double(3 * Runs.size());
    State.counters["clear"] = double(Clear);
    // The inverted rate is time per test: 900 tests over 100 iterations in 0.9 s make 100,000
    // tests a second, shown as 10 us.
    State.counters["per_test"] = benchmark::Counter(
        double(3 * Runs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RouteClearanceIndexed(benchmark::State& State)
{
    Probe(State, true);
}
void RouteClearanceLists(benchmark::State& State)
{
    Probe(State, false);
}

} // namespace

BENCHMARK(RouteClearanceIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(RouteClearanceLists)->Unit(benchmark::kMillisecond);
