// The teardrop commands.
#include "netlist/ui/teardrop_commands.h"

#include "netlist/teardrops.h"
#include "shell/command_dispatch.h"

// Ties command numbers 4 and 261 to the teardrop calls; both handlers ignore the frame passed in.
void RegisterTeardropCommands()
{
    SetCommandHandler(4, [](TMainFrame*) { AddTeardrops(); });
    SetCommandHandler(261, [](TMainFrame*) { RemoveTeardrops(); });
}
