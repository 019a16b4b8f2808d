// The command table of the whole program, installed by the frame through InstallCommandTable.
#pragma once

// Installs the handler of every command that has one: the shell's, the editor's and each engine's.
void RegisterEveryCommand();
