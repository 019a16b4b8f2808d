// The do-list dialog over the frame: command buttons insert steps with the values confirmed in
// their dialogs, Edit and a double click change an entry, Delete removes it, Save and Load keep
// the list in a file.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "extrouter/do_list.h"
#include "model/settings_records.h"
#include "platform/message_box.h"
#include "shell/main_frame.h"
#include "ui/extrouter/do_list_dialog.h"
#include "ui/extrouter/shape_router_dialog.h"

#include <fstream>
#include <sstream>

namespace {

// Drives the do-list dialog from the router setup dialog that opens it, and checks the list it
// leaves behind. A test queues the whole conversation first, from SETUP_CCT through TRM_DO to the
// step or file dialogs and back out, and then RunShapeRouterSetup plays it. Values captured by the
// queued lambdas are therefore filled during that call and can be checked only after it. The
// global DoList and the current step values outlive a dialog, so the fixture resets them for each
// test.
constexpr int EditDoFile = 3, LoadButton = 6;
constexpr int RouteButton = 42, QuitButton = 38, CleanButton = 19;

// Reads the names from the list in memory, whereas Shown reads the lines of the open dialog;
// comparing both kinds of result covers the model and the display.
std::vector<std::string> Names()
{
    std::vector<std::string> Out;
    for (const TDoListEntry& E : DoList)
        Out.push_back(E.Name);
    return Out;
}

// Needs the open do-list dialog, so it is called from within a queued step; control 99 is the list
// box.
std::vector<std::string> Shown(HWindow D)
{
    std::vector<std::string> Out;
    for (int I = 0; I < GetDlgItemCount(D, 99); ++I)
        Out.push_back(GetDlgItemString(D, 99, I));
    return Out;
}

class DoListDialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        DoList.clear();
        // A new step's dialog opens with the values last confirmed, so values left by an earlier
        // test would change what this one sees.
        ResetCurrentSteps();
        CurrentDoIndex = 0;
    }
    void TearDown() override
    {
        DoList.clear();
        FrameTest::TearDown();
    }
    // Loads Path in the router setup's do-list dialog, after clicking the buttons of Before, and keeps
    // the list with OK; answers what the message boxes said on the way.
    std::vector<std::string> LoadAndKeep(const std::string& Path, std::initializer_list<int> Before = {})
    {
        std::vector<std::string> Boxes;
        // Boxes are answered here and not by the script, so a load that complains needs no extra
        // steps.
        SetMessageBoxResponder([&](MessageBoxKind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return IDOK;
        });
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_CCT");
        Script->Click(EditDoFile);
        Script->WaitFor("TRM_DO");
        // These clicks come before the load, so a box they raise is the first in the answer.
        for (const int Button : Before)
            Script->Click(Button);
        Script->Click(LoadButton);
        Script->WaitFor("FILE_OPEN");
        Script->Type(100, Path);
        Script->Click(IDOK);
        // The do-list dialog is waited for again because the file dialog has to close before OK
        // can be meant for the list.
        Script->WaitFor("TRM_DO");
        Script->Click(IDOK);
        Script->WaitFor("SETUP_CCT");
        Script->Click(IDCANCEL);
        RunShapeRouterSetup(MainFrame);
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        // The responder refers to the local Boxes, so it must be removed before this method
        // returns.
        SetMessageBoxResponder({});
        return Boxes;
    }
};

TEST_F(DoListDialogTest, ButtonsInsertStepsAndEditChangesTheSelectedEntry)
{
    ASSERT_NE(ShapeRouterDialogHooks.RunDoListDialog, nullptr); // the frame installs the dialog
    // Has to be set before the dialog opens: with 0 here, buttons 57 and 60 are expected to be
    // disabled, while 49 stays enabled.
    GetShapeRouterSetup()->UseHyb10 = 0;
    bool HybOff = false, DfmOn = false;
    std::vector<std::string> AfterInsert, EditShows;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_CCT");
    Script->Click(EditDoFile);
    Script->WaitFor("TRM_DO");
    Script->Do([&](HWindow D) {
        HybOff = !IsWindowEnabled(GetDlgItem(D, 57)) && !IsWindowEnabled(GetDlgItem(D, 60));
        DfmOn = IsWindowEnabled(GetDlgItem(D, 49));
    });
    Script->Click(RouteButton);
    Script->WaitFor("CHANGE_ADROUTE");
    Script->Type(101, "30");
    Script->Click(103);
    Script->Click(IDOK);
    Script->WaitFor("TRM_DO");
    Script->Click(QuitButton); // no line selected after the insertion: quit goes to the end
    Script->Click(CleanButton);
    Script->WaitFor("CHANGE_ADCLEAN");
    Script->Click(IDCANCEL); // adds nothing
    Script->WaitFor("TRM_DO");
    Script->Do([&](HWindow D) {
        AfterInsert = Shown(D);
        // Edit works on the selected line, and the insertions left none selected.
        SetDlgItemCurSel(D, 99, 0);
    });
    Script->Click(4); // Edit the route entry
    Script->WaitFor("CHANGE_ADROUTE");
    Script->Do([&](HWindow D) { EditShows.push_back(GetDlgItemText(D, 101)); });
    Script->Type(101, "12");
    Script->Click(IDOK);
    Script->WaitFor("TRM_DO");
    Script->Do([](HWindow D) {
        SetDlgItemCurSel(D, 99, 0);
        // A double click arrives as a command with the notification code in the high word and the
        // list's id, 99, in the low word. It is posted, not sent, so that this step returns before
        // the edit dialog opens.
        PostMessage(D, WM_COMMAND, (static_cast<WParam>(LBN_DBLCLK) << 16) | 99, 0);
    });
    Script->WaitFor("CHANGE_ADROUTE");
    Script->Do([&](HWindow D) { EditShows.push_back(GetDlgItemText(D, 101)); });
    Script->Type(101, "99");
    Script->Click(IDCANCEL); // the entry stays as it was
    Script->WaitFor("TRM_DO");
    // Selects the first entry again, so that the new route is inserted in front of it and not at
    // the end.
    Script->Do([](HWindow D) { SetDlgItemCurSel(D, 99, 0); });
    Script->Click(RouteButton); // a second route opens with the values last confirmed
    Script->WaitFor("CHANGE_ADROUTE");
    Script->Do([&](HWindow D) { EditShows.push_back(GetDlgItemText(D, 101)); });
    Script->Type(101, "7");
    Script->Click(IDOK);
    Script->WaitFor("TRM_DO");
    // The list now reads route 7, route 12, quit, which puts quit at position 2.
    Script->Do([](HWindow D) { SetDlgItemCurSel(D, 99, 2); });
    Script->Click(5); // Delete the quit entry
    Script->Click(IDOK);
    Script->WaitFor("SETUP_CCT");
    Script->Click(IDCANCEL);
    RunShapeRouterSetup(MainFrame);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);

    EXPECT_TRUE(HybOff);
    EXPECT_TRUE(DfmOn);
    // The cancelled clean step is absent, and quit follows route although it was inserted with no
    // line selected.
    EXPECT_EQ(AfterInsert, (std::vector<std::string> { "route", "quit" }));
    // Cancel of the edit left the entry's values in the current-values record, not the typed 99.
    EXPECT_EQ(EditShows, (std::vector<std::string> { "30", "12", "12" }));
    ASSERT_EQ(Names(), (std::vector<std::string> { "route", "route" }));
    std::ostringstream Script1;
    for (const TDoListEntry& E : DoList)
        WriteEntryDoText(Script1, E);
    // The new route went in front of the selected one.
    EXPECT_EQ(Script1.str(), "route 7 1 -remove\r\nroute 12 1 -remove\r\n");
}

TEST_F(DoListDialogTest, SaveAndLoadKeepTheListInAFile)
{
    // The numbers are command numbers: 32 is route, 29 read_wire and 28 quit, as the saved file
    // and the reloaded list show.
    DoList = { *MakeDoListEntry(32), *MakeDoListEntry(29), *MakeDoListEntry(28) };
    DoList[1].Step->SetText("FileName", "old.w");
    const TDoList Saved = DoList;
    const std::string Path = (Home / "board.KDL").string();
    std::vector<std::string> AfterDelete, AfterLoad;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_CCT");
    Script->Click(EditDoFile);
    Script->WaitFor("TRM_DO");
    Script->Click(7);
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    // Typed without an extension, while Path ends in .KDL: the save has to supply it for the later
    // load to find the file.
    Script->Type(100, (Home / "board").string());
    Script->Click(IDOK);
    Script->WaitFor("TRM_DO");
    // No line is selected by the script; the two deletes take route and read_wire and leave quit,
    // so the load has something to replace.
    Script->Click(5);
    Script->Click(5);
    Script->Do([&](HWindow D) { AfterDelete = Shown(D); });
    Script->Click(LoadButton);
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Path);
    Script->Click(IDOK);
    Script->WaitFor("TRM_DO");
    Script->Do([&](HWindow D) { AfterLoad = Shown(D); });
    Script->Click(IDCANCEL); // what was loaded stays
    Script->WaitFor("SETUP_CCT");
    Script->Click(IDCANCEL);
    RunShapeRouterSetup(MainFrame);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);

    std::ifstream File(Path, std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(File)), {});
    // Fixes the file layout byte by byte: the number of entries, then for each its command number,
    // name, bracketed section and values, with CR LF line ends.
    EXPECT_TRUE(Text.starts_with(
        "3\r\n32\r\nroute\r\n[ADRoute]\r\n25\r\n1\r\n0\r\n29\r\nread_wire\r\n[ADRead_Wire]\r\nold.w\r\n\r\n"))
        << Text;
    EXPECT_EQ(AfterDelete, (std::vector<std::string> { "quit" }));
    EXPECT_EQ(AfterLoad, (std::vector<std::string> { "route", "read_wire", "quit" }));
    // Compares whole entries, so the file name old.w must have survived the round trip and not
    // just the step names.
    EXPECT_EQ(DoList, Saved);
}

TEST_F(DoListDialogTest, AFullListAndADamagedFileChangeNothingAndSaySo)
{
    DoList.assign(MaxDoListEntries, *MakeDoListEntry(28));
    const TDoList Before = DoList;
    {
        // The inner block closes the stream, which writes the text out before the dialog loads it.
        std::ofstream Damaged(Home / "damaged.KDL", std::ios::binary);
        // The file promises two entries, but the first value of the route is a word where a number
        // belongs, and the text ends there.
        Damaged << "2\r\n32\r\nroute\r\n[ADRoute]\r\nmany\r\n";
    }
    // One box comes from inserting quit into a full list, the other from the damaged file.
    EXPECT_EQ(LoadAndKeep((Home / "damaged.KDL").string(), { QuitButton }).size(), 2u);
    EXPECT_EQ(DoList, Before);
}

// A limit far beyond any the router takes is repaired as the list is loaded, and the designer is told.
TEST_F(DoListDialogTest, LoadingAHugeLimitRepairsItAndSaysSo)
{
    const std::string Path = (Home / "huge.KDL").string();
    std::ofstream(Path, std::ios::binary) << "1\r\n24\r\nlimit\r\n[ADLimit]\r\n0\r\n 1.70000000000000E+0038\r\n";
    EXPECT_EQ(LoadAndKeep(Path), (std::vector<std::string> { "Out of Range Data found, See file : " + Path }));
    ASSERT_EQ(DoList.size(), 1u);
    std::ostringstream Do;
    WriteEntryDoText(Do, DoList[0]);
    // The value 1.7E+38 from the file has been brought down to 999990000.
    EXPECT_EQ(Do.str(), "limit via 999990000\r\n");
}

TEST_F(DoListDialogTest, CommandDialogsShowTheStepAndStoreWhatTheyShow)
{
    DoList = { *MakeDoListEntry(33) };
    // More decimals than the field shows: 1.23456 appears as 1.235, and OK stores what is shown,
    // so the step ends up with 1.235.
    DoList[0].Step->Set("Value", 1.23456);
    DoList[0].Step->Set("ViaAtSmd", 9); // beyond its list, as only a file can bring
    std::string Scope, Value, Name;
    int ViaAtSmd = 0;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_CCT");
    Script->Click(EditDoFile);
    Script->WaitFor("TRM_DO");
    Script->Click(4);
    Script->WaitFor("CHANGE_ADRULE");
    Script->Do([&](HWindow D) {
        Scope = GetDlgItemString(D, 101, GetDlgItemCurSel(D, 101));
        Value = GetDlgItemText(D, 104);
        ViaAtSmd = GetDlgItemCurSel(D, 111);
        // Position 2 is the net scope: together with the name typed below it gives "rule net CLK".
        SetDlgItemCurSel(D, 101, 2);
    });
    Script->Type(102, "CLK");
    Script->Click(IDOK);
    Script->WaitFor("TRM_DO");
    Script->Click(IDOK);
    Script->WaitFor("SETUP_CCT");
    Script->Click(IDCANCEL);
    RunShapeRouterSetup(MainFrame);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Scope, "PCB");
    EXPECT_EQ(Value, "1.235");
    // The value 9 matches no line of the list, so nothing is selected, and OK then stores 0.
    EXPECT_EQ(ViaAtSmd, -1);
    ASSERT_EQ(DoList.size(), 1u);
    EXPECT_EQ(DoList[0].Step->Number("ViaAtSmd"), 0);
    EXPECT_NEAR(DoList[0].Step->Number("Value"), 1.235, 1e-9);
    EXPECT_EQ(DoList[0].Step->DoLines(), std::vector<std::string> { "rule net CLK (width 1.235000)" });
}

} // namespace
