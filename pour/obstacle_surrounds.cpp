/*
 * Draws rings of tracks and arcs around the pour's obstacles, at the distance where pour copper
 * may run. PrepareOutlinePieces takes the obstacle list apart and hands its records by kind to the
 * shape methods, whose pieces are pushed onto OutlineTracks and OutlineArcs. Harder shapes are
 * reduced to simpler ones: a via becomes a round pad, a turned oblong pad a wide track, and a
 * string a turned box. Distances come from SurroundOffset, which reads the shared design rules and
 * router setup at each call, so these must be set beforehand.
 */
#include "pour/obstacle_surrounds.h"

#include "model/angles.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "pour/hatch_generator.h"
#include "pour/pour_state.h"
#include "services/services.h"

#include <cmath>

// The tracks that take the place of strings in the obstacle list, so they must live as long as
// those obstacles are used. PrepareOutlinePieces does not empty this list; it pushes onto whatever
// is there.
TTrack* StringStandInTracks = nullptr;

namespace {
constexpr TCoord SurroundMargin = 100;
}

namespace {

TCoord RoundC(double V)
{
    return static_cast<TCoord>(std::lround(V));
}

// AddHatchTrack makes no piece shorter than the track width, so a ring can have fewer tracks than
// its shape has sides.
void Side(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer)
{
    AddHatchTrack(X1, Y1, X2, Y2, Layer, OutlineTracks);
}

void BoxSides(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer)
{
    // left, top, right, bottom
    Side(X1, Y1, X1, Y2, Layer);
    Side(X1, Y2, X2, Y2, Layer);
    Side(X2, Y2, X2, Y1, Layer);
    Side(X2, Y1, X1, Y1, Layer);
}

// Runs counterclockwise from the bottom side. Cut is taken off both axes at each corner, so the
// box must be at least twice Cut wide and high or the straight sides would run backwards; callers
// pass at most a quarter of the shorter side.
void FullOctagon(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Cut, TLayer Layer)
{
    Side(X1 + Cut, Y1, X2 - Cut, Y1, Layer);
    Side(X2 - Cut, Y1, X2, Y1 + Cut, Layer);
    Side(X2, Y1 + Cut, X2, Y2 - Cut, Layer);
    Side(X2, Y2 - Cut, X2 - Cut, Y2, Layer);
    Side(X2 - Cut, Y2, X1 + Cut, Y2, Layer);
    Side(X1 + Cut, Y2, X1, Y2 - Cut, Layer);
    Side(X1, Y2 - Cut, X1, Y1 + Cut, Layer);
    Side(X1, Y1 + Cut, X1 + Cut, Y1, Layer);
}

// A cap about (X, Y) of radius D over the range of directions: an arc, or octagon sides.
void Cap(TCoord X, TCoord Y, TCoord D, double Start, double End, TLayer Layer)
{
    // With a cut of D / 2 the slanted side lies on x + y = 1.5 D, about 1.06 D from the centre, so
    // the octagon comes no nearer to the obstacle than the arc would.
    if (GetPolygonSetup()->UseOctagons)
        AddOctagonSides(X - D, Y - D, X + D, Y + D, D / 2, Start, End, Layer);
    else
        AddSurroundArc(X, Y, D, Start, End, Layer);
}

double PolarAngleAbout(double X, double Y, double CX, double CY)
{
    // Straight up and straight down are answered here, without a slope.
    if (X == CX)
        return Y > CY ? 90.0 : 270.0;
    return GetLineAngle(X, Y, CX, CY);
}

double Reduced(double A)
{
    // Exactly 360 stays 360: a cap from 180 to 360 is then one arc, while an end of 0 would make
    // AddSurroundArc split it.
    return A > 360 ? A - 360 : A;
}

// The pad clearance of the design rules for the life of the object.
class TLentPadClearance {
public:
    explicit TLentPadClearance(TCoord C)
        : Saved(GetDesignRules()->PadClearance)
    {
        GetDesignRules()->PadClearance = C;
    }
    // Restoring here covers each of the several returns in AddPadSurround.
    ~TLentPadClearance() { GetDesignRules()->PadClearance = Saved; }
    TLentPadClearance(const TLentPadClearance&) = delete;
    TLentPadClearance& operator=(const TLentPadClearance&) = delete;

private:
    TCoord Saved;
};

} // namespace

// The first TrackClearance belongs to the pour's own track, the term added by kind to the
// obstacle. With a track width of 2000 and a TrackClearance of 1000 the base is 1000 + 1000 + 100
// = 2100, and a track obstacle gets 3100. The obstacle's own half width is not in it; callers add
// that.
TCoord SurroundOffset(TPourObstacleKind Kind)
{
    const TDesignRules* R = GetDesignRules();
    const TCoord W = GetRouterSetup()->TrackWidth;
    // A few units past half the width: the ring then lies just outside the keep-away bound, which counts
    // a point exactly on it as near (a hatch line cut on the ring keeps its piece), and the copper edge
    // it pours keeps the clearance with the rule check's whole-unit boxes too.
    TCoord Off = R->TrackClearance + W / 2 + SurroundMargin;
    switch (Kind) {
    case po_Track:
        return Off + R->TrackClearance;
    case po_Pad:
        return Off + R->PadClearance;
    case po_Fill:
        return Off + R->FillClearance;
    case po_Arc:
        return Off + R->ArcClearance;
    case po_String:
        return Off + R->TextClearance;
    case po_Via:
        return Off + R->ViaClearance;
    default:
        return Off;
    }
}

// Angles run counterclockwise and a range through 0 is split: 270 to 90 becomes 270 to 360 and 0
// to 90. Equal angles add nothing, so a full circle must be passed as 0 to 360.
void AddSurroundArc(TCoord CX, TCoord CY, TCoord R, double Start, double End, TLayer Layer)
{
    if (Start < End)
        AddHatchArc(CX, CY, R, Start, End, Layer, OutlineArcs);
    else if (Start > End) {
        AddHatchArc(CX, CY, R, Start, 360, Layer, OutlineArcs);
        AddHatchArc(CX, CY, R, 0, End, Layer, OutlineArcs);
    }
}

// Adds the sides of the cut box that face the given directions. Unlike in AddSurroundArc, equal
// angles mean a full turn here. The split relies on Start below 360 and End above 0, so that both
// halves have End above Start.
void AddOctagonSides(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Cut, double Start, double End, TLayer Layer)
{
    if (End <= Start) {
        AddOctagonSides(X1, Y1, X2, Y2, Cut, Start, 360, Layer);
        AddOctagonSides(X1, Y1, X2, Y2, Cut, 0, End, Layer);
        return;
    }
    struct TSector {
        double Low, High;
        TCoord AX, AY, BX, BY;
    };
    // One row per side, counterclockwise from the right side, each spanning about 45 degrees
    // around the direction it faces. The loop below needs them in rising order.
    const TSector Sectors[] = {
        { -1, 23, X2, Y1 + Cut, X2, Y2 - Cut },
        { 23, 68, X2, Y2 - Cut, X2 - Cut, Y2 },
        { 68, 113, X2 - Cut, Y2, X1 + Cut, Y2 },
        { 113, 158, X1 + Cut, Y2, X1, Y2 - Cut },
        { 158, 203, X1, Y2 - Cut, X1, Y1 + Cut },
        { 203, 248, X1, Y1 + Cut, X1 + Cut, Y1 },
        { 248, 293, X1 + Cut, Y1, X2 - Cut, Y1 },
        { 293, 338, X2 - Cut, Y1, X2, Y1 + Cut },
    };
    // A moves on by one side per match and stops at End. For 0 to 180 it takes the values 0, 45,
    // 90, 135 and 180, which picks five sides, from the right one over the top to the left one.
    double A = Start;
    for (const TSector& S : Sectors) {
        const bool In = S.Low < 0 ? A <= S.High : (S.Low <= A && A <= S.High);
        if (!In)
            continue;
        Side(S.AX, S.AY, S.BX, S.BY, Layer);
        A = MinReal(A + 45, End);
    }
}

void AddTrackSurround(int Mode, const TTrack* Track, TLayer Layer)
{
    // A copy, so that the ends can be swapped without touching the board's track. Left to right
    // order is what lets the code below tell which end gets which cap.
    TTrack T = *Track;
    if (T.X1 > T.X2) {
        std::swap(T.X1, T.X2);
        std::swap(T.Y1, T.Y2);
    }
    // D is the half width rounded up to whole units; E keeps the fraction until the corner offsets
    // are rounded. For a width of 5 both add 3 to the offset.
    const TCoord D = (T.Width + 1) / 2 + SurroundOffset(po_Track);
    const double E = T.Width / 2.0 + SurroundOffset(po_Track) + 0.5;
    const TCoord W = GetRouterSetup()->TrackWidth;
    // Narrow tracks get a plain box when pouring. Wide ones, teardrops and the other modes get
    // rounded or octagonal ends.
    const bool Full = T.Width > 2 * W || Mode != sm_Pour || T.Teardrop;
    const bool Octagons = GetPolygonSetup()->UseOctagons;
    if (T.X1 == T.X2 || T.Y1 == T.Y2) {
        const bool Vertical = T.X1 == T.X2;
        // The caps below take the first end as the lower one. A track of no length also comes this
        // way: its sides vanish and the two half circles close into one circle.
        if (Vertical && T.Y1 > T.Y2)
            std::swap(T.Y1, T.Y2);
        const TCoord X1 = T.X1 - D, X2 = T.X2 + D, Y1 = T.Y1 - D, Y2 = T.Y2 + D;
        if (!Full) {
            if (Vertical) {
                Side(X1, Y1, X1, Y2, Layer);
                Side(X2, Y1, X2, Y2, Layer);
                Side(X1, Y1, X2, Y1, Layer);
                Side(X1, Y2, X2, Y2, Layer);
            } else {
                BoxSides(X1, Y1, X2, Y2, Layer);
            }
            return;
        }
        if (Octagons) {
            // The sides run on to the cut corners, so that the ring has no gap.
            FullOctagon(X1, Y1, X2, Y2, D / 2, Layer);
            return;
        }
        if (Vertical) {
            Side(X1, T.Y1, X1, T.Y2, Layer);
            Side(X2, T.Y1, X2, T.Y2, Layer);
            AddSurroundArc(T.X1, T.Y1, D, 180, 360, Layer);
            AddSurroundArc(T.X2, T.Y2, D, 0, 180, Layer);
        } else {
            Side(T.X1, Y1, T.X2, Y1, Layer);
            Side(T.X1, Y2, T.X2, Y2, Layer);
            AddSurroundArc(T.X1, T.Y1, D, 90, 270, Layer);
            AddSurroundArc(T.X2, T.Y2, D, 270, 90, Layer);
        }
        return;
    }
    const double L = PointDistance(T.X1, T.Y1, T.X2, T.Y2);
    if (!Full) {
        // C and S are the track's direction. The box reaches E beyond both ends and E to either
        // side, and A and B combine the two shifts. At 45 degrees with E = 1000, A is 0 and B is
        // 1414, so the start's corners lie 1414 to the left of it and 1414 below it.
        const double C = (T.X2 - T.X1) / L, S = (T.Y2 - T.Y1) / L;
        const TCoord A = RoundC(E * (S - C)), B = RoundC(E * (S + C));
        Side(T.X1 - B, T.Y1 - A, T.X2 - A, T.Y2 + B, Layer);
        Side(T.X1 + A, T.Y1 - B, T.X2 + B, T.Y2 + A, Layer);
        Side(T.X1 - B, T.Y1 - A, T.X1 + A, T.Y1 - B, Layer);
        Side(T.X2 - A, T.Y2 + B, T.X2 + B, T.Y2 + A, Layer);
        return;
    }
    // The shift from the centre line to a side, at right angles to the track and D long. For a run
    // of 4000, a rise of 3000 and D = 500 it is Tn = 300 and O = 400. O is not negative because X1
    // < X2, so minus Tn, plus O gives the upper side.
    TCoord Tn, O;
    if (std::abs(T.X2 - T.X1) == std::abs(T.Y2 - T.Y1)) {
        Tn = O = RoundC(D * 0.7071067811865);
        if (T.Y2 < T.Y1)
            Tn = -Tn;
    } else {
        // In floating point: the distance times the run overflows a coordinate on a long track.
        Tn = RoundC(double(D) * (T.Y2 - T.Y1) / L);
        O = RoundC(double(D) * (T.X2 - T.X1) / L);
    }
    Side(T.X1 - Tn, T.Y1 + O, T.X2 - Tn, T.Y2 + O, Layer);
    Side(T.X1 + Tn, T.Y1 - O, T.X2 + Tn, T.Y2 - O, Layer);
    // Each cap starts and ends where the two sides do, going counterclockwise round the outside.
    // At 45 degrees the right cap runs from 315 through 0 to 135 and the left one from 135 to 315.
    Cap(T.X2, T.Y2, D, PolarAngleAbout(T.X2 + Tn, T.Y2 - O, T.X2, T.Y2),
        PolarAngleAbout(T.X2 - Tn, T.Y2 + O, T.X2, T.Y2), Layer);
    Cap(T.X1, T.Y1, D, PolarAngleAbout(T.X1 - Tn, T.Y1 + O, T.X1, T.Y1),
        PolarAngleAbout(T.X1 + Tn, T.Y1 - O, T.X1, T.Y1), Layer);
}

void AddPadSurround(int Mode, const TPad* Pad, TLayer Layer)
{
    const TCoord Off = SurroundOffset(po_Pad);
    TCoord Rx = TCoord((GetPadXExtentOnLayer(Pad, Layer) + 1) / 2) + Off;
    TCoord Ry = TCoord((GetPadYExtentOnLayer(Pad, Layer) + 1) / 2) + Off;
    std::int16_t Shape = GetPadShapeOnLayer(Pad, Layer);
    // Done before the shape is tested, so the arc branches below serve only when octagons are off.
    if (Shape == ShapeRound && GetPolygonSetup()->UseOctagons)
        Shape = ShapeOctagon;
    if (Shape != ShapeRound && Shape != ShapeRectangle && Shape != ShapeOctagon)
        return;
    const TCoord X = Pad->X, Y = Pad->Y;
    // Brings negative and multiple turns into 0 to 360: -90 becomes 270. A value just under 360
    // can remain, hence the comparison with 360 below.
    const double Rot = std::fmod(std::fmod(Pad->Rotation, 360.0) + 360.0, 360.0);
    const bool Quarter = RealsEqual(Rot, 90) || RealsEqual(Rot, 270);
    const bool Straight = Quarter || RealsEqual(Rot, 0) || RealsEqual(Rot, 180) || RealsEqual(Rot, 360);
    // A circle looks the same at any rotation, so it takes the axis-aligned way too.
    if (Straight || (Shape == ShapeRound && Rx == Ry)) {
        if (Quarter)
            std::swap(Rx, Ry);
        if (Shape == ShapeRound) {
            if (Rx == Ry)
                AddSurroundArc(X, Y, Rx, 0, 360, Layer);
            else if (Rx > Ry) {
                // An oblong ring: with Rx = 5000 and Ry = 3000 the flat sides run from X - 2000 to
                // X + 2000, and half circles of radius 3000 about those two points close it. The
                // next branch is the same turned upright.
                Side(X - Rx + Ry, Y - Ry, X + Rx - Ry, Y - Ry, Layer);
                Side(X - Rx + Ry, Y + Ry, X + Rx - Ry, Y + Ry, Layer);
                AddSurroundArc(X - Rx + Ry, Y, Ry, 90, 270, Layer);
                AddSurroundArc(X + Rx - Ry, Y, Ry, 270, 90, Layer);
            } else {
                Side(X - Rx, Y - Ry + Rx, X - Rx, Y + Ry - Rx, Layer);
                Side(X + Rx, Y - Ry + Rx, X + Rx, Y + Ry - Rx, Layer);
                AddSurroundArc(X, Y - Ry + Rx, Rx, 180, 360, Layer);
                AddSurroundArc(X, Y + Ry - Rx, Rx, 0, 180, Layer);
            }
        } else if (Shape == ShapeOctagon) {
            FullOctagon(X - Rx, Y - Ry, X + Rx, Y + Ry, std::min(Rx, Ry) / 2, Layer);
        } else {
            BoxSides(X - Rx, Y - Ry, X + Rx, Y + Ry, Layer);
        }
        return;
    }
    if (Shape == ShapeRectangle) {
        TCoord CX[4], CY[4];
        GetPadCorners(Pad, Layer, Off, CX, CY);
        for (int I = 0; I < 4; ++I)
            Side(CX[I], CY[I], CX[(I + 1) % 4], CY[(I + 1) % 4], Layer);
        return;
    }
    TTrack Axis;
    CopyTrackDefaults(&Axis);
    GetPadAxis(Pad, Layer, Axis.X1, Axis.Y1, Axis.X2, Axis.Y2);
    const TDesignRules* R = GetDesignRules();
    // AddTrackSurround will add the track clearance where a pad needs the pad clearance, so the
    // difference goes into the width, twice because only half of it counts per side. With
    // clearances of 1500 and 1000 the width grows by 1000 and the ring moves out by 500.
    Axis.Width = GetPadAxisWidth(Pad, Layer) + 2 * (R->PadClearance - R->TrackClearance);
    Axis.Net = Pad->Net;
    Axis.Layer = Layer;
    Axis.RouteConnection = nullptr;
    // Otherwise a value from the defaults could decide between plain and full ends.
    Axis.Teardrop = 0;
    AddTrackSurround(Mode, &Axis, Layer);
}

void AddViaSurround(int Mode, const TVia* Via, TLayer Layer)
{
    TPad P;
    CopyPadDefaults(&P);
    P.X = Via->X, P.Y = Via->Y;
    P.Net = Via->Net;
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = Via->Diameter;
    P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
    P.HoleSize = 0;
    P.Rotation = 0;
    P.Layer = MultiLayer;
    // The pad path asks SurroundOffset for po_Pad, so the via's clearance has to stand in
    // PadClearance while it runs.
    const TLentPadClearance Lent(GetDesignRules()->ViaClearance);
    AddPadSurround(Mode, &P, Layer);
}

void AddFillSurround(const TFill* Fill, TLayer Layer)
{
    const TCoord D = SurroundOffset(po_Fill);
    // The two stored corners may come in either order.
    BoxSides(std::min(Fill->X1, Fill->X2) - D, std::min(Fill->Y1, Fill->Y2) - D, std::max(Fill->X1, Fill->X2) + D,
        std::max(Fill->Y1, Fill->Y2) + D, Layer);
}

void AddArcSurround(const TArc* Arc, TLayer Layer)
{
    const TCoord D = (Arc->Width + 1) / 2 + SurroundOffset(po_Arc);
    if (Arc->Radius - D <= 0) {
        // The keep-clear band reaches the centre: one ring about all of it.
        AddSurroundArc(Arc->CenterX, Arc->CenterY, Arc->Radius + D, 0, 360, Layer);
        return;
    }
    const double S = Arc->StartAngle, E = Arc->EndAngle;
    // Equal angles also count as a full turn. They are passed on as 0 to 360, because
    // AddSurroundArc draws nothing between equal angles.
    const bool FullTurn = std::fabs(E - S) >= 360 || RealsEqual(S, E);
    const double RS = FullTurn ? 0 : S, RE = FullTurn ? 360 : E;
    AddSurroundArc(Arc->CenterX, Arc->CenterY, Arc->Radius + D, RS, RE, Layer);
    AddSurroundArc(Arc->CenterX, Arc->CenterY, Arc->Radius - D, RS, RE, Layer);
    if (FullTurn)
        return;
    double X, Y;
    PointAtAngle(Arc->CenterX, Arc->CenterY, S, Arc->Radius, X, Y);
    // Half circles about the arc's two end points join the outer ring to the inner one. For a
    // start at 30 the cap runs from 210 through 300 to 30, behind the start; for an end at 120 it
    // runs from 120 through 210 to 300, beyond the end.
    AddSurroundArc(RoundC(X), RoundC(Y), D, Reduced(S + 180), S, Layer);
    PointAtAngle(Arc->CenterX, Arc->CenterY, E, Arc->Radius, X, Y);
    AddSurroundArc(RoundC(X), RoundC(Y), D, E, Reduced(E + 180), Layer);
}

namespace {

// The box (relative to the reference point) turned with the string, as four tracks of Width on List.
void AddRotatedBox(const TStringPrim& S, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width, TLayer Layer,
    TTrack*& List, bool StandIn)
{
    std::int32_t CX[4] = { X1, X1, X2, X2 }, CY[4] = { Y1, Y2, Y2, Y1 };
    for (int I = 0; I < 4; ++I) {
        // The corners are moved to the reference point as origin before the turn and back
        // afterwards.
        CX[I] -= S.X, CY[I] -= S.Y;
        RotatePoint(CX[I], CY[I], S.Rotation, S.Mirrored != 0);
        CX[I] += S.X, CY[I] += S.Y;
    }
    for (int I = 0; I < 4; ++I) {
        TTrack* T = AddHatchTrack(CX[I], CY[I], CX[(I + 1) % 4], CY[(I + 1) % 4], Layer, List);
        if (!T)
            continue;
        // Set before the track is registered as an obstacle, replacing the router width that
        // AddHatchTrack gave it.
        T->Width = Width;
        if (StandIn && !AddObstacle(T, po_Track))
            return;
    }
}

} // namespace

void AddStringSurround(const TStringPrim* Str, TLayer Layer)
{
    // The extents are computed on an upright copy and the box is turned afterwards; the extents of
    // the turned string would give a larger box that no longer follows the text.
    TStringPrim Upright = *Str;
    Upright.Rotation = 0;
    Upright.Mirrored = 0;
    ComputeStringExtents(&Upright);
    const TCoord X1 = std::min(Upright.X1, Upright.X2), X2 = std::max(Upright.X1, Upright.X2);
    const TCoord Y1 = std::min(Upright.Y1, Upright.Y2), Y2 = std::max(Upright.Y1, Upright.Y2);
    const TCoord H = (Y2 - Y1) / 2;
    const TCoord D = SurroundOffset(po_String);
    AddRotatedBox(*Str, X1 - D, Y1 - D, X2 + D, Y2 + D, 1, Layer, OutlineTracks, false);
    // This thin frame traces the text box, and the wide frame after it fills the inside. For a
    // height of 1000, H is 500 and C is 251, so tracks 500 wide cover from 1 to 501 units inward
    // and those from top and bottom meet in the middle.
    AddRotatedBox(*Str, X1 + 1, Y1 + 1, X2 - 1, Y2 - 1, 1, Layer, StringStandInTracks, true);
    const TCoord C = H / 2 + 1;
    AddRotatedBox(*Str, X1 + C, Y1 + C, X2 - C, Y2 - C, std::max<TCoord>(H, 1), Layer, StringStandInTracks, true);
}

// Each record is detached before its ring is drawn and then pushed onto the new list, so the
// obstacles end up in reverse order. Pieces from an earlier run must have been taken over by then,
// since both outline heads are simply reset.
void PrepareOutlinePieces(int Mode, TLayer Layer)
{
    TPourObstacle* List = ObstacleList;
    ObstacleList = nullptr;
    OutlineTracks = nullptr;
    OutlineArcs = nullptr;
    std::int32_t Count = 0;
    for (TPourObstacle* O = List; O; O = O->Next)
        ++Count;
    BeginProgress("Preparing Outline Tracks", false);
    SetProgressTotal(Count);
    while (List) {
        TPourObstacle* O = List;
        List = O->Next;
        StepProgress();
        switch (O->Kind) {
        case po_Track:
            AddTrackSurround(Mode, static_cast<TTrack*>(O->Primitive), Layer);
            break;
        case po_Pad:
            AddPadSurround(Mode, static_cast<TPad*>(O->Primitive), Layer);
            break;
        case po_Fill:
            AddFillSurround(static_cast<TFill*>(O->Primitive), Layer);
            break;
        case po_Arc:
            AddArcSurround(static_cast<TArc*>(O->Primitive), Layer);
            break;
        case po_String:
            AddStringSurround(static_cast<TStringPrim*>(O->Primitive), Layer);
            break;
        case po_Via:
            AddViaSurround(Mode, static_cast<TVia*>(O->Primitive), Layer);
            break;
        default:
            break;
        }
        if (O->Kind == po_String) {
            delete O;
        } else {
            O->Next = ObstacleList;
            ObstacleList = O;
        }
    }
    EndProgress();
}
