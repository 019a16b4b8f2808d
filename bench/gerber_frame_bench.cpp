// File > Gerber... on the 1,000-component routed reference board in the running program, under the
// offscreen platform: the dialog's OK clicked as a person would, the name prompt answered at once, then
// every one of the 51 plots written with its preview in the board window, and the closing message.
// The aperture table is made from the board once, before the timed runs.
#include <benchmark/benchmark.h>

#include "bench/photoplot_setup.h"
#include "model/board.h"
#include "model/open_boards.h"
#include "output/ui/gerber_output_dialog.h"
#include "platform/messages.h"
#include "platform/platform_init.h"
#include "platform/window.h"
#include "services/services.h"
#include "shell/command_dispatch.h"
#include "shell/main_frame.h"
#include "shell/pcb_application.h"
#include "tests/shell/input_script.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string RoutedBoard = KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb";
std::filesystem::path OutputBase;
int Finished = 0;
std::string LastMessage;

void PumpAll(TPcbApplication& App)
{
    Message Msg;
    for (int Guard = 0; Guard < 100000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
        if (Msg.id == WM_QUIT)
            break;
        if (!App.ProcessAppMsg(Msg))
            DispatchMessage(Msg);
    }
}

void BM_GerberThroughFrame(benchmark::State& State)
{
    if (!std::filesystem::exists(RoutedBoard)) {
        State.SkipWithError("the reference board is missing");
        return;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "kdx_bench";
    static char* Argv[] = { Name, nullptr };
    InitPlatform(Argc, Argv);
    const std::filesystem::path Home
        = std::filesystem::temp_directory_path() / ("kdx-gerber-frame-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Home);
    setenv("KDX_HOME", Home.c_str(), 1);
    ProgramArguments = { (Home / "none.pcb").string() };
    if (!InitModules()) {
        State.SkipWithError("start-up failed");
        return;
    }
    auto App = std::make_unique<TPcbApplication>(ApplicationTitle);
    if (!App->InitInstance()) {
        State.SkipWithError("start-up failed");
        return;
    }
    PumpAll(*App);
    OutputBase = Home / "N1000";
    const TServiceHooks Saved = GetServiceHooks();
    TServiceHooks Hooks = Saved;
    Hooks.RunFileOpenDialog = [](std::string& FileName, const std::string&) {
        FileName = RoutedBoard;
        return true;
    };
    Hooks.RunSaveAsDialog = [](std::string& FileName, const std::string&) {
        FileName = OutputBase.string();
        return true;
    };
    Hooks.RunMessage = [](TMessageKind, const std::string& Text) {
        Finished += Text == "Photo-Plot is Finished" ? 1 : 0;
        LastMessage = Text;
        return 1;
    };
    InstallServiceHooks(Hooks);
    PostMessage(FrameWindowHandle, WM_COMMAND, FileOpenCommand);
    PumpAll(*App);
    if (BoardWindowCount != 1 || !OpenBoardList) {
        State.SkipWithError("the board did not open");
        InstallServiceHooks(Saved);
        return;
    }
    CurrentBoard = OpenBoardList->Board;
    EnableEveryPhotoplot();
    PrepareApertures(State);
    int Runs = 0;
    Finished = 0;
    for (auto _ : State) {
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_PHOTOPLOTTER");
        Script->Click(IDOK);
        PostMessage(FrameWindowHandle, WM_COMMAND, GerberOutputCommand);
        PumpAll(*App);
        State.PauseTiming();
        const bool Done = Script->Done();
        TInputScript::Stop(Script);
        PumpAll(*App);
        ++Runs;
        if (!Done || Finished != Runs) {
            State.SkipWithError(("the photoplots did not finish: " + LastMessage).c_str());
            break;
        }
        State.ResumeTiming();
    }
    std::size_t Files = 0;
    for (const auto& E : std::filesystem::directory_iterator(Home))
        Files += E.path().stem() == "N1000" && E.path().extension().string().starts_with(".G") ? 1 : 0;
    CountApertures(State, Files);
    InstallServiceHooks(Saved);
    ProgramArguments.clear();
    if (FrameWindowHandle)
        DestroyWindow(FrameWindowHandle);
    PumpAll(*App);
    App->Done();
    App.reset();
    std::error_code Ignored;
    std::filesystem::remove_all(Home, Ignored);
}

} // namespace

BENCHMARK(BM_GerberThroughFrame)->Unit(benchmark::kMillisecond);
