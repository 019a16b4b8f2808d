// main() of the GUI test binaries: the platform must exist before any window.
#include <gtest/gtest.h>

#include "platform/platform_init.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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
    std::string runtime;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kdx-runtime-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            runtime = pattern;
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
    }
    InitPlatform(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
