// The print commands.
#include "output/ui/print_commands.h"

#include "output/ui/print_progress_dialog.h"

void RegisterPrintCommands()
{
    InstallPrintProgressWindow();
}
