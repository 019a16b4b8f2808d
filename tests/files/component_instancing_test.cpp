// Components made from library patterns: text placement by the component-text settings, the designator
// moved off the comment, bottom-side texts, and the built component on the board with its undo record.
#include "tests/files/files_fixture.h"

#include "files/component_instancing.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/undo_journal.h"
#include "model/units.h"

namespace {

// These tests place component texts, build components from a one-pad pattern and compare the
// resulting coordinates, layers and records. The fixture opens a board and supplies the pattern,
// the text settings and blank strings. Some tests call PlaceComponentText directly on a box,
// others pass through MakeLibraryComponent or BuildComponent, which read the text settings from
// the session, so those must be set before the call.
class InstancingTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        OpenBoard();
    }
    // A pattern of one pad, square 100 mil, at its reference point.
    static TLibraryPatternLists OnePad()
    {
        TLibraryPatternLists Lists;
        TPad P;
        CopyPadDefaults(&P);
        // All six sizes are set, so the pad is the same 100 mil square on the top, middle and
        // bottom layers.
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(100);
        P.Designator = "1";
        AddPadToList(P, Lists.Pads);
        return Lists;
    }
    // As the tests below show, Vertical 1 puts the text above the box, 2 below it and 0 in its
    // middle. Horizontal 1 starts the text at the left edge and 0 centres it.
    static TComponentTextDefaults Settings(int Vertical, int Horizontal, bool Upwards = false, bool OnCopper = false)
    {
        TComponentTextDefaults S;
        S.VerticalAlignment = Vertical;
        S.HorizontalAlignment = Horizontal;
        S.TextHeight = MilToUnits(60);
        S.TextVertical = Upwards ? 1 : 0;
        S.TextOnCopper = OnCopper ? 1 : 0;
        S.TextShown = 1;
        S.TextFont = 1;
        return S;
    }
    static TStringPrim Text(const std::string& T)
    {
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = T;
        return S;
    }
};

TEST_F(InstancingTest, TextsSitTwentyMilAboveOrBelowTheBox)
{
    const TCoord Top = MilToUnits(500), Bottom = 0;
    TStringPrim S = Text("R1");
    PlaceComponentText(TopLayer, Settings(1, 0), S, 0, Bottom, MilToUnits(1000), Top);
    ComputeStringExtents(&S);
    EXPECT_EQ(S.Y, Top + MilToUnits(20));
    EXPECT_EQ(S.Layer, TopOverlayLayer);
    EXPECT_EQ(S.Mirrored, 0);
    PlaceComponentText(TopLayer, Settings(2, 1), S, 0, Bottom, MilToUnits(1000), Top);
    ComputeStringExtents(&S);
    // Y is the lower edge of the text, so its height is added to reach the upper edge, which must
    // lie at -20 mil. The extents are recomputed first because this reads Y1 and Y2.
    EXPECT_EQ(S.Y + (S.Y2 - S.Y1), Bottom - MilToUnits(20));
    EXPECT_EQ(S.X, 0);
}

TEST_F(InstancingTest, UpwardTextsCentreOnTheirUnrotatedExtent)
{
    TStringPrim S = Text("C12");
    PlaceComponentText(TopLayer, Settings(0, 0, true), S, 0, 0, MilToUnits(1000), MilToUnits(400));
    // An unturned string of the same height of 60 mil gives the width and height that the upward
    // text is centred by.
    TStringPrim Flat = Text("C12");
    Flat.Height = MilToUnits(60);
    ComputeStringExtents(&Flat);
    const TCoord W = Flat.X2 - Flat.X1, H = Flat.Y2 - Flat.Y1;
    EXPECT_EQ(S.Rotation, 90);
    // The box is 1000 by 400 mil, so its middle is (500, 200). Width and height trade places
    // because the text runs upwards: X steps back by half the height and Y by half the width.
    EXPECT_EQ(S.X, MilToUnits(500) - H / 2);
    EXPECT_EQ(S.Y, MilToUnits(200) - W / 2);
}

TEST_F(InstancingTest, BottomSideTextsGoToTheBottomLayersMirrored)
{
    TStringPrim S = Text("U1");
    PlaceComponentText(BottomLayer, Settings(1, 0), S, 0, 0, 100, 100);
    EXPECT_EQ(S.Layer, BottomOverlayLayer);
    EXPECT_EQ(S.Mirrored, 1);
    PlaceComponentText(BottomLayer, Settings(1, 0, false, true), S, 0, 0, 100, 100);
    EXPECT_EQ(S.Layer, BottomLayer);
    EXPECT_EQ(S.Mirrored, 1);
    // S still has Mirrored at 1 from the bottom-side call, so the placement has to clear it and
    // not merely leave it alone.
    PlaceComponentText(TopLayer, Settings(1, 0, false, true), S, 0, 0, 100, 100);
    EXPECT_EQ(S.Layer, TopLayer);
    EXPECT_EQ(S.Mirrored, 0);
}

TEST_F(InstancingTest, ADesignatorWithTheCommentsPlaceIsMovedOffIt)
{
    // Equal settings aim both texts at the same place above the pad, which forces the collision
    // that the designator must give way to.
    SessionSettings->CommentDefaults = Settings(1, 0);
    SessionSettings->DesignatorDefaults = Settings(1, 0);
    TLibraryPatternLists Lists = OnePad();
    TComponent* C = MakeLibraryComponent("PAD", "R1", "10K", Lists);
    ASSERT_NE(C, nullptr);
    auto Box = [](const TStringPrim* S) { return std::array<TCoord, 4> { S->X1, S->Y1, S->X2, S->Y2 }; };
    auto D = Box(C->DesignatorString), M = Box(C->CommentString);
    // Each box is drawn in by one unit on every side, so boxes that only touch, or overlap by two
    // units or less, do not count as overlapping.
    const bool Overlap = D[0] + 1 < M[2] - 1 && M[0] + 1 < D[2] - 1 && D[1] + 1 < M[3] - 1 && M[1] + 1 < D[3] - 1;
    EXPECT_FALSE(Overlap);
    // The first widening takes the comment into the box in Y, so the designator lands above it.
    EXPECT_EQ(C->DesignatorString->Y, C->CommentString->Y2 + MilToUnits(20));
    // This component was never put on the board, so the test releases it. Its lists and both texts
    // go first, because they are reached through C.
    TLibraryPatternLists Back { C->ViaList, C->PadList, C->TrackList, C->FillList, C->ArcList, C->StringList };
    FreeLibraryPatternLists(Back);
    delete C->CommentString;
    delete C->DesignatorString;
    delete C;
}

TEST_F(InstancingTest, ABuiltComponentStandsAtItsPointOnTheBoardWithItsUndoRecord)
{
    SessionSettings->CommentDefaults = Settings(1, 0);
    SessionSettings->DesignatorDefaults = Settings(2, 0);
    // Hiding the comment affects only CommentShown; its text is still handed over and remembered
    // as LastPlacedComment.
    SessionSettings->CommentDefaults.TextShown = 0;
    TLibraryPatternLists Lists = OnePad();
    BeginUndoGroup("Place Component");
    ASSERT_TRUE(BuildComponent("PAD", "R7", "4K7", Lists, MilToUnits(1000), MilToUnits(1000)));
    EXPECT_EQ(Lists.Pads, nullptr); // taken over
    TComponent* C = CurrentBoard->ComponentList;
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->RefX, MilToUnits(1000));
    EXPECT_EQ(C->RefY, MilToUnits(1000));
    ASSERT_NE(C->PadList, nullptr);
    EXPECT_EQ(C->PadList->X, MilToUnits(1000));
    EXPECT_EQ(C->PadList->Component, C);
    EXPECT_EQ(C->DesignatorString->Text, "R7");
    EXPECT_EQ(C->DesignatorShown, 1);
    EXPECT_EQ(C->CommentShown, 0);
    EXPECT_EQ(C->Pattern, "PAD");
    EXPECT_EQ(LastPlacedPattern, "PAD");
    EXPECT_EQ(LastPlacedComment, "4K7");
    EXPECT_EQ(LastPlacedObject, C);
    EXPECT_EQ(LastPlacedKind, PlacedComponentKind);
    // The whole component counts as one change in the group opened above, not one for the
    // component and another for its pad.
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 1u);
    EXPECT_TRUE(CurrentBoard->Modified);
    ClearUndoList();
}

} // namespace
