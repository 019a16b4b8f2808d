// Shared helpers of the test binaries.
#include "tests/support/test_support.h"

#include <cstdlib>

std::string SourcePath(const std::string& relative)
{
    const char* root = std::getenv("KDX_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}
