// What every text report shares: the comma-separated and column layouts, the column-width rule, the
// proposed file name, and opening the written file in the configured viewer.
#pragma once

#include "services/text_helpers.h"

#include <string>
#include <vector>

// The viewer launch, filled by the output commands at start-up: starts Program with Arguments (never
// through a shell) and answers whether it started, with Error saying why not; it reports nothing
// itself. Null: nothing starts.
struct TReportHooks {
    bool (*StartViewer)(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error)
        = nullptr;
};
extern TReportHooks ReportHooks;

// The desktop's opener, which shows a file in the application the desktop has for it.
inline constexpr const char* DesktopFileOpener = "xdg-open";

// Opens FileName in the spreadsheet viewer (Spreadsheet) or the text viewer; nothing while the abort
// flag is set or when the viewer is not set. A viewer left at its Windows default, or one that does not
// start, gives way to the desktop's opener; when that fails too, a stop box names the setting. True
// when a viewer was started.
bool RunReportViewer(const std::string& FileName, bool Spreadsheet);

// Text, and in Width the larger of MinWidth and the text's length plus 2.
std::string ColumnHeading(const std::string& Text, int MinWidth, int& Width);

// The board title with the extension of its file-name part replaced by Extension.
std::string ProposedReportName(const std::string& Extension);

// One comma-separated field: in double quotes, a quote inside doubled.
std::string CsvField(const std::string& Text);
// A line of N "-".
std::string ReportRule(int N = 75);
