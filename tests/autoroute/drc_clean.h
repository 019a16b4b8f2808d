// The batch rule check run over the board as a pass left it, against the netlist the board had before:
// the findings it reports, for the passes' "leaves the board clean" cases.
#pragma once

#include "model/settings_records.h"
#include "netlist/design_rule_check.h"
#include "netlist/netlist_export.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

class DrcCleanCheck {
public:
    // Takes the board's netlist now, before the pass changes anything.
    DrcCleanCheck()
        : Dir(ScopedTempDir::CurrentTestTag())
    {
        std::ofstream(Dir.PathOf("BEFORE.NET"), std::ios::binary) << NetlistExportText();
    }

    // The report's findings; with SplitNets off, nets not yet joined by copper are not findings.
    std::vector<std::string> Findings(bool SplitNets)
    {
        TDesignRules* R = GetDesignRules();
        const TDesignRules Kept = *R;
        R->GenerateReportFile = 1;
        R->GenerateMarkers = 0;
        R->CheckMissingComponents = R->CheckMissingPins = R->CheckExtraPins = R->CheckExtraNets = 1;
        R->CheckExtraComponents = R->CheckClearances = 1;
        // The passes never move a component.
        R->CheckComponentClearances = 0;
        R->CheckSplitNets = SplitNets ? 1 : 0;
        R->CheckExtraUnnamedPins = R->CheckPatterns = R->CheckValues = R->SplitNetDetails = 0;
        const std::string Report = Dir.PathOf("BOARD.DRC");
        const TDrcResult Result = RunDesignRuleCheckOn(Dir.PathOf("BEFORE.NET"), Report);
        *R = Kept;
        EXPECT_TRUE(Result.ReportWritten);
        std::vector<std::string> Out;
        std::ifstream In(Report, std::ios::binary);
        bool InFindings = false;
        for (std::string L; std::getline(In, L);) {
            if (!L.empty() && L.back() == '\r')
                L.pop_back();
            if (L.rfind("Do Component Value Errors", 0) == 0) {
                InFindings = true;
                continue;
            }
            if (InFindings && !L.empty() && L.rfind("Time Elapsed", 0) != 0)
                Out.push_back(L);
        }
        return Out;
    }

private:
    ScopedTempDir Dir;
};
