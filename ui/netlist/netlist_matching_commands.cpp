// The netlist clearing command in the command table.
#include "ui/netlist/netlist_matching_commands.h"

#include "netlist/netlist_matching.h"
#include "uikit/command_dispatch.h"

void RegisterNetlistMatchingCommands()
{
    SetCommandHandler(201, [](TMainFrame*) { NetlistClear(); });
}
