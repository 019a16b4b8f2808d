// Pouring a full-board hatched plane: on each signal layer in use of the 1,000-component routed
// reference board, and over the bottom of a generated 1,000-component board with signal tracks; and
// on the reference board with the copper committed as merged fills, over a corner of the board and
// over all of it, keeping its dead copper (the plane's net has a few pads, which would keep only a few
// hundred pieces). Each iteration pours afresh on a board whose earlier pour was taken off again.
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

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string RoutedBoard = KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb";

void PlaneSetup(bool Fills = false)
{
    TPolygonSetup* S = GetPolygonSetup();
    S->GridSize = 20 * UnitsPerMil;
    S->TrackWidth = 10 * UnitsPerMil;
    S->HatchHorizontal = S->HatchVertical = S->ConnectToNet = S->PourOverSameNet = 1;
    S->UseFills = Fills;
    S->RemoveDeadCopper = !Fills;
    S->UseOctagons = 0;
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

// A checksum of every record the plane owns, in board order: a faster pour must leave it as it was.
std::string CopperChecksum(const TPolygon* P)
{
    std::uint32_t H = 2'166'136'261u;
    auto Mix = [&](const void* Data, std::size_t Size) {
        for (std::size_t I = 0; I < Size; ++I)
            H = (H ^ static_cast<const unsigned char*>(Data)[I]) * 16'777'619u;
    };
    auto MixAll = [&](auto... Values) { (Mix(&Values, sizeof(Values)), ...); };
    ForEachTrack([&](TTrack* T) {
        if (T->Polygon == P)
            MixAll('t', T->X1, T->Y1, T->X2, T->Y2, T->Width, T->Layer);
    });
    ForEachArc([&](TArc* A) {
        if (A->Polygon == P)
            MixAll('a', A->CenterX, A->CenterY, A->Radius, A->StartAngle, A->EndAngle, A->Width, A->Layer);
    });
    ForEachFill([&](TFill* F) {
        if (F->Polygon == P)
            MixAll('f', F->X1, F->Y1, F->X2, F->Y2, F->Layer);
    });
    char Text[16];
    std::snprintf(Text, sizeof Text, "%08x", H);
    return std::string("copper ") + Text;
}

// A plane on Layer over the board's extents, or over the given percentage of their width and height
// from the lower left corner; the copper and the plane go again after the timing.
void PourPlaneOnce(benchmark::State& State, TLayer Layer, TNet* Net, int Percent = 100)
{
    const TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1();
    const TCoord X2 = X1 + (GetBoardExtentX2() - X1) / 100 * Percent;
    const TCoord Y2 = Y1 + (GetBoardExtentY2() - Y1) / 100 * Percent;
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
    int Tracks = 0, Fills = 0;
    ForEachTrack([&](TTrack* T) { Tracks += T->Polygon == P; });
    ForEachFill([&](TFill* F) { Fills += F->Polygon == P; });
    State.counters["plane_tracks"] = Tracks;
    if (GetPolygonSetup()->UseFills)
        State.counters["plane_fills"] = Fills;
    State.SetLabel(CopperChecksum(P));
    // Off the board again: the journal holds the copper; dropping it frees everything.
    DeletePolygonWithUndo(P);
    ClearUndoList();
    ClearRedoList();
    State.ResumeTiming();
}

// The reference board, loaded once; nullptr when it is not here or did not load.
TBoard* ReferenceBoard(benchmark::State& State)
{
    static TBoard* Board = nullptr;
    static bool Loaded = false;
    if (!Board) {
        if (!std::filesystem::exists(RoutedBoard)) {
            State.SkipWithError("the reference board is not here");
            return nullptr;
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
        return nullptr;
    }
    return Board;
}

void BM_PourReferenceBoardPlane(benchmark::State& State)
{
    const auto Layer = static_cast<TLayer>(State.range(0));
    if (!ReferenceBoard(State))
        return;
    PlaneSetup();
    TNet* Net = PlaneNet();
    for (auto _ : State)
        PourPlaneOnce(State, Layer, Net);
}

// Arguments: the layer and the plane's share of the board's width and height, in percent.
void BM_PourReferenceBoardFills(benchmark::State& State)
{
    const auto Layer = static_cast<TLayer>(State.range(0));
    if (!ReferenceBoard(State))
        return;
    PlaneSetup(true);
    TNet* Net = PlaneNet();
    for (auto _ : State)
        PourPlaneOnce(State, Layer, Net, int(State.range(1)));
}

void BM_PourGeneratedBoardPlane(benchmark::State& State)
{
    static TBoard* Board = nullptr;
    if (!Board) {
        StartBenchModel();
        InitClearanceKernel();
        Board = NewBoard();
        // A new board copies the settings records of the board current when it is made: set here, the
        // clearances are the same whether or not the reference board was loaded first.
        TDesignRules* R = GetDesignRules();
        R->ArcClearance = R->FillClearance = R->PadClearance = 8 * UnitsPerMil;
        R->TrackClearance = R->TextClearance = R->ViaClearance = 8 * UnitsPerMil;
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
BENCHMARK(BM_PourReferenceBoardFills)
    ->Args({ TopLayer, 25 })
    ->Args({ TopLayer, 50 })
    ->Args({ TopLayer, 100 })
    ->Args({ BottomLayer, 100 })
    ->Unit(benchmark::kMillisecond);
