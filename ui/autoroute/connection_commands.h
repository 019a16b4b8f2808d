// The Netlist menu's Show Connections and Hide Connections items: all connections, picked nets, and
// connections picked one after another on the board.
#pragma once

// Hides each connection picked ("Select Connection") until the pick is cancelled.
void HidePickedConnections();
void RegisterConnectionMenuCommands();
