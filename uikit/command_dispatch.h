// The command vocabulary's table: one handler per command number 1..549, and the command sets the
// frame's command handler consults (board-less, interactive, focus-keeping).
#pragma once

#include <vector>

class TMainFrame;

// Handlers that need no parent ignore the frame; the file commands and dialog launchers use it.
using TCommandHandler = void (*)(TMainFrame* Frame);

// Command numbers the shell itself sends or posts.
constexpr int FileOpenCommand = 111;
constexpr int FileExitCommand = 112;
constexpr int OpenCommandLineBoardCommand = 210;
constexpr int ReadSettingsCommand = 96;
constexpr int ToggleToolBarCommand = 519;
constexpr int ToggleScrollBarsCommand = 520;
constexpr int ToggleStatusCommand = 529;

// Set by File Run after it started another program: the frame then leaves the focus where it is.
extern bool ProgramLaunched;

constexpr int FirstProgramCommand = 1;
constexpr int LastProgramCommand = 549;

// Installs (or, with nil, removes) the handler of a program command; numbers outside 1..549 are ignored.
void SetCommandHandler(int Command, TCommandHandler Handler);
TCommandHandler GetCommandHandler(int Command);
// Calls the handler of Command; numbers outside 1..549 and commands without a handler do nothing.
void DispatchCommand(TMainFrame* Frame, int Command);
// The number of the command whose handler runs (0 outside one), for handlers that serve several.
int CurrentCommandNumber();

// Fills the whole table afresh: the empty handlers, every handler the installer gives (the program's
// command table, set at start-up), and a refusal beep for the commands not built yet. The frame
// calls it when it is constructed.
void InstallCommandTable();
// The function that installs the program's handlers; the program sets it before the frame exists.
void SetCommandTableInstaller(void (*Installer)());
// The answer of a command whose subsystem has not landed: the refusal beep.
void CommandNotBuilt(TMainFrame* Frame);
// How often that answer has run, so a test can tell it from the other beeps.
int NotBuiltAnswerCount();
// Called with every command number DispatchCommand hands to a handler (nil: none); for tests.
void SetDispatchObserver(void (*Observer)(int Command));

// The table of commands not built yet, and what InstallCommandTable found against it: listed
// commands that did get a handler, and commands neither listed nor given one. Both must stay empty.
bool IsListedAsNotBuilt(int Command);
const std::vector<int>& CommandsListedButBuilt();
const std::vector<int>& CommandsWithoutHandler();

// The commands that run while no board window is open.
bool IsNoBoardCommand(int Command);
// The commands during which the menu bar and the toolbar are greyed.
bool IsInteractiveCommand(int Command);
// The commands after which the frame does not take the focus back.
bool IsFocusKeepingCommand(int Command);
