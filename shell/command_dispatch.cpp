// The command table and the command sets.
#include "shell/command_dispatch.h"

#include <array>
#include <initializer_list>
#include <utility>

bool ProgramLaunched = false;

namespace {

std::array<TCommandHandler, LastProgramCommand + 1> Handlers {};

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
    if (TCommandHandler Handler = GetCommandHandler(Command))
        Handler(Frame);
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
