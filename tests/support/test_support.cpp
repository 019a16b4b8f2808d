// Shared helpers of the test binaries.
#include "tests/support/test_support.h"

#include <cstdlib>

std::string SourcePath(const std::string& relative)
{
    // The environment wins, so a moved tree can be pointed at; a binary run by
    // hand still finds the sources it was built from.
    const char* root = std::getenv("KDX_SOURCE_DIR");
    return std::string(root ? root : KDX_SOURCE_DIR) + "/" + relative;
}
