// The cross-reference file "KDX.XRF": part types mapped to library pattern names, read into a sorted key
// table at the start of a netlist load and searched by halving while the netlist is read.
#pragma once

#include <string>
#include <vector>

constexpr const char* CrossReferenceFileName = "KDX.XRF";
constexpr std::size_t CrossReferenceFieldMax = 80;

// Where the file is looked for, in order: beside the netlist, the netlist and library directories of the
// settings, the settings directory and the installed data directory. Never along the program search path:
// a file there could hand any netlist footprints nobody chose.
std::vector<std::string> CrossReferenceDirectories(const std::string& NetlistFile);
// The file found in those directories; "" when there is none.
std::string FindCrossReferenceFile(const std::string& NetlistFile);

// Finds and reads the file; without one no table is loaded and every lookup answers false.
void LoadCrossReference(const std::string& NetlistFile);
// Reads the named file (no search).
void LoadCrossReferenceFile(const std::string& FileName);
// Reads the file's text.
void LoadCrossReferenceText(const std::string& Text);
// On a key with an alias Name becomes the alias written last on the key's line.
bool LookupCrossReference(std::string& Name);
void FreeCrossReference();
bool IsCrossReferenceLoaded();
int CrossReferenceKeyCount();
