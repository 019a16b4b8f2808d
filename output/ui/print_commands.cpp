// The print commands.
#include "output/ui/print_commands.h"

#include "model/board.h"
#include "output/print/print_job.h"
#include "output/ui/poll_by_time.h"
#include "output/ui/print_platform.h"
#include "output/ui/print_progress_dialog.h"
#include "output/ui/printer_setup_dialog.h"
#include "shell/command_dispatch.h"

namespace {

// The setup and print handlers below are registered under these numbers, so they must match the
// numbers the dispatcher is given.
constexpr int PrintCompositeCommandNumber = 225, PrintFinalCommandNumber = 226;
constexpr int CompositeSetupCommandNumber = 503, FinalSetupCommandNumber = 504;

} // namespace

// The progress window and the platform hooks go in before any handler that could start a print.
void RegisterPrintCommands()
{
    InstallPrintProgressWindow();
    InstallPrintPlatform();
    SetCommandHandler(CompositeSetupCommandNumber, [](TMainFrame*) { RunCompositePrinterSetup(); });
    SetCommandHandler(FinalSetupCommandNumber, [](TMainFrame*) { RunFinalPrinterSetup(); });
    SetCommandHandler(PrintCompositeCommandNumber, [](TMainFrame*) {
        if (!CurrentBoard)
            return;
        // It must stay a named local: it then lives until the print returns, and a bare temporary
        // would end at its own semicolon.
        const TPollByTime PollNowAndThen;
        PrintComposite();
    });
    SetCommandHandler(PrintFinalCommandNumber, [](TMainFrame*) {
        if (!CurrentBoard)
            return;
        const TPollByTime PollNowAndThen;
        PrintFinalArtwork();
    });
}
