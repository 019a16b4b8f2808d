// Move Component through the frame: the keys that turn, mirror and flip it on the way, Esc that puts
// it back exactly, Enter and one Undo that give back the very board, the at-cursor form, the lock,
// and the alignment keys.
#include "tests/edit/board_dump.h"
#include "tests/shell/frame_fixture.h"

#include "edit/move_component.h"
#include "edit/point_input.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/online_drc.h"
#include "placement/placement_state.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "services/services.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drives a component drag with simulated mouse and key input, then compares the whole board as
// text. SetUp builds one component and empties the undo list; MoveWithKeys picks that component,
// sends the keys in mid-drag and accepts or cancels. Most checks take a DumpBoard text before the
// move and compare it after a cancel or an undo, and results are read once Pump has returned. The
// alignment master and the alignment lock are globals shared with the code under test, so SetUp
// resets both before a test builds on them.
constexpr TCoord ViewLow = 1'000'000;
constexpr TCoord Pixel = 100'000;

class MoveComponentTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        View = OpenPixelBoard("MOVE.PCB", ViewLow, Pixel); // one pixel is 10 mil
        Board = View.Board;
        Window = View.Window;
        Height = View.Height;
        // The expected positions rest on these settings: with RotationStep at 90 one Space is a
        // quarter turn, and with OnlineDrc at 0 no check adds error marks to the dumps being
        // compared.
        SessionSettings->NearestComponent = 0;
        SessionSettings->SnapToCentre = 0;
        SessionSettings->DragTracksMode = 0;
        SessionSettings->RotationStep = 90;
        SessionSettings->OnlineDrc = 0;
        SetCurrentLayer(TopLayer);
        AlignMasterComponent = nullptr;
        ClearAlignmentLocks();
        AlignmentLock.Mode = 0;
        Boxes.clear();
        // Keeps the text of each box for the lock test and answers at once with the default, so no
        // box waits for a person.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        Comp = MakeComponent("U1", 20'000'000, 20'000'000);
        // Building the component must not count as a step, since the tests read an empty undo list
        // or group as proof that a cancelled move left nothing.
        ClearUndoList();
    }
    void TearDown() override
    {
        // The master points at a component a test made, so the global is cleared before the base
        // class tears down.
        AlignMasterComponent = nullptr;
        FrameTest::TearDown();
    }

    // A through-hole pad and a surface pad on the top layer, a track of the footprint and the
    // designator: the side flip shows on the pad's and the overlay's layers.
    TComponent* MakeComponent(const std::string& Designator, TCoord X, TCoord Y)
    {
        TComponent C;
        C.RefX = X, C.RefY = Y, C.Pattern = "SOT", C.DesignatorShown = 1, C.CommentShown = 0;
        TComponent* Made = AddComponent(C);
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = Designator, D.X = X - 2'000'000, D.Y = Y + 1'000'000, D.Height = 600'000;
        D.Component = Made;
        Made->DesignatorString = NewString(D);
        // D is reused: the comment string keeps the designator's layer, height, X and owner, and
        // sits 1'000'000 higher.
        D.Text = "", D.Y = Y + 2'000'000;
        Made->CommentString = NewString(D);
        TPad P;
        P.Layer = MultiLayer, P.X = X - 2'000'000, P.Y = Y;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        P.HoleSize = 300'000, P.Designator = "1", P.Component = Made;
        InsertComponentPad(NewPad(P), Made);
        // P still holds the first pad's middle and bottom sizes. This pad lies 2'000'000 right of
        // and 1'000'000 below the reference point; the unequal offsets give each turn and mirror
        // its own result.
        P.Layer = TopLayer, P.X = X + 2'000'000, P.Y = Y - 1'000'000, P.TopXSize = 800'000, P.HoleSize = 0;
        P.Designator = "2";
        InsertComponentPad(NewPad(P), Made);
        TTrack T;
        T.Layer = TopOverlayLayer, T.X1 = X - 3'000'000, T.Y1 = Y - 2'000'000, T.X2 = X + 3'000'000;
        T.Y2 = Y - 2'000'000, T.Width = 100'000, T.Component = Made;
        InsertComponentTrack(NewTrack(T), Made);
        UpdateStringExtents(Made->DesignatorString);
        UpdateStringExtents(Made->CommentString);
        // Taken last, when the strings, pads and track are in place, because the alignment tests
        // compare these outer edges.
        UpdateComponentExtents(Made);
        return Made;
    }

    int PX(TCoord X) const { return View.PX(X); }
    int PY(TCoord Y) const { return View.PY(Y); }
    void MoveTo(TCoord X, TCoord Y) { View.MoveTo(X, Y); }
    void Click(TCoord X, TCoord Y) { View.Click(X, Y); }
    void Cancel() { View.RightClick(); }
    void Key(int Vk) { View.Key(Vk); }
    void Keys(const std::string& Letters)
    {
        // A capital letter's character code is also its virtual key code, so runs must be in
        // capitals: a small x is 0x78, which is VK_F9.
        for (char L : Letters)
            Key(L == ' ' ? int(VK_SPACE) : int(L));
    }
    // Move Components: picks U1 at its reference point, drags it with the keys on the way, and
    // accepts or cancels.
    void MoveWithKeys(const std::string& Letters, bool Accept, TCoord ToX = 30'000'000, TCoord ToY = 25'000'000)
    {
        // Read at the time of the call, so a second move starts where the first one left the
        // component.
        const TCoord FromX = Comp->RefX, FromY = Comp->RefY;
        PostCommand(183);
        Click(FromX, FromY);
        // The keys arrive here, away from both the pick and the target, so the later MoveTo also
        // shows that the turned component still follows the cursor.
        MoveTo(FromX + 4'000'000, FromY + 2'000'000);
        Keys(Letters);
        MoveTo(ToX, ToY);
        if (Accept)
            Click(ToX, ToY);
        else
            Cancel();
        Cancel(); // ends the repeated pick
        Pump();
    }
    void Undo()
    {
        PostCommand(99);
        Pump();
    }

    TBoardWindow* Board = nullptr;
    TPixelBoard View;
    HWindow Window = 0;
    int Height = 0;
    std::vector<std::string> Boxes;
    // Held for the whole test, across moves and undos, so Undo has to restore this same object and
    // not a copy of it.
    TComponent* Comp = nullptr;
};

// The key runs that matter: each turn, mirror and side flip, and mixtures whose order counts.
const std::vector<std::string> KeyRuns = { "", "X", "XX", "Y", "S", "  ", "Y S  ", " X", "S X Y" };

TEST_F(MoveComponentTest, EscPutsTheComponentBackExactlyAndLeavesNoUndoStep)
{
    // Taken once for all the runs, so anything one run leaves behind also fails the runs after it.
    const std::string Before = DumpBoard();
    for (const std::string& Run : KeyRuns) {
        SCOPED_TRACE("keys '" + Run + "'");
        MoveWithKeys(Run, false);
        EXPECT_EQ(DumpBoard(), Before);
        EXPECT_EQ(GetBoardComponentList(), Comp);
        // An undo group that was opened but holds no record counts as no step.
        EXPECT_TRUE(IsUndoListEmpty() || IsUndoGroupEmpty(GetBoardUndoList()));
    }
}

TEST_F(MoveComponentTest, EnterThenOneUndoGivesBackTheVeryComponent)
{
    const std::string Before = DumpBoard();
    for (const std::string& Run : KeyRuns) {
        SCOPED_TRACE("keys '" + Run + "'");
        MoveWithKeys(Run, true);
        // Holds for the empty run as well, since the drag itself takes the reference point from
        // 20'000'000, 20'000'000 to 30'000'000, 25'000'000.
        EXPECT_NE(DumpBoard(), Before);
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Move U1");
        Undo();
        EXPECT_EQ(DumpBoard(), Before);
        EXPECT_EQ(GetBoardComponentList(), Comp);
    }
}

TEST_F(MoveComponentTest, TheKeysTurnMirrorAndFlipAboutTheCursor)
{
    // The order of the pad list is not assumed: whichever of the two pads is on the top layer is
    // taken, and the assertion guards the choice.
    TPad* Smd = static_cast<TPad*>(Comp->PadList->Layer == TopLayer ? Comp->PadList : Comp->PadList->Next);
    ASSERT_EQ(Smd->Layer, TopLayer);
    // Picked at the reference point, so the reference point stays on the cursor.
    MoveWithKeys("S", true);
    EXPECT_EQ(Comp->RefX, 30'000'000);
    EXPECT_EQ(Comp->RefY, 25'000'000);
    EXPECT_EQ(Smd->Layer, BottomLayer);
    EXPECT_EQ(Comp->DesignatorString->Layer, BottomOverlayLayer);
    // The flip negates the X offset and keeps the Y offset: +2'000'000, -1'000'000 becomes
    // -2'000'000, -1'000'000.
    EXPECT_EQ(Smd->X, 30'000'000 - 2'000'000);
    EXPECT_EQ(Smd->Y, 25'000'000 - 1'000'000);
    // The next run expects a rotation of exactly 90 on an unflipped footprint, so the flip must be
    // gone first.
    Undo();
    EXPECT_EQ(Smd->Layer, TopLayer);
    EXPECT_EQ(Comp->DesignatorString->Layer, TopOverlayLayer);

    MoveWithKeys(" ", true);
    // A quarter turn counterclockwise takes an offset (x, y) to (-y, x), so +2'000'000, -1'000'000
    // becomes +1'000'000, +2'000'000.
    EXPECT_EQ(Smd->X, 30'000'000 + 1'000'000);
    EXPECT_EQ(Smd->Y, 25'000'000 + 2'000'000);
    EXPECT_EQ(Comp->Rotation, 90);
}

TEST_F(MoveComponentTest, ShiftSpaceTurnsTheOtherWayAndEscOrUndoTurnsItBack)
{
    TPad* Smd = static_cast<TPad*>(Comp->PadList->Layer == TopLayer ? Comp->PadList : Comp->PadList->Next);
    const std::string Before = DumpBoard();
    // The cancelled pass comes first: had Esc left its turn in place, the accepted pass would end
    // at 180 and not at 270.
    for (bool Accept : { false, true }) {
        SCOPED_TRACE(Accept);
        PostCommand(183);
        Click(Comp->RefX, Comp->RefY);
        MoveTo(30'000'000, 25'000'000);
        // Shift stays down until the first Pump has returned, so that Space is handled while it is
        // held.
        SimulateKey(Window, VK_SHIFT, true);
        Key(VK_SPACE);
        if (Accept)
            Click(30'000'000, 25'000'000);
        else
            Cancel();
        Cancel();
        Pump();
        SimulateKey(Window, VK_SHIFT, false);
        Pump();
    }
    // A quarter turn clockwise about the reference point on the cursor.
    EXPECT_EQ(Comp->Rotation, 270);
    // Clockwise, (x, y) goes to (y, -x): +2'000'000, -1'000'000 becomes -1'000'000, -2'000'000.
    EXPECT_EQ(Smd->X, 30'000'000 - 1'000'000);
    EXPECT_EQ(Smd->Y, 25'000'000 - 2'000'000);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(MoveComponentTest, TheAtCursorFormMovesTheComponentUnderTheMouseOrBeeps)
{
    // Where the mouse rests when the hot key comes.
    const auto PointerAt = [](TCoord X, TCoord Y) {
        SetBoardViewCenterX(X);
        SetBoardViewCenterY(Y);
        MovePointerToCursor();
    };
    // The rest point is 40'000 off the reference point on both axes, less than half a pixel, and
    // the exact positions expected below show that this must not survive as an offset.
    PointerAt(20'040'000, 19'960'000);
    PostCommand(190);
    // Queued behind the hot key, so the command reads where the mouse rested before it moves.
    const auto Post
        = [this](std::uint32_t Id, TCoord X, TCoord Y) { PostMessage(Window, Id, 0, MakeLParam(PX(X), PY(Y))); };
    Post(WM_MOUSEMOVE, 26'000'000, 21'000'000);
    Post(WM_LBUTTONDOWN, 26'000'000, 21'000'000);
    Post(WM_LBUTTONUP, 26'000'000, 21'000'000);
    Pump();
    EXPECT_EQ(Comp->RefX, 26'000'000);
    EXPECT_EQ(Comp->RefY, 21'000'000);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Move U1");

    const std::string Before = DumpBoard();
    // Well clear of the component, whose parts now begin near 23'000'000 across and 19'000'000 up.
    PointerAt(5'000'000, 5'000'000);
    PostCommand(190);
    Pump();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(MoveComponentTest, ALockedComponentIsRefusedAndStays)
{
    Comp->Unlocked = 0;
    const std::string Before = DumpBoard();
    PostCommand(183);
    Click(Comp->RefX, Comp->RefY);
    // One cancel is enough: the refused pick starts no drag, so only the repeated command is left
    // to end.
    Cancel();
    Pump();
    EXPECT_EQ(DumpBoard(), Before);
    EXPECT_NE(std::find(Boxes.begin(), Boxes.end(), "Component is \"Locked\""), Boxes.end());
    EXPECT_TRUE(IsUndoListEmpty() || IsUndoGroupEmpty(GetBoardUndoList()));
}

TEST_F(MoveComponentTest, AlignmentKeysLockToTheMasterAndChangeNothingWithoutOne)
{
    // With no master the key has no effect and the reference point follows the cursor to
    // 25'000'000.
    MoveWithKeys("T", true);
    EXPECT_EQ(Comp->RefY, 25'000'000);
    EXPECT_FALSE(AlignmentLock.YLocked);

    TComponent* Master = MakeComponent("U2", 60'000'000, 40'000'000);
    AlignMasterComponent = Master;
    // The cursor goes down to 10'000'000, but the lock holds the top edge level with the master's
    // while X still follows to 35'000'000.
    MoveWithKeys("T", true, 35'000'000, 10'000'000);
    EXPECT_TRUE(AlignmentLock.YLocked);
    EXPECT_EQ(Comp->Y2, Master->Y2);
    EXPECT_EQ(Comp->RefX, 35'000'000);
    ClearAlignmentLocks();
}

TEST_F(MoveComponentTest, AnAlignmentKeyHoldsOneAxisAtATime)
{
    TComponent* Master = MakeComponent("U2", 60'000'000, 40'000'000);
    AlignMasterComponent = Master;
    // Called directly, with no drag under way: mode 1 locks Y, and mode 3 then locks X and has to
    // release Y.
    SetAlignmentMode(Comp, 1);
    EXPECT_TRUE(AlignmentLock.YLocked);
    SetAlignmentMode(Comp, 3);
    EXPECT_TRUE(AlignmentLock.XLocked);
    EXPECT_FALSE(AlignmentLock.YLocked);
    // The target is for the reference point, though it is the left edges that line up. Both
    // footprints are built alike, so the gap is 40'000'000 and the target 60'000'000.
    EXPECT_EQ(AlignmentLock.TargetX, Comp->RefX + (Master->X1 - Comp->X1));
    ClearAlignmentLocks();
}

} // namespace
