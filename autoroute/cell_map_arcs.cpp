// Arcs into cells: whole octants as spans between two circles, partial octants bounded by two rays.
#include "autoroute/cell_map_builder.h"

#include "autoroute/route_run.h"
#include "model/geometry.h"
#include "model/settings_records.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Paints arcs into the cell map as runs of cells between an inner and an outer circle.
// RasteriseArc turns the board arc into cell units, splits it where it passes 360 degrees and adds
// a disc at each end. PaintArcSector fills the octants that lie wholly inside the angles by
// walking both circles together, and passes the leftover pieces to PaintPartialOctant, which also
// follows the two bounding rays. Spans are worked out for one octant and WriteSpan mirrors them
// into the right one, using the paint code that is current in the builder.
struct TCircleStepper {
    std::int32_t X = 0, Y = 0, D = 0;
    explicit TCircleStepper(std::int32_t R)
        : Y(R)
        , D(3 - 2 * R)
    {
    }
    // Moves one column on, lowering Y when the error term says so. From radius 3 the points are
    // (0, 3), (1, 3), (2, 2). D has to be updated before X and Y change, since it uses their old
    // values.
    void Step()
    {
        if (D < 0) {
            D += 4 * X + 6;
        } else {
            D += 4 * (X - Y) + 10;
            --Y;
        }
        ++X;
    }
};

// A line from (0, 0) towards (DX, DY) with DY >= DX, stepped one row at a time.
struct TLineStepper {
    std::int32_t X = 0, Y = 0, E = 0, DX = 0, DY = 0;
    TLineStepper(std::int32_t ToX, std::int32_t ToY)
        : E(2 * ToX - ToY)
        , DX(ToX)
        , DY(ToY)
    {
    }
    // True when the next Step changes Y alone, because the error has not yet built up to a
    // sideways move.
    bool StaysInColumn() const { return E < 0; }
    void Step()
    {
        ++Y;
        if (E >= 0) {
            ++X;
            E += 2 * (DX - DY);
        } else {
            E += 2 * DX;
        }
    }
};

// Offset I from the centre, range A..B along the octant's major axis.
void WriteSpan(std::int32_t CX, std::int32_t CY, int Octant, std::int32_t I, std::int32_t A, std::int32_t B, int Layer)
{
    // Octants count from 1 at 0 degrees in steps of 45. Where the major axis runs negative, A and
    // B trade places so that the run still goes from low to high.
    switch (Octant) {
    case 1:
        PutCellRow(CX + A, CX + B, CY + I, Layer);
        break;
    case 2:
        PutCellColumn(CX + I, CY + A, CY + B, Layer);
        break;
    case 3:
        PutCellColumn(CX - I, CY + A, CY + B, Layer);
        break;
    case 4:
        PutCellRow(CX - B, CX - A, CY + I, Layer);
        break;
    case 5:
        PutCellRow(CX - B, CX - A, CY - I, Layer);
        break;
    case 6:
        PutCellColumn(CX - I, CY - B, CY - A, Layer);
        break;
    case 7:
        PutCellColumn(CX + I, CY - B, CY - A, Layer);
        break;
    case 8:
        PutCellRow(CX + A, CX + B, CY - I, Layer);
        break;
    default:
        break;
    }
}

// Into 45..90 degrees, where spans run along Y.
double ReflectIntoOctant(double Angle, int Octant)
{
    // The odd octants are mirrored and the even ones turned, so 30 degrees in octant 1 becomes 60
    // and 350 in octant 8 becomes 80. Mirroring reverses the order of two angles, which
    // PaintPartialOctant puts right with a swap.
    switch (Octant) {
    case 1:
        return 90 - Angle;
    case 2:
        return Angle;
    case 3:
        return 180 - Angle;
    case 4:
        return Angle - 90;
    case 5:
        return 270 - Angle;
    case 6:
        return Angle - 180;
    case 7:
        return 360 - Angle;
    default:
        return Angle - 270;
    }
}

void CornerAt(double Angle, std::int32_t R, std::int32_t& X, std::int32_t& Y)
{
    double PX = 0, PY = 0;
    PointAtAngle(0, 0, Angle, R, PX, PY);
    X = Round(PX);
    Y = Round(PY);
}

} // namespace

int ArcOctantOfAngle(double A)
{
    // The clamp puts 360 into octant 8 instead of a ninth. Rounding comes before the division, so
    // 44.6 degrees already counts as octant 2.
    A = std::clamp(A, 0.0, 359.0);
    return Round(A) / 45 + 1;
}

void PaintArcSector(
    std::int32_t CX, std::int32_t CY, double Start, double End, std::int32_t Inner, std::int32_t Outer, int Layer)
{
    // A band wider than the radius would give a negative inner circle; it is filled to the centre
    // instead.
    Inner = std::max(Inner, 0);
    bool Whole[9] = {};
    bool AnyWhole = false;
    for (int K = 1; K <= 8; ++K) {
        // For an arc from 30 to 140 degrees, octants 2 and 3 are whole. The pieces 30..45 and
        // 135..140 are left for the partial calls below.
        Whole[K] = Start <= (K - 1) * 45.0 && K * 45.0 <= End;
        AnyWhole = AnyWhole || Whole[K];
    }
    if (AnyWhole) {
        TCircleStepper In(Inner), Out(Outer);
        std::int32_t I = 0;
        while (I <= In.Y) {
            for (int K = 1; K <= 8; ++K)
                if (Whole[K])
                    WriteSpan(CX, CY, K, I, In.Y, Out.Y, Layer);
            ++I;
            In.Step();
            Out.Step();
        }
        // Past the inner circle's diagonal the span starts on the diagonal itself, at I, and ends
        // at the outer circle.
        while (I <= Out.Y) {
            for (int K = 1; K <= 8; ++K)
                if (Whole[K])
                    WriteSpan(CX, CY, K, I, I, Out.Y, Layer);
            ++I;
            Out.Step();
        }
    }
    // Both ends lie in one octant, so a single piece covers the arc. The boundary split below
    // would draw two pieces that each run on to the octant's edge.
    if (!AnyWhole && ArcOctantOfAngle(Start) == ArcOctantOfAngle(End)) {
        PaintPartialOctant(CX, CY, Start, End, ArcOctantOfAngle(Start), Inner, Outer, Layer);
        return;
    }
    const double QS = (Round(Start) / 45) * 45.0;
    if (QS != Start)
        PaintPartialOctant(CX, CY, Start, QS + 45, ArcOctantOfAngle(Start), Inner, Outer, Layer);
    const double QE = (Round(End) / 45) * 45.0;
    if (QE != End)
        PaintPartialOctant(CX, CY, QE, End, ArcOctantOfAngle(End), Inner, Outer, Layer);
}

void PaintPartialOctant(
    std::int32_t CX, std::int32_t CY, double A, double B, int Octant, std::int32_t Inner, std::int32_t Outer, int Layer)
{
    Inner = std::max(Inner, 0);
    const int Reflect = ArcOctantOfAngle(A);
    A = ReflectIntoOctant(A, Reflect);
    B = ReflectIntoOctant(B, Reflect);
    // From here A is the lower angle, so its ray reaches further out in X and bounds the columns
    // on the right, at XOA.
    if (A > B)
        std::swap(A, B);
    std::int32_t XIA, YIA, XIB, YIB, XOA, YOA, XOB, YOB;
    CornerAt(A, Inner, XIA, YIA);
    CornerAt(B, Inner, XIB, YIB);
    CornerAt(A, Outer, XOA, YOA);
    CornerAt(B, Outer, XOB, YOB);
    TCircleStepper In(Inner), Out(Outer);
    TLineStepper LB(XOB, YOB), LA(XOA, YOA);
    // The first span would otherwise end where the rays start, at the centre: along an octant boundary
    // the arc's first column would then hold its inner cell alone, a hole the maze could route through.
    for (TLineStepper* L : { &LB, &LA })
        while (L->Y < Out.Y && L->StaysInColumn())
            L->Step();
    for (std::int32_t I = 0; I <= XOA; ++I) {
        if (I >= XIB) {
            std::int32_t Lo, Hi;
            // Each column is bounded below by the inner circle up to XIA and by ray A after it,
            // and above by ray B up to XOB and by the outer circle after it.
            if (I <= XIA && I <= XOB) {
                Lo = In.Y;
                Hi = LB.Y;
            } else if (I > XIA && I <= XOB) {
                Lo = LB.Y;
                Hi = LA.Y;
            } else if (I <= XIA) {
                Lo = In.Y;
                Hi = Out.Y;
            } else {
                Lo = LA.Y;
                Hi = Out.Y;
            }
            if (Lo > Hi)
                std::swap(Lo, Hi);
            Lo = std::max(Lo, In.Y);
            Hi = std::min(Hi, Out.Y);
            WriteSpan(CX, CY, Octant, I, Lo, Hi, Layer);
        }
        while (In.X < I)
            In.Step();
        while (Out.X < I)
            Out.Step();
        // The test against Out.Y is what ends this loop for a vertical ray, whose X never grows.
        while (LB.Y < Out.Y && LB.X < I)
            LB.Step();
        while (LA.Y < Out.Y && LA.X < I)
            LA.Step();
    }
}

void RasteriseArc(const TArc* Arc, int Layer)
{
    if (!Arc)
        return;
    const TDesignRules* Rules = GetDesignRules();
    const double Clearance = Rules ? Rules->ArcClearance : 0;
    // H is half the band in cells. With a grid of 10, a clearance of 10, a width of 20 and a grid
    // step of 10, the sum 50 is 5 cells and H is 2, so a radius of 10 cells fills 8 to 12.
    const std::int32_t H = CoordToCell(SaturateToInt32(2.0 * Clearance + Arc->Width + RouteGridStep)) / 2;
    const std::int32_t R = CoordToCell(Arc->Radius);
    const std::int32_t CX = CoordToCell(Arc->CenterX), CY = CoordToCell(Arc->CenterY);
    if (Arc->StartAngle < Arc->EndAngle) {
        PaintArcSector(CX, CY, Arc->StartAngle, Arc->EndAngle, R - H, R + H, Layer);
    } else {
        // An arc from 300 to 30 is painted as 300..360 and 0..30. Equal angles also come here and
        // give a full circle.
        PaintArcSector(CX, CY, Arc->StartAngle, 360, R - H, R + H, Layer);
        PaintArcSector(CX, CY, 0, Arc->EndAngle, R - H, R + H, Layer);
    }
    for (double Angle : { Arc->StartAngle, Arc->EndAngle }) {
        double X = 0, Y = 0;
        PointAtAngle(CX, CY, Angle, R, X, Y);
        PutDisc(Round(X), Round(Y), H, Layer);
    }
}
