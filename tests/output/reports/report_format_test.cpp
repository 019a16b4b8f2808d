// The report conventions: column widths, comma-separated fields, the proposed name and the viewer.
#include "tests/support/model_session.h"

#include "model/board.h"
#include "model/session_settings.h"
#include "output/reports/report_format.h"
#include "services/services.h"

#include <string>
#include <vector>

namespace {

std::vector<std::vector<std::string>> Started;

bool Record(const std::string& Program, const std::vector<std::string>& Arguments)
{
    std::vector<std::string> Line { Program };
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    Started.push_back(Line);
    return true;
}

class ReportFormatTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Started.clear();
        ReportHooks.StartViewer = Record;
    }
    void TearDown() override
    {
        ReportHooks.StartViewer = nullptr;
        ModelSession::TearDown();
    }
};

TEST_F(ReportFormatTest, ColumnWidthsAndCommaSeparatedFields)
{
    int Width = 0;
    EXPECT_EQ(ColumnHeading("Comment", 20, Width), "Comment");
    EXPECT_EQ(Width, 20);
    ColumnHeading("Quantity", 8, Width);
    EXPECT_EQ(Width, 10);
    EXPECT_EQ(CsvField("10K"), "\"10K\"");
    EXPECT_EQ(CsvField(""), "\"\"");
    // Quotes inside a field are doubled, so a spreadsheet reads the field back whole.
    EXPECT_EQ(CsvField("2\" header, \"x\""), "\"2\"\" header, \"\"x\"\"\"");
}

TEST_F(ReportFormatTest, TheProposedNameChangesOnlyTheExtensionOfTheFileName)
{
    OpenBoard()->Title = "/home/d.v1/MAIN.V2.PCB";
    EXPECT_EQ(ProposedReportName("BOM"), "/home/d.v1/MAIN.V2.BOM");
    CurrentBoard->Title = "/home/d.v1/NOEXT";
    EXPECT_EQ(ProposedReportName("REP"), "/home/d.v1/NOEXT.REP");
}

TEST_F(ReportFormatTest, TheViewerGetsTheFileAsOneArgumentAndOnlyWhenItShould)
{
    SessionSettings->CsvEditorName = "sheet";
    SessionSettings->TextReportEditorName = "text viewer";
    EXPECT_TRUE(RunReportViewer("/tmp/a b; rm x.REP", false));
    EXPECT_TRUE(RunReportViewer("/tmp/r.BOM", true));
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[0], (std::vector<std::string> { "text viewer", "/tmp/a b; rm x.REP" }));
    EXPECT_EQ(Started[1], (std::vector<std::string> { "sheet", "/tmp/r.BOM" }));
    SessionSettings->TextReportEditorName.clear();
    EXPECT_FALSE(RunReportViewer("/tmp/r.REP", false));
    AbortRequested = true;
    EXPECT_FALSE(RunReportViewer("/tmp/r.BOM", true));
    AbortRequested = false;
    EXPECT_EQ(Started.size(), 2u);
}

} // namespace
