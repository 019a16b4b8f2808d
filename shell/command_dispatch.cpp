// The command table and the command sets.
#include "shell/command_dispatch.h"

#include "edit/change_commands.h"
#include "edit/clipboard.h"
#include "edit/connection_display.h"
#include "edit/delete_commands.h"
#include "edit/dimensions.h"
#include "edit/move_commands.h"
#include "edit/move_component.h"
#include "edit/place_commands.h"
#include "edit/point_input.h"
#include "edit/selection_commands.h"
#include "edit/selection_transform.h"
#include "edit/track_placement.h"
#include "edit/track_reshape.h"
#include "edit/undo_redo.h"
#include "edit/ungroup_commands.h"
#include "exchange/ui/exchange_commands.h"
#include "extrouter/ui/do_list_dialog.h"
#include "extrouter/ui/router_commands.h"
#include "files/ui/export_selection.h"
#include "files/ui/library_browser.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "netlist/ui/connected_copper_commands.h"
#include "netlist/ui/connectivity_selection_commands.h"
#include "netlist/ui/design_rule_commands.h"
#include "netlist/ui/net_editing_commands.h"
#include "netlist/ui/netlist_compare_command.h"
#include "netlist/ui/netlist_load_commands.h"
#include "netlist/ui/netlist_matching_commands.h"
#include "netlist/ui/plane_connection_commands.h"
#include "netlist/ui/reannotate_command.h"
#include "netlist/ui/schematic_link.h"
#include "netlist/ui/teardrop_commands.h"
#include "output/ui/artwork_options_dialog.h"
#include "output/ui/output_commands.h"
#include "output/ui/pen_plot_dialogs.h"
#include "services/services.h"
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
#include <vector>

// Maps command numbers to handler functions, runs them, and sorts the numbers into sets.
// InstallCommandTable has to run before commands are dispatched: it empties the table, fills it
// from its own entries and the registration functions of the other modules, and finally gives the
// slots still empty a handler that beeps. DispatchCommand looks up a slot, tells the observer and
// runs the handler while its number is held as the running command. Two lists record where the
// table and the list of unbuilt commands disagree.
bool ProgramLaunched = false;

namespace {

// Indexed by the command number itself, hence one slot more than the last number.
std::array<TCommandHandler, LastProgramCommand + 1> Handlers {};
// 0 while no command is running.
int RunningCommand = 0;
int NotBuiltAnswers = 0;
void (*DispatchObserver)(int Command) = nullptr;

// A real entry that does nothing. Unlike an empty slot it counts as a handler, so the command
// stays silent and is not reported as missing.
void EmptyCommand(TMainFrame*) { }

bool InRange(int Command)
{
    return Command >= FirstProgramCommand && Command <= LastProgramCommand;
}

// A membership table built from single numbers and inclusive ranges.
struct TCommandSet {
    std::array<bool, LastProgramCommand + 1> Members {};

    // Writes to Members without a range check, so both ends of a pair must lie between 0 and
    // LastProgramCommand. A single number is written as a pair of equals: { 6, 7 }, { 41, 41 }
    // marks 6, 7 and 41.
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

// Each of these numbers is in NoBoardCommands as well, which adds 110 to 112, 150 and 210.
const TCommandSet FocusKeepingCommands { { 120, 127 }, { 129, 129 }, { 302, 302 } };

const TCommandSet InteractiveCommands { { 6, 7 }, { 29, 39 }, { 41, 41 }, { 47, 65 }, { 67, 67 }, { 71, 71 },
    { 73, 76 }, { 78, 80 }, { 82, 90 }, { 97, 99 }, { 104, 104 }, { 114, 116 }, { 118, 119 }, { 130, 139 },
    { 141, 150 }, { 152, 152 }, { 154, 156 }, { 159, 170 }, { 173, 174 }, { 178, 187 }, { 189, 201 }, { 203, 207 },
    { 211, 221 }, { 224, 237 }, { 239, 239 }, { 241, 244 }, { 246, 246 }, { 248, 248 }, { 251, 253 }, { 262, 262 },
    { 265, 266 }, { 268, 268 }, { 272, 272 }, { 276, 282 }, { 319, 319 }, { 329, 329 }, { 365, 368 }, { 374, 385 },
    { 389, 389 }, { 397, 397 }, { 410, 410 }, { 430, 430 }, { 445, 445 }, { 458, 458 }, { 465, 465 }, { 471, 471 },
    { 476, 476 }, { 489, 495 }, { 497, 500 }, { 503, 515 }, { 521, 524 }, { 526, 528 }, { 531, 535 }, { 546, 546 },
    { 549, 549 } };

// The commands whose subsystems have not landed yet: they answer with the refusal beep. The table
// only shrinks: whoever builds a command takes its number out (a test fails on a listed command that
// has a handler, and on a reachable command that has none).
constexpr int NotBuiltCommands[] = {
    5,
    8,
    9,
    10,
    11,
    12,
    13,
    14,
    15,
    16,
    17,
    18,
    19,
    20,
    21,
    22,
    23,
    24,
    25,
    26,
    27,
    28,
    77,
    97,
    102,
    131,
    132,
    135,
    188,
    211,
    213,
    229,
    238,
    240,
    249,
    254,
    269,
    276,
    277,
    278,
    279,
    280,
    281,
    282,
    285,
    489,
    490,
    506,
    507,
    510,
    513,
    530,
    531,
    532,
    533,
    534,
    535,
};

// Both lists are rebuilt by InstallCommandTable and are empty until it has run.
std::vector<int> ListedButBuilt;
std::vector<int> UnlistedWithoutHandler;

} // namespace

// A number outside the program's range is ignored without notice. Setting a command again replaces
// its handler, so the last registration counts.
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
    // A number without a handler is dropped before the observer hears of it.
    if (!Handler)
        return;
    if (DispatchObserver)
        DispatchObserver(Command);
    // Handlers can dispatch further commands, as the zoom hooks do with 540 and 541. If 541 is
    // dispatched while 545 runs, the number is 541 until the inner handler returns and then 545
    // again.
    int Outer = RunningCommand;
    RunningCommand = Command;
    Handler(Frame);
    RunningCommand = Outer;
}

int CurrentCommandNumber()
{
    return RunningCommand;
}

// Counts as well as beeps, so that a refused command can be told from one that ran.
void CommandNotBuilt(TMainFrame*)
{
    ++NotBuiltAnswers;
    Beep();
}

int NotBuiltAnswerCount()
{
    return NotBuiltAnswers;
}

// There is one observer at a time: a new one replaces the old, and null switches observing off.
void SetDispatchObserver(void (*Observer)(int Command))
{
    DispatchObserver = Observer;
}

void InstallCommandTable()
{
    // Starting from an empty table keeps handlers of an earlier call from being taken for
    // registrations of this one.
    Handlers.fill(nullptr);
    // Entered ahead of the registrations, so a module that registers one of these numbers replaces
    // the empty command.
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
    // 540 and 541 are also sent by the zoom hooks of shell/app_hooks.cpp, so these numbers must
    // agree with the constants there.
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
        // The unit changes first, so that the readout and the status line are redrawn in the new
        // one.
        ToggleBoardUnits();
        UpdateCursorReadout();
        UpdateStatusLine();
    });
    RegisterFileCommands();
    RegisterExportSelectionCommand();
    RegisterReannotateCommand();
    RegisterSchematicLinkCommands();
    RegisterTeardropCommands();
    RegisterNetlistCompareCommand();
    RegisterLibraryBrowserCommand();
    RegisterCurrentSettingCommands();
    RegisterHotKeyCommands();
    RegisterLayerSteppingCommands();
    RegisterSetupDialogCommands();
    RegisterMemoryMonitorCommands();
    RegisterHelpCommands();
    RegisterJumpCommands();
    RegisterOutputCommands();
    RegisterPenPlotCommands();
    RegisterArtworkOptionsCommands();
    RegisterConnectedCopperCommands();
    RegisterNetlistMatchingCommands();
    RegisterDesignRuleCommands();
    RegisterNetlistLoadCommands();
    RegisterUndoCommands();
    InstallDoListDialog();
    RegisterShapeRouterCommands();
    RegisterPointInputCommands();
    RegisterDeleteCommands();
    RegisterConnectionDisplayCommands();
    RegisterPlaneConnectionCommands();
    RegisterSelectionCommands();
    RegisterSelectionTransformCommands();
    RegisterClipboardCommands();
    RegisterConnectivitySelectionCommands();
    RegisterMoveComponentCommands();
    RegisterMoveCommands();
    RegisterTrackReshapeCommands();
    RegisterChangeCommands();
    RegisterPlaceCommands();
    RegisterTrackPlacementCommands();
    RegisterDimensionCommands();
    RegisterNetEditingCommands();
    RegisterUngroupCommands();
    RegisterExchangeCommands();
    // Edit > Convert Selected > Component Rotations.
    SetCommandHandler(255, [](TMainFrame*) { RecalculateSelectedRotations(); });

    // Has to follow the last registration: from here on an empty slot is taken to mean that the
    // command has no handler.
    ListedButBuilt.clear();
    for (int C : NotBuiltCommands) {
        // A listed command that does have a handler keeps it and is only recorded. For 77, a
        // registered handler stays and 77 goes into ListedButBuilt; without one, 77 gets the beep.
        if (Handlers[C])
            ListedButBuilt.push_back(C);
        else
            Handlers[C] = CommandNotBuilt;
    }
    UnlistedWithoutHandler.clear();
    // By now the listed commands have been filled in, so a slot still empty belongs to a command
    // that is neither built nor listed. It gets the beep too, which leaves no empty slot in the
    // range.
    for (int C = FirstProgramCommand; C <= LastProgramCommand; ++C) {
        if (!Handlers[C]) {
            UnlistedWithoutHandler.push_back(C);
            Handlers[C] = CommandNotBuilt;
        }
    }
}

// Reads the fixed list and not the table, so the answer is the same before installation, and stays
// true for a listed command that has a handler.
bool IsListedAsNotBuilt(int Command)
{
    for (int C : NotBuiltCommands)
        if (C == Command)
            return true;
    return false;
}

// Returns the list itself, not a copy; its contents change when InstallCommandTable runs again.
const std::vector<int>& CommandsListedButBuilt()
{
    return ListedButBuilt;
}

const std::vector<int>& CommandsWithoutHandler()
{
    return UnlistedWithoutHandler;
}

// Like the two tests below, answers false for a number outside the program's range, because Has
// checks the range before it reads the table.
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
