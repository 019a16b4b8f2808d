// Clearance shapes: the clearance table, the shape each primitive kind yields, and the overlap tests'
// layer rules.
#include "netlist/clearance_shapes.h"

#include "tests/netlist/netlist_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Checks how copper primitives become shapes grown by a clearance, and how those shapes are tested
// against each other. Design rules go through LoadClearanceRules into the global ClearanceTable;
// the Build functions read that table while filling a TClearanceShape, and the overlap tests
// compare such a shape with another primitive. Rules therefore have to be loaded before a shape is
// built, and a shape built earlier keeps its old clearance. Expected values are worked out by hand
// in board units, 10,000 to the mil.
constexpr double Mil = 10'000;

// ClearanceTable is global, so the fixture zeroes it on both sides of a test. A test that loads no
// rules works on bare copper, and nothing it loads leaks into the next one.
class ClearanceShapesTest : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        ZeroClearanceRules();
    }
    void TearDown() override
    {
        ZeroClearanceRules();
        NetlistTest::TearDown();
    }
};

TEST_F(ClearanceShapesTest, RulesLoadOneUnitBelowTheDesignRuleAndNeverNegative)
{
    struct TRow {
        TCoord Rule;
        TCoord Entry;
    };
    // Each entry is the rule minus one, clamped at zero: 100,000 gives 99,999, while 1, 0 and -5
    // all give 0.
    for (const TRow& R : std::vector<TRow> { { 0, 0 }, { 1, 0 }, { -5, 0 }, { 2, 1 }, { 100'000, 99'999 } }) {
        TDesignRules* Rules = GetDesignRules();
        Rules->ArcClearance = Rules->FillClearance = Rules->PadClearance = R.Rule;
        Rules->TrackClearance = Rules->TextClearance = Rules->ViaClearance = R.Rule;
        // The two component settings differ by 7 so that the check can tell them apart: the
        // table's single component entry has to match the small one, less one unit.
        GetPlacementSetup()->LargeComponentClearance = R.Rule + 7;
        GetPlacementSetup()->SmallComponentClearance = R.Rule;
        LoadClearanceRules();
        const TClearanceTable& T = ClearanceTable;
        for (TCoord E : { T.ArcClearance, T.FillClearance, T.PadClearance, T.TrackClearance, T.TextClearance,
                 T.ViaClearance, T.ComponentClearance })
            EXPECT_EQ(E, R.Entry) << "rule " << R.Rule;
    }
    // The last row left 99,999 in the table, so reading zero here proves that the call cleared it.
    ZeroClearanceRules();
    EXPECT_EQ(ClearanceTable.PadClearance, 0);
}

struct TPadRow {
    const char* Name;
    std::int16_t Shape;
    double XSize, YSize, Hole, Rotation;
    TShapeKind Kind;
    // For circles and segments this is half the copper width plus the clearance. For a cleared
    // rectangle it is the clearance alone, because the corners below stay on the copper edge.
    double Radius;
    // Segment ends, circle centre, or rectangle corners relative to the pad centre (mil).
    double X1, Y1, X2, Y2;
};

TEST_F(ClearanceShapesTest, PadShapesByShapeCodeAndRotation)
{
    GetDesignRules()->PadClearance = TCoord(10 * Mil);
    LoadClearanceRules();
    // The loaded clearance in mil: a rule of 100,000 units is stored as 99,999, which is 9.9999
    // mil.
    const double C = 10 - 1 / Mil;
    // Half the centre line of an 80 by 40 oblong: (80 - 40) / 2 = 20, the round ends taking up the
    // other 20 mil on each side.
    const double H = 20;
    // A round pad takes the larger of copper and hole, so a 70 mil hole in 40 mil copper gives
    // radius 35. The oblong keeps its 20 mil half width even with a 60 mil hole. Quarter turns
    // swap the sides of a rectangle and leave it axis-aligned; at 30 degrees the oblong's end lies
    // at 20 x cos 30 = 17.32 across and 10 up.
    const std::vector<TPadRow> Rows {
        { "round square", ShapeRound, 60, 60, 0, 0, sk_Circle, 30 + C, 0, 0, 0, 0 },
        { "round square turned", ShapeRound, 60, 60, 0, 45, sk_Circle, 30 + C, 0, 0, 0, 0 },
        { "octagon as round", ShapeOctagon, 60, 60, 0, 0, sk_Circle, 30 + C, 0, 0, 0, 0 },
        { "hole wider than copper", ShapeRound, 40, 40, 70, 0, sk_Circle, 35 + C, 0, 0, 0, 0 },
        { "oblong flat", ShapeRound, 80, 40, 0, 0, sk_Segment, 20 + C, -H, 0, H, 0 },
        { "oblong upright", ShapeRound, 40, 80, 0, 0, sk_Segment, 20 + C, 0, -H, 0, H },
        { "oblong at 90", ShapeRound, 80, 40, 0, 90, sk_Segment, 20 + C, 0, -H, 0, H },
        { "oblong at 270", ShapeRound, 80, 40, 0, 270, sk_Segment, 20 + C, 0, -H, 0, H },
        { "oblong at 30 ignores the hole", ShapeRound, 80, 40, 60, 30, sk_Segment, 20 + C, -H * std::cos(M_PI / 6),
            -H * 0.5, H * std::cos(M_PI / 6), H * 0.5 },
        { "rectangle at 0", ShapeRectangle, 80, 40, 0, 0, sk_ClearedRectangle, C, -40, -20, 40, 20 },
        { "rectangle at 180", ShapeRectangle, 80, 40, 0, 180, sk_ClearedRectangle, C, -40, -20, 40, 20 },
        { "rectangle at 90", ShapeRectangle, 80, 40, 0, 90, sk_ClearedRectangle, C, -20, -40, 20, 40 },
        { "rectangle at 270", ShapeRectangle, 80, 40, 0, 270, sk_ClearedRectangle, C, -20, -40, 20, 40 },
    };
    for (const TPadRow& R : Rows) {
        TPad P;
        P.Layer = TopLayer;
        P.X = TCoord(1000 * Mil), P.Y = TCoord(500 * Mil);
        P.TopShape = R.Shape;
        P.TopXSize = TCoord(R.XSize * Mil), P.TopYSize = TCoord(R.YSize * Mil);
        P.HoleSize = TCoord(R.Hole * Mil);
        P.Rotation = R.Rotation;
        // The pad's group is expected back as the shape's SubNet.
        P.Group = 7;
        TClearanceShape S;
        BuildPadShape(&P, S, TopLayer);
        EXPECT_EQ(S.Kind, R.Kind) << R.Name;
        EXPECT_EQ(S.Layer, TopLayer) << R.Name;
        EXPECT_EQ(S.SubNet, 7) << R.Name;
        EXPECT_NEAR(S.Radius, R.Radius * Mil, 2) << R.Name;
        EXPECT_NEAR(S.X1 - P.X, R.X1 * Mil, 2) << R.Name;
        EXPECT_NEAR(S.Y1 - P.Y, R.Y1 * Mil, 2) << R.Name;
        // A circle is described by its centre and radius alone, so its second point is not
        // compared.
        if (R.Kind != sk_Circle) {
            EXPECT_NEAR(S.X2 - P.X, R.X2 * Mil, 2) << R.Name;
            EXPECT_NEAR(S.Y2 - P.Y, R.Y2 * Mil, 2) << R.Name;
        }
        // The bounds include the clearance for each kind in the table. The rectangle at 0 has its
        // left corner at -40 mil and its XMin at -49.9999. Taking the smaller X keeps the check
        // independent of the order of the ends.
        const double Left = R.Kind == sk_Circle ? S.X1 : std::min(S.X1, S.X2);
        EXPECT_NEAR(S.XMin, Left - S.Radius, 2) << R.Name;
    }
}

TEST_F(ClearanceShapesTest, RectangularPadAtAnOddAngleIsAQuadWithTheClearanceInside)
{
    GetDesignRules()->PadClearance = TCoord(10 * Mil);
    LoadClearanceRules();
    TPad P;
    P.Layer = TopLayer;
    P.X = P.Y = TCoord(1000 * Mil);
    P.TopShape = ShapeRectangle;
    // With 10 mil of clearance on both sides the 40 mil copper becomes the 60 mil square used
    // below. A quad carries the clearance in its corners, unlike the cleared rectangle of the
    // quarter turns.
    P.TopXSize = P.TopYSize = TCoord(40 * Mil);
    P.Rotation = 45;
    TClearanceShape S;
    BuildPadShape(&P, S, TopLayer);
    ASSERT_EQ(S.Kind, sk_Quad);
    // A 60-mil square turned by 45 degrees reaches 30 x sqrt 2 mil from its centre along the axes.
    const double Reach = 30 * std::sqrt(2.0) * Mil;
    EXPECT_NEAR(S.XMax - P.X, Reach, 3);
    EXPECT_NEAR(P.X - S.XMin, Reach, 3);
    EXPECT_NEAR(S.YMax - P.Y, Reach, 3);
    // Checking the distance of each corner from the centre leaves the order of the corners open.
    for (double D : { std::hypot(S.X1 - P.X, S.Y1 - P.Y), std::hypot(S.X2 - P.X, S.Y2 - P.Y),
             std::hypot(S.X3 - P.X, S.Y3 - P.Y), std::hypot(S.X4 - P.X, S.Y4 - P.Y) })
        EXPECT_NEAR(D, Reach, 3);
}

TEST_F(ClearanceShapesTest, ShapesOfTheOtherKinds)
{
    TDesignRules* Rules = GetDesignRules();
    // Every rule ends in 1, so the table holds round values from 100 to 500, and each kind has its
    // own, which shows up a builder that reads the wrong entry.
    Rules->ViaClearance = 101, Rules->TrackClearance = 201, Rules->ArcClearance = 301;
    Rules->FillClearance = 401, Rules->TextClearance = 501;
    LoadClearanceRules();
    // One shape is reused for all the kinds, so each builder has to overwrite what the one before
    // it left.
    TClearanceShape S;

    TVia V;
    V.X = 10'000, V.Y = 20'000, V.Diameter = 2'000, V.LayerPair = 3;
    BuildViaShape(&V, S);
    EXPECT_EQ(S.Kind, sk_Circle);
    // The via's shape is on the multi-layer even with a LayerPair set; ForEachViaShape is what
    // splits a blind via into layers.
    EXPECT_EQ(S.Layer, MultiLayer);
    EXPECT_DOUBLE_EQ(S.Radius, 1'100);
    EXPECT_DOUBLE_EQ(S.XMin, 8'900);
    EXPECT_DOUBLE_EQ(S.YMax, 21'100);

    TTrack T;
    T.Layer = 16, T.X1 = 9'000, T.Y1 = 5'000, T.X2 = 1'000, T.Y2 = 7'000, T.Width = 400;
    BuildTrackShape(&T, S);
    EXPECT_EQ(S.Kind, sk_Segment);
    EXPECT_EQ(S.Layer, 16);
    // Half the width plus the clearance, 200 + 200. The ends are given right to left, yet XMin is
    // still taken from the smaller one: 1,000 - 400 = 600.
    EXPECT_DOUBLE_EQ(S.Radius, 400);
    EXPECT_DOUBLE_EQ(S.XMin, 600);
    EXPECT_DOUBLE_EQ(S.XMax, 9'400);
    EXPECT_DOUBLE_EQ(S.YMin, 4'600);

    TArc A;
    A.Layer = 2, A.CenterX = A.CenterY = 50'000, A.Radius = 10'000, A.StartAngle = 0, A.EndAngle = 90, A.Width = 200;
    BuildArcShape(&A, S);
    EXPECT_EQ(S.Kind, sk_Arc);
    // An arc keeps its centre-line radius and puts the growth in HalfWidth, 100 + 300. X2 and Y2
    // carry the start and end angles, not a point. The quarter from 0 to 90 degrees starts at the
    // centre's X, hence XMin at 49,600.
    EXPECT_DOUBLE_EQ(S.Radius, 10'000);
    EXPECT_DOUBLE_EQ(S.HalfWidth, 400);
    EXPECT_DOUBLE_EQ(S.X2, 0);
    EXPECT_DOUBLE_EQ(S.Y2, 90);
    EXPECT_NEAR(S.XMin, 50'000 - 400, 1);
    EXPECT_NEAR(S.XMax, 60'000 + 400, 1);

    TStringPrim Str;
    Str.Layer = 1, Str.X1 = 100, Str.Y1 = 200, Str.X2 = 900, Str.Y2 = 400;
    BuildStringShape(&Str, S);
    EXPECT_EQ(S.Kind, sk_Rectangle);
    // A string's rectangle is grown at its corners: 100 - 500 = -400 and 400 + 500 = 900.
    EXPECT_DOUBLE_EQ(S.X1, -400);
    EXPECT_DOUBLE_EQ(S.Y2, 900);
}

TEST_F(ClearanceShapesTest, FillShapesOrderTheBoardsFillInPlace)
{
    GetDesignRules()->FillClearance = 11;
    LoadClearanceRules();
    TFill* F = AddFill([] {
        TFill R;
        R.Layer = 1;
        return R;
    }());
    F->X1 = 5'000, F->X2 = 1'000, F->Y1 = 9'000, F->Y2 = 2'000;
    TClearanceShape S;
    BuildFillShape(F, S);
    // Building the shape swaps the fill's own corners, so a caller's fill is changed by the call.
    EXPECT_EQ(F->X1, 1'000);
    EXPECT_EQ(F->Y1, 2'000);
    EXPECT_EQ(S.Kind, sk_Rectangle);
    EXPECT_DOUBLE_EQ(S.X1, 990);
    EXPECT_DOUBLE_EQ(S.YMax, 9'010);
    // The X corners are reversed again so that the second builder has to order them itself. It
    // leaves the corners bare at 1,000 and puts the clearance of 10 in Radius, where the first
    // builder moved the corner to 990.
    F->X1 = 5'000, F->X2 = 1'000;
    BuildFillClearedShape(F, S);
    EXPECT_EQ(F->X2, 5'000);
    EXPECT_EQ(S.Kind, sk_ClearedRectangle);
    EXPECT_DOUBLE_EQ(S.X1, 1'000);
    EXPECT_DOUBLE_EQ(S.Radius, 10);
    EXPECT_DOUBLE_EQ(S.XMin, 990);
}

// A square probe over the origin region on a layer.
TClearanceShape Probe(int Layer)
{
    TClearanceShape S;
    S.Kind = sk_Rectangle;
    S.Layer = static_cast<std::uint8_t>(Layer);
    // The bounds are filled in along with the corners because no builder computes them here.
    S.X1 = S.XMin = S.Y1 = S.YMin = -1'000;
    S.X2 = S.XMax = S.Y2 = S.YMax = 1'000;
    return S;
}

TEST_F(ClearanceShapesTest, OverlapTestsSettleTheLayersFirst)
{
    TPad Pad;
    Pad.Layer = MultiLayer;
    // Every primitive here covers or crosses the probe around the origin, so a false in the table
    // can only come from the layers. The three sizes are equal to keep the pad the same on each
    // layer.
    Pad.TopXSize = Pad.TopYSize = Pad.MidXSize = Pad.MidYSize = Pad.BottomXSize = Pad.BottomYSize = 600;
    TTrack Track;
    Track.Layer = 5, Track.X1 = -3'000, Track.X2 = 3'000, Track.Width = 100;
    TArc Arc;
    Arc.Layer = 5, Arc.Radius = 500, Arc.StartAngle = 0, Arc.EndAngle = 359, Arc.Width = 100;
    TFill Fill;
    Fill.Layer = 5, Fill.X1 = Fill.Y1 = -200, Fill.X2 = Fill.Y2 = 200;
    TVia Through;
    Through.Diameter = 500;
    TVia Blind = Through;
    Blind.LayerPair = 1; // layers 1 and 2
    TStringPrim Str;
    Str.Layer = TopOverlayLayer, Str.X1 = Str.Y1 = -100, Str.X2 = Str.Y2 = 100;

    struct TRow {
        int Layer;
        bool Pad, Track, Arc, Fill, Through, Blind, String;
    };
    // The pad is the odd one out: it misses the keep-out probe that the others meet, yet meets one
    // on the top overlay, where the through via does not.
    const std::vector<TRow> Rows {
        { 5, true, true, true, true, true, false, false },
        { 3, true, false, false, false, true, false, false },
        { 2, true, false, false, false, true, true, false },
        { KeepOutLayer, false, true, true, true, true, true, true },
        { MultiLayer, true, true, true, true, true, true, true },
        { TopOverlayLayer, true, false, false, false, false, false, true },
    };
    for (const TRow& R : Rows) {
        const TClearanceShape S = Probe(R.Layer);
        EXPECT_EQ(PadOverlapsShape(&Pad, S), R.Pad) << R.Layer;
        EXPECT_EQ(TrackOverlapsShape(&Track, S), R.Track) << R.Layer;
        EXPECT_EQ(ArcOverlapsShape(&Arc, S), R.Arc) << R.Layer;
        EXPECT_EQ(FillOverlapsShape(&Fill, S), R.Fill) << R.Layer;
        EXPECT_EQ(ViaOverlapsShape(&Through, S), R.Through) << R.Layer;
        EXPECT_EQ(ViaOverlapsShape(&Blind, S), R.Blind) << R.Layer;
        EXPECT_EQ(StringOverlapsShape(&Str, S), R.String) << R.Layer;
    }
    // A string on the keep-out layer meets a probe on layer 17 by the layer rule, yet a string
    // overlaps only probes on its own layer, the keep-out or the multi-layer.
    Str.Layer = KeepOutLayer;
    EXPECT_TRUE(LayersMeet(TopOverlayLayer, KeepOutLayer));
    EXPECT_FALSE(StringOverlapsShape(&Str, Probe(TopOverlayLayer)));
}

TEST_F(ClearanceShapesTest, NonUniformPadIsTestedOnEverySignalLayerAndReportsTheTouchingShape)
{
    TPad Pad;
    Pad.Layer = MultiLayer;
    Pad.X = 5'000;
    // The top and middle copper ends at 5,000 - 500 = 4,500, clear of the probe's edge at 1,000.
    // The bottom copper reaches 5,000 - 4,500 = 500.
    Pad.TopXSize = Pad.TopYSize = 1'000;
    Pad.MidXSize = Pad.MidYSize = 1'000;
    // Only the bottom copper reaches the probe.
    Pad.BottomShape = ShapeRectangle;
    Pad.BottomXSize = 9'000, Pad.BottomYSize = 1'000;
    EXPECT_FALSE(PadOverlapsShape(&Pad, Probe(TopLayer)));
    EXPECT_TRUE(PadOverlapsShape(&Pad, Probe(BottomLayer)));
    // LastConflictShape is global and may still hold the result of the call above, so it is
    // cleared first.
    LastConflictShape = {};
    EXPECT_TRUE(PadOverlapsShape(&Pad, Probe(MultiLayer)));
    EXPECT_EQ(LastConflictShape.Kind, sk_ClearedRectangle);
    EXPECT_EQ(LastConflictShape.Layer, BottomLayer);
}

// The shapes both rule checks take of a pad or a via, by layer, and a visit that answers true stops there.
TEST_F(ClearanceShapesTest, PadsAndViasYieldTheirShapesLayerByLayerWhereTheirCopperDiffers)
{
    TPad Uniform;
    Uniform.Layer = MultiLayer;
    Uniform.TopXSize = Uniform.TopYSize = Uniform.MidXSize = Uniform.MidYSize = 1'000;
    Uniform.BottomXSize = Uniform.BottomYSize = 1'000;
    TPad Stack = Uniform;
    // One differing shape is enough to make the pad non-uniform, although its sizes still match.
    Stack.BottomShape = ShapeRectangle;
    TPad Top = Uniform;
    Top.Layer = TopLayer;
    TVia Through;
    Through.Diameter = 500;
    TVia Blind = Through;
    Blind.LayerPair = 1; // layers 1 and 2
    std::vector<int> AllSignal;
    for (int L = FirstLayer; L <= LastSignalLayer; ++L)
        AllSignal.push_back(L);
    struct TRow {
        const char* Name;
        const TPad* Pad;
        const TVia* Via;
        std::vector<int> Layers;
    };
    const std::vector<TRow> Rows { { "uniform stack", &Uniform, nullptr, { MultiLayer } },
        { "stack", &Stack, nullptr, AllSignal }, { "top pad", &Top, nullptr, { TopLayer } },
        { "through via", nullptr, &Through, { MultiLayer } }, { "blind via", nullptr, &Blind, { 1, 2 } } };
    for (const TRow& R : Rows) {
        // Stops at the first shape, at the second, or never, as 99 exceeds every list here.
        for (const std::size_t StopAt : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 99 } }) {
            std::vector<int> Seen;
            const auto Visit = [&](TClearanceShape& S) {
                Seen.push_back(S.Layer);
                return Seen.size() == StopAt + 1;
            };
            const bool Stopped = R.Pad ? ForEachPadShape(R.Pad, Visit) : ForEachViaShape(R.Via, Visit);
            // A blind via stopped at the second shape shows two layers and returns true; a uniform
            // pad has only one, so the same setting runs out and returns false.
            const std::size_t Expected = std::min(R.Layers.size(), StopAt + 1);
            EXPECT_EQ(Stopped, StopAt < R.Layers.size()) << R.Name << " " << StopAt;
            EXPECT_EQ(Seen, std::vector<int>(R.Layers.begin(), R.Layers.begin() + static_cast<long>(Expected)))
                << R.Name << " " << StopAt;
        }
    }
    // The shape of each layer is that layer's copper.
    std::vector<TShapeKind> Kinds;
    ForEachPadShape(&Stack, [&](TClearanceShape& S) {
        Kinds.push_back(S.Kind);
        return false;
    });
    EXPECT_EQ(Kinds.front(), Kinds[1]);
    EXPECT_NE(Kinds.back(), Kinds.front());
}

TEST_F(ClearanceShapesTest, GrownShapesTouchOnlyWithinTheClearance)
{
    TTrack A, B;
    A.Layer = B.Layer = 1;
    // The centre lines are 30,000 apart and each track takes 5,000 of that.
    A.X1 = 0, A.X2 = 100'000, A.Width = 10'000;
    B.X1 = 0, B.X2 = 100'000, B.Y1 = B.Y2 = 30'000, B.Width = 10'000;
    // 20,000 units of gap: touching only when the two clearances together bridge it.
    TClearanceShape SA;
    for (auto [Rule, Touch] :
        std::vector<std::pair<TCoord, bool>> { { 0, false }, { 10'000, false }, { 10'002, true } }) {
        GetDesignRules()->TrackClearance = Rule;
        LoadClearanceRules();
        // The clearance is fixed in the shape when it is built, so it is rebuilt after each load.
        // The overlap test grows the other track as well: a rule of 10,000 adds 9,999 twice,
        // 19,998 in all, and falls short, while 10,002 adds 20,002 and touches.
        BuildTrackShape(&A, SA);
        EXPECT_EQ(TrackOverlapsShape(&B, SA), Touch) << Rule;
    }
}

} // namespace
