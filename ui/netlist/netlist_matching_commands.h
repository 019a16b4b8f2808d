// The netlist clearing command in the command table.
#pragma once

// Installs Netlist > Clear (201).
void RegisterNetlistMatchingCommands();
