// File > Gerber... on the 1,000-component routed reference board in the running program, under the
// offscreen platform: the dialog's OK clicked as a person would, the name prompt answered at once, then
// every one of the 51 plots written with its preview in the board window, and the closing message.
// The aperture table is made from the board once, before the timed runs.
#include "bench/frame_setup.h"
#include "bench/photoplot_setup.h"
#include "tests/shell/input_script.h"
#include "ui/output/gerber_output_dialog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

void BM_GerberThroughFrame(benchmark::State& State)
{
    TBenchFrame Frame;
    if (!Frame.Start(State, KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb", "N1000"))
        return;
    EnableEveryPhotoplot();
    PrepareApertures(State);
    for (auto _ : State) {
        TBenchFrame::Messages.clear();
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_PHOTOPLOTTER");
        Script->Click(IDOK);
        PostMessage(FrameWindowHandle, WM_COMMAND, GerberOutputCommand);
        Frame.Pump();
        State.PauseTiming();
        const bool Clicked = Script->Done();
        TInputScript::Stop(Script);
        Frame.Pump();
        if (!Clicked || TBenchFrame::Messages != std::vector<std::string> { "Photo-Plot is Finished" }) {
            State.SkipWithError(("the photoplots did not finish: "
                + (TBenchFrame::Messages.empty() ? std::string() : TBenchFrame::Messages.back()))
                                    .c_str());
            break;
        }
        State.ResumeTiming();
    }
    std::size_t Files = 0;
    for (const auto& E : std::filesystem::directory_iterator(Frame.Home))
        Files += E.path().stem() == "N1000" && E.path().extension().string().starts_with(".G") ? 1 : 0;
    CountApertures(State, Files);
}

} // namespace

BENCHMARK(BM_GerberThroughFrame)->Unit(benchmark::kMillisecond);
