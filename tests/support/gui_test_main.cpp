// main() of the GUI test binaries: the platform must exist before any window.
#include <gtest/gtest.h>

#include "platform/platform_init.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    InitPlatform(argc, argv);
    return RUN_ALL_TESTS();
}
