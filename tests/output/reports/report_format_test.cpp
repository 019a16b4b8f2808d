// The report conventions: column widths, comma-separated fields, the proposed name and the viewer.
#include "tests/support/model_session.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "output/reports/report_format.h"
#include "services/services.h"
#include "tests/support/fake_services.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks how report text is put together and which program is asked to open a finished report.
// Record takes the launcher's place through ReportHooks.StartViewer, so no program really starts:
// it notes each command line in Started and fails for the names in Missing. The fixture empties
// both lists and sets the hook before each test, then removes it. The viewer tests choose a
// program in SessionSettings, call RunReportViewer and compare Started with the attempts they
// expect.
std::vector<std::vector<std::string>> Started;
// The programs that do not start, as one missing from the system does not.
std::vector<std::string> Missing;

// The program comes first in the line and each argument stays a string of its own, so a path that
// was split would show. The attempt is noted before the check for failure, so failed starts appear
// in Started too.
bool Record(const std::string& Program, const std::vector<std::string>& Arguments, std::string& Error)
{
    std::vector<std::string> Line { Program };
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    Started.push_back(Line);
    if (std::find(Missing.begin(), Missing.end(), Program) == Missing.end())
        return true;
    Error = "No such file";
    return false;
}

class ReportFormatTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Started.clear();
        Missing.clear();
        ReportHooks.StartViewer = Record;
    }
    void TearDown() override
    {
        // The hook is global and outlives the test; left in place, it would send the viewers of
        // later tests to Record as well.
        ReportHooks.StartViewer = nullptr;
        ModelSession::TearDown();
    }
};

TEST_F(ReportFormatTest, ColumnWidthsAndCommaSeparatedFields)
{
    int Width = 0;
    EXPECT_EQ(ColumnHeading("Comment", 20, Width), "Comment");
    EXPECT_EQ(Width, 20);
    // "Quantity" has 8 characters and the asked width is 8, yet the column becomes 10, two more
    // than the heading. "Comment" fits into 20 and leaves that width alone.
    ColumnHeading("Quantity", 8, Width);
    EXPECT_EQ(Width, 10);
    EXPECT_EQ(CsvField("10K"), "\"10K\"");
    EXPECT_EQ(CsvField(""), "\"\"");
    // Quotes inside a field are doubled, so a spreadsheet reads the field back whole.
    EXPECT_EQ(CsvField("2\" header, \"x\""), "\"2\"\" header, \"\"x\"\"\"");
}

TEST_F(ReportFormatTest, TheProposedNameChangesOnlyTheExtensionOfTheFileName)
{
    // Both the directory and the file name hold extra dots. Only what follows the last dot of the
    // file name is replaced, so V2 stays.
    OpenBoard()->Title = "/home/d.v1/MAIN.V2.PCB";
    EXPECT_EQ(ProposedReportName("BOM"), "/home/d.v1/MAIN.V2.BOM");
    // NOEXT has no dot, and the one in d.v1 must not be taken for the start of an extension, so
    // REP is appended.
    CurrentBoard->Title = "/home/d.v1/NOEXT";
    EXPECT_EQ(ProposedReportName("REP"), "/home/d.v1/NOEXT.REP");
}

TEST_F(ReportFormatTest, TheViewerGetsTheFileAsOneArgumentAndOnlyWhenItShould)
{
    SessionSettings->CsvEditorName = "sheet";
    SessionSettings->TextReportEditorName = "text viewer";
    // A shell would split this path at the blanks and the semicolon; it has to arrive whole. The
    // flag picks the setting: false the text editor, true the CSV editor.
    EXPECT_TRUE(RunReportViewer("/tmp/a b; rm x.REP", false));
    EXPECT_TRUE(RunReportViewer("/tmp/r.BOM", true));
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[0], (std::vector<std::string> { "text viewer", "/tmp/a b; rm x.REP" }));
    EXPECT_EQ(Started[1], (std::vector<std::string> { "sheet", "/tmp/r.BOM" }));
    // An empty name means no viewer at all: the final count of 2 shows that not even the desktop's
    // opener was tried.
    SessionSettings->TextReportEditorName.clear();
    EXPECT_FALSE(RunReportViewer("/tmp/r.REP", false));
    // An abort holds back the viewer although the CSV editor is still set. The flag is global, so
    // it is cleared again for what runs later.
    AbortRequested = true;
    EXPECT_FALSE(RunReportViewer("/tmp/r.BOM", true));
    AbortRequested = false;
    EXPECT_EQ(Started.size(), 2u);
}

// The factory viewers are not programs here: their reports open in the desktop's application, as do those
// of a viewer that does not start; when nothing starts, the stop box names the setting to change.
TEST_F(ReportFormatTest, AWindowsOrMissingViewerGivesWayToTheDesktopsOpener)
{
    struct TCase {
        const char* Viewer;
        bool Spreadsheet;
        std::vector<std::string> Missing;
        // Programs expected in Started, in order: the configured viewer unless it is a factory
        // one, then the opener if it is needed.
        std::vector<std::string> Tried;
        bool Opened;
        std::vector<std::string> Told; // parts of the stop box, in order; none when it opened
    };
    const TCase Cases[] = {
        { "NotePad.exe", false, {}, { "xdg-open" }, true, {} },
        { "EXCEL.EXE", true, {}, { "xdg-open" }, true, {} },
        { "gedit", false, {}, { "gedit" }, true, {} },
        { "gedit", false, { "gedit" }, { "gedit", "xdg-open" }, true, {} },
        { "NotePad.exe", false, { "xdg-open" }, { "xdg-open" }, false,
            { "Cannot Run xdg-open\rNo such file", "\"Kestra Format Files\"", "[Kestra Format (ASCII) Editor Name]" } },
        { "calc", true, { "calc", "xdg-open" }, { "calc", "xdg-open" }, false,
            { "Cannot Run calc\rNo such file", "Cannot Run xdg-open", "\"CSV Format Files\"", "[CSV Editor Name]" } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Viewer);
        // Made anew for each case, so MessageTexts holds only the boxes of this case.
        FakeServices Services;
        Started.clear();
        Missing = C.Missing;
        (C.Spreadsheet ? SessionSettings->CsvEditorName : SessionSettings->TextReportEditorName) = C.Viewer;
        EXPECT_EQ(RunReportViewer("/tmp/r.REP", C.Spreadsheet), C.Opened);
        std::vector<std::string> Tried;
        for (const auto& Line : Started) {
            // The program name is compared with itself, so this line checks only that the report
            // path is the single argument; the names are checked through Tried.
            EXPECT_EQ(Line, (std::vector<std::string> { Line[0], "/tmp/r.REP" }));
            Tried.push_back(Line[0]);
        }
        EXPECT_EQ(Tried, C.Tried);
        const std::vector<std::string> Shown = Services.MessageTexts();
        if (C.Told.empty()) {
            EXPECT_TRUE(Shown.empty());
            continue;
        }
        ASSERT_EQ(Shown.size(), 1u);
        // Each search starts where the part before was found, which makes the order count. A
        // missing part leaves At at npos, and the parts after it then fail too.
        std::size_t At = 0;
        for (const std::string& Part : C.Told) {
            At = Shown[0].find(Part, At);
            EXPECT_NE(At, std::string::npos) << Part << " in " << Shown[0];
        }
        // A factory viewer was never started, so the box must not blame it.
        EXPECT_EQ(Shown[0].find("Cannot Run NotePad.exe"), std::string::npos);
    }
}

} // namespace
