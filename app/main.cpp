// The kdx program: hands the command line to the shell.
#include "shell/pcb_application.h"

int main(int argc, char** argv)
{
    return MainProgram(argc, argv);
}
