// Place Track through the frame: the leg each corner mode fixes, the via a layer change adds and the
// pads that make it needless, overlay legs that add none, Backspace stepping back through tracks
// and vias, Space cycling the modes, Tab changing the width, and one Undo for the whole loop.
#include "tests/edit/place_fixture.h"
#include "tests/shell/input_script.h"

#include "edit/track_placement.h"
#include "model/connection_ends.h"
#include "model/factory.h"

namespace {

// Drives the Place Track command the way a user would: a test posts command 248, queues clicks and
// keys behind it, and lets Pump work them off before it looks at the board. What is checked is the
// result: the tracks, arcs, vias and pads on the board, the session settings the keys change, and
// the undo list. SetUp pins the settings the cases depend on, so a test that wants another mode or
// via rule sets it before posting the command. Two tests go around the frame and call the
// placement loop or the via check directly.
class TrackPlacementTest : public PlaceTest {
protected:
    void SetUp() override
    {
        PlaceTest::SetUp();
        // Saved before a test can install its own hooks, so that TearDown has the originals to put
        // back.
        SavedHooks = GetServiceHooks();
        SessionSettings->AutoVia = 1;
        SessionSettings->BlindVias = 0;
        SessionSettings->DynamicReconnect = 0;
        // Tests that name no mode rely on this one: a click straight along an axis or at exactly
        // 45 degrees then fixes one leg that ends at the cursor.
        SessionSettings->PlaceTrackMode = tm_Diagonal;
        // The keypad + steps through the visible layers: top, bottom, top overlay.
        for (TLayer L = 1; L <= MultiLayer; ++L)
            SetLayerVisible(L, L == TopLayer || L == BottomLayer || L == TopOverlayLayer);
    }
    void TearDown() override
    {
        InstallServiceHooks(SavedHooks);
        PlaceTest::TearDown();
    }
    TServiceHooks SavedHooks;
    static int CountVias()
    {
        int N = 0;
        ForEachVia([&](TVia*) { ++N; });
        return N;
    }
    static int CountArcs()
    {
        int N = 0;
        ForEachArc([&](TArc*) { ++N; });
        return N;
    }
};

TEST_F(TrackPlacementTest, EachCornerModeFixesItsFirstLeg)
{
    const TCoord SX = 10'000'000, SY = 10'000'000;
    // One click in one mode. The cursor and the end of the fixed leg differ wherever the mode puts
    // a corner between them.
    struct TCase {
        TTrackMode Mode;
        TCoord CX, CY; // the cursor at the click
        bool Arc;
        TCoord EX, EY; // where the fixed leg ends
    };
    // From the start the cursor is 10'000'000 away in X and 5'000'000 in Y. Orthogonal fixes the Y
    // run first and ends at (10M, 15M); diagonal covers the shorter distance at 45 degrees and
    // ends at (15M, 15M), as does the arc. The rest of the way to the cursor is not fixed by the
    // click, which is why one click leaves one primitive.
    const TCase Cases[] = {
        { tm_Direct, 20'000'000, 15'000'000, false, 20'000'000, 15'000'000 },
        { tm_Orthogonal, 20'000'000, 15'000'000, false, 10'000'000, 15'000'000 },
        { tm_Diagonal, 20'000'000, 15'000'000, false, 15'000'000, 15'000'000 },
        { tm_ArcCorner, 20'000'000, 15'000'000, true, 15'000'000, 15'000'000 },
        // A straight leg stays a track in the arc-corner mode.
        { tm_ArcCorner, 20'000'000, 10'000'000, false, 20'000'000, 10'000'000 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Mode);
        Wipe();
        SessionSettings->PlaceTrackMode = C.Mode;
        PostCommand(248);
        Click(SX, SY);
        // The cursor stops 1'000'000 short before the click. In the direct mode a leg taken from
        // that earlier position would end at 19M instead of 20M.
        MoveTo(C.CX - 1'000'000, C.CY);
        Click(C.CX, C.CY);
        RightClick();
        RightClick();
        Pump();
        if (C.Arc) {
            ASSERT_EQ(CountArcs(), 1);
            EXPECT_EQ(CountTracks(), 0);
            // The list is per layer, so finding the only arc here also proves that it lies on the
            // top layer.
            TArc* A = GetBoardArcList(TopLayer);
            ASSERT_NE(A, nullptr);
            // The radius equals the shorter of the two distances, 15M - 10M in Y.
            EXPECT_EQ(A->Radius, 5'000'000);
            EXPECT_EQ(A->Width, 10 * Mil);
            // The quarter arc runs from the start point to the corner.
            const bool Forward = A->StartX == C.EX && A->StartY == C.EY && A->EndX == SX && A->EndY == SY;
            // Either end may be stored as the start of the arc; only the pair of end points
            // matters here.
            const bool Backward = A->EndX == C.EX && A->EndY == C.EY && A->StartX == SX && A->StartY == SY;
            EXPECT_TRUE(Forward || Backward);
        } else {
            ASSERT_EQ(CountTracks(), 1);
            EXPECT_EQ(CountArcs(), 0);
            TTrack* T = Tracks()[0];
            EXPECT_EQ(T->X1, SX);
            EXPECT_EQ(T->Y1, SY);
            EXPECT_EQ(T->X2, C.EX);
            EXPECT_EQ(T->Y2, C.EY);
            EXPECT_EQ(T->Width, 10 * Mil);
            EXPECT_EQ(T->Layer, TopLayer);
        }
        EXPECT_EQ(SessionSettings->PlaceTrackMode, C.Mode);
        EXPECT_TRUE(IsBoardModified());
    }
}

TEST_F(TrackPlacementTest, ALayerChangeAddsAViaAndBackspaceTakesBackTrackThenVia)
{
    struct TCase {
        int Backspaces;
        int Tracks, Vias;
    };
    // The loop lays track, via, track, and Backspace removes them in reverse. Two presses take the
    // second track and then the via, leaving one track and no via; a fourth press finds nothing
    // left and must do no harm.
    const TCase Cases[] = { { 0, 2, 1 }, { 1, 1, 1 }, { 2, 1, 0 }, { 3, 0, 0 }, { 4, 0, 0 } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Backspaces);
        Wipe();
        SetCurrentLayer(TopLayer);
        PostCommand(248);
        Click(10'000'000, 10'000'000);
        Click(20'000'000, 10'000'000);
        Key(VK_ADD); // to the bottom layer
        Click(20'000'000, 20'000'000);
        for (int I = 0; I < C.Backspaces; ++I)
            Key(VK_BACK);
        RightClick();
        RightClick();
        Pump();
        EXPECT_EQ(CountTracks(), C.Tracks);
        EXPECT_EQ(CountVias(), C.Vias);
        if (C.Backspaces == 0) {
            TVia* V = nullptr;
            ForEachVia([&](TVia* Each) { V = Each; });
            ASSERT_NE(V, nullptr);
            EXPECT_EQ(V->X, 20'000'000);
            EXPECT_EQ(V->Y, 10'000'000);
            EXPECT_EQ(V->Diameter, 50 * Mil);
            EXPECT_EQ(V->HoleSize, 28 * Mil);
            // The second leg must start at the via on the new layer, which shows that the layer
            // change took effect for the leg and not just for the via.
            int OnBottom = 0;
            for (TTrack* T : Tracks())
                if (T->Layer == BottomLayer && T->X1 == 20'000'000 && T->Y1 == 10'000'000 && T->Y2 == 20'000'000)
                    ++OnBottom;
            EXPECT_EQ(OnBottom, 1);
        }
        // What Backspace took back is in the journal too: one Undo leaves the board empty.
        Undo();
        // With three or four Backspaces the board was empty before the Undo, so this also checks
        // that Undo does not bring back what Backspace removed.
        EXPECT_EQ(CountTracks(), 0);
        EXPECT_EQ(CountVias(), 0);
    }
}

TEST_F(TrackPlacementTest, NoViaWhereItIsNotNeeded)
{
    struct TCase {
        const char* Name;
        bool AutoVia;
        bool PadThere;
        bool ThroughOverlay;
    };
    // Each case removes the need for a via in a different way, while the layer changes stay real.
    const TCase Cases[] = {
        { "auto via off", false, false, false },
        { "through-hole pad at the corner", true, true, false },
        { "overlay leg between", true, false, true },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Wipe();
        SetCurrentLayer(TopLayer);
        SessionSettings->AutoVia = C.AutoVia;
        if (C.PadThere) {
            TPad P;
            CopyPadDefaults(&P);
            // The pad is 100'000 off the corner in Y, so it has to be found by nearness and not by
            // equal coordinates.
            P.X = 20'000'000, P.Y = 10'100'000, P.Layer = MultiLayer, P.HoleSize = 30 * Mil;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
            AddPad(P);
        }
        PostCommand(248);
        Click(10'000'000, 10'000'000);
        Click(20'000'000, 10'000'000);
        Key(VK_ADD);
        if (C.ThroughOverlay) {
            Key(VK_ADD); // the overlay: no via, and the next leg has no layer to come from
            Click(20'000'000, 20'000'000);
            Key(VK_ADD); // back to the top layer
        }
        // Without the overlay this leg runs from (20M, 10M) at exactly 45 degrees, so the click
        // fixes one track, two in all. With it the leg runs level from (20M, 20M) and is the
        // third.
        Click(30'000'000, 20'000'000);
        RightClick();
        RightClick();
        Pump();
        EXPECT_EQ(CountVias(), 0);
        EXPECT_EQ(CountTracks(), C.ThroughOverlay ? 3 : 2);
    }
    SessionSettings->AutoVia = 1;
}

TEST_F(TrackPlacementTest, SpaceCyclesTheModesAndTabSetsTheWidth)
{
    // Four presses lead back to the diagonal mode, which proves the cycle closes. The mode is
    // reset for each count, since the last choice stays in the session after the command ends.
    for (int Presses = 1; Presses <= 4; ++Presses) {
        SCOPED_TRACE(Presses);
        SessionSettings->PlaceTrackMode = tm_Diagonal;
        PostCommand(248);
        Click(10'000'000, 10'000'000);
        for (int I = 0; I < Presses; ++I)
            Key(VK_SPACE);
        RightClick();
        RightClick();
        Pump();
        const TTrackMode Expected[] = { tm_ArcCorner, tm_Direct, tm_Orthogonal, tm_Diagonal };
        EXPECT_EQ(SessionSettings->PlaceTrackMode, Expected[Presses - 1]);
    }
    // Tab without the change dialog offers the track sizes: "24 Mil" is the fourth.
    TServiceHooks Hooks = SavedHooks;
    // Stands in for the user's pick and ignores its argument; items count from 1.
    Hooks.PickFromPopupMenu = [](const std::string&) { return 4; };
    InstallServiceHooks(Hooks);
    PostCommand(248);
    Click(10'000'000, 10'000'000);
    // Pressed after the start point but before the leg is fixed, so the new width must already
    // apply to this first leg.
    Key(VK_TAB);
    Click(20'000'000, 10'000'000);
    RightClick();
    RightClick();
    Pump();
    ASSERT_EQ(CountTracks(), 1);
    EXPECT_EQ(Tracks()[0]->Width, 24 * Mil);
    EXPECT_EQ(SessionSettings->TrackWidth, 24 * Mil);
}

TEST_F(TrackPlacementTest, TabWithTheDialogPreferenceEditsTheTrackTemplate)
{
    SessionSettings->TabPopsDialog = 1;
    // The script has to be in place before the command is posted, because the dialog opens while
    // Pump is running.
    TInputScript* Script = TInputScript::Start();
    Script->WaitFor("CHANGE_TRACK");
    Script->Type(115, "20");
    Script->Do([](HWindow D) {
        HWindow Combo = GetDlgItem(D, 121);
        SetFocus(Combo);
        // Home first makes the choice independent of the layer selected when the dialog opens; 15
        // steps down then reach the sixteenth entry.
        TInputScript::Key(Combo, VK_HOME);
        for (int I = 0; I < 15; ++I)
            TInputScript::Key(Combo, VK_DOWN); // the bottom layer
    });
    // The pick loop runs no script steps: the rest of the input goes with the OK.
    Script->Do([this](HWindow D) {
        HWindow Ok = GetDlgItem(D, IDOK);
        SimulateMouse(Ok, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Ok, WM_LBUTTONUP, 4, 4);
        Click(20'000'000, 10'000'000);
        RightClick();
        RightClick();
    });
    PostCommand(248);
    Click(10'000'000, 10'000'000);
    Key(VK_TAB);
    Pump();
    EXPECT_TRUE(Script->Done());
    TInputScript::Stop(Script);
    // The script and the preference are put back before the ASSERT below, which would leave the
    // test early and skip them.
    SessionSettings->TabPopsDialog = 0;
    ASSERT_EQ(CountTracks(), 1);
    EXPECT_EQ(Tracks()[0]->Width, 20 * Mil);
    EXPECT_EQ(Tracks()[0]->Layer, BottomLayer);
    EXPECT_EQ(SessionSettings->TrackWidth, 20 * Mil);
    EXPECT_EQ(GetCurrentLayer(), BottomLayer);
    // The template is no board record: one track, one undo step.
    EXPECT_EQ(UndoListLength(GetBoardUndoList()), 1u);
}

TEST_F(TrackPlacementTest, RoutingAConnectionEndsAtItsTargetAndDynamicReconnectRetargetsIt)
{
    TNet* Net = AddNet();
    Net->Name = "SIG";
    // Builds a through-hole pad and links it both ways: the pad points to the net, and a node in
    // the net's list points to the pad.
    const auto Node = [&](TCoord X, TCoord Y) {
        TPad P;
        CopyPadDefaults(&P);
        P.X = X, P.Y = Y, P.Layer = MultiLayer, P.HoleSize = 30 * Mil;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
        TPad* Made = AddPad(P);
        Made->Net = Net;
        TNode* N = AddNodeToList(Net->NodeList);
        N->Pad = Made;
        return N;
    };
    TNode* A = Node(10'000'000, 10'000'000);
    TNode* B = Node(30'000'000, 10'000'000);
    TNode* C = Node(10'000'000, 30'000'000);
    TConnection* Conn = AddConnectionToList(Net->ConnectionList);
    Conn->Node1 = A;
    struct TCase {
        bool Dynamic;
        TCoord X, Y; // the click that fixes the leg
        TNode* Target;
    };
    // Without Dynamic Reconnect the leg to B ends the loop; with it, the cursor near C makes C the target.
    const TCase Cases[] = { { false, 30'000'000, 10'000'000, B }, { true, 10'000'000, 30'000'000, C } };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Dynamic);
        // Only the tracks go between the cases; the net, its pads and the connection are built
        // once and used by both.
        ForEachTrack([](TTrack* T) { UnlinkTrack(T), FreeTrack(T); });
        // Both cases start out aimed at B, so ending at C can only come from retargeting.
        Conn->Node2 = B;
        SessionSettings->DynamicReconnect = Case.Dynamic;
        // The loop is called directly, with no click for the start, so the start point is set by
        // hand to the position of A.
        SessionSettings->TrackCorner.StartX = 10'000'000;
        SessionSettings->TrackCorner.StartY = 10'000'000;
        MoveTo(Case.X, Case.Y - 1'000'000);
        Click(Case.X, Case.Y); // no Esc: reaching the target ends the loop
        // The call returns only when the loop is over, so the move and the click had to be queued
        // before it.
        EXPECT_TRUE(PlaceTrackLoop(Conn));
        EXPECT_EQ(Conn->Node2, Case.Target);
        ASSERT_EQ(CountTracks(), 1);
        const TTrack* T = Tracks()[0];
        EXPECT_EQ(T->X2, Case.X);
        EXPECT_EQ(T->Y2, Case.Y);
        EXPECT_EQ(T->Net, Net);
        EXPECT_EQ(T->RouteConnection, Conn);
        EXPECT_EQ(CountVias(), 0);
    }
    SessionSettings->DynamicReconnect = 0;
}

TEST_F(TrackPlacementTest, VAndPPlaceAViaAndAPadAtTheStartThatBackspaceTakesBack)
{
    // The order laid is via, track, pad. Two Backspaces reach the pad and the track; the via would
    // need a third.
    for (int Backspaces : { 0, 2 }) {
        SCOPED_TRACE(Backspaces);
        Wipe();
        PostCommand(248);
        Click(10'000'000, 10'000'000);
        Key('V');
        Click(20'000'000, 10'000'000);
        Key('P');
        for (int I = 0; I < Backspaces; ++I)
            Key(VK_BACK);
        RightClick();
        RightClick();
        Pump();
        int Pads = 0;
        // The checks inside run only if a pad exists, so the count afterwards is what catches a
        // missing one.
        ForEachPad([&](TPad* P) {
            ++Pads;
            EXPECT_EQ(P->X, 20'000'000);
            EXPECT_EQ(P->Layer, MultiLayer);
            EXPECT_EQ(P->TopXSize, 50 * Mil);
            EXPECT_EQ(P->HoleSize, 28 * Mil);
        });
        // Backspace takes the pad, then the track; the via stays.
        EXPECT_EQ(Pads, Backspaces ? 0 : 1);
        EXPECT_EQ(CountTracks(), Backspaces ? 0 : 1);
        EXPECT_EQ(CountVias(), 1);
    }
}

TEST_F(TrackPlacementTest, TheRubberBandLeavesNoTrace)
{
    Pump();
    // Taken after a Pump, so that pending painting is already in the reference picture.
    const std::vector<ColorRef> Before = Pixels();
    for (TTrackMode Mode : { tm_Direct, tm_Orthogonal, tm_Diagonal, tm_ArcCorner }) {
        SCOPED_TRACE(Mode);
        SessionSettings->PlaceTrackMode = Mode;
        PostCommand(248);
        Click(10'000'000, 10'000'000);
        // Two moves make the band redraw at a new place, Space redraws it in the next mode, and
        // Backspace comes with no leg fixed. A band not fully erased at one of these steps would
        // show up in the pixel comparison.
        MoveTo(25'000'000, 18'000'000);
        MoveTo(20'000'000, 15'000'000);
        Key(VK_SPACE);
        Key(VK_BACK);
        RightClick();
        RightClick();
        Pump();
        EXPECT_EQ(Pixels(), Before);
        EXPECT_EQ(CountTracks(), 0);
    }
}

TEST_F(TrackPlacementTest, OneUndoTakesTheWholeLoopBack)
{
    PostCommand(248);
    Click(10'000'000, 10'000'000);
    Click(20'000'000, 10'000'000);
    Click(20'000'000, 20'000'000);
    // Equal distances of 10M in X and Y give one 45 degree leg without a remainder, so three
    // clicks after the start make three tracks.
    Click(30'000'000, 30'000'000);
    RightClick();
    RightClick();
    Pump();
    EXPECT_EQ(CountTracks(), 3);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Tracks");
    EXPECT_EQ(UndoListLength(GetBoardUndoList()), 1u);
    Undo();
    EXPECT_EQ(CountTracks(), 0);
}

TEST_F(TrackPlacementTest, OnlyAMultiLayerPadWithAHoleWithinReachMakesAViaNeedless)
{
    struct TCase {
        TLayer Layer;
        TCoord Hole, DX, DY;
        bool Needed;
    };
    // The point tested is (5M, 5M), with 500'000 as the third argument. An offset of 400'000 still
    // counts although it lies outside the pad's half size of 300'000, while 600'000 does not.
    const TCase Cases[] = {
        { MultiLayer, 300'000, 0, 0, false },
        { MultiLayer, 300'000, 0, 400'000, false }, // off its level but within reach
        { MultiLayer, 300'000, 600'000, 0, true }, // beyond the reach
        { MultiLayer, 0, 0, 0, true }, // no hole
        { TopLayer, 300'000, 0, 0, true }, // a surface pad
    };
    for (const TCase& C : Cases) {
        Wipe();
        TPad P;
        CopyPadDefaults(&P);
        P.X = 5'000'000 + C.DX, P.Y = 5'000'000 + C.DY, P.Layer = C.Layer, P.HoleSize = C.Hole;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        AddPad(P);
        EXPECT_EQ(NeedsViaAt(5'000'000, 5'000'000, 500'000), C.Needed) << C.Layer << ' ' << C.DX << ' ' << C.DY;
    }
}

} // namespace
