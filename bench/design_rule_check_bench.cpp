// The batch design-rule check, every check on, with its report: the shared 1,000-component routed
// board against its netlist (the board loaded in each iteration, as a person opens it and runs the
// check), and a generated board of 25,000 to 100,000 primitives against the nets it was made with
// (the cost per primitive should stay flat), its plane connections taken off as on the shared board,
// a generated board of 6,250 to 25,000 primitives whose pads keep the generator's plane connections
// (each plane joins pads of every net, so every net is shorted to the others through the planes), and
// the generated board with each plane carrying one net, as on a real board: only that net's drilled
// pads connect to it.
#include "bench/bench_setup.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "netlist/clearance_kernel.h"
#include "netlist/design_rule_check.h"
#include "netlist/status_walks.h"
#include "services/services.h"
#include "tests/support/board_generator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void AllChecksOn()
{
    TDesignRules* R = GetDesignRules();
    // The reference boards' 8-mil gap, taken as 4 mil by each object class.
    R->ArcClearance = R->FillClearance = R->PadClearance = 40'000;
    R->TrackClearance = R->TextClearance = R->ViaClearance = 40'000;
    R->GenerateReportFile = R->GenerateMarkers = 1;
    R->CheckMissingComponents = R->CheckExtraUnnamedPins = R->CheckMissingPins = R->CheckExtraPins = 1;
    R->CheckSplitNets = R->CheckClearances = R->CheckExtraNets = R->CheckExtraComponents = 1;
    R->CheckPatterns = R->CheckComponentClearances = R->SplitNetDetails = R->CheckValues = 1;
}

std::string ScratchFile(const std::string& Name)
{
    return (std::filesystem::temp_directory_path() / ("kdx-bench-drc-" + Name)).string();
}

int CountLinesStarting(const std::string& Path, const std::string& Prefix)
{
    std::ifstream In(Path);
    int N = 0;
    for (std::string L; std::getline(In, L);)
        N += L.rfind(Prefix, 0) == 0;
    return N;
}

void BM_DesignRuleCheckSharedBoard(benchmark::State& State)
{
    StartBenchModel();
    InitClearanceKernel();
    InstallFileServices();
    const std::string Board = std::string(KDX_SOURCE_DIR) + "/../shared/boards/n1000-routed.pcb";
    const std::string Net = std::string(KDX_SOURCE_DIR) + "/../shared/boards/n1000-routed.net";
    const std::string Report = ScratchFile("n1000.DRC");
    for (auto _ : State) {
        AbortRequested = false;
        ResetSettingsToDefaults();
        NewBoard();
        bool ViewRestored = false;
        const std::uint8_t Result = LoadBoardFile(Board, ViewRestored);
        if (Result != lr_Loaded && Result != lr_Repaired) {
            State.SkipWithError(("cannot load " + Board).c_str());
            DisposeBoard(CurrentBoard);
            break;
        }
        SetEcoLogging(false);
        AllChecksOn();
        if (!RunDesignRuleCheckOn(Net, Report).ReportWritten)
            State.SkipWithError("no report");
        State.PauseTiming();
        DisposeBoard(CurrentBoard);
        State.ResumeTiming();
    }
    State.counters["clearance_errors"] = CountLinesStarting(Report, "Clearance Error");
    State.counters["report_lines"] = CountLinesStarting(Report, "");
    std::remove(Report.c_str());
}

enum class TPlanes { None, EveryNet, OwnNet };

// The four planes carry the board's first four nets.
void ConnectPlanesToOwnNets()
{
    std::vector<const TNet*> PlaneNets;
    ForEachNet([&](TNet* Each) {
        if (PlaneNets.size() < 4)
            PlaneNets.push_back(Each);
    });
    const auto Connect = [&](TPad* P) {
        P->PlaneConnection = 0;
        const auto Found = std::find(PlaneNets.begin(), PlaneNets.end(), P->Net);
        if (Found == PlaneNets.end())
            return;
        const int Plane = int(Found - PlaneNets.begin());
        // A drilled pad connects by a relief; any other pad is only assigned to the plane.
        P->PlaneConnection = static_cast<std::uint8_t>(3 * Plane + (P->Layer == MultiLayer && P->HoleSize > 0 ? 1 : 3));
    };
    ForEachPad(Connect);
    ForEachComponentPad(Connect);
}

void RunGeneratedBoard(benchmark::State& State, TPlanes Planes)
{
    const int N = int(State.range(0));
    StartBenchModel();
    ResetSettingsToDefaults();
    InitClearanceKernel();
    NewBoard();
    TBoardShape Shape = BoardShapeOfSize(N);
    Shape.Span = int(400'000'000 * std::sqrt(N / 100'000.0));
    GenerateBoard(20'261'226, Shape);
    // A two-layer board like the shared one: the generator's plane connections would join most pads
    // of the board into a few nets through the internal planes.
    if (Planes == TPlanes::None) {
        ForEachPad([](TPad* P) { P->PlaneConnection = 0; });
        ForEachComponentPad([](TPad* P) { P->PlaneConnection = 0; });
    } else if (Planes == TPlanes::OwnNet)
        ConnectPlanesToOwnNets();
    SetEcoLogging(false);
    AllChecksOn();
    const std::string Net = ScratchFile("generated.NET");
    const std::string Report = ScratchFile("generated.DRC");
    {
        std::ofstream Out(Net);
        ForEachNet([&](TNet* Each) {
            Out << "(\n" << Each->Name << "\n";
            for (TNode* Node = Each->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
                if (Node->Component && Node->Pad && Node->Component->DesignatorString)
                    Out << Node->Component->DesignatorString->Text << "-" << Node->Pad->Designator << "\n";
            Out << ")\n";
        });
    }
    std::int64_t Primitives = 0;
    ForEachTrack([&](TTrack*) { ++Primitives; });
    ForEachVia([&](TVia*) { ++Primitives; });
    ForEachPad([&](TPad*) { ++Primitives; });
    ForEachFill([&](TFill*) { ++Primitives; });
    ForEachArc([&](TArc*) { ++Primitives; });
    ForEachString([&](TStringPrim*) { ++Primitives; });
    ForEachComponent([&](TComponent* C) {
        ForEachPrimitiveOfComponent(
            C, [&](TArc*) { ++Primitives; }, [&](TFill*) { ++Primitives; }, [&](TPad*) { ++Primitives; },
            [&](TStringPrim*) { ++Primitives; }, [&](TTrack*) { ++Primitives; }, [&](TVia*) { ++Primitives; });
    });
    for (auto _ : State) {
        AbortRequested = false;
        if (!RunDesignRuleCheckOn(Net, Report).ReportWritten)
            State.SkipWithError("no report");
    }
    State.counters["primitives"] = double(Primitives);
    State.counters["per_primitive"] = benchmark::Counter(
        double(Primitives), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    State.counters["clearance_errors"] = CountLinesStarting(Report, "Clearance Error");
    DisposeBoard(CurrentBoard);
    std::remove(Net.c_str());
    std::remove(Report.c_str());
}

void BM_DesignRuleCheckGeneratedBoard(benchmark::State& State)
{
    RunGeneratedBoard(State, TPlanes::None);
}

// Most pads reach one another through the internal planes.
void BM_DesignRuleCheckPlaneBoard(benchmark::State& State)
{
    RunGeneratedBoard(State, TPlanes::EveryNet);
}

// Each plane carries one net.
void BM_DesignRuleCheckOwnNetPlaneBoard(benchmark::State& State)
{
    RunGeneratedBoard(State, TPlanes::OwnNet);
}

} // namespace

BENCHMARK(BM_DesignRuleCheckSharedBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRuleCheckGeneratedBoard)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRuleCheckPlaneBoard)->Arg(6'250)->Arg(12'500)->Arg(25'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignRuleCheckOwnNetPlaneBoard)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
