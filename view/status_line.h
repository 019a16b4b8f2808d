// The status line of the board window: the message or, without one, the default line of the current
// settings, with the cursor readout; installed behind UpdateStatusLine of services/services.h.
#pragma once

#include <string>

void RunUpdateStatusLine();
// The default status line: pad type, track width, string size and snap grid.
std::string DefaultStatusLine();
