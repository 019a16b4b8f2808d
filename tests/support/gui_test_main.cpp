// main() of the GUI test binaries: the platform must exist before any window.
#include <gtest/gtest.h>

#include "platform/platform_init.h"

#include <cstdlib>

// Qt and the font libraries keep caches to exit; leak reports would be noise. Set
// here because CTest hands the tests only the first entry of their environment list.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    InitPlatform(argc, argv);
    return RUN_ALL_TESTS();
}
