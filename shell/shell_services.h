// Puts the shell's dialogs, status line, progress meter and feedback behind the
// service hooks through which the engines reach the designer.
#pragma once

// The start-up calls it once the modules are initialised; tests call it to run
// the real dialogs.
void InstallShellServices();
