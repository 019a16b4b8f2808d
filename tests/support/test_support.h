// Shared helpers of the test binaries.
#pragma once

#include <string>

// A path below the source tree (fixtures, golden files).
std::string SourcePath(const std::string& relative);
