// The teardrop commands.
#include "ui/netlist/teardrop_commands.h"

#include "netlist/teardrops.h"
#include "resources/command_ids.h"
#include "uikit/command_dispatch.h"

void RegisterTeardropCommands()
{
    SetCommandHandler(Cmd::EditConvertSelectedAddTeardrops, [](TMainFrame*) { AddTeardrops(); });
    SetCommandHandler(Cmd::EditConvertSelectedRemoveTeardrops, [](TMainFrame*) { RemoveTeardrops(); });
}
