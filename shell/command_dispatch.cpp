// The command table and the command sets.
#include "shell/command_dispatch.h"

#include "model/board.h"
#include "model/services.h"
#include "shell/current_settings_commands.h"
#include "shell/file_commands.h"
#include "shell/help_commands.h"
#include "shell/hot_keys.h"
#include "shell/main_frame.h"
#include "shell/memory_monitor.h"
#include "shell/setup_dialogs.h"
#include "view/jump_commands.h"
#include "view/layer_stepping.h"
#include "view/pick_loop.h"
#include "view/zoom_pan.h"

#include <array>
#include <initializer_list>
#include <utility>

bool ProgramLaunched = false;

namespace {

std::array<TCommandHandler, LastProgramCommand + 1> Handlers {};
int RunningCommand = 0;

void EmptyCommand(TMainFrame*) { }

bool InRange(int Command)
{
    return Command >= FirstProgramCommand && Command <= LastProgramCommand;
}

// A membership table built from single numbers and inclusive ranges.
struct TCommandSet {
    std::array<bool, LastProgramCommand + 1> Members {};

    TCommandSet(std::initializer_list<std::pair<int, int>> Ranges)
    {
        for (auto [First, Last] : Ranges)
            for (int C = First; C <= Last; ++C)
                Members[C] = true;
    }
    bool Has(int Command) const { return InRange(Command) && Members[Command]; }
};

const TCommandSet NoBoardCommands { { 110, 112 }, { 120, 127 }, { 129, 129 }, { 150, 150 }, { 210, 210 },
    { 302, 302 } };

const TCommandSet FocusKeepingCommands { { 120, 127 }, { 129, 129 }, { 302, 302 } };

const TCommandSet InteractiveCommands { { 6, 7 }, { 29, 39 }, { 41, 41 }, { 47, 65 }, { 67, 67 }, { 71, 71 },
    { 73, 76 }, { 78, 80 }, { 82, 90 }, { 97, 99 }, { 104, 104 }, { 114, 116 }, { 118, 119 }, { 130, 139 },
    { 141, 150 }, { 152, 152 }, { 154, 156 }, { 159, 170 }, { 173, 174 }, { 178, 187 }, { 189, 201 }, { 203, 207 },
    { 211, 221 }, { 224, 237 }, { 239, 239 }, { 241, 244 }, { 246, 246 }, { 248, 248 }, { 251, 253 }, { 262, 262 },
    { 265, 266 }, { 268, 268 }, { 272, 272 }, { 276, 282 }, { 319, 319 }, { 329, 329 }, { 365, 368 }, { 374, 385 },
    { 389, 389 }, { 397, 397 }, { 410, 410 }, { 430, 430 }, { 445, 445 }, { 458, 458 }, { 465, 465 }, { 471, 471 },
    { 476, 476 }, { 489, 495 }, { 497, 500 }, { 503, 515 }, { 521, 524 }, { 526, 528 }, { 531, 535 }, { 546, 546 },
    { 549, 549 } };

} // namespace

void SetCommandHandler(int Command, TCommandHandler Handler)
{
    if (InRange(Command))
        Handlers[Command] = Handler;
}

TCommandHandler GetCommandHandler(int Command)
{
    return InRange(Command) ? Handlers[Command] : nullptr;
}

void DispatchCommand(TMainFrame* Frame, int Command)
{
    TCommandHandler Handler = GetCommandHandler(Command);
    if (!Handler)
        return;
    int Outer = RunningCommand;
    RunningCommand = Command;
    Handler(Frame);
    RunningCommand = Outer;
}

int CurrentCommandNumber()
{
    return RunningCommand;
}

void CommandNotBuilt(TMainFrame*)
{
    Beep();
}

void InstallCommandTable()
{
    Handlers.fill(CommandNotBuilt);
    for (int C : { 71, 144, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 175, 214, 215, 216, 217, 219, 220,
             224, 227, 239, 509 })
        Handlers[C] = EmptyCommand;
    // Board cursor keys.
    SetCommandHandler(538, [](TMainFrame*) { CursorUpCommand(); });
    SetCommandHandler(101, [](TMainFrame*) { CursorDownCommand(); });
    SetCommandHandler(172, [](TMainFrame*) { CursorLeftCommand(); });
    SetCommandHandler(275, [](TMainFrame*) { CursorRightCommand(); });
    SetCommandHandler(537, [](TMainFrame*) { CursorUpFarCommand(); });
    SetCommandHandler(100, [](TMainFrame*) { CursorDownFarCommand(); });
    SetCommandHandler(171, [](TMainFrame*) { CursorLeftFarCommand(); });
    SetCommandHandler(274, [](TMainFrame*) { CursorRightFarCommand(); });
    // The Zoom menu.
    SetCommandHandler(539, [](TMainFrame*) { ZoomToBoardExtents(); });
    SetCommandHandler(540, [](TMainFrame*) { ZoomOut(); });
    SetCommandHandler(541, [](TMainFrame*) { ZoomIn(); });
    SetCommandHandler(542, [](TMainFrame*) { ZoomLast(); });
    SetCommandHandler(543, [](TMainFrame*) { ZoomOutStep(); });
    SetCommandHandler(544, [](TMainFrame*) { ZoomInStep(); });
    SetCommandHandler(545, [](TMainFrame*) { ZoomPan(); });
    SetCommandHandler(546, [](TMainFrame*) { ZoomPoint(); });
    SetCommandHandler(547, [](TMainFrame*) { ZoomRedraw(); });
    SetCommandHandler(549, [](TMainFrame*) { ZoomWindow(); });
    // The frame's own toggles and the settings re-read.
    SetCommandHandler(ToggleToolBarCommand, [](TMainFrame*) { ToggleToolBar(); });
    SetCommandHandler(ToggleStatusCommand, [](TMainFrame*) { ToggleStatusWindow(); });
    SetCommandHandler(ToggleScrollBarsCommand, [](TMainFrame*) { ToggleScrollBars(); });
    SetCommandHandler(ReadSettingsCommand, [](TMainFrame* Frame) { ReadSettingsAndOpenStartBoard(Frame); });
    SetCommandHandler(517, [](TMainFrame*) {
        ToggleBoardUnits();
        UpdateCursorReadout();
        UpdateStatusLine();
    });
    RegisterFileCommands();
    RegisterCurrentSettingCommands();
    RegisterHotKeyCommands();
    RegisterLayerSteppingCommands();
    RegisterSetupDialogCommands();
    RegisterMemoryMonitorCommands();
    RegisterHelpCommands();
    RegisterJumpCommands();
}

bool IsNoBoardCommand(int Command)
{
    return NoBoardCommands.Has(Command);
}
bool IsInteractiveCommand(int Command)
{
    return InteractiveCommands.Has(Command);
}
bool IsFocusKeepingCommand(int Command)
{
    return FocusKeepingCommands.Has(Command);
}
