// The Route menu through the frame: each command chooses its scope from what is clicked, routes it as
// one undo step, and the Un-Route and Optimize commands take copper off and rebuild the ratsnest. Undo
// and Redo of un-routes around a shared via and of a route through the pre-router give the board back
// exactly.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "ui/autoroute/route_commands.h"

#include "model/primitive_fields.h"
#include "model/session_settings.h"
#include "resources/command_ids.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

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

// The route board with a net S of two routed connections that change layer through one via, which the
// first owns (A to B and C to D, each a top track to the via and a bottom track on), and the board as text
// for Undo and Redo to be compared against.
class ExactRouteUndoTest : public RouteFrameTest {
protected:
    void SetUp() override
    {
        RouteFrameTest::SetUp();
        U3 = Part("U3", { { 1000, 2500 }, { 1500, 2800 }, { 2000, 2500 }, { 1500, 2200 } });
        TNet* Net = AddNet();
        Net->Name = "S";
        std::vector<TNode*> Nodes;
        for (int I = 0; I < 4; ++I) {
            TPad* P = Pad(U3, I);
            P->Net = Net;
            TNode* Node = AddNodeToList(Net->NodeList);
            Node->Component = U3, Node->Pad = P;
            Nodes.push_back(Node);
        }
        First = Link(Net, Nodes[0], Nodes[1]);
        Second = Link(Net, Nodes[2], Nodes[3]);
        RouteTrackWidth = MilToUnits(10);
        RouteViaSize = MilToUnits(40);
        const TCoord VX = MilToUnits(1500), VY = MilToUnits(2500);
        for (TConnection* C : { First, Second }) {
            SetCurrentConnection(C);
            if (C == First)
                CreateRouterVia(VX, VY, TopLayer, BottomLayer);
            CreateRouterTrack(C->Node1->Pad->X, C->Node1->Pad->Y, VX, VY, TopLayer);
            CreateRouterTrack(VX, VY, C->Node2->Pad->X, C->Node2->Pad->Y, BottomLayer);
            SetCurrentConnection(nullptr);
            MarkConnectionRouted(C, rp_LineProbe);
        }
        ForEachConnection([this](TConnection* C) {
            Names[C] = C == First ? "first" : C == Second ? "second" : GetConnectionNet(C)->Name;
        });
        InvalidateRect(View.Window, nullptr, true);
        Pump();
    }
    static TConnection* Link(TNet* Net, TNode* A, TNode* B)
    {
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = A, C->Node2 = B;
        C->Flags = cf_Shown;
        return C;
    }
    // The board's copper, connections and virtual ends, one line each, sorted: an undone deletion puts
    // its record back at the head of its list.
    std::string BoardState()
    {
        std::vector<std::string> Lines;
        // A connection made since the start is "made".
        const auto Owner = [this](const TConnection* C) {
            return !C ? std::string("-") : Names.count(C) ? Names.at(C) : std::string("made");
        };
        ForEachTrack([&](TTrack* T) {
            std::ostringstream Out;
            Out << "track " << T->Layer << ' ' << T->X1 << ',' << T->Y1 << ' ' << T->X2 << ',' << T->Y2 << " w"
                << T->Width << ' ' << (T->Net ? T->Net->Name : "-") << ' ' << Owner(T->RouteConnection) << " s"
                << T->Status;
            Lines.push_back(Out.str());
        });
        ForEachViaAnyLayer([&](TVia* V) {
            std::ostringstream Out;
            Out << "via " << V->X << ',' << V->Y << " d" << V->Diameter << " h" << V->HoleSize << " pair"
                << int(V->LayerPair) << ' ' << (V->Net ? V->Net->Name : "-") << ' ' << Owner(V->RouteConnection) << " s"
                << V->Status << " placed" << int(V->PlacedMark);
            Lines.push_back(Out.str());
        });
        ForEachPad([&](TPad* P) { Lines.push_back("free pad " + std::to_string(P->X) + ',' + std::to_string(P->Y)); });
        ForEachNet([&](TNet* N) {
            Lines.push_back("net " + N->Name + " nodes " + std::to_string(CountList(N->NodeList)));
            ForEachConnectionInList(
                [&](TConnection* C) {
                    std::ostringstream Out;
                    Out << "connection " << Owner(C) << ' ' << C->Node1->Pad->X << ',' << C->Node1->Pad->Y << ' '
                        << C->Node2->Pad->X << ',' << C->Node2->Pad->Y << " flags" << int(C->Flags) << " by"
                        << int(C->RoutedBy);
                    Lines.push_back(Out.str());
                },
                N->ConnectionList);
        });
        std::sort(Lines.begin(), Lines.end());
        std::string All;
        for (const std::string& L : Lines)
            All += L + '\n';
        return All;
    }
    void Redo()
    {
        PostCommand(Cmd::EditRedo);
        Pump();
    }

    TComponent* U3 = nullptr;
    TConnection* First = nullptr;
    TConnection* Second = nullptr;
    std::map<const TConnection*, std::string> Names;
};

// Un-routing either connection, or both in either order, then Undo back to the start and Redo to the end
// give back the board, and the window, exactly at every step.
TEST_F(ExactRouteUndoTest, UnroutesAroundASharedViaUndoAndRedoExactly)
{
    // Erasing paints the background over whatever lies beneath unless the window repaints what changed.
    struct TCleanRedraw {
        std::uint8_t Was = SessionSettings->CleanRedraw;
        TCleanRedraw() { SessionSettings->CleanRedraw = 1; }
        ~TCleanRedraw() { SessionSettings->CleanRedraw = Was; }
    } const CleanRedraw;
    // On each connection's top track.
    const TSpot OnFirst { 1250, 2500 }, OnSecond { 1750, 2500 };
    struct TCase {
        const char* Name;
        std::vector<TSpot> Picks;
    } const Cases[] = {
        { "the via's owner, which hands it over", { OnFirst } },
        { "the other, which leaves it", { OnSecond } },
        { "the owner, then the heir", { OnFirst, OnSecond } },
        { "the other, then the owner", { OnSecond, OnFirst } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<std::string> States { BoardState() };
        std::vector<std::vector<ColorRef>> Pixels { ClientPixels(View.Window) };
        for (const TSpot& Pick : C.Picks) {
            RunPicking(UnrouteConnectionCommandNumber, { Pick });
            States.push_back(BoardState());
            Pixels.push_back(ClientPixels(View.Window));
            ASSERT_NE(States.back(), States[States.size() - 2]) << "the pick un-routed a connection";
        }
        int Vias = 0;
        ForEachViaAnyLayer([&](TVia* V) {
            ++Vias;
            EXPECT_EQ(V->RouteConnection, IsConnectionRouted(First) ? First : Second);
        });
        EXPECT_EQ(Vias, IsConnectionRouted(First) || IsConnectionRouted(Second) ? 1 : 0);
        for (int Round = 1; Round <= 2; ++Round) {
            SCOPED_TRACE(Round);
            for (std::size_t Step = States.size() - 1; Step > 0; --Step) {
                Undo();
                EXPECT_EQ(BoardState(), States[Step - 1]) << "undo back to step " << Step - 1;
                EXPECT_TRUE(ClientPixels(View.Window) == Pixels[Step - 1]) << "the window at step " << Step - 1;
            }
            for (std::size_t Step = 1; Step < States.size(); ++Step) {
                Redo();
                EXPECT_EQ(BoardState(), States[Step]) << "redo to step " << Step;
                EXPECT_TRUE(ClientPixels(View.Window) == Pixels[Step]) << "the window at step " << Step;
            }
        }
        for (std::size_t Step = 1; Step < States.size(); ++Step)
            Undo();
        ASSERT_EQ(BoardState(), States.front());
    }
}

// A scoped route with the pre-router on takes the virtual end of a partly routed connection off; Undo gives
// the board back as it was, the end included.
TEST_F(ExactRouteUndoTest, UndoOfARouteNetGivesBackAPartlyRoutedConnectionsVirtualEnd)
{
    GetRouterSetup()->PreRouter = 1;
    TConnection* C = N1->ConnectionList;
    SetCurrentConnection(C);
    CreateRouterTrack(C->Node1->Pad->X, C->Node1->Pad->Y, MilToUnits(1500), C->Node1->Pad->Y, TopLayer);
    SetCurrentConnection(nullptr);
    MoveConnectionEnd(MilToUnits(1500), C->Node1->Pad->Y, TopLayer, N1, C, true);
    ASSERT_TRUE(IsPadVirtual(C->Node1->Pad));
    const std::string Before = BoardState();

    RunPicking(RouteNetCommand, { { 2000, 1000 } });
    ASSERT_TRUE(Routed(N1));
    const std::string After = BoardState();
    Undo();
    EXPECT_EQ(BoardState(), Before);
    Redo();
    EXPECT_EQ(BoardState(), After);
}

// The pre-router links a net's lone pads afresh, reusing its connection and making one it lacks; Undo of
// the route gives the net back the one connection it had, Redo the links.
TEST_F(ExactRouteUndoTest, UndoOfARouteNetGivesBackTheConnectionsThePreRouterLinkedAfresh)
{
    GetRouterSetup()->PreRouter = 1;
    TPad* Third = Pad(U1, 2);
    Third->Net = N1;
    TNode* Node = AddNodeToList(N1->NodeList);
    Node->Component = U1, Node->Pad = Third;
    // The existing connection first named the two ends the pre-router will not link.
    TConnection* C = N1->ConnectionList;
    std::swap(C->Node1, C->Node2);
    const std::string Before = BoardState();

    RunPicking(RouteNetCommand, { { 2000, 1000 } });
    ASSERT_EQ(CountList(N1->ConnectionList), 2);
    const std::string After = BoardState();
    Undo();
    EXPECT_EQ(BoardState(), Before);
    Redo();
    EXPECT_EQ(BoardState(), After);
}

// The pre-router gives the net's copper the net it touches: a loose track of the net loses it, a track of
// no net on one of its pads takes it; Undo of the route gives each its net back, Redo the new one.
TEST_F(ExactRouteUndoTest, UndoOfARouteNetGivesBackTheNetsThePreRouterGaveTheCopper)
{
    GetRouterSetup()->PreRouter = 1;
    SetCurrentNet(N1);
    CreateRouterTrack(MilToUnits(1200), MilToUnits(1600), MilToUnits(1400), MilToUnits(1600), TopLayer);
    SetCurrentNet(nullptr);
    CreateRouterTrack(MilToUnits(2000), MilToUnits(1000), MilToUnits(2000), MilToUnits(800), TopLayer);
    const std::string Before = BoardState();

    RunPicking(RouteNetCommand, { { 2000, 1000 } });
    ASSERT_TRUE(Routed(N1));
    const std::string After = BoardState();
    EXPECT_NE(After.find("track 1 12000000,16000000 14000000,16000000 w100000 - -"), std::string::npos) << After;
    EXPECT_NE(After.find("track 1 20000000,8000000 20000000,10000000 w100000 N1"), std::string::npos) << After;
    Undo();
    EXPECT_EQ(BoardState(), Before);
    Redo();
    EXPECT_EQ(BoardState(), After);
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
