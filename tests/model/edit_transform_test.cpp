// The editing transform: points and primitives, the inverse order, component flips and rotations, and
// the relocation and grid alignment of the whole board.
#include <gtest/gtest.h>

#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/undo_journal.h"
#include "services/services.h"
#include "tests/model/model_fixture.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Opens a board for each test and offers Set, which loads the turn, mirror, offset, centre and
// order that the Transform functions then read. These settings stay in force until they are
// replaced, so one Set serves each transform up to the next Set, and a forward pass and its
// inverse need two.
class EditTransformTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // A fatal failure here keeps the test body from running, so the tests can use the board
        // without asking whether there is one.
        ASSERT_NE(OpenBoard(), nullptr);
    }
    void TearDown() override
    {
        // The order lives outside the fixture and would outlast it. A test that ends on an inverse
        // leaves TranslateFirst set, and the next code to transform something would then apply its
        // offset at the wrong end.
        SetTransformOrder(false);
        ModelTest::TearDown();
    }
    // With TranslateFirst false a point is mirrored, turned and then offset; with true it is
    // offset, turned and then mirrored. An inverse therefore takes the negated angle and offset,
    // the same mirror and centre, and true.
    static void Set(double Angle, bool Mirror, TCoord OX, TCoord OY, TCoord CX, TCoord CY, bool TranslateFirst)
    {
        SetTransformRotation(Angle, Mirror);
        SetTransformOffset(OX, OY);
        SetTransformCenter(CX, CY);
        SetTransformOrder(TranslateFirst);
    }
};

// A positive angle turns the X axis towards the Y axis, so 90 degrees takes (10, 0) to (0, 10).
// The mirror changes the sign of X alone and leaves Y as it is.
TEST_F(EditTransformTest, RightAngleTurnAndMirrorOfAPoint)
{
    TCoord X = 10, Y = 0;
    Set(90, false, 0, 0, 0, 0, false);
    TransformPoint(X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 10);
    X = 10, Y = 0;
    Set(0, true, 0, 0, 0, 0, false);
    TransformPoint(X, Y);
    EXPECT_EQ(X, -10);
    EXPECT_EQ(Y, 0);
}

// Tolerance is the error allowed in each coordinate after the round trip: 0 where the turn maps
// whole units onto whole units, 1 where it leaves fractions.
struct TInverseCase {
    double Angle;
    bool Mirror;
    TCoord OX, OY, CX, CY;
    TCoord Tolerance;
};

TEST_F(EditTransformTest, TransformThenInverseIsTheIdentity)
{
    // At 30 degrees both passes round. With the fourth case (10, 0) is mirrored to (-10, 0),
    // turned to about (-8.66, -5) and offset by 100, and storing that in whole units loses the
    // fraction. The way back starts from the rounded point, so it may land one unit off.
    const std::vector<TInverseCase> Cases {
        { 90, false, 0, 0, 0, 0, 0 },
        { 270, true, 100, -50, 1'000, 2'000, 0 },
        { 180, true, 999, 1, -5'000, 7, 0 },
        { 30, true, 100, 0, 0, 0, 1 },
        { 123.4, false, -77'777, 55'555, 400'000'000, 300'000'000, 1 },
    };
    // The points reach from negative coordinates to 999'990'000, the far edge of the board,
    // because an error in the angle or a loss of precision grows with the distance from the
    // centre.
    const std::vector<std::pair<TCoord, TCoord>> Points { { 0, 0 }, { 10, 0 }, { -123'456, 987'654 },
        { 999'990'000, 1 }, { 500'000'000, 500'000'000 } };
    for (const TInverseCase& C : Cases)
        for (auto [PX, PY] : Points) {
            SCOPED_TRACE(testing::Message() << C.Angle << (C.Mirror ? " mirrored " : " ") << PX << ',' << PY);
            TCoord X = PX, Y = PY;
            Set(C.Angle, C.Mirror, C.OX, C.OY, C.CX, C.CY, false);
            TransformPoint(X, Y);
            // Negating the angle is not enough when the mirror is on: mirroring and then turning
            // by 30 is undone only by turning by -30 and then mirroring. The true at the end
            // reverses that order along with the offset's.
            Set(-C.Angle, C.Mirror, -C.OX, -C.OY, C.CX, C.CY, true);
            TransformPoint(X, Y);
            EXPECT_LE(std::abs(X - PX), C.Tolerance);
            EXPECT_LE(std::abs(Y - PY), C.Tolerance);
        }
}

TEST_F(EditTransformTest, PrimitivesComeBackFromTheInverseOrder)
{
    TArc A;
    A.CenterX = 1'000, A.CenterY = 2'000, A.Radius = 500, A.StartAngle = 10, A.EndAngle = 200;
    // The end points follow from the centre, the radius and the angles. They have to be right
    // before A0 is copied, since StartX and EndY are compared with that copy after the round trip.
    UpdateArcEndPoints(&A);
    TPad P;
    P.X = 300, P.Y = -400, P.Rotation = 45;
    TStringPrim S;
    S.X = 7, S.Y = 8, S.Rotation = 0;
    const TArc A0 = A;
    const TPad P0 = P;
    const TStringPrim S0 = S;
    // The mirror reverses the sense of an arc, so its ends change places: 10..200 becomes
    // -20..170, and the quarter turn makes that 70..260. The inverse turns it back to -20..170 and
    // mirrors it to 10..200.
    Set(90, true, 1'000, -2'000, 50, 60, false);
    TransformArc(&A);
    TransformPad(&P);
    TransformString(&S);
    EXPECT_EQ(S.Mirrored, 1);
    Set(-90, true, -1'000, 2'000, 50, 60, true);
    TransformArc(&A);
    TransformPad(&P);
    TransformString(&S);
    EXPECT_EQ(A.CenterX, A0.CenterX);
    EXPECT_EQ(A.CenterY, A0.CenterY);
    // The angles are compared exactly although they are doubles, because whole degrees moved by
    // quarter turns and a mirror involve no rounding.
    EXPECT_EQ(A.StartAngle, A0.StartAngle);
    EXPECT_EQ(A.EndAngle, A0.EndAngle);
    EXPECT_EQ(A.StartX, A0.StartX);
    EXPECT_EQ(A.EndY, A0.EndY);
    EXPECT_EQ(P.X, P0.X);
    EXPECT_EQ(P.Y, P0.Y);
    EXPECT_EQ(P.Rotation, P0.Rotation);
    EXPECT_EQ(S.X, S0.X);
    EXPECT_EQ(S.Rotation, S0.Rotation);
    EXPECT_EQ(S.Mirrored, S0.Mirrored);
}

// Equal start and end angles mean a full circle, which looks the same after any turn, so its
// angles stay as they are. A fill is kept with its lower corner first: half a turn takes (100, 50)
// to (-100, -50), which must then become X1 and Y1.
TEST_F(EditTransformTest, FullCircleKeepsItsAnglesAndFillsStayOrdered)
{
    TArc A;
    A.StartAngle = A.EndAngle = 0;
    TFill F;
    F.X1 = 0, F.Y1 = 0, F.X2 = 100, F.Y2 = 50;
    // An odd angle together with a mirror would change both zeros if the arc were treated as an
    // ordinary one.
    Set(77, true, 0, 0, 0, 0, false);
    TransformArc(&A);
    EXPECT_EQ(A.StartAngle, 0);
    EXPECT_EQ(A.EndAngle, 0);
    Set(180, false, 0, 0, 0, 0, false);
    TransformFill(&F);
    EXPECT_LE(F.X1, F.X2);
    EXPECT_LE(F.Y1, F.Y2);
    EXPECT_EQ(F.X1, -100);
    EXPECT_EQ(F.Y1, -50);
}

// An arc ending at 0 degrees ends at 360, as the factory and the file readers store it, so that a saved
// and reopened arc is the record that was in memory and a transform's inverse gives back the original.
TEST_F(EditTransformTest, AnArcEndingAtNoughtEndsAt360)
{
    struct TCase {
        double Start, End, Angle;
        bool Mirror;
        double NewStart, NewEnd;
    };
    // In the last row 90..200 is mirrored to -20..90 and turned by 270 to 250..360. The first row
    // has neither turn nor mirror and shows that a 360 already stored is not folded to 0.
    const std::vector<TCase> Cases {
        { 90, 360, 0, false, 90, 360 },
        { 180, 270, 90, false, 270, 360 },
        { 180, 270, 0, true, 270, 360 },
        { 0, 90, 270, false, 270, 360 },
        { 90, 200, 270, true, 250, 360 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(
            testing::Message() << C.Start << ".." << C.End << " by " << C.Angle << (C.Mirror ? " mirrored" : ""));
        TArc A;
        A.Radius = 500, A.StartAngle = C.Start, A.EndAngle = C.End;
        UpdateArcEndPoints(&A);
        Set(C.Angle, C.Mirror, 100, 200, 0, 0, false);
        TransformArc(&A);
        EXPECT_EQ(A.StartAngle, C.NewStart);
        EXPECT_EQ(A.EndAngle, C.NewEnd);
        // In the fourth row the way back takes 270..360 to 0..90, so a start angle at the seam is
        // stored as 0, while an end angle there is stored as 360.
        Set(-C.Angle, C.Mirror, -100, -200, 0, 0, true);
        TransformArc(&A);
        EXPECT_EQ(A.StartAngle, C.Start);
        EXPECT_EQ(A.EndAngle, C.End);
    }
}

// A polygon's box is the box of its turned vertices: its turned corners are no box at other than whole
// turns, and at a quarter turn they come the wrong way round.
TEST_F(EditTransformTest, ATurnedPolygonsBoxHoldsItsVertices)
{
    // At 45 degrees the corners (0, 0) and (4'000, 1'000) go to (0, 0) and about (2'121, 3'536),
    // but another vertex reaches X 2'828 and one reaches X -707. A box made from the two turned
    // corners would miss both.
    for (const double Angle : { 45.0, 90.0, 180.0 }) {
        SCOPED_TRACE(Angle);
        TPolygon P;
        const TCoord Corners[][2] = { { 0, 0 }, { 4'000, 0 }, { 4'000, 1'000 }, { 0, 1'000 } };
        for (int I = 0; I < 4; ++I)
            P.Vertices[static_cast<std::size_t>(I)] = { Corners[I][0], Corners[I][1] };
        // VertexCount is the index of the last vertex, so 4 stands for five slots, the fifth
        // closing the outline on the first. The loop below runs to I <= VertexCount for the same
        // reason.
        P.Vertices[4] = P.Vertices[0];
        P.VertexCount = 4;
        UpdatePolygonExtents(&P);
        Set(Angle, false, 0, 0, 0, 0, false);
        TransformPolygon(&P);
        for (int I = 0; I <= P.VertexCount; ++I) {
            const TVertex& V = P.Vertices[static_cast<std::size_t>(I)];
            EXPECT_TRUE(V.X >= P.X1 && V.X <= P.X2 && V.Y >= P.Y1 && V.Y <= P.Y2) << "vertex " << I;
        }
    }
}

// Builds the component used by the tests below, on the board the fixture opened: a pad 100'000
// right of and 50'000 above the reference point, and a designator 300'000 above it. The offsets
// differ in X and Y so that a turn, a mirror and a swap of axes give different results.
TComponent* MakeComponent()
{
    TComponent R;
    R.RefX = 1'000'000, R.RefY = 2'000'000, R.Rotation = 90, R.Layer = TopLayer;
    TComponent* C = AddComponent(R);
    C->Rotation = 90;
    TPad P;
    // The top and bottom sizes differ so that a flip, which exchanges them, can be seen.
    P.Layer = TopLayer, P.X = 1'100'000, P.Y = 2'050'000, P.TopXSize = 10, P.BottomXSize = 20, P.TopShape = 2,
    P.Rotation = 30, P.Component = C;
    InsertComponentPad(NewPad(P), C);
    TStringPrim S;
    S.Layer = TopOverlayLayer, S.X = 1'000'000, S.Y = 2'300'000, S.Text = "U1", S.Component = C;
    C->DesignatorString = NewString(S);
    UpdateComponentExtents(C);
    return C;
}

TEST_F(EditTransformTest, FlippingAComponentTwiceAboutOnePointRestoresIt)
{
    TComponent* C = MakeComponent();
    TPad* P = C->PadList;
    // The records are changed in place, so the values to compare with are copied before the first
    // flip.
    const TPad P0 = *P;
    const TStringPrim S0 = *C->DesignatorString;
    // The flip mirrors X about the reference point: the pad at 1'100'000 goes to 2 * 1'000'000 -
    // 1'100'000 = 900'000, and a second flip brings it back.
    FlipComponentAboutReference(C);
    EXPECT_EQ(P->Layer, BottomLayer);
    EXPECT_EQ(P->TopXSize, 20);
    EXPECT_EQ(C->DesignatorString->Layer, BottomOverlayLayer);
    EXPECT_EQ(C->Rotation, 90) << "a flip keeps the rotation value";
    EXPECT_EQ(P->X, 900'000);
    FlipComponentAboutReference(C);
    EXPECT_EQ(P->X, P0.X);
    EXPECT_EQ(P->Y, P0.Y);
    EXPECT_EQ(P->Layer, P0.Layer);
    EXPECT_EQ(P->TopXSize, P0.TopXSize);
    EXPECT_EQ(P->TopShape, P0.TopShape);
    EXPECT_EQ(P->Rotation, P0.Rotation);
    EXPECT_EQ(C->DesignatorString->X, S0.X);
    EXPECT_EQ(C->DesignatorString->Rotation, S0.Rotation);
    EXPECT_EQ(C->DesignatorString->Mirrored, S0.Mirrored);
    EXPECT_EQ(C->DesignatorString->Layer, S0.Layer);
    EXPECT_EQ(C->Rotation, 90);
    EXPECT_EQ(C->Layer, TopLayer);
}

TEST_F(EditTransformTest, ComponentRotationsAndMoves)
{
    TComponent* C = MakeComponent();
    const TCoord PX = C->PadList->X;
    // The centre is (0, 0), far from the component, so a turn worked out with sines and cosines
    // could show rounding errors here.
    RotateComponentAbout(C, 360, 0, 0, false);
    EXPECT_EQ(C->PadList->X, PX) << "a whole turn does nothing";
    EXPECT_EQ(C->Rotation, 90);
    // The pad's offset from the reference point (100'000, 50'000) becomes (-50'000, 100'000), and
    // the component's own rotation grows from 90 to 180.
    RotateComponentAbout(C, 90, C->RefX, C->RefY, false);
    EXPECT_EQ(C->PadList->X, 1'000'000 - 50'000);
    EXPECT_EQ(C->PadList->Y, 2'000'000 + 100'000);
    EXPECT_EQ(C->Rotation, 180);
    // The move carries the pad by the same distance as the reference point, so its offset of
    // -50'000 from the turn above is kept.
    MoveComponentTo(C, 5'000, 6'000);
    EXPECT_EQ(C->RefX, 5'000);
    EXPECT_EQ(C->RefY, 6'000);
    EXPECT_EQ(C->PadList->X, 5'000 - 50'000);
}

// A component's straight tracks keep their lower end first through flips and turns, as a new track and a
// track read from a file have it: a saved and reopened component is then the one in memory.
TEST_F(EditTransformTest, AComponentsStraightTracksKeepTheirLowerEndFirst)
{
    TComponent* C = MakeComponent();
    // This lambda hides the model's AddTrack within the test. It puts the track into the
    // component's own list, so that flips and turns of the component carry it along.
    const auto AddTrack = [C](TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) {
        TTrack R;
        R.Layer = TopOverlayLayer, R.Width = 10, R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2, R.Component = C;
        TTrack* T = NewTrack(R);
        InsertComponentTrack(T, C);
        return T;
    };
    // The flip takes the ends to 1'100'000 and 800'000, so they have to change places to keep the
    // lower X first.
    TTrack* Horizontal = AddTrack(900'000, 2'100'000, 1'200'000, 2'100'000);
    // The flip leaves the Y order of this track alone; the half turn takes 1'900'000 and 2'200'000
    // to 2'100'000 and 1'800'000, and there the ends change places.
    TTrack* Vertical = AddTrack(900'000, 1'900'000, 900'000, 2'200'000);
    TTrack* Slanted = AddTrack(900'000, 1'900'000, 1'000'000, 2'200'000);
    // Compares X for a horizontal track and Y for a vertical one; a slanted track passes in either
    // direction.
    const auto LowerFirst
        = [](const TTrack* T) { return T->Y1 == T->Y2 ? T->X1 < T->X2 : T->X1 != T->X2 || T->Y1 < T->Y2; };
    const TTrack Slanted0 = *Slanted;
    FlipComponentAboutReference(C);
    EXPECT_TRUE(LowerFirst(Horizontal)) << Horizontal->X1 << " " << Horizontal->X2;
    EXPECT_TRUE(LowerFirst(Vertical));
    RotateComponentAbout(C, 180, C->RefX, C->RefY, false);
    EXPECT_TRUE(LowerFirst(Horizontal));
    EXPECT_TRUE(LowerFirst(Vertical)) << Vertical->Y1 << " " << Vertical->Y2;
    RotateComponentAbout(C, 180, C->RefX, C->RefY, false);
    FlipComponentAboutReference(C);
    EXPECT_EQ(Horizontal->X1, 900'000);
    EXPECT_EQ(Vertical->Y1, 1'900'000);
    EXPECT_EQ(Slanted->X1, Slanted0.X1) << "other tracks keep their ends as they were";
    EXPECT_EQ(Slanted->Y2, Slanted0.Y2);
}

TEST_F(EditTransformTest, RelocationMovesTheWholeBoardEvenAfterAnEsc)
{
    TTrack T;
    T.X1 = 100, T.X2 = 300, T.Y1 = T.Y2 = 50;
    TTrack* Track = AddTrack(T);
    TComponent* C = MakeComponent();
    SetBoardOrigin(10, 20);
    // An abort is pending before the move starts. Stopping halfway would leave some records at the
    // old place and some at the new, so the move has to run to its end.
    AbortRequested = true;
    RelocateBoard(1'000, -2'000, false);
    EXPECT_EQ(Track->X1, 1'100);
    EXPECT_EQ(Track->Y1, -1'950);
    EXPECT_EQ(C->RefX, 1'001'000);
    EXPECT_EQ(GetBoardOriginX(), 1'010);
    EXPECT_EQ(GetBoardOriginY(), -1'980);
    EXPECT_TRUE(IsBoardModified());
    int Found = 0;
    // The window holds the track's new place and not its old one, Y 50. Found counts the visits,
    // so a track filed twice would give 2.
    ForEachTrackInWindow([&](TTrack* Seen) { Found += Seen == Track; }, 1'000, -2'000, 1'400, -1'900, TopLayer);
    EXPECT_EQ(Found, 1) << "tracks are filed under their new place";
}

struct TAlignCase {
    double Grid;
    TCoord OriginX;
};

TEST_F(EditTransformTest, AlignmentPutsTheOriginOnTheGridAndRestoreUndoesIt)
{
    // 0.1 mm is no whole number of units: the search for a whole shift must end all the same.
    const std::vector<TAlignCase> Cases { { 200'000, 123'456 }, { 39'370.0787, 123'456 }, { 10'000, 0 } };
    for (const TAlignCase& Case : Cases) {
        SCOPED_TRACE(Case.Grid);
        // The board is opened again for each case, so that the extents checked below come from
        // this case's via alone.
        ASSERT_NE(OpenBoard(), nullptr);
        TVia V;
        V.X = 3'000'000, V.Y = 4'000'000, V.Diameter = 500'000;
        TVia* Via = AddVia(V);
        SetBoardOrigin(Case.OriginX, Case.OriginX);
        double DX = 0, DY = 0;
        AlignBoardToGrid(Case.Grid, DX, DY);
        const double Steps = GetBoardOriginX() / Case.Grid;
        // The origin is stored in whole units, so it may lie half a unit off the grid line, which
        // is 0.5 / Grid steps; the 1e-6 covers the division.
        EXPECT_NEAR(Steps, std::round(Steps), 0.5 / Case.Grid + 1e-6) << "the origin lies on the grid";
        // A grid of no whole number of units may take up to a hundred steps more to find a whole shift.
        EXPECT_GE(GetBoardExtentX1(), 10 * Case.Grid);
        EXPECT_LE(GetBoardExtentX1(), 112 * Case.Grid);
        // The via must come back exactly, which works only when DX and DY are whole units: a
        // fraction would be rounded at each shift.
        RestoreBoardAlignment(DX, DY);
        EXPECT_EQ(Via->X, 3'000'000);
        EXPECT_EQ(Via->Y, 4'000'000);
        EXPECT_EQ(GetBoardOriginX(), Case.OriginX);
    }
}

// A route run shifts the board onto its grid, records what it takes off, and shifts the board back: Undo
// must find each record it puts back where it lay before the run, whenever the run took it off.
TEST_F(EditTransformTest, WhatTheJournalHoldsOffTheBoardMovesWithTheBoard)
{
    TTrack T;
    T.X1 = 100'000, T.X2 = 300'000, T.Y1 = T.Y2 = 50'000;
    TTrack* Early = AddTrack(T);
    TTrack* Late = AddTrack(T);
    TVia V;
    V.X = 700'000, V.Y = 800'000, V.Diameter = 500'000;
    TVia* Via = AddVia(V);
    TArc A;
    A.CenterX = 400'000, A.CenterY = 400'000, A.StartX = 500'000, A.StartY = 400'000;
    A.EndX = 300'000, A.EndY = 400'000, A.Radius = 100'000, A.StartAngle = 0, A.EndAngle = 180;
    TArc* Arc = AddArc(A);
    TComponent* Comp = MakeComponent();
    // Taken off with the component still on the board.
    TPad* OwnPad = Comp->PadList;
    TPad P;
    P.Layer = TopLayer, P.X = 1'100'000, P.Y = 2'050'000, P.TopXSize = 10, P.Component = Comp;
    ASSERT_TRUE(InsertComponentPad(NewPad(P), Comp));
    // The new pad goes to the head of the list, so OwnPad still points to the first pad and
    // PadList to the second, which stays with the component.
    ASSERT_NE(Comp->PadList, OwnPad);
    const TTrack EarlyAt = *Early, LateAt = *Late;
    const TVia ViaAt = *Via;
    const TArc ArcAt = *Arc;
    const TPad OwnPadAt = *OwnPad;
    const TComponent CompAt = *Comp;

    BeginUndoGroup("Route N1");
    // Early leaves the board before the shift, so both the shift and its reversal must reach it in
    // the journal. If only the reversal did, it would end up DX and DY away from its place.
    UnlinkTrack(Early);
    ASSERT_TRUE(RecordDeletion(uo_Track, Early));
    SetBoardOrigin(123'456, 123'456);
    double DX = 0, DY = 0;
    AlignBoardToGrid(200'000, DX, DY);
    // With a shift of zero the comparisons at the end would hold even if the journal's records
    // were never moved.
    ASSERT_TRUE(DX != 0 && DY != 0);
    // These records are taken off while the board is shifted, so they enter the journal at shifted
    // coordinates and need only the shift back.
    UnlinkTrack(Late);
    UnlinkVia(Via);
    UnlinkArc(Arc);
    UnlinkPad(OwnPad);
    ASSERT_TRUE(RecordDeletion(uo_Track, Late) && RecordDeletion(uo_Via, Via) && RecordDeletion(uo_Arc, Arc)
        && RecordDeletion(uo_Pad, OwnPad));
    // A component taken off whole goes with what it owns.
    BeginUndoGroup("Delete Component");
    UnlinkComponent(Comp);
    ASSERT_TRUE(RecordDeletion(uo_Component, Comp));
    RestoreBoardAlignment(DX, DY);

    EXPECT_EQ(Early->X1, EarlyAt.X1) << "taken off before the shift";
    EXPECT_EQ(Early->Y1, EarlyAt.Y1);
    EXPECT_EQ(Late->X1, LateAt.X1);
    EXPECT_EQ(Late->Y2, LateAt.Y2);
    EXPECT_EQ(Via->X, ViaAt.X);
    EXPECT_EQ(Via->Y, ViaAt.Y);
    EXPECT_EQ(Arc->CenterX, ArcAt.CenterX);
    EXPECT_EQ(Arc->EndY, ArcAt.EndY);
    EXPECT_EQ(OwnPad->X, OwnPadAt.X);
    EXPECT_EQ(OwnPad->Y, OwnPadAt.Y);
    EXPECT_EQ(Comp->RefX, CompAt.RefX);
    EXPECT_EQ(Comp->RefY, CompAt.RefY);
    // The remaining pad and the designator are reached through the component, which shows that the
    // shift back moved what it owns as well, and once only.
    EXPECT_EQ(Comp->PadList->X, P.X);
    EXPECT_EQ(Comp->DesignatorString->Y, 2'300'000);
}

TEST_F(EditTransformTest, AlignmentRefusesAGridThatIsNoLength)
{
    // Both start at 1, so the first refusal has to write the zeros itself. A zero shift handed on
    // to RestoreBoardAlignment would move nothing.
    double DX = 1, DY = 1;
    // NAN fails every ordered comparison, so a plain test for Grid <= 0 would let it through.
    for (double Grid : { 0.0, -5.0, double(NAN) }) {
        AlignBoardToGrid(Grid, DX, DY);
        EXPECT_EQ(DX, 0);
        EXPECT_EQ(DY, 0);
    }
}

} // namespace
