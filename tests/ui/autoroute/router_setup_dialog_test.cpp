// Setup Autorouter through the frame: what is typed and chosen reaches the board's router settings on OK
// only, with the grid kept within its limits, and "Shape Based" leads to the external router's set-up,
// its do list and the list's command dialogs.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "platform/controls.h"
#include "ui/autoroute/route_commands.h"

namespace {

using RouterSetupDialogTest = RouteFrameTest;

// Index counts the list's entries from 0.
void SetCombo(HWindow D, int Id, int Index)
{
    SendDlgItemMessage(D, Id, CB_SETCURSEL, static_cast<WParam>(Index));
}

TEST_F(RouterSetupDialogTest, OkStoresTheSettingsAndCancelKeepsThem)
{
    // A reference to the live settings, so the checks after the dialog read what OK stored.
    TRouterSetup& R = *GetRouterSetup();
    R.MiterCorners = 0;
    std::string ShownGrid, ShownDirection;
    // The script is laid out before the command is posted, because Pump runs the dialog and
    // returns only once the script has closed it.
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_ROUTER");
    // The shown texts are read before the script types over them.
    Script->Do([&](HWindow D) {
        ShownGrid = GetDlgItemText(D, 407);
        ShownDirection = GetDlgItemString(D, 116, GetDlgItemCurSel(D, 116));
        SetCombo(D, 102, 3);
        SetCombo(D, 122, 1);
        SetCombo(D, 121, 2);
    });
    Script->Type(407, "2");
    Script->Type(408, "12");
    Script->Type(302, "7");
    Script->Click(207);
    Script->Click(IDOK);
    PostCommand(SetupAutoRouteCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // The bottom layer is the one layer the fixture sets to vertical.
    EXPECT_EQ(ShownDirection, "Vertical");
    EXPECT_NE(ShownGrid.find("20"), std::string::npos);
    // The typed 2 mil lies below the lower limit and is stored as 5 mil; the router's working step
    // follows the setting.
    EXPECT_DOUBLE_EQ(R.RoutingGrid, MilToUnits(5));
    EXPECT_EQ(RouteGridStep, MilToUnits(5));
    EXPECT_EQ(R.TrackWidth, MilToUnits(12));
    EXPECT_EQ(R.MazePasses, 7);
    EXPECT_EQ(R.MiterCorners, 1);
    EXPECT_EQ(R.LayerDirection[2], ld_NoPreference);
    EXPECT_EQ(R.ViaMode, 1);
    EXPECT_EQ(R.BlindBuriedVias, 1);
    EXPECT_EQ(R.HuggingAfter, 2);

    // A copy, not a second reference, which would compare the settings with themselves.
    const TRouterSetup Before = R;
    Script = TInputScript::Start();
    Script->WaitFor("SETUP_ROUTER");
    Script->Type(407, "150");
    Script->Click(205);
    Script->Click(IDCANCEL);
    PostCommand(SetupAutoRouteCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(R.RoutingGrid, Before.RoutingGrid);
    EXPECT_EQ(R.MazePass, Before.MazePass);
}

TEST_F(RouterSetupDialogTest, ShapeBasedLeadsToTheDoListAndItsCommandDialogs)
{
    // Two of the ids are both 3, but they belong to different dialogs: SETUP_ROUTER and SETUP_CCT.
    constexpr int ShapeBased = 3, EditDoFile = 3, RouteButton = 42;
    const std::int16_t PassesBefore = GetShapeRouterSetup()->RoutePasses;
    // The dialogs nest, so closing one leads back to the one beneath it, and the script waits for
    // that one again before it clicks. SETUP_CCT is closed with OK and SETUP_ROUTER with Cancel:
    // the 31 passes are kept even so.
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_ROUTER");
    Script->Click(ShapeBased);
    Script->WaitFor("SETUP_CCT");
    Script->Type(409, "31");
    Script->Click(EditDoFile);
    Script->WaitFor("TRM_DO");
    Script->Click(RouteButton);
    Script->WaitFor("CHANGE_ADROUTE");
    Script->Click(IDCANCEL);
    Script->WaitFor("TRM_DO");
    Script->Click(IDCANCEL);
    Script->WaitFor("SETUP_CCT");
    Script->Click(IDOK);
    Script->WaitFor("SETUP_ROUTER");
    Script->Click(IDCANCEL);
    PostCommand(SetupAutoRouteCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // Had the setting been 31 from the start, the next check would prove nothing.
    EXPECT_NE(PassesBefore, 31);
    EXPECT_EQ(GetShapeRouterSetup()->RoutePasses, 31);
}

} // namespace
