// The current connection's overlay painter.
#include "ui/netlist/current_connection_painter.h"

#include "netlist/clearance_kernel.h"
#include "view/redraw.h"

void DrawCurrentConnection()
{
    if (CurrentConnection)
        DrawConnection(CurrentConnection);
}
