// Clear, Move, Flip and Rotate Selection through the frame: where the selection lands, the keys of the
// outline drag, the refusals, and Undo that gives back the very board.
#include "tests/edit/selection_edit_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/selection_transform.h"
#include "model/primitive_fields.h"
#include "netlist/clearance_kernel.h"
#include "platform/gdi.h"
#include "resources/command_ids.h"
#include "tests/support/board_invariants.h"
#include "view/redraw.h"

#include <algorithm>
#include <sstream>

namespace {

int PolygonCount()
{
    int N = 0;
    ForEachPolygon([&](TPolygon*) { ++N; });
    return N;
}

class SelectionTransformTest : public SelectionEditTest {
protected:
    void SetUp() override
    {
        SelectionEditTest::SetUp();
        Line = Track(10'000'000, 20'000'000, 15'000'000, 20'000'000);
        Comp = Component("U1", 30'000'000, 10'000'000);
        Free = Pad(25'000'000, 25'000'000);
    }

    void SelectMoving()
    {
        SelectPrimitive(Line);
        SelectPrimitive(Comp);
        SelectPrimitive(Comp->DesignatorString);
        for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
            SelectPrimitive(P);
    }

    TTrack* Line = nullptr;
    TComponent* Comp = nullptr;
    TPad* Free = nullptr;
};

TEST_F(SelectionTransformTest, FlipAndRotateLandWhereTheyShouldAndUndoGivesTheBoardBack)
{
    // Flip: the centre is each corner halved apart, 5,000,000 + 15,000,000, one unit short of the mean.
    TFill Outer;
    Outer.Layer = TopLayer, Outer.X1 = 10'000'001, Outer.Y1 = 2'000'000, Outer.X2 = 30'000'001, Outer.Y2 = 3'000'000;
    TFill* Wide = AddFill(Outer);
    Outer.X1 = 15'000'000, Outer.X2 = 16'000'000;
    TFill* Inner = AddFill(Outer);
    SelectPrimitive(Wide);
    SelectPrimitive(Inner);
    const std::string Before = Dump();
    Run(37);
    EXPECT_EQ(Inner->X1, 24'000'000);
    EXPECT_EQ(Inner->X2, 25'000'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Rotate Selection");
    Undo();
    EXPECT_EQ(Dump(), Before);
    DeselectAll();

    struct {
        const char* Name;
        const char* Angle;
        bool Changes;
    } Cases[] = { { "a quarter turn", "90", true }, { "a whole turn runs and leaves the geometry", "360", false },
        { "no angle, nothing", "0", false } };
    SelectMoving();
    ASSERT_TRUE(IsPrimitiveSelected(Comp));
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Start = Dump();
        const std::size_t Steps = UndoListLength(GetBoardUndoList());
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("ENTER_UNIT");
        Script->Type(101, C.Angle);
        // OK, then the reference point: the click waits in the queue for the pick after the box.
        const bool Ran = std::string(C.Angle) != "0";
        Script->Do([this, Ran](HWindow D) {
            SendMessage(D, WM_COMMAND, IDOK);
            if (Ran)
                Click(20'000'000, 20'000'000);
        });
        Run(41);
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
        if (C.Changes) {
            // A quarter turn about (20,000,000, 20,000,000): the track stands on end below the point.
            EXPECT_EQ(std::min(Line->Y1, Line->Y2), 10'000'000);
            EXPECT_EQ(std::max(Line->Y1, Line->Y2), 15'000'000);
            EXPECT_EQ(Line->X1, 20'000'000);
            EXPECT_EQ(Line->X2, 20'000'000);
            EXPECT_EQ(Comp->RefX, 30'000'000);
            EXPECT_EQ(Comp->RefY, 30'000'000);
            EXPECT_EQ(Comp->Rotation, 90.0);
            EXPECT_EQ(Comp->PadList->X, Comp->RefX) << "the pads turn with their component";
        } else
            EXPECT_EQ(Dump(), Start);
        if (Ran)
            EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Rotate Selection");
        else
            EXPECT_EQ(UndoListLength(GetBoardUndoList()), Steps) << "no angle opens no step";
        if (Ran) {
            Undo();
            EXPECT_EQ(Dump(), Start);
        }
    }
}

TEST_F(SelectionTransformTest, AnEighthTurnUndoesToTheVeryPlacesAndRedoesToWhereItWent)
{
    // Odd ends, whose turn by 45 degrees and back by 45 does not round to where they started.
    TTrack* Odd = Track(9'999'997, 20'000'009, 13'333'331, 21'234'567);
    TArc A;
    A.Layer = TopLayer, A.CenterX = 17'777'777, A.CenterY = 23'333'331, A.Radius = 1'234'567, A.Width = 100'000;
    A.StartAngle = 10, A.EndAngle = 100;
    TArc* Bow = AddArc(A);
    UpdateArcEndPoints(Bow);
    SelectMoving();
    SelectPrimitive(Odd);
    SelectPrimitive(Bow);
    const auto Places = [&] {
        std::ostringstream O;
        O.precision(17);
        O << Dump() << Bow->CenterX << ' ' << Bow->CenterY << ' ' << Bow->StartX << ' ' << Bow->StartY << ' '
          << Bow->EndX << ' ' << Bow->EndY << ' ' << Bow->StartAngle << ' ' << Bow->EndAngle << ' ' << Comp->Rotation
          << ' ' << Comp->PadList->Rotation << ' ' << Comp->X1 << ' ' << Comp->Y2;
        return O.str();
    };
    const std::string Before = Places();
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("ENTER_UNIT");
    Script->Type(101, "45");
    Script->Do([this](HWindow D) {
        SendMessage(D, WM_COMMAND, IDOK);
        Click(20'000'000, 20'000'000);
    });
    Run(41);
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    const std::string Turned = Places();
    ASSERT_NE(Turned, Before);
    Undo();
    EXPECT_EQ(Places(), Before);
    Run(98);
    EXPECT_EQ(Places(), Turned);
    Undo();
    EXPECT_EQ(Places(), Before);
}

TEST_F(SelectionTransformTest, MoveSelectionDragsTheOutlineWithItsKeysAndUndoes)
{
    SelectMoving();
    const std::string Before = Dump();
    const TCoord TrackY = Line->Y1;
    struct {
        const char* Name;
        std::vector<int> Keys;
        bool Accept;
    } Cases[] = {
        { "moved by the drag", {}, true },
        { "X mirrors about the cursor", { 'X' }, true },
        { "Y twice gives the plain outline back", { 'Y', 'Y' }, true },
        { "cancelled", { 'X' }, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Reference at the track's right end, put down 5,000,000 to the right and 2,000,000 up.
        PostCommand(38);
        Click(15'000'000, 20'000'000);
        Move(20'000'000, 22'000'000);
        for (int K : C.Keys)
            Key(K);
        if (C.Accept)
            Click(20'000'000, 22'000'000);
        else
            Cancel();
        Pump();
        if (!C.Accept) {
            EXPECT_EQ(Dump(), Before);
            continue;
        }
        const bool Mirrored = C.Keys.size() == 1;
        const TCoord Left = std::min(Line->X1, Line->X2), Right = std::max(Line->X1, Line->X2);
        EXPECT_EQ(Line->Y1, TrackY + 2'000'000);
        if (Mirrored) {
            EXPECT_EQ(Left, 20'000'000);
            EXPECT_EQ(Right, 25'000'000);
            EXPECT_EQ(Comp->RefX, 5'000'000);
        } else {
            EXPECT_EQ(Left, 15'000'000);
            EXPECT_EQ(Right, 20'000'000);
            EXPECT_EQ(Comp->RefX, 35'000'000);
        }
        EXPECT_EQ(Comp->RefY, 12'000'000);
        EXPECT_EQ(Free->X, 25'000'000) << "what is not selected stays";
        Undo();
        EXPECT_EQ(Dump(), Before);
    }
    // Dragged far to the left, the outline's box stops at the board's edge.
    PostCommand(38);
    Click(15'000'000, 20'000'000);
    Move(1'500'000, 20'000'000);
    Click(1'500'000, 20'000'000);
    Pump();
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    ASSERT_TRUE(GetSelectionExtent(X1, Y1, X2, Y2));
    EXPECT_GE(X1, 0);
    EXPECT_LT(X1, Pixel);
}

TEST_F(SelectionTransformTest, TheOutlineIsErasedExactlyWhateverTheKeysDid)
{
    SelectMoving();
    RefreshBoardWindow();
    Pump();
    const auto Pixels = [this] {
        Rect Client;
        GetClientRect(Window, Client);
        HDc Dc = GetDC(Window);
        std::vector<ColorRef> All;
        for (int Y = 0; Y < Client.Height(); ++Y)
            for (int X = 0; X < Client.Width(); ++X)
                All.push_back(GetPixel(Dc, X, Y));
        ReleaseDC(Window, Dc);
        return All;
    };
    // A drag cancelled where it began gives the window to compare with.
    PostCommand(38);
    Click(15'000'000, 20'000'000);
    Move(20'000'000, 22'000'000);
    Move(15'000'000, 20'000'000);
    Key(VK_ESCAPE);
    Pump();
    const std::vector<ColorRef> Before = Pixels();
    // The drag moves, mirrors and turns the outline; Esc must leave the window as it found it.
    PostCommand(38);
    Click(15'000'000, 20'000'000);
    Move(20'000'000, 22'000'000);
    Key('X');
    Move(25'000'000, 15'000'000);
    Key('Y');
    Key(VK_SPACE);
    Move(15'000'000, 20'000'000);
    Key(VK_ESCAPE);
    Pump();
    const std::vector<ColorRef> After = Pixels();
    ASSERT_EQ(After.size(), Before.size());
    std::size_t Changed = 0;
    for (std::size_t I = 0; I < After.size(); ++I)
        Changed += After[I] != Before[I];
    EXPECT_EQ(Changed, 0u);
}

TEST_F(SelectionTransformTest, RefusalsLeaveTheBoardAsItWas)
{
    const std::string Before = Dump();
    for (int Command : { 37, 38, 41 }) {
        SCOPED_TRACE(Command);
        Boxes.clear();
        Run(Command);
        EXPECT_EQ(Boxes, std::vector<std::string> { "Nothing Has Been Selected" });
    }
    // Polygons alone are no selection.
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = Poly->Y1 = 3'000'000, Poly->X2 = Poly->Y2 = 4'000'000;
    ASSERT_TRUE(InsertPolygon(Poly));
    SelectPrimitive(Poly);
    Boxes.clear();
    Run(37);
    EXPECT_EQ(Boxes, std::vector<std::string> { "Nothing Has Been Selected" });

    SelectMoving();
    Comp->Unlocked = 0;
    for (int Command : { 37, 38, 41 }) {
        SCOPED_TRACE(Command);
        Boxes.clear();
        Run(Command);
        EXPECT_EQ(Boxes, std::vector<std::string> { "The Selection Contains \"Locked\" Components Or Primitives" });
    }
    EXPECT_EQ(Dump(), Before);
}

TEST_F(SelectionTransformTest, ClearDeletesTheSelectionAskingWhenToldTo)
{
    SelectMoving();
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = Poly->Y1 = 3'000'000, Poly->X2 = Poly->Y2 = 4'000'000;
    ASSERT_TRUE(InsertPolygon(Poly));
    SelectPrimitive(Poly);
    const std::string Before = Dump();

    SessionSettings->QuestionDelete = 1;
    Answer = id_No;
    Run(36);
    EXPECT_EQ(Boxes.size(), 1u) << "the question was asked";
    EXPECT_EQ(Dump(), Before) << "No deletes nothing";

    Answer = id_Yes;
    Run(36);
    EXPECT_EQ(CountList(GetBoardComponentList()), 0);
    EXPECT_EQ(PolygonCount(), 0);
    EXPECT_EQ(Dump(), "P 25000000 25000000 0 34 1\n") << "only the unselected pad is left";
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Delete");
    Undo();
    EXPECT_EQ(Dump(), Before);
    EXPECT_EQ(PolygonCount(), 1);

    // Ctrl+Del is the key of Clear.
    SessionSettings->QuestionDelete = 0;
    SimulateKey(Window, VK_CONTROL, true);
    Key(VK_DELETE);
    Pump();
    SimulateKey(Window, VK_CONTROL, false);
    Pump();
    EXPECT_EQ(CountList(GetBoardComponentList()), 0);
}

// A plane's copper goes with it, selected or not: a track left naming a cleared plane names a record that
// is no longer on the board, and Undo brings the plane back with its copper.
TEST_F(SelectionTransformTest, ClearTakesAClearedPlanesUnselectedCopperWithIt)
{
    auto* Poly = new TPolygon;
    Poly->Layer = TopLayer, Poly->X1 = Poly->Y1 = 3'000'000, Poly->X2 = Poly->Y2 = 4'000'000;
    ASSERT_TRUE(InsertPolygon(Poly));
    TTrack* Copper = Track(3'000'000, 3'500'000, 4'000'000, 3'500'000);
    Copper->Polygon = Poly;
    TTrack* Selected = Track(3'000'000, 3'800'000, 4'000'000, 3'800'000);
    Selected->Polygon = Poly;
    SelectPrimitive(Poly);
    SelectPrimitive(Selected);
    const std::string Before = Dump();
    // The fixture's component strings name no owner; only the planes' faults count here.
    const auto PlaneFaults = [] {
        std::vector<std::string> Faults = CheckBoardInvariants(CurrentBoard);
        Faults.erase(std::remove_if(Faults.begin(), Faults.end(),
                         [](const std::string& F) { return F.find("polygon") == std::string::npos; }),
            Faults.end());
        return DescribeBoardFaults(Faults);
    };

    Run(36);
    EXPECT_EQ(PolygonCount(), 0);
    EXPECT_EQ(Dump().find("T 3000000"), std::string::npos) << "the plane's copper is gone\n" << Dump();
    EXPECT_EQ(PlaneFaults(), "");
    EXPECT_EQ(GetCurrentPolygon(), nullptr);

    Undo();
    EXPECT_EQ(Dump(), Before);
    EXPECT_EQ(PolygonCount(), 1);
    ForEachTrack([&](TTrack* T) {
        if (T->Y1 == 3'500'000)
            EXPECT_EQ(T->Polygon, Poly);
    });
    EXPECT_EQ(PlaneFaults(), "");
    Run(98);
    EXPECT_EQ(PolygonCount(), 0);
    EXPECT_EQ(PlaneFaults(), "");
}

// A routed stretch from the free pad toward U1's first pin ends on a virtual pad that stands for the pin, as
// a route stopped part-way leaves it. The virtual end goes with its connection: when the pin's component is
// cleared with it, Clear takes it off once (a pad deleted twice in one step is linked in twice by Undo, its
// list closing on itself), and cleared alone it would leave the connection ending on a pad off the board.
TEST_F(SelectionTransformTest, ClearTakesAPartlyRoutedConnectionsVirtualEndOffOnceAndUndoGivesItBack)
{
    TPad* Pin = Comp->PadList->Designator == "1" ? Comp->PadList : static_cast<TPad*>(Comp->PadList->Next);
    TConnection* Line = nullptr;
    TPad* Virtual = PartlyRoutedLine(Free, Pin, 25'000'000, 15'000'000, &Line);
    TNet* Net = Line->Node1->Pad->Net;
    ASSERT_TRUE(IsPadVirtual(Virtual));

    // The fixture's component strings are not in their owner's lists: only new faults count. A broken list
    // is cut so that the board can still be closed.
    const std::vector<std::string> Known = CheckBoardInvariants(CurrentBoard);
    const auto NewFaults = [&] {
        std::vector<std::string> Faults = CheckBoardInvariants(CurrentBoard);
        Faults.erase(std::remove_if(Faults.begin(), Faults.end(),
                         [&](const std::string& F) { return std::count(Known.begin(), Known.end(), F) != 0; }),
            Faults.end());
        if (!Faults.empty())
            CutListCycles(CurrentBoard);
        return DescribeBoardFaults(Faults);
    };
    const auto Nets = [&] {
        std::ostringstream O;
        for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
            O << "node " << (N->Pad == Virtual ? "virtual" : N->Pad->Designator) << '\n';
        O << "line " << GetNodeRealPad(Line->Node1)->Designator << " " << GetNodeRealPad(Line->Node2)->Designator
          << (IsPadVirtual(Line->Node2->Pad) ? " partly routed" : "") << '\n';
        return O.str();
    };
    const std::string Before = Dump() + Nets();

    const struct {
        const char* Name;
        TCoord X1, Y1, X2, Y2;
        bool ComponentGoes;
    } Cases[] = {
        { "with the pin's component", 24'000'000, 8'000'000, 34'000'000, 16'000'000, true },
        { "alone", 24'000'000, 14'000'000, 26'000'000, 16'000'000, false },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Selected as a person selects, by the area around it.
        PostCommand(Cmd::EditSelectInsideArea);
        Click(C.X1, C.Y1);
        Click(C.X2, C.Y2);
        Pump();
        ASSERT_TRUE(IsPrimitiveSelected(Virtual));
        ASSERT_EQ(IsPrimitiveSelected(Comp), C.ComponentGoes);

        Run(Cmd::EditClear);
        ASSERT_EQ(NewFaults(), "");
        EXPECT_EQ(CountList(GetBoardComponentList()), C.ComponentGoes ? 0 : 1);
        if (!C.ComponentGoes) {
            EXPECT_EQ(Dump() + Nets(), Before) << "the connection keeps its end";
        }
        Run(Cmd::EditUndo);
        ASSERT_EQ(NewFaults(), "");
        EXPECT_EQ(Dump() + Nets(), Before);
        Run(Cmd::EditRedo);
        ASSERT_EQ(NewFaults(), "");
        Run(Cmd::EditUndo);
        ASSERT_EQ(NewFaults(), "");
        EXPECT_EQ(Dump() + Nets(), Before);
        Run(Cmd::EditUndo);
        ASSERT_EQ(NewFaults(), "");
        DeselectAll();
    }
}

} // namespace
