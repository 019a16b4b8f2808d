// The print commands.
#include "ui/output/print_commands.h"

#include "model/board.h"
#include "output/print/print_job.h"
#include "ui/output/poll_by_time.h"
#include "ui/output/print_platform.h"
#include "ui/output/print_progress_dialog.h"
#include "ui/output/printer_setup_dialog.h"
#include "uikit/command_dispatch.h"

namespace {

// Ties four command numbers to their handlers: two open the printer set-up dialogs and two run a
// print job. The progress window and the printer hooks are installed first, and a print handler
// returns at once when no board is open.
constexpr int PrintCompositeCommandNumber = 225, PrintFinalCommandNumber = 226;
constexpr int CompositeSetupCommandNumber = 503, FinalSetupCommandNumber = 504;

} // namespace

void RegisterPrintCommands()
{
    InstallPrintProgressWindow();
    InstallPrintPlatform();
    SetCommandHandler(CompositeSetupCommandNumber, [](TMainFrame*) { RunCompositePrinterSetup(); });
    SetCommandHandler(FinalSetupCommandNumber, [](TMainFrame*) { RunFinalPrinterSetup(); });
    SetCommandHandler(PrintCompositeCommandNumber, [](TMainFrame*) {
        if (!CurrentBoard)
            return;
        // Lives until the handler returns, so it covers the whole job, and its destructor then
        // puts the earlier poll back.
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
