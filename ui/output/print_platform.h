// Puts the platform's printers behind the print engine's device hooks and the board window behind the
// print job's hooks. A file printer asks for its output file when the document starts.
#pragma once

#include <string>

void InstallPrintPlatform();

// The output file the last file printer wrote (empty when none), for the tests and the status line.
const std::string& LastPrintFileName();
