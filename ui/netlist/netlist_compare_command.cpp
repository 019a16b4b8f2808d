// The netlist compare command.
#include "ui/netlist/netlist_compare_command.h"

#include "netlist/netlist_compare.h"
#include "output/reports/report_format.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "services/texts.h"
#include "uikit/command_dispatch.h"

// Compares two netlist files and opens the resulting report. Cancelling either file question ends
// the command with nothing compared. The report is named after the first file, so A.NET against
// B.NET gives A.Rep, and the viewer opens only if it was written.
void NetlistCompareCommand()
{
    std::string First = "*.NET";
    if (!PromptNetlistFile(First))
        return;
    std::string Second = "*.NET";
    if (!PromptNetlistFile(Second))
        return;
    const std::string Report = SetFileExtension(First, "Rep");
    BeginBusyCursor();
    const bool Written = CompareNetlists(First, Second, Report);
    EndBusyCursor();
    if (Written)
        RunReportViewer(Report, false);
}

void RegisterNetlistCompareCommand()
{
    SetCommandHandler(202, [](TMainFrame*) { NetlistCompareCommand(); });
}
