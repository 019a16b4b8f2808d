// main() of the GUI test binaries: the platform must exist before any window. Built a second time for
// the binaries that drive the whole program through its frame, whose main also installs the program's
// command table.
#include <gtest/gtest.h>

#ifdef KDX_FRAME_TESTS
#include "app/command_table.h"
#include "uikit/command_dispatch.h"
#endif

#include "platform/platform_init.h"
#include "tests/support/scoped_temp_dir.h"

#include <cstdlib>
#include <memory>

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
    // Without a runtime directory Qt makes one in the temporary directory and leaves it there, and the
    // peer sockets would go beside it: the run gets a private one that goes when the tests end.
    std::unique_ptr<ScopedTempDir> runtime;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtime = std::make_unique<ScopedTempDir>("runtime");
        if (!runtime->Path().empty())
            setenv("XDG_RUNTIME_DIR", runtime->Path().c_str(), 1);
    }
    InitPlatform(argc, argv);
#ifdef KDX_FRAME_TESTS
    SetCommandTableInstaller(RegisterEveryCommand);
#endif
    const int result = RUN_ALL_TESTS();
    runtime.reset();
    return result;
}
