// The copper that follows a drag, driven through the frame: Move Track with what ends at its ends
// (by layer, through vias, arcs within two mil, never a locked component's), more gathered copper
// than any fixed buffer would hold, and the component form with its track directions.
#include "tests/edit/move_fixture.h"

#include "edit/attached_drag.h"
#include "edit/move_component.h"
#include "placement/placement_state.h"

namespace {

class AttachedDragTest : public MoveFrameTest {
protected:
    void SetUp() override
    {
        MoveFrameTest::SetUp();
        // The alignment master, its locks and the nearest-component setting outlive a single test,
        // so they are put in a neutral state that cannot bend a drag or change what a click picks.
        AlignMasterComponent = nullptr;
        ClearAlignmentLocks();
        AlignmentLock.Mode = 0;
        SessionSettings->NearestComponent = 0;
    }
    // An arc of the given radius whose start point lies at (X, Y) plus (DX, 0).
    static TArc* ArcStartingAt(TCoord X, TCoord Y, TCoord DX)
    {
        TArc* A = Arc(X - 3'000'000, Y, 3'000'000);
        // The arc is taken off the board while its centre changes and put back afterwards. The
        // shift is the wanted start minus the start the arc actually has, so rounding in the
        // computed start does not spoil offsets as fine as one unit.
        UnlinkArc(A);
        A->CenterX += X + DX - A->StartX;
        A->CenterY += Y - A->StartY;
        InsertArc(A);
        return A;
    }
    // Builds a component with a designator and one 600,000-unit square pad centred on its
    // reference point, so a click on that point finds it. The extents are updated last, once the
    // pad is in the list, because they are taken from the parts.
    static TComponent* Component(const std::string& Name, TCoord X, TCoord Y, bool PrimitivesLocked)
    {
        TComponent C;
        C.RefX = X, C.RefY = Y, C.Pattern = "PAT";
        TComponent* Made = AddComponent(C);
        Made->PrimitivesLocked = PrimitivesLocked;
        TStringPrim D;
        D.Layer = TopOverlayLayer, D.Text = Name, D.X = X, D.Y = Y + 1'000'000, D.Height = 600'000;
        D.Component = Made;
        Made->DesignatorString = NewString(D);
        UpdateStringExtents(Made->DesignatorString);
        TPad P;
        P.Layer = TopLayer, P.X = X, P.Y = Y, P.Designator = "1", P.Component = Made;
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 600'000;
        InsertComponentPad(NewPad(P), Made);
        UpdateComponentExtents(Made);
        return Made;
    }
    static TTrack* ComponentTrack(TComponent* C, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TTrack T;
        T.X1 = X1, T.Y1 = Y1, T.X2 = X2, T.Y2 = Y2, T.Layer = TopLayer, T.Width = 100'000, T.Component = C;
        TTrack* Made = NewTrack(T);
        InsertComponentTrack(Made, C);
        return Made;
    }
    void MoveComponentBy(TComponent* C, TCoord DX, TCoord DY, const std::string& Keys, bool Accept)
    {
        PostCommand(183);
        Click(C->RefX, C->RefY);
        // The keys arrive after the pick and before the move, while the component is in hand. A
        // space is sent as the space key, other characters by their own code.
        for (char K : Keys)
            Key(K == ' ' ? int(VK_SPACE) : int(K));
        // The reference point is read again after the keys, so the distance counts from wherever
        // they left it.
        const TCoord ToX = C->RefX + DX, ToY = C->RefY + DY;
        MoveTo(ToX, ToY);
        if (Accept)
            Click(ToX, ToY);
        else
            Cancel();
        // A further Cancel follows both branches so that the command is not left open for the next
        // call.
        Cancel();
        Pump();
    }
};

TEST_F(AttachedDragTest, MoveTrackTakesWhatEndsAtItsEndsAndOnlyThat)
{
    const TCoord AX = 10'000'000, AY = 10'000'000, BX = 20'000'000, BY = 10'000'000;
    TTrack* Moved = Track(AX, AY, BX, BY);
    struct TRow {
        const char* What;
        TTrack* T;
        bool Follows;
    };
    // The via at end 1 links the layers there, which lets the bottom-layer track follow. The pad
    // at end 2 is on the top layer alone, so the bottom-layer track at that point stays.
    TVia* ThroughVia = Via(AX, AY);
    TPad* SmdPad = Pad(BX, BY, TopLayer);
    TComponent* Locked = Component("U1", 30'000'000, 30'000'000, true);
    TComponent* Free = Component("U2", 30'000'000, 25'000'000, false);
    const std::vector<TRow> Rows = {
        { "same layer at end 2", Track(BX, BY, BX, 20'000'000), true },
        { "same layer at end 1", Track(5'000'000, 5'000'000, AX, AY), true },
        { "other layer through the via", Track(AX, AY, AX, 20'000'000, BottomLayer), true },
        { "other layer without a via", Track(BX, BY, 25'000'000, 5'000'000, BottomLayer), false },
        { "one unit beside the end", Track(BX + 1, BY, 25'000'000, 15'000'000), false },
        { "own track of an unlocked component", ComponentTrack(Free, BX, BY, 30'000'000, 25'000'000), true },
        { "own track of a component with locked primitives", ComponentTrack(Locked, BX, BY, 30'000'000, 30'000'000),
            false },
    };
    // Two mil is 20,000 units and the limit itself is outside: an arc starting 19,999 from the end
    // follows, one at exactly 20,000 does not.
    TArc* Near = ArcStartingAt(BX, BY, 19'999);
    TArc* Far = ArcStartingAt(AX, AY, -20'000);
    const std::string Before = DumpBoard();
    // The tracks are copied by value because the drag edits them in place, and the pointers in
    // Rows would then show just the new position.
    std::vector<TTrack> Was;
    for (const TRow& R : Rows)
        Was.push_back(*R.T);
    const TCoord NearX = Near->CenterX, FarX = Far->CenterX;

    // The same drag is first cancelled, which must leave no trace, and then accepted. It runs from
    // the middle of the track and moves everything gathered by 3,000,000 in X and 2,000,000 in Y.
    PickAndDrag(199, 15'000'000, 10'000'000, 18'000'000, 12'000'000, false);
    EXPECT_EQ(DumpBoard(), Before);

    PickAndDrag(199, 15'000'000, 10'000'000, 18'000'000, 12'000'000, true);
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Move Track");
    EXPECT_EQ(Moved->X1, AX + 3'000'000);
    EXPECT_EQ(Moved->Y2, BY + 2'000'000);
    EXPECT_EQ(ThroughVia->X, AX + 3'000'000);
    EXPECT_EQ(SmdPad->Y, BY + 2'000'000);
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        SCOPED_TRACE(Rows[I].What);
        const TTrack& Old = Was[I];
        const TTrack* T = Rows[I].T;
        // Any changed coordinate counts as following, since a track held by one end keeps the
        // other where it was.
        const bool Changed = T->X1 != Old.X1 || T->Y1 != Old.Y1 || T->X2 != Old.X2 || T->Y2 != Old.Y2;
        EXPECT_EQ(Changed, Rows[I].Follows);
    }
    // The near arc moves as a whole: its centre takes the full shift, not just its start point.
    EXPECT_EQ(Near->CenterX, NearX + 3'000'000);
    EXPECT_EQ(Far->CenterX, FarX);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(AttachedDragTest, ATrackOnAnOverlayLayerDragsNoViasOrPads)
{
    Track(10'000'000, 10'000'000, 20'000'000, 10'000'000, TopOverlayLayer);
    TVia* V = Via(20'000'000, 10'000'000);
    TPad* P = Pad(10'000'000, 10'000'000);
    // This track ends on the via, so it would come along if the via were gathered. It shows that
    // neither the via nor anything behind it is picked up from an overlay track.
    TTrack* Copper = Track(20'000'000, 10'000'000, 20'000'000, 20'000'000);
    const TTrack Kept = *Copper;
    PickAndDrag(199, 15'000'000, 10'000'000, 15'000'000, 13'000'000, true);
    EXPECT_EQ(V->Y, 10'000'000);
    EXPECT_EQ(P->Y, 10'000'000);
    EXPECT_EQ(Copper->Y1, Kept.Y1);
}

// More gathered copper than the old fixed buffers held (4,000 tracks, 2,000 vias): each one keeps
// its saved place, so Esc and Undo give every one of them back.
TEST_F(AttachedDragTest, EveryGatheredPrimitiveComesBackHoweverManyThereAre)
{
    const TCoord X = 20'000'000, Y = 10'000'000;
    Track(10'000'000, Y, X, Y);
    // The tracks share one end and fan out to different far ends: 100 per row, 41 rows, spaced
    // 100,000 apart. No two are the same, so a mix-up when places are given back shows in the
    // dump.
    for (int I = 0; I < 4'100; ++I)
        Track(X, Y, 21'000'000 + (I % 100) * 100'000, 11'000'000 + (I / 100) * 100'000);
    for (int I = 0; I < 2'100; ++I)
        Via(X, Y);
    const std::string Before = DumpBoard();
    PickAndDrag(199, 15'000'000, Y, 15'000'000, 8'000'000, false);
    EXPECT_EQ(DumpBoard(), Before);
    PickAndDrag(199, 15'000'000, Y, 15'000'000, 8'000'000, true);
    int AtNewPoint = 0;
    // Counting the vias at the new height proves that the accepted drag took the whole pile, which
    // the dump after Undo could not show.
    ForEachVia([&](TVia* V) { AtNewPoint += V->Y == 8'000'000; });
    EXPECT_EQ(AtNewPoint, 2'100);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(AttachedDragTest, EnclosedTracksFollowTheComponentAndKeepTheirDirection)
{
    SessionSettings->DragTracksMode = 1;
    TComponent* C = Component("U1", 20'000'000, 20'000'000, false);
    TPad Second = *C->PadList;
    // The copy still holds the first pad's list links; they are cleared before it is inserted as a
    // pad of its own.
    Second.Next = Second.Prev = nullptr, Second.X = 24'000'000, Second.Designator = "2";
    InsertComponentPad(NewPad(Second), C);
    UpdateComponentExtents(C);
    // With the pads at 20,000,000 and 24,000,000, this track has both ends within the component,
    // while Out has just its first end there. The free pad lies between them.
    TTrack* Inside = Track(20'000'000, 20'000'000, 24'000'000, 20'000'000);
    TTrack* Out = Track(24'000'000, 20'000'000, 34'000'000, 20'000'000);
    TPad* FreePad = Pad(22'000'000, 20'000'000, TopLayer);
    const std::string Before = DumpBoard();

    // Keys pressed on the way change the component and what follows it before the move is dropped,
    // so Cancel has to take back those changes as well as the shift.
    for (const char* Keys : { "", "Y S  ", " X" }) {
        SCOPED_TRACE(std::string("keys '") + Keys + "'");
        MoveComponentBy(C, 2'000'000, 3'000'000, Keys, false);
        EXPECT_EQ(DumpBoard(), Before);
    }
    MoveComponentBy(C, 2'000'000, 3'000'000, "", true);
    // Both ends take the full shift: X1 goes from 20,000,000 to 22,000,000 and Y2 from 20,000,000
    // to 23,000,000.
    EXPECT_EQ(Inside->X1, 22'000'000);
    EXPECT_EQ(Inside->Y2, 23'000'000);
    // Attached by one end: it stays horizontal, its far end moves only in Y.
    EXPECT_EQ(Out->X1, 26'000'000);
    EXPECT_EQ(Out->Y1, 23'000'000);
    EXPECT_EQ(Out->X2, 34'000'000);
    EXPECT_EQ(Out->Y2, 23'000'000);
    EXPECT_EQ(FreePad->X, 24'000'000);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);

    // Turned on the way, the free pad and the enclosed track turn with the component.
    MoveComponentBy(C, 0, 0, " ", true);
    // The pad was 2,000,000 to the right of the reference point at (20,000,000, 20,000,000). A
    // quarter turn puts it the same distance above, at (20,000,000, 22,000,000).
    EXPECT_EQ(FreePad->X, 20'000'000);
    EXPECT_EQ(FreePad->Y, 22'000'000);
    Undo();
    EXPECT_EQ(DumpBoard(), Before);
}

TEST_F(AttachedDragTest, ConnectedTracksFollowOnlyFromThePadsCopper)
{
    SessionSettings->DragTracksMode = 2;
    TComponent* C = Component("U1", 20'000'000, 20'000'000, false);
    // The pad's copper reaches 300,000 from its centre; Beside ends one unit past it.
    TTrack* OnPad = Track(20'000'000 + 250'000, 20'000'000, 25'000'000, 20'000'000);
    TTrack* Beside = Track(20'000'000, 20'000'000 - 300'001, 20'000'000, 14'000'000);
    // The far end of OnPad meets a 45-degree track: the corner slides along that track's line.
    TTrack* Diagonal = Track(25'000'000, 20'000'000, 28'000'000, 23'000'000);
    const TTrack Kept = *Beside;
    MoveComponentBy(C, 0, 1'000'000, "", true);
    EXPECT_EQ(Beside->X1, Kept.X1);
    EXPECT_EQ(Beside->Y1, Kept.Y1);
    EXPECT_EQ(Beside->Y2, Kept.Y2);
    // OnPad stays horizontal, so both its ends rise by the full 1,000,000 although just one of
    // them touches the pad.
    EXPECT_EQ(OnPad->Y1, 21'000'000);
    EXPECT_EQ(OnPad->Y2, 21'000'000);
    // The 45-degree track lies on the line Y = X - 5,000,000. At the new height of 21,000,000 that
    // gives X = 26,000,000, so the corner moves right as well as up and the far end of Diagonal
    // can stay put.
    EXPECT_EQ(OnPad->X2, 26'000'000);
    EXPECT_EQ(Diagonal->X1, 26'000'000);
    EXPECT_EQ(Diagonal->Y1, 21'000'000);
    EXPECT_EQ(Diagonal->X2, 28'000'000);
    EXPECT_EQ(Diagonal->Y2, 23'000'000);
}

TEST(MeetAtDirectedCornerTest, KeepsOneTrackStraightAndTheOtherAt45Degrees)
{
    // P and Q are the fixed ends, F the corner between them, and Diagonal tells whether the
    // 45-degree part starts at P. For Q at (8, 2) that part spans 2 in both axes and the straight
    // part is 8 - 2 = 6, so the corner is (6, 0) with the straight part first and (2, 2) with the
    // diagonal first. For (4, 4) no straight part is left and the corner falls on P.
    struct TRow {
        TCoord PX, PY, QX, QY;
        bool Diagonal;
        TCoord FX, FY;
    };
    const std::vector<TRow> Rows = {
        { 0, 0, 8, 2, false, 6, 0 }, // horizontal track, then 45 degrees up to Q
        { 0, 0, 2, 8, false, 0, 6 }, // vertical track
        { 0, 0, -8, 2, false, -6, 0 }, // leftwards
        { 0, 0, 8, 2, true, 2, 2 }, // 45 degrees, then horizontal into Q
        { 0, 0, 2, 8, true, 2, 2 }, // 45 degrees, then vertical into Q
        { 0, 0, 4, 4, false, 0, 0 }, // equal: the second branch
    };
    for (const TRow& R : Rows) {
        TCoord FX = 0, FY = 0;
        MeetAtDirectedCorner(R.PX, R.PY, R.QX, R.QY, R.Diagonal, FX, FY);
        EXPECT_EQ(FX, R.FX) << R.QX << ',' << R.QY << ' ' << R.Diagonal;
        EXPECT_EQ(FY, R.FY) << R.QX << ',' << R.QY << ' ' << R.Diagonal;
    }
}

} // namespace
