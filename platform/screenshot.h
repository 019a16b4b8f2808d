// A picture of a top-level window as the designer sees it, with the program's other windows over it.
#pragma once

#include <string>

#include "platform/handles.h"

// The window with its children, and every other visible top-level window of the program that lies
// over it drawn in place, written as a PNG file; false when the window is missing or the write fails.
bool SaveScreenImage(HWindow topLevel, const std::string& pngPath);
