// The maze-only command's connection pick.
#include "ui/autoroute/maze_connection_pick.h"

#include "autoroute/maze_pass.h"
#include "edit/point_input.h"

// Supplies the maze router's pick hook with a lambda returning the picked connection, or null on
// cancel.
void InstallMazeConnectionPick()
{
    MazePickConnection = [] {
        TNet* Net = nullptr;
        TConnection* Conn = nullptr;
        return PickConnection(Net, Conn) ? Conn : nullptr;
    };
}
