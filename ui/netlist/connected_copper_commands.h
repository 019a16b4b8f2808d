// The connectivity trace's commands in the command table.
#pragma once

// Starts the clearance kernel's state and installs Deselect All (272).
void RegisterConnectedCopperCommands();
