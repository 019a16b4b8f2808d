// The composite print of the 1,000-component routed reference board to a PDF file in the running
// program (command 225, as the printer set-up's OK posts it), and the composite pen plot of the same
// board to a plot file (command 222) for comparison, each with its progress window and board preview.
#include "bench/frame_setup.h"
#include "model/settings_records.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int PrintCompositeCommand = 225, PenPlotCompositeCommand = 222;

void RunThroughFrame(benchmark::State& State, int Command, const std::string& Output)
{
    TBenchFrame Frame;
    if (!Frame.Start(State, KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb", Output))
        return;
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.PrintDevice = "PDF File";
    O.PrintDriver = "PDF";
    O.PrintOutput = "FILE:";
    O.PlotOutputPort = 4;
    for (auto _ : State) {
        TBenchFrame::Messages.clear();
        std::filesystem::remove(TBenchFrame::Output);
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command));
        Frame.Pump();
        State.PauseTiming();
        const bool Written = std::filesystem::exists(TBenchFrame::Output);
        State.counters["bytes"] = Written ? static_cast<double>(std::filesystem::file_size(TBenchFrame::Output)) : 0;
        if (!Written || !TBenchFrame::Messages.empty()) {
            State.SkipWithError(("nothing was written"
                + (TBenchFrame::Messages.empty() ? std::string() : ": " + TBenchFrame::Messages.back()))
                                    .c_str());
            break;
        }
        State.ResumeTiming();
    }
}

void BM_CompositePrintThroughFrame(benchmark::State& State)
{
    RunThroughFrame(State, PrintCompositeCommand, "N1000.PDF");
}

void BM_CompositePenPlotThroughFrame(benchmark::State& State)
{
    RunThroughFrame(State, PenPlotCompositeCommand, "N1000.PLT");
}

} // namespace

BENCHMARK(BM_CompositePrintThroughFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositePenPlotThroughFrame)->Unit(benchmark::kMillisecond);
