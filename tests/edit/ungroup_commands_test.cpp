// Un-Group and the pad-via conversions through the frame: a component becomes free copies of its
// primitives and leaves the netlist, selected through vias and multi-layer free pads turn into each
// other, and Undo gives back the board as it was.
#include "tests/shell/frame_fixture.h"

#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "resources/command_ids.h"
#include "resources/resource_script.h"
#include "tests/support/board_invariants.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr TCoord ViewLow = 1'000'000;
constexpr TCoord Pixel = 100'000;

std::string NetName(const TPrimitive* P)
{
    return P->Net ? P->Net->Name : "-";
}

// Every record by value, with its owner, net and selection; sorted, so list order does not count.
std::string DumpBoard()
{
    std::vector<std::string> Lines;
    const auto Head = [](const TPrimitive* P) {
        std::ostringstream O;
        O << (P->Component ? GetComponentDesignator(P->Component) : "free") << " n" << NetName(P) << " l" << P->Layer
          << " s" << IsPrimitiveSelected(P);
        return O.str();
    };
    const auto Track = [&](TTrack* T) {
        Lines.push_back("T " + Head(T) + " " + std::to_string(T->X1) + "," + std::to_string(T->Y1) + ","
            + std::to_string(T->X2) + "," + std::to_string(T->Y2));
    };
    const auto Via = [&](TVia* V) {
        Lines.push_back("V " + Head(V) + " " + std::to_string(V->X) + "," + std::to_string(V->Y) + " d"
            + std::to_string(V->Diameter) + " h" + std::to_string(V->HoleSize) + " p" + std::to_string(V->LayerPair));
    };
    const auto Pad = [&](TPad* P) {
        Lines.push_back("P " + Head(P) + " " + std::to_string(P->X) + "," + std::to_string(P->Y) + " s"
            + std::to_string(P->TopXSize) + "x" + std::to_string(P->TopYSize) + " sh" + std::to_string(P->TopShape)
            + std::to_string(P->MidShape) + std::to_string(P->BottomShape) + " pc" + std::to_string(P->PlaneConnection)
            + " '" + P->Designator + "'");
    };
    const auto Arc = [&](TArc* A) {
        Lines.push_back("A " + Head(A) + " " + std::to_string(A->CenterX) + "," + std::to_string(A->CenterY));
    };
    const auto Fill = [&](TFill* F) {
        Lines.push_back("F " + Head(F) + " " + std::to_string(F->X1) + "," + std::to_string(F->Y1));
    };
    const auto String = [&](TStringPrim* S) { Lines.push_back("S " + Head(S) + " '" + S->Text + "'"); };
    ForEachTrack(Track);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachString(String);
    ForEachComponent([&](TComponent* C) {
        Lines.push_back("C " + GetComponentDesignator(C));
        ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via);
    });
    const auto Pin = [](const TNode* N) {
        return (N->Component ? GetComponentDesignator(N->Component) : "free") + "-" + GetNodeRealPad(N)->Designator;
    };
    ForEachNet([&](TNet* N) {
        for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
            Lines.push_back("O " + N->Name + " " + Pin(Node));
        for (auto* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            Lines.push_back("X " + N->Name + " " + Pin(C->Node1) + " " + Pin(C->Node2));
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

class UngroupCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard("UNGROUP.PCB", ViewLow, Pixel);
        Window = View.Window;
        Height = View.Height;
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return Answer ? Answer : DefaultMessageBoxAnswer(Kind);
        });
    }

    TPad* NewPadAt(TCoord X, TCoord Y, TLayer Layer, TCoord SX, TCoord SY, TComponent* Owner)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = Layer, P.X = X, P.Y = Y, P.HoleSize = 300'000, P.Designator = "1";
        P.TopXSize = P.MidXSize = P.BottomXSize = SX;
        P.TopYSize = P.MidYSize = P.BottomYSize = SY;
        P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
        if (!Owner)
            return AddPad(P);
        P.Component = Owner;
        TPad* Made = NewPad(P);
        InsertComponentPad(Made, Owner);
        return Made;
    }

    // U1 around (10, 10) million with pads 1 and 2, a track on net N1, a via and an overlay string;
    // N1 joins U1-1 and U2-1.
    void MakeComponents()
    {
        U1 = MakeComponent("U1", 10'000'000, 10'000'000);
        TComponent* U2 = MakeComponent("U2", 30'000'000, 10'000'000);
        TNet* Net = AddNet();
        Net->Name = "N1";
        TNode* A = AddNodeToList(Net->NodeList);
        TNode* B = AddNodeToList(Net->NodeList);
        A->Component = U1, A->Pad = U1->PadList, B->Component = U2, B->Pad = U2->PadList;
        A->Pad->Net = B->Pad->Net = Net;
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = A, C->Node2 = B;
        // A partly routed line from U2-1 ends on a virtual pad that stands for U1-1.
        TPad* Virtual = NewPadAt(20'000'000, 10'000'000, TopLayer, 0, 0, nullptr);
        Virtual->TopShape = ShapeVirtual;
        Virtual->Net = Net;
        SetVirtualPadNode(Virtual, A);
        TNode* End = AddNodeToList(Net->NodeList);
        End->Component = U1, End->Pad = Virtual;
        TConnection* Partial = AddConnectionToList(Net->ConnectionList);
        Partial->Node1 = B, Partial->Node2 = End;
        TTrack T;
        T.Layer = TopLayer, T.X1 = 8'000'000, T.Y1 = 10'000'000, T.X2 = 8'000'000, T.Y2 = 14'000'000, T.Width = 100'000;
        T.Component = U1;
        TTrack* Track = NewTrack(T);
        Track->Net = Net;
        InsertComponentTrack(Track, U1);
        TVia V;
        V.X = 10'000'000, V.Y = 14'000'000, V.Diameter = 500'000, V.HoleSize = 250'000, V.Component = U1;
        InsertComponentVia(NewVia(V), U1);
        TStringPrim S;
        S.Layer = TopOverlayLayer, S.X = 9'000'000, S.Y = 7'000'000, S.Height = 400'000, S.Text = "MARK";
        S.Component = U1;
        TStringPrim* Mark = NewString(S);
        InsertComponentString(Mark, U1);
        UpdateStringExtents(Mark);
        UpdateComponentExtents(U1);
    }

    TComponent* MakeComponent(const std::string& Designator, TCoord X, TCoord Y)
    {
        TComponent C;
        C.RefX = X, C.RefY = Y, C.Pattern = "AXIAL", C.DesignatorShown = 1;
        TComponent* Made = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = Designator, D.X = X - 2'000'000, D.Y = Y + 2'000'000, D.Height = 600'000;
        D.Component = Made;
        Made->DesignatorString = NewString(D);
        D.Text = "";
        Made->CommentString = NewString(D);
        // The factory makes a record of no owner.
        Made->DesignatorString->Component = Made->CommentString->Component = Made;
        NewPadAt(X + 2'000'000, Y, MultiLayer, 600'000, 600'000, Made)->Designator = "2";
        NewPadAt(X - 2'000'000, Y, MultiLayer, 600'000, 600'000, Made);
        UpdateStringExtents(Made->DesignatorString);
        UpdateStringExtents(Made->CommentString);
        UpdateComponentExtents(Made);
        return Made;
    }

    void Click(TCoord X, TCoord Y) { View.Click(X, Y); }
    void Cancel() { View.RightClick(); }
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }

    TPixelBoard View;
    HWindow Window = 0;
    int Height = 0;
    std::vector<std::string> Boxes;
    int Answer = 0;
    TComponent* U1 = nullptr;
};

TEST_F(UngroupCommandsTest, TheCommandsAreOnTheMenus)
{
    HMenu Full = LoadMenuResource(1);
    ASSERT_TRUE(Full);
    std::vector<int> Found;
    std::vector<HMenu> Menus { Full };
    while (!Menus.empty()) {
        HMenu M = Menus.back();
        Menus.pop_back();
        for (int P = 0; P < GetMenuItemCount(M); ++P)
            if (HMenu Sub = GetSubMenu(M, P))
                Menus.push_back(Sub);
            else
                Found.push_back(GetMenuItemID(M, P));
    }
    DestroyMenu(Full);
    for (int Command : { 174, 263, 264 })
        EXPECT_NE(std::find(Found.begin(), Found.end(), Command), Found.end()) << Command;
}

TEST_F(UngroupCommandsTest, UngroupLeavesFreeCopiesWithoutTheNetlistAndUndoBringsTheComponentBack)
{
    MakeComponents();
    ClearBoardModified();
    const std::string Before = DumpBoard();
    Answer = IDYES;
    PostCommand(174);
    Click(10'000'000, 11'000'000);
    Cancel();
    Pump();
    EXPECT_EQ(Boxes, (std::vector<std::string> { "Confirm Convert Component To Primitives" }));
    const std::string After = DumpBoard();
    EXPECT_FALSE(Holds(After, "C U1")) << After;
    // The pads leave the netlist with the ratsnest line to them; the copper keeps its net.
    EXPECT_TRUE(Holds(After, "P free n- l34 s0 8000000,10000000 s600000x600000 sh222 pc0 '1'")) << After;
    EXPECT_TRUE(Holds(After, "P free n- l34 s0 12000000,10000000 s600000x600000 sh222 pc0 '2'")) << After;
    EXPECT_TRUE(Holds(After, "T free nN1 l1 s0 8000000,10000000,8000000,14000000")) << After;
    EXPECT_TRUE(Holds(After, "V free n- l1 s0 10000000,14000000 d500000 h250000 p0")) << After;
    EXPECT_TRUE(Holds(After, "S free n- l17 s0 'MARK'")) << After;
    // The designator and comment go with the component.
    EXPECT_FALSE(Holds(After, "S free n- l17 s0 'U1'")) << After;
    // Also the node of the virtual pad that stood for U1-1, with its line.
    EXPECT_FALSE(Holds(After, "O N1 U1-1")) << After;
    EXPECT_TRUE(Holds(Before, "X N1 U2-1 U1-1")) << Before;
    EXPECT_FALSE(Holds(After, "X N1 U2-1 U1-1")) << After;
    EXPECT_FALSE(Holds(After, "X N1 U1-1 U2-1")) << After;
    EXPECT_TRUE(Holds(After, "O N1 U2-1")) << After;
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Ungroup U1");
    EXPECT_TRUE(IsBoardModified());
    PostCommand(99);
    Pump();
    EXPECT_EQ(DumpBoard(), Before);
}

// The net's ends do not name a node that left with the component (a save would write a node of no net),
// and Undo gives them back; the vias, free now, are placed as every free via is.
TEST_F(UngroupCommandsTest, UngroupClearsTheNetEndsItTakesAndFreesViasAsPlaced)
{
    MakeComponents();
    TNet* Net = U1->PadList->Net;
    ASSERT_NE(Net, nullptr);
    TNode* U1Pin = nullptr;
    TNode* U2Pin = nullptr;
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (!IsPadVirtual(N->Pad))
            (N->Component == U1 ? U1Pin : U2Pin) = N;
    ASSERT_TRUE(U1Pin && U2Pin);
    Net->SourceNode = U1Pin;
    Net->TerminalNode = U2Pin;
    U1->ViaList->PlacedMark = 0;
    Answer = IDYES;
    PostCommand(174);
    Click(10'000'000, 11'000'000);
    Cancel();
    Pump();
    EXPECT_EQ(Net->SourceNode, nullptr);
    EXPECT_EQ(Net->TerminalNode, U2Pin);
    std::vector<int> Marks;
    ForEachViaAnyLayer([&](TVia* V) { Marks.push_back(V->PlacedMark); });
    EXPECT_EQ(Marks, std::vector<int> { 1 });
    PostCommand(99);
    Pump();
    EXPECT_EQ(Net->SourceNode, U1Pin);
    EXPECT_EQ(Net->TerminalNode, U2Pin);
}

// The connections that leave with the pins take the routes' references with them: free copper routed for
// them names none (a save would write a record the journal may have freed), and Undo gives them back.
TEST_F(UngroupCommandsTest, CopperRoutedForAConnectionThatLeavesNamesNoneUntilUndo)
{
    MakeComponents();
    TNet* Net = U1->PadList->Net;
    std::vector<TTrack*> Routes;
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
        TTrack R;
        R.Layer = TopLayer, R.X1 = 12'000'000, R.Y1 = 5'000'000, R.X2 = 18'000'000, R.Y2 = 5'000'000;
        R.Width = 100'000;
        TTrack* T = AddTrack(R);
        T->Net = Net;
        T->RouteConnection = C;
        Routes.push_back(T);
    }
    ASSERT_EQ(Routes.size(), 2u);
    std::vector<TConnection*> Named;
    for (TTrack* T : Routes)
        Named.push_back(T->RouteConnection);
    Answer = IDYES;
    PostCommand(174);
    Click(10'000'000, 11'000'000);
    Cancel();
    Pump();
    for (TTrack* T : Routes)
        EXPECT_EQ(T->RouteConnection, nullptr);
    PostCommand(99);
    Pump();
    for (std::size_t I = 0; I < Routes.size(); ++I)
        EXPECT_EQ(Routes[I]->RouteConnection, Named[I]);
}

// A line that leaves with a pin takes its virtual ends along, whichever pin they stand for: a virtual pad
// left behind would be the pad of no node or stand for a pin that is gone, and a save would write it.
TEST_F(UngroupCommandsTest, TheVirtualEndsOfTheLinesThatLeaveGoWithThemUntilUndo)
{
    MakeComponents();
    // N2 joins U1-2 and U2-2; its line is partly routed from U1-2 to a virtual end that stands for U2-2.
    TComponent* U2 = nullptr;
    ForEachComponent([&](TComponent* C) {
        if (C != U1)
            U2 = C;
    });
    ASSERT_NE(U2, nullptr);
    TNet* Net = AddNet();
    Net->Name = "N2";
    TNode* Near = AddNodeToList(Net->NodeList);
    TNode* Far = AddNodeToList(Net->NodeList);
    Near->Component = U1, Near->Pad = static_cast<TPad*>(U1->PadList->Next);
    Far->Component = U2, Far->Pad = static_cast<TPad*>(U2->PadList->Next);
    ASSERT_TRUE(Near->Pad && Far->Pad);
    Near->Pad->Net = Far->Pad->Net = Net;
    TPad* Virtual = NewPadAt(20'000'000, 12'000'000, TopLayer, 0, 0, nullptr);
    Virtual->TopShape = ShapeVirtual;
    Virtual->Net = Net;
    SetVirtualPadNode(Virtual, Far);
    TNode* End = AddNodeToList(Net->NodeList);
    End->Component = U2, End->Pad = Virtual;
    TConnection* Partial = AddConnectionToList(Net->ConnectionList);
    Partial->Node1 = Near, Partial->Node2 = End;
    // And a virtual end for U1-2 that no line ends on.
    TPad* Lone = NewPadAt(12'000'000, 12'000'000, TopLayer, 0, 0, nullptr);
    Lone->TopShape = ShapeVirtual;
    Lone->Net = Net;
    SetVirtualPadNode(Lone, Near);
    TNode* LoneEnd = AddNodeToList(Net->NodeList);
    LoneEnd->Component = U1, LoneEnd->Pad = Lone;
    const auto Sound = [] { return DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)); };
    const auto VirtualPads = [] {
        int Count = 0;
        ForEachPad([&](TPad* P) { Count += IsPadVirtual(P); });
        return Count;
    };
    ASSERT_EQ(Sound(), "");
    ASSERT_EQ(VirtualPads(), 3);
    const std::string Before = DumpBoard();

    Answer = IDYES;
    PostCommand(174);
    Click(10'000'000, 11'000'000);
    Cancel();
    Pump();
    EXPECT_EQ(Sound(), "");
    EXPECT_EQ(VirtualPads(), 0);
    const std::string After = DumpBoard();
    EXPECT_TRUE(Holds(After, "O N1 U2-1")) << After;
    EXPECT_TRUE(Holds(After, "O N2 U2-2")) << After;
    EXPECT_TRUE(Holds(Before, "X N2 U1-2 U2-2")) << Before;
    EXPECT_FALSE(Holds(After, "X N2 U1-2 U2-2")) << After;

    PostCommand(Cmd::EditUndo);
    Pump();
    EXPECT_EQ(Sound(), "");
    EXPECT_EQ(DumpBoard(), Before);
    PostCommand(Cmd::EditRedo);
    Pump();
    EXPECT_EQ(Sound(), "");
    EXPECT_EQ(DumpBoard(), After);
}

TEST_F(UngroupCommandsTest, NoKeepsTheComponentAndCancelEndsTheCommand)
{
    MakeComponents();
    ClearBoardModified();
    const std::string Before = DumpBoard();
    for (int Reply : { IDNO, IDCANCEL }) {
        Answer = Reply;
        Boxes.clear();
        PostCommand(174);
        Click(10'000'000, 11'000'000);
        if (Reply == IDNO)
            Cancel();
        Pump();
        EXPECT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(DumpBoard(), Before);
        // Picked and asked: the board counts as modified whatever the answer.
        EXPECT_TRUE(IsBoardModified());
    }
}

TEST_F(UngroupCommandsTest, SelectedPadsAndViasConvertIntoEachOtherAndBack)
{
    TNet* Plane = AddNet();
    Plane->Name = "GND";
    Plane->Layer = 24;
    TVia V;
    V.X = 5'000'000, V.Y = 5'000'000, V.Diameter = 700'000, V.HoleSize = 350'000;
    TVia* Through = AddVia(V);
    Through->Net = Plane;
    SelectPrimitive(Through);
    V.X = 15'000'000, V.LayerPair = 1;
    SelectPrimitive(AddVia(V));
    V.X = 25'000'000, V.LayerPair = 0;
    AddVia(V);
    TPad* Oblong = NewPadAt(5'000'000, 20'000'000, MultiLayer, 800'000, 500'000, nullptr);
    Oblong->Net = Plane;
    SelectPrimitive(Oblong);
    SelectPrimitive(NewPadAt(15'000'000, 20'000'000, TopLayer, 800'000, 500'000, nullptr));
    ClearBoardModified();
    const std::string Before = DumpBoard();

    Run(263);
    std::string Dump = DumpBoard();
    // An oblong pad gives a via of its larger size, on its net, still selected.
    EXPECT_TRUE(Holds(Dump, "V free nGND l1 s1 5000000,20000000 d800000 h300000 p0")) << Dump;
    EXPECT_TRUE(Holds(Dump, "P free n- l1 s1 15000000,20000000 s800000x500000 sh222 pc0 '1'")) << Dump;
    EXPECT_TRUE(IsBoardModified());

    ClearBoardModified();
    Run(264);
    EXPECT_TRUE(IsBoardModified());
    Dump = DumpBoard();
    // Round pads of the via's diameter at the via's point; on plane 2 the pad takes its relief.
    EXPECT_TRUE(Holds(Dump, "P free nGND l34 s1 5000000,5000000 s700000x700000 sh111 pc4 '0'")) << Dump;
    EXPECT_TRUE(Holds(Dump, "P free nGND l34 s1 5000000,20000000 s800000x800000 sh111 pc4 '0'")) << Dump;
    // The blind via and the unselected one stay.
    EXPECT_TRUE(Holds(Dump, "V free n- l1 s1 15000000,5000000 d700000 h350000 p1")) << Dump;
    EXPECT_TRUE(Holds(Dump, "V free n- l1 s0 25000000,5000000 d700000 h350000 p0")) << Dump;
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Convert Vias to Pads");

    PostCommand(99);
    PostCommand(99);
    Pump();
    EXPECT_EQ(DumpBoard(), Before);
}

// The router's escape from a surface pad leaves a connection's end on all layers: a selected virtual end
// is no free pad to turn into a via, or the connection would end on a pad off the board.
TEST_F(UngroupCommandsTest, AVirtualEndOnAllLayersIsNoPadToConvert)
{
    MakeComponents();
    ForEachComponent([](TComponent* C) { SetComponentOwnership(C); });
    TPad* Virtual = nullptr;
    ForEachPad([&](TPad* P) { Virtual = IsPadVirtual(P) ? P : Virtual; });
    ASSERT_NE(Virtual, nullptr);
    TConnection* Partial = nullptr;
    for (TConnection* C = Virtual->Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        Partial = C->Node2->Pad == Virtual ? C : Partial;
    ASSERT_NE(Partial, nullptr);
    MoveConnectionEnd(20'000'000, 10'000'000, MultiLayer, Virtual->Net, Partial, false);
    ASSERT_EQ(Virtual->Layer, MultiLayer);
    Run(34);
    ASSERT_TRUE(IsPrimitiveSelected(Virtual));
    const std::string Before = DumpBoard();
    Run(263);
    EXPECT_EQ(DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)), "");
    EXPECT_EQ(Partial->Node2->Pad, Virtual);
    int Vias = 0;
    ForEachViaAnyLayer([&](TVia* V) { Vias += !V->Component; });
    EXPECT_EQ(Vias, 0);
    EXPECT_EQ(DumpBoard(), Before);
}

} // namespace
