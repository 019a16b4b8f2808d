// The net-editing commands through the frame, as a designer clicks and types them: swapping pins, adding
// and removing nodes, nets and connections, changing a net, and running an ECO file; each undone to the
// board as it was.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/component_library.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/undo_journal.h"
#include "netlist/netlist_load.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "resources/resource_script.h"
#include "tests/support/board_invariants.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr TCoord ViewLow = 1'000'000;
constexpr TCoord Pixel = 100'000;

std::string PinOf(const TNode* N)
{
    return N ? GetComponentDesignator(N->Component) + "-" + GetNodeRealPad(N)->Designator : "?";
}

// The netlist in names: each pad's net, each net's topology, nodes and connections; sorted.
std::string DumpNetlist()
{
    std::vector<std::string> Lines;
    ForEachComponent([&](TComponent* C) {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Lines.push_back(
                "pad " + GetComponentDesignator(C) + "-" + P->Designator + " " + (P->Net ? P->Net->Name : "-"));
    });
    ForEachPad([&](TPad* P) { Lines.push_back("free pad " + P->Designator + " " + (P->Net ? P->Net->Name : "-")); });
    ForEachNet([&](TNet* N) {
        Lines.push_back("net " + N->Name + " t" + std::to_string(N->Topology));
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            Lines.push_back("node " + N->Name + " " + PinOf(Node));
        for (auto* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            std::string A = PinOf(C->Node1), B = PinOf(C->Node2);
            Lines.push_back("conn " + N->Name + " " + std::min(A, B) + " " + std::max(A, B));
        }
    });
    std::sort(Lines.begin(), Lines.end());
    std::string All;
    for (const std::string& L : Lines)
        All += L + '\n';
    return All;
}

bool Holds(const std::string& Dump, const std::string& Line)
{
    return Dump.find(Line + '\n') != std::string::npos;
}

bool MenuHolds(HMenu Menu, int Command)
{
    for (int Position = 0; Position < GetMenuItemCount(Menu); ++Position) {
        if (HMenu Sub = GetSubMenu(Menu, Position)) {
            if (MenuHolds(Sub, Command))
                return true;
        } else if (GetMenuItemID(Menu, Position) == Command) {
            return true;
        }
    }
    return false;
}

class NetEditingCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        const TPixelBoard View = OpenPixelBoard("NETS.PCB", ViewLow, Pixel);
        Window = View.Window;
        Height = View.Height;
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return Answer ? Answer : DefaultMessageBoxAnswer(Kind);
        });
        // U1 pads at (8, 10) and (12, 10), U2 at (28, 20) and (32, 20), U3 at (18, 30) and (22, 30), in
        // millions; N1 joins U1-1 and U2-1, N2 joins U1-2 and U2-2; a free pad at (40, 30).
        U1 = MakeComponent("U1", 10'000'000, 10'000'000);
        U2 = MakeComponent("U2", 30'000'000, 20'000'000);
        U3 = MakeComponent("U3", 20'000'000, 30'000'000);
        N1 = MakeNet("N1", U1->PadList, U2->PadList);
        N2 = MakeNet("N2", SecondPad(U1), SecondPad(U2));
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer, P.X = 40'000'000, P.Y = 30'000'000, P.Designator = "F";
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        FreePad = AddPad(P);
        ClearBoardModified();
    }

    void TearDown() override
    {
        CloseAllComponentLibraries();
        FrameTest::TearDown();
    }

    TComponent* MakeComponent(const std::string& Designator, TCoord X, TCoord Y)
    {
        TComponent C;
        C.RefX = X, C.RefY = Y, C.Pattern = "AXIAL", C.DesignatorShown = 1;
        TComponent* Made = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = Designator, D.X = X - 2'000'000, D.Y = Y + 3'000'000, D.Height = 600'000;
        D.Component = Made;
        Made->DesignatorString = NewString(D);
        D.Text = "";
        Made->CommentString = NewString(D);
        // A new record has no owner yet.
        Made->DesignatorString->Component = Made->CommentString->Component = Made;
        // Inserted second pad first, so the list reads 1, 2.
        for (int I = 1; I >= 0; --I) {
            TPad P;
            P.Layer = MultiLayer, P.X = X + (I ? 2'000'000 : -2'000'000), P.Y = Y;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
            P.Designator = std::to_string(I + 1), P.Component = Made;
            InsertComponentPad(NewPad(P), Made);
        }
        UpdateStringExtents(Made->DesignatorString);
        UpdateStringExtents(Made->CommentString);
        UpdateComponentExtents(Made);
        return Made;
    }
    static TPad* SecondPad(TComponent* C) { return static_cast<TPad*>(C->PadList->Next); }

    TNet* MakeNet(const std::string& Name, TPad* A, TPad* B)
    {
        TNet* Net = AddNet();
        Net->Name = Name;
        TNode* NA = AddNodeToList(Net->NodeList);
        TNode* NB = AddNodeToList(Net->NodeList);
        NA->Component = A->Component, NA->Pad = A, NB->Component = B->Component, NB->Pad = B;
        A->Net = B->Net = Net;
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = NA, C->Node2 = NB, C->Flags = cf_Shown;
        return Net;
    }

    // A partly routed line from U2-1 ending on a virtual pad that stands for U1-1; its node leads N1's list.
    TNode* AddVirtualEndOfU1()
    {
        TNode* RealU2 = N1->NodeList;
        TNode* RealU1 = static_cast<TNode*>(RealU2->Next);
        EXPECT_EQ(GetNodeRealPad(RealU1), U1->PadList);
        TPad V;
        V.TopShape = ShapeVirtual;
        V.Layer = MultiLayer, V.X = 16'000'000, V.Y = 14'000'000;
        Virtual = AddPad(V);
        Virtual->Net = N1;
        SetVirtualPadNode(Virtual, RealU1);
        TNode* End = AddNodeToList(N1->NodeList);
        End->Component = U1, End->Pad = Virtual;
        TConnection* Line = AddConnectionToList(N1->ConnectionList);
        Line->Node1 = RealU2, Line->Node2 = End, Line->Flags = cf_Shown;
        return End;
    }
    static bool IsPadOnBoard(const TPad* Pad)
    {
        bool Found = false;
        ForEachPad([&](TPad* P) { Found = Found || P == Pad; });
        return Found;
    }

    void Click(TCoord X, TCoord Y)
    {
        const int PX = static_cast<int>((X - ViewLow) / Pixel);
        const int PY = Height - static_cast<int>((Y - ViewLow) / Pixel);
        SimulateMouse(Window, WM_MOUSEMOVE, PX, PY);
        SimulateMouse(Window, WM_LBUTTONDOWN, PX, PY);
        SimulateMouse(Window, WM_LBUTTONUP, PX, PY);
    }
    void Cancel()
    {
        SimulateMouse(Window, WM_RBUTTONDOWN, 5, 5);
        SimulateMouse(Window, WM_RBUTTONUP, 5, 5);
    }
    using TPoints = std::vector<std::pair<TCoord, TCoord>>;
    // Clicks each point in turn, then cancels the pick once for each of Cancels.
    void Clicks(const TPoints& Points, int Cancels = 1)
    {
        for (auto [X, Y] : Points)
            Click(X, Y);
        for (int I = 0; I < Cancels; ++I)
            Cancel();
    }
    void RunPicking(int Command, const TPoints& Points, int Cancels = 1)
    {
        PostCommand(Command);
        Clicks(Points, Cancels);
        Pump();
    }
    // The command asks for a net name first: each name is typed, the clicks follow it, and the
    // question after the last is cancelled.
    void RunWithNet(int Command, const std::vector<std::pair<std::string, TPoints>>& Steps, int Cancels = 1)
    {
        TInputScript* Script = TInputScript::Start();
        for (const auto& [Name, Points] : Steps) {
            Script->WaitFor("ENTER_UCASE_STR");
            Script->Type(101, Name);
            // The clicks queue behind OK, so the pick loop that follows the dialog takes them.
            Script->Do([this, Points = Points, Cancels](HWindow D) {
                ClickButton(D, IDOK);
                Clicks(Points, Cancels);
            });
        }
        Script->WaitFor("ENTER_UCASE_STR");
        Script->Click(IDCANCEL);
        PostCommand(Command);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    static void ClickButton(HWindow Dialog, int Id)
    {
        HWindow Button = GetDlgItem(Dialog, Id);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
    }
    void Undo()
    {
        PostCommand(99);
        Pump();
    }

    HWindow Window = 0;
    int Height = 0;
    std::vector<std::string> Boxes;
    int Answer = 0;
    TComponent *U1 = nullptr, *U2 = nullptr, *U3 = nullptr;
    TNet *N1 = nullptr, *N2 = nullptr;
    TPad* FreePad = nullptr;
    TPad* Virtual = nullptr;
};

TEST_F(NetEditingCommandsTest, EveryCommandIsOnTheMenu)
{
    HMenu Full = LoadMenuResource(1);
    ASSERT_TRUE(Full);
    for (int Command : { 1, 2, 3, 72, 81, 177, 204, 516 })
        EXPECT_TRUE(MenuHolds(Full, Command)) << Command;
    DestroyMenu(Full);
}

TEST_F(NetEditingCommandsTest, SwapPinsExchangesTheNetsOfTwoPinsAndUndoGivesThemBack)
{
    const std::string Before = DumpNetlist();
    RunPicking(516, { { 8'000'000, 10'000'000 }, { 32'000'000, 20'000'000 } });
    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "pad U1-1 N2")) << After;
    EXPECT_TRUE(Holds(After, "pad U2-2 N1")) << After;
    // The connections keep their nodes, which now stand for the swapped pads.
    EXPECT_TRUE(Holds(After, "conn N1 U2-1 U2-2")) << After;
    EXPECT_TRUE(Holds(After, "conn N2 U1-1 U1-2")) << After;
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Swap Pins U1-1 and U2-2");
    EXPECT_TRUE(IsBoardModified());
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

// A partly routed line from U2-1 ends on a virtual pad standing for U1-1, whose node leads N1's list: the
// swap moves U1-1's own node, and the virtual end follows it to U2-2.
TEST_F(NetEditingCommandsTest, SwapPinsOfAPinWithAVirtualEndLeavesEveryNodeInItsPadsNet)
{
    TNode* RealU1 = static_cast<TNode*>(N1->NodeList->Next);
    TNode* End = AddVirtualEndOfU1();
    const std::string Before = DumpNetlist();

    RunPicking(516, { { 8'000'000, 10'000'000 }, { 32'000'000, 20'000'000 } });

    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "pad U1-1 N2")) << After;
    EXPECT_TRUE(Holds(After, "pad U2-2 N1")) << After;
    EXPECT_EQ(End->Pad, Virtual);
    EXPECT_EQ(GetNodeRealPad(End), SecondPad(U2));
    EXPECT_EQ(End->Component, U2);
    ForEachNet([](TNet* N) {
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            EXPECT_EQ(Node->Pad->Net, N) << N->Name << " " << PinOf(Node);
    });
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
    EXPECT_EQ(RealU1->Pad, U1->PadList);
    EXPECT_EQ(End->Component, U1);
}

// Unrouting the line takes its virtual end off already; the pin's removal must not take it off a second
// time, or Undo links it in twice and Undo of the line's own record leaves it in the net.
TEST_F(NetEditingCommandsTest, DeleteNodesOfAPinWithAVirtualEndIsUndoneToTheNetAsItWas)
{
    TNode* End = AddVirtualEndOfU1();
    const std::string Before = DumpNetlist();
    // In any order (Undo puts a node back at the list's head); bounded, since a node linked in twice can
    // close the list on itself.
    const auto Nodes = [this] {
        std::vector<TNode*> Listed;
        for (TNode* N = N1->NodeList; N && Listed.size() < 10; N = static_cast<TNode*>(N->Next))
            Listed.push_back(N);
        std::sort(Listed.begin(), Listed.end());
        return Listed;
    };
    const auto Lists = [&](const TNode* Node) {
        const std::vector<TNode*> Now = Nodes();
        return std::find(Now.begin(), Now.end(), Node) != Now.end();
    };
    const std::vector<TNode*> Listed = Nodes();
    ASSERT_EQ(Listed.size(), 3u);

    RunPicking(81, { { 8'000'000, 10'000'000 } });
    ASSERT_FALSE(Lists(End));
    EXPECT_TRUE(Holds(DumpNetlist(), "pad U1-1 -"));

    Undo();
    ASSERT_EQ(Nodes(), Listed);
    EXPECT_EQ(DumpNetlist(), Before);
    EXPECT_TRUE(IsPadOnBoard(Virtual));
    PostCommand(98);
    Pump();
    ASSERT_FALSE(Lists(End));
    EXPECT_TRUE(Holds(DumpNetlist(), "pad U1-1 -"));
    Undo();
    EXPECT_EQ(Nodes(), Listed);
}

TEST_F(NetEditingCommandsTest, DeleteNodesTakesThePadOutOfItsNetWithItsConnection)
{
    const std::string Before = DumpNetlist();
    const int Beeps = GetBeepCount();
    RunPicking(81, { { 40'000'000, 12'000'000 }, { 8'000'000, 10'000'000 } });
    EXPECT_EQ(GetBeepCount(), Beeps + 1);
    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "pad U1-1 -")) << After;
    EXPECT_FALSE(Holds(After, "node N1 U1-1")) << After;
    EXPECT_EQ(N1->ConnectionList, nullptr);
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

// The line is shown and hidden again while the node goes: Undo gives the connection the marks it had.
TEST_F(NetEditingCommandsTest, UndoOfDeleteNodesGivesTheConnectionItsMarksBack)
{
    for (const std::uint8_t Flags : { std::uint8_t(0), cf_Shown, cf_Failed, std::uint8_t(cf_MemoryTried | cf_Shown) }) {
        SCOPED_TRACE(int(Flags));
        TConnection* Conn = N1->ConnectionList;
        Conn->Flags = Flags;
        RunPicking(81, { { 8'000'000, 10'000'000 } });
        ASSERT_EQ(N1->ConnectionList, nullptr);
        Undo();
        ASSERT_EQ(N1->ConnectionList, Conn);
        EXPECT_EQ(int(Conn->Flags), int(Flags));
    }
}

// A leg laid on an overlay while a connection is routed by hand names the connection, but no unroute takes
// it off: when the connection goes, the track lets go of it (recorded), or a save writes the number of a
// connection that is no longer there.
TEST_F(NetEditingCommandsTest, AnOverlayTrackRoutedForARemovedConnectionLetsGoOfIt)
{
    TConnection* Conn = N1->ConnectionList;
    const auto Routed = [&](TLayer Layer, TCoord X2, TCoord Y2) {
        TTrack T;
        T.Layer = Layer, T.Width = 200'000, T.X1 = 8'000'000, T.Y1 = 10'000'000, T.X2 = X2, T.Y2 = Y2;
        TTrack* Made = AddTrack(T);
        Made->Net = N1, Made->RouteConnection = Conn;
        return Made;
    };
    TTrack* Overlay = Routed(TopOverlayLayer, 3'000'000, 10'000'000);
    Routed(TopLayer, 8'000'000, 4'000'000);
    const auto SignalTracks = [] {
        int Count = 0;
        ForEachTrack([&](TTrack* T) { Count += IsSignalLayer(T->Layer); });
        return Count;
    };
    const struct {
        const char* Name;
        int Command;
        TCoord X, Y;
    } Cases[] = { { "Delete Nodes", 81, 8'000'000, 10'000'000 }, { "Delete Connection", 72, 18'000'000, 15'000'000 } };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RunPicking(Case.Command, { { Case.X, Case.Y } });
        ASSERT_EQ(N1->ConnectionList, nullptr);
        EXPECT_EQ(SignalTracks(), 0);
        EXPECT_EQ(Overlay->RouteConnection, nullptr);
        EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)), "");
        Undo();
        ASSERT_EQ(N1->ConnectionList, Conn);
        EXPECT_EQ(SignalTracks(), 1);
        EXPECT_EQ(Overlay->RouteConnection, Conn);
        EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)), "");
        PostCommand(98);
        Pump();
        EXPECT_EQ(Overlay->RouteConnection, nullptr);
        EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)), "");
        Undo();
        ASSERT_EQ(Overlay->RouteConnection, Conn);
    }
}

TEST_F(NetEditingCommandsTest, PlaceNodeAddsPadsToTheNamedNetAndOffersToCreateAnUnknownOne)
{
    const std::string Before = DumpNetlist();
    Answer = IDYES;
    RunWithNet(3,
        { { "N2", { { 18'000'000, 30'000'000 }, { 40'000'000, 30'000'000 } } },
            { "NEW", { { 22'000'000, 30'000'000 }, { 8'000'000, 10'000'000 } } } });
    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "node N2 U3-1")) << After;
    // A free pad takes the net but becomes no node.
    EXPECT_TRUE(Holds(After, "free pad F N2")) << After;
    // A pad of another net moves: its node and connection leave N1.
    EXPECT_TRUE(Holds(After, "node NEW U3-2")) << After;
    EXPECT_TRUE(Holds(After, "node NEW U1-1")) << After;
    EXPECT_FALSE(Holds(After, "node N1 U1-1")) << After;
    EXPECT_EQ(Boxes,
        (std::vector<std::string> {
            "Free Pads can't be added to a netlist", "Net not found. Would you like to create a new net?" }));
    // Adding to NEW, adding to N2, creating NEW: three steps back.
    for (int I = 0; I < 3; ++I)
        Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

TEST_F(NetEditingCommandsTest, PlaceNetRefusesATakenName)
{
    const std::string Before = DumpNetlist();
    RunWithNet(2, { { "N9", {} }, { "N1", {} } });
    EXPECT_TRUE(Holds(DumpNetlist(), "net N9 t2"));
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Net \"N1\" already exists!" }));
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

TEST_F(NetEditingCommandsTest, DeleteConnectionMakesTheNetManual)
{
    const std::string Before = DumpNetlist();
    RunPicking(72, { { 18'000'000, 15'000'000 } });
    const std::string After = DumpNetlist();
    EXPECT_FALSE(Holds(After, "conn N1 U1-1 U2-1")) << After;
    EXPECT_TRUE(Holds(After, "conn N2 U1-2 U2-2")) << After;
    EXPECT_EQ(N1->Topology, nt_Manual);
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

TEST_F(NetEditingCommandsTest, PlaceConnectionDrawsANewLineRefusesADuplicateAndRejoinsABrokenNet)
{
    const std::string Before = DumpNetlist();
    // U1-1 to U3-1 is new; U2-1 to U1-1 exists the other way round; U2-2 is on another net.
    RunWithNet(1,
        { { "N1",
            { { 8'000'000, 10'000'000 }, { 18'000'000, 30'000'000 }, { 28'000'000, 20'000'000 },
                { 8'000'000, 10'000'000 }, { 28'000'000, 20'000'000 }, { 32'000'000, 20'000'000 } } } },
        2);
    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "conn N1 U1-1 U3-1")) << After;
    EXPECT_TRUE(Holds(After, "pad U3-1 N1")) << After;
    EXPECT_EQ(N1->Topology, nt_Manual);
    EXPECT_EQ(Boxes,
        (std::vector<std::string> {
            "That connection is already in the netlist", "That pad is not on net \"\"N1\"\"" }));
    Undo();
    EXPECT_FALSE(Holds(DumpNetlist(), "pad U3-1 N1"));

    // A net whose only connection was deleted is rejoined when Place Connection ends on it.
    RunPicking(72, { { 18'000'000, 15'000'000 } });
    Boxes.clear();
    RunWithNet(1, { { "N1", {} } });
    EXPECT_TRUE(Holds(DumpNetlist(), "conn N1 U1-1 U2-1"));
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Broken net \"N1\" was automatically rejoined" }));
    Undo();
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

TEST_F(NetEditingCommandsTest, AClickNearALineRedrawsItFromItsFarEnd)
{
    const std::string Before = DumpNetlist();
    // Near the U2-1 end of N1's line, off the pad: the line is taken up from U1-1; cancelling the
    // end pick puts it back.
    RunWithNet(1, { { "N1", { { 26'000'000, 19'000'000 } } } }, 2);
    EXPECT_EQ(DumpNetlist(), Before);
    EXPECT_TRUE(Boxes.empty());

    RunWithNet(1, { { "N1", { { 26'000'000, 19'000'000 }, { 18'000'000, 30'000'000 } } } }, 1);
    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "conn N1 U1-1 U3-1")) << After;
    EXPECT_FALSE(Holds(After, "conn N1 U1-1 U2-1")) << After;
    // U2-1 lost its line and is joined to the nearest reached pad again.
    EXPECT_TRUE(Holds(After, "conn N1 U2-1 U3-1")) << After;
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Broken net \"N1\" was automatically rejoined" }));
    Undo();
    EXPECT_EQ(DumpNetlist(), Before);
}

TEST_F(NetEditingCommandsTest, ChangeNetOpensTheNetDialogOfThePickedConnection)
{
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("CHANGE_NET");
    Script->Type(101, "POWER");
    Script->Do([this](HWindow D) {
        ClickButton(D, IDOK);
        Cancel();
    });
    PostCommand(204);
    Click(18'000'000, 15'000'000);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(N1->Name, "POWER");
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Change N1");
    Undo();
    EXPECT_EQ(N1->Name, "N1");
}

TEST_F(NetEditingCommandsTest, RunEcoFileAppliesTheFileAndUndoesInOneStep)
{
    const std::string Before = DumpNetlist();
    // The open library holds U3's footprint as SO8, for the added and the re-patterned component.
    const std::string Library = (Home / "parts.LIB").string();
    ASSERT_TRUE(WriteNewLibraryFile(Library));
    TComponentLibrary* L = OpenComponentLibrary(Library);
    ASSERT_TRUE(L);
    ASSERT_TRUE(WriteComponentToLibrary(L, U3, "SO8"));
    const std::string Path = (Home / "change.ECO").string();
    std::ofstream(Path, std::ios::binary) << "*KESTRA-ECO*\r\n\r\n*REMARK* 1-Jan-2027 10:00:00\r\n*NET*\r\n"
                                             "*SIGNAL* GND 10\r\nU3.1 U3.2\r\n*DELPIN*\r\nU1.1 N1\r\n"
                                             "*RENNET*\r\nN2 VCC\r\n*JOINNETS*\r\nGND N1\r\n"
                                             "*PART*\r\nR5 SO8\r\n*CHGPART*\r\nU2 AXIAL SO8\r\n";
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Path);
    Script->Click(IDOK);
    PostCommand(177);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    const std::string After = DumpNetlist();
    EXPECT_TRUE(Holds(After, "node N1 U3-1")) << After;
    EXPECT_TRUE(Holds(After, "node N1 U3-2")) << After;
    EXPECT_TRUE(Holds(After, "pad U1-1 -")) << After;
    EXPECT_TRUE(Holds(After, "net VCC t2")) << After;
    EXPECT_TRUE(Holds(After, "net GND t2")) << After;
    EXPECT_TRUE(Holds(After, "pad R5-1 -")) << After;
    // The new footprint keeps each pin's net on the pad of the same designator.
    EXPECT_TRUE(Holds(After, "pad U2-1 N1")) << After;
    std::string Patterns;
    ForEachComponent([&](TComponent* C) { Patterns += GetComponentDesignator(C) + " " + C->Pattern + ";"; });
    EXPECT_NE(Patterns.find("U2 SO8;"), std::string::npos) << Patterns;
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Run ECO");
    Undo();
    // The net the file created goes too.
    EXPECT_EQ(DumpNetlist(), Before);
}

TEST_F(NetEditingCommandsTest, TheLogOfEditsReplaysOntoACopyOfTheBoard)
{
    const std::string Log = (Home / "NETS.ECO").string();
    SetEcoFileName(Log);
    SetEcoLogging(true);
    RunPicking(516, { { 8'000'000, 10'000'000 }, { 32'000'000, 20'000'000 } });
    RunPicking(81, { { 28'000'000, 20'000'000 } });
    Answer = IDYES;
    RunWithNet(3, { { "NEW", { { 18'000'000, 30'000'000 } } } });
    // Pads and nodes; the lines of a replayed net follow its topology, those of a swap stay as drawn.
    const auto Pins = [] {
        std::istringstream In(DumpNetlist());
        std::string Kept;
        for (std::string Line; std::getline(In, Line);)
            if (Line.rfind("pad ", 0) == 0 || Line.rfind("node ", 0) == 0)
                Kept += Line + '\n';
        return Kept;
    };
    const std::string Edited = Pins();
    ASSERT_TRUE(Holds(Edited, "node NEW U3-1")) << Edited;

    OpenPixelBoard("COPY.PCB", ViewLow, Pixel);
    U1 = MakeComponent("U1", 10'000'000, 10'000'000);
    U2 = MakeComponent("U2", 30'000'000, 20'000'000);
    U3 = MakeComponent("U3", 20'000'000, 30'000'000);
    MakeNet("N1", U1->PadList, U2->PadList);
    MakeNet("N2", SecondPad(U1), SecondPad(U2));
    ASSERT_NE(Pins(), Edited);
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, Log);
    Script->Click(IDOK);
    PostCommand(177);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    EXPECT_EQ(Pins(), Edited);
}

} // namespace
