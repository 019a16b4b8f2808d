// Opening the 1,000-component routed reference board in the running program with File Open: the
// frame's command, the reader with its meter and abort poll, the view set-up and the first paint of
// the new window, under the offscreen platform. The file dialog answers with the board's name at once.
#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "model/board.h"
#include "model/open_boards.h"
#include "platform/messages.h"
#include "platform/platform_init.h"
#include "platform/window.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "shell/pcb_application.h"
#include "uikit/command_dispatch.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string RoutedBoard = KDX_SOURCE_DIR "/../shared/boards/n1000-routed.pcb";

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

void OpenRoutedBoardWithFileOpen(benchmark::State& State)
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
    SetCommandTableInstaller(RegisterEveryCommand);
    // Settings of a run of its own; a command-line name that opens nothing keeps File Open away at start.
    const std::filesystem::path Home
        = std::filesystem::temp_directory_path() / ("kdx-open-bench-" + std::to_string(::getpid()));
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
    const TServiceHooks Saved = GetServiceHooks();
    TServiceHooks Hooks = Saved;
    Hooks.RunFileOpenDialog = [](std::string& FileName, const std::string&) {
        FileName = RoutedBoard;
        return true;
    };
    InstallServiceHooks(Hooks);
    for (auto _ : State) {
        PostMessage(FrameWindowHandle, WM_COMMAND, FileOpenCommand);
        PumpAll(*App);
        State.PauseTiming();
        if (BoardWindowCount != 1 || !OpenBoardList) {
            State.SkipWithError("the board did not open");
            break;
        }
        CurrentBoard = OpenBoardList->Board;
        DestroyWindow(static_cast<HWindow>(GetBoardWindow()));
        PumpAll(*App);
        State.ResumeTiming();
    }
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
BENCHMARK(OpenRoutedBoardWithFileOpen)->Unit(benchmark::kMillisecond);

} // namespace
