// The board document: defaults without a board, a new board's state, clamping setters and lifetime.
#include "model/board.h"

#include "model/containers.h"
#include "tests/model/model_fixture.h"

#include <string>

namespace {

// Exercises the board functions, which take no board argument and act on the global CurrentBoard.
// Without a board the getters answer fixed defaults and the setters do nothing; OpenBoard makes a
// new board current, and later calls read and change that one. The tests cover its starting state,
// the limits its setters keep, the settings it takes from the board current before it, and its
// disposal. Window access goes through ModelHooks, which a test fills with the small functions
// here before the call that uses them.
TWindowHandle FakeFrame()
{
    return 4242;
}
// Carries the caption from the hook to the test; it is not cleared between tests, so it means
// something only after a title has been set.
std::string LastCaption;
void RecordCaption(TWindowHandle, const std::string& Text)
{
    LastCaption = Text;
}

using BoardDocument = ModelTest;

TEST_F(BoardDocument, GettersAnswerTheirDefaultsWithoutABoard)
{
    ModelHooks.FrameWindow = FakeFrame;
    EXPECT_EQ(GetBoardViewX1(), 0);
    // The default view spans the whole coordinate range, whereas a new board's X2 starts at 0.
    EXPECT_EQ(GetBoardViewX2(), 999'990'000);
    EXPECT_EQ(GetBoardPaintY2(), 999'990'000);
    EXPECT_EQ(GetBoardExtentY2(), 999'990'000);
    EXPECT_EQ(GetBoardZoom(), 0.0);
    EXPECT_EQ(GetSnapGrid(), 10.0);
    EXPECT_EQ(GetComponentGrid(), 10.0);
    EXPECT_EQ(GetCurrentLayer(), 1);
    EXPECT_TRUE(IsBoardImperialUnits());
    EXPECT_TRUE(IsEcoLogging());
    // The fallback name applies only without a board; an untitled board answers an empty name.
    EXPECT_EQ(GetEcoFileName(), "ECO.ECO");
    EXPECT_EQ(GetBoardWindow(), 4242u);
    EXPECT_FALSE(IsBoardModified());
    EXPECT_FALSE(IsLayerVisible(1));
    EXPECT_EQ(GetBoardTrackList(1), nullptr);
    EXPECT_EQ(GetHorizontalTrackList(0, 1), nullptr);
    EXPECT_EQ(GetBoardViaList(0), nullptr);
    EXPECT_EQ(GetBoardNetList(), nullptr);
    // The shared default object itself comes back, not a copy.
    EXPECT_EQ(GetRouterSetup(), DefaultRouterSetup);
    // Setters without a board do nothing and do not crash.
    SetBoardViewCenterX(5);
    MarkBoardModified();
    SetBoardTitle("X");
    EXPECT_EQ(GetBoardViewCenterX(), 0);
}

TEST_F(BoardDocument, NewBoardStartsInTheDocumentedState)
{
    TBoard* B = OpenBoard();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(CurrentBoard, B);
    // Slots 1 to 18 and 27 to 42 start visible: 18 and 27 are shown, 19 and 26 hidden.
    for (int Slot = 1; Slot <= 42; ++Slot)
        EXPECT_EQ(IsLayerVisible(Slot), Slot < 19 || Slot > 26) << Slot;
    // At 10,000 units to the mil this is 20 mil; the second visible grid below is 1,000 mil.
    EXPECT_EQ(GetSnapGrid(), 200'000.0);
    EXPECT_EQ(GetComponentGrid(), 200'000.0);
    EXPECT_EQ(GetVisibleGrid1(), 200'000.0);
    EXPECT_EQ(GetVisibleGrid2(), 10'000'000.0);
    EXPECT_TRUE(IsBoardImperialUnits());
    EXPECT_EQ(GetCurrentLayer(), 1);
    EXPECT_EQ(GetBoardZoom(), 4e-7);
    EXPECT_TRUE(IsEcoLogging());
    EXPECT_EQ(GetEcoFileName(), ""); // untitled: no log in the working directory
    EXPECT_TRUE(IsBoardScrollBarsShown());
    EXPECT_EQ(GetBoardViewX2(), 0);
    EXPECT_NE(GetBoardHorizontalTrackTable(), nullptr);
    // The board has a setup object of its own, so editing it leaves the defaults alone.
    EXPECT_NE(B->RouterSetup, DefaultRouterSetup);
}

TEST_F(BoardDocument, ClampingSetters)
{
    ASSERT_NE(OpenBoard(), nullptr);
    SetBoardViewCenterX(-5);
    EXPECT_EQ(GetBoardViewCenterX(), 0);
    SetBoardViewCenterX(1'000'000'000);
    EXPECT_EQ(GetBoardViewCenterX(), 999'990'000);
    SetBoardViewCenterY(123);
    EXPECT_EQ(GetBoardViewCenterY(), 123);
    // Zoom is held between 4e-7, also the starting value, and 0.032: 1.0 comes down to the upper
    // limit, 0 goes up to the lower, and 0.001 is kept.
    SetBoardZoom(1.0);
    EXPECT_EQ(GetBoardZoom(), 0.032);
    SetBoardZoom(0);
    EXPECT_EQ(GetBoardZoom(), 4e-7);
    SetBoardZoom(0.001);
    EXPECT_EQ(GetBoardZoom(), 0.001);
    SetSnapGridImperial(false);
    EXPECT_FALSE(IsBoardImperialUnits());
    ToggleBoardUnits();
    EXPECT_TRUE(IsBoardImperialUnits());
    // Setting the view edge also sets the paint edge, but not the reverse: the paint edge moves to
    // 9 while the view stays at 7. Code that needs a different paint edge must set it after the
    // view.
    SetBoardViewX1(7);
    EXPECT_EQ(GetBoardPaintX1(), 7);
    SetBoardPaintX1(9);
    EXPECT_EQ(GetBoardViewX1(), 7);
    // Layers 19 to 26 are all hidden, 18..19 succeeds through layer 18, and the reversed range
    // 5..4 is empty and gives false.
    EXPECT_FALSE(IsAnyLayerVisible(19, 26));
    EXPECT_TRUE(IsAnyLayerVisible(18, 19));
    EXPECT_FALSE(IsAnyLayerVisible(5, 4));
    // Out-of-range slots are ignored, not written past the table.
    SetLayerVisible(43, true);
    SetLayerVisible(0, true);
    EXPECT_FALSE(IsLayerVisible(43));
    MarkBoardModified();
    EXPECT_TRUE(IsBoardModified() && IsBoardModifiedSinceBackup());
    // One call raises both flags, but this clears only the backup one, so the board still counts
    // as modified.
    ClearBoardModifiedSinceBackup();
    EXPECT_TRUE(IsBoardModified() && !IsBoardModifiedSinceBackup());
}

TEST_F(BoardDocument, TitleIsKeptWholeAndShownAsCaption)
{
    ModelHooks.SetWindowCaption = RecordCaption;
    ASSERT_NE(OpenBoard(), nullptr);
    // The path has 24 + 100 + 10 = 134 characters, enough to show up a short fixed-size title
    // buffer.
    const std::string Long = "/home/designer/projects/" + std::string(100, 'a') + "/BOARD.PCB";
    SetBoardTitle(Long);
    EXPECT_EQ(GetBoardTitle(), Long);
    EXPECT_EQ(LastCaption, Long);
}

TEST_F(BoardDocument, NewBoardCopiesTheCurrentBoardsSettings)
{
    TBoard* First = OpenBoard();
    ASSERT_NE(First, nullptr);
    // No board was open before First, so its settings come from the defaults.
    EXPECT_EQ(First->RouterSetup->ViaSize, DefaultRouterSetup->ViaSize);
    First->RouterSetup->ViaSize = 77;
    First->RouterSetup->LogFileName = "FIRST.LOG";
    First->DesignRules->TrackClearance = 1234;
    TBoard* Second = OpenBoard();
    ASSERT_NE(Second, nullptr);
    EXPECT_EQ(Second->RouterSetup->ViaSize, 77);
    EXPECT_EQ(Second->DesignRules->TrackClearance, 1234);
    // Changing Second, including a string member, must not show in First, which proves the
    // settings were copied rather than shared.
    Second->RouterSetup->ViaSize = 88;
    Second->RouterSetup->LogFileName = "SECOND.LOG";
    EXPECT_EQ(First->RouterSetup->ViaSize, 77);
    EXPECT_EQ(First->RouterSetup->LogFileName, "FIRST.LOG");
    // Still 500,000 units, or 50 mil: First's 77 never reached the defaults.
    EXPECT_EQ(DefaultRouterSetup->ViaSize, 50 * 10'000);
    EXPECT_EQ(DefaultRouterSetup->LogFileName, "KDX.LOG");
}

TEST_F(BoardDocument, DisposeFreesEverythingAndRestoresTheCurrentBoard)
{
    EXPECT_NO_FATAL_FAILURE(DisposeBoard(nullptr));
    TBoard* Keep = OpenBoard();
    TBoard* Gone = NewBoard();
    ASSERT_TRUE(Keep && Gone);
    // Fill the board to be disposed with one record of every kind (sanitizers check the freeing).
    TTrack T;
    T.X2 = 1000;
    AddTrack(T);
    AddVia(TVia {});
    TArc A;
    A.Radius = 10;
    AddArc(A);
    AddFill(TFill {});
    AddString(TStringPrim {});
    TComponent* C = AddComponent(TComponent {});
    TStringPrim S;
    // These texts hang on the component's fields and are in no board list, so disposal has to free
    // them through the component.
    C->DesignatorString = NewString(S);
    C->CommentString = NewString(S);
    InsertComponentPad(NewPad(TPad {}), C);
    InsertComponentTrack(NewTrack(T), C);
    TPolygon* P = nullptr;
    ASSERT_TRUE(AllocPolygonRecord(P));
    InsertPolygon(P);
    TNet* N = AddNet();
    TPad* Pad = AddPad(TPad {});
    // Pad, net, node and connection refer to one another, so the order of freeing matters if any
    // of these links is followed.
    Pad->Net = N;
    TNode* Node = NewNode();
    Node->Pad = Pad;
    InsertNode(Node);
    TConnection* Conn = NewConnection();
    Conn->Node1 = Node;
    InsertConnection(Conn);
    // The Add and Insert calls above name no board and go by the current one, so the switch to
    // Keep waits until they are done.
    CurrentBoard = Keep;
    // A pending abort must not stop the freeing.
    AbortRequested = true;
    DisposeBoard(Gone);
    EXPECT_EQ(CurrentBoard, Keep);
    CurrentBoard = Keep;
    // With the list emptied there is no board to fall back to, so disposing of Keep must leave
    // CurrentBoard null.
    Boards.clear();
    DisposeBoard(Keep);
    EXPECT_EQ(CurrentBoard, nullptr);
}

TEST_F(BoardDocument, InteractionBusyFlagLivesInTheSessionSettings)
{
    // No board is opened here: the flag belongs to the session and works without one.
    EXPECT_FALSE(IsInteractionBusy());
    SetInteractionBusy();
    EXPECT_TRUE(SessionSettings->InteractionBusy);
    ClearInteractionBusy();
    EXPECT_FALSE(IsInteractionBusy());
}

} // namespace
