// The clearance phases of the batch design-rule check: component boxes against each other, and every
// primitive's copper against the copper of the other sub-nets, each finding reported and marked.
#pragma once

#include "model/primitives.h"
#include "model/settings_records.h"

#include <string>
#include <vector>

// What the phases need of the run: its switches, its report (nil: nothing written) and its net names.
struct TDrcClearanceRun {
    const TDesignRules* Rules = nullptr;
    std::vector<std::string>* Report = nullptr;
};

// Component clearances (when CheckComponentClearances), then copper clearances (when CheckClearances).
void DrcClearancePhase(const TDrcClearanceRun& Run);

// The report line of one primitive: kind, position, layer and the name of its sub-net's net.
std::string DrcPrimitiveLine(int Kind, const TPrimitive* P);
