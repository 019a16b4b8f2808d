// What every text report shares: the comma-separated and column layouts, the column-width rule, the
// proposed file name, and opening the written file in the configured viewer.
#pragma once

#include "services/text_helpers.h"

#include <string>
#include <vector>

// The viewer launch, filled by the output commands at start-up: starts Program with Arguments (never
// through a shell) and answers whether it started; a failure is reported there. Null: nothing starts.
struct TReportHooks {
    bool (*StartViewer)(const std::string& Program, const std::vector<std::string>& Arguments) = nullptr;
};
extern TReportHooks ReportHooks;

// Opens FileName in the spreadsheet viewer (Spreadsheet) or the text viewer; nothing while the abort
// flag is set or when the viewer is not set. True when a viewer was started.
bool RunReportViewer(const std::string& FileName, bool Spreadsheet);

// Text, and in Width the larger of MinWidth and the text's length plus 2.
std::string ColumnHeading(const std::string& Text, int MinWidth, int& Width);

// The board title with the extension of its file-name part replaced by Extension.
std::string ProposedReportName(const std::string& Extension);

// One comma-separated field: in double quotes, a quote inside doubled.
std::string CsvField(const std::string& Text);
// A line of N "-".
std::string ReportRule(int N = 75);
