// The report commands.
#include "ui/output/report_commands.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "output/reports/bill_of_materials.h"
#include "output/reports/board_specifications.h"
#include "output/reports/netlist_status.h"
#include "output/reports/pick_and_place.h"
#include "output/reports/report_format.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "ui/output/report_format_dialog.h"
#include "uikit/command_dispatch.h"

namespace {

// Four report commands run through one sequence, RunReport, and differ only in extension, prompt
// caption and writer function. The chosen format travels through the session settings: the dialog
// stores it, and RunReport hands the same value to writer and viewer. RegisterReportCommands ties
// the commands to their numbers and has to run before those numbers reach them.
constexpr int BillOfMaterialsCaption = 350;
constexpr int ReportFileNameCaption = 358;
constexpr int BoardStatisticsCaption = 365;

using TReportWriter = bool (*)(const std::string& FileName, bool Csv);

// Format, name, write, view: a report that could not be written is said so, and no viewer starts on
// an older file of the name.
void RunReport(const std::string& Extension, int Caption, TReportWriter Write)
{
    // The board is tested first, so without one no question is asked, and a cancelled question
    // ends the command before the name prompt.
    if (!CurrentBoard || !AskReportFormat())
        return;
    std::string Name = ProposedReportName(Extension);
    if (!PromptSaveFile(Name, Extension, Caption))
        return;
    // Read only after the dialog has returned OK, because OK is what stores the choice.
    const bool Csv = SessionSettings->CsvReports != 0;
    BeginBusyCursor();
    const bool Written = Write(Name, Csv);
    // Ended before the result is tested, so neither the error text nor the viewer comes up under
    // the busy cursor.
    EndBusyCursor();
    if (!Written) {
        ShowErrorText("The report could not be written:\n" + Name);
        return;
    }
    RunReportViewer(Name, Csv);
}

} // namespace

void BillOfMaterialsCommand()
{
    RunReport("BOM", BillOfMaterialsCaption, WriteBillOfMaterials);
}

void NetlistStatusCommand()
{
    RunReport("REP", ReportFileNameCaption, WriteNetlistStatus);
}

void BoardSpecificationsCommand()
{
    RunReport("REP", BoardStatisticsCaption, WriteBoardSpecifications);
}

void PickAndPlaceCommand()
{
    RunReport("PIK", 0, WritePickAndPlace);
}

void RegisterReportCommands()
{
    SetCommandHandler(267, [](TMainFrame*) { PickAndPlaceCommand(); });
    SetCommandHandler(268, [](TMainFrame*) { BoardSpecificationsCommand(); });
    SetCommandHandler(265, [](TMainFrame*) { BillOfMaterialsCommand(); });
    SetCommandHandler(266, [](TMainFrame*) { NetlistStatusCommand(); });
}
