// The placement tools driven through the frame: Move To Grid from its menu value, the row and align
// tools on the selection with the master picked by a click, Shove by a click, Place from file through
// its file prompt, Align Components, and Undo giving each one back.
#include "tests/shell/frame_fixture.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "output/reports/pick_and_place.h"
#include "placement/cluster_placer.h"
#include "placement/pick_place_file.h"
#include "placement/placement_state.h"
#include "platform/message_box.h"
#include "resources/command_ids.h"
#include "ui/placement/placement_tool_commands.h"
#include "uikit/command_dispatch.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the placement tools with posted commands, mouse clicks and keys on a board whose pixels
// have a known size, then compares exact coordinates. Commands and the clicks they need are queued
// together and handled in one Pump, since a tool takes its input while it is running. Most tests
// end with Undo and expect the earlier places back, which also shows how many undo steps a tool
// leaves. Coordinates are written in mils and multiplied by Mil, 10,000 units.
constexpr TCoord Mil = 10'000;
// 100 mil.
constexpr TCoord ViewLow = 1'000'000;
constexpr TCoord Pixel = 100'000; // 10 mil
constexpr int UndoCommand = 99;

class PlacementToolCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard("TOOLS.PCB", ViewLow, Pixel);
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
    }
    void TearDown() override
    {
        // The master is a global pointer to a component of this test's board, so it is cleared
        // before the base fixture tears down.
        AlignMasterComponent = nullptr;
        FrameTest::TearDown();
    }
    // Two pads W mil apart about the reference point.
    TComponent* Part(const std::string& Designator, TCoord XMil, TCoord YMil, TCoord WMil = 100)
    {
        TComponent R;
        R.RefX = XMil * Mil, R.RefY = YMil * Mil, R.Pattern = "R0805";
        TComponent* C = AddComponent(R);
        TStringPrim S;
        S.Text = Designator, S.X = R.RefX, S.Y = R.RefY, S.Layer = TopOverlayLayer, S.Component = C;
        C->DesignatorString = NewString(S);
        for (int I : { -1, 1 }) {
            TPad P;
            // With X at 1,000 and W at 100 the pads sit at 950 and 1,050 mil; being 40 mil wide
            // they give the part a span from 930 to 1,070, or 140 mil. The division is done in
            // whole mils, so an odd W loses its half.
            P.Layer = MultiLayer, P.X = R.RefX + I * WMil / 2 * Mil, P.Y = R.RefY, P.Designator = I < 0 ? "1" : "2";
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 40 * Mil;
            P.HoleSize = 20 * Mil, P.Component = C;
            InsertComponentPad(NewPad(P), C);
        }
        UpdateComponentExtents(C);
        return C;
    }
    void PlaceFromFileNamed(const std::string& Name)
    {
        // This fixture has no script of its own, so one is started here, before the command,
        // because the file prompt opens inside Run. Done() then proves that the prompt really came
        // up and took every answer.
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor("FILE_OPEN");
        Script->Type(100, Name);
        Script->Click(IDOK);
        Run(PlaceFromFileCommand);
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    // Flattens parts into one list for a single comparison: X and Y of every pad, then the layer
    // and the rotation, six numbers for a part with two pads. The cast drops any fraction of a
    // degree.
    static std::vector<TCoord> PadPlaces(std::initializer_list<TComponent*> Parts)
    {
        std::vector<TCoord> Places;
        for (TComponent* C : Parts) {
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                Places.insert(Places.end(), { P->X, P->Y });
            Places.push_back(C->Layer);
            Places.push_back(static_cast<TCoord>(C->Rotation));
        }
        return Places;
    }
    void Run(int Command)
    {
        PostCommand(Command);
        Pump();
    }
    void ExpectAt(const TComponent* C, TCoord XMil, TCoord YMil)
    {
        EXPECT_EQ(C->RefX, XMil * Mil) << GetComponentDesignator(C);
        EXPECT_EQ(C->RefY, YMil * Mil) << GetComponentDesignator(C);
    }
    TPixelBoard View;
    std::vector<std::string> Boxes;
};

TEST_F(PlacementToolCommandsTest, TheCommandsAreNoLongerListedAsNotBuilt)
{
    for (int C : { 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 238, 374, 380, 385, 507 }) {
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
        // Checked apart from the list above, because a command could be taken off the list and
        // still be bound to the placeholder handler.
        EXPECT_NE(GetCommandHandler(C), CommandNotBuilt) << C;
    }
}

TEST_F(PlacementToolCommandsTest, MoveToGridSnapsEveryUnlockedPartAndUndoPutsThemBack)
{
    // Both coordinates go to the nearest multiple of 20 mil, in opposite directions: 1,013 up to
    // 1,020 and 1,027 down to 1,020.
    TComponent* Free = Part("U1", 1'013, 1'027);
    TComponent* Locked = Part("U2", 2'013, 1'027);
    LockComponent(Locked);
    Run(376); // 20 Mil
    EXPECT_DOUBLE_EQ(GetComponentGrid(), 20 * Mil);
    ExpectAt(Free, 1'020, 1'020);
    ExpectAt(Locked, 2'013, 1'027);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Move Comps to Grid");
    Run(UndoCommand);
    ExpectAt(Free, 1'013, 1'027);
}

TEST_F(PlacementToolCommandsTest, RowToolsArrangeTheSelectionAndRefuseAnEmptyOne)
{
    // Run with nothing selected, before any part exists: the tool answers with a message.
    Run(SpreadHorizontalCommand);
    EXPECT_EQ(Boxes, std::vector<std::string> { "Nothing Has Been Selected" });
    TComponent* A = Part("U1", 1'000, 2'000);
    TComponent* B = Part("U2", 1'300, 2'000);
    TComponent* C = Part("U3", 2'000, 2'000);
    for (TComponent* P : { A, B, C })
        SelectPrimitive(P);
    Run(SpreadHorizontalCommand);
    // Arrange boxes of 180 mil (a 140 mil part and 20 mil on each side) with equal gaps of 280 mil.
    ExpectAt(A, 1'000, 2'000);
    // The outer parts hold their places and all three are equally wide, so the middle one goes
    // halfway: (1,000 + 2,000) / 2 = 1,500, already on the 20 mil grid.
    ExpectAt(B, 1'500, 2'000);
    ExpectAt(C, 2'000, 2'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Spread Horizontal");
    Run(UndoCommand);
    ExpectAt(B, 1'300, 2'000);
}

TEST_F(PlacementToolCommandsTest, AlignToolsTakeTheMasterFromAClick)
{
    TComponent* Master = Part("U1", 2'000, 2'000);
    // Pads 200 mil apart put this part's left edge 120 mil from its reference, at 880, while the
    // master's is 70 mil away, at 1,930. The difference is the 1,050 mil used below.
    TComponent* Other = Part("U2", 1'000, 1'500, 200);
    SelectPrimitive(Master);
    SelectPrimitive(Other);
    // The command and the click wait in the queue, as they would behind a person's hand.
    PostCommand(AlignLeftCommand);
    View.Click(Master->RefX, Master->RefY);
    Pump();
    // The arrange boxes' left edges level (1,050 mil to the right), then snapped up: 2,050 mil lies in
    // the upper half of its 20 mil cell and goes one cell further.
    ExpectAt(Other, 2'060, 1'500);
    ExpectAt(Master, 2'000, 2'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Align Left");
    Run(UndoCommand);
    ExpectAt(Other, 1'000, 1'500);
}

TEST_F(PlacementToolCommandsTest, ShovePushesTheOverlappingPartAndIsOneUndoStep)
{
    TComponent* A = Part("U1", 2'000, 2'000);
    // The parts span 1,930 to 2,070 and 2,030 to 2,170 mil, an overlap of 40. The expected push of
    // 60 mil clears that and leaves 20 mil between them.
    TComponent* B = Part("U2", 2'100, 2'000);
    SetBoardExtents(0, 0, 4'000 * Mil, 3'500 * Mil);
    ShoveDepth = 2;
    PostCommand(ShoveCommand);
    // At 1,940 mil the click falls on the left pad of A and well outside B, so there is no doubt
    // which part is meant. The right click then ends the tool.
    View.Click(A->RefX - 60 * Mil, A->RefY);
    View.RightClick();
    Pump();
    ExpectAt(A, 2'000, 2'000);
    ExpectAt(B, 2'160, 2'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Shove U1");
    Run(UndoCommand);
    ExpectAt(B, 2'100, 2'000);
}

TEST_F(PlacementToolCommandsTest, PlaceFromFileMovesFlipsAndTurnsInOneUndoStep)
{
    TComponent* R1 = Part("R1", 1'000, 1'000);
    TComponent* R2 = Part("R2", 1'500, 1'000);
    std::vector<std::pair<TCoord, TCoord>> Before;
    for (TComponent* C : { R1, R2 })
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Before.push_back({ P->X, P->Y });
    const std::string Name = (Home / "BOARD.PIK").string();
    std::ofstream(Name) << "Designator Pattern Mid X Mid Y Ref X Ref Y Pad X Pad Y TB Rotation\n\n"
                        << "R1 P 2000mil 2500mil 0 0 0 0 B 90.000\n"
                        << "R2 P 3000mil 1500mil 0 0 0 0 T 0.000\n"
                        << "R3 P\n";
    PlaceFromFileNamed(Name);
    TCoord X = 0, Y = 0;
    // The centre of the pads is compared, not the reference point, because the Mid columns hold
    // the target; the reference and pad columns are filled with zeros.
    PadCentre(R1, X, Y);
    EXPECT_EQ(X, 2'000 * Mil);
    EXPECT_EQ(Y, 2'500 * Mil);
    EXPECT_EQ(R1->Layer, BottomLayer);
    EXPECT_DOUBLE_EQ(R1->Rotation, 90);
    PadCentre(R2, X, Y);
    EXPECT_EQ(X, 3'000 * Mil);
    EXPECT_TRUE(IsBoardModified());
    EXPECT_EQ(Boxes.back(), "Lines not read from BOARD.PIK: 5");
    Run(UndoCommand);
    // One Undo has to restore both parts, including the side and the rotation of R1.
    std::vector<std::pair<TCoord, TCoord>> After;
    for (TComponent* C : { R1, R2 })
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            After.push_back({ P->X, P->Y });
    EXPECT_EQ(After, Before);
    EXPECT_EQ(R1->Layer, TopLayer);
    EXPECT_DOUBLE_EQ(R1->Rotation, 0);
}

TEST_F(PlacementToolCommandsTest, AReportWrittenByThePickAndPlaceFileBringsThePartsBack)
{
    TComponent* R1 = Part("R1", 1'000, 1'000);
    TComponent* R2 = Part("R2", 2'000, 1'500, 300);
    // Puts one part on the other side and turned, so that the trip through the file covers side
    // and rotation as well as position.
    FlipComponent(R2);
    RotateComponentAbout(R2, 90, R2->RefX, R2->RefY, false);
    UpdateComponentExtents(R2);
    // An origin away from zero, so that writing and reading must treat the offset alike; a
    // mismatch would shift the parts by 100 and 200 mil.
    SetBoardOrigin(100 * Mil, 200 * Mil);
    const std::vector<TCoord> Written = PadPlaces({ R1, R2 });
    const std::string Name = (Home / "PLACED.PIK").string();
    ASSERT_TRUE(WritePickAndPlace(Name, false));
    // Elsewhere, on the other side, turned.
    MoveComponentTo(R1, 3'000 * Mil, 3'000 * Mil);
    RotateComponentAbout(R1, 270, R1->RefX, R1->RefY, false);
    FlipComponent(R2);
    MoveComponentTo(R2, 500 * Mil, 2'500 * Mil);
    UpdateComponentExtents(R1), UpdateComponentExtents(R2);
    // Taken after the direct moves, as this is the state Undo must return to: it takes back the
    // placing from file and nothing before it.
    const std::vector<TCoord> Moved = PadPlaces({ R1, R2 });
    PlaceFromFileNamed(Name);
    EXPECT_EQ(PadPlaces({ R1, R2 }), Written);
    // No message means that no line of the report was turned down.
    EXPECT_TRUE(Boxes.empty());
    Run(UndoCommand);
    EXPECT_EQ(PadPlaces({ R1, R2 }), Moved);
}

TEST_F(PlacementToolCommandsTest, AlignComponentsHoldsTheChosenEdgeWhileTheOtherPartIsDragged)
{
    // Off the grid on purpose: accepting the master without dragging it still snaps 2,013 to 2,020
    // mil in both directions.
    TComponent* Master = Part("U1", 2'013, 2'013);
    TComponent* Other = Part("U2", 1'000, 1'000, 200);
    PostCommand(AlignComponentsCommand);
    // The master: picked, dragged nowhere and accepted, then snapped to the grid.
    View.Click(Master->RefX, Master->RefY);
    View.Click(Master->RefX, Master->RefY);
    // T chooses tops level; the other part follows the cursor in X only.
    View.MoveTo(Other->RefX, Other->RefY);
    View.Key('T');
    View.Click(Other->RefX, Other->RefY);
    // The Y of 500 mil is a decoy. With the tops held level the part must take X = 3,000 from the
    // cursor and its height from the master.
    View.MoveTo(3'000 * Mil, 500 * Mil);
    View.Click(3'000 * Mil, 500 * Mil);
    View.RightClick();
    View.RightClick();
    Pump();
    ExpectAt(Master, 2'020, 2'020);
    EXPECT_EQ(Other->Y2, Master->Y2);
    EXPECT_EQ(Other->RefX, 3'000 * Mil);
    EXPECT_EQ(AlignMasterComponent, nullptr);
    // The drag is the last step: one Undo takes it back.
    Run(UndoCommand);
    ExpectAt(Other, 1'000, 1'000);
    // The master's snap is a separate undo step, so it survives the Undo of the drag.
    ExpectAt(Master, 2'020, 2'020);
}

TEST_F(PlacementToolCommandsTest, OneUndoTakesALocalPlacementBackExactly)
{
    // Four keep-out tracks, each starting where the one before ended, close a frame of 3,000 by
    // 2,500 mil for the placer to work in.
    for (const auto& [A, B, C, D] :
        { std::tuple { 0, 0, 3'000, 0 }, { 3'000, 0, 3'000, 2'500 }, { 3'000, 2'500, 0, 2'500 }, { 0, 2'500, 0, 0 } }) {
        TTrack T;
        T.Layer = KeepOutLayer, T.X1 = A * Mil, T.Y1 = B * Mil, T.X2 = C * Mil, T.Y2 = D * Mil;
        AddTrack(T);
    }
    TNet* Net = AddNet();
    Net->Name = "N1";
    std::vector<TComponent*> Parts;
    // Wide parts, which the placer turns upright; one locked part in the middle.
    for (int I = 0; I < 6; ++I) {
        // The parts start right of the frame, with X from 3,500 to 4,250 mil, so the limits
        // checked later hold only if the placer has moved them in.
        TComponent* C = Part("R" + std::to_string(I + 1), 3'500 + 150 * I, 1'000 + 200 * I, 300);
        C->PadList->Net = Net;
        TNode* N = AddNodeToList(Net->NodeList);
        N->Component = C, N->Pad = C->PadList;
        Parts.push_back(C);
    }
    TComponent* Fixed = Part("U1", 1'500, 1'200, 400);
    LockComponent(Fixed);
    // The locked part joins the list as well, so its pads are covered by the comparison after
    // Undo.
    Parts.push_back(Fixed);
    std::vector<TCoord> Before;
    for (TComponent* C : Parts)
        for (TCoord V : PadPlaces({ C }))
            Before.push_back(V);
    // Empties the journal of whatever the setup left, so the single Undo below can concern the
    // placement alone.
    ClearUndoList();
    // The placement menu's Local Placement, as a person's click on it posts it.
    Run(Cmd::RunLocalPlacement);
    Pump();
    std::vector<TCoord> Placed;
    for (TComponent* C : Parts)
        for (TCoord V : PadPlaces({ C }))
            Placed.push_back(V);
    // Guards the final check: if nothing had moved, Undo would seem to work whatever it did.
    EXPECT_NE(Placed, Before);
    EXPECT_DOUBLE_EQ(Parts[0]->Rotation, 270);
    for (TComponent* C : Parts) {
        EXPECT_LE(C->X2, 3'000 * Mil) << GetComponentDesignator(C);
        EXPECT_LE(C->Y2, 2'500 * Mil) << GetComponentDesignator(C);
    }
    Run(UndoCommand);
    std::vector<TCoord> After;
    for (TComponent* C : Parts)
        for (TCoord V : PadPlaces({ C }))
            After.push_back(V);
    EXPECT_EQ(After, Before);
}

} // namespace
