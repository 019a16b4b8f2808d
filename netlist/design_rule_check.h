// The batch design-rule check: the board against a netlist file (missing and extra components, pins
// and nets, broken nets, patterns and values), then component and copper clearances, with the
// plain-text report and the error markers.
#pragma once

#include "model/settings_records.h"

#include <cstdint>
#include <string>
#include <vector>

struct TDrcResult {
    bool Ran = false;
    bool ReportWritten = false;
    bool Aborted = false;
    std::string ReportName;
};

// Any check switch on (the report and marker switches alone do nothing).
bool AnyDrcCheckOn(const TDesignRules& Rules);
// The board's title with the extension DRC.
std::string DrcReportFileName();
// Runs the check of the current board against NetFile under the board's design rules, writing the
// report to ReportFile when GenerateReportFile is on. "Online DRC" is switched off and stays off.
// Without UseSpatialIndex the traces and clearance tests walk the board's lists, as they do when the
// index cannot be built; the findings are the same.
TDrcResult RunDesignRuleCheckOn(const std::string& NetFile, const std::string& ReportFile, bool UseSpatialIndex = true);

// The netlist's net names of the run by net number; entry 0 is "No Net", an unnamed number "No Name".
std::string GetDrcNetName(int Index);
