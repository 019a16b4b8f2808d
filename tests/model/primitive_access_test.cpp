// Record accessors: nil defaults, normalising setters, per-layer pad and via geometry, status-word operations,
// arcs and connections.
#include "model/primitive_access.h"

#include "model/angles.h"
#include "model/containers.h"
#include "model/status_word.h"
#include "tests/model/model_fixture.h"

#include <cmath>
#include <limits>

namespace {

// Checks the record accessors against records filled by hand; lengths are written as multiples of
// Mil, which is 10,000 coordinate units. Getters answer a default for a null record, and setters
// bring a value into range as they store it. The size getters derive a pad's or via's size on a
// layer from its own layer, hole, clearances and mask expansions. The last test uses an open
// board, because moving and routing a connection replaces nodes and changes the board's and the
// net's lists.
constexpr TCoord Mil = 10'000;

using Accessors = ModelTest;

TEST_F(Accessors, NilRecordsAnswerTheirDefaults)
{
    // The defaults differ by getter and are often not zero, so a caller cannot recognise a missing
    // record by a zero answer.
    EXPECT_EQ(GetPrimitiveLayer(nullptr), 17);
    EXPECT_TRUE(IsPrimitiveUnlocked(nullptr));
    EXPECT_TRUE(IsComponentLocked(nullptr));
    EXPECT_EQ(GetStringFont(nullptr), 1);
    EXPECT_EQ(GetPadShapeOnLayer(nullptr, 1), 1);
    EXPECT_EQ(GetPadTopShape(nullptr), 1);
    EXPECT_EQ(GetNetLayer(nullptr), 34);
    EXPECT_EQ(GetPolygonLayerOrMulti(nullptr), 34);
    EXPECT_EQ(GetNetTopology(nullptr), 2);
    EXPECT_EQ(GetNetPriority(nullptr), 2);
    EXPECT_EQ(GetPolygonVertexX(nullptr, 0), -1);
    EXPECT_EQ(GetPolygonVertexY(nullptr, 0), -1);
    EXPECT_EQ(GetViaStartLayer(nullptr), 1);
    EXPECT_EQ(GetViaEndLayer(nullptr), 16);
    EXPECT_EQ(GetTrackWidth(nullptr), 0);
    EXPECT_EQ(GetConnectionNet(nullptr), nullptr);
    EXPECT_FALSE(IsTrackHorizontal(nullptr));
    // Writers given a null record must simply return; getting past these calls is the check.
    SetTrackWidth(nullptr, 5);
    SetPadRotation(nullptr, 5);
    MarkConnectionRouted(nullptr, 1);
}

TEST_F(Accessors, SettersNormaliseOnEveryWrite)
{
    TComponent C;
    // A component can sit on layer 1 or 16, so 17 is stored as 1 and 18 as 16.
    SetComponentLayer(&C, 18);
    EXPECT_EQ(C.Layer, 16);
    SetComponentLayer(&C, 17);
    EXPECT_EQ(C.Layer, 1);
    TPad P;
    // A pad's rotation stays below 360, so full turns become 0; the arc angles tested further down
    // may keep 360.
    const struct {
        double In, Out;
    } Rotations[] = { { 360, 0 }, { -90, 270 }, { 725.5, 5.5 }, { -360, 0 }, { 1080, 0 }, { 45, 45 } };
    for (auto R : Rotations) {
        SetPadRotation(&P, R.In);
        EXPECT_DOUBLE_EQ(P.Rotation, R.Out) << R.In;
    }
    SetPadRotation(&P, 1e300);
    EXPECT_TRUE(P.Rotation >= 0 && P.Rotation < 360);
    SetPadRotation(&P, 30);
    // NaN and infinity have no reduced value, so the setter ignores them and the earlier 30
    // remains.
    SetPadRotation(&P, std::numeric_limits<double>::quiet_NaN());
    SetPadRotation(&P, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(P.Rotation, 30);
    SetPadDesignator(&P, "123456");
    EXPECT_EQ(P.Designator, "1234");
    SetComponentPattern(&C, std::string(20, 'P'));
    EXPECT_EQ(C.Pattern.size(), 12u);
    TNet N;
    SetNetName(&N, std::string(30, 'N'));
    EXPECT_EQ(N.Name.size(), 20u);
    TStringPrim S;
    WriteStringText(&S, std::string(300, 'x'));
    EXPECT_EQ(S.Text.size(), 254u);
    TConnection K;
    // The low 16 bits are kept and read as signed: 0x18000 becomes 0x8000, which is -32768, and
    // 70000 becomes 4464.
    SetConnectionRouteKey(&K, 0x18000);
    EXPECT_EQ(GetConnectionRouteKey(&K), -32768);
    SetConnectionDensity(&K, 70000);
    EXPECT_EQ(GetConnectionDensity(&K), 70000 - 65536);
}

TEST_F(Accessors, AngleNormalisationEndsForHugeAndRefusesNonFiniteAngles)
{
    const struct {
        double In, Out;
    } Rows[]
        = { { -30, 330 }, { -360, 0 }, { 360, 360 }, { 720, 360 }, { 1080, 0 }, { 725.5, 5.5 }, { -725.5, 354.5 } };
    for (auto R : Rows) {
        double A = R.In;
        NormalizeAngle(A);
        EXPECT_DOUBLE_EQ(A, R.Out) << R.In;
        double B = R.In;
        // The result tells whether the angle was finite. The two functions differ at 1080, which
        // becomes 360 here but 0 in NormalizeAngle.
        ASSERT_TRUE(ReduceArcAngle(B));
        EXPECT_DOUBLE_EQ(B, R.In == 1080 ? 360 : R.Out) << R.In;
    }
    for (double Huge : { 1e300, -1e300, 1e18, -1e18 }) {
        double A = Huge;
        NormalizeAngle(A);
        EXPECT_TRUE(A >= 0 && A <= 360) << Huge;
    }
    double Inf = -std::numeric_limits<double>::infinity();
    NormalizeAngle(Inf);
    EXPECT_TRUE(std::isinf(Inf));
    double NaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(ReduceArcAngle(NaN));
}

TEST_F(Accessors, ArcEndPointsAndAngles)
{
    TArc A;
    A.CenterX = 1000;
    A.CenterY = 2000;
    A.Radius = 100;
    A.StartAngle = -90;
    A.EndAngle = 360;
    // Normalises the stored angles before placing the ends: -90 becomes 270, which puts the start
    // 100 below the centre, and 360 stays and puts the end 100 to its right.
    UpdateArcEndPoints(&A);
    EXPECT_EQ(A.StartAngle, 270);
    EXPECT_EQ(A.EndAngle, 360);
    EXPECT_EQ(A.StartX, 1000);
    EXPECT_EQ(A.StartY, 1900);
    EXPECT_EQ(A.EndX, 1100);
    EXPECT_EQ(A.EndY, 2000);
    // Huge angles are reduced at once, not by repeated subtraction.
    A.StartAngle = 1e18;
    A.EndAngle = -1e18;
    UpdateArcEndPoints(&A);
    EXPECT_GE(A.StartAngle, 0);
    EXPECT_LE(A.StartAngle, 360);
    EXPECT_GE(A.EndAngle, 0);
    EXPECT_LE(A.EndAngle, 360);
    // An infinite angle already stored in the record is replaced by 0, whereas the setter below
    // keeps the old angle when given NaN.
    A.StartAngle = std::numeric_limits<double>::infinity();
    UpdateArcEndPoints(&A);
    EXPECT_EQ(A.StartAngle, 0);
    SetArcEndAngle(&A, 720);
    EXPECT_EQ(A.EndAngle, 360);
    SetArcEndAngle(&A, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(A.EndAngle, 360);
}

// The sizes are chosen so that derived values can be told apart: a plane opening is 30 + 2 * 10 =
// 50 mil, a solder mask opening 60 + 2 * 4 = 68 and a paste mask opening 60 + 2 * 2 = 64.
TPad MultiLayerPad()
{
    TPad P;
    P.Layer = 34;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
    P.HoleSize = 30 * Mil;
    P.PlaneClearance = 10 * Mil;
    P.SolderMaskExpansion = 4 * Mil;
    P.PasteMaskExpansion = 2 * Mil;
    return P;
}

TEST_F(Accessors, PadSizesOnPlaneLayersFollowThePlaneConnection)
{
    TPad P = MultiLayerPad();
    P.PlaneConnection = 2; // direct to plane 1
    // A direct connection needs no opening in its own plane, so the size there is 0, while the
    // other three planes keep the 50 mil clearance.
    EXPECT_EQ(GetPadXSizeOnLayer(&P, 23), 0);
    for (int L = 24; L <= 26; ++L)
        EXPECT_EQ(GetPadXSizeOnLayer(&P, L), 50 * Mil) << L;
    EXPECT_EQ(GetPadShapeOnLayer(&P, 23), 1);
    // A relief keeps the opening in its own plane as well, and it is the shape, 4 instead of 1,
    // that marks the connection there.
    P.PlaneConnection = 1; // relief on plane 1
    for (int L = 23; L <= 26; ++L)
        EXPECT_EQ(GetPadXSizeOnLayer(&P, L), 50 * Mil) << L;
    EXPECT_EQ(GetPadShapeOnLayer(&P, 23), 4);
    EXPECT_EQ(GetPadShapeOnLayer(&P, 24), 1);
    P.PlaneConnection = 13;
    EXPECT_EQ(GetPadXSizeOnLayer(&P, 23), 0);
    // Without a hole nothing passes through the planes, so no opening is needed.
    P.HoleSize = 0;
    P.PlaneConnection = 1;
    EXPECT_EQ(GetPadXSizeOnLayer(&P, 24), 0);
}

TEST_F(Accessors, PadSizesOnMaskAndOtherLayers)
{
    TPad P = MultiLayerPad();
    P.Layer = 1;
    P.TopShape = 2;
    struct TRow {
        int Layer;
        TCoord Surface, Multi;
    };
    // Each row gives a layer with the size expected from a pad on layer 1 and from a multi-layer
    // pad. The surface pad has copper, paste and mask on its own side alone. The multi-layer pad
    // has copper on layers 1 to 16 and mask on both sides, but no paste. Both show the hole size
    // on 27 and 33, and an unknown layer gives 0.
    const TRow Rows[] = {
        { 1, 60 * Mil, 60 * Mil },
        { 2, 0, 60 * Mil },
        { 16, 0, 60 * Mil },
        { 17, 0, 0 },
        { 19, 64 * Mil, 0 },
        { 20, 0, 0 },
        { 21, 68 * Mil, 68 * Mil },
        { 22, 0, 68 * Mil },
        { 27, 30 * Mil, 30 * Mil },
        { 33, 30 * Mil, 30 * Mil },
        { 28, 0, 0 },
        { 34, 0, 60 * Mil },
        { 40, 0, 0 },
    };
    TPad M = MultiLayerPad();
    for (const TRow& R : Rows) {
        EXPECT_EQ(GetPadXSizeOnLayer(&P, R.Layer), R.Surface) << R.Layer;
        EXPECT_EQ(GetPadXSizeOnLayer(&M, R.Layer), R.Multi) << R.Layer;
    }
    EXPECT_EQ(GetPadShapeOnLayer(&P, 1), 2);
    EXPECT_EQ(GetPadShapeOnLayer(&P, 21), 2);
    EXPECT_EQ(GetPadShapeOnLayer(&P, 16), 1);
    // A keep-out pad answers its mid size on every signal layer and on its own layer.
    TPad K = MultiLayerPad();
    K.Layer = 28;
    K.MidXSize = 77;
    for (int L : { 1, 8, 16, 28 })
        EXPECT_EQ(GetPadXSizeOnLayer(&K, L), 77) << L;
    EXPECT_EQ(GetPadXSizeOnLayer(&K, 21), 0);
    EXPECT_EQ(GetPadXExtent(&M), 60 * Mil);
    // Shrinking the top changes the size on the pad's own side, but the extent stays at 60 mil
    // because the other layers still have it.
    M.TopXSize = 10;
    EXPECT_EQ(GetPadXSizeOnOwnSide(&M), 10);
    EXPECT_EQ(GetPadXExtent(&M), 60 * Mil);
}

TEST_F(Accessors, ViaSizesFollowItsLayerSpan)
{
    TVia V;
    V.Diameter = 50 * Mil;
    V.HoleSize = 28 * Mil;
    V.SolderMaskExpansion = 4 * Mil;
    V.PlaneClearance = 10 * Mil;
    EXPECT_EQ(GetViaSizeOnLayer(&V, 1), 50 * Mil);
    // The mask adds its expansion on both sides, 50 + 2 * 4 = 58; a plane opening starts from the
    // hole instead, 28 + 2 * 10 = 48.
    EXPECT_EQ(GetViaSizeOnLayer(&V, 21), 58 * Mil);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 22), 58 * Mil);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 24), 48 * Mil);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 27), 28 * Mil);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 17), 0);
    EXPECT_TRUE(IsLayerInViaPair(&V, 34));
    EXPECT_FALSE(IsLayerInViaPair(&V, 1));
    // Pair n joins layers 2n - 1 and 2n, so pair 2 spans 3 and 4. Such a via does not reach the
    // outer layers and has no mask opening; pair 0 goes through the whole board.
    V.LayerPair = 2;
    EXPECT_EQ(GetViaSizeOnLayer(&V, 1), 0);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 3), 50 * Mil);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 4), 50 * Mil);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 21), 0);
    EXPECT_EQ(GetViaSizeOnLayer(&V, 22), 0);
    EXPECT_TRUE(IsLayerInViaPair(&V, 4));
    // Layers 4 and 5 are neighbours but belong to different pairs, so the via falls back to 0.
    // Layers 6 and 5 form pair 3 in either order.
    SetViaLayerPairFromLayers(&V, 4, 5);
    EXPECT_EQ(V.LayerPair, 0);
    SetViaLayerPairFromLayers(&V, 6, 5);
    EXPECT_EQ(V.LayerPair, 3);
    SetViaLayerPairFromLayer(&V, 16);
    EXPECT_EQ(V.LayerPair, 8);
    SetViaLayerPairFromLayer(&V, 17);
    EXPECT_EQ(V.LayerPair, 0);
    // A pair number out of range is answered like pair 0, with layers 1 to 16.
    EXPECT_EQ(GetPairStartLayer(9), 1);
    EXPECT_EQ(GetPairEndLayer(0), 16);
}

TEST_F(Accessors, PadAxisAndCorners)
{
    TPad P;
    P.Layer = 1;
    P.X = 1'000'000;
    P.Y = 2'000'000;
    P.TopXSize = 100 * Mil;
    P.TopYSize = 50 * Mil;
    // The axis follows the longer side and stops half the shorter side before each end: (100 - 50)
    // / 2 = 25 mil from the centre. The shorter side is its width.
    EXPECT_EQ(GetPadAxisStartX(&P, 1), P.X - 25 * Mil);
    EXPECT_EQ(GetPadAxisEndX(&P, 1), P.X + 25 * Mil);
    EXPECT_EQ(GetPadAxisStartY(&P, 1), P.Y);
    EXPECT_EQ(GetPadAxisWidth(&P, 1), 50 * Mil);
    SetPadRotation(&P, 90);
    EXPECT_EQ(GetPadAxisStartX(&P, 1), P.X);
    EXPECT_EQ(GetPadAxisStartY(&P, 1), P.Y - 25 * Mil);
    EXPECT_EQ(GetPadAxisEndY(&P, 1), P.Y + 25 * Mil);
    SetPadRotation(&P, 0);
    // Lower left, upper left, upper right, lower right, each grown by the margin.
    EXPECT_EQ(GetPadCorner1X(&P, 1, Mil), P.X - 51 * Mil);
    // Half the height plus the margin: 25 + 1 = 26 mil.
    EXPECT_EQ(GetPadCorner1Y(&P, 1, Mil), P.Y - 26 * Mil);
    EXPECT_EQ(GetPadCorner2X(&P, 1, Mil), P.X - 51 * Mil);
    EXPECT_EQ(GetPadCorner2Y(&P, 1, Mil), P.Y + 26 * Mil);
    EXPECT_EQ(GetPadCorner3X(&P, 1, Mil), P.X + 51 * Mil);
    EXPECT_EQ(GetPadCorner3Y(&P, 1, Mil), P.Y + 26 * Mil);
    EXPECT_EQ(GetPadCorner4X(&P, 1, Mil), P.X + 51 * Mil);
    EXPECT_EQ(GetPadCorner4Y(&P, 1, Mil), P.Y - 26 * Mil);
    EXPECT_EQ(GetPadCorner1X(nullptr, 1, 0), 0);
}

// The painters take all four corners (and both axis ends) at once; they must be what the single getters answer, at
// every rotation, margin and size, damaged values included.
TEST_F(Accessors, PadCornersAndAxisAtOnceMatchTheSingleGetters)
{
    TPad P;
    P.Layer = MultiLayer;
    P.X = 123'457;
    P.Y = 998'000'001;
    // Odd sizes show differences in rounding, a zero side gives a flat pad, and the largest value
    // must saturate in the same way on both paths.
    const TCoord Sizes[][2] = { { 100 * Mil, 50 * Mil }, { 7, 3 }, { 60 * Mil, 60 * Mil }, { 0, 20 * Mil },
        { std::numeric_limits<TCoord>::max(), 1 } };
    for (const auto& Size : Sizes)
        for (double Rotation : { 0.0, 30.0, 45.0, 90.0, 135.0, 217.5, 315.0, 359.9 })
            for (TCoord Margin : { TCoord { 0 }, Mil, TCoord { -3 * Mil } }) {
                SCOPED_TRACE(
                    testing::Message() << Size[0] << "x" << Size[1] << " at " << Rotation << " grown " << Margin);
                // Layer 5 is an inner layer, so the pad answers its mid size and the other sizes
                // can stay unset.
                P.MidXSize = Size[0];
                P.MidYSize = Size[1];
                P.Rotation = Rotation;
                TCoord X[4], Y[4];
                GetPadCorners(&P, 5, Margin, X, Y);
                EXPECT_EQ(X[0], GetPadCorner1X(&P, 5, Margin));
                EXPECT_EQ(Y[0], GetPadCorner1Y(&P, 5, Margin));
                EXPECT_EQ(X[1], GetPadCorner2X(&P, 5, Margin));
                EXPECT_EQ(Y[1], GetPadCorner2Y(&P, 5, Margin));
                EXPECT_EQ(X[2], GetPadCorner3X(&P, 5, Margin));
                EXPECT_EQ(Y[2], GetPadCorner3Y(&P, 5, Margin));
                EXPECT_EQ(X[3], GetPadCorner4X(&P, 5, Margin));
                EXPECT_EQ(Y[3], GetPadCorner4Y(&P, 5, Margin));
                TCoord AX1 = 0, AY1 = 0, AX2 = 0, AY2 = 0;
                GetPadAxis(&P, 5, AX1, AY1, AX2, AY2);
                EXPECT_EQ(AX1, GetPadAxisStartX(&P, 5));
                EXPECT_EQ(AY1, GetPadAxisStartY(&P, 5));
                EXPECT_EQ(AX2, GetPadAxisEndX(&P, 5));
                EXPECT_EQ(AY2, GetPadAxisEndY(&P, 5));
            }
    // Starting from ones shows that a null pad writes zeros rather than leaving the arrays
    // untouched.
    TCoord X[4] = { 1, 1, 1, 1 }, Y[4] = { 1, 1, 1, 1 };
    GetPadCorners(nullptr, 1, 0, X, Y);
    EXPECT_EQ(X[2], 0);
    EXPECT_EQ(Y[3], 0);
}

TEST_F(Accessors, TrackDirections)
{
    // A track without length has no direction, so it passes all four tests; code that asks one of
    // them first decides how such a track is treated.
    TTrack Zero;
    EXPECT_TRUE(IsTrackHorizontal(&Zero) && IsTrackVertical(&Zero));
    EXPECT_TRUE(IsTrackRisingDiagonal(&Zero) && IsTrackFallingDiagonal(&Zero));
    TTrack D;
    D.X2 = 10;
    D.Y2 = -10;
    EXPECT_TRUE(IsTrackFallingDiagonal(&D));
    EXPECT_FALSE(IsTrackRisingDiagonal(&D));
}

TEST_F(Accessors, StatusWordOperations)
{
    TTrack T;
    T.Status = 0x002F;
    // Selecting sets bit 0x10, clears the low four bits and keeps 0x20, so 0x2F becomes 0x30.
    // Selecting again changes nothing, so it is not a toggle.
    SelectTrack(&T);
    EXPECT_EQ(T.Status, 0x0030);
    SelectTrack(&T);
    EXPECT_EQ(T.Status, 0x0030);
    SetTrackWasHorizontal(&T);
    // Removes just the selection bit; the visited bit 0x20 and the direction bit 0x200 remain.
    DeselectTrack(&T);
    EXPECT_EQ(T.Status, 0x0220);
    EXPECT_TRUE(IsTrackVisited(&T));
    ClearTrackVisited(&T);
    SetTrackRouteMark(&T);
    SetTrackKeepMark(&T);
    EXPECT_EQ(T.Status, 0x0200 | 0x0800 | 0x1000);
    SetPrimitiveDrcError(&T);
    EXPECT_TRUE(HasTrackDrcError(&T));
    ClearTrackStatus(&T);
    EXPECT_EQ(T.Status, 0);
    TPad P;
    SelectPad(&P);
    EXPECT_TRUE(IsPadSelectedUnvisited(&P));
    MarkPadVisited(&P);
    EXPECT_FALSE(IsPadSelectedUnvisited(&P));
    SetPadDrcPadMark(&P);
    EXPECT_EQ(P.Status, 0x0130);
    SelectTrack(nullptr);
    EXPECT_FALSE(IsTrackSelected(nullptr));
    EXPECT_EQ(GetPrimitiveStatusWord(nullptr), 0);
}

TEST_F(Accessors, ConnectionsAndVirtualEnds)
{
    ASSERT_NE(OpenBoard(), nullptr);
    TNet* Net = AddNet();
    TPad R1, R2;
    R1.X = 100, R1.Y = 50, R2.X = 30, R2.Y = 500;
    TPad* P1 = AddPad(R1);
    TPad* P2 = AddPad(R2);
    // Just the pads are given the net by hand, so the connection has to arrive at it through its
    // nodes.
    P1->Net = P2->Net = Net;
    TNode* N1 = NewNode();
    TNode* N2 = NewNode();
    N1->Pad = P1;
    N2->Pad = P2;
    InsertNode(N1);
    InsertNode(N2);
    TConnection* C = NewConnection();
    C->Node1 = N1;
    C->Node2 = N2;
    InsertConnection(C);
    EXPECT_TRUE(IsConnectionShown(C));
    EXPECT_FALSE(IsConnectionRouted(C) || IsConnectionFailed(C) || IsConnectionMemoryTried(C));
    EXPECT_EQ(GetConnectionNet(C), Net);
    // The pads lie at (100, 50) and (30, 500): the length adds both distances, while the corner
    // sum adds the lower Y and the lower X.
    EXPECT_EQ(GetConnectionManhattanLength(C), 70 + 450);
    EXPECT_EQ(GetConnectionCornerSum(C), 50 + 30);

    // The end leaves its real pad, so it gets a virtual pad at the new place that still leads back
    // to P1.
    MoveConnectionEnd(400, 400, 1, Net, C, true);
    TPad* Virtual = GetConnectionPad1(C);
    ASSERT_TRUE(IsPadVirtual(Virtual));
    EXPECT_EQ(GetConnectionRealPad1(C), P1);
    EXPECT_EQ(GetNodeRealPad(C->Node1), P1);
    EXPECT_EQ(GetPadDesignator(Virtual), "");
    EXPECT_EQ(Net->NodeList, C->Node1);
    MoveConnectionEnd(500, 600, 2, Net, C, true);
    EXPECT_EQ(GetConnectionPad1(C), Virtual);
    EXPECT_EQ(Virtual->X, 500);
    EXPECT_EQ(GetBoardPadList(2), Virtual);

    int DeletePinLogs = 0;
    // A lambda without captures cannot use the local count, but it can use a static pointer to it.
    // The pointer is valid just while this test runs.
    static int* Counter;
    Counter = &DeletePinLogs;
    ModelHooks.LogEcoDeletePin = [](TPad*, TComponent*, TNet*) { ++*Counter; };
    MarkConnectionFailed(C);
    // Routing clears the failed mark, stores who routed the connection and puts the original node
    // back in place of the virtual end. Removing that end must not be logged as a deleted pin,
    // since no real pin was lost.
    MarkConnectionRouted(C, 5);
    EXPECT_TRUE(IsConnectionRouted(C));
    EXPECT_FALSE(IsConnectionFailed(C));
    EXPECT_EQ(C->RoutedBy, 5);
    EXPECT_EQ(C->Node1, N1);
    EXPECT_EQ(DeletePinLogs, 0);
    EXPECT_EQ(GetBoardPadList(2), nullptr);
    // With no journal to hold them, the virtual end's pad and node are freed (the sanitizers see a leak).
    EXPECT_EQ(CountList(Net->NodeList), 2);
    MarkConnectionUnrouted(C);
    EXPECT_FALSE(IsConnectionRouted(C));
    EXPECT_EQ(C->RoutedBy, 0);
}

} // namespace
