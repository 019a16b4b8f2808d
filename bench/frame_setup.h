// The running program for the benchmarks that go through the frame: the application and its frame under
// the offscreen platform with settings of a run of its own, the reference board opened with File Open,
// the file prompts answered with a name in the run's directory, and the messages answered OK and noted.
#pragma once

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

class TBenchFrame {
public:
    // False, with the benchmark stopped, when the program or the board did not come up.
    bool Start(benchmark::State& State, const std::string& Board, const std::string& OutputName)
    {
        if (!std::filesystem::exists(Board)) {
            State.SkipWithError("the reference board is missing");
            return false;
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int Argc = 1;
        static char Name[] = "kdx_bench";
        static char* Argv[] = { Name, nullptr };
        InitPlatform(Argc, Argv);
        SetCommandTableInstaller(RegisterEveryCommand);
        Home = std::filesystem::temp_directory_path() / ("kdx-frame-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Home);
        setenv("KDX_HOME", Home.c_str(), 1);
        // A command-line name that opens nothing keeps File Open away at start.
        ProgramArguments = { (Home / "none.pcb").string() };
        if (!InitModules()) {
            State.SkipWithError("start-up failed");
            return false;
        }
        App = std::make_unique<TPcbApplication>(ApplicationTitle);
        if (!App->InitInstance()) {
            State.SkipWithError("start-up failed");
            return false;
        }
        Pump();
        BoardName = Board;
        Output = (Home / OutputName).string();
        Messages.clear();
        Saved = GetServiceHooks();
        TServiceHooks Hooks = Saved;
        Hooks.RunFileOpenDialog = [](std::string& FileName, const std::string&) {
            FileName = BoardName;
            return true;
        };
        Hooks.RunSaveAsDialog = [](std::string& FileName, const std::string&) {
            FileName = Output;
            return true;
        };
        Hooks.RunMessage = [](TMessageKind, const std::string& Text) {
            Messages.push_back(Text);
            return 1;
        };
        InstallServiceHooks(Hooks);
        PostMessage(FrameWindowHandle, WM_COMMAND, FileOpenCommand);
        Pump();
        if (BoardWindowCount != 1 || !OpenBoardList) {
            State.SkipWithError("the board did not open");
            return false;
        }
        CurrentBoard = OpenBoardList->Board;
        return true;
    }

    void Pump()
    {
        Message Msg;
        for (int Guard = 0; Guard < 100000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
            if (Msg.id == WM_QUIT)
                break;
            if (!App->ProcessAppMsg(Msg))
                DispatchMessage(Msg);
        }
    }

    ~TBenchFrame()
    {
        if (!App)
            return;
        InstallServiceHooks(Saved);
        ProgramArguments.clear();
        if (FrameWindowHandle)
            DestroyWindow(FrameWindowHandle);
        Pump();
        App->Done();
        App.reset();
        std::error_code Ignored;
        std::filesystem::remove_all(Home, Ignored);
    }

    std::filesystem::path Home;
    static inline std::string BoardName, Output;
    static inline std::vector<std::string> Messages;

private:
    std::unique_ptr<TPcbApplication> App;
    TServiceHooks Saved;
};
