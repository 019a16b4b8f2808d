// The command table and the command sets.
#include "uikit/command_dispatch.h"

#include "services/services.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

// Holds one handler for each command number and runs it on request. InstallCommandTable builds the
// table in layers: empty commands first, then the handlers of the installer, then a beeping answer
// in the slots still free. DispatchCommand looks a number up there, tells the observer and keeps
// track of the running command. Separately, fixed membership sets answer questions about a number
// without touching the handlers.
bool ProgramLaunched = false;

namespace {

// Indexed directly by command number, hence one slot more than the highest number.
std::array<TCommandHandler, LastProgramCommand + 1> Handlers {};
int RunningCommand = 0;
int NotBuiltAnswers = 0;
void (*DispatchObserver)(int Command) = nullptr;
void (*TableInstaller)() = nullptr;

// For commands that are accepted and do nothing; unlike CommandNotBuilt it neither beeps nor
// counts.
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
        // Both ends belong to the range: { 110, 112 } sets 110, 111 and 112. The numbers index the
        // array unchecked, so they must lie between 0 and LastProgramCommand.
        for (auto [First, Last] : Ranges)
            for (int C = First; C <= Last; ++C)
                Members[C] = true;
    }
    // The range is tested first, so a number outside the table is simply not a member and never
    // indexes the array.
    bool Has(int Command) const { return InRange(Command) && Members[Command]; }
};

const TCommandSet NoBoardCommands { { 110, 112 }, { 120, 127 }, { 129, 129 }, { 150, 150 }, { 210, 210 },
    { 302, 302 } };

// These numbers are also in NoBoardCommands.
const TCommandSet FocusKeepingCommands { { 120, 127 }, { 129, 129 }, { 302, 302 } };

// The gaps count: 229 is a member through { 224, 237 }, while 77 falls between { 73, 76 } and {
// 78, 80 } and is not.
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
constexpr std::array<int, 0> NotBuiltCommands {};

std::vector<int> ListedButBuilt;
std::vector<int> UnlistedWithoutHandler;

} // namespace

// A number out of range is ignored without notice, and a later call for the same number replaces
// the handler.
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
    // Numbers out of range and empty slots end here, before the observer hears of them.
    if (!Handler)
        return;
    if (DispatchObserver)
        DispatchObserver(Command);
    // A handler may dispatch another command. If 5 runs 6, the current number is 6 during the
    // inner call and 5 again after it.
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
    ++NotBuiltAnswers;
    Beep();
}

int NotBuiltAnswerCount()
{
    return NotBuiltAnswers;
}

void SetDispatchObserver(void (*Observer)(int Command))
{
    DispatchObserver = Observer;
}

void SetCommandTableInstaller(void (*Installer)())
{
    TableInstaller = Installer;
}

void InstallCommandTable()
{
    // Handlers set earlier are lost here, so registration belongs in the installer or after this
    // call.
    Handlers.fill(nullptr);
    // Placed before the installer runs, so that it can put a real handler over an empty one.
    for (int C : { 71, 144, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 175, 214, 215, 216, 217, 219, 220,
             224, 227, 239, 509 })
        Handlers[C] = EmptyCommand;
    if (TableInstaller)
        TableInstaller();

    ListedButBuilt.clear();
    for (int C : NotBuiltCommands) {
        if (Handlers[C])
            ListedButBuilt.push_back(C);
        else
            Handlers[C] = CommandNotBuilt;
    }
    // Runs after the listed commands have been given their answer, so that only unlisted gaps are
    // recorded. Afterwards no slot from the first to the last program command is null.
    UnlistedWithoutHandler.clear();
    for (int C = FirstProgramCommand; C <= LastProgramCommand; ++C) {
        if (!Handlers[C]) {
            UnlistedWithoutHandler.push_back(C);
            Handlers[C] = CommandNotBuilt;
        }
    }
}

bool IsListedAsNotBuilt(int Command)
{
    for (int C : NotBuiltCommands)
        if (C == Command)
            return true;
    return false;
}

// Refers to the list kept here, which the next InstallCommandTable rebuilds.
const std::vector<int>& CommandsListedButBuilt()
{
    return ListedButBuilt;
}

const std::vector<int>& CommandsWithoutHandler()
{
    return UnlistedWithoutHandler;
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
