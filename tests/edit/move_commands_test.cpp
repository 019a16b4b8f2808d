// The Move menu's single moves through the frame: each kind by its menu item and at the cursor,
// Esc that leaves the board as it was, Enter and one Undo that give it back field by field, Move
// Item by Ctrl click and Move Items, the fill's edges, the locks, the pad's and the string's keys,
// and the online check marking a move into a clearance violation.
#include "tests/edit/move_fixture.h"

#include "edit/move_commands.h"
#include "model/status_word.h"

namespace {

class MoveCommandsTest : public MoveFrameTest {
protected:
    void SetUp() override
    {
        MoveFrameTest::SetUp();
        TheVia = Via(10'000'000, 10'000'000);
        ThePad = Pad(15'000'000, 10'000'000);
        TheFill = Fill(18'000'000, 8'000'000, 22'000'000, 12'000'000);
        TheString = String(25'000'000, 10'000'000, "TEXT");
        TheArc = Arc(30'000'000, 5'000'000, 3'000'000);
        TheTrack = Track(5'000'000, 20'000'000, 15'000'000, 20'000'000);
        ClearUndoList();
    }

    struct TKind {
        const char* Name;
        int MenuCommand, AtCursorCommand;
        TCoord PickX, PickY;
        const char* Group;
    };
    // Where each kind is picked, and the X that shows it moved.
    std::vector<TKind> Kinds() const
    {
        return {
            { "via", 200, 196, 10'000'000, 10'000'000, "Move Via" },
            { "pad", 187, 192, 15'000'000, 10'000'000, "Move Pad" },
            { "fill", 186, 191, 20'000'000, 10'000'000, "Move Fill" },
            { "string", 197, 193, 25'100'000, 10'100'000, "Move String" },
            { "arc", 182, 189, 32'100'000, 7'100'000, "Move Arc" },
            { "track", 199, 195, 10'000'000, 20'000'000, "Move Track" },
        };
    }
    TCoord XOf(const std::string& Kind) const
    {
        if (Kind == "via")
            return TheVia->X;
        if (Kind == "pad")
            return ThePad->X;
        if (Kind == "fill")
            return TheFill->X1;
        if (Kind == "string")
            return TheString->X;
        if (Kind == "arc")
            return TheArc->CenterX;
        return TheTrack->X1;
    }

    TVia* TheVia = nullptr;
    TPad* ThePad = nullptr;
    TFill* TheFill = nullptr;
    TStringPrim* TheString = nullptr;
    TArc* TheArc = nullptr;
    TTrack* TheTrack = nullptr;
};

constexpr TCoord DX = 2'000'000, DY = 3'000'000;

TEST_F(MoveCommandsTest, EachKindMovesByItsMenuItemAndEscOrUndoGivesTheBoardBack)
{
    const std::string Before = DumpBoard();
    for (const TKind& K : Kinds()) {
        SCOPED_TRACE(K.Name);
        const TCoord X = XOf(K.Name);
        PickAndDrag(K.MenuCommand, K.PickX, K.PickY, K.PickX + DX, K.PickY + DY, false);
        EXPECT_EQ(DumpBoard(), Before);
        // Arcs and tracks leave a step of deletions and re-insertions that cancel out.
        if (K.Name != std::string("arc") && K.Name != std::string("track")) {
            EXPECT_TRUE(NoUndoStep());
        }
        PickAndDrag(K.MenuCommand, K.PickX, K.PickY, K.PickX + DX, K.PickY + DY, true);
        EXPECT_EQ(XOf(K.Name), X + DX);
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), K.Group);
        Undo();
        EXPECT_EQ(DumpBoard(), Before);
    }
}

TEST_F(MoveCommandsTest, TheAtCursorFormsMoveWhatLiesUnderTheMouseOrBeep)
{
    for (const TKind& K : Kinds()) {
        SCOPED_TRACE(K.Name);
        const TCoord X = XOf(K.Name);
        PostAtMouse(K.AtCursorCommand, K.PickX, K.PickY);
        MoveTo(K.PickX + DX, K.PickY + DY);
        Click(K.PickX + DX, K.PickY + DY);
        Pump();
        EXPECT_EQ(XOf(K.Name), X + DX);
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), K.Group);
    }
    const std::string Before = DumpBoard();
    for (const TKind& K : Kinds()) {
        SCOPED_TRACE(K.Name);
        const int Beeps = GetBeepCount();
        PostAtMouse(K.AtCursorCommand, 40'000'000, 30'000'000);
        Pump();
        EXPECT_EQ(GetBeepCount(), Beeps + 1);
    }
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(MoveCommandsTest, MoveItemTakesWhatLiesUnderTheClickByKind)
{
    // Ctrl click on the via, then the drag.
    Click(10'000'000, 10'000'000, MK_CONTROL);
    MoveTo(10'000'000 + DX, 10'000'000 + DY);
    Click(10'000'000 + DX, 10'000'000 + DY);
    Pump();
    EXPECT_EQ(TheVia->X, 10'000'000 + DX);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Move Via");

    // Move Items: the fill, then the pad, then nothing more.
    PostCommand(198);
    Click(20'000'000, 10'000'000);
    MoveTo(20'000'000 + DX, 10'000'000);
    Click(20'000'000 + DX, 10'000'000);
    Click(15'000'000, 10'000'000);
    MoveTo(15'000'000, 10'000'000 + DY);
    Click(15'000'000, 10'000'000 + DY);
    Cancel();
    Pump();
    EXPECT_EQ(TheFill->X1, 18'000'000 + DX);
    EXPECT_EQ(ThePad->Y, 10'000'000 + DY);

    // The at-cursor Move Item on the track's middle moves it whole.
    PostAtMouse(194, 10'000'000, 20'000'000);
    MoveTo(10'000'000, 20'000'000 + DY);
    Click(10'000'000, 20'000'000 + DY);
    Pump();
    EXPECT_EQ(TheTrack->Y1, 20'000'000 + DY);
    EXPECT_EQ(TheTrack->Y2, 20'000'000 + DY);

    // Nearer an end than the middle: that end is dragged.
    const TCoord Y = 20'000'000 + DY;
    Click(6'000'000, Y, MK_CONTROL);
    MoveTo(6'000'000, Y + DY);
    Click(6'000'000, Y + DY);
    Pump();
    EXPECT_EQ(TheTrack->X1, 6'000'000);
    EXPECT_EQ(TheTrack->Y1, Y + DY);
    EXPECT_EQ(TheTrack->X2, 15'000'000);
    EXPECT_EQ(TheTrack->Y2, Y);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Drag End");
}

TEST_F(MoveCommandsTest, SnapToCenterPutsTheViaOnTheCursorElseItKeepsThePickOffset)
{
    for (bool Snap : { false, true }) {
        SCOPED_TRACE(Snap);
        SessionSettings->SnapToCentre = Snap;
        const TCoord X = TheVia->X, Y = TheVia->Y;
        // Picked 2 pixels right of its centre.
        PickAndDrag(200, X + 200'000, Y, X + 200'000 + DX, Y + DY, true);
        EXPECT_EQ(TheVia->X, Snap ? X + 200'000 + DX : X + DX);
        EXPECT_EQ(TheVia->Y, Y + DY);
    }
}

TEST_F(MoveCommandsTest, AFillPickedAtAnEdgeResizesAndElseMovesWhole)
{
    struct TRow {
        TCoord Inside; // how far inside the left edge the pick lands
        bool Resizes;
    };
    for (TRow R : { TRow { 10, true }, TRow { 11, false } }) {
        SCOPED_TRACE(R.Inside);
        const TCoord PickX = 30'000'000;
        TFill* F = Fill(PickX - R.Inside, 20'000'000, 34'000'000, 24'000'000);
        const TFill Kept = *F;
        PickAndDrag(186, PickX, 22'000'000, PickX + DX, 22'000'000, true);
        // The edges move by the cursor's movement.
        if (R.Resizes) {
            EXPECT_EQ(F->X1, Kept.X1 + DX);
            EXPECT_EQ(F->X2, Kept.X2);
        } else {
            EXPECT_EQ(F->X1, Kept.X1 + DX);
            EXPECT_EQ(F->X2, Kept.X2 + DX);
        }
        EXPECT_EQ(F->Y1, Kept.Y1);
        EXPECT_EQ(F->Y2, Kept.Y2);
    }
    // The left edge dragged past the right one: the corners come back ordered, and Undo gives the
    // corners of before.
    TFill* F = Fill(29'999'990, 26'000'000, 32'000'000, 28'000'000);
    const std::string Before = DumpBoard();
    PickAndDrag(186, 30'000'000, 27'000'000, 36'000'000, 27'000'000, true);
    EXPECT_EQ(F->X1, 32'000'000);
    EXPECT_EQ(F->X2, 29'999'990 + 6'000'000);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

// A fill a turn took past the board's low edge moves whole, as any other: none of its edges is stopped
// at the edge, and Undo gives back the fill of before.
TEST_F(MoveCommandsTest, AFillPastTheLowEdgeMovesWholeAndUndoGivesItBack)
{
    // Off the grid, as a turn leaves it: the cursor the low edge stops is snapped back past it.
    TFill* F = Fill(-2'030'000, 10'000'000, 3'000'000, 14'000'000);
    const TFill Kept = *F;
    const std::string Before = DumpBoard();
    PickAndDrag(186, 2'000'000, 12'000'000, 2'500'000, 11'000'000, true);
    ASSERT_FALSE(NoUndoStep());
    EXPECT_EQ(F->X2 - F->X1, Kept.X2 - Kept.X1);
    EXPECT_EQ(F->Y2 - F->Y1, Kept.Y2 - Kept.Y1);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(MoveCommandsTest, LockedPrimitivesAndLockedComponentPrimitivesAreRefused)
{
    TComponent C;
    C.RefX = 10'000'000, C.RefY = 10'000'000, C.Pattern = "PAT";
    TComponent* Owner = AddComponent(C);
    UnlinkVia(TheVia);
    TheVia->Component = Owner;
    InsertComponentVia(TheVia, Owner);
    UpdateComponentExtents(Owner);
    ThePad->Unlocked = 0;
    const std::string Before = DumpBoard();

    PickAndDrag(187, 15'000'000, 10'000'000, 15'000'000 + DX, 10'000'000, true);
    EXPECT_TRUE(Saw("Primitive is \"Locked\""));
    Owner->PrimitivesLocked = 1;
    PickAndDrag(200, 10'000'000, 10'000'000, 10'000'000 + DX, 10'000'000, true);
    EXPECT_TRUE(Saw("Component's Primitives are Locked"));
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_TRUE(NoUndoStep());

    // With the component's primitives unlocked its via moves and stays its own.
    Owner->PrimitivesLocked = 0;
    PickAndDrag(200, 10'000'000, 10'000'000, 10'000'000 + DX, 10'000'000, true);
    EXPECT_EQ(TheVia->X, 10'000'000 + DX);
    EXPECT_EQ(TheVia->Component, Owner);
    EXPECT_EQ(Owner->ViaList, TheVia);
}

TEST_F(MoveCommandsTest, SpaceTurnsThePadAndShiftSpaceTheOtherWay)
{
    // From 0, Shift+Space gives 270; Space then goes on to 360, which is 0.
    for (bool Shift : { true, false }) {
        SCOPED_TRACE(Shift);
        PostCommand(187);
        Click(15'000'000, 10'000'000);
        if (Shift)
            SimulateKey(Window, VK_SHIFT, true);
        Key(VK_SPACE);
        Click(15'000'000, 10'000'000);
        Cancel();
        Pump();
        if (Shift)
            SimulateKey(Window, VK_SHIFT, false);
        EXPECT_EQ(ThePad->Rotation, Shift ? 270 : 0);
    }
    Undo();
    EXPECT_EQ(ThePad->Rotation, 270);
}

TEST_F(MoveCommandsTest, YTwiceGivesTheStringItsRotationAndMirrorBack)
{
    TheString->Rotation = 90;
    UpdateStringExtents(TheString);
    const std::string Before = DumpBoard();
    PostCommand(197);
    Click(24'900'000, 10'200'000);
    Key('Y');
    Key('Y');
    Click(24'900'000, 10'200'000);
    Cancel();
    Pump();
    EXPECT_EQ(DumpBoard(), Before);
    PostCommand(197);
    Click(24'900'000, 10'200'000);
    Key('Y');
    Click(24'900'000, 10'200'000);
    Cancel();
    Pump();
    EXPECT_EQ(TheString->Rotation, 270);
    EXPECT_TRUE(TheString->Mirrored);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(MoveCommandsTest, AMovedDesignatorStaysTheComponentsAndUndoGivesBackTheComponent)
{
    TComponent C;
    C.RefX = 35'000'000, C.RefY = 25'000'000, C.Pattern = "PAT", C.DesignatorShown = 1;
    TComponent* Owner = AddComponent(C);
    TStringPrim D;
    D.Layer = TopOverlayLayer, D.Text = "U7", D.X = 35'000'000, D.Y = 27'000'000, D.Height = 600'000;
    D.Component = Owner;
    Owner->DesignatorString = NewString(D);
    Owner->DesignatorString->Component = Owner;
    UpdateStringExtents(Owner->DesignatorString);
    TPad P;
    P.Layer = TopLayer, P.X = 35'000'000, P.Y = 25'000'000, P.TopXSize = P.TopYSize = 600'000, P.Component = Owner;
    InsertComponentPad(NewPad(P), Owner);
    UpdateComponentExtents(Owner);
    TStringPrim* Designator = Owner->DesignatorString;
    const std::string Before = DumpBoard();
    PickAndDrag(197, 35'100'000, 27'100'000, 38'100'000, 29'100'000, true);
    EXPECT_EQ(Owner->DesignatorString, Designator);
    EXPECT_EQ(Designator->Component, Owner);
    EXPECT_EQ(Designator->X, 38'000'000);
    EXPECT_EQ(Designator->Y, 29'000'000);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(MoveCommandsTest, TheOnlineCheckMarksAMoveIntoAClearanceViolation)
{
    SessionSettings->OnlineDrc = 1;
    TNet* A = AddNet();
    A->Name = "A";
    TNet* B = AddNet();
    B->Name = "B";
    TheTrack->Net = A;
    TheVia->Net = B;
    // Esc: nothing is checked, nothing marked.
    PickAndDrag(200, 10'000'000, 10'000'000, 10'000'000, 20'000'000, false);
    EXPECT_FALSE(TheVia->Status & ps_DrcError);
    // Onto the other net's track.
    PickAndDrag(200, 10'000'000, 10'000'000, 10'000'000, 20'000'000, true);
    EXPECT_TRUE(TheVia->Status & ps_DrcError);
    EXPECT_TRUE(TheTrack->Status & ps_DrcError);
    // Undo takes the move and its markers back.
    Undo();
    EXPECT_FALSE(TheVia->Status & ps_DrcError);
    EXPECT_EQ(TheVia->Y, 10'000'000);
}

} // namespace
