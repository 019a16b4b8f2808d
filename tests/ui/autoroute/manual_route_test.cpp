// Manual Route through the frame: a ratsnest line picked and a path clicked to its target pad routes
// and closes the connection; ending on another pad of the net re-targets it; a path that closes a loop
// with older copper loses the old side with Loop Removal on and keeps it off; Esc and the right button
// end it; each cycle is one undo step, given again by Redo; the completion key hands the rest to the
// line probe; a board saved after a route, or after its Undo, opens again as it was saved.
#include "tests/autoroute/board_segments.h"
#include "tests/autoroute/drc_clean.h"
#include "tests/support/board_invariants.h"
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "files/text_board_writer.h"
#include "model/session_settings.h"
#include "netlist/netlist_load.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "shell/file_commands.h"
#include "ui/autoroute/manual_route.h"
#include "uikit/file_name_dialog.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

class ManualRouteTest : public RouteFrameTest {
protected:
    void SetUp() override
    {
        RouteFrameTest::SetUp();
        TSessionSettings& S = *SessionSettings;
        Kept = { S.LoopRemoval, S.DynamicReconnect, S.PlaceTrackMode, S.AutoVia };
        S.LoopRemoval = 1;
        S.DynamicReconnect = 0;
        S.PlaceTrackMode = tm_Direct;
        S.AutoVia = 0;
        TRouterSetup& Setup = *GetRouterSetup();
        Setup.TrackWidth = MilToUnits(12), Setup.ViaSize = MilToUnits(40), Setup.ViaHole = MilToUnits(20);
        Setup.RoutingGrid = MilToUnits(10);
        KeptGridStep = RouteGridStep;
        RouteGridStep = MilToUnits(10);
        SetCurrentLayer(TopLayer);
    }
    void TearDown() override
    {
        TSessionSettings& S = *SessionSettings;
        S.LoopRemoval = Kept.Loop, S.DynamicReconnect = Kept.Reconnect, S.PlaceTrackMode = Kept.Mode;
        S.AutoVia = Kept.AutoVia;
        RouteGridStep = KeptGridStep;
        RouteFrameTest::TearDown();
    }

    // Chooses Auto > Manual Route, clicks the points (in mil) and the keys in turn, then the right
    // button, which cancels the next pick and ends the command.
    void Route(const std::vector<TSpot>& Points)
    {
        PostCommand(Cmd::AutoManualRoute);
        for (const TSpot& P : Points)
            Click(P.X, P.Y);
        View.RightClick();
        Pump();
    }
    static std::vector<TSeg> Board() { return BoardSegments(); }
    static std::vector<TSeg> Sorted(std::vector<TSeg> V) { return SortedSegments(std::move(V)); }
    static int VirtualPads()
    {
        int N = 0;
        ForEachPad([&](TPad* P) { N += IsPadVirtual(P); });
        return N;
    }
    void Redo()
    {
        PostCommand(98);
        Pump();
    }
    // Save As in the text format under Name in the test's directory, through the dialog; the file's text.
    // The view's centre is put back first: the file keeps where it was, which a route may have panned.
    std::string SaveAsText(const std::string& Name)
    {
        namespace D = Dlg::SavePcbFileAs;
        CurrentBoard->View.ViewCenterX = CurrentBoard->View.ViewCenterY = 0;
        SetFileDialogDirectory(Home.string());
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("SAVE_PCB_FILE_AS");
        Script->Click(D::KestraText);
        Script->Type(D::FileName, Name);
        Script->Click(IDOK);
        PostCommand(Cmd::FileSaveAs);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        std::ifstream In(Home / (Name + ".PCB"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    // File Open of Name in a window of the fixture's size, its view set as the fixture's so that clicks
    // land on the same board points.
    void OpenInPixelView(const std::string& Name)
    {
        ::OpenBoardWindow(0, (Home / (Name + ".PCB")).string(), 0, 0, 460, 360, 0, 0, 0, 0, 0, MainFrame);
        Pump();
        View.Window = static_cast<HWindow>(GetBoardWindow());
        SetPixelView();
        SetSnapGrid(double(View.Pixel));
        SetCurrentLayer(TopLayer);
    }
    void SetPixelView()
    {
        Rect Client;
        GetClientRect(View.Window, Client);
        View.Height = Client.Height();
        SetBoardZoom(1.0 / double(View.Pixel));
        SetBoardOrigin(0, 0);
        SetBoardViewArea(
            View.Low, View.Low, View.Low + Client.Width() * View.Pixel, View.Low + View.Height * View.Pixel);
    }
    // The text board file of the board in memory, the view's centre put back as in SaveAsText, its records
    // sorted: Undo and Redo put a record back at the head of its list. Written without the save command,
    // which empties the journals.
    static std::string BoardText()
    {
        CurrentBoard->View.ViewCenterX = CurrentBoard->View.ViewCenterY = 0;
        std::string Text;
        const auto Sink = [&](std::string_view Block) {
            Text.append(Block);
            return true;
        };
        EXPECT_TRUE(WriteTextBoard(Sink, "board"));
        // A record begins at its keyword line (FT, FP, COMP ...).
        std::vector<std::string> Records(1);
        std::istringstream In(Text);
        for (std::string Line; std::getline(In, Line);) {
            const bool Keyword = Line.size() >= 2 && Line.size() <= 12 && Line.back() == '\r'
                && std::all_of(Line.begin(), Line.end() - 1, [](char C) { return C >= 'A' && C <= 'Z'; });
            if (Keyword)
                Records.emplace_back();
            Records.back() += Line + '\n';
        }
        std::sort(Records.begin() + 1, Records.end());
        std::string All;
        for (const std::string& R : Records)
            All += R;
        return All;
    }
    void Close()
    {
        PostCommand(Cmd::FileClose107);
        Pump();
    }

    struct {
        std::uint8_t Loop, Reconnect;
        std::int16_t Mode;
        std::uint8_t AutoVia;
    } Kept {};
    std::int32_t KeptGridStep = 0;
};

TEST_F(ManualRouteTest, TheCommandIsBuilt)
{
    EXPECT_FALSE(IsListedAsNotBuilt(Cmd::AutoManualRoute));
    EXPECT_NE(GetCommandHandler(Cmd::AutoManualRoute), CommandNotBuilt);
}

// Under the pads' row, then up to a point one track width short of the target: the route is closed
// onto the pad's centre, the connection is routed by hand, and Undo and Redo take the cycle back and
// give it again.
TEST_F(ManualRouteTest, APathClickedToTheTargetRoutesAndClosesTheConnection)
{
    TConnection* Conn = N1->ConnectionList;
    DrcCleanCheck Drc;
    const std::vector<ColorRef> Before = ClientPixels(View.Window);

    Route({ { 1300, 1000 }, { 1000, 800 }, { 2000, 800 }, { 2000, 990 } });

    ASSERT_TRUE(Routed(N1));
    EXPECT_EQ(Conn->RoutedBy, 0);
    const std::vector<TSeg> Path = Sorted(
        { { 1000, 800, 1000, 1000 }, { 1000, 800, 2000, 800 }, { 2000, 800, 2000, 990 }, { 2000, 990, 2000, 1000 } });
    EXPECT_EQ(Board(), Path);
    ForEachTrack([&](TTrack* T) {
        EXPECT_EQ(T->RouteConnection, Conn);
        EXPECT_EQ(T->Net, N1);
        EXPECT_EQ(T->Width, MilToUnits(12));
        EXPECT_FALSE(IsPrimitiveSelected(T));
    });
    EXPECT_FALSE(Routed(N2));
    EXPECT_EQ(VirtualPads(), 0);
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
    EXPECT_NE(ClientPixels(View.Window), Before);

    Undo();
    EXPECT_EQ(Board(), std::vector<TSeg> {});
    EXPECT_FALSE(IsConnectionRouted(Conn));
    EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
    EXPECT_EQ(Conn->Node2->Pad, Pad(U2, 0));
    EXPECT_EQ(VirtualPads(), 0);

    Redo();
    EXPECT_EQ(Board(), Path);
    EXPECT_TRUE(IsConnectionRouted(Conn));
}

// Picked nearer its second end, the connection is drawn from there: its ends are exchanged, and Undo
// exchanges them back.
TEST_F(ManualRouteTest, AConnectionPickedNearItsSecondEndIsDrawnFromThere)
{
    TConnection* Conn = N1->ConnectionList;

    Route({ { 1800, 1000 }, { 2000, 800 }, { 1000, 800 }, { 1000, 990 } });

    ASSERT_TRUE(Routed(N1));
    EXPECT_EQ(Conn->Node1->Pad, Pad(U2, 0));
    EXPECT_EQ(Board(),
        Sorted({ { 2000, 800, 2000, 1000 }, { 1000, 800, 2000, 800 }, { 1000, 800, 1000, 990 },
            { 1000, 990, 1000, 1000 } }));
    Undo();
    EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
    EXPECT_EQ(Board(), std::vector<TSeg> {});
}

// Esc ends the placement after one leg: the connection stays unrouted and now begins at the leg's end;
// the right button then ends the command. Undo gives the connection its own end back.
TEST_F(ManualRouteTest, EscLeavesTheConnectionPartlyRoutedAndTheRightButtonEndsTheCommand)
{
    TConnection* Conn = N1->ConnectionList;
    PostCommand(Cmd::AutoManualRoute);
    Click(1300, 1000);
    Click(1000, 800);
    View.Key(VK_ESCAPE);
    View.RightClick();
    Pump();

    EXPECT_FALSE(Routed(N1));
    EXPECT_EQ(Board(), (std::vector<TSeg> { { 1000, 800, 1000, 1000 } }));
    ASSERT_TRUE(IsPadVirtual(Conn->Node1->Pad));
    EXPECT_EQ(Conn->Node1->Pad->X, MilToUnits(1000));
    EXPECT_EQ(Conn->Node1->Pad->Y, MilToUnits(800));
    EXPECT_EQ(Conn->Node2->Pad, Pad(U2, 0));

    Undo();
    EXPECT_EQ(Board(), std::vector<TSeg> {});
    EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
    EXPECT_EQ(VirtualPads(), 0);
}

// A net of three pins with the connections P1-P2 and P1-P3. The path for P1-P2 ends on P3: the
// connection now runs to P3, the one that duplicates it goes, and P2, no longer joined, gets a
// connection of its own; the net's topology becomes manual. Undo gives the net back as it was.
TEST_F(ManualRouteTest, EndingOnAnotherPadOfTheNetRetargetsTheConnection)
{
    SessionSettings->DynamicReconnect = 1;
    TComponent* U3 = Part("U3", { { 1400, 1500 }, { 1400, 1800 } });
    TComponent* U4 = Part("U4", { { 2600, 1500 } });
    TNet* Net = Join("NR", Pad(U3, 0), Pad(U4, 0));
    TConnection* Conn = Net->ConnectionList;
    TNode* P3 = AddNodeToList(Net->NodeList);
    P3->Component = U3;
    P3->Pad = Pad(U3, 1);
    Pad(U3, 1)->Net = Net;
    TConnection* Dup = AddConnectionToList(Net->ConnectionList);
    Dup->Node1 = Conn->Node1;
    Dup->Node2 = P3;
    Dup->Flags = cf_Shown;
    const TNetTopology Topology = Net->Topology;
    UpdateBoardExtents();

    // On P1-P2, nearer P1; then straight down next to P3.
    Route({ { 1900, 1500 }, { 1400, 1790 } });

    EXPECT_EQ(Conn->Node2, P3);
    EXPECT_TRUE(IsConnectionRouted(Conn));
    EXPECT_EQ(Board(), Sorted({ { 1400, 1500, 1400, 1790 }, { 1400, 1790, 1400, 1800 } }));
    std::vector<std::pair<TPad*, TPad*>> Ends;
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        Ends.emplace_back(C->Node1->Pad, C->Node2->Pad);
    EXPECT_EQ(Ends, (std::vector<std::pair<TPad*, TPad*>> { { Pad(U3, 1), Pad(U4, 0) }, { Pad(U3, 0), Pad(U3, 1) } }));
    EXPECT_EQ(Net->Topology, nt_Manual);

    Undo();
    std::vector<TConnection*> Left;
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        Left.push_back(C);
    std::sort(Left.begin(), Left.end());
    std::vector<TConnection*> Expected { Conn, Dup };
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Left, Expected);
    EXPECT_EQ(Conn->Node2->Pad, Pad(U4, 0));
    EXPECT_FALSE(IsConnectionRouted(Conn));
    EXPECT_EQ(Net->Topology, Topology);
    EXPECT_EQ(Board(), std::vector<TSeg> {});
}

// N1 is routed straight; picking its track divides it there and the nearer end moves to the pick
// point. The new path goes round under the row back to the target: with Loop Removal on the old
// straight part from the pick point to the target is redundant and goes; off, it stays.
TEST_F(ManualRouteTest, APathThatClosesALoopLosesTheOldSideOnlyWithLoopRemoval)
{
    struct TCase {
        std::uint8_t LoopRemoval;
        std::vector<TSeg> Left;
    };
    const std::vector<TSeg> Path { { 1300, 800, 1300, 1000 }, { 1300, 800, 2000, 800 }, { 2000, 800, 2000, 990 },
        { 2000, 990, 2000, 1000 } };
    std::vector<TSeg> On = Path, Off = Path;
    On.push_back({ 1000, 1000, 1300, 1000 });
    Off.push_back({ 1000, 1000, 1300, 1000 });
    Off.push_back({ 1300, 1000, 2000, 1000 });
    const TCase Cases[] = { { 1, Sorted(On) }, { 0, Sorted(Off) } };
    // Only N1's connection may be picked.
    N2->ConnectionList->Flags = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.LoopRemoval));
        SessionSettings->LoopRemoval = C.LoopRemoval;
        RouteByHand(N1);
        ClearUndoList();
        TConnection* Conn = N1->ConnectionList;
        DrcCleanCheck Drc;

        Route({ { 1300, 1000 }, { 1300, 800 }, { 2000, 800 }, { 2000, 990 } });

        EXPECT_EQ(Board(), C.Left);
        EXPECT_TRUE(IsConnectionRouted(Conn));
        EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
        EXPECT_EQ(Conn->Node2->Pad, Pad(U2, 0));
        EXPECT_EQ(VirtualPads(), 0);
        EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});

        // One Undo takes the whole cycle back, the division of the picked track included.
        Undo();
        EXPECT_EQ(Board(), (std::vector<TSeg> { { 1000, 1000, 2000, 1000 } }));
        EXPECT_TRUE(IsConnectionRouted(Conn));
        EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
        EXPECT_EQ(VirtualPads(), 0);
        Redo();
        EXPECT_EQ(Board(), C.Left);

        // The journal first: it frees the records only it keeps, then the board's go.
        ClearUndoList();
        ClearRedoList();
        ForEachTrack([](TTrack* T) {
            UnlinkTrack(T);
            FreeTrack(T);
        });
        MarkConnectionUnrouted(Conn);
    }
}

// One leg, then the completion key: the line probe lays the rest from the leg's end, and the
// connection is routed.
TEST_F(ManualRouteTest, TheCompletionKeyHandsTheRestToTheLineProbe)
{
    TConnection* Conn = N1->ConnectionList;
    PostCommand(Cmd::AutoManualRoute);
    Click(1300, 1000);
    Click(1500, 1000);
    View.Key('C');
    View.RightClick();
    Pump();

    ASSERT_TRUE(IsConnectionRouted(Conn));
    EXPECT_EQ(Board(), Sorted({ { 1000, 1000, 1500, 1000 }, { 1500, 1000, 2000, 1000 } }));
    EXPECT_EQ(VirtualPads(), 0);
    Undo();
    EXPECT_EQ(Board(), std::vector<TSeg> {});
    EXPECT_FALSE(IsConnectionRouted(Conn));
}

// A track routed for no connection is only divided where it is picked; the command asks again.
TEST_F(ManualRouteTest, PickingAFreeTrackDividesItThere)
{
    TTrack R;
    R.Layer = TopLayer, R.X1 = MilToUnits(1200), R.Y1 = R.Y2 = MilToUnits(1600), R.X2 = MilToUnits(1800);
    R.Width = MilToUnits(10);
    AddTrack(R);

    Route({ { 1500, 1600 } });

    EXPECT_EQ(Board(), Sorted({ { 1200, 1600, 1500, 1600 }, { 1500, 1600, 1800, 1600 } }));
    EXPECT_FALSE(Routed(N1));
    Undo();
    EXPECT_EQ(Board(), (std::vector<TSeg> { { 1200, 1600, 1800, 1600 } }));
}

// The target is a surface pad on the bottom layer and the path runs on the top: the route is closed
// with a via at the pad's centre.
TEST_F(ManualRouteTest, ATargetOnAnotherLayerIsClosedWithAVia)
{
    TComponent* U3 = Part("U3", { { 1400, 1600 } });
    TComponent* U4 = Part("U4", { { 2200, 1600 } });
    TPad* Target = Pad(U4, 0);
    Target->Layer = BottomLayer;
    Target->HoleSize = 0;
    TNet* Net = Join("NS", Pad(U3, 0), Target);
    UpdateBoardExtents();
    DrcCleanCheck Drc;

    Route({ { 1600, 1600 }, { 2190, 1600 } });

    EXPECT_TRUE(IsConnectionRouted(Net->ConnectionList));
    EXPECT_EQ(Board(), Sorted({ { 1400, 1600, 2190, 1600 }, { 2190, 1600, 2200, 1600 } }));
    std::vector<TVia*> Vias;
    ForEachVia([&](TVia* V) { Vias.push_back(V); });
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0]->X, Target->X);
    EXPECT_EQ(Vias[0]->Y, Target->Y);
    EXPECT_EQ(Vias[0]->Diameter, MilToUnits(40));
    EXPECT_EQ(Vias[0]->Net, Net);
    EXPECT_EQ(Drc.Findings(false), std::vector<std::string> {});
}

// Each route is drawn on the same saved board, saved in the text format, opened again and saved again:
// both files are the same. A path closed onto its target, a connection left partly routed on an end pad
// of its own, the line probe's rest, and the board after Undo of each all come back as they were saved.
TEST_F(ManualRouteTest, ABoardSavedAfterARouteOrItsUndoOpensAgainAsItWasSaved)
{
    struct TCase {
        const char* Name;
        std::vector<TSpot> Clicks;
        int Key; // pressed after the clicks; 0 for none
        bool Undo;
        bool Routed; // N1's connection when the board is saved
        int VirtualPads;
    };
    const std::vector<TSpot> ToTarget { { 1300, 1000 }, { 1000, 800 }, { 2000, 800 }, { 2000, 990 } };
    const std::vector<TSpot> OneLeg { { 1300, 1000 }, { 1000, 800 } };
    const std::vector<TSpot> ShortLeg { { 1300, 1000 }, { 1500, 1000 } };
    const TCase Cases[] = {
        { "onto the target", ToTarget, 0, false, true, 0 },
        { "onto the target, undone", ToTarget, 0, true, false, 0 },
        { "partly, ended by Esc", OneLeg, VK_ESCAPE, false, false, 1 },
        { "partly, undone", OneLeg, VK_ESCAPE, true, false, 0 },
        { "the rest by the completion key", ShortLeg, 'C', false, true, 0 },
        { "the rest by the completion key, undone", ShortLeg, 'C', true, false, 0 },
    };
    MarkBoardNamed();
    SaveAsText("START");
    Close();
    int Index = 0;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        OpenInPixelView("START");
        PostCommand(Cmd::AutoManualRoute);
        for (const TSpot& P : C.Clicks)
            Click(P.X, P.Y);
        if (C.Key)
            View.Key(C.Key);
        View.RightClick();
        Pump();
        if (C.Undo)
            Undo();
        TNet* Net = FindNetByName("N1");
        ASSERT_NE(Net, nullptr);
        EXPECT_EQ(IsConnectionRouted(Net->ConnectionList), C.Routed);
        EXPECT_EQ(VirtualPads(), C.VirtualPads);
        const std::string Name = "CASE" + std::to_string(++Index);
        const std::string Saved = SaveAsText(Name);
        Close();
        OpenInPixelView(Name);
        EXPECT_EQ(SaveAsText(Name + "B"), Saved);
        Close();
    }
}

// The cycle leaves the connection's shown, failed and routed marks as it likes; Undo gives back the marks it
// had and Redo those the cycle left, whether the path reached the target, stopped at Esc or was completed
// by the line probe.
TEST_F(ManualRouteTest, UndoAndRedoGiveBackTheConnectionsMarks)
{
    struct TCase {
        const char* Name;
        std::vector<TSpot> Clicks;
        int Key;
    };
    const TCase Cases[] = {
        { "onto the target", { { 1300, 1000 }, { 1000, 800 }, { 2000, 800 }, { 2000, 990 } }, 0 },
        { "partly, ended by Esc", { { 1300, 1000 }, { 1000, 800 } }, VK_ESCAPE },
        { "the rest by the completion key", { { 1300, 1000 }, { 1500, 1000 } }, 'C' },
    };
    TConnection* Conn = N1->ConnectionList;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::uint8_t Before = Conn->Flags;
        PostCommand(Cmd::AutoManualRoute);
        for (const TSpot& P : C.Clicks)
            Click(P.X, P.Y);
        if (C.Key)
            View.Key(C.Key);
        View.RightClick();
        Pump();
        const std::uint8_t After = Conn->Flags;
        Undo();
        EXPECT_EQ(int(Conn->Flags), int(Before));
        Redo();
        EXPECT_EQ(int(Conn->Flags), int(After));
        Undo();
        ClearRedoList();
    }
}

// A connection left partly routed by Esc ends on a virtual pad, a free pad of its net. Un-Route Net and
// Un-Route All take it off once, with the connection's end, so that Undo puts it back once: a second
// insertion of the same pad would close its list on itself.
TEST_F(ManualRouteTest, UnroutingAPartlyRoutedConnectionIsUndoneToASoundBoard)
{
    struct TCase {
        const char* Name;
        int Command;
        std::vector<TSpot> Picks;
    };
    const TCase Cases[] = {
        { "Un-Route Net", Cmd::AutoUnRouteNet, { { 1000, 900 } } },
        { "Un-Route All", Cmd::AutoUnRouteAll, {} },
    };
    TConnection* Conn = N1->ConnectionList;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        PostCommand(Cmd::AutoManualRoute);
        Click(1300, 1000);
        Click(1000, 800);
        View.Key(VK_ESCAPE);
        View.RightClick();
        Pump();
        TPad* End = Conn->Node1->Pad;
        ASSERT_TRUE(IsPadVirtual(End));

        RunPicking(C.Command, C.Picks);
        EXPECT_EQ(Board(), std::vector<TSeg> {});
        EXPECT_EQ(VirtualPads(), 0);
        EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
        Undo();
        EXPECT_EQ(CheckBoardInvariants(CurrentBoard), std::vector<std::string> {});
        EXPECT_EQ(Conn->Node1->Pad, End);
        EXPECT_EQ(VirtualPads(), 1);
        Redo();
        EXPECT_EQ(CheckBoardInvariants(CurrentBoard), std::vector<std::string> {});
        EXPECT_EQ(VirtualPads(), 0);
        // The partly routed leg and its end go back for the next case.
        Undo();
        Undo();
        ClearRedoList();
        ASSERT_EQ(VirtualPads(), 0);
    }
}

// A routed connection picked by its track gets a virtual end at the pick point; left at once with the right
// button, it is routed again and the end goes. Redo takes the end off again too.
TEST_F(ManualRouteTest, ARoutedConnectionPickedAndLeftIsRedoneWithoutItsVirtualEnd)
{
    // Only N1's connection may be picked.
    N2->ConnectionList->Flags = 0;
    RouteByHand(N1);
    ClearUndoList();
    TConnection* Conn = N1->ConnectionList;

    // The first right button leaves the placement, the second the command.
    PostCommand(Cmd::AutoManualRoute);
    Click(1500, 1000);
    View.RightClick();
    View.RightClick();
    Pump();

    EXPECT_TRUE(IsConnectionRouted(Conn));
    EXPECT_EQ(VirtualPads(), 0);
    const std::vector<TSeg> Left = Board();
    Undo();
    EXPECT_EQ(Board(), (std::vector<TSeg> { { 1000, 1000, 2000, 1000 } }));
    Redo();
    EXPECT_EQ(CheckBoardInvariants(CurrentBoard), std::vector<std::string> {});
    EXPECT_EQ(Board(), Left);
    EXPECT_EQ(VirtualPads(), 0);
    EXPECT_EQ(Conn->Node1->Pad, Pad(U1, 0));
    EXPECT_TRUE(IsConnectionRouted(Conn));
}

// N1 is left partly routed first: a leg from U1 to (1300, 1000) and Esc, so that its first end is a virtual pad
// there standing for U1's pin. A second cycle is drawn on it from that end or from U2's, with Dynamic
// Reconnect on; drawn from U2, the cursor goes on to U1's pin, the pad the virtual end stands for, and the
// ratsnest line follows it there. Ended by Esc, on the target or (from the virtual end) by the completion key,
// Undo gives back the saved text of the board as it was before the cycle, and Redo the text the cycle left.
TEST_F(ManualRouteTest, ACycleOnAPartlyRoutedConnectionIsUndoneAndRedoneExactly)
{
    struct TCase {
        const char* Name;
        std::vector<TSpot> Clicks; // the pick on the ratsnest line, then the path
        std::optional<TSpot> Hover; // where the cursor goes before the key
        int Key; // 0 for none
        bool Routed;
        int VirtualPads;
    };
    const TSpot NearU2 { 1800, 1000 }, NearVirtualEnd { 1400, 1000 };
    const TCase Cases[] = {
        { "from U2, ended by Esc next to U1", { NearU2, { 2000, 700 }, { 1100, 900 } }, {}, VK_ESCAPE, false, 2 },
        { "from U2, onto U1", { NearU2, { 2000, 700 }, { 1010, 1000 } }, {}, 0, true, 0 },
        { "from the virtual end, ended by Esc", { NearVirtualEnd, { 1500, 800 } }, {}, VK_ESCAPE, false, 1 },
        { "from the virtual end, onto U2", { NearVirtualEnd, { 1500, 800 }, { 2000, 800 }, { 2000, 990 } }, {}, 0, true,
            0 },
        { "from the virtual end, the rest by the completion key", { NearVirtualEnd, { 1500, 1000 } }, {}, 'C', true,
            0 },
    };
    SessionSettings->DynamicReconnect = 1;
    TConnection* Conn = N1->ConnectionList;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        PostCommand(Cmd::AutoManualRoute);
        Click(1200, 1000);
        Click(1300, 1000);
        View.Key(VK_ESCAPE);
        View.RightClick();
        Pump();
        ASSERT_TRUE(IsPadVirtual(Conn->Node1->Pad));
        const std::string Before = BoardText();

        PostCommand(Cmd::AutoManualRoute);
        for (const TSpot& P : C.Clicks)
            Click(P.X, P.Y);
        if (C.Hover)
            View.MoveTo(MilToUnits(C.Hover->X), MilToUnits(C.Hover->Y));
        if (C.Key)
            View.Key(C.Key);
        View.RightClick();
        Pump();
        EXPECT_EQ(IsConnectionRouted(Conn), C.Routed);
        EXPECT_EQ(VirtualPads(), C.VirtualPads);
        EXPECT_EQ(CheckBoardInvariants(CurrentBoard), std::vector<std::string> {});
        const std::string After = BoardText();

        Undo();
        EXPECT_EQ(BoardText(), Before);
        Redo();
        EXPECT_EQ(BoardText(), After);

        // Both cycles go back for the next case.
        Undo();
        Undo();
        ClearRedoList();
        ASSERT_EQ(VirtualPads(), 0);
        ASSERT_EQ(Board(), std::vector<TSeg> {});
    }
}

} // namespace
