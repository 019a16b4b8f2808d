// The teardrop commands.
#include "ui/netlist/teardrop_commands.h"

#include "netlist/teardrops.h"
#include "uikit/command_dispatch.h"

// Binds commands 4 and 261 to adding and removing teardrops; neither uses the frame argument.
void RegisterTeardropCommands()
{
    SetCommandHandler(4, [](TMainFrame*) { AddTeardrops(); });
    SetCommandHandler(261, [](TMainFrame*) { RemoveTeardrops(); });
}
