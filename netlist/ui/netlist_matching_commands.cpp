// The netlist clearing command in the command table.
#include "netlist/ui/netlist_matching_commands.h"

#include "netlist/netlist_matching.h"
#include "shell/command_dispatch.h"

void RegisterNetlistMatchingCommands()
{
    SetCommandHandler(201, [](TMainFrame*) { NetlistClear(); });
}
