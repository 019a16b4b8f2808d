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
