// The clearance kernel over whole boards: every primitive's grown shape checked against its
// neighbours through the spatial index, on the shared 1,000-component routed board and on generated
// boards of growing size (the cost per primitive should stay flat).
#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/copper_hooks.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "tests/support/board_generator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Each object class keeps its own ring of clearance and two rings may not touch, so the reference
// boards' 8-mil gap is 4 mil per class.
constexpr TCoord ClassClearance = 40'000;

struct TProbe {
    TClearanceShape Shape;
    TNet* Net = nullptr;
};

void SetClassClearanceRules()
{
    TDesignRules* R = GetDesignRules();
    R->ArcClearance = R->FillClearance = R->PadClearance = ClassClearance;
    R->TrackClearance = R->TextClearance = R->ViaClearance = ClassClearance;
}

// Every primitive of the index with its grown shape and its net, in the index's leaf order, the
// order in which the batch check walks them (neighbours in space come one after another).
std::vector<TProbe> CollectProbes()
{
    LoadClearanceRules();
    std::vector<TProbe> Probes;
    ForEachSpatialLeaf([&](TSpatialNode* Leaf) {
        TClearanceShape S;
        TPrimitive* P = Leaf->Prim;
        switch (GetSpatialLeafKind(Leaf)) {
        case sx_Track:
            BuildTrackShape(static_cast<TTrack*>(P), S);
            break;
        case sx_Via:
            BuildViaShape(static_cast<TVia*>(P), S);
            break;
        case sx_Pad:
            if (IsPadVirtual(static_cast<TPad*>(P)))
                return;
            BuildPadShape(static_cast<TPad*>(P), S, P->Layer);
            break;
        case sx_Arc:
            BuildArcShape(static_cast<TArc*>(P), S);
            break;
        case sx_Fill:
            BuildFillClearedShape(static_cast<TFill*>(P), S);
            break;
        default:
            BuildStringShape(static_cast<TStringPrim*>(P), S);
            break;
        }
        Probes.push_back({ S, P->Net });
    });
    // Texts off the copper layers have no leaf; they are checked too and find nothing.
    const auto Text = [&](TStringPrim* T) {
        if (IsSignalLayer(T->Layer) || T->Layer == KeepOutLayer || T->Layer == MultiLayer)
            return;
        TClearanceShape S;
        BuildStringShape(T, S);
        Probes.push_back({ S, nullptr });
    };
    ForEachString(Text);
    ForEachComponent([&](TComponent* C) {
        for (TStringPrim* T : { C->DesignatorString, C->CommentString })
            if (T)
                Text(T);
        for (TStringPrim* T = C->StringList; T; T = static_cast<TStringPrim*>(T->Next))
            Text(T);
    });
    return Probes;
}

// Each probe checked in net mode through the index built once with grown boxes, as the batch check
// builds it once for all its probes.
void CheckAll(benchmark::State& State)
{
    AbortRequested = false;
    if (!BuildSpatialIndex(true, 0, 0, 0, 0)) {
        State.SkipWithError("index not built");
        return;
    }
    const std::vector<TProbe> Probes = CollectProbes();
    std::int64_t Offending = 0;
    for (auto _ : State) {
        Offending = 0;
        for (const TProbe& P : Probes) {
            SetCurrentNet(P.Net);
            TClearanceShape Shape = P.Shape;
            Offending += CheckShapeClearance(Shape, false);
        }
    }
    // The candidates each search leaves, outside the timing: the work per primitive follows them.
    double Candidates = 0;
    for (const TProbe& P : Probes) {
        SetCurrentNet(P.Net);
        TClearanceShape Shape = P.Shape;
        CheckShapeClearance(Shape, false);
        for (const THitNode* H = GetClearanceCandidates(); H; H = H->Next)
            ++Candidates;
    }
    InitClearanceKernel();
    FreeSpatialIndex();
    State.counters["candidates"] = Candidates / double(Probes.size());
    State.counters["primitives"] = double(Probes.size());
    State.counters["offending"] = double(Offending);
    State.counters["per_primitive"] = benchmark::Counter(
        double(Probes.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The index build alone, grown by the clearances.
void BuildIndex(benchmark::State& State)
{
    for (auto _ : State) {
        AbortRequested = false;
        if (!BuildSpatialIndex(true, 0, 0, 0, 0))
            State.SkipWithError("index not built");
        State.PauseTiming();
        FreeSpatialIndex();
        State.ResumeTiming();
    }
}

bool LoadSharedBoard(benchmark::State& State)
{
    StartBenchModel();
    ResetSettingsToDefaults();
    InitClearanceKernel();
    InstallFileServices();
    NewBoard();
    bool ViewRestored = false;
    const std::string Path = std::string(KDX_SOURCE_DIR) + "/../shared/boards/n1000-routed.pcb";
    const std::uint8_t Result = LoadBoardFile(Path, ViewRestored);
    if (Result != lr_Loaded && Result != lr_Repaired) {
        State.SkipWithError(("cannot load " + Path).c_str());
        DisposeBoard(CurrentBoard);
        return false;
    }
    // The board's ECO log would go beside the shared board; a benchmark records no changes.
    SetEcoLogging(false);
    ClearSelectionFlags();
    SetClassClearanceRules();
    return true;
}

// A generated board of about N primitives at the density of the 100,000-primitive board (its side
// grows with the square root of N), so the neighbours per primitive stay alike.
void MakeGeneratedBoard(int N)
{
    StartBenchModel();
    ResetSettingsToDefaults();
    InitClearanceKernel();
    NewBoard();
    TBoardShape Shape = BoardShapeOfSize(N);
    Shape.Span = int(400'000'000 * std::sqrt(N / 100'000.0));
    GenerateBoard(20'261'226, Shape);
    ClearSelectionFlags();
    SetClassClearanceRules();
}

// N short tracks, vias, pads and fills spread evenly at one density whatever N (the side grows with
// its square root): the work per primitive should not grow with the board.
void MakeUniformBoard(int N)
{
    StartBenchModel();
    ResetSettingsToDefaults();
    InitClearanceKernel();
    NewBoard();
    std::mt19937 Rng(1226);
    const TCoord Side = TCoord(200'000'000 * std::sqrt(N / 1'000'000.0));
    std::uniform_int_distribution<TCoord> Pos(0, Side), Len(1, 800'000);
    std::uniform_int_distribution<int> Layer(1, 2);
    // Fifty nets in turn, so that neighbours are now own copper, now foreign.
    std::vector<TNet*> Nets;
    for (int I = 0; I < 50; ++I)
        Nets.push_back(AddNet());
    const auto Netted = [&](TPrimitive* P, int I) {
        if (P)
            P->Net = Nets[std::size_t(I % 50)];
    };
    for (int I = 0; I < N; ++I) {
        switch (I % 10) {
        case 0:
        case 1: {
            TVia V;
            V.X = Pos(Rng), V.Y = Pos(Rng), V.Diameter = 500'000, V.HoleSize = 250'000;
            Netted(AddVia(V), I);
            break;
        }
        case 2:
        case 3: {
            TPad P;
            P.Layer = static_cast<TLayer>(I % 3 ? 1 : 34);
            P.X = Pos(Rng), P.Y = Pos(Rng);
            P.TopXSize = P.MidXSize = P.BottomXSize = 600'000;
            P.TopYSize = P.MidYSize = P.BottomYSize = 400'000;
            Netted(AddPad(P), I);
            break;
        }
        case 4: {
            TFill F;
            F.Layer = static_cast<TLayer>(Layer(Rng));
            F.X1 = Pos(Rng), F.Y1 = Pos(Rng), F.X2 = F.X1 + Len(Rng), F.Y2 = F.Y1 + Len(Rng);
            Netted(AddFill(F), I);
            break;
        }
        default: {
            TTrack T;
            T.Layer = static_cast<TLayer>(Layer(Rng));
            T.X1 = Pos(Rng), T.Y1 = Pos(Rng);
            const TCoord L = Len(Rng);
            T.X2 = T.X1 + (I % 3 ? L : 0), T.Y2 = T.Y1 + (I % 3 == 1 ? 0 : L);
            T.Width = 100'000;
            Netted(AddTrack(T), I);
            break;
        }
        }
    }
    SetClassClearanceRules();
}

void BM_ClearanceCheckUniformBoard(benchmark::State& State)
{
    MakeUniformBoard(int(State.range(0)));
    CheckAll(State);
    DisposeBoard(CurrentBoard);
}

void BM_ClearanceCheckSharedBoard(benchmark::State& State)
{
    if (!LoadSharedBoard(State))
        return;
    CheckAll(State);
    DisposeBoard(CurrentBoard);
}

std::vector<TPrimitive*> Reached;

// The copper of every net traced from its first pin through the index, as the rule check traces
// nets: touching copper only, through pads and planes. What a trace reached is deselected again
// from the list of its selections, so the board walks stay out of the figure.
void BM_ConnectedCopperSharedBoard(benchmark::State& State)
{
    if (!LoadSharedBoard(State))
        return;
    AbortRequested = false;
    if (!BuildSpatialIndex(false, 0, 0, 0, 0)) {
        State.SkipWithError("index not built");
        return;
    }
    std::vector<TPad*> Starts;
    ForEachNet([&](TNet* N) {
        if (N->NodeList && N->NodeList->Pad)
            Starts.push_back(N->NodeList->Pad);
    });
    CopperHooks.IsRecording = [] { return true; };
    CopperHooks.RecordSelection = [](int, TRecordLinks* R) { Reached.push_back(static_cast<TPrimitive*>(R)); };
    PassThroughPads = true;
    std::size_t Total = 0;
    for (auto _ : State) {
        Total = 0;
        for (TPad* P : Starts) {
            ZeroClearanceRules();
            SelectConnectedCopperFromPad(P);
            Total += Reached.size();
            for (TPrimitive* R : Reached)
                DeselectPrimitive(R);
            Reached.clear();
        }
    }
    CopperHooks = TCopperHooks {};
    InitClearanceKernel();
    FreeSpatialIndex();
    State.counters["nets"] = double(Starts.size());
    State.counters["reached"] = double(Total);
    DisposeBoard(CurrentBoard);
}

void BM_ClearanceIndexSharedBoard(benchmark::State& State)
{
    if (!LoadSharedBoard(State))
        return;
    BuildIndex(State);
    DisposeBoard(CurrentBoard);
}

void BM_ClearanceCheckGeneratedBoard(benchmark::State& State)
{
    MakeGeneratedBoard(int(State.range(0)));
    CheckAll(State);
    DisposeBoard(CurrentBoard);
}

void BM_ClearanceIndexGeneratedBoard(benchmark::State& State)
{
    MakeGeneratedBoard(int(State.range(0)));
    BuildIndex(State);
    DisposeBoard(CurrentBoard);
}

} // namespace

BENCHMARK(BM_ClearanceCheckSharedBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearanceIndexSharedBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectedCopperSharedBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearanceCheckGeneratedBoard)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearanceCheckUniformBoard)->Arg(25'000)->Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearanceIndexGeneratedBoard)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
