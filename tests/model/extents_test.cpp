// Bounding rectangles, stored boxes, board extents and the layers in use.
#include <gtest/gtest.h>

#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "tests/model/model_fixture.h"

namespace {

// Opens a board for each test and puts the measuring hooks back afterwards. The tests fill a Box
// from the extents functions and compare it whole, so one failure shows all four sides.
class Extents : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_NE(OpenBoard(), nullptr);
    }
    void TearDown() override
    {
        // The hooks are shared state. A measuring lambda left in place would decide the string
        // boxes of later tests.
        ExtentsHooks = TExtentsHooks {};
        ModelTest::TearDown();
    }
};

struct Box {
    TCoord X1, Y1, X2, Y2;
    bool operator==(const Box&) const = default;
};

// GoogleTest prints both boxes with this operator when a comparison fails; without it they would
// appear as raw bytes.
std::ostream& operator<<(std::ostream& O, const Box& B)
{
    return O << "(" << B.X1 << ", " << B.Y1 << ", " << B.X2 << ", " << B.Y2 << ")";
}

// Reads the stored extents and works nothing out, so UpdateBoardExtents has to run first.
Box BoardBox()
{
    return { GetBoardExtentX1(), GetBoardExtentY1(), GetBoardExtentX2(), GetBoardExtentY2() };
}

} // namespace

TEST_F(Extents, EmptyBoardGetsTheWholeBoard)
{
    UpdateBoardExtents();
    EXPECT_EQ(BoardBox(), (Box { 0, 0, 999'990'000, 999'990'000 }));
    Box B;
    // The call returns false when nothing is selected but still fills in the box, here with the
    // whole board.
    EXPECT_FALSE(GetSelectionExtents(B.X1, B.Y1, B.X2, B.Y2));
    EXPECT_EQ(B, (Box { 0, 0, 999'990'000, 999'990'000 }));
}

TEST_F(Extents, RectanglesOfOnePrimitive)
{
    TTrack T;
    // Half of the odd width 101 is cut to 50, which is added around the line from (0, 0) to (1000,
    // 0).
    T.X2 = 1000, T.Width = 101;
    Box B;
    GetTrackRectangle(&T, B.X1, B.Y1, B.X2, B.Y2);
    EXPECT_EQ(B, (Box { -50, -50, 1050, 50 }));
    TPad P;
    P.Layer = 1, P.TopXSize = 600, P.TopYSize = 400, P.Rotation = 90;
    GetPadRectangle(&P, B.X1, B.Y1, B.X2, B.Y2);
    EXPECT_EQ(B, (Box { -200, -300, 200, 300 }));
    // Off the quarter turns the box is generous: the larger side, 600, is taken in each direction,
    // where the turned rectangle itself would reach only about 354.
    P.Rotation = 45;
    GetPadRectangle(&P, B.X1, B.Y1, B.X2, B.Y2);
    EXPECT_EQ(B, (Box { -600, -600, 600, 600 }));
    TArc A;
    A.Radius = 1000, A.StartAngle = 0, A.EndAngle = 90, A.Width = 200'000;
    // ArcExtents adds to a running box, so the box is emptied first and read last. The quarter arc
    // spans 0..1000 on both axes, and half the width, 100'000, goes around that.
    ResetExtents();
    ArcExtents(&A);
    GetExtents(B.X1, B.Y1, B.X2, B.Y2);
    EXPECT_EQ(B, (Box { -100'000, -100'000, 101'000, 101'000 }));
}

TEST_F(Extents, StoredBoxesOfStringsComponentsAndPolygons)
{
    TStringPrim S;
    S.X = 100, S.Y = 200, S.Text = "   ";
    // Blank text has nothing to measure and gets five units on each side of its position, so it
    // still has an area.
    ComputeStringExtents(&S);
    EXPECT_EQ((Box { S.X1, S.Y1, S.X2, S.Y2 }), (Box { 95, 195, 105, 205 }));
    ExtentsHooks.MeasureStrokeString
        = [](std::string_view, TCoord X, TCoord Y, TCoord, TCoord, double, bool, int, TCoord& X1, TCoord& Y1,
              TCoord& X2, TCoord& Y2) { X1 = X, Y1 = Y, X2 = X + 700, Y2 = Y; };
    S.Text = "AB";
    UpdateStringExtents(&S);
    EXPECT_EQ((Box { S.X1, S.Y1, S.X2, S.Y2 }), (Box { 100, 195, 800, 205 }));

    TComponent R;
    R.RefX = R.RefY = 1000;
    TComponent* C = AddComponent(R);
    TStringPrim Text;
    Text.Layer = 18;
    C->DesignatorString = NewString(Text);
    Text.Layer = 17;
    C->CommentString = NewString(Text);
    UpdateComponentExtents(C);
    // The two texts lie at (0, 0) and do not stretch the box. With no other contents it is one
    // unit around the reference point.
    EXPECT_EQ((Box { C->X1, C->Y1, C->X2, C->Y2 }), (Box { 999, 999, 1001, 1001 }));
    EXPECT_EQ(C->Layer, 1);

    // VertexCount is the index of the last vertex: slot 3 is the fourth vertex and counts, slot 4 does not.
    auto* Poly = new TPolygon;
    Poly->VertexCount = 3;
    Poly->Vertices[0] = { 10, 10 }, Poly->Vertices[1] = { 50, 20 }, Poly->Vertices[2] = { 30, 70 };
    Poly->Vertices[3] = { 90, 5 };
    Poly->Vertices[4] = { 999, -999 };
    UpdatePolygonExtents(Poly);
    EXPECT_EQ((Box { Poly->X1, Poly->Y1, Poly->X2, Poly->Y2 }), (Box { 10, 5, 90, 70 }));
    Poly->VertexCount = 0;
    UpdatePolygonExtents(Poly);
    EXPECT_EQ((Box { Poly->X1, Poly->Y1, Poly->X2, Poly->Y2 }), (Box { 10, 10, 10, 10 }));
    // With -1 there is no vertex to take in, and X1 stays at the far edge of the board.
    Poly->VertexCount = -1;
    UpdatePolygonExtents(Poly);
    EXPECT_EQ(Poly->X1, 999'990'000);
    delete Poly;
}

TEST_F(Extents, LayersInUseAndDrillPairs)
{
    TVia V;
    V.X = 5000, V.Y = 5000, V.Diameter = 1000, V.HoleSize = 300, V.LayerPair = 1;
    AddVia(V);
    ScanLayersInUse();
    EXPECT_TRUE(IsLayerInUse(1));
    EXPECT_TRUE(IsLayerInUse(2));
    // The scan alone does not report layer 34; it counts as in use only after UpdateBoardExtents
    // below.
    EXPECT_FALSE(IsLayerInUse(34));
    EXPECT_TRUE(IsDrillPairUsed(1));
    UpdateBoardExtents();
    EXPECT_TRUE(IsLayerInUse(34));
    EXPECT_TRUE(IsLayerInUse(42));
    EXPECT_EQ(BoardBox(), (Box { 4500, 4500, 5500, 5500 }));
    // A via makes layer 1 count as in use, but it is not one of the primitives this function looks
    // for.
    EXPECT_FALSE(LayerHasPrimitives(1));
    TFill F;
    F.Layer = 28, F.X1 = 1, F.Y1 = 2, F.X2 = 3, F.Y2 = 4;
    TFill* Fill = AddFill(F);
    SetPrimitiveDrcError(Fill);
    Box B;
    EXPECT_TRUE(GetKeepOutExtents(B.X1, B.Y1, B.X2, B.Y2));
    EXPECT_EQ(B, (Box { 1, 2, 3, 4 }));
    EXPECT_TRUE(IsLayerInUse(37));
    EXPECT_TRUE(LayerHasPrimitives(28));
    // Only the fill is selected, so the via's box of 4500..5500 must not enter the result.
    SelectFill(Fill);
    EXPECT_TRUE(GetSelectionExtents(B.X1, B.Y1, B.X2, B.Y2));
    EXPECT_EQ(B, (Box { 1, 2, 3, 4 }));
}

TEST_F(Extents, ComponentSides)
{
    TComponent* C = AddComponent(TComponent {});
    TTrack T;
    T.Layer = 16, T.X2 = 10;
    InsertComponentTrack(NewTrack(T), C);
    SetComponentSideFromPrimitives(C);
    EXPECT_EQ(C->Layer, 16);
    T.Layer = 17;
    InsertComponentTrack(NewTrack(T), C);
    SetComponentSideFromPrimitives(C);
    // Tracks on 16 and 17 agree on no single side, and the component gets 34. The text version
    // below does not go by the tracks and sets 16 again.
    EXPECT_EQ(C->Layer, 34);
    SetComponentSideFromTexts(C);
    EXPECT_EQ(C->Layer, 16);
}

// Coordinates of a damaged file near the 32-bit ends: the boxes stop at the ends.
TEST_F(Extents, BoxesOfPrimitivesAtTheCoordinateEnds)
{
    TTrack T;
    // Half the width is 1'000'000, and 2'147'483'600 plus that passes the largest 32-bit value,
    // 2'147'483'647. A plain addition would wrap to the other end and turn the box inside out.
    T.X1 = 2'147'483'000, T.X2 = 2'147'483'600, T.Y1 = T.Y2 = -2'147'483'600, T.Width = 2'000'000;
    Box B;
    GetTrackRectangle(&T, B.X1, B.Y1, B.X2, B.Y2);
    EXPECT_EQ(B.X2, 2'147'483'647);
    // The lowest value is written as a subtraction because 2'147'483'648 does not fit an int
    // before the minus is applied.
    EXPECT_EQ(B.Y1, -2'147'483'647 - 1);
    ResetExtents();
    TrackExtents(&T);
    TPad P;
    P.X = -2'147'483'000, P.TopXSize = 2'000'000;
    PadExtents(&P);
    GetExtents(B.X1, B.Y1, B.X2, B.Y2);
    EXPECT_EQ(B.X1, -2'147'483'647 - 1);
    TStringPrim S;
    S.X = 2'147'483'647, S.Y = -2'147'483'647 - 1, S.Text = "";
    ComputeStringExtents(&S);
    // Five units inwards give 2'147'483'642 and -2'147'483'643; five units outwards would leave
    // the range, so those sides stay at the ends.
    EXPECT_EQ(
        (Box { S.X1, S.Y1, S.X2, S.Y2 }), (Box { 2'147'483'642, -2'147'483'647 - 1, 2'147'483'647, -2'147'483'643 }));
}
