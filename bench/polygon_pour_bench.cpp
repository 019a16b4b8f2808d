// Pouring a full-board hatched plane: on each signal layer in use of the 1,000-component routed
// reference board, and over the bottom of a generated 1,000-component board with signal tracks.
// Each iteration pours afresh on a board whose earlier pour was taken off again.
#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "pour/polygon_planes.h"
#include "tests/support/hatched_board_generator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string RoutedBoard = KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb";

void PlaneSetup()
{
    TPolygonSetup* S = GetPolygonSetup();
    S->GridSize = 20 * UnitsPerMil;
    S->TrackWidth = 10 * UnitsPerMil;
    S->HatchHorizontal = S->HatchVertical = S->RemoveDeadCopper = S->ConnectToNet = S->PourOverSameNet = 1;
    S->UseFills = S->UseOctagons = 0;
}

// The first net of the board with a node (the plane's net), numbered for the setup.
TNet* PlaneNet()
{
    NumberNets();
    TNet* Found = nullptr;
    ForEachNet([&](TNet* N) {
        if (!Found && N->NodeList)
            Found = N;
    });
    return Found;
}

// A plane over the board's extents on Layer; the copper and the plane go again after the timing.
void PourPlaneOnce(benchmark::State& State, TLayer Layer, TNet* Net)
{
    const TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1(), X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    const std::vector<TOutlinePoint> Outline { { X1, Y1 }, { X2, Y1 }, { X2, Y2 }, { X1, Y2 }, { X1, Y1 } };
    SetCurrentLayer(Layer);
    GetPolygonSetup()->NetNumber = Net ? Net->Index : 0;
    TPolygon* P = PlacePolygonPlane(Outline, {});
    State.PauseTiming();
    if (!P) {
        State.SkipWithError("the plane was not made");
        State.ResumeTiming();
        return;
    }
    int Tracks = 0;
    ForEachTrack([&](TTrack* T) { Tracks += T->Polygon == P; });
    State.counters["plane_tracks"] = Tracks;
    // Off the board again: the journal holds the copper; dropping it frees everything.
    DeletePolygonWithUndo(P);
    ClearUndoList();
    ClearRedoList();
    State.ResumeTiming();
}

void BM_PourReferenceBoardPlane(benchmark::State& State)
{
    static TBoard* Board = nullptr;
    static bool Loaded = false;
    const auto Layer = static_cast<TLayer>(State.range(0));
    if (!Board) {
        if (!std::filesystem::exists(RoutedBoard)) {
            State.SkipWithError("the reference board is not here");
            return;
        }
        StartBenchModel();
        InitClearanceKernel();
        InstallFileServices();
        Board = NewBoard();
        bool ViewRestored = false;
        const std::uint8_t Result = LoadBoardFile(RoutedBoard, ViewRestored);
        Loaded = Result == lr_Loaded || Result == lr_Repaired;
        UpdateBoardExtents();
    }
    CurrentBoard = Board;
    if (!Loaded) {
        State.SkipWithError("the reference board did not load");
        return;
    }
    PlaneSetup();
    TNet* Net = PlaneNet();
    for (auto _ : State)
        PourPlaneOnce(State, Layer, Net);
}

void BM_PourGeneratedBoardPlane(benchmark::State& State)
{
    static TBoard* Board = nullptr;
    if (!Board) {
        StartBenchModel();
        InitClearanceKernel();
        Board = NewBoard();
        THatchedBoardShape Shape;
        Shape.TopPlanes = 0;
        GenerateHatchedBoard(20'261'227, Shape);
        // Only the board's components, vias and tracks: its own planes go.
        std::vector<TPolygon*> Planes;
        ForEachPolygon([&](TPolygon* P) { Planes.push_back(P); });
        for (TPolygon* P : Planes)
            DeletePolygonWithUndo(P);
        ClearUndoList();
        UpdateBoardExtents();
    }
    CurrentBoard = Board;
    PlaneSetup();
    TNet* Net = PlaneNet();
    for (auto _ : State)
        PourPlaneOnce(State, BottomLayer, Net);
}

} // namespace

BENCHMARK(BM_PourReferenceBoardPlane)->Arg(TopLayer)->Arg(BottomLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PourGeneratedBoardPlane)->Unit(benchmark::kMillisecond);
