// The board's netlist written in the plain netlist form: its components, its nets and the pads on the
// four internal planes.
#pragma once
#include "model/primitives.h"

#include <string>

// Designator + "-" + pad designator; with either empty (Valid false) the error form
// "***ERROR*** INVALID-NODE (designator-pad)".
std::string FormatNodeText(const TComponent* Comp, const TPad* Pad, bool& Valid);
// The component blocks, the net blocks and the plane nets of the current board, lines ended by CR LF.
std::string NetlistExportText();
// Written whole or not at all; false after a file error.
bool WriteNetlistExportFile(const std::string& FileName);
// The netlist of a loaded board whose net references were broken, written without asking beside the
// board (its title with the extension "DMG") under a first line that says so, bad nodes in the error
// form; the file's name is shown in the stop box.
void WriteDamagedNetlistDump();
std::string DamagedNetlistDumpText();
// A netlist made from the copper: the component blocks, then one net block for every set of two or more
// component pads the copper joins (through pads and the internal planes), named after the net of its
// first pad or numbered NET1, NET2, ... False after Esc, a duplicate node (its message shown; what was
// traced is still written) or a file error.
bool GenerateNetlistFile(const std::string& FileName);
