// The Show Connections and Hide Connections menu commands.
#include "ui/autoroute/connection_commands.h"

#include "edit/connection_display.h"
#include "edit/point_input.h"
#include "resources/command_ids.h"
#include "uikit/command_dispatch.h"

// Binds the five show and hide connection commands to their handlers. Hiding single connections
// loops over picks here, while the other four each make one call into the connection display code.
void HidePickedConnections()
{
    TNet* Net = nullptr;
    TConnection* Conn = nullptr;
    // A pick can succeed without giving both a net and a connection; it is then skipped and the
    // prompt comes again.
    while (PickConnection(Net, Conn))
        if (Net && Conn)
            HideRatsnestLine(Conn);
}

void RegisterConnectionMenuCommands()
{
    SetCommandHandler(Cmd::NetlistShowConnectionsAll, [](TMainFrame*) { ShowAllNetConnections(); });
    SetCommandHandler(Cmd::NetlistShowConnectionsNet, [](TMainFrame*) { ShowPickedNets(); });
    SetCommandHandler(Cmd::NetlistHideConnectionsAll, [](TMainFrame*) { HideAllNetConnections(); });
    SetCommandHandler(Cmd::NetlistHideConnectionsConnection, [](TMainFrame*) { HidePickedConnections(); });
    SetCommandHandler(Cmd::NetlistHideConnectionsNet, [](TMainFrame*) { HidePickedNets(); });
}
