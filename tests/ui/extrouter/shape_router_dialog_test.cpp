// The router's set-up dialog over the frame: clicks and typing reach the record on OK only, OK alone
// changes nothing, and "Edit Do File" stores the command sets and the executable before the do list opens.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "shell/main_frame.h"
#include "ui/extrouter/shape_router_dialog.h"

namespace {

// Board units to one mil: typing "250mil" has to store 250 * 10'000 = 2'500'000.
constexpr TCoord Mil = 10'000;

// Every field of the record that the dialog shows, for comparing whole records.
std::vector<double> Shown(const TShapeRouterSetup& S)
{
    // Turning the fields into numbers lets a whole record be compared at once. The place in this
    // list is the "field" number a failure prints. A field added to the dialog has to be added
    // here too, or its changes go unnoticed.
    return { double(S.PinSetback), double(S.SlantSetback), double(S.BendSetback), double(S.TJunctionSetback),
        double(S.PinSetbackOn), double(S.SlantSetbackOn), double(S.BendSetbackOn), double(S.TJunctionSetbackOn),
        double(S.BusPass), double(S.BusDiagonal), double(S.QuitWhenDone), S.WireGrid, S.ViaGrid, double(S.SeedVias),
        double(S.RemoveConflicts), double(S.UseDoFile), double(S.ReorderNets), double(S.LockPreRoutes),
        double(S.SeedViaDistance), double(S.RoutePasses), double(S.CleanPasses), double(S.FilterPasses),
        double(S.CriticPass), double(S.MiterPass), double(S.RecornerPass), double(S.FanoutPass),
        double(S.FanoutPowerPins), double(S.FanoutSignalPins), double(S.FanoutIn), double(S.FanoutOut),
        double(S.FanoutShareVias), double(S.FanoutSharePads), double(S.FanoutPasses), double(S.ForceVias),
        double(S.SpreadPass), double(S.SortMethod), double(S.SortDirection), double(S.UseAdv10), double(S.UseDfm10),
        double(S.UseHyb10), double(S.RouterProgram), double(S.MinimizePins) };
}

TShapeRouterSetup SeenByDoList;
int DoListRuns = 0;

class ShapeRouterDialogTest : public FrameTest {
protected:
    void TearDown() override
    {
        // The hooks are global, and one left behind would keep the do-list button working in later
        // tests.
        ShapeRouterDialogHooks = {};
        FrameTest::TearDown();
    }
};

TEST_F(ShapeRouterDialogTest, OkStoresWhatWasClickedAndTypedIntoTheDefaultRecord)
{
    // With no board open, the dialog works on the default record.
    ASSERT_EQ(CurrentBoard, nullptr);
    // Starts as a copy of the present record with just the wanted changes made to it, so the final
    // comparison also catches a field that changed without being touched.
    TShapeRouterSetup Expected = *GetShapeRouterSetup();
    Expected.CriticPass = 1;
    Expected.BusPass = 0;
    Expected.RoutePasses = 30;
    Expected.PinSetback = 250 * Mil;
    Expected.WireGrid = 5 * Mil;
    Expected.SortMethod = 2;
    Expected.SortDirection = 1;
    Expected.RouterProgram = 2;
    std::string ShownSetback, ShownProgram;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_CCT");
    // Runs while the dialog is open and before the clicks below, so it reads what the dialog shows
    // at its opening.
    Script->Do([&](HWindow D) {
        ShownSetback = GetDlgItemText(D, 401);
        ShownProgram = GetDlgItemString(D, 120, GetDlgItemCurSel(D, 120));
    });
    // The boxes turn over at a click: 209 sets CriticPass to 1, and 205 clears BusPass.
    Script->Click(209);
    Script->Click(205);
    Script->Type(409, "30");
    Script->Type(401, "250mil");
    Script->Type(406, "5mil");
    Script->Type(412, "many"); // unreadable: the field keeps its value
    // These two clicks account for SortMethod 2 and SortDirection 1 in the expected record.
    Script->Click(303);
    Script->Click(306);
    // The message selects the line without telling the dialog, so the choice has to be read from
    // the list itself. The line's index is the stored RouterProgram.
    Script->Do([](HWindow D) { SendDlgItemMessage(D, 120, CB_SETCURSEL, 2); });
    Script->Click(IDOK);
    EXPECT_TRUE(RunShapeRouterSetup(MainFrame));
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(ShownSetback, "1000mil");
    EXPECT_EQ(ShownProgram, "spDOS");
    EXPECT_EQ(Shown(*GetShapeRouterSetup()), Shown(Expected));
}

TEST_F(ShapeRouterDialogTest, OkAloneAndCancelLeaveTheBoardsRecordAsItWas)
{
    PostCommand(110); // File > New
    Pump();
    ASSERT_NE(CurrentBoard, nullptr);
    TShapeRouterSetup& R = *GetShapeRouterSetup();
    // The new board brings its own record. If this were the default one, the test would not be
    // about the board at all.
    ASSERT_NE(&R, DefaultShapeRouterSetup);
    R.WireGrid = 12.5 * Mil;
    // 3937 units are 0.3937 mil, or about 0.01 mm, and so an uneven figure in mils. If OK stored a
    // rounded text again, the value would drift and miss the 1e-6 allowed below.
    R.ViaGrid = 3937.0;
    R.SortMethod = 3;
    R.SortDirection = 1;
    R.FanoutPasses = 7;
    R.SeedViaDistance = 333 * Mil;
    // Mil is a flag inside this loop and hides the constant of the same name.
    for (bool Mil : { true, false }) {
        SetBoardImperialUnits(Mil);
        const std::vector<double> Before = Shown(R);
        // One script serves two runs of the dialog: the first is closed with OK untouched, the
        // second is edited and then cancelled.
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SETUP_CCT");
        Script->Click(IDOK);
        Script->WaitFor("SETUP_CCT");
        Script->Click(209);
        Script->Type(409, "3");
        Script->Click(IDCANCEL);
        // The answer tells OK from Cancel, and the two calls have to come in the order of the
        // script.
        EXPECT_TRUE(RunShapeRouterSetup(MainFrame));
        EXPECT_FALSE(RunShapeRouterSetup(MainFrame));
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        const std::vector<double> After = Shown(R);
        ASSERT_EQ(After.size(), Before.size());
        for (std::size_t I = 0; I < After.size(); ++I)
            EXPECT_NEAR(After[I], Before[I], 1e-6) << "field " << I << (Mil ? " in mil" : " in mm");
    }
}

TEST_F(ShapeRouterDialogTest, EditDoFileStoresTheCommandSetsEvenWhenCancelled)
{
    DoListRuns = 0;
    // Stands in for the do-list dialog. Copying the record here shows what had been stored by the
    // time the list opened.
    ShapeRouterDialogHooks.RunDoListDialog = [](Window*) {
        SeenByDoList = *GetShapeRouterSetup();
        ++DoListRuns;
    };
    TShapeRouterSetup& R = *GetShapeRouterSetup();
    // The clicks turn boxes over, so the starting values are made sure of: ADV10 goes from 1 to 0,
    // Critic from 0 to 1.
    ASSERT_EQ(R.UseAdv10, 1);
    ASSERT_EQ(R.CriticPass, 0);
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_CCT");
    Script->Click(226); // ADV10 off
    Script->Click(209); // Critic on: not one of the stored four
    Script->Do([](HWindow D) { SendDlgItemMessage(D, 120, CB_SETCURSEL, 1); });
    Script->Click(3);
    Script->Click(IDCANCEL);
    EXPECT_FALSE(RunShapeRouterSetup(MainFrame));
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(DoListRuns, 1);
    // Seen from inside the do list, so the values were stored before it opened and not when the
    // dialog closed.
    EXPECT_EQ(SeenByDoList.UseAdv10, 0);
    EXPECT_EQ(SeenByDoList.RouterProgram, 1);
    EXPECT_EQ(R.UseAdv10, 0);
    EXPECT_EQ(R.UseHyb10, 1);
    EXPECT_EQ(R.RouterProgram, 1);
    // Cancel still throws away a change that is not among those stored for the do list.
    EXPECT_EQ(R.CriticPass, 0);

    ShapeRouterDialogHooks = {};
    // Starts as true, so that the check fails if the script step that reads the button does not
    // run.
    bool Enabled = true;
    Script = TInputScript::Start();
    Script->WaitFor("SETUP_CCT");
    Script->Do([&](HWindow D) { Enabled = IsWindowEnabled(GetDlgItem(D, 3)); });
    Script->Click(IDCANCEL);
    RunShapeRouterSetup(MainFrame);
    TInputScript::Stop(Script);
    EXPECT_FALSE(Enabled) << "no do-list dialog to open";
}

} // namespace
