// The pour's keep-away tests and crossings: the keep-away distance, points exactly at it counting as
// near for every kind, pads of each shape and turn (a turned rectangle keeps its offset too), the
// tolerant comparisons, and a track ending against another's side found to cross it.
#include "pour/pour_geometry.h"

#include "pour/obstacle_surrounds.h"
#include "tests/pour/pour_fixture.h"

#include "model/geometry.h"

#include <cmath>
#include <random>

namespace {

class PourGeometryTest : public PourTest {
protected:
    void SetUp() override
    {
        PourTest::SetUp();
        GetRouterSetup()->TrackWidth = Mil(10);
        GetDesignRules()->TrackClearance = Mil(8);
    }
    static TPad RectPad(double Rotation)
    {
        TPad P;
        P.Layer = MultiLayer;
        P.X = P.Y = Mil(1000);
        P.TopXSize = P.MidXSize = P.BottomXSize = Mil(100);
        P.TopYSize = P.MidYSize = P.BottomYSize = Mil(40);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
        P.Rotation = Rotation;
        return P;
    }
};

TEST_F(PourGeometryTest, PointsExactlyAtTheKeepAwayDistanceAreNear)
{
    EXPECT_EQ(PourObstacleOffset(ok_Track), Mil(5 + 8 + 8));
    const double TrackOff = Mil(10) * 0.5 + PourObstacleOffset(ok_Track);
    TTrack T;
    T.X1 = 0, T.Y1 = 0, T.X2 = Mil(100), T.Y2 = 0, T.Width = Mil(10);
    EXPECT_TRUE(IsPointNearTrack(Mil(50), TrackOff, &T));
    EXPECT_FALSE(IsPointNearTrack(Mil(50), TrackOff + 1, &T));
    TVia V;
    V.X = V.Y = 0, V.Diameter = Mil(40);
    const double ViaOff = Mil(20) + PourObstacleOffset(ok_Via);
    EXPECT_TRUE(IsPointNearVia(ViaOff, 0, &V));
    EXPECT_FALSE(IsPointNearVia(ViaOff + 1, 0, &V));
    TArc A;
    A.CenterX = A.CenterY = 0, A.Radius = Mil(100), A.StartAngle = 0, A.EndAngle = 90, A.Width = Mil(10);
    const double ArcOff = Mil(5) + PourObstacleOffset(ok_Arc);
    EXPECT_TRUE(IsPointNearArc(0, Mil(100) + ArcOff, &A)) << "on the band at 90 degrees";
    EXPECT_FALSE(IsPointNearArc(-Mil(100) - ArcOff - 10, 0, &A)) << "the band's far side is not the arc's";
}

TEST_F(PourGeometryTest, PadsBlockByShapeAndTurn)
{
    const double Off = PourObstacleOffset(ok_Pad);
    struct TCase {
        double Rotation;
        double X, Y; // offsets from the centre
        bool Near;
    };
    // Straight: the box grown by the offset; a quarter turn exchanges the half sizes; at 45 degrees the
    // turned rectangle grown by the offset.
    for (const TCase& C : { TCase { 0, Mil(50) + Off, 0, true }, { 0, 0, Mil(20) + Off + 1, false },
             { 90, 0, Mil(50) + Off, true }, { 90, Mil(20) + Off + 1, 0, false }, { 45, Mil(35), Mil(35), true },
             { 45, Mil(35) + Off, Mil(35) + Off, false }, { 45, Mil(30) + 0.6 * Off, Mil(30) + 0.6 * Off, true } }) {
        SCOPED_TRACE(C.Rotation);
        const TPad P = RectPad(C.Rotation);
        EXPECT_EQ(IsPointNearPad(P.X + C.X, P.Y + C.Y, &P, TopLayer), C.Near) << C.X << ", " << C.Y;
    }
    TPad Odd = RectPad(0);
    Odd.TopShape = Odd.MidShape = Odd.BottomShape = ShapeRelief;
    EXPECT_FALSE(IsPointNearPad(Odd.X, Odd.Y, &Odd, TopLayer)) << "another shape never blocks";
    TPad Oct = RectPad(0);
    Oct.TopShape = Oct.MidShape = Oct.BottomShape = ShapeOctagon;
    Oct.TopYSize = Oct.MidYSize = Oct.BottomYSize = Mil(100);
    EXPECT_TRUE(IsPointNearPad(Oct.X + Mil(50) + Off, Oct.Y, &Oct, TopLayer));
    EXPECT_FALSE(IsPointNearPad(Oct.X + Mil(50) + Off + 1, Oct.Y, &Oct, TopLayer));
}

TEST_F(PourGeometryTest, TolerantComparisonsAndCrossings)
{
    EXPECT_FALSE(RealsNearlyEqual(0.0, 0.001));
    EXPECT_TRUE(RealsNearlyEqual(0.0, 0.0009));
    EXPECT_TRUE(IsAngleInRange(200, 45, 45)) << "equal ends cover every angle";
    EXPECT_TRUE(IsAngleInRange(10, 300, 60));
    EXPECT_FALSE(IsAngleInRange(100, 300, 60));
    // A T: the horizontal track ends against the vertical one's side.
    TTrack H, V;
    H.X1 = 0, H.Y1 = Mil(50), H.X2 = Mil(95), H.Y2 = Mil(50), H.Width = Mil(10);
    V.X1 = Mil(100), V.Y1 = 0, V.X2 = Mil(100), V.Y2 = Mil(100), V.Width = Mil(10);
    TRealPoint P;
    bool Found = false;
    TrackTrackCrossing(&H, &V, P, Found);
    ASSERT_TRUE(Found);
    EXPECT_NEAR(P.X, Mil(100), 1.0);
    TArc A;
    A.CenterX = A.CenterY = 0, A.Radius = Mil(100), A.StartAngle = 0, A.EndAngle = 180;
    TTrack Across;
    Across.X1 = -Mil(200), Across.Y1 = Mil(50), Across.X2 = Mil(200), Across.Y2 = Mil(50);
    double A1 = 0, A2 = 0;
    std::int16_t N = 0;
    TrackArcCrossingAngles(&A, &Across, A1, A2, N);
    ASSERT_EQ(N, 2);
    EXPECT_NEAR(std::min(A1, A2), 30.0, 1e-6);
    EXPECT_NEAR(std::max(A1, A2), 150.0, 1e-6);
}

// Crossings ruled out by the tracks' boxes alone must be the ones the full intersection rejects too:
// tracks that end a fraction of a unit short of another's line, lines that only just reach past each
// other, and board-long lines, whose tolerance along the line is widest.
TEST_F(PourGeometryTest, TrackCrossingsAgreeWithTheFullIntersection)
{
    auto Lengthened = [](const TTrack& T) {
        TRealSegment S { double(T.X1), double(T.Y1), double(T.X2), double(T.Y2) };
        const double H = T.Width / 2;
        const double D = T.Y1 == T.Y2 ? (S.X1 <= S.X2 ? H : -H) : 0, E = T.X1 == T.X2 ? (S.Y1 <= S.Y2 ? H : -H) : 0;
        if (T.Y1 == T.Y2)
            S.X1 -= D, S.X2 += D;
        else
            S.Y1 -= E, S.Y2 += E;
        return S;
    };
    std::mt19937 Random(5959);
    auto Near = [&](TCoord V, int Spread) { return V + std::uniform_int_distribution<int>(-Spread, Spread)(Random); };
    int Crossed = 0, Missed = 0;
    for (int I = 0; I < 20000; ++I) {
        const int Span = I % 3 == 0 ? 100'000'000 : 1'000'000;
        TTrack A, B;
        A.X1 = Near(0, Span), A.Y1 = Near(0, Span), A.X2 = Near(0, Span), A.Y2 = Near(0, Span);
        A.Width = I % 2 ? Mil(10) : 0;
        if (I % 4 == 1)
            A.Y2 = A.Y1; // horizontal
        if (I % 4 == 2)
            A.X2 = A.X1; // vertical
        // B starts near A's end or runs near it.
        B.X1 = Near(A.X2, I % 5 ? 3 : Span), B.Y1 = Near(A.Y2, I % 5 ? 3 : Span);
        B.X2 = Near(B.X1, Span), B.Y2 = Near(B.Y1, Span);
        B.Width = Mil(10);
        TRealPoint Expected { -1, -1 }, Got { -1, -1 };
        bool ExpectedFound = false, GotFound = false;
        IntersectSegmentsEx(Lengthened(A), Lengthened(B), true, Expected, ExpectedFound);
        TrackTrackCrossing(&A, &B, Got, GotFound);
        ASSERT_EQ(GotFound, ExpectedFound) << I;
        if (ExpectedFound) {
            EXPECT_EQ(Got.X, Expected.X);
            EXPECT_EQ(Got.Y, Expected.Y);
        }
        (ExpectedFound ? Crossed : Missed)++;
    }
    EXPECT_GT(Crossed, 2000);
    EXPECT_GT(Missed, 2000);
}

// The surround of a long slanted wide track: its sides run along the track at the surround distance,
// whatever the product of that distance and the track's run in board units.
TEST_F(PourGeometryTest, ALongSlantedTracksSurroundSidesLieAtTheSurroundDistance)
{
    TTrack T;
    T.Layer = TopLayer, T.X1 = Mil(100), T.Y1 = Mil(100), T.X2 = Mil(1600), T.Y2 = Mil(1000), T.Width = Mil(120);
    OutlineTracks = nullptr;
    OutlineArcs = nullptr;
    AddTrackSurround(sm_Outline, &T, TopLayer);
    const double D = (T.Width + 1) / 2 + SurroundOffset(po_Track);
    const double L = std::hypot(double(T.X2 - T.X1), double(T.Y2 - T.Y1));
    const auto FromLine = [&](TCoord X, TCoord Y) {
        return std::abs(double(X - T.X1) * (T.Y2 - T.Y1) - double(Y - T.Y1) * (T.X2 - T.X1)) / L;
    };
    int Sides = 0;
    for (TTrack* S = OutlineTracks; S; S = static_cast<TTrack*>(S->Next), ++Sides) {
        EXPECT_NEAR(FromLine(S->X1, S->Y1), D, 2) << Sides;
        EXPECT_NEAR(FromLine(S->X2, S->Y2), D, 2) << Sides;
    }
    EXPECT_EQ(Sides, 2);
    FreeTrackList(OutlineTracks);
    FreeArcList(OutlineArcs);
}

} // namespace
