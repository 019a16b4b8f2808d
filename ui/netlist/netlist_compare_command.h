// Netlist > Netlist Compare...: two netlist files asked for, compared, and the report opened.
#pragma once

void NetlistCompareCommand(); // 202
void RegisterNetlistCompareCommand();
