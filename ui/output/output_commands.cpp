// The output commands.
#include "ui/output/output_commands.h"

#include "files/load_validation.h"
#include "model/board.h"
#include "model/units.h"
#include "output/drill/drill_format.h"
#include "output/drill/drill_job.h"
#include "output/reports/report_format.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "ui/output/gerber_commands.h"
#include "ui/output/info_commands.h"
#include "ui/output/print_commands.h"
#include "ui/output/report_commands.h"
#include "uikit/command_dispatch.h"
#include "uikit/program_launch.h"
#include "uikit/service_routines.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/redraw.h"
#include "view/shape_painters.h"

namespace {

constexpr int NcDrillCommandNumber = 218;
constexpr int DrillFileNameText = 235;

// A cross of 60 mil, 1 mil wide, in the multi-layer's colour over the hole just drilled.
void MarkDrillHole(TCoord X, TCoord Y)
{
    if (!CurrentBoard)
        return;
    const TDrawMode Mode = GetDrawMode();
    SetDrawMode(dm_Copy);
    SetDrawColor(GetLayerColor(MultiLayer));
    const TCoord Arm = MilToUnits(30), Width = MilToUnits(1);
    DrawWideLineOutline(X - Arm, Y, X + Arm, Y, Width);
    DrawWideLineOutline(X, Y - Arm, X, Y + Arm, Width);
    SetDrawMode(Mode);
}

std::string Listed(const std::vector<std::string>& Names)
{
    std::string Text;
    for (const std::string& N : Names)
        Text += "\n" + N;
    return Text;
}

} // namespace

void NcDrillCommand()
{
    if (!CurrentBoard)
        return;
    std::string Name = SetFileExtension(GetBoardTitle(), "DRL");
    if (!PromptSaveFile(Name, "DRL", DrillFileNameText))
        return;
    DisableBoardWindows();
    TDrillJobResult Result = RunNcDrillJob(Name);
    RestoreFrameMenu();
    EnableBoardWindows();
    // The crosses marked each hole as it was written; the board comes back as it is.
    RefreshBoardWindow();
    if (!Result.Failed.empty() || !Result.ReportWritten) {
        std::vector<std::string> Failed = Result.Failed;
        if (!Result.ReportWritten)
            Failed.push_back(Result.ReportName);
        ShowErrorText("NC drill output is incomplete: these files could not be written (any older file "
                      "of the name is kept):"
            + Listed(Failed));
    } else if (Result.Aborted) {
        ShowErrorText("NC drill output was stopped: these files do not hold every hole:" + Listed(Result.Written));
    }
    if (!Result.Undrilled.empty())
        ShowInfoText(std::to_string(Result.Undrilled.size())
            + " holes are not drilled: their sizes are 0 or above 1000 mil. The drill report lists them.");
    // Nothing is shown after a failed write: the report would not be the one just made.
    if (Result.ReportWritten && Result.Failed.empty())
        RunReportViewer(Result.ReportName, false);
}

void RegisterOutputCommands()
{
    ReportHooks.StartViewer = TryLaunchProgram;
    LoadValidationHooks.RunReportViewer
        = [](const std::string& FileName, bool Spreadsheet) { RunReportViewer(FileName, Spreadsheet); };
    DrillHooks.MarkHole = MarkDrillHole;
    SetCommandHandler(NcDrillCommandNumber, [](TMainFrame*) { NcDrillCommand(); });
    RegisterReportCommands();
    RegisterInfoCommands();
    RegisterGerberCommands();
    RegisterPrintCommands();
}
