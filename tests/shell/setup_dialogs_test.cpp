// The set-up dialogs driven through their controls: each setting after OK, its old value after Cancel,
// and the commands their OK posts.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/area_cursor.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "shell/setup_dialogs.h"
#include "uikit/feedback.h"
#include "uikit/service_routines.h"
#include "view/jump_location_dialog.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Coordinate units in one mil, so 12 * Mil is 120,000 units. A length typed as 0.254mm is 10 mil,
// or 100,000 units.
constexpr TCoord Mil = 10'000;

// The commands the dialogs post, counted in place of their real handlers.
std::map<int, int> Posted;

// Every test works in the same order: queue the answers on Script, run the command that opens the
// dialog, then check the settings. The steps must be queued first, because control returns to the
// test body only once the dialog has closed.
class SetupDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Script = TInputScript::Start();
        // The set-up commands work on a current board. Imperial units make a bare typed number
        // count as mils, and lengths are shown as text such as "5mil".
        Board = OpenBoardWindow("SETUP.PCB");
        SetBoardImperialUnits(true);
        // The map lives at namespace level and outlasts each fixture, so counts from an earlier
        // test would otherwise carry over.
        Posted.clear();
        // One handler serves all four commands and learns from CurrentCommandNumber which one
        // arrived. In the checks below 66 is the clearance check, 203 the rule check, 262 the
        // array placement and 547 the full redraw.
        for (int Command : { 66, 203, 262, 547 })
            SetCommandHandler(Command, [](TMainFrame*) { ++Posted[CurrentCommandNumber()]; });
    }
    void TearDown() override
    {
        // A step left in the queue means that a dialog never opened or closed sooner than the
        // script expected. This has to be asked before Stop takes the script away.
        EXPECT_TRUE(Script->Done()) << "script steps left over";
        TInputScript::Stop(Script);
        FrameTest::TearDown();
    }
    // Runs the command as the menu would, with the script answering its dialog.
    void Run(int Command)
    {
        // Posting only queues the command; the pump delivers it. The dialog then runs inside Pump,
        // fed by the queued script, and is closed again when Run returns.
        PostCommand(Command);
        Pump();
    }
    // Picks the combo's item by keys, as the designer would: Home, then Down Index times.
    void ChooseItem(int Id, int Index)
    {
        // The step runs later, when the dialog is up, so Id and Index are captured by value;
        // references to the parameters would be dead by then.
        Script->Do([Id, Index](HWindow D) {
            HWindow Combo = GetDlgItem(D, Id);
            SetFocus(Combo);
            // Home puts the selection on the first item whatever was selected before, which makes
            // Index zero-based: 2 presses Down twice and ends on the third item.
            TInputScript::Key(Combo, VK_HOME);
            for (int I = 0; I < Index; ++I)
                TInputScript::Key(Combo, VK_DOWN);
        });
    }
    TInputScript* Script = nullptr;
    TBoardWindow* Board = nullptr;
};

TEST_F(SetupDialogTest, ClearancesTakeTypedLengthsAndOfferTheCheckOnlineOnly)
{
    // A pointer to member lets one loop preset, type and check all six clearances, with the
    // control id naming the row in a failure.
    struct TRow {
        int Id;
        TCoord TDesignRules::*Field;
        const char* Typed;
        TCoord Expected;
    };
    // The expected values all differ from each other and from the 5 mil start, so two swapped
    // fields would be noticed. The typed forms cover a bare number, an explicit "mil" and
    // millimetres: 0.254mm / 0.0254 gives 10 mil.
    const std::vector<TRow> Rows = { { 101, &TDesignRules::ArcClearance, "11", 11 * Mil },
        { 102, &TDesignRules::FillClearance, "12mil", 12 * Mil },
        { 103, &TDesignRules::PadClearance, "0.254mm", 10 * Mil },
        { 104, &TDesignRules::TextClearance, "14", 14 * Mil }, { 105, &TDesignRules::TrackClearance, "15", 15 * Mil },
        { 106, &TDesignRules::ViaClearance, "16", 16 * Mil } };
    TDesignRules* Rules = GetDesignRules();
    for (const auto& R : Rows)
        Rules->*R.Field = 5 * Mil;
    SessionSettings->OnlineDrc = 0;

    Script->WaitFor("SETUP_DESIGN_RULES");
    for (const auto& R : Rows)
        Script->Type(R.Id, R.Typed);
    // First pass: everything is typed, then cancelled, and all six rules must still be 5 mil.
    Script->Click(IDCANCEL);
    Run(494);
    for (const auto& R : Rows)
        EXPECT_EQ(Rules->*R.Field, 5 * Mil) << R.Id;

    Script->WaitFor("SETUP_DESIGN_RULES");
    // The reopened dialog must show the stored value and not the "11" typed before Cancel.
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 101), "5mil"); });
    for (const auto& R : Rows)
        Script->Type(R.Id, R.Typed);
    Script->Click(IDOK);
    Run(494);
    for (const auto& R : Rows)
        EXPECT_EQ(Rules->*R.Field, R.Expected) << R.Id;
    EXPECT_EQ(Posted[66], 0) << "no check is offered while online checking is off";

    // With online checking on, OK is followed by the question, although this pass types nothing
    // and the clearances stay as they were.
    SessionSettings->OnlineDrc = 1;
    std::vector<std::string> Asked;
    SetMessageBoxResponder([&Asked](MessageBoxKind, const std::string& Text, const std::string&) {
        // Each question is recorded before it is answered, so the comparison below also fails if a
        // second box comes up.
        Asked.push_back(Text);
        return IDYES;
    });
    Script->WaitFor("SETUP_DESIGN_RULES");
    Script->Click(IDOK);
    Run(494);
    EXPECT_EQ(Asked, std::vector<std::string> { "Do You Want a Clearance Check?" });
    // The count was 0 after the first two passes, so this one post comes from answering Yes.
    EXPECT_EQ(Posted[66], 1);
}

TEST_F(SetupDialogTest, PreferencesWriteEveryControlBackAndCancelKeepsThem)
{
    TSessionSettings& S = *SessionSettings;
    // Check boxes whose state goes straight into a 0 or 1 field. Boxes 110, 118, 122 and 129 are
    // left out because their settings are stored elsewhere, inverted or with a side effect, and
    // are checked one by one further down.
    const std::vector<std::pair<int, std::uint8_t TSessionSettings::*>> Checks = { { 107, &TSessionSettings::AutoPan },
        { 108, &TSessionSettings::AutoVia }, { 109, &TSessionSettings::QuestionDelete },
        { 112, &TSessionSettings::SnapToCentre }, { 114, &TSessionSettings::LockCursor },
        { 115, &TSessionSettings::QuestionDrag }, { 116, &TSessionSettings::DotGrid },
        { 117, &TSessionSettings::SaveDefaults }, { 119, &TSessionSettings::CleanRedraw },
        { 120, &TSessionSettings::DynamicReconnect }, { 121, &TSessionSettings::LoopRemoval },
        { 123, &TSessionSettings::QuestionGlobalChange }, { 124, &TSessionSettings::TabPopsDialog },
        { 125, &TSessionSettings::DuplicateDesignatorsAllowed }, { 126, &TSessionSettings::RedrawCurrentLayerOnToggle },
        { 127, &TSessionSettings::MultiLayerInCurrentColor }, { 130, &TSessionSettings::NearestComponent },
        { 131, &TSessionSettings::DisplaySpecialStrings }, { 133, &TSessionSettings::RemoveDuplicatesOnOutput } };
    // All start at 0, so a single click on each box must turn its field to 1.
    for (const auto& [Id, Field] : Checks)
        S.*Field = 0;
    S.OnlineDrc = 0;
    // The marker layer starts hidden so that the check after OK can tell that switching online
    // checks on made it visible.
    SetLayerVisible(DrcErrorSlot, false);
    SetEcoLogging(false);
    // This flag and DeselectBeforeSelecting are the opposite of what their boxes say: true and 1
    // leave Select Hidden and Extend Selection unchecked. A click that checks the box therefore
    // has to clear the setting.
    SkipHiddenPrimitives = true;
    S.DeselectBeforeSelecting = 1;
    S.DragTracksMode = 0;
    SetBoardCursorShape(1);
    S.AutoBackupMinutes = 5;
    S.AutoBackupFiles = 3;
    S.RotationStep = 90;
    S.CsvEditorName = "calc";
    S.TextReportEditorName = "edit";
    // Queues the same edits for both passes. Clicks toggle, so the second pass gives the expected
    // result only if Cancel kept nothing: a box already switched on by the first pass would be
    // switched off again.
    auto ChangeEverything = [&] {
        Script->WaitFor("SETUP_OPTIONS");
        for (const auto& [Id, Field] : Checks)
            Script->Click(Id);
        for (int Id : { 110, 118, 122, 129 })
            Script->Click(Id);
        // Item 2 of this combo is stored as drag mode 2. Item 1 of the next one is stored as
        // cursor shape 3, because the cursor list has an order of its own.
        ChooseItem(128, 2);
        ChooseItem(132, 1);
        Script->Type(201, "15");
        // Above the limit on purpose: 25 backup files are stored as 10, while the 15 minutes typed
        // before it are kept as they are.
        Script->Type(202, "25");
        Script->Type(203, "22.5");
        Script->Type(204, "LOG.ECO");
        Script->Type(205, "sheet");
        Script->Type(206, "view");
    };

    ChangeEverything();
    Script->Click(IDCANCEL);
    Run(498);
    // Cancel is checked on one setting of several kinds: number, combo, inverted flag, text and
    // plain check boxes.
    EXPECT_EQ(S.AutoBackupFiles, 3);
    EXPECT_EQ(S.DragTracksMode, 0);
    EXPECT_EQ(GetBoardCursorShape(), 1);
    EXPECT_TRUE(SkipHiddenPrimitives);
    EXPECT_EQ(S.CsvEditorName, "calc");
    for (const auto& [Id, Field] : Checks)
        EXPECT_EQ(S.*Field, 0) << Id;

    ChangeEverything();
    Script->Click(IDOK);
    Run(498);
    for (const auto& [Id, Field] : Checks)
        EXPECT_EQ(S.*Field, 1) << Id;
    EXPECT_EQ(S.OnlineDrc, 1);
    EXPECT_TRUE(IsLayerVisible(DrcErrorSlot)) << "switching online checks on shows their markers";
    EXPECT_TRUE(IsEcoLogging());
    EXPECT_FALSE(SkipHiddenPrimitives) << "Select Hidden checked";
    EXPECT_EQ(S.DeselectBeforeSelecting, 0) << "Extend Selection checked";
    EXPECT_EQ(S.DragTracksMode, 2);
    EXPECT_EQ(GetBoardCursorShape(), 3) << "the second cursor item is the 45 degree cross";
    EXPECT_EQ(S.AutoBackupMinutes, 15);
    EXPECT_EQ(S.AutoBackupFiles, 10) << "at most ten backup files";
    EXPECT_DOUBLE_EQ(S.RotationStep, 22.5);
    EXPECT_EQ(GetEcoFileName(), "LOG.ECO");
    EXPECT_EQ(S.CsvEditorName, "sheet");
    EXPECT_EQ(S.TextReportEditorName, "view");
    // The count runs over both passes, so it also shows that the cancelled one posted no redraw.
    EXPECT_EQ(Posted[547], 1) << "dots for grids changed: one full redraw";
}

TEST_F(SetupDialogTest, PreferencesShowTheCursorShapesInTheirOwnOrder)
{
    // Pairs of stored shape and combo item. Shapes 2 and 3 swap places in the list, and 7, which
    // has no item of its own, shows as the last item.
    for (auto [Shape, Item] : std::vector<std::pair<int, int>> { { 1, 0 }, { 3, 1 }, { 2, 2 }, { 7, 2 } }) {
        SetBoardCursorShape(static_cast<std::uint8_t>(Shape));
        Script->WaitFor("SETUP_OPTIONS");
        // The init-capture makes a copy of Item, since a structured binding cannot be captured by
        // its plain name before C++20. The step also needs its own copy because it runs later.
        Script->Do([Item = Item](HWindow D) { EXPECT_EQ(GetDlgItemCurSel(D, 132), Item); });
        Script->Click(IDOK);
        Run(498);
    }
    // The total over all four rounds: OK on an untouched dialog posts no redraw, whichever shape
    // is set.
    EXPECT_EQ(Posted[547], 0) << "nothing that shows changed";
}

TEST_F(SetupDialogTest, DisplayOptionsRedrawOnlyWhenSomethingShownChanged)
{
    TSessionSettings& S = *SessionSettings;
    // Six kinds are final and polygons alone are draft, so a single radio button, 1601, is enough
    // to make a visible change later.
    S.ArcDisplayMode = S.FillDisplayMode = S.PadDisplayMode = S.StringDisplayMode = S.TrackDisplayMode
        = S.ViaDisplayMode = dm_Final;
    S.PolygonDisplayMode = dm_Draft;
    S.DraftTrackThreshold = 2 * Mil;
    S.TextAsRectangleThreshold = 4;
    S.ShowPadNets = S.ShowPadNames = 0;

    Script->WaitFor("SETUP_DISPLAY");
    // In these groups the last digit of the id picks the mode: 1 final, 2 draft, 3 hidden. So 1602
    // is the polygons' draft button, and 801 to 803 are the group that sets every kind at once.
    Script->Do([](HWindow D) {
        EXPECT_EQ(IsDlgButtonChecked(D, 1602), BST_CHECKED);
        for (int Id : { 801, 802, 803 })
            EXPECT_EQ(IsDlgButtonChecked(D, Id), BST_UNCHECKED) << "the All group starts unchecked";
    });
    // OK without an edit writes the same values back, which must not cost a redraw.
    Script->Click(IDOK);
    Run(496);
    EXPECT_EQ(Posted[547], 0);

    Script->WaitFor("SETUP_DISPLAY");
    Script->Click(1601);
    Script->Click(IDOK);
    Run(496);
    EXPECT_EQ(S.PolygonDisplayMode, dm_Final);
    EXPECT_EQ(Posted[547], 1);

    Script->WaitFor("SETUP_DISPLAY");
    // The All group has to be clicked before the single kind. 803 hides everything and 102 then
    // turns arcs back to draft; in the other order 803 would hide the arcs too.
    Script->Click(803);
    Script->Click(102);
    Script->Type(222, "7");
    Script->Type(223, "9");
    Script->Click(701);
    Script->Click(702);
    // Only the button differs from the next pass, so the untouched track mode and threshold are
    // due to Cancel.
    Script->Click(IDCANCEL);
    Run(496);
    EXPECT_EQ(S.TrackDisplayMode, dm_Final);
    EXPECT_EQ(S.DraftTrackThreshold, 2 * Mil);

    Script->WaitFor("SETUP_DISPLAY");
    Script->Click(803);
    Script->Click(102);
    Script->Type(222, "7");
    Script->Type(223, "9");
    Script->Click(701);
    Script->Click(702);
    Script->Click(IDOK);
    Run(496);
    // The arc mode differs from the other six, which shows that the later click on 102 won over
    // the All button.
    EXPECT_EQ(S.ArcDisplayMode, dm_Draft);
    for (TDisplayMode M : { S.FillDisplayMode, S.PadDisplayMode, S.StringDisplayMode, S.TrackDisplayMode,
             S.ViaDisplayMode, S.PolygonDisplayMode })
        EXPECT_EQ(M, dm_Hidden);
    // The first threshold is a length, so "7" becomes 70,000 units. The second is a plain number
    // and is stored as 9.
    EXPECT_EQ(S.DraftTrackThreshold, 7 * Mil);
    EXPECT_EQ(S.TextAsRectangleThreshold, 9);
    EXPECT_EQ(S.ShowPadNets, 1);
    EXPECT_EQ(S.ShowPadNames, 1);
    // Posted counts on through the test: 0 after the unchanged OK, 1 after the polygon change,
    // still 1 after Cancel and 2 now, so the many changes of the last pass together cost one
    // redraw.
    EXPECT_EQ(Posted[547], 2);
}

TEST_F(SetupDialogTest, BoardInformationCountsTheBoard)
{
    // A total of zero must give 0% and not divide by zero. The percentage is padded to five
    // characters, hence the blank before 0.00; 100.00 needs six and makes the text longer.
    EXPECT_EQ(RoutedConnectionsText(0, 0), "0/0 ( 0.00%)");
    EXPECT_EQ(RoutedConnectionsText(1, 3), "1/3 (33.33%)");
    EXPECT_EQ(RoutedConnectionsText(4, 4), "4/4 (100.00%)");

    std::map<int, std::string> Shown;
    auto Capture = [&] {
        Script->WaitFor("INFO_BOARD");
        // The texts are copied while the dialog is still open, because its controls are gone once
        // Run returns. Shown is filled by reference and overwritten by each capture.
        Script->Do([&Shown](HWindow D) {
            for (int Id = 101; Id <= 115; ++Id)
                Shown[Id] = GetDlgItemText(D, Id);
        });
        Script->Click(IDOK);
        Run(141);
    };
    // The first capture sees the empty board and gives the baseline for the counts after the
    // primitives are added.
    Capture();
    EXPECT_EQ(Shown[114], "0/0 ( 0.00%)");
    EXPECT_EQ(Shown[108], "0");

    TTrack T;
    T.Layer = 1;
    T.X1 = 1000 * Mil;
    T.Y1 = 1000 * Mil;
    T.X2 = 1500 * Mil;
    T.Y2 = 1000 * Mil;
    T.Width = 10 * Mil;
    SetTrackDrcError(AddTrack(T));
    // Start and end are made the same point, and the layer is changed to match list 17, into which
    // the track is put directly. The track count must still be 1 afterwards.
    TTrack Dot = T;
    Dot.Layer = 17;
    Dot.X2 = Dot.X1;
    AddTrackToList(Dot, CurrentBoard->TrackLists[17]);
    TVia V;
    V.Layer = MultiLayer;
    V.X = 1200 * Mil;
    V.Y = 1300 * Mil;
    // The via has no counterpart among the tracks, so the hole count of 1 can come only from it.
    V.Diameter = 50 * Mil;
    AddVia(V);
    Capture();
    EXPECT_EQ(Shown[108], "1") << "a track of no length is not counted";
    EXPECT_EQ(Shown[112], "1");
    EXPECT_EQ(Shown[110], "1") << "every via is a hole";
    EXPECT_EQ(Shown[115], "1");
    EXPECT_FALSE(Shown[103].empty());
    EXPECT_NE(Shown[103].find("mil"), std::string::npos) << "lengths in the board's unit";
}

TEST_F(SetupDialogTest, ArrayPlacementWritesBackAndPlaces)
{
    TSessionSettings& S = *SessionSettings;
    S.ArrayCount = 2;
    S.ArrayTextIncrement = "1";
    S.ArrayXSpacing = 100 * Mil;
    S.ArrayXSpacingImperial = 1;
    S.ArrayYSpacing = 0;
    S.ArrayYSpacingImperial = 1;
    S.ArrayAngle = 45;
    S.ArrayRotateItems = 0;
    S.ArrayCircular = 0;
    // Types the same entries each time and differs only in the closing button. Run is part of the
    // helper, so the settings can be checked as soon as it returns.
    auto Fill = [&](int Button) {
        Script->WaitFor("SETUP_REPEAT");
        Script->Type(101, "8");
        // Twelve lower-case letters, two more than are kept, so that both the upper-casing and the
        // cut to "ABCDEFGHIJ" show.
        Script->Type(102, "abcdefghijkl");
        // 2.54mm is 100 mil, the same length the setting starts with. What shows that the field
        // was written is the unit flag, which goes from 1 to 0.
        Script->Type(103, "2.54mm");
        Script->Type(104, "50");
        Script->Type(108, "30");
        Script->Click(112);
        Script->Click(109);
        Script->Click(Button);
        Run(505);
    };
    Fill(IDCANCEL);
    EXPECT_EQ(S.ArrayCount, 2);
    EXPECT_EQ(S.ArrayTextIncrement, "1");
    EXPECT_EQ(Posted[262], 0);
    Fill(IDOK);
    EXPECT_EQ(S.ArrayCount, 8);
    EXPECT_EQ(S.ArrayTextIncrement, "ABCDEFGHIJ") << "upper case, ten characters kept";
    // The tolerance of one unit, a ten-thousandth of a mil, leaves room for rounding when
    // millimetres are converted.
    EXPECT_NEAR(S.ArrayXSpacing, 100 * Mil, 1);
    EXPECT_EQ(S.ArrayXSpacingImperial, 0) << "typed in millimetres";
    // A bare "50" takes the board's unit, so it is read as 50 mil and the flag stays 1.
    EXPECT_NEAR(S.ArrayYSpacing, 50 * Mil, 1);
    EXPECT_EQ(S.ArrayYSpacingImperial, 1);
    EXPECT_DOUBLE_EQ(S.ArrayAngle, 30);
    EXPECT_EQ(S.ArrayRotateItems, 1);
    EXPECT_EQ(S.ArrayCircular, 1);
    EXPECT_EQ(Posted[262], 1);
}

TEST_F(SetupDialogTest, DirectoriesKeepLongPathsWhole)
{
    TSessionSettings& S = *SessionSettings;
    // All four start alike and end different, so a directory stored in the wrong field would be
    // noticed.
    S.PcbDirectory = S.LibraryDirectory = S.NetlistDirectory = S.ReportDirectory = "/old";
    const std::string Long = "/home/designer/projects/controller-board/revision-c/layout/x";
    // The test rests on this length. ASSERT stops it here if the literal is ever edited, since a
    // shorter path would no longer show a cut.
    ASSERT_EQ(Long.size(), 60u);
    auto Fill = [&](int Button) {
        Script->WaitFor("SETUP_DIRECTORIES");
        Script->Type(101, Long);
        Script->Type(102, "/lib");
        Script->Type(103, "/net");
        Script->Type(104, "/rep");
        Script->Click(Button);
        Run(495);
    };
    Fill(IDCANCEL);
    EXPECT_EQ(S.PcbDirectory, "/old");
    Fill(IDOK);
    EXPECT_EQ(S.PcbDirectory, Long);
    EXPECT_EQ(S.LibraryDirectory, "/lib");
    EXPECT_EQ(S.NetlistDirectory, "/net");
    EXPECT_EQ(S.ReportDirectory, "/rep");
}

// A path of 150 characters, longer than any of the old fields.
std::string LongPath(const std::string& Leaf)
{
    // 23 characters to begin with; the loop adds five at a time until there is room for no more
    // than the slash and the leaf.
    std::string Path = "/home/designer/projects";
    while (Path.size() + Leaf.size() + 1 < 150)
        Path += "/deep";
    // Cuts off what the last "/deep" added too much. For "LOG.ECO" the loop stops at 143, this
    // trims to 142, and the slash with seven letters brings the result to exactly 150.
    Path.resize(150 - Leaf.size() - 1, 'x');
    return Path + "/" + Leaf;
}

// No path is cut: the ECO log name and the report programs are shown and stored whole, as are the
// default directories.
TEST_F(SetupDialogTest, LongPathsAreShownAndStoredWhole)
{
    TSessionSettings& S = *SessionSettings;
    const std::string Eco = LongPath("LOG.ECO"), Csv = LongPath("sheet"), Text = LongPath("view");
    ASSERT_EQ(Eco.size(), 150u);
    Script->WaitFor("SETUP_OPTIONS");
    Script->Type(204, Eco);
    Script->Type(205, Csv);
    Script->Type(206, Text);
    Script->Click(IDOK);
    Run(498);
    EXPECT_EQ(GetEcoFileName(), Eco);
    EXPECT_EQ(S.CsvEditorName, Csv);
    EXPECT_EQ(S.TextReportEditorName, Text);
    // Storing and showing are separate paths through the dialog, so it is opened a second time to
    // read the text back, then cancelled to leave the setting alone.
    std::string Shown;
    Script->WaitFor("SETUP_OPTIONS");
    Script->Do([&](HWindow D) { Shown = GetDlgItemText(D, 204); });
    Script->Click(IDCANCEL);
    Run(498);
    EXPECT_EQ(Shown, Eco);

    // The directory fields get the same round trip: typed, stored, then read back from a reopened
    // dialog.
    const std::string Pcb = LongPath("boards"), Lib = LongPath("libraries");
    Script->WaitFor("SETUP_DIRECTORIES");
    Script->Type(101, Pcb);
    Script->Type(102, Lib);
    Script->Click(IDOK);
    Run(495);
    EXPECT_EQ(S.PcbDirectory, Pcb);
    EXPECT_EQ(S.LibraryDirectory, Lib);
    Script->WaitFor("SETUP_DIRECTORIES");
    Script->Do([&](HWindow D) { Shown = GetDlgItemText(D, 101); });
    Script->Click(IDCANCEL);
    Run(495);
    EXPECT_EQ(Shown, Pcb);
}

TEST_F(SetupDialogTest, RuleCheckOptionsFlipEverySwitchAndRunTheCheck)
{
    // The table pairs each check box with its own field and follows neither the order of the ids
    // nor any rule between id and field, so both halves of a row must be edited together.
    const std::vector<std::pair<int, std::uint8_t TDesignRules::*>> Switches
        = { { 301, &TDesignRules::GenerateReportFile }, { 302, &TDesignRules::GenerateMarkers },
              { 101, &TDesignRules::CheckMissingComponents }, { 104, &TDesignRules::CheckExtraUnnamedPins },
              { 102, &TDesignRules::CheckMissingPins }, { 103, &TDesignRules::CheckExtraPins },
              { 107, &TDesignRules::CheckSplitNets }, { 108, &TDesignRules::CheckClearances },
              { 105, &TDesignRules::CheckExtraNets }, { 106, &TDesignRules::CheckExtraComponents },
              { 109, &TDesignRules::CheckPatterns }, { 111, &TDesignRules::CheckComponentClearances },
              { 112, &TDesignRules::SplitNetDetails }, { 110, &TDesignRules::CheckValues } };
    TDesignRules* Rules = GetDesignRules();
    // Alternating 0 and 1 tests both directions in one pass: 301 starts at 0 and must end at 1,
    // 302 starts at 1 and must end at 0.
    for (std::size_t I = 0; I < Switches.size(); ++I)
        Rules->*Switches[I].second = I % 2;
    // Clicks every switch once. Because Cancel leaves the rules as they were, the second call
    // starts from the same pattern and one flip is all OK should show.
    auto Flip = [&](int Button) {
        Script->WaitFor("SETUP_DRC");
        for (const auto& [Id, Field] : Switches)
            Script->Click(Id);
        Script->Click(Button);
        Run(491);
    };
    Flip(IDCANCEL);
    for (std::size_t I = 0; I < Switches.size(); ++I)
        EXPECT_EQ(Rules->*Switches[I].second, I % 2) << Switches[I].first;
    EXPECT_EQ(Posted[203], 0);
    Flip(IDOK);
    // 1 - I % 2 is the opposite of the starting pattern. A switch that was ignored, or wired to a
    // neighbour of the same row parity twice, would break it.
    for (std::size_t I = 0; I < Switches.size(); ++I)
        EXPECT_EQ(Rules->*Switches[I].second, 1 - I % 2) << Switches[I].first;
    EXPECT_EQ(Posted[203], 1);
}

TEST_F(SetupDialogTest, ComponentTextDefaultsChangeOnlyTheOneEdited)
{
    TSessionSettings& S = *SessionSettings;
    TComponentTextDefaults Start;
    Start.HorizontalAlignment = 0;
    Start.VerticalAlignment = 0;
    Start.TextHeight = 60 * Mil;
    Start.TextVertical = 0;
    Start.TextOnCopper = 0;
    Start.TextShown = 1;
    Start.TextFont = 1;
    // Both sets start as the same copy, so any later difference tells which of the two was edited.
    S.CommentDefaults = S.DesignatorDefaults = Start;
    // Commands 492 and 493 open the same dialog template, the first for the comment defaults and
    // the second for the designator defaults. The edits change all seven fields away from Start.
    auto Edit = [&](int Command, int Button) {
        Script->WaitFor("SETUP_COMP_TEXT");
        Script->Click(123);
        Script->Click(132);
        Script->Type(151, "80");
        ChooseItem(161, 2);
        Script->Click(141);
        Script->Click(101);
        Script->Click(112);
        Script->Click(Button);
        Run(Command);
    };
    Edit(492, IDCANCEL);
    Edit(493, IDCANCEL);
    EXPECT_EQ(S.CommentDefaults, Start);
    EXPECT_EQ(S.DesignatorDefaults, Start);

    Edit(493, IDOK);
    // The comment defaults must not move when the designator dialog is confirmed, though both use
    // the same controls.
    EXPECT_EQ(S.CommentDefaults, Start);
    const TComponentTextDefaults& D = S.DesignatorDefaults;
    EXPECT_EQ(D.HorizontalAlignment, 2);
    EXPECT_EQ(D.VerticalAlignment, 1);
    EXPECT_EQ(D.TextHeight, 80 * Mil);
    // Fonts are numbered from 1 while combo items count from 0, so item 2 is stored as font 3.
    EXPECT_EQ(D.TextFont, 3);
    EXPECT_EQ(D.TextShown, 0);
    EXPECT_EQ(D.TextOnCopper, 1);
    EXPECT_EQ(D.TextVertical, 1);
}

TEST_F(SetupDialogTest, JumpLocationAnswersTheEditedPointOnlyAfterOk)
{
    // The function is called directly, without a posted command. It takes both coordinates by
    // reference, shows them as the starting texts and may change them only when it answers true.
    TCoord X = 100 * Mil, Y = 200 * Mil;
    Script->WaitFor("JUMP_LOCATION");
    Script->Do([](HWindow D) { EXPECT_EQ(GetDlgItemText(D, 102), "200mil"); });
    Script->Type(101, "300");
    Script->Click(IDCANCEL);
    EXPECT_FALSE(RunJumpLocation(X, Y));
    EXPECT_EQ(X, 100 * Mil);

    Script->WaitFor("JUMP_LOCATION");
    Script->Type(101, "300");
    // 150,000 mil would be 1,500,000,000 units. The result stops at 999,990,000, which is 99,999
    // mil.
    Script->Type(102, "150000");
    Script->Click(IDOK);
    EXPECT_TRUE(RunJumpLocation(X, Y));
    EXPECT_EQ(X, 300 * Mil);
    EXPECT_EQ(Y, 999'990'000) << "clamped to the board";
}

// Jump > New Location asks for both coordinates in the one dialog, relative to the origin.
TEST_F(SetupDialogTest, JumpNewLocationAsksInTheLocationDialog)
{
    // The view centre lies 200 mil from the origin in both directions, so 200mil in each field
    // shows that the origin is subtracted: 300 - 100 and 250 - 50.
    SetBoardOrigin(100 * Mil, 50 * Mil);
    SetBoardViewCenterX(300 * Mil);
    SetBoardViewCenterY(250 * Mil);
    Script->WaitFor("JUMP_LOCATION");
    Script->Do([](HWindow D) {
        EXPECT_EQ(GetDlgItemText(D, 101), "200mil");
        EXPECT_EQ(GetDlgItemText(D, 102), "200mil");
    });
    // On the way back the origin is added again: 1000 + 100 gives 1100 mil across and 400 + 50
    // gives 450 mil up.
    Script->Type(101, "1000");
    Script->Type(102, "400");
    Script->Click(IDOK);
    Run(154);
    // The cursor lands on the screen pixel nearest the point.
    const double Pixel = 1 / GetBoardZoom() + 1;
    EXPECT_NEAR(GetBoardViewCenterX(), 1100 * Mil, Pixel);
    EXPECT_NEAR(GetBoardViewCenterY(), 450 * Mil, Pixel);
}

// Without nets Jump Net says so in its stop box, without a beep before it.
TEST_F(SetupDialogTest, JumpNetWithoutNetsSaysSoWithoutABeep)
{
    std::vector<std::string> Shown;
    SetMessageBoxResponder([&](MessageBoxKind, const std::string& Text, const std::string&) {
        Shown.push_back(Text);
        return IDOK;
    });
    // The count is read just before the command, so beeps from the start-up cannot disturb the
    // comparison. No script step is queued, because this command brings up only a message box.
    const int Beeps = GetBeepCount();
    Run(155);
    EXPECT_EQ(Shown, std::vector<std::string> { "No Nets Loaded" });
    EXPECT_EQ(GetBeepCount(), Beeps);
}

} // namespace
