// The shared report conventions.
#include "output/reports/report_format.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>
#include <cctype>

// Supplies the small text pieces that reports are built from and opens a finished report in a
// viewer. Launching goes through this hook, which starts out null, and RunReportViewer tries the
// configured program before the desktop's opener. The formatting functions keep no state between
// calls.
TReportHooks ReportHooks;

namespace {

// The factory viewers are programs of another system; the settings keep their values, and a report
// named for one opens in the desktop's application for it.
bool IsForeignDefaultViewer(const std::string& Program)
{
    // The whole setting is compared in lower case, so "Excel.EXE" matches, while a full path
    // ending in that name does not and is started as configured.
    std::string Lower = Program;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
    return Lower == "notepad.exe" || Lower == "excel.exe";
}

} // namespace

bool RunReportViewer(const std::string& FileName, bool Spreadsheet)
{
    if (AbortRequested || !SessionSettings || !ReportHooks.StartViewer)
        return false;
    const std::string& Program = Spreadsheet ? SessionSettings->CsvEditorName : SessionSettings->TextReportEditorName;
    if (Program.empty())
        return false;
    // The file is one argument, whatever blanks or quotes its name holds.
    const bool Tried = !IsForeignDefaultViewer(Program);
    std::string Error;
    if (Tried && ReportHooks.StartViewer(Program, { FileName }, Error))
        return true;
    // Kept apart from the first error so that the stop box can give the reason for each failed
    // program.
    std::string DesktopError;
    if (ReportHooks.StartViewer(DesktopFileOpener, { FileName }, DesktopError))
        return true;
    auto Failed = [](const std::string& Name, const std::string& Why) {
        return "Cannot Run " + Name + (Why.empty() ? std::string() : "\r" + Why) + "\r";
    };
    const std::string Setting = Spreadsheet
        ? "\"CSV Format Files\" ([CSV Editor Name] in KDX.INI)"
        : "\"Kestra Format Files\" ([Kestra Format (ASCII) Editor Name] in KDX.INI)";
    // The configured program is listed only if it was really tried; a skipped Windows default
    // leaves just the opener's failure.
    ShowStopMessage((Tried ? Failed(Program, Error) : std::string()) + Failed(DesktopFileOpener, DesktopError)
        + "The report viewer is named in Options > Preferences, " + Setting);
    return false;
}

std::string ColumnHeading(const std::string& Text, int MinWidth, int& Width)
{
    std::string Heading = Text.substr(0, 80);
    // A 10-character heading with MinWidth 8 gives 12, and with MinWidth 15 it gives 15.
    Width = std::max<int>(MinWidth, static_cast<int>(Heading.size()) + 2);
    return Heading;
}

std::string ProposedReportName(const std::string& Extension)
{
    return SetFileExtension(CurrentBoard ? CurrentBoard->Title : std::string(), Extension);
}

std::string CsvField(const std::string& Text)
{
    // Empty text still yields a pair of quotes, so the field keeps its place in the line.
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
    // A negative count would become a huge length when cast to size_t, so it is raised to 0.
    return std::string(static_cast<std::size_t>(std::max(N, 0)), '-');
}
