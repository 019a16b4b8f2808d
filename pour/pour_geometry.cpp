/*
 * Answers the geometric questions of the pour: whether a point lies too near an obstacle, and
 * where tracks and arcs cross. The nearness tests compare the distance from an obstacle's shape
 * with PourObstacleOffset, which reads the design rules and the router setup at each call, so both
 * must be set before testing. The crossing functions convert primitives to real-valued segments or
 * arcs, pass them to the shared intersection routines and return points, or angles about an arc's
 * centre. Limits are inclusive in the nearness tests.
 */
#include "pour/pour_geometry.h"

#include "model/primitive_access.h"
#include "model/settings_records.h"

#include <algorithm>
#include <cmath>

namespace {

TCoord KindClearance(const TDesignRules* R, TObstacleKind Kind)
{
    switch (Kind) {
    case ok_Track:
        return R->TrackClearance;
    case ok_Pad:
        return R->PadClearance;
    case ok_Fill:
        return R->FillClearance;
    case ok_Arc:
        return R->ArcClearance;
    case ok_Text:
        return R->TextClearance;
    case ok_Via:
        return R->ViaClearance;
    default:
        return 0;
    }
}

bool IsQuarterTurn(double Rotation, double A)
{
    return RealsNearlyEqual(Rotation, A);
}

} // namespace

// Distance that the centre line of a pour track keeps from an obstacle's edge: half its own width
// plus both clearances. Width 10, track clearance 8 and pad clearance 12 give 5 + 8 + 12 = 25.
TCoord PourObstacleOffset(TObstacleKind Kind)
{
    const TDesignRules* R = GetDesignRules();
    return GetRouterSetup()->TrackWidth / 2 + R->TrackClearance + KindClearance(R, Kind);
}

// Distance to a segment gives the track round ends, so the forbidden zone is a capsule about its
// centre line.
bool IsPointNearTrack(double PX, double PY, const TTrack* T)
{
    return PointSegmentDistance(PX, PY, T->X1, T->Y1, T->X2, T->Y2) <= T->Width * 0.5 + PourObstacleOffset(ok_Track);
}

bool IsPointNearVia(double PX, double PY, const TVia* V)
{
    return PointDistance(PX, PY, V->X, V->Y) <= V->Diameter * 0.5 + PourObstacleOffset(ok_Via);
}

// The box grows squarely, so its corners reach further than its sides: with an offset of 20, a
// point 20 right of and 20 above a corner counts as near although it is about 28 away.
bool IsPointNearFill(double PX, double PY, const TFill* F)
{
    const double D = PourObstacleOffset(ok_Fill);
    const double X1 = std::min(F->X1, F->X2), X2 = std::max(F->X1, F->X2);
    const double Y1 = std::min(F->Y1, F->Y2), Y2 = std::max(F->Y1, F->Y2);
    return IsPointInPourBox(PX, PY, X1 - D, Y1 - D, X2 + D, Y2 + D);
}

bool IsPointNearPad(double PX, double PY, const TPad* Pad, int Layer)
{
    // An octagon is tested as if it were round, and a shape not named here is near to nothing.
    switch (GetPadShapeOnLayer(Pad, Layer)) {
    case ShapeRound:
    case ShapeOctagon:
        return IsPointNearRoundPad(PX, PY, Pad, Layer);
    case ShapeRectangle:
        return IsPointNearRectPad(PX, PY, Pad, Layer);
    default:
        return false;
    }
}

bool IsPointNearRoundPad(double PX, double PY, const TPad* Pad, int Layer)
{
    const double HX = GetPadXSizeOnLayer(Pad, Layer) * 0.5;
    const double HY = GetPadYSizeOnLayer(Pad, Layer) * 0.5;
    const double Off = PourObstacleOffset(ok_Pad);
    // Equal half sizes make a circle, for which rotation does not matter; otherwise the pad is a
    // thick line along its axis.
    if (RealsNearlyEqual(HX, HY))
        return PointDistance(PX, PY, Pad->X, Pad->Y) <= HX + Off;
    TCoord X1, Y1, X2, Y2;
    GetPadAxis(Pad, Layer, X1, Y1, X2, Y2);
    // The Y half size whichever axis is the longer: never nearer than the oblong's own outline.
    return PointSegmentDistance(PX, PY, X1, Y1, X2, Y2) <= HY + Off;
}

bool IsPointNearRectPad(double PX, double PY, const TPad* Pad, int Layer)
{
    const double Off = PourObstacleOffset(ok_Pad);
    double HX = GetPadXSizeOnLayer(Pad, Layer) * 0.5;
    double HY = GetPadYSizeOnLayer(Pad, Layer) * 0.5;
    // Brings the rotation into 0 to 360, negative values included: -90 becomes 270.
    const double Rot = std::fmod(std::fmod(Pad->Rotation, 360.0) + 360.0, 360.0);
    // A quarter turn just swaps the half sizes, and a half turn changes nothing, so both use the
    // plain box at the end. The test against 360 catches a rotation a hair below a full turn,
    // which is not nearly equal to 0.
    if (IsQuarterTurn(Rot, 90) || IsQuarterTurn(Rot, 270))
        std::swap(HX, HY);
    else if (!IsQuarterTurn(Rot, 0) && !IsQuarterTurn(Rot, 180) && !IsQuarterTurn(Rot, 360)) {
        // The turned rectangle grown by the offset: inside when within Off of the pad's own outline.
        TCoord X[4], Y[4];
        // Corners of the pad itself, without growth; the offset enters in the edge distances
        // below.
        GetPadCorners(Pad, Layer, 0, X, Y);
        bool Inside = true;
        for (int I = 0; I < 4 && Inside; ++I) {
            const int J = (I + 1) % 4;
            const double EX = double(X[J]) - X[I], EY = double(Y[J]) - Y[I];
            const double Cross = EX * (PY - Y[I]) - EY * (PX - X[I]);
            // Cross0 tells on which side of the edge the rest of the rectangle lies. Comparing
            // signs with it makes the test independent of the corners' winding, and a point on the
            // edge counts as inside.
            const double Cross0 = EX * (double(Y[(I + 2) % 4]) - Y[I]) - EY * (double(X[(I + 2) % 4]) - X[I]);
            Inside = Cross * Cross0 >= 0;
        }
        if (Inside)
            return true;
        // Outside the pad the distance to the nearest edge decides, so the zone of a turned pad
        // has rounded corners, unlike the square ones of the box used for quarter turns.
        for (int I = 0; I < 4; ++I) {
            const int J = (I + 1) % 4;
            if (PointSegmentDistance(PX, PY, X[I], Y[I], X[J], Y[J]) <= Off)
                return true;
        }
        return false;
    }
    return IsPointInPourBox(PX, PY, Pad->X - HX - Off, Pad->Y - HY - Off, Pad->X + HX + Off, Pad->Y + HY + Off);
}

bool IsPointNearArc(double PX, double PY, const TArc* Arc)
{
    const double K = Arc->Width * 0.5 + PourObstacleOffset(ok_Arc);
    double SX, SY, EX, EY;
    PointOnArcAtAngle(Arc->CenterX, Arc->CenterY, Arc->StartAngle, Arc->Radius, SX, SY);
    PointOnArcAtAngle(Arc->CenterX, Arc->CenterY, Arc->EndAngle, Arc->Radius, EX, EY);
    // The round ends reach beyond the arc's angles, so they are tested before the angle range can
    // rule the point out.
    if (ArePointsWithin(PX, PY, SX, SY, K) || ArePointsWithin(PX, PY, EX, EY, K))
        return true;
    const double D = PointDistance(PX, PY, Arc->CenterX, Arc->CenterY);
    const double A = GetLineAngle(PX, PY, Arc->CenterX, Arc->CenterY);
    // Between the ends the zone is a ring: with radius 100 and K 30, distances from 70 to 130 from
    // the centre are near.
    return IsAngleInRange(A, Arc->StartAngle, Arc->EndAngle) && Arc->Radius - K <= D && D <= Arc->Radius + K;
}

TArcGeometry ArcGeometryOf(const TArc* Arc)
{
    TArcGeometry G;
    G.CenterX = Arc->CenterX;
    G.CenterY = Arc->CenterY;
    G.Radius = Arc->Radius;
    G.StartAngle = Arc->StartAngle;
    G.EndAngle = Arc->EndAngle;
    // Has to come last, since the end points follow from the centre, radius and angles set above.
    ComputeArcEndPoints(G);
    return G;
}

// Tests against the bare centre line, leaving the arc's width out. Points within Tolerance of an
// end are accepted even if their angle falls just outside the range.
bool IsPointOnArcCurve(double PX, double PY, const TArc* Arc, double Tolerance)
{
    const double D = PointDistance(PX, PY, Arc->CenterX, Arc->CenterY);
    if (std::fabs(D - Arc->Radius) > Tolerance)
        return false;
    double SX, SY, EX, EY;
    PointOnArcAtAngle(Arc->CenterX, Arc->CenterY, Arc->StartAngle, Arc->Radius, SX, SY);
    PointOnArcAtAngle(Arc->CenterX, Arc->CenterY, Arc->EndAngle, Arc->Radius, EX, EY);
    if (ArePointsWithin(PX, PY, SX, SY, Tolerance) || ArePointsWithin(PX, PY, EX, EY, Tolerance))
        return true;
    return IsAngleInRange(GetLineAngle(PX, PY, Arc->CenterX, Arc->CenterY), Arc->StartAngle, Arc->EndAngle);
}

void TrackArcCrossingPoints(const TArc* Arc, const TTrack* Track, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count)
{
    ArcSegmentCrossings(ArcGeometryOf(Arc),
        TRealSegment { double(Track->X1), double(Track->Y1), double(Track->X2), double(Track->Y2) }, P1, P2, Count);
}

// The angles are those of the crossings seen from the arc's centre. Angle1 is written for a Count
// of at least 1 and Angle2 for exactly 2; otherwise they keep the caller's values, so check Count
// first.
void TrackArcCrossingAngles(const TArc* Arc, const TTrack* Track, double& Angle1, double& Angle2, std::int16_t& Count)
{
    TRealPoint P1, P2;
    TrackArcCrossingPoints(Arc, Track, P1, P2, Count);
    if (Count >= 1)
        Angle1 = GetLineAngle(P1.X, P1.Y, Arc->CenterX, Arc->CenterY);
    if (Count == 2)
        Angle2 = GetLineAngle(P2.X, P2.Y, Arc->CenterX, Arc->CenterY);
}

// Both angles are about the centre of ArcA, so they serve to cut ArcA; cutting ArcB takes a call
// with the arcs exchanged. As with tracks, unused angles are left as they were.
void ArcArcCrossingAngles(const TArc* ArcA, const TArc* ArcB, double& Angle1, double& Angle2, std::int16_t& Count)
{
    TArcGeometry A = ArcGeometryOf(ArcA), B = ArcGeometryOf(ArcB);
    TRealBox BoxA, BoxB;
    GetArcBox(A, BoxA);
    GetArcBox(B, BoxB);
    TRealPoint P1, P2;
    ArcsCross(A, B, BoxA, BoxB, P1, P2, Count);
    if (Count >= 1)
        Angle1 = GetLineAngle(P1.X, P1.Y, ArcA->CenterX, ArcA->CenterY);
    if (Count == 2)
        Angle2 = GetLineAngle(P2.X, P2.Y, ArcA->CenterX, ArcA->CenterY);
}

namespace {

// Extends a horizontal or vertical line by half its width at both ends, to where its copper
// reaches, so pieces that just touch still cross. From 100 to 200 with width 10 it becomes 95 to
// 205, and drawn backwards 205 to 95. Oblique tracks stay as they are.
TRealSegment LengthenedCentreLine(const TTrack* T)
{
    TRealSegment S { double(T->X1), double(T->Y1), double(T->X2), double(T->Y2) };
    const double H = T->Width / 2;
    if (T->Y1 == T->Y2) {
        if (S.X1 <= S.X2)
            S.X1 -= H, S.X2 += H;
        else
            S.X1 += H, S.X2 -= H;
    } else if (T->X1 == T->X2) {
        if (S.Y1 <= S.Y2)
            S.Y1 -= H, S.Y2 += H;
        else
            S.Y1 += H, S.Y2 -= H;
    }
    return S;
}

// Centre lines whose boxes lie further apart than the intersection's tolerances reach (a thousandth of
// a unit at the ends, a hundred-thousandth of the length along each line) cannot cross.
bool BoxesApart(const TRealSegment& A, const TRealSegment& B)
{
    // Two horizontal lines of length 100000 each give a reach of 1 + 0.00001 * 200000 = 3.
    const double Reach = 1
        + 1e-5 * (std::fabs(A.X2 - A.X1) + std::fabs(A.Y2 - A.Y1) + std::fabs(B.X2 - B.X1) + std::fabs(B.Y2 - B.Y1));
    return std::min(A.X1, A.X2) > std::max(B.X1, B.X2) + Reach || std::min(B.X1, B.X2) > std::max(A.X1, A.X2) + Reach
        || std::min(A.Y1, A.Y2) > std::max(B.Y1, B.Y2) + Reach || std::min(B.Y1, B.Y2) > std::max(A.Y1, A.Y2) + Reach;
}

} // namespace

void TrackTrackCrossing(const TTrack* TrackA, const TTrack* TrackB, TRealPoint& Point, bool& Found)
{
    const TRealSegment A = LengthenedCentreLine(TrackA), B = LengthenedCentreLine(TrackB);
    // A cheap rejection before the full intersection; Point is not written on this path.
    if (BoxesApart(A, B)) {
        Found = false;
        return;
    }
    IntersectSegmentsEx(A, B, true, Point, Found);
}

bool ArePointsWithin(double AX, double AY, double BX, double BY, double D)
{
    return PointDistance(AX, AY, BX, BY) <= D;
}

// The corners may come in any order, and the box is widened by ShapeTolerance so that rounding
// does not lose points on its edge.
bool IsPointInPourBox(double PX, double PY, double AX, double AY, double BX, double BY)
{
    if (AX > BX)
        std::swap(AX, BX);
    if (AY > BY)
        std::swap(AY, BY);
    return AX - ShapeTolerance <= PX && PX <= BX + ShapeTolerance && AY - ShapeTolerance <= PY
        && PY <= BY + ShapeTolerance;
}

bool RealsNearlyEqual(double A, double B)
{
    return std::fabs(A - B) < ShapeTolerance;
}

// A start not below the end means the range passes through zero: from 350 to 10, both 355 and 5
// are in and 180 is not. Equal angles accept everything, as for a full circle. Nothing is
// normalised here, so all three angles must use the same turn.
bool IsAngleInRange(double Angle, double StartAngle, double EndAngle)
{
    if (StartAngle < EndAngle)
        return StartAngle <= Angle && Angle <= EndAngle;
    return Angle >= StartAngle || Angle <= EndAngle;
}

void PointOnArcAtAngle(TCoord CenterX, TCoord CenterY, double Angle, TCoord Radius, double& X, double& Y)
{
    PointAtAngle(CenterX, CenterY, Angle, Radius, X, Y);
}
