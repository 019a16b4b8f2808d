// NC Drill... from the File menu, driven through the frame: the file prompt, the programs and report on
// disk, the marks on the board, and the report opened in the text viewer.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/units.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "shell/file_commands.h"
#include "ui/output/report_format_dialog.h"
#include "view/redraw.h"
#include "view/zoom_pan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Menu commands are posted by number and carried out in Pump, while a recorder stands in for
// starting external programs and appends each start to this list. The fixtures prepare a board of
// drilled pads and turn an unexpected message box into a failure. The tests then look at the files
// under Home and at the recorded starts. For the reports, the format dialog's choice decides
// whether the CSV editor or the text viewer is started. The list is global because the recorder is
// a free function that can't reach the fixture.
std::vector<std::vector<std::string>> Started;

// Stores the program name followed by its arguments as one entry and starts nothing. Returning
// true tells the caller that the start succeeded, so the error text is left untouched.
bool RecordStart(const std::string& Program, const std::vector<std::string>& Arguments, std::string&)
{
    std::vector<std::string> Line { Program };
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    Started.push_back(Line);
    return true;
}

class NcDrillCommandTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The list outlives a single test, so starts left from an earlier one would upset the
        // counts.
        Started.clear();
        SetProgramStarter(RecordStart);
        // The default answer is still returned after the failure is noted, so the command can run
        // on to its end.
        SetMessageBoxResponder([](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            ADD_FAILURE() << "unexpected box: " << Text;
            return DefaultMessageBoxAnswer(Kind);
        });
        PostCommand(110); // File > New
        Pump();
        // The new board exists only after Pump has handled the command. If this fails, SetUp
        // returns here and the test body is not run.
        ASSERT_NE(CurrentBoard, nullptr);
        CurrentBoard->Title = (Home / "BOARD.PCB").string();
        SetBoardImperialUnits(true);
        // Three pads at x = 1000, 1100 and 1200 mil share one hole size of 32 mil.
        for (int I = 0; I < 3; ++I) {
            TPad P;
            CopyPadDefaults(&P);
            P.Layer = MultiLayer;
            P.X = MilToUnits(1000 + 100 * I);
            P.Y = MilToUnits(1000);
            P.TopXSize = P.TopYSize = MilToUnits(60);
            P.HoleSize = MilToUnits(32);
            AddPad(P);
        }
    }
    void TearDown() override
    {
        // The starter is a global hook, so it is taken out again before the next fixture is set
        // up.
        SetProgramStarter(nullptr);
        FrameTest::TearDown();
    }
};

TEST_F(NcDrillCommandTest, TheMenuCommandWritesTheProgramsAndOpensTheReport)
{
    SessionSettings->TextReportEditorName = "viewer";
    RunSavingAs(218, (Home / "out").string());
    EXPECT_TRUE(std::filesystem::exists(Home / "out.TXT"));
    EXPECT_TRUE(std::filesystem::exists(Home / "out.DRL"));
    ASSERT_EQ(Started.size(), 1u);
    // The name was given without an extension, and the job adds one for each file. Only the .DRR
    // report is opened; the .TXT and .DRL files are written without starting a program.
    EXPECT_EQ(Started[0], (std::vector<std::string> { "viewer", (Home / "out.DRR").string() }));
}

// The crosses that mark each hole as it is written are gone once the job ends: the board window shows
// the board as it was before the command.
TEST_F(NcDrillCommandTest, TheBoardIsRepaintedWhenTheJobEnds)
{
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    ASSERT_NE(Window, 0u);
    // Zoom, refresh and Pump come before the first picture, so that a repaint still pending from
    // the zoom isn't counted as a change made by the job.
    ZoomToBoardExtents();
    RefreshBoardWindow();
    Pump();
    const auto Shot = [Window] { return ClientPixels(Window); };
    const std::vector<ColorRef> Before = Shot();
    RunSavingAs(218, (Home / "out").string());
    Pump();
    // Without this check a job that never ran would also leave the picture unchanged and pass.
    ASSERT_TRUE(std::filesystem::exists(Home / "out.TXT"));
    const std::vector<ColorRef> After = Shot();
    // The loop indexes both pictures by the size of the first, so the sizes have to match before
    // it starts.
    ASSERT_EQ(After.size(), Before.size());
    std::size_t Changed = 0;
    for (std::size_t I = 0; I < Before.size(); ++I)
        Changed += Before[I] != After[I] ? 1 : 0;
    EXPECT_EQ(Changed, 0u);
}

TEST_F(NcDrillCommandTest, CancelInThePromptWritesNothing)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Click(IDCANCEL);
    PostCommand(218);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // No name was typed, so the check uses the one that follows from the board's title.
    EXPECT_FALSE(std::filesystem::exists(Home / "BOARD.DRR"));
    EXPECT_TRUE(Started.empty());
}

} // namespace

namespace {

class ReportFormatDialogTest : public FrameTest { };

TEST_F(ReportFormatDialogTest, TheChoiceIsKeptOnOkAndNotOnCancel)
{
    SessionSettings->CsvReports = 0;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_REPORT");
    Script->Click(101);
    Script->Click(IDOK);
    // The dialog is called directly here, not through a menu command, and returns only when it
    // closes. Its script steps therefore have to be queued before the call.
    EXPECT_TRUE(AskReportFormat());
    EXPECT_EQ(SessionSettings->CsvReports, 1);
    Script->WaitFor("SETUP_REPORT");
    // The other format is picked before Cancel, so a dialog that stored its choice anyway would
    // turn the 1 back into 0.
    Script->Click(102);
    Script->Click(IDCANCEL);
    EXPECT_FALSE(AskReportFormat());
    EXPECT_EQ(SessionSettings->CsvReports, 1);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
}

} // namespace

namespace {

class ReportCommandsTest : public NcDrillCommandTest { };

TEST_F(ReportCommandsTest, BillOfMaterialsAndNetsReportFromTheMenuOpenInTheirViewers)
{
    SessionSettings->CsvEditorName = "sheet";
    SessionSettings->TextReportEditorName = "viewer";
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_REPORT");
    // Button 101 picks CSV, which leads to the "sheet" editor; button 102 in the second round
    // picks text and leads to "viewer". Two different names show which setting was used.
    Script->Click(101);
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "parts").string());
    Script->Click(IDOK);
    PostCommand(265);
    Pump();
    Script->WaitFor("SETUP_REPORT");
    Script->Click(102);
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "nets").string());
    Script->Click(IDOK);
    PostCommand(266);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    ASSERT_EQ(Started.size(), 2u);
    EXPECT_EQ(Started[0], (std::vector<std::string> { "sheet", (Home / "parts.BOM").string() }));
    EXPECT_EQ(Started[1], (std::vector<std::string> { "viewer", (Home / "nets.REP").string() }));
    EXPECT_TRUE(std::filesystem::exists(Home / "parts.BOM"));
}

// The script has no step for the file prompt, since Cancel in the format dialog ends the command
// before a name is asked for.
TEST_F(ReportCommandsTest, CancelInTheFormatDialogWritesNothing)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_REPORT");
    Script->Click(IDCANCEL);
    PostCommand(265);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_TRUE(Started.empty());
    EXPECT_FALSE(std::filesystem::exists(Home / "BOARD.BOM"));
}

} // namespace

namespace {

TEST_F(ReportCommandsTest, SpecificationsAndPickAndPlaceFromTheMenu)
{
    SessionSettings->CsvEditorName = "sheet";
    SessionSettings->TextReportEditorName = "viewer";
    TInputScript* Script = TInputScript::Start();
    // The steps for both reports are queued ahead, so the names must stand in the order in which
    // the commands are posted: "specs" goes to 268 and "place" to 267.
    for (const char* Name : { "specs", "place" }) {
        Script->WaitFor("SETUP_REPORT");
        Script->Click(102);
        Script->Click(IDOK);
        Script->WaitFor("GET_SAVE_AS_FILENAME");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
    }
    PostCommand(268);
    Pump();
    PostCommand(267);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    ASSERT_EQ(Started.size(), 2u);
    // Text was chosen both times, so "sheet" must not appear although a CSV editor is set.
    EXPECT_EQ(Started[0], (std::vector<std::string> { "viewer", (Home / "specs.REP").string() }));
    EXPECT_EQ(Started[1], (std::vector<std::string> { "viewer", (Home / "place.PIK").string() }));
}

} // namespace
