// The Route menu through the frame: each command chooses its scope from what is clicked, routes it as
// one undo step, and the Un-Route and Optimize commands take copper off and rebuild the ratsnest.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "ui/autoroute/route_commands.h"

#include "model/primitive_fields.h"

#include <filesystem>

namespace {

using RouteCommandsTest = RouteFrameTest;

TEST_F(RouteCommandsTest, TheRouteCommandsAreBuilt)
{
    for (int C : { RouteMazeOnlyCommand, OptimizeAllNetsCommand, OptimizeNetCommand, RouteSelectedComponentsCommand,
             RouteAllCommand, RouteOnComponentCommand, RouteConnectionCommand, RouteNetCommand, RoutePadToPadCommand,
             SetupAutoRouteCommand, UnrouteAllCommandNumber, UnrouteSelectedCommandNumber,
             UnrouteComponentCommandNumber, UnrouteConnectionCommandNumber, UnrouteNetCommandNumber }) {
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
        EXPECT_NE(GetCommandHandler(C), nullptr) << C;
    }
}

TEST_F(RouteCommandsTest, RouteAllAsksForTheResultAndTheLogThenSavesTheRoutedBoard)
{
    RunSavingAs(RouteAllCommand, { "RDEMO.PCB", "DEMO.LOG" });
    EXPECT_TRUE(Routed(N1));
    EXPECT_TRUE(Routed(N2));
    EXPECT_TRUE(std::filesystem::exists(Home / "RDEMO.PCB"));
    EXPECT_TRUE(std::filesystem::exists(Home / "DEMO.LOG"));
    EXPECT_EQ(GetBoardTitle(), (Home / "RDEMO.PCB").string());
    EXPECT_EQ(Boxes, std::vector<std::string> { "Auto-Router is Finished" });
    EXPECT_FALSE(IsRouteRunActive());
    EXPECT_TRUE(IsWindowEnabled(View.Window));
}

TEST_F(RouteCommandsTest, ScopedRoutesFollowWhatIsClickedAndUndoOneByOne)
{
    struct TCase {
        int Command;
        std::vector<TSpot> Clicks;
        bool Net1, Net2;
    } const Cases[] = {
        // A click on a pad picks its net.
        { RouteNetCommand, { { 1000, 1000 } }, true, false },
        // Near the ratsnest line of N2.
        { RouteConnectionCommand, { { 1500, 1200 } }, false, true },
        { RouteOnComponentCommand, { { 2000, 1100 } }, true, true },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Command);
        RunPicking(C.Command, C.Clicks);
        EXPECT_EQ(Routed(N1), C.Net1);
        EXPECT_EQ(Routed(N2), C.Net2);
        EXPECT_EQ(TracksOf(N1), C.Net1 ? 1 : 0);
        // What one pick routed is one undo step.
        Undo();
        EXPECT_FALSE(Routed(N1));
        EXPECT_FALSE(Routed(N2));
        EXPECT_EQ(CountTracks(), 0);
    }
    // A connection routed on its own keeps the manual routed-by code.
    RunPicking(RouteConnectionCommand, { { 1500, 1200 } });
    EXPECT_EQ(N2->ConnectionList->RoutedBy, 0);
    // A scoped run writes no log and no result.
    EXPECT_FALSE(std::filesystem::exists(Home / "DEMO.LOG"));
}

// Undo and Redo of a route give back each connection's flags as the run found and left them: a line shown
// before stays shown, and the passes' own marks go with the run.
TEST_F(RouteCommandsTest, UndoAndRedoOfARouteGiveBackTheConnectionsFlags)
{
    N2->ConnectionList->Flags = cf_Shown | cf_MemoryTried;
    for (const int Command : { RouteNetCommand, RouteConnectionCommand }) {
        SCOPED_TRACE(Command);
        const std::uint8_t Before1 = N1->ConnectionList->Flags, Before2 = N2->ConnectionList->Flags;
        RunPicking(Command, { { Command == RouteNetCommand ? 1000.0 : 1500.0, 1000 } });
        ASSERT_TRUE(Routed(N1));
        const std::uint8_t After1 = N1->ConnectionList->Flags;
        Undo();
        EXPECT_EQ(N1->ConnectionList->Flags, Before1);
        EXPECT_EQ(N2->ConnectionList->Flags, Before2);
        PostCommand(98);
        Pump();
        EXPECT_EQ(N1->ConnectionList->Flags, After1);
        Undo();
    }
}

// The maze works on the board shifted onto the routing grid, and the run shifts it back at its end: copper
// the run took off comes back on Undo where it lay, not where the shifted board had it.
TEST_F(RouteCommandsTest, UndoOfAMazeRunPutsTheCopperItTookOffWhereItLay)
{
    RouteByHand(N1);
    TTrack* Laid = nullptr;
    ForEachTrack([&](TTrack* T) { Laid = T; });
    ASSERT_NE(Laid, nullptr);
    const TTrack Before = *Laid;
    GetRouterSetup()->MazePass = 1;
    GetRouterSetup()->RoutingGrid = MilToUnits(25);
    // Stands for a rip-up the maze keeps: N1's copper goes, recorded.
    RoutePassEngines.MazePass = [](bool) {
        std::vector<TTrack*> Going;
        ForEachTrack([&](TTrack* T) {
            if (T->Net && T->Net->Name == "N1")
                Going.push_back(T);
        });
        for (TTrack* T : Going) {
            UnlinkTrack(T);
            RecordDeletion(uo_Track, T);
        }
    };
    RunPicking(RouteNetCommand, { { 1000, 1200 } });
    ASSERT_TRUE(Routed(N2));
    ASSERT_EQ(TracksOf(N1), 0);

    Undo();
    ASSERT_EQ(TracksOf(N1), 1);
    EXPECT_EQ(Laid->X1, Before.X1);
    EXPECT_EQ(Laid->Y1, Before.Y1);
    EXPECT_EQ(Laid->X2, Before.X2);
    EXPECT_EQ(Laid->Y2, Before.Y2);
    EXPECT_FALSE(Routed(N2));
}

TEST_F(RouteCommandsTest, RouteSelectedComponentsRoutesTheirConnectionsAndSelectsThemAgain)
{
    SelectPrimitive(U2);
    PostCommand(RouteSelectedComponentsCommand);
    Pump();
    EXPECT_TRUE(Routed(N1));
    EXPECT_TRUE(Routed(N2));
    EXPECT_TRUE(IsPrimitiveSelected(U2));
    EXPECT_TRUE(IsPrimitiveSelected(Pad(U2, 0)));
    EXPECT_TRUE(IsPrimitiveSelected(U2->DesignatorString));
    EXPECT_FALSE(IsComponentRouteMarked(U2));
    EXPECT_FALSE(IsPrimitiveSelected(U1));
    EXPECT_FALSE(RouteRunState.RouteScopeSelected);
    EXPECT_FALSE(UndoRecording);
}

TEST_F(RouteCommandsTest, PadToPadJoinsPadsOfTwoNetsWithCopperOfNoNet)
{
    RunPicking(RoutePadToPadCommand, { { 1500, 1600 }, { 1000, 2000 }, { 2000, 2000 } });
    ASSERT_EQ(CountTracks(), 1);
    const TTrack* T = nullptr;
    ForEachTrack([&](TTrack* Each) { T = Each; });
    EXPECT_EQ(T->Net, nullptr);
    EXPECT_EQ(T->Y1, MilToUnits(2000));
    EXPECT_EQ(T->X2 - T->X1, MilToUnits(1000));
    EXPECT_FALSE(Routed(N1));
    EXPECT_FALSE(NoNetConflictsAll);
    EXPECT_FALSE(IsPrimitiveSelected(Pad(U1, 2)));
    // The miss beeped and the same prompt came back; the route is one undo step.
    Undo();
    EXPECT_EQ(CountTracks(), 0);
}

TEST_F(RouteCommandsTest, TheMazeRunAloneClearsUndoWithoutAsking)
{
    RunPicking(RouteNetCommand, { { 1000, 1000 } });
    ASSERT_FALSE(IsUndoListEmpty());
    Boxes.clear();
    // The maze alone routes what is clicked; a right click ends the pick at once.
    RunPicking(RouteMazeOnlyCommand, {});
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(RouteCommandsTest, UnrouteCommandsTakeOffWhatIsClicked)
{
    struct TCase {
        int Command;
        std::vector<TSpot> Clicks;
        bool SelectU1;
        bool Net1, Net2; // still routed afterwards
    } const Cases[] = {
        { UnrouteAllCommandNumber, {}, false, false, false },
        { UnrouteNetCommandNumber, { { 2000, 1200 } }, false, true, false },
        // On the track of N1, halfway.
        { UnrouteConnectionCommandNumber, { { 1500, 1000 } }, false, false, true },
        { UnrouteComponentCommandNumber, { { 1000, 1100 } }, false, false, false },
        { UnrouteSelectedCommandNumber, {}, true, false, false },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Command);
        RouteByHand(N1);
        RouteByHand(N2);
        if (C.SelectU1)
            SelectPrimitive(U1);
        if (C.Clicks.empty()) {
            PostCommand(C.Command);
            Pump();
        } else {
            RunPicking(C.Command, C.Clicks);
        }
        EXPECT_EQ(Routed(N1), C.Net1);
        EXPECT_EQ(Routed(N2), C.Net2);
        EXPECT_EQ(TracksOf(N1), C.Net1 ? 1 : 0);
        EXPECT_EQ(TracksOf(N2), C.Net2 ? 1 : 0);
        EXPECT_TRUE(IsBoardModified());
        DeselectPrimitive(U1);
        PostCommand(UnrouteAllCommandNumber);
        Pump();
    }
}

TEST_F(RouteCommandsTest, OptimizeRebuildsTheConnectionsOfTheNamedOrShownNets)
{
    // N1 with a third pad: its connections are rebuilt from the nodes.
    TNet* Net = N1;
    TPad* Third = Pad(U1, 2);
    Third->Net = Net;
    TNode* Node = AddNodeToList(Net->NodeList);
    Node->Component = U1, Node->Pad = Third;
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("ENTER_UCASE_STR");
    Script->Do([](HWindow D) { SetDlgItemText(D, 101, "N1"); });
    Script->Click(IDOK);
    PostCommand(OptimizeNetCommand);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(CountList(Net->ConnectionList), 2);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Optimize N1");

    // All Nets rebuilds only the nets that show a connection.
    TConnection* Gone = N2->ConnectionList;
    UnlinkConnection(Gone);
    FreeConnection(Gone);
    ForEachConnectionInList([](TConnection* C) { SetConnectionFlag(C, cf_Shown, true); }, Net->ConnectionList);
    PostCommand(OptimizeAllNetsCommand);
    Pump();
    EXPECT_EQ(N2->ConnectionList, nullptr);
    EXPECT_EQ(CountList(Net->ConnectionList), 2);
}

} // namespace
