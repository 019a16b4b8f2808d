// Pen strokes of the board's shapes.
#include "output/penplot/pen_strokes.h"

#include "graphics/line_procs.h"
#include "graphics/pad_outlines.h"
#include "graphics/stroke_font.h"
#include "model/geometry.h"
#include "output/penplot/plotter_commands.h"
#include "services/rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr TCoord TwoMil = 20'000;
constexpr TCoord FiveMil = 50'000;

// W is the pen width as given, H the inset that keeps the pen's edge on the shape's edge, and S
// the distance between neighbouring rings. SetPlotterPenWidth sets the three together; the
// starting values keep H and S positive before its first call.
TCoord W = 0, H = TwoMil, S = TwoMil;

double PenDistance(double X1, double Y1, double X2, double Y2)
{
    return std::hypot(X2 - X1, Y2 - Y1);
}

bool PenAt(TCoord X, TCoord Y)
{
    return GetPlotterX() == X && GetPlotterY() == Y;
}

void OrderCorners(TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
}

// Draws from wherever the pen stands, so successive rings are joined by a short stroke inside the
// area being filled.
void Rectangle(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    PenLineTo(X1, Y1);
    PenLineTo(X2, Y1);
    PenLineTo(X2, Y2);
    PenLineTo(X1, Y2);
    PenLineTo(X1, Y1);
}

// Rings from radius R out to about 1.5 R, which passes the corners of a square of half side R, at
// 1.41 R. With R = 15 mil and S = 8 mil the counter runs from 1 to 2, giving radii of 15 and 23
// mil.
void Circles(TCoord CX, TCoord CY, TCoord R)
{
    // S is the divisor below.
    if (S <= 0)
        return;
    const TCoord First = R / S, Last = Round(R * 1.5) / S;
    TCoord Radius = R;
    for (TCoord I = First; I <= Last; ++I) {
        StrokeCircle(CX, CY, Radius);
        Radius += S;
    }
}

double ArcSweep(double Start, double End)
{
    return SweepAngle(Start, End);
}

// The octagon path about (CX, CY), each vertex turned by Angle: the pen's centre runs inside the pad
// with the same cut on both axes, from the left end of the bottom flat round to it again.
void OctagonPath(TCoord CX, TCoord CY, TCoord HX, TCoord HY, double Angle, bool Draft)
{
    const std::array<TOutlinePoint, 8> P = EqualCutOctagonCorners(HX, HY);
    const auto At = [&](const TOutlinePoint& Q, bool Move) {
        TCoord X = static_cast<TCoord>(Q.X), Y = static_cast<TCoord>(Q.Y);
        RotatePlotPoint(X, Y, Angle);
        if (Move)
            PenMoveTo(CX + X, CY + Y);
        else
            PenLineTo(CX + X, CY + Y);
    };
    // A draft path travels to its first vertex with the pen up. A final path draws its way there,
    // which links one ring to the next.
    if (Draft)
        At(P[6], true);
    for (std::size_t I : { 6, 7, 0, 1, 2, 3, 4, 5, 6 })
        At(P[I], false);
}

// The width goes unused, but the parameter has to stay so that the signature fits TLineProc.
void StrokeDraftLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord)
{
    StrokeSegment(X1, Y1, X2, Y2);
}

void StrokeString(TLineProc Proc, std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth,
    double Rotation, bool Mirrored, int Font)
{
    Text = Text.substr(0, 80);
    if (Text.empty())
        return;
    // The line procedure is a shared global, so the previous one is put back after the string for
    // other users of the stroke font.
    const TLineProc Saved = StrokeLineProc;
    StrokeLineProc = Proc;
    DrawStrokeString(Text, X, Y, Height, LineWidth, Rotation, Mirrored, Font);
    StrokeLineProc = Saved;
}

} // namespace

void SetPlotterPenWidth(TCoord Width)
{
    W = Width;
    // Both values have a floor of 2 mil: a 10 mil pen gives H = 5 and S = 8 mil, a 3 mil pen gives
    // 2 and 2.4. A step of 0.8 of the width makes neighbouring strokes overlap, and the floor
    // keeps the shrinking loops moving.
    H = std::max<TCoord>(TwoMil, Round(Width * 0.5));
    S = std::max<TCoord>(TwoMil, Round(Width * 0.8));
}
TCoord GetPlotterPenWidth()
{
    return W;
}
TCoord GetPenHalfWidth()
{
    return H;
}
TCoord GetPenStep()
{
    return S;
}

// When the pen is already at the point, nothing happens and a lowered pen stays down; that lets
// chained strokes continue without a lift.
void PenMoveTo(TCoord X, TCoord Y)
{
    if (PenAt(X, Y))
        return;
    if (IsPenDown())
        PenUp();
    PlotTo(X, Y);
}

void PenLineTo(TCoord X, TCoord Y)
{
    // A line to the current position neither lowers the pen nor leaves a mark.
    if (PenAt(X, Y))
        return;
    if (!IsPenDown())
        PenDown();
    PlotTo(X, Y);
}

void StrokeSegment(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    const double PX = GetPlotterX(), PY = GetPlotterY();
    // Starts at the end nearer to the pen, which shortens the travel: from (0, 0), a segment from
    // (100, 0) to (10, 0) is drawn from 10 to 100. On a tie the given order stands.
    if (PenDistance(PX, PY, X2, Y2) < PenDistance(PX, PY, X1, Y1)) {
        PenMoveTo(X2, Y2);
        PenLineTo(X1, Y1);
    } else {
        PenMoveTo(X1, Y1);
        PenLineTo(X2, Y2);
    }
}

void StrokeCircle(TCoord CX, TCoord CY, TCoord R)
{
    PlotterCircle(CX, CY, R);
}

void StrokeCentreArc(TCoord CX, TCoord CY, double StartAngle, double EndAngle, TCoord Radius)
{
    TArcGeometry A;
    A.CenterX = CX;
    A.CenterY = CY;
    A.Radius = Radius;
    A.StartAngle = StartAngle;
    A.EndAngle = EndAngle;
    ComputeArcEndPoints(A);
    const double Sweep = ArcSweep(A.StartAngle, A.EndAngle);
    PlotterArc(CX, CY, Round(A.StartX), Round(A.StartY), Round(A.EndX), Round(A.EndY), Round(Sweep));
}

// Traces a track's outline: a half circle about the second end, the straight side back, a half
// circle about the first end, and the other side. Width is that of the pen's path, so callers take
// the pen width off first.
void StadiumOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width)
{
    const TStrokeOffset O
        = PerpendicularStrokeOffset(std::int64_t { X2 } - X1, std::int64_t { Y2 } - Y1, std::int64_t { Width / 2 });
    const TCoord OX = static_cast<TCoord>(O.OX), OY = static_cast<TCoord>(O.OY);
    const TCoord AX = X1 - OX, AY = Y1 + OY, BX = X2 + OX, BY = Y2 - OY;
    // This goes to the first point with the pen as it is. A lowered pen draws the link from the
    // previous ring; a caller that wants no such stroke lifts the pen beforehand.
    PlotTo(BX, BY);
    if (!IsPenDown())
        PenDown();
    PlotterArcAbout(X2, Y2, 180);
    PlotTo(AX, AY);
    PlotterArcAbout(X1, Y1, 180);
    PlotTo(BX, BY);
}

// Runs along the inner edge, round the end cap, back along the outer edge and round the start cap.
// Radius 50 with width 10 follows 45 out and 55 back. The first point is approached with the pen
// as it is, as in StadiumOutline.
void ThickArcOutline(TCoord CX, TCoord CY, TCoord Radius, TCoord Width, double StartAngle, double EndAngle)
{
    const TCoord U = Width / 2;
    const double Sweep = ArcSweep(StartAngle, EndAngle);
    double P0X = 0, P0Y = 0, SX = 0, SY = 0, EX = 0, EY = 0;
    PointAtAngle(CX, CY, StartAngle, double(Radius) - U, P0X, P0Y);
    PointAtAngle(CX, CY, StartAngle, Radius, SX, SY);
    PointAtAngle(CX, CY, EndAngle, Radius, EX, EY);
    PlotTo(Round(P0X), Round(P0Y));
    if (!IsPenDown())
        PenDown();
    PlotterArcAbout(CX, CY, Round(Sweep));
    PlotterArcAbout(Round(EX), Round(EY), -180);
    PlotterArcAbout(CX, CY, -Round(Sweep));
    PlotterArcAbout(Round(SX), Round(SY), -180);
}

void FillRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord R)
{
    const TCoord HX = std::abs(X2 - X1) / 2, HY = std::abs(Y2 - Y1) / 2;
    // Each coordinate is halved before adding, so the sum cannot overflow.
    const TCoord GivenCX = X1 / 2 + X2 / 2, GivenCY = Y1 / 2 + Y2 / 2;
    OrderCorners(X1, Y1, X2, Y2);
    X1 += H;
    Y1 += H;
    X2 -= H;
    Y2 -= H;
    PenMoveTo(X1 + FiveMil, Y1 + FiveMil);
    if (R <= 0) {
        // The body runs at least once, so a rectangle narrower than the pen still gets a stroke. A
        // 30 by 60 mil area with a 10 mil pen gets rings of 20 by 50 and 4 by 34 mil.
        do {
            Rectangle(X1, Y1, X2, Y2);
            X1 += S;
            Y1 += S;
            X2 -= S;
            Y2 -= S;
        } while (X1 < X2 && Y1 < Y2);
        return;
    }
    // Width of the pen path that just clears a hole of radius R, leaving H on each side for the
    // ink.
    const TCoord D = 2 * R + 2 * H;
    if (HX == HY) {
        // A 60 mil square with a 10 mil hole radius and a 10 mil pen has D = 30: rings of 50 and
        // 34 mil are drawn, 18 is too small, and circles from radius 15 mil fill what is left
        // around the hole.
        while (X2 - X1 > D) {
            Rectangle(X1, Y1, X2, Y2);
            X1 += S;
            Y1 += S;
            X2 -= S;
            Y2 -= S;
        }
        Circles(X1 / 2 + X2 / 2, Y1 / 2 + Y2 / 2, D / 2);
        return;
    }
    do {
        Rectangle(X1, Y1, X2, Y2);
        X1 += S;
        Y1 += S;
        X2 -= S;
        Y2 -= S;
    } while (X2 - X1 > D && Y2 - Y1 > D);
    FillHoleRing(GivenCX, GivenCY, HX, HY, D / 2);
}

void FillRectAbout(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R)
{
    FillRect(CX - HX, CY - HY, CX + HX, CY + HY, R);
}

void OutlineRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    OrderCorners(X1, Y1, X2, Y2);
    X1 += H;
    Y1 += H;
    X2 -= H;
    Y2 -= H;
    PenMoveTo(X1, Y1);
    PenLineTo(X2, Y1);
    PenLineTo(X2, Y2);
    PenLineTo(X1, Y2);
    PenLineTo(X1, Y1);
    PenUp();
}

// R is the hole radius plus H, so the first circle's inner edge meets the hole. On an oblong shape
// the strip left along the long axis is filled with a block on each side of the hole, then circles
// close up round it. With HX = 60, HY = 30, R = 15 and S = 8 mil, the left block spans -45 to -23.
// The blocks pass a hole radius of 0 to FillRect, which therefore does not call back here.
void FillHoleRing(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R)
{
    if (HY < HX) {
        FillRect(CX + HY / 2 - HX, CY - R - S, CX - R - S, CY + R + S, 0);
        FillRect(CX + R + S, CY - R - S, CX + HX - HY / 2, CY + R + S, 0);
    } else if (HX < HY) {
        FillRect(CX - R - S, CY + HX / 2 - HY, CX + R + S, CY - R - S, 0);
        FillRect(CX - R - S, CY + R + S, CX + R + S, CY + HY - HX / 2, 0);
    }
    Circles(CX, CY, R);
}

void FillOval(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R)
{
    // From here on R is the radius of the pen path round the hole; 0 still means no hole.
    if (R > 0)
        R += H;
    TCoord G = HX - H, Hh = HY - H;
    PenMoveTo(CX - G / 2, CY);
    bool First = true;
    // Each outline inks H either side of it: one stroke only where the shape is no wider than the pen, and
    // the centre line after the last outline when that one leaves a gap inside.
    TCoord Last = 0;
    while (First || (G > R && Hh > R)) {
        First = false;
        Last = 0;
        if (Hh <= 0)
            StrokeSegment(CX - G, CY, CX + G, CY);
        else if (G <= 0)
            StrokeSegment(CX, CY - Hh, CX, CY + Hh);
        else if (Hh < G)
            StadiumOutline(CX + Hh - G, CY, CX + G - Hh, CY, 2 * (Last = Hh));
        else
            StadiumOutline(CX, CY + G - Hh, CX, CY + Hh - G, 2 * (Last = G));
        G -= S;
        Hh -= S;
    }
    if (R <= 0 && Last > H) {
        const TCoord Axis = std::abs(HX - HY);
        if (HX > HY) {
            PenLineTo(CX + Axis, CY);
            PenLineTo(CX - Axis, CY);
        } else {
            PenLineTo(CX, CY + Axis);
            PenLineTo(CX, CY - Axis);
        }
    }
    // A circle needs nothing more, as its outlines already close in evenly on the hole.
    if (R > 0 && HX != HY)
        FillHoleRing(CX, CY, HX, HY, R);
}

void OutlineOval(TCoord CX, TCoord CY, TCoord HX, TCoord HY)
{
    if (HY <= H) {
        StrokeSegment(CX - HX + H, CY, CX + HX - H, CY);
    } else if (HX <= H) {
        StrokeSegment(CX, CY - HY + H, CX, CY + HY - H);
    } else {
        // StadiumOutline would otherwise draw a line from the pen's last position.
        PenUp();
        // The pen's centre runs round the oblong shrunk by its radius.
        const TOblongOutline O = OblongOutline(HX - H, HY - H);
        StadiumOutline(static_cast<TCoord>(CX + O.AxisStart.X), static_cast<TCoord>(CY + O.AxisStart.Y),
            static_cast<TCoord>(CX + O.AxisEnd.X), static_cast<TCoord>(CY + O.AxisEnd.Y),
            static_cast<TCoord>(2 * O.Radius));
    }
    PenUp();
}

void FillOctagon(TCoord CX, TCoord CY, TCoord HX, TCoord HY, TCoord R, double Angle)
{
    const TCoord GivenX = HX, GivenY = HY;
    // R now includes the pen's half-width, the form FillHoleRing expects; R - H further down
    // recovers the hole radius as given.
    R += H;
    HX -= H;
    HY -= H;
    {
        TCoord X = -HX + std::min(HX, HY) / 2 + FiveMil, Y = -HY + FiveMil;
        RotatePlotPoint(X, Y, Angle);
        PenMoveTo(CX + X, CY + Y);
    }
    bool First = true;
    while (First || (HY > R && HX > R)) {
        First = false;
        OctagonPath(CX, CY, HX, HY, Angle, false);
        const bool Shrunk = HX > R || HY > R;
        if (HX > R)
            HX -= S;
        if (HY > R)
            HY -= S;
        if (!Shrunk)
            break;
    }
    // The blocks that FillHoleRing adds lie parallel to the axes, so they are used at quarter
    // turns and left out at other angles.
    if ((Angle == 0 || Angle == 90 || Angle == 180 || Angle == 270) && R - H > 0)
        FillHoleRing(CX, CY, GivenX, GivenY, R);
}

void OutlineOctagon(TCoord CX, TCoord CY, TCoord HX, TCoord HY, double Angle)
{
    OctagonPath(CX, CY, HX - H, HY - H, Angle, true);
    PenUp();
}

void FillTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width)
{
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    if (W < Width) {
        PenMoveTo(X1, Y1);
        // The outlines shrink by a pen step on each side: a 30 mil track with a 10 mil pen gets
        // outlines of 20 and 4 mil, then stops at -2. The pen stays down between them, and the
        // last stroke leaves it at the second end.
        while (Width > 0) {
            StadiumOutline(X1, Y1, X2, Y2, Width - W);
            Width -= 2 * S;
        }
        PenLineTo(X2, Y2);
        return;
    }
    StrokeSegment(X1, Y1, X2, Y2);
}

void OutlineTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width)
{
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    if (W < Width) {
        PenUp();
        // The path is narrower than the track by one pen width so the ink ends at the track's
        // edge, with a floor of 2 mil: 11 mil with a 10 mil pen gives 2, not 1.
        StadiumOutline(X1, Y1, X2, Y2, std::max<TCoord>(TwoMil, Width - W));
    } else {
        StrokeSegment(X1, Y1, X2, Y2);
    }
    PenUp();
}

void FillArc(TCoord CX, TCoord CY, double StartAngle, double EndAngle, TCoord Radius, TCoord Width)
{
    // A 40 mil arc with a 10 mil pen leaves a band of 30 mil, drawn as outlines of 30 and 14. A
    // band no wider than the pen becomes one stroke along the centre radius. The pen is still down
    // after the outlines, so lifting it is left to the caller.
    TCoord Band = Width - 2 * H;
    if (W < Band) {
        PenUp();
        while (Band > 0) {
            ThickArcOutline(CX, CY, Radius, Band, StartAngle, EndAngle);
            Band -= 2 * S;
        }
        return;
    }
    StrokeCentreArc(CX, CY, StartAngle, EndAngle, Radius);
}

void OutlineArc(TCoord CX, TCoord CY, double StartAngle, double EndAngle, TCoord Radius, TCoord Width)
{
    const TCoord Band = Width - 2 * H;
    if (W < Band) {
        PenUp();
        ThickArcOutline(CX, CY, Radius, Band, StartAngle, EndAngle);
        PenUp();
        return;
    }
    StrokeCentreArc(CX, CY, StartAngle, EndAngle, Radius);
}

void StrokeStringFinal(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font)
{
    // FillTrack serves as the line procedure, so each character line is filled to LineWidth.
    StrokeString(FillTrack, Text, X, Y, Height, LineWidth, Rotation, Mirrored, Font);
}

void StrokeStringDraft(std::string_view Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font)
{
    StrokeString(StrokeDraftLine, Text, X, Y, Height, LineWidth, Rotation, Mirrored, Font);
}

void RotatePlotPoint(TCoord& X, TCoord& Y, double Angle)
{
    // Both originals are kept because Y is computed after X has been overwritten. Quarter turns
    // swap and negate whole numbers, so no rounding creeps in: (3, 1) turned by 90 becomes (-1,
    // 3).
    const TCoord X0 = X, Y0 = Y;
    if (Angle == 0)
        return;
    if (Angle == 90) {
        X = -Y0;
        Y = X0;
    } else if (Angle == 180) {
        X = -X0;
        Y = -Y0;
    } else if (Angle == 270) {
        X = Y0;
        Y = -X0;
    } else {
        const double A = Angle * 0.017453292519943295;
        X = Round(X0 * std::cos(A) - Y0 * std::sin(A));
        Y = Round(X0 * std::sin(A) + Y0 * std::cos(A));
    }
}
