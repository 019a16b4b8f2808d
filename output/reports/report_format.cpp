// The shared report conventions.
#include "output/reports/report_format.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>

TReportHooks ReportHooks;

bool RunReportViewer(const std::string& FileName, bool Spreadsheet)
{
    if (AbortRequested || !SessionSettings || !ReportHooks.StartViewer)
        return false;
    const std::string& Program = Spreadsheet ? SessionSettings->CsvEditorName : SessionSettings->TextReportEditorName;
    if (Program.empty())
        return false;
    // The file is one argument, whatever blanks or quotes its name holds.
    return ReportHooks.StartViewer(Program, { FileName });
}

std::string ColumnHeading(const std::string& Text, int MinWidth, int& Width)
{
    std::string Heading = Text.substr(0, 80);
    Width = std::max<int>(MinWidth, static_cast<int>(Heading.size()) + 2);
    return Heading;
}

std::string ProposedReportName(const std::string& Extension)
{
    return SetFileExtension(CurrentBoard ? CurrentBoard->Title : std::string(), Extension);
}

std::string CsvField(const std::string& Text)
{
    std::string Field = "\"";
    for (char C : Text) {
        if (C == '"')
            Field += '"';
        Field += C;
    }
    return Field + "\"";
}

std::string ReportRule(int N)
{
    return std::string(static_cast<std::size_t>(std::max(N, 0)), '-');
}
