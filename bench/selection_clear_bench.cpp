// Edit > Clear after Select All on the 1,000-component routed reference board: every track, via, pad,
// fill, arc, string and component deleted and recorded in one group, the components taken out of their
// nets. The board is loaded and selected outside the timing.
#include "bench/bench_setup.h"
#include "edit/selection_commands.h"
#include "edit/selection_transform.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "services/services.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

void BM_ClearAllOfRoutedBoard(benchmark::State& State)
{
    const std::string Board = std::string(KDX_SOURCE_DIR) + "/../shared/boards/n1000-routed.pcb";
    if (!std::filesystem::exists(Board)) {
        State.SkipWithError("the reference board is missing");
        return;
    }
    StartBenchModel();
    InstallFileServices();
    for (auto _ : State) {
        State.PauseTiming();
        AbortRequested = false;
        ResetSettingsToDefaults();
        SessionSettings->QuestionDelete = 0;
        NewBoard();
        bool ViewRestored = false;
        const std::uint8_t Result = LoadBoardFile(Board, ViewRestored);
        if (Result != lr_Loaded && Result != lr_Repaired) {
            State.SkipWithError(("cannot load " + Board).c_str());
            DisposeBoard(CurrentBoard);
            break;
        }
        SetEcoLogging(false);
        SelectAllCommand();
        State.ResumeTiming();
        ClearSelectionCommand();
        State.PauseTiming();
        ClearUndoList();
        ClearRedoList();
        DisposeBoard(CurrentBoard);
        CurrentBoard = nullptr;
        State.ResumeTiming();
    }
}
BENCHMARK(BM_ClearAllOfRoutedBoard)->Unit(benchmark::kMillisecond);

} // namespace
