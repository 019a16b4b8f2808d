// The files of a run of the external router beside its design file: the do file with the router's
// commands and the net classes, and the script that starts the router on the design.
#pragma once

#include "model/settings_records.h"

#include <string>

// The names the export, the two run commands and the routes import share for as long as the program
// runs.
struct TShapeRouterFiles {
    std::string DesignFileName; // last exported, or chosen for a direct run
    std::string LastBatchFile; // the script of the last export
    std::string RouterDirectory; // where the router program was found; empty when it was not
    std::string RouterExeName; // what the script starts: the found program, or "VUDIROD"
};
extern TShapeRouterFiles ShapeRouterFiles;

// The router's executable for the set-up's choice: 0 "sp4p.exe" ... 4 "spDOS.exe".
std::string RouterProgramFileName(int Program);
// Finds the router along the search path: the program named in the settings when one is, else the
// set-up's choice. Sets RouterDirectory and RouterExeName.
void LocateShapeRouter(const TShapeRouterSetup& Setup, const std::string& ConfiguredProgram);

// True when no two nets of the current board have exactly the same name.
bool NetNamesUnique();
// The "define (class ...)" lines of every net class that not all nets share.
std::string BuildClassDefinitions();
// The do file for DesignFileName, lines ended by CR LF. With the do list in use it names the do
// script instead of the set-up's passes (the script itself is written by the caller).
std::string BuildDoFile(const TShapeRouterSetup& S, const std::string& DesignFileName);
// The script that starts the router on the design: a POSIX shell script in which every name is one
// quoted word, so that no file name can change what it runs.
std::string BuildRouterScript(const std::string& DesignFileName);
// Text quoted as one word of a shell command line.
std::string ShellQuoted(const std::string& Text);
