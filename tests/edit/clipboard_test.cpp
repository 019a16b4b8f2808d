// Copy, Cut, Paste, Paste on Current Layer, Paste Array and Export Selection through the frame: what
// the copies carry, where they land, how designators are renumbered, and the selection file that
// reads back as the selection.
#include "tests/edit/selection_edit_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/clipboard.h"
#include "files/text_board_format.h"
#include "files/text_board_reader.h"
#include "model/component_ownership.h"
#include "model/primitive_fields.h"
#include "platform/menu.h"
#include "pour/polygon_planes.h"
#include "resources/command_ids.h"
#include "tests/support/board_invariants.h"
#include "uikit/file_name_dialog.h"

#include <set>

namespace {

// Drives the clipboard the way a user does: the helpers post a menu command and the mouse input it
// waits for, then pump the queue until all of it has run. The clipboard, SessionSettings and
// PourHooks are global state that outlives a test, so SetUp puts them into a known condition, and
// TearDown empties the clipboard and restores the hooks.
class ClipboardTest : public SelectionEditTest {
protected:
    void SetUp() override
    {
        SelectionEditTest::SetUp();
        ClearClipboard();
        SessionSettings->DeselectBeforeSelecting = 1; // a paste replaces the selection
        // With duplicates off, a pasted component whose designator is taken has to be renumbered.
        // PasteArrayRenumbersDesignators sets this and the increment again for each row of its
        // table.
        SessionSettings->DuplicateDesignatorsAllowed = 0;
        SessionSettings->ArrayTextIncrement = "1";
        // A pasted plane asks its options before its repour; these tests are about the copies alone.
        SavedPourHooks = PourHooks;
        PourHooks.EditPlaneOptions = [] { return false; };
    }
    void TearDown() override
    {
        // The hooks go back before the base class tears down, so nothing after this test sees the
        // stubbed plane options.
        PourHooks = SavedPourHooks;
        ClearClipboard();
        SelectionEditTest::TearDown();
    }

    // Copy with the reference point at (X, Y).
    void CopyAt(TCoord X, TCoord Y, int Command = 29)
    {
        // The command goes into the queue ahead of the click, so by the time the click is handled
        // the command is already waiting for its reference point. Cut asks for a point in the same
        // way, so tests pass its command number here too.
        PostCommand(Command);
        Click(X, Y);
        Pump();
    }
    // Paste with the clipboard's reference point put down at (X, Y).
    void PasteAt(TCoord X, TCoord Y, int Command = 39)
    {
        // The objects land shifted by the paste point minus the copy's reference point. Copied at
        // (10, 10) and pasted at (20, 10), in millions, an object at X 12 ends up at X 22.
        PostCommand(Command);
        Move(X, Y);
        Click(X, Y);
        Pump();
    }
    // Selects a component together with its two texts and its pads. These are primitives with a
    // selection state of their own, and the tests compare dumps of the selection that cover them
    // as well.
    void Select(TComponent* C)
    {
        SelectPrimitive(C);
        SelectPrimitive(C->DesignatorString);
        SelectPrimitive(C->CommentString);
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            SelectPrimitive(P);
    }
    TPourHooks SavedPourHooks;
    // A set folds equal names into one, so a test that must rule out duplicates also checks the
    // number of components, or uses ComponentNames.
    static std::set<std::string> Designators()
    {
        std::set<std::string> Names;
        ForEachComponent([&](TComponent* C) { Names.insert(C->DesignatorString->Text); });
        return Names;
    }
    // Keeps repeated names, which the row that allows duplicates needs: two components both called
    // U5 must count as two.
    static std::multiset<std::string> ComponentNames()
    {
        std::multiset<std::string> Names;
        ForEachComponent([&](TComponent* C) { Names.insert(C->DesignatorString->Text); });
        return Names;
    }
    static std::multiset<std::string> FreePadNames()
    {
        std::multiset<std::string> Names;
        ForEachPad([&](TPad* P) { Names.insert(P->Designator); });
        return Names;
    }
};

// Follows one copy through two pastes and two undos. The originals carry a net, and the track is
// locked, so that the copies can be seen to drop both.
TEST_F(ClipboardTest, CopyPastesTwiceTheSameUnlockedNetlessCopies)
{
    TTrack* Line = Track(10'000'000, 10'000'000, 15'000'000, 10'000'000);
    TNet* Net = AddNet();
    Net->Name = "GND";
    Line->Net = Net;
    Line->Unlocked = 0;
    TComponent* Comp = Component("U5", 12'000'000, 15'000'000);
    Component("U1", 30'000'000, 30'000'000);
    Comp->PadList->Net = Net;

    const auto PasteGreyed = [] {
        // The frame sets the grey state of its menu items when a menu is about to open. Sending
        // WM_INITMENU makes it do so now; without it GetMenuState would report whatever state was
        // set last.
        SendMessage(FrameWindowHandle, WM_INITMENU, static_cast<WParam>(CurrentMenu));
        return (GetMenuState(CurrentMenu, 39, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    EXPECT_TRUE(PasteGreyed()) << "nothing to paste yet";
    CopyAt(10'000'000, 10'000'000);
    EXPECT_TRUE(PasteGreyed()) << "a copy of nothing leaves nothing to paste";
    SelectPrimitive(Line);
    Select(Comp);
    // Dump(true) covers the selected objects only. The text is taken before the copy so that any
    // change to the objects or to their selection shows up as a difference afterwards.
    const std::string Selection = Dump(true);
    CopyAt(10'000'000, 10'000'000);
    EXPECT_TRUE(ClipboardHasContent());
    EXPECT_FALSE(PasteGreyed());
    EXPECT_EQ(Dump(true), Selection) << "the copied objects stay selected";
    EXPECT_EQ(Comp->PadList->Component, Comp) << "and keep their owner";
    EXPECT_TRUE(IsPrimitiveSelected(static_cast<TPad*>(Comp->PadList->Next)));

    // The reference point moves from X 10,000,000 to 20,000,000 with Y unchanged, so the track's
    // ends go from 10 and 15 million to 20 and 25 million, and the component's RefX from 12 to 22
    // million.
    PasteAt(20'000'000, 10'000'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Paste");
    EXPECT_FALSE(IsPrimitiveSelected(Line)) << "the paste replaced the selection";
    std::vector<TTrack*> Pasted;
    ForEachTrack([&](TTrack* T) {
        if (T != Line)
            Pasted.push_back(T);
    });
    ASSERT_EQ(Pasted.size(), 1u);
    EXPECT_EQ(Pasted[0]->X1, 20'000'000);
    EXPECT_EQ(Pasted[0]->X2, 25'000'000);
    EXPECT_EQ(Pasted[0]->Net, nullptr);
    EXPECT_EQ(Pasted[0]->Unlocked, 1);
    EXPECT_TRUE(IsPrimitiveSelected(Pasted[0])) << "the pasted copy is the selection";
    TComponent* Copy = nullptr;
    // U1 and U5 are on the board, so the renumbered copy is looked up as U2, the first gap, and
    // not as U6.
    ForEachComponent([&](TComponent* C) {
        if (C->DesignatorString->Text == "U2")
            Copy = C;
    });
    ASSERT_NE(Copy, nullptr) << "U5 is taken: the lowest free U number";
    EXPECT_EQ(Copy->RefX, 22'000'000);
    EXPECT_EQ(Copy->PrimitivesLocked, 1);
    EXPECT_EQ(Copy->PadList->Net, nullptr);
    EXPECT_EQ(Copy->PadList->Component, Copy);

    PasteAt(20'000'000, 20'000'000);
    EXPECT_EQ(CountList(GetBoardComponentList()), 4);
    // U3 is the next gap after the first paste took U2. Four names in the set together with the
    // count of four components above prove that no designator is used twice.
    EXPECT_EQ(Designators(), (std::set<std::string> { "U1", "U2", "U3", "U5" }));
    int AtSecond = 0;
    ForEachTrack([&](TTrack* T) { AtSecond += T->Y1 == 20'000'000 && T->X1 == 20'000'000; });
    EXPECT_EQ(AtSecond, 1) << "the second paste inserts the same content again";

    // Each paste is one undo step, so two steps bring the board back from four components and
    // three tracks to the two components and the one track it started with.
    Undo();
    Undo();
    EXPECT_EQ(CountList(GetBoardComponentList()), 2);
    int Tracks = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    EXPECT_EQ(Tracks, 1);
}

TEST_F(ClipboardTest, PasteArrayRenumbersDesignators)
{
    // Each row puts one object on the board, copies it and pastes it. A Count of 0 means a plain
    // paste, any other value an array of that many items. Expected lists the original as well as
    // the copies: R1 with increment 2 and two items gives R1, R3 and R5. Keep the free pad row
    // last, because the checks after the loop look at the pads it leaves.
    struct {
        const char* Name;
        bool Component;
        const char* Designator;
        const char* Increment;
        int Count;
        bool Duplicates;
        std::multiset<std::string> Expected;
    } Cases[] = {
        { "a single paste of a taken designator takes the lowest free", true, "U5", "1", 0, false, { "U1", "U5" } },
        { "duplicates allowed keep it", true, "U5", "1", 0, true, { "U5", "U5" } },
        { "an array steps on by the increment", true, "U5", "1", 3, false, { "U5", "U6", "U7", "U8" } },
        { "an increment of two", true, "R1", "2", 2, false, { "R1", "R3", "R5" } },
        { "a letter increment takes the first free letter", true, "D", "A", 2, false, { "D", "DA", "DB" } },
        { "free pads step on once more per item", false, "1", "1", 3, false, { "1", "2", "3", "4" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        ClearClipboard();
        // The rows share one board, so what the row before left is selected and removed first.
        // Otherwise its names would count as taken and would also turn up in the compared lists.
        ForEachComponent([](TComponent* K) { SelectPrimitive(K); });
        ForEachPad([](TPad* P) { SelectPrimitive(P); });
        Run(36);
        SessionSettings->DuplicateDesignatorsAllowed = C.Duplicates;
        SessionSettings->ArrayTextIncrement = C.Increment;
        SessionSettings->ArrayCount = static_cast<std::int16_t>(C.Count);
        SessionSettings->ArrayCircular = 0;
        SessionSettings->ArrayXSpacing = 5'000'000;
        SessionSettings->ArrayYSpacing = 0;
        if (C.Component)
            Select(Component(C.Designator, 10'000'000, 10'000'000));
        else
            SelectPrimitive(Pad(10'000'000, 10'000'000, C.Designator));
        CopyAt(10'000'000, 10'000'000);
        if (C.Count == 0)
            PasteAt(10'000'000, 20'000'000);
        else {
            // The array takes its count and spacing straight from SessionSettings, filled in
            // above, and needs just one click for the start point.
            PostCommand(262);
            Click(10'000'000, 20'000'000);
            Pump();
        }
        EXPECT_EQ(C.Component ? ComponentNames() : FreePadNames(), C.Expected);
    }
    // The items of the last array lie one spacing apart from the start point.
    std::set<TCoord> Xs;
    // The filter on Y leaves out the original pad at Y 10,000,000. The first item lies on the
    // start point itself, so three items at a spacing of 5,000,000 have X 10, 15 and 20 million.
    ForEachPad([&](TPad* P) {
        if (P->Y == 20'000'000)
            Xs.insert(P->X);
    });
    EXPECT_EQ(Xs, (std::set<TCoord> { 10'000'000, 15'000'000, 20'000'000 }));
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Paste Array");
    Undo();
    EXPECT_EQ(FreePadNames(), (std::multiset<std::string> { "1" })) << "the whole array is one step";
}

// Goes through the setup dialog instead of writing SessionSettings, then gives two points: the
// centre of the circle and the place of the first item.
TEST_F(ClipboardTest, PasteArrayFromItsDialogAroundACentre)
{
    Select(Component("U1", 20'000'000, 10'000'000));
    CopyAt(20'000'000, 10'000'000);
    // The script has to be in place before Run(505), because the dialog opens and is answered
    // while that call is still running. Done() afterwards tells that every step was reached.
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("SETUP_REPEAT");
    Script->Type(101, "4");
    Script->Type(102, "1");
    Script->Type(108, "90");
    Script->Click(109);
    // OK, then the centre and the start point: the clicks wait in the queue behind the command that
    // the dialog posts.
    Script->Do([this](HWindow D) {
        SendMessage(D, WM_COMMAND, IDOK);
        Click(20'000'000, 20'000'000);
        Click(20'000'000, 10'000'000);
    });
    Run(505);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    std::set<std::pair<TCoord, TCoord>> Refs;
    std::set<double> Turns;
    ForEachComponent([&](TComponent* C) {
        // The original sits at (20,000,000, 10,000,000), exactly where the first item lands. If it
        // were not left out by name, it would hide a missing first item.
        if (C->DesignatorString->Text != "U1") {
            Refs.insert({ C->RefX, C->RefY });
            Turns.insert(C->Rotation);
        }
    });
    // Four items a quarter turn apart on the circle of radius 10,000,000 about (20,000,000, 20,000,000).
    EXPECT_EQ(Refs,
        (std::set<std::pair<TCoord, TCoord>> { { 20'000'000, 10'000'000 }, { 30'000'000, 20'000'000 },
            { 20'000'000, 30'000'000 }, { 10'000'000, 20'000'000 } }));
    EXPECT_EQ(Turns, (std::set<double> { 0, 90, 180, 270 }));
    // The original keeps U1, so the four items take U2 to U5.
    EXPECT_EQ(Designators(), (std::set<std::string> { "U1", "U2", "U3", "U4", "U5" }));
}

TEST_F(ClipboardTest, PasteOnCurrentLayerAndPolygonPours)
{
    TComponent* Comp = Component("U1", 10'000'000, 10'000'000);
    Select(Comp);
    CopyAt(10'000'000, 10'000'000);
    // The layer is changed after the copy was made, so the test shows that the layer current at
    // the time of the paste decides, not the one at the time of the copy.
    SetCurrentLayer(BottomLayer);
    PasteAt(20'000'000, 10'000'000, 40);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Paste on Current");
    // With two components on the board, the copy is whichever is not Comp. Looking at both places
    // keeps the test independent of which end of the list a paste inserts at.
    TComponent* Copy = GetBoardComponentList() == Comp ? static_cast<TComponent*>(Comp->Next) : GetBoardComponentList();
    ASSERT_NE(Copy, Comp);
    EXPECT_EQ(Copy->Layer, BottomLayer);
    for (TPad* P = Copy->PadList; P; P = static_cast<TPad*>(P->Next))
        EXPECT_EQ(P->Layer, BottomLayer);
    EXPECT_EQ(Copy->DesignatorString->Layer, BottomLayer);
    EXPECT_EQ(Comp->PadList->Layer, MultiLayer) << "the original stays as it was";

    // A poured track follows its polygon only when the polygon is copied too.
    DeselectAll();
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = Poly->Y1 = 3'000'000, Poly->X2 = Poly->Y2 = 8'000'000;
    Poly->Vertices[0] = { 3'000'000, 3'000'000 }, Poly->Vertices[1] = { 8'000'000, 8'000'000 };
    Poly->VertexCount = 1;
    ASSERT_TRUE(InsertPolygon(Poly));
    TTrack* Poured = Track(4'000'000, 4'000'000, 7'000'000, 4'000'000);
    // The link is set by hand, so the track belongs to the polygon as a poured one would without a
    // real pour having to run.
    Poured->Polygon = Poly;
    SetCurrentLayer(TopLayer);
    // First the track is copied alone and its copy must have no polygon; then both are copied and
    // the track's copy must point to the polygon's copy, never to the original.
    for (bool WithPolygon : { false, true }) {
        SCOPED_TRACE(WithPolygon);
        DeselectAll();
        SelectPrimitive(Poured);
        if (WithPolygon)
            SelectPrimitive(Poly);
        CopyAt(4'000'000, 4'000'000);
        PasteAt(4'000'000, 30'000'000);
        TTrack* Copy = nullptr;
        ForEachTrack([&](TTrack* T) {
            if (T->Y1 == 30'000'000)
                Copy = T;
        });
        ASSERT_NE(Copy, nullptr);
        if (WithPolygon) {
            ASSERT_NE(Copy->Polygon, nullptr);
            EXPECT_NE(Copy->Polygon, Poly);
            // The paste shifts Y by 30,000,000 - 4,000,000 = 26,000,000, which takes the polygon's
            // Y1 from 3,000,000 to 29,000,000.
            EXPECT_EQ(Copy->Polygon->Y1, 29'000'000) << "the polygon's copy moved with it";
        } else
            EXPECT_EQ(Copy->Polygon, nullptr);
        // Without this the second pass would find the first pass's track at Y 30,000,000 as well
        // and might check the wrong one.
        Undo();
    }
}

// A polygon's vertex arcs are arcs: the clipboard's copies of them are freed as arcs when the next copy
// replaces them, and a paste gives the pasted polygon arcs of its own.
TEST_F(ClipboardTest, APolygonWithVertexArcsIsCopiedTwiceAndPasted)
{
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = Poly->Y1 = 3'000'000, Poly->X2 = Poly->Y2 = 8'000'000;
    Poly->VertexCount = 1;
    // Edge is only a template on the stack. The polygon must hold the separate arc that NewArc
    // makes from it, linked in both directions.
    TArc Edge;
    Edge.Layer = TopLayer, Edge.CenterX = Edge.CenterY = 5'000'000, Edge.Radius = 1'000'000, Edge.EndAngle = 90;
    TArc* Arc = NewArc(Edge);
    Arc->Polygon = Poly;
    Poly->VertexArcs[0] = Arc;
    ASSERT_TRUE(InsertPolygon(Poly));
    SelectPrimitive(Poly);
    SelectPrimitive(Track(4'000'000, 4'000'000, 7'000'000, 4'000'000));
    CopyAt(4'000'000, 4'000'000);
    CopyAt(4'000'000, 4'000'000);
    PasteAt(4'000'000, 30'000'000);
    TPolygon* Copy = nullptr;
    ForEachPolygon([&](TPolygon* P) { Copy = P != Poly ? P : Copy; });
    ASSERT_NE(Copy, nullptr);
    ASSERT_NE(Copy->VertexArcs[0], nullptr);
    // If both polygons held the same arc, freeing or moving one polygon's arc would damage the
    // other.
    EXPECT_NE(Copy->VertexArcs[0], Arc);
    EXPECT_EQ(Poly->VertexArcs[0], Arc) << "the original keeps its own arc";
}

// One dump of the selection is the yardstick for both halves: the board after cut and paste, and
// the exported file read into an empty board. The export comes first because Cut takes the
// selection off the board.
TEST_F(ClipboardTest, CutLeavesTheClipboardFilledAndExportReadsBackAsTheSelection)
{
    Track(10'000'000, 10'000'000, 15'000'000, 10'000'000);
    TComponent* Comp = Component("U7", 20'000'000, 10'000'000);
    TVia V;
    V.X = 25'000'000, V.Y = 12'000'000, V.Diameter = 500'000, V.HoleSize = 250'000;
    AddVia(V);
    Pad(30'000'000, 30'000'000, "9");
    // Select Inside around everything but the last pad.
    PostCommand(32);
    Click(5'000'000, 5'000'000);
    Click(28'000'000, 20'000'000);
    Pump();
    ASSERT_TRUE(IsPrimitiveSelected(Comp));
    const std::string Selection = Dump(true);

    const std::string File = (Home / "PART.PCB").string();
    // A file left by an earlier run could otherwise be read back below and hide an export that
    // wrote nothing.
    std::filesystem::remove(File);
    // The dialog starts where the last one, maybe of another test, was.
    SetFileDialogDirectory(Home.string());
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    // The name is typed without an extension, while the file read back is PART.PCB, so the test
    // also relies on the extension being added.
    Script->Type(100, "PART");
    Script->Click(IDOK);
    Run(47);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);

    CopyAt(10'000'000, 10'000'000, 30);
    EXPECT_EQ(Dump(), "P 30000000 30000000 0 34 9\n") << "Cut removed the selection";
    EXPECT_TRUE(ClipboardHasContent());
    // Pasting at the point used as the reference gives a shift of zero. U7 is free again after the
    // cut, so the component keeps its designator and the dump can match exactly.
    PasteAt(10'000'000, 10'000'000);
    EXPECT_EQ(Dump(true), Selection) << "pasted back in place";

    // The exported file opened on its own board holds just the selection.
    OpenBoardWindow("BACK.PCB");
    bool ViewRestored = false;
    ASSERT_TRUE(ReadTextBoardFile(File, tv_270, ViewRestored));
    // The new board was empty, so the full dump lists just what the file brought in.
    EXPECT_EQ(Dump(), Selection);
}

// A virtual pad is a connection's working end: a copy of everything leaves it out, since its copy would stand
// for no node of the board (or for one a reopen has freed).
TEST_F(ClipboardTest, ACopyLeavesVirtualEndPadsOut)
{
    TComponent* Comp = Component("U1", 30'000'000, 10'000'000);
    TPad* Free = Pad(25'000'000, 25'000'000);
    TPad* Virtual = PartlyRoutedLine(Free, Comp->PadList, 25'000'000, 15'000'000);
    const auto VirtualPads = [] {
        int N = 0;
        ForEachPad([&](TPad* P) { N += IsPadVirtual(P); });
        return N;
    };
    Run(Cmd::EditSelectAll);
    ASSERT_TRUE(IsPrimitiveSelected(Virtual));
    CopyAt(25'000'000, 25'000'000);
    PasteAt(10'000'000, 25'000'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Paste");
    EXPECT_EQ(CountList(GetBoardComponentList()), 2) << "the rest was pasted";
    // The one left is the original; a second would be a pasted copy.
    EXPECT_EQ(VirtualPads(), 1);
    // Only faults that mention virtual pads fail this test. VirtualEndClipboardTest builds a fully
    // linked board and can demand that there are no faults at all.
    for (const std::string& F : CheckBoardInvariants(CurrentBoard))
        EXPECT_EQ(F.find("virtual"), std::string::npos) << F;
}

// A partly routed connection ends on a virtual pad that Select All takes in with the rest. It stands for
// its connection's end, so no copy of it may land on the board standing for nothing, and Cut leaves the
// connection whole.
class VirtualEndClipboardTest : public ClipboardTest {
protected:
    void SetUp() override
    {
        ClipboardTest::SetUp();
        TComponent* U1 = Component("U1", 10'000'000, 10'000'000);
        TComponent* U2 = Component("U2", 30'000'000, 10'000'000);
        SetComponentOwnership(U1);
        SetComponentOwnership(U2);
        Net = AddNet();
        Net->Name = "N1";
        C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = Node(U1, static_cast<TPad*>(U1->PadList->Next));
        C->Node2 = Node(U2, U2->PadList);
        // The track covers the stretch from 12,000,000 to 18,000,000, and moving the connection's
        // end to 18,000,000 leaves the rest towards U2 unrouted. From then on Node1 points to the
        // virtual pad instead of U1's own pad, so End can only be read after the move.
        TTrack* Routed = Track(12'000'000, 10'000'000, 18'000'000, 10'000'000);
        Routed->Net = Net, Routed->RouteConnection = C;
        MoveConnectionEnd(18'000'000, 10'000'000, TopLayer, Net, C, true);
        End = C->Node1->Pad;
        ASSERT_TRUE(IsPadVirtual(End));
        // The board has to be sound before the test starts, so that any fault found later comes
        // from the clipboard commands.
        ASSERT_EQ(Faults(), "");
    }
    // Adds a node to Net's list and puts the pad on that net, so Net must already be set. The pad
    // and the node have to agree on the net.
    TNode* Node(TComponent* Comp, TPad* P)
    {
        TNode* N = AddNodeToList(Net->NodeList);
        N->Component = Comp, N->Pad = P;
        P->Net = Net;
        return N;
    }
    static std::string Faults() { return DescribeBoardFaults(CheckBoardInvariants(CurrentBoard)); }
    static int VirtualPads()
    {
        int Count = 0;
        ForEachPad([&](TPad* P) { Count += IsPadVirtual(P); });
        return Count;
    }
    void PasteArrayAt(TCoord X, TCoord Y)
    {
        // Two items 10,000,000 apart in Y: a start at Y 50,000,000 puts the second at 60,000,000,
        // clear of the earlier paste.
        SessionSettings->ArrayCount = 2;
        SessionSettings->ArrayCircular = 0;
        SessionSettings->ArrayXSpacing = 0;
        SessionSettings->ArrayYSpacing = 10'000'000;
        PostCommand(Cmd::PasteAnArrayOfTheClipboard);
        Click(X, Y);
        Pump();
    }
    TNet* Net = nullptr;
    TConnection* C = nullptr;
    TPad* End = nullptr;
};

TEST_F(VirtualEndClipboardTest, PastesCarryNoCopyOfTheEnd)
{
    Run(Cmd::EditSelectAll);
    ASSERT_TRUE(IsPrimitiveSelected(End));
    const std::string Before = Dump();
    CopyAt(10'000'000, 10'000'000, Cmd::EditCopy);
    PasteAt(10'000'000, 30'000'000, Cmd::EditPaste);
    EXPECT_EQ(Faults(), "");
    EXPECT_EQ(VirtualPads(), 1);
    // Two originals and two copies make four components. The array of two then adds two more per
    // item, which gives eight.
    EXPECT_EQ(CountList(GetBoardComponentList()), 4) << "the rest of the selection is pasted";
    PasteArrayAt(10'000'000, 50'000'000);
    EXPECT_EQ(Faults(), "");
    EXPECT_EQ(VirtualPads(), 1);
    EXPECT_EQ(CountList(GetBoardComponentList()), 8);
    // Compares the pointer itself: the connection must still hold the very same pad, not an equal
    // one put in its place.
    EXPECT_EQ(C->Node1->Pad, End) << "the connection still ends where it was routed to";
    Undo();
    Undo();
    EXPECT_EQ(Dump(), Before);
    EXPECT_EQ(Faults(), "");
}

TEST_F(VirtualEndClipboardTest, CutAndUndoLeaveTheConnectionSound)
{
    // The narrow selection runs first, and it is the only pass that uses End, so the pointer is
    // read before any cut or undo has touched the pad.
    for (const bool Everything : { false, true }) {
        SCOPED_TRACE(Everything ? "the whole board" : "the routed track and its end");
        if (Everything)
            Run(Cmd::EditSelectAll);
        else {
            ForEachTrack([](TTrack* T) { SelectPrimitive(T); });
            SelectPrimitive(End);
        }
        const std::string Before = Dump();
        CopyAt(10'000'000, 10'000'000, Cmd::EditCut);
        EXPECT_EQ(Faults(), "");
        EXPECT_EQ(CountList(GetBoardComponentList()), Everything ? 0 : 2);
        PasteAt(10'000'000, 10'000'000, Cmd::EditPaste);
        EXPECT_EQ(Faults(), "");
        // The first undo takes back the paste and the second the cut.
        Undo();
        Undo();
        // The check first: it reports a broken list where the dump's walk would not come back.
        ASSERT_EQ(Faults(), "");
        EXPECT_EQ(Dump(), Before);
        // Clears the selection so that the next pass cuts only what it selects itself.
        Run(Cmd::EditDeSelectAll);
    }
}

} // namespace
