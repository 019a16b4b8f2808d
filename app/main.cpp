// The kdx program: hands the command line to the shell.
#include "platform/platform_init.h"

int main(int argc, char** argv)
{
    InitPlatform(argc, argv);
    return 0;
}
