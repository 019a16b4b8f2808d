// Loading the 1,000-component reference netlist onto its board: the file read whole, the components
// found on the board, 980 nets made with their nodes and connections, and the board re-netted against
// the netlist it had. The board is read afresh, untimed, before every load.
#include "files/file_services.h"
#include "model/board.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "netlist/netlist_load.h"
#include "services/services.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

const std::string RawBoard = KDX_SOURCE_DIR "/../shared/boards/n1000-raw.pcb";
const std::string RawNetlist = KDX_SOURCE_DIR "/../shared/boards/n1000-raw.net";

void LoadNetlistOntoRawBoard(benchmark::State& State)
{
    if (!std::filesystem::exists(RawBoard) || !std::filesystem::exists(RawNetlist)) {
        State.SkipWithError("the reference board is missing");
        return;
    }
    InitBoardDataUnit();
    InitPrimitiveFactory();
    InitSessionSettings();
    ResetSettingsToDefaults();
    InstallFileServices();
    SessionSettings->NetlistReportDialog = 0;
    SessionSettings->NetlistReportFile = 0;
    int Nets = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TBoard* Board = NewBoard();
        bool ViewRestored = false;
        AbortRequested = false;
        const std::uint8_t Result = LoadBoardFile(RawBoard, ViewRestored);
        // The board's ECO log would go beside the shared board.
        SetEcoLogging(false);
        State.ResumeTiming();
        if ((Result != lr_Loaded && Result != lr_Repaired) || !ReadNetlistFile(RawNetlist))
            State.SkipWithError("load failed");
        State.PauseTiming();
        Nets = NetlistLoadCounters.NetsLoaded;
        DisposeBoard(Board);
        State.ResumeTiming();
    }
    State.counters["nets"] = Nets;
    State.counters["components"] = NetlistLoadCounters.ExistingComponents + NetlistLoadCounters.ComponentsLoaded;
}

} // namespace

BENCHMARK(LoadNetlistOntoRawBoard)->Unit(benchmark::kMillisecond);
