// The kdx program: installs the command table and hands the command line to the shell.
#include "app/command_table.h"
#include "shell/pcb_application.h"
#include "uikit/command_dispatch.h"

int main(int argc, char** argv)
{
    SetCommandTableInstaller(RegisterEveryCommand);
    return MainProgram(argc, argv);
}
