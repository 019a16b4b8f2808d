// The rule-check commands through the frame: Design Rule Check from its set-up dialog with the netlist
// and report prompts and the report viewer, Clearance Check from the Netlist menu with its markers
// undone and redone, Reset DRC Error Markers, and the refusal without nets.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/file_services.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/units.h"
#include "netlist/design_rule_check.h"
#include "platform/menu.h"
#include "resources/resource_script.h"
#include "services/date_time.h"
#include "shell/file_commands.h"
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the rule check through posted commands and, in one test, by a direct call whose report is
// compared with a stored one. The fixture opens a new board, sets its clearances to 8 mil, records
// program starts and gives message boxes their default answers. The tests lay copper, queue dialog
// answers in an input script where dialogs open, then post a command and pump messages. Results
// are read from the error markers, the recorded boxes and the report file.
constexpr int DrcSetupCommand = 491, ClearanceCheckCommand = 66, ResetMarkersCommand = 271;
constexpr int UndoCommand = 99, RedoCommand = 98;

// One entry per program start, the program first and its arguments after it. The list outlives a
// test, so SetUp empties it.
std::vector<std::vector<std::string>> Started;

// Stands in for the real program starter: it stores the command line and reports success, so no
// viewer is launched.
bool RecordStart(const std::string& Program, const std::vector<std::string>& Arguments, std::string&)
{
    std::vector<std::string> Line { Program };
    Line.insert(Line.end(), Arguments.begin(), Arguments.end());
    Started.push_back(Line);
    return true;
}

// Searches depth first, calling itself for each submenu. A position that opens a submenu is not
// compared by its own ID, and an empty menu gives false.
bool MenuHolds(HMenu Menu, int Command)
{
    for (int Position = 0; Position < GetMenuItemCount(Menu); ++Position) {
        if (HMenu Sub = GetSubMenu(Menu, Position)) {
            if (MenuHolds(Sub, Command))
                return true;
        } else if (GetMenuItemID(Menu, Position) == Command)
            return true;
    }
    return false;
}

// The base SetUp comes first because the posted command needs the frame. TearDown takes the
// recording starter out again, so later tests don't write into Started.
class DesignRuleCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Started.clear();
        SetProgramStarter(RecordStart);
        SetMessageBoxResponder(
            [](MessageBoxKind Kind, const std::string&, const std::string&) { return DefaultMessageBoxAnswer(Kind); });
        ClearRecordedMessageBoxes();
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        CurrentBoard->Title = (Home / "BOARD.PCB").string();
        SetBoardImperialUnits(true);
        TDesignRules* R = GetDesignRules();
        // Two objects' clearances add up: 8 mil from one track and 8 from the other make the 16
        // mil that must lie between them.
        R->TrackClearance = R->PadClearance = R->ViaClearance = MilToUnits(8);
        R->ArcClearance = R->FillClearance = R->TextClearance = MilToUnits(8);
    }
    void TearDown() override
    {
        SetProgramStarter(nullptr);
        FrameTest::TearDown();
    }

    // Lays a 10 mil wide track on the top layer, with the coordinates in mil. The net is set on
    // the track that AddTrack returns, not on the record passed in; null leaves the track without
    // a net.
    TTrack* Wire(double X1, double Y1, double X2, double Y2, TNet* Net)
    {
        TTrack T;
        T.Layer = TopLayer;
        T.X1 = MilToUnits(X1), T.Y1 = MilToUnits(Y1), T.X2 = MilToUnits(X2), T.Y2 = MilToUnits(Y2);
        T.Width = MilToUnits(10);
        TTrack* Made = AddTrack(T);
        Made->Net = Net;
        return Made;
    }

    // Two tracks of different nets 10 mil apart, closer than the 16 mil the rules ask.
    void TwoCloseTracks()
    {
        TNet* A = AddNet();
        A->Name = "A";
        TNet* B = AddNet();
        B->Name = "B";
        // The centre lines are 20 mil apart and each track takes up half its width, which leaves
        // 20 - 5 - 5 = 10 mil of gap.
        First = Wire(1000, 1000, 2000, 1000, A);
        Second = Wire(1000, 1020, 2000, 1020, B);
        // Shares net B with Second but runs 1980 mil away from it, so a marker here would mean
        // that the check marks more than the offending pair.
        Far = Wire(1000, 3000, 2000, 3000, B);
    }

    std::vector<std::string> BoxTexts()
    {
        std::vector<std::string> Texts;
        for (const auto& B : RecordedMessageBoxes())
            Texts.push_back(B.Text);
        return Texts;
    }

    TTrack* First = nullptr;
    TTrack* Second = nullptr;
    TTrack* Far = nullptr;
};

TEST_F(DesignRuleCommandsTest, TheCommandsAreOnTheNetlistMenu)
{
    HMenu Full = LoadMenuResource(1);
    ASSERT_TRUE(Full);
    for (int C : { DrcSetupCommand, ClearanceCheckCommand, ResetMarkersCommand })
        EXPECT_TRUE(MenuHolds(Full, C)) << C;
    DestroyMenu(Full);
    for (int C : { 203, ClearanceCheckCommand, ResetMarkersCommand })
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
}

TEST_F(DesignRuleCommandsTest, ClearanceCheckMarksBothSidesAndUndoRedoAndResetClearThem)
{
    TwoCloseTracks();
    // Online checking is off beforehand and must still be off afterwards, so a check that switches
    // it on for its own use has to put it back.
    SessionSettings->OnlineDrc = 0;
    PostCommand(ClearanceCheckCommand);
    Pump();
    EXPECT_TRUE(HasTrackDrcError(First));
    EXPECT_TRUE(HasTrackDrcError(Second));
    EXPECT_FALSE(HasTrackDrcError(Far));
    EXPECT_EQ(SessionSettings->OnlineDrc, 0);
    EXPECT_TRUE(IsLayerVisible(DrcErrorSlot));

    // One undo has to remove both markers and one redo has to bring both back, so the whole check
    // counts as a single step.
    PostCommand(UndoCommand);
    Pump();
    EXPECT_FALSE(HasTrackDrcError(First));
    EXPECT_FALSE(HasTrackDrcError(Second));
    PostCommand(RedoCommand);
    Pump();
    EXPECT_TRUE(HasTrackDrcError(First));
    EXPECT_TRUE(HasTrackDrcError(Second));

    PostCommand(ResetMarkersCommand);
    Pump();
    EXPECT_FALSE(HasTrackDrcError(First));
    EXPECT_FALSE(HasTrackDrcError(Second));
}

// The tracks lie as close together as in the test above, so the missing nets alone account for the
// absence of markers.
TEST_F(DesignRuleCommandsTest, ClearanceCheckWithoutNetsRefusesAndMarksNothing)
{
    Wire(1000, 1000, 2000, 1000, nullptr);
    TTrack* Other = Wire(1000, 1020, 2000, 1020, nullptr);
    PostCommand(ClearanceCheckCommand);
    Pump();
    EXPECT_EQ(BoxTexts(), std::vector<std::string> { "No Nets Loaded" });
    EXPECT_FALSE(HasTrackDrcError(Other));
}

TEST_F(DesignRuleCommandsTest, TheSetupDialogRunsTheCheckAndTheReportOpens)
{
    TwoCloseTracks();
    SessionSettings->TextReportEditorName = "viewer";
    // Starts at 1 so that the 0 expected at the end can come only from the run itself.
    SessionSettings->OnlineDrc = 1;
    const std::string Net = (Home / "BOARD.NET").string();
    // The netlist holds one net, A, with the single pin U1-1. Net B is left out on purpose: the
    // report must then list Second without a net.
    std::ofstream(Net, std::ios::binary) << "(\nA\nU1-1\n)\n";
    // A's copper starts at U1-1; the loose track beside it belongs to no net of the netlist.
    TComponent* U1 = AddComponent(TComponent {});
    TStringPrim Name;
    Name.Text = "U1";
    Name.Layer = TopOverlayLayer;
    U1->DesignatorString = NewString(Name);
    U1->DesignatorString->Component = U1;
    TPad P;
    P.Designator = "1";
    P.X = P.Y = MilToUnits(1000);
    P.Layer = MultiLayer;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(60);
    P.HoleSize = MilToUnits(30);
    InsertComponentPad(NewPad(P), U1);
    // Second is taken off the board while its end moves and put back afterwards. The 60 mil pad at
    // 1000 reaches to 1030 in X, and a track starting at 1000 would touch it. Starting at 1100,
    // the copper begins at 1095, 65 mil clear of the pad, so the remaining conflict is with First.
    UnlinkTrack(Second);
    Second->X1 = MilToUnits(1100);
    InsertTrack(Second);
    // The answers are queued before the command is posted, because the dialogs open one after
    // another while Pump is still running.
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_DRC");
    Script->Click(IDOK);
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Net);
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    // Typed without an extension; the report is expected under OUT.DRC.
    Script->Type(100, (Home / "OUT").string());
    Script->Click(IDOK);
    PostCommand(DrcSetupCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    const std::string Report = (Home / "OUT.DRC").string();
    ASSERT_TRUE(std::filesystem::exists(Report));
    std::ifstream In(Report);
    std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The file is read whole, so the carriage returns stay in the text and the expected lines must
    // include them.
    for (const char* Line : { "\r\nClearance Error \r\n", " Track (1000mil,1000mil  2000mil,1000mil)  Top Layer A\r\n",
             " Track (1100mil,1020mil  2000mil,1020mil)  Top Layer No Net\r\n" })
        EXPECT_NE(Text.find(Line), std::string::npos) << Line << Text;
    EXPECT_TRUE(HasTrackDrcError(First));
    EXPECT_EQ(SessionSettings->OnlineDrc, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string> { "Design Rule Check Finished" });
    ASSERT_EQ(Started.size(), 1u);
    EXPECT_EQ(Started[0], (std::vector<std::string> { "viewer", Report }));
}

// Builds two nets that are each complete in themselves and joins them with one fill. The report
// must name the fill, but must call neither net broken and list no pad. The tracks are laid
// without nets, so the netlist is the source of A and B.
TEST_F(DesignRuleCommandsTest, AFillShortingTwoNetsIsNamedAndBreaksNeither)
{
    // A's track runs from U1-1 to U1-2, B's from U2-1 to U2-2 below it; a fill joins the two tracks.
    const auto Part = [](const char* Designator, double Y) {
        TComponent* C = AddComponent(TComponent {});
        TStringPrim Name;
        Name.Text = Designator;
        Name.Layer = TopOverlayLayer;
        C->DesignatorString = NewString(Name);
        C->DesignatorString->Component = C;
        for (const auto& [Pin, X] : { std::pair { "1", 1000.0 }, std::pair { "2", 2000.0 } }) {
            TPad P;
            P.Designator = Pin;
            P.X = MilToUnits(X), P.Y = MilToUnits(Y);
            P.Layer = MultiLayer;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(60);
            P.HoleSize = MilToUnits(30);
            InsertComponentPad(NewPad(P), C);
        }
    };
    Part("U1", 1000);
    Part("U2", 1400);
    Wire(1000, 1000, 2000, 1000, nullptr);
    Wire(1000, 1400, 2000, 1400, nullptr);
    // Spans Y 990 to 1410 and so covers both tracks, at 1000 and 1400. In X it stays in the
    // middle: the pads reach to 1030 and start again at 1970, 420 mil from either side of the
    // fill.
    TFill F;
    F.Layer = TopLayer;
    F.X1 = MilToUnits(1450), F.Y1 = MilToUnits(990), F.X2 = MilToUnits(1550), F.Y2 = MilToUnits(1410);
    TFill* Short = AddFill(F);
    GetDesignRules()->CheckComponentClearances = 0;
    const std::string Net = (Home / "BOARD.NET").string();
    std::ofstream(Net, std::ios::binary) << "(\nA\nU1-1\nU1-2\n)\n(\nB\nU2-1\nU2-2\n)\n";
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_DRC");
    Script->Click(IDOK);
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Net);
    Script->Click(IDOK);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    Script->Type(100, (Home / "OUT").string());
    Script->Click(IDOK);
    PostCommand(DrcSetupCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    std::ifstream In((Home / "OUT.DRC").string());
    std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The search text stops before the net name, so the test leaves open which of the two nets the
    // fill is given.
    EXPECT_NE(Text.find(" Fill (1450mil,990mil  1550mil,1410mil)  Top Layer "), std::string::npos) << Text;
    EXPECT_EQ(Text.find("Broken"), std::string::npos) << Text;
    EXPECT_EQ(Text.find(" Pad ("), std::string::npos) << Text;
    EXPECT_TRUE(HasPrimitiveDrcError(Short));
}

// Runs every step of the check on a large shared board and compares the report byte for byte after
// its paths are shortened. Without the reference board the test is skipped rather than failed.
TEST_F(DesignRuleCommandsTest, TheSharedRoutedBoardReportMatchesTheGoldenFile)
{
    const std::string Boards = SourcePath("../shared/boards/");
    if (!std::filesystem::exists(Boards + "n200-routed.pcb"))
        GTEST_SKIP() << "the reference boards are missing";
    bool ViewRestored = false;
    const std::uint8_t Loaded = LoadBoardFile(Boards + "n200-routed.pcb", ViewRestored);
    ASSERT_TRUE(Loaded == lr_Loaded || Loaded == lr_Repaired);
    SetEcoLogging(false);
    SetBoardImperialUnits(true);
    TDesignRules* R = GetDesignRules();
    R->TrackClearance = R->PadClearance = R->ViaClearance = MilToUnits(4);
    R->ArcClearance = R->FillClearance = R->TextClearance = MilToUnits(4);
    R->GenerateReportFile = R->GenerateMarkers = 1;
    R->CheckMissingComponents = R->CheckExtraUnnamedPins = R->CheckMissingPins = R->CheckExtraPins = 1;
    R->CheckSplitNets = R->CheckClearances = R->CheckExtraNets = R->CheckExtraComponents = 1;
    R->CheckPatterns = R->CheckComponentClearances = R->SplitNetDetails = R->CheckValues = 1;
    // A fixed clock keeps the time in the report the same from run to run.
    ClockHooks.Now = [] { return std::int64_t(1'798'290'309); };
    const std::string Report = (Home / "n200.DRC").string();
    const TDrcResult Result = RunDesignRuleCheckOn(Boards + "n200-routed.net", Report);
    // The clock is put back before the assertion, which leaves the test on failure and would
    // otherwise keep the fixed time for later tests.
    ClockHooks.Now = nullptr;
    ASSERT_TRUE(Result.ReportWritten);
    std::ifstream In(Report, std::ios::binary);
    std::string Got;
    for (std::string Line; std::getline(In, Line);) {
        // Both prefixes are 11 characters long. What follows is a path that differs between
        // machines, so it is cut to the file name: "PCB File : /a/n200-routed.pcb" becomes "PCB
        // File : n200-routed.pcb".
        if (Line.rfind("PCB File : ", 0) == 0 || Line.rfind("NET File : ", 0) == 0)
            Line = Line.substr(0, 11) + std::filesystem::path(Line.substr(11)).filename().string();
        Got += Line + "\n";
    }
    const std::string Golden = SourcePath("tests/netlist/golden/n200_routed.DRC");
    // With this variable set, the new report replaces the stored one and is then read back, so the
    // comparison in that run says nothing about changes.
    if (std::getenv("KDX_UPDATE_GOLDEN"))
        std::ofstream(Golden, std::ios::binary) << Got;
    std::ifstream G(Golden, std::ios::binary);
    const std::string Want((std::istreambuf_iterator<char>(G)), std::istreambuf_iterator<char>());
    EXPECT_EQ(Got, Want);
}

} // namespace
