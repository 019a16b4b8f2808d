// The rule-check commands in the command table: Design Rule Check (run from its set-up dialog),
// Clearance Check and Reset DRC Error Markers.
#pragma once

// 203: asks for the netlist and the report name, runs the check and opens the report.
void DesignRuleCheckCommand();
void RegisterDesignRuleCommands();
