// The rule-check commands in the command table.
#include "ui/netlist/design_rule_commands.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "netlist/design_rule_check.h"
#include "netlist/online_drc.h"
#include "output/reports/report_format.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"
#include "uikit/service_routines.h"

namespace {

// Puts the full rule check behind a command and passes two smaller ones straight to the checker.
// The full check asks its questions first, and cancelling one ends it before the check starts. The
// board windows are then disabled until the run and its finished message are over.
constexpr int RunDrcCommand = 203;
constexpr int ClearanceCheckCommand = 66;
constexpr int ResetMarkersCommand = 271;
constexpr int DrcFinishedText = 93;

} // namespace

void DesignRuleCheckCommand()
{
    if (!CurrentBoard)
        return;
    // The test for an enabled check and the later report switch both read this one copy.
    const TDesignRules Rules = *GetDesignRules();
    if (!AnyDrcCheckOn(Rules))
        return;
    ClearIndexesAndGroups();
    // The netlist usually sits beside its board, not in the folder the program was started in.
    std::string NetFile = ResolveBesideFile("*.Net", GetBoardTitle());
    if (!PromptNetlistFile(NetFile))
        return;
    std::string Report = DrcReportFileName();
    // Without the report option no name is asked for, and the default name still goes to the
    // check.
    if (Rules.GenerateReportFile && !PromptDrcReportFile(Report))
        return;
    // No return stands between here and EnableBoardWindows; an early exit added in between must
    // enable the windows itself.
    DisableBoardWindows();
    const TDrcResult Result = RunDesignRuleCheckOn(NetFile, Report);
    ShowErrorById(DrcFinishedText);
    RestoreFrameMenu();
    if (Result.ReportWritten)
        RunReportViewer(Result.ReportName, false);
    EnableBoardWindows();
}

void RegisterDesignRuleCommands()
{
    InitOnlineDrc();
    SetCommandHandler(RunDrcCommand, [](TMainFrame*) { DesignRuleCheckCommand(); });
    SetCommandHandler(ClearanceCheckCommand, [](TMainFrame*) { RunClearanceCheck(); });
    SetCommandHandler(ResetMarkersCommand, [](TMainFrame*) { ResetDrcErrorMarkers(); });
}
