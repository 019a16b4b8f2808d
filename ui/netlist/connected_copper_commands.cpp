// Deselect All in the command table.
#include "ui/netlist/connected_copper_commands.h"

#include "netlist/clearance_kernel.h"
#include "netlist/status_walks.h"
#include "uikit/command_dispatch.h"

namespace {

constexpr int DeselectAllCommand = 272;

} // namespace

void RegisterConnectedCopperCommands()
{
    // The kernel's start-up state comes with the frame's command table.
    InitClearanceKernel();
    SetCommandHandler(DeselectAllCommand, [](TMainFrame*) { DeselectAll(); });
}
