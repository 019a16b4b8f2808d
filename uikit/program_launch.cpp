// Starting other programs, through starters the tests replace.
#include "uikit/program_launch.h"

#include "platform/process.h"
#include "services/services.h"

namespace {

// Starts programs through two replaceable function pointers, one for launches in a given
// directory. The Launch functions hand the outcome to ReportLaunch, which tells a failure, while
// TryLaunchProgram leaves the outcome and the error text to its caller.
TProgramStarter ProgramStarter = StartProgram;
TProgramStarterIn ProgramStarterIn = StartProgramIn;

} // namespace

void SetProgramStarter(TProgramStarter Starter)
{
    // Nil puts the real starter back, so the pointer can be called without a check.
    ProgramStarter = Starter ? Starter : StartProgram;
}

namespace {

// A program that does not start is told, not passed over in silence.
bool ReportLaunch(bool Started, const std::string& Program, const std::string& Error)
{
    if (!Started)
        ShowStopMessage("Cannot Run " + Program + (Error.empty() ? std::string() : "\r" + Error));
    return Started;
}

} // namespace

bool LaunchProgram(const std::string& Program, const std::vector<std::string>& Arguments)
{
    std::string Error;
    const bool Started = ProgramStarter(Program, Arguments, Error);
    return ReportLaunch(Started, Program, Error);
}

bool TryLaunchProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error)
{
    return ProgramStarter(Program, Arguments, Error);
}

void SetProgramStarterIn(TProgramStarterIn Starter)
{
    // Leaves ProgramStarter alone: a test that covers both kinds of launch has to set both.
    ProgramStarterIn = Starter ? Starter : StartProgramIn;
}

bool LaunchProgramIn(
    const std::string& Program, const std::vector<std::string>& Arguments, const std::string& Directory)
{
    std::string Error;
    const bool Started = ProgramStarterIn(Program, Arguments, Directory, Error);
    return ReportLaunch(Started, Program, Error);
}
