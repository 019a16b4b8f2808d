// The cell map's writers, shape painters, primitive rasterisers and the whole-board build.
#include "autoroute/cell_map_builder.h"

#include "autoroute/route_run.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "model/settings_records.h"
#include "netlist/clearance_kernel.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

// Turns the board's primitives into cell codes. BuildCellMap walks the primitives kind by kind,
// the Paint functions pick layer and code, the Rasterise functions convert coordinates to cells,
// and the Put functions write clipped shapes. The code travels in MazeSearch.PaintCode, which
// shape painters read when they run, so it must be set before them. Layer 0 stands for the via
// site marks and MultiLayer for the stored signal planes. The map must be allocated and cleared
// and SetMazeGrid called beforehand, and later shapes overwrite earlier ones, so the painting
// order matters.
TMazeBuildValues MazeBuild;

namespace {

TCellCode Paint()
{
    return static_cast<TCellCode>(MazeSearch.PaintCode & 0xFF);
}

// A missing rule set is replaced by a default-constructed one, so the painters can read clearances
// without a null test.
const TDesignRules& Rules()
{
    static const TDesignRules None {};
    const TDesignRules* R = GetDesignRules();
    return R ? *R : None;
}

std::int32_t RoundCell(double C)
{
    return Round(ToCellUnits(C));
}

// Low edges go down and high edges go up, so an off-grid shape grows outwards: at 10 units per
// cell, 34 gives 3 as a low edge and 4 as a high one. On-grid values are rounded instead, so that
// a small error in the scale cannot push them into the next cell.
std::int32_t LowEdge(double C)
{
    return IsOnRouteGrid(SaturateToInt32(std::nearbyint(C))) ? RoundCell(C) : Trunc(ToCellUnits(C));
}

std::int32_t HighEdge(double C)
{
    return IsOnRouteGrid(SaturateToInt32(std::nearbyint(C))) ? RoundCell(C) : SaturateToInt32(CeilReal(ToCellUnits(C)));
}

// The cells beside a diagonal step take the corner code of the paint code.
void MarkDiagonalSide(std::int32_t X, std::int32_t Y, int Layer)
{
    if (!IsCellInMap(X, Y) || Layer < 1 || Layer > LastCellPlane)
        return;
    // Cells that already hold 9 or more keep their code when a blocking code is painted. Painting
    // free lifts corner codes and nothing else, so copper beside the run stays marked.
    const TCellCode Code = Paint();
    const TCellCode Old = GetCell(X, Y, Layer);
    if (Code == cc_Obstacle) {
        if (Old < 9)
            SetCell(X, Y, Layer, cc_ObstacleCorner);
    } else if (Code == cc_Rippable || Code == cc_OwnCopper) {
        if (Old < 9)
            SetCell(X, Y, Layer, cc_RippableCorner);
    } else if (Code == cc_Free) {
        if (Old == cc_ObstacleCorner || Old == cc_RippableCorner)
            SetCell(X, Y, Layer, cc_Free);
    }
}

// MarkDiagonalSide has to read the old code of one plane, which neither the via site bits nor a
// write across several planes can offer.
bool MarksSides(int Layer)
{
    return Layer != MultiLayer && Layer != 0;
}

// Paints a rectangle of cells on one layer with via sites beside it; corner cells get Corner when asked.
void PaintBlock(const TCellRect& R, int Layer, bool Corners)
{
    // The rectangle goes first, since it would cover the corner codes if it came after them. Via
    // sites are not marked here; the callers do that with a second rectangle on layer 0.
    PutCellRect(R.X1, R.Y1, R.X2, R.Y2, Layer);
    if (Corners) {
        const TCellCode C = CornerCode(Paint());
        PutCell(R.X1, R.Y1, Layer, C);
        PutCell(R.X2, R.Y1, Layer, C);
        PutCell(R.X1, R.Y2, Layer, C);
        PutCell(R.X2, R.Y2, Layer, C);
    }
}

bool IsRightAngle(double Rotation, bool& Turned)
{
    // Folds the angle into 0..360 first, so -90 becomes 270 and counts as turned. The third
    // comparison accepts angles a hair below 360. Turned is not set when the answer is false.
    double R = std::fmod(Rotation, 360.0);
    if (R < 0)
        R += 360.0;
    constexpr double Eps = 1e-9;
    if (std::abs(R) < Eps || std::abs(R - 180.0) < Eps || std::abs(R - 360.0) < Eps) {
        Turned = false;
        return true;
    }
    if (std::abs(R - 90.0) < Eps || std::abs(R - 270.0) < Eps) {
        Turned = true;
        return true;
    }
    return false;
}

// Keep-out and multilayer items block the stored signal planes together. On -1 the callers paint
// nothing.
int PaintLayerOf(int Layer)
{
    if (IsSignalLayer(Layer))
        return Layer;
    if (Layer == KeepOutLayer || Layer == MultiLayer)
        return MultiLayer;
    return -1;
}

// Rippable copper reads 17 while rip-up marking is on, and the paint code falls back to the obstacle.
template <class F>
void PaintMaybeRippable(bool Rippable, F&& Body)
{
    // With rip-up marking off, the caller's paint code stays in force. With it on, the code is the
    // obstacle afterwards whatever it was before, so a caller that needs its own code back has to
    // save it.
    if (!MazeBuild.RipUpMarking) {
        Body();
        return;
    }
    if (Rippable)
        MazeSearch.PaintCode = cc_Rippable;
    Body();
    MazeSearch.PaintCode = cc_Obstacle;
}

void PaintPadLayer(const TPad* Pad, int Layer)
{
    const std::int16_t Shape = GetPadShapeOnLayer(Pad, Layer);
    if (Shape == ShapeRound || Shape == ShapeOctagon) {
        const TCoord SX = GetPadXExtentOnLayer(Pad, Layer), SY = GetPadYExtentOnLayer(Pad, Layer);
        bool Turned = false;
        if (IsRightAngle(Pad->Rotation, Turned)) {
            // A quarter turn exchanges the two extents, so the pad can still be drawn as an
            // upright rectangle.
            if (Turned)
                RasteriseRectPad(Pad->X, Pad->Y, SY, SX, Layer);
            else
                RasteriseRectPad(Pad->X, Pad->Y, SX, SY, Layer);
        } else if (GetPadXSizeOnLayer(Pad, Layer) == GetPadYSizeOnLayer(Pad, Layer)) {
            // With equal sizes the rotation makes no difference to a round pad, so the cheaper
            // upright block is used.
            RasteriseRectPad(Pad->X, Pad->Y, SX, SY, Layer);
        } else {
            RasteriseOvalPad(Pad, Layer);
        }
        return;
    }
    RasteriseRotatedPad(Pad, Layer);
}

} // namespace

void SetMazeGrid(double RoutingGrid)
{
    // A grid of zero or less falls back to 1, which keeps the scale finite.
    const double G = RoutingGrid > 0 ? RoutingGrid : 1.0;
    MazeSearch.CellScale = ToReal48(1.0 / G);
    MazeBuild.CellGrid = G;
    // The half step is rounded up: a step of 25 gives 12 + 1 = 13. The pad and via radii subtract
    // it, so it has to be set before anything is rasterised.
    MazeBuild.HalfGridStep = RouteGridStep / 2 + RouteGridStep % 2;
}

double CeilReal(double R)
{
    const double T = std::trunc(R);
    // Whole values stay as they are and others move up: 3.0 stays 3 and 3.2 becomes 4.
    return T == R ? T : T + 1;
}

std::int32_t TrackCellRadius(TCoord Width)
{
    // With a width of 10, a clearance of 10 and a grid of 10 the track needs 3 cells; integer
    // halving gives a radius of 1, which is the centre cell and one on either side.
    return Round((static_cast<double>(Width) + 2.0 * Rules().TrackClearance) / CellMapGrid()) / 2;
}

std::int32_t PadBlockRadius(TCoord Size)
{
    // Works in board units, with odd sizes rounded up. Size 51, clearance 10 and a half step of 5
    // give 25 + 1 + 10 - 5 = 31.
    return Size / 2 + Size % 2 + Rules().PadClearance - MazeBuild.HalfGridStep;
}

std::int32_t ViaBlockRadius(TCoord Size)
{
    return Size / 2 + Size % 2 + Rules().ViaClearance - MazeBuild.HalfGridStep;
}

bool CanCutCorners(TCoord Size, std::int32_t Radius, TCoord Clearance)
{
    // Compares the room a track needs past the copper with the diagonal of the blocked square.
    // With size 50, track width 10 and both clearances 10, Need is 100. On a grid of 10, radius 30
    // gives 70 * 1.414 = 98.99 and keeps its corners, while radius 31 gives 101.8 and may cut
    // them.
    const double Need = static_cast<double>(Size) + RouteTrackWidth + 2.0 * Rules().TrackClearance + 2.0 * Clearance;
    return Need <= (2.0 * Radius + CellMapGrid()) * 1.414213562373;
}

TCellCode CornerCode(TCellCode Code)
{
    switch (Code) {
    case cc_Rippable:
        return cc_RippableCorner;
    case cc_Obstacle:
        return cc_ObstacleCorner;
    case cc_OwnCopper:
        return cc_Free;
    default:
        // A code without a corner form comes back unchanged; RasteriseSquarePad takes that as the
        // sign that there are no corners to cut.
        return Code;
    }
}

TCellRect RectToCells(TCoord X, TCoord Y, std::int32_t Rx, std::int32_t Ry)
{
    // The sums are done in double so that a coordinate near the limit of 32 bits cannot overflow.
    // At 10 units per cell, X of 100 with a radius of 34 covers 66..134, which is cells 6 to 14
    // when those edges are off the grid.
    const double X1 = static_cast<double>(X) - Rx, X2 = static_cast<double>(X) + Rx;
    const double Y1 = static_cast<double>(Y) - Ry, Y2 = static_cast<double>(Y) + Ry;
    return { LowEdge(X1), LowEdge(Y1), HighEdge(X2), HighEdge(Y2) };
}

void PutCell(std::int32_t X, std::int32_t Y, int Layer, TCellCode Code)
{
    if (!IsCellInMap(X, Y))
        return;
    // On layer 0 the cell's no-via bit is set and Code is ignored.
    if (Layer == 0)
        SetViaSiteMark(X, Y);
    else
        SetCell(X, Y, Layer, Code);
}

void PutCellRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer)
{
    // Edges may come in either order here, whereas FillCellRect drops a reversed range.
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    if (X2 < 0 || Y2 < 0 || X1 > CellMap.XMaxCell || Y1 > CellMap.YMaxCell)
        return;
    // Clipping before the layer 0 loop keeps a large shape from walking through cells that lie
    // outside the map.
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    X2 = std::min(X2, CellMap.XMaxCell);
    Y2 = std::min(Y2, CellMap.YMaxCell);
    if (Layer == 0) {
        for (std::int32_t Y = Y1; Y <= Y2; ++Y)
            for (std::int32_t X = X1; X <= X2; ++X)
                SetViaSiteMark(X, Y);
        return;
    }
    FillCellRect(X1, Y1, X2, Y2, Layer, Paint());
}

void PutCellColumn(std::int32_t X, std::int32_t Y1, std::int32_t Y2, int Layer)
{
    PutCellRect(X, Y1, X, Y2, Layer);
}

void PutCellRow(std::int32_t X1, std::int32_t X2, std::int32_t Y, int Layer)
{
    PutCellRect(X1, Y, X2, Y, Layer);
}

namespace {

// The midpoint circle of radius R, one octant step at a time: Step(I, J) for I = 0 up to where it meets
// the diagonal, J the radius left at that step.
template <class F>
void ForEachCircleStep(std::int32_t R, F&& Step)
{
    std::int32_t D = 3 - 2 * R, I = 0;
    while (I <= R) {
        Step(I, R);
        if (D < 0) {
            D += 4 * I + 6;
        } else {
            D += 4 * (I - R) + 10;
            --R;
        }
        ++I;
    }
}

} // namespace

void PutDisc(std::int32_t CX, std::int32_t CY, std::int32_t R, int Layer)
{
    // A radius below 1 still marks the centre cell.
    if (R < 1) {
        PutCellRow(CX, CX, CY, Layer);
        return;
    }
    // Each step fills four full rows, so the disc has no holes. Radius 2 gives the 5 x 5 square
    // without its four corners. Some rows are written twice, with the same code.
    ForEachCircleStep(R, [&](std::int32_t I, std::int32_t J) {
        PutCellRow(CX - I, CX + I, CY + J, Layer);
        PutCellRow(CX - I, CX + I, CY - J, Layer);
        PutCellRow(CX - J, CX + J, CY + I, Layer);
        PutCellRow(CX - J, CX + J, CY - I, Layer);
    });
}

void PutVerticalCapsule(std::int32_t X, std::int32_t Y1, std::int32_t Y2, std::int32_t R, int Layer)
{
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    if (R <= 0) {
        PutCellColumn(X, Y1, Y2, Layer);
        return;
    }
    // Each rectangle runs the whole length between the two end circles, so the straight body and
    // both round ends are filled in one walk.
    ForEachCircleStep(R, [&](std::int32_t I, std::int32_t J) {
        PutCellRect(X - I, Y1 - J, X + I, Y2 + J, Layer);
        PutCellRect(X - J, Y1 - I, X + J, Y2 + I, Layer);
    });
}

void PutHorizontalCapsule(std::int32_t X1, std::int32_t X2, std::int32_t Y, std::int32_t R, int Layer)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (R <= 0) {
        PutCellRow(X1, X2, Y, Layer);
        return;
    }
    // The same walk as for the vertical capsule with the axes exchanged.
    ForEachCircleStep(R, [&](std::int32_t I, std::int32_t J) {
        PutCellRect(X1 - J, Y - I, X2 + J, Y + I, Layer);
        PutCellRect(X1 - I, Y - J, X2 + I, Y + J, Layer);
    });
}

void PutDiagonalRun(std::int32_t X, std::int32_t Y, std::int32_t N, int Layer)
{
    const TCellCode Code = Paint();
    // N is the number of steps, so N + 1 cells are painted. From (5, 5) with N of 2 these are (5,
    // 5), (6, 6) and (7, 7), and the side marks fall on (6, 5), (5, 6), (7, 6) and (6, 7).
    for (std::int32_t I = 0; I <= N; ++I)
        PutCell(X + I, Y + I, Layer, Code);
    if (!MarksSides(Layer))
        return;
    for (std::int32_t I = 0; I < N; ++I) {
        MarkDiagonalSide(X + I + 1, Y + I, Layer);
        MarkDiagonalSide(X + I, Y + I + 1, Layer);
    }
}

void PutAntiDiagonalRun(std::int32_t X, std::int32_t Y, std::int32_t N, int Layer)
{
    const TCellCode Code = Paint();
    for (std::int32_t I = 0; I <= N; ++I)
        PutCell(X + I, Y - I, Layer, Code);
    if (!MarksSides(Layer))
        return;
    // Y falls as X rises, so the two side cells of a step are the one to the right and the one
    // below.
    for (std::int32_t I = 0; I < N; ++I) {
        MarkDiagonalSide(X + I + 1, Y - I, Layer);
        MarkDiagonalSide(X + I, Y - I - 1, Layer);
    }
}

void PutDiagonalBand(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t R, int Layer)
{
    // The discs round off both ends. They are painted before the swap, which makes no difference
    // because both ends get the same radius.
    if (R > 0) {
        PutDisc(X1, Y1, R, Layer);
        PutDisc(X2, Y2, R, Layer);
    }
    // The runs go to the right, so the left end must come first; otherwise N is negative and they
    // paint nothing.
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const std::int32_t N = X2 - X1;
    PutDiagonalRun(X1, Y1, N, Layer);
    // The band is widened by runs shifted across it by (I, -I) and (-I, I). Neighbouring runs are
    // two diagonals apart, and the diagonal between them is where PutDiagonalRun puts its side
    // marks.
    for (std::int32_t I = 1; I <= R; ++I) {
        PutDiagonalRun(X1 + I, Y1 - I, N, Layer);
        PutDiagonalRun(X1 - I, Y1 + I, N, Layer);
    }
}

void PutAntiDiagonalBand(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t R, int Layer)
{
    if (R > 0) {
        PutDisc(X1, Y1, R, Layer);
        PutDisc(X2, Y2, R, Layer);
    }
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const std::int32_t N = X2 - X1;
    PutAntiDiagonalRun(X1, Y1, N, Layer);
    // This band falls to the right, so the shift across it is (I, I) and its opposite.
    for (std::int32_t I = 1; I <= R; ++I) {
        PutAntiDiagonalRun(X1 + I, Y1 + I, N, Layer);
        PutAntiDiagonalRun(X1 - I, Y1 - I, N, Layer);
    }
}

void PutCellLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer)
{
    const TCellCode Code = Paint();
    // The differences are taken in 64 bits, since two 32-bit ends can lie further apart than 32
    // bits hold.
    const std::int64_t DX = std::int64_t(X2) - X1, DY = std::int64_t(Y2) - Y1;
    const bool MajorX = std::llabs(DX) >= std::llabs(DY);
    if (MajorX ? X1 > X2 : Y1 > Y2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    const std::int64_t Major = MajorX ? std::int64_t(X2) - X1 : std::int64_t(Y2) - Y1;
    const std::int64_t MinorSigned = MajorX ? std::int64_t(Y2) - Y1 : std::int64_t(X2) - X1;
    const std::int64_t Minor = std::llabs(MinorSigned);
    const std::int32_t MinorStep = MinorSigned < 0 ? -1 : 1;
    if (Major < 1)
        return;
    std::int64_t E = 2 * Minor - Major;
    std::int32_t X = X1, Y = Y1;
    // The loop stops one short of the far end. From (0, 0) to (4, 2) it paints (0, 0), (1, 1), (2,
    // 1) and (3, 2) but not (4, 2), and a line whose ends coincide paints nothing.
    for (std::int64_t K = 0; K < Major; ++K) {
        PutCell(X, Y, Layer, Code);
        if (E >= 0) {
            if (MajorX)
                Y += MinorStep;
            else
                X += MinorStep;
            E -= 2 * Major;
        }
        E += 2 * Minor;
        if (MajorX)
            ++X;
        else
            ++Y;
    }
}

void PutThickLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t R, int Layer)
{
    // Every line from a start in the square around (X1, Y1) is the base line moved, so their union is the
    // base line's cells grown by the square; each row of it is one run, since the base line is monotone.
    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    R = std::max(R, 0);
    const std::int64_t DX = std::int64_t(X2) - X1, DY = std::int64_t(Y2) - Y1;
    const bool MajorX = DX >= std::llabs(DY);
    std::int64_t SX = X1, SY = Y1, EY = Y2;
    // A steep line that falls is walked from its other end, so the loop below can count Y upwards;
    // X then moves left, which is what the MinorStep of -1 is for.
    if (!MajorX && DY < 0) {
        SX = X2;
        SY = Y2;
        EY = Y1;
    }
    const std::int64_t Major = MajorX ? DX : std::llabs(DY);
    if (Major < 1)
        return;
    const std::int64_t Minor = MajorX ? std::llabs(DY) : std::llabs(DX);
    const int MinorStep = MajorX ? (DY < 0 ? -1 : 1) : (SX == X1 ? 1 : -1);
    const std::int64_t RowLo = std::min(SY, EY), Rows = std::llabs(EY - SY) + 1;
    // Holds the leftmost and rightmost cell of the base line in each row. The starting values are
    // an empty range, which a row keeps if the walk does not reach it.
    std::vector<std::int64_t> Lo(static_cast<std::size_t>(Rows), INT64_MAX),
        Hi(static_cast<std::size_t>(Rows), INT64_MIN);
    std::int64_t E = 2 * Minor - Major, X = SX, Y = SY;
    for (std::int64_t K = 0; K < Major; ++K) {
        const std::size_t Row = static_cast<std::size_t>(Y - RowLo);
        Lo[Row] = std::min(Lo[Row], X);
        Hi[Row] = std::max(Hi[Row], X);
        if (E >= 0) {
            if (MajorX)
                Y += MinorStep;
            else
                X += MinorStep;
            E -= 2 * Major;
        }
        E += 2 * Minor;
        if (MajorX)
            ++X;
        else
            ++Y;
    }
    // An output row joins the base rows within R of it and is then widened by R on both sides.
    // With R of 1, row 5 takes the extremes of rows 4 to 6 and adds one cell left and right.
    for (std::int64_t OutRow = RowLo - R; OutRow <= RowLo + Rows - 1 + R; ++OutRow) {
        std::int64_t A = INT64_MAX, B = INT64_MIN;
        for (std::int64_t Src = std::max(OutRow - R, RowLo); Src <= std::min(OutRow + R, RowLo + Rows - 1); ++Src) {
            const std::size_t Row = static_cast<std::size_t>(Src - RowLo);
            A = std::min(A, Lo[Row]);
            B = std::max(B, Hi[Row]);
        }
        // A stays above B when the base rows in reach hold no cell. The row number is checked
        // before it is narrowed to 32 bits.
        if (A > B || OutRow < INT32_MIN || OutRow > INT32_MAX)
            continue;
        PutCellRow(
            SaturateToInt32(double(A - R)), SaturateToInt32(double(B + R)), static_cast<std::int32_t>(OutRow), Layer);
    }
}

void RasteriseTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width, int Layer)
{
    std::int32_t R = TrackCellRadius(Width);
    const bool OnGrid = IsOnRouteGrid(X1) && IsOnRouteGrid(Y1) && IsOnRouteGrid(X2) && IsOnRouteGrid(Y2);
    std::int32_t CX1, CY1, CX2, CY2;
    // Moves the two ends apart, the smaller one down and the larger one up, so that rounding
    // cannot shorten the track. At 10 units per cell, 34 to 66 becomes 3 to 7, and 66 to 34
    // becomes 7 to 3.
    auto Outward = [](TCoord A, TCoord B, std::int32_t& CA, std::int32_t& CB) {
        if (A <= B) {
            CA = Trunc(ToCellUnits(A));
            CB = SaturateToInt32(CeilReal(ToCellUnits(B)));
        } else {
            CA = SaturateToInt32(CeilReal(ToCellUnits(A)));
            CB = Trunc(ToCellUnits(B));
        }
    };
    if (OnGrid) {
        CX1 = RoundCell(X1);
        CY1 = RoundCell(Y1);
        CX2 = RoundCell(X2);
        CY2 = RoundCell(Y2);
    } else {
        // Off the grid the radius grows by one cell. A straight track whose fixed coordinate is
        // itself off the grid gets a second one, since rounding may move its centre line sideways.
        ++R;
        if (X1 == X2) {
            if (!IsOnRouteGrid(X1))
                ++R;
            CX1 = CX2 = RoundCell(X1);
            Outward(Y1, Y2, CY1, CY2);
        } else if (Y1 == Y2) {
            if (!IsOnRouteGrid(Y1))
                ++R;
            CY1 = CY2 = RoundCell(Y1);
            Outward(X1, X2, CX1, CX2);
        } else {
            Outward(X1, X2, CX1, CX2);
            Outward(Y1, Y2, CY1, CY2);
        }
    }
    // The shape is chosen from the cells, not from the coordinates, so a slightly sloped track can
    // end up as a straight one. The vertical test also takes tracks that shrink to a single cell.
    if (CX1 == CX2) {
        PutVerticalCapsule(CX1, CY1, CY2, R, Layer);
    } else if (CY1 == CY2) {
        PutHorizontalCapsule(CX1, CX2, CY1, R, Layer);
    } else if (std::int64_t(CX2) - CX1 == std::int64_t(CY2) - CY1) {
        PutDiagonalBand(CX1, CY1, CX2, CY2, R, Layer);
    } else if (std::int64_t(CX1) - CX2 == std::int64_t(CY2) - CY1) {
        PutAntiDiagonalBand(CX1, CY1, CX2, CY2, R, Layer);
    } else {
        // A free slope gets one extra cell on the grid as well; off the grid it was added above.
        if (OnGrid)
            ++R;
        PutThickLine(CX1, CY1, CX2, CY2, R, Layer);
    }
}

void RasteriseVia(TCoord X, TCoord Y, TCoord Diameter, int FromLayer, int ToLayer)
{
    const std::int32_t Rb = ViaBlockRadius(Diameter);
    const TCellRect R = RectToCells(X, Y, Rb, Rb);
    const bool Corners = CanCutCorners(Diameter, Rb, Rules().ViaClearance);
    if (FromLayer > ToLayer)
        std::swap(FromLayer, ToLayer);
    // The span is limited to the signal layers, and planes that are not stored are passed over.
    for (int L = std::max(FromLayer, 1); L <= std::min(ToLayer, int(LastSignalLayer)); ++L)
        if (CellMap.Planes[L])
            PaintBlock(R, L, Corners);
    // The marks are shared by the whole stack, so a via blocks other vias at its place whichever
    // layers it spans.
    PutCellRect(R.X1, R.Y1, R.X2, R.Y2, 0);
}

void RasteriseSquarePad(TCoord X, TCoord Y, TCoord Size, int Layer)
{
    const std::int32_t Rb = PadBlockRadius(Size);
    const TCellRect R = RectToCells(X, Y, Rb, Rb);
    const bool Corners = CornerCode(Paint()) != Paint() && CanCutCorners(Size, Rb, Rules().PadClearance);
    PaintBlock(R, Layer, Corners);
    PutCellRect(R.X1, R.Y1, R.X2, R.Y2, 0);
}

void RasteriseRectPad(TCoord X, TCoord Y, TCoord SizeX, TCoord SizeY, int Layer)
{
    if (SizeX == SizeY) {
        RasteriseSquarePad(X, Y, SizeX, Layer);
        return;
    }
    const std::int32_t Rx = PadBlockRadius(SizeX), Ry = PadBlockRadius(SizeY);
    const TCellRect R = RectToCells(X, Y, Rx, Ry);
    const TCoord Clearance = Rules().PadClearance;
    // Both axes must leave room before a corner is given up; one narrow side is enough to keep the
    // block whole.
    PaintBlock(R, Layer, CanCutCorners(SizeX, Rx, Clearance) && CanCutCorners(SizeY, Ry, Clearance));
    PutCellRect(R.X1, R.Y1, R.X2, R.Y2, 0);
}

void RasteriseRotatedPad(const TPad* Pad, int Layer)
{
    if (!Pad)
        return;
    const TCoord SX = GetPadXExtentOnLayer(Pad, Layer), SY = GetPadYExtentOnLayer(Pad, Layer);
    TCellRect R;
    bool Turned = false;
    if (IsRightAngle(Pad->Rotation, Turned)) {
        const std::int32_t Rx = PadBlockRadius(Turned ? SY : SX), Ry = PadBlockRadius(Turned ? SX : SY);
        R = RectToCells(Pad->X, Pad->Y, Rx, Ry);
    } else {
        // The pad is blocked by the upright box around the turned rectangle. At 45 degrees, sizes
        // 100 and 40 with clearance 10 reach 35.4 + 14.1 + 10 = 59.5 units from the centre in both
        // directions.
        const double A = Pad->Rotation * M_PI / 180.0;
        const double C = std::abs(std::cos(A)), S = std::abs(std::sin(A));
        const double Clearance = Rules().PadClearance;
        const double EX = SX / 2.0 * C + SY / 2.0 * S + Clearance;
        const double EY = SX / 2.0 * S + SY / 2.0 * C + Clearance;
        R = { LowEdge(Pad->X - EX), LowEdge(Pad->Y - EY), HighEdge(Pad->X + EX), HighEdge(Pad->Y + EY) };
    }
    PutCellRect(R.X1, R.Y1, R.X2, R.Y2, Layer);
    PutCellRect(R.X1, R.Y1, R.X2, R.Y2, 0);
    // For own copper the corners of the box are opened again, after the rectangle that would cover
    // them. Other codes keep the full box here.
    if (Paint() == cc_OwnCopper) {
        PutCell(R.X1, R.Y1, Layer, cc_Free);
        PutCell(R.X2, R.Y1, Layer, cc_Free);
        PutCell(R.X1, R.Y2, Layer, cc_Free);
        PutCell(R.X2, R.Y2, Layer, cc_Free);
    }
}

void RasteriseOvalPad(const TPad* Pad, int Layer)
{
    if (!Pad)
        return;
    TCoord X1, Y1, X2, Y2;
    GetPadAxis(Pad, Layer, X1, Y1, X2, Y2);
    const TCoord Width = std::min(GetPadXSizeOnLayer(Pad, Layer), GetPadYSizeOnLayer(Pad, Layer));
    TDesignRules* Rules = GetDesignRules();
    const TCoord Saved = Rules ? Rules->TrackClearance : 0;
    // The pad is drawn as a track, and the track painter takes its clearance from the shared
    // rules. The pad clearance is lent to it for this one call, so no path may leave the function
    // before the old value is put back.
    if (Rules)
        Rules->TrackClearance = Rules->PadClearance;
    TTrack Axis;
    Axis.X1 = X1;
    Axis.Y1 = Y1;
    Axis.X2 = X2;
    Axis.Y2 = Y2;
    Axis.Width = Width;
    Axis.Layer = static_cast<TLayer>(Layer);
    Axis.Net = Pad->Net;
    Axis.Unlocked = 0;
    // Saved because PaintTrackCells leaves the obstacle code behind when rip-up marking is on,
    // which would change the code for the layers painted next.
    const std::int16_t Code = MazeSearch.PaintCode;
    PaintTrackCells(&Axis);
    MazeSearch.PaintCode = Code;
    if (Rules)
        Rules->TrackClearance = Saved;
    const double Half = Width / 2.0;
    // The track painter writes to the copper plane and not to the via sites, so those are marked
    // here over the axis widened by half the width.
    PutCellRect(RoundCell(std::min(X1, X2) - Half), RoundCell(std::min(Y1, Y2) - Half),
        RoundCell(std::max(X1, X2) + Half), RoundCell(std::max(Y1, Y2) + Half), 0);
}

void RasterisePad(const TPad* Pad)
{
    if (!Pad)
        return;
    // The step is counted before the virtual test, since CountBuildSteps counts such pads as well.
    StepProgress();
    if (IsPadVirtual(Pad))
        return;
    if (Pad->Layer == MultiLayer) {
        // Layers are painted one at a time instead of through MultiLayer, because shape and size
        // are looked up per layer.
        for (int L = 1; L <= LastSignalLayer; ++L)
            if (CellMap.Planes[L])
                PaintPadLayer(Pad, L);
        return;
    }
    if (IsSignalLayer(Pad->Layer))
        PaintPadLayer(Pad, Pad->Layer);
}

void PaintBoardRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    // The lower corner is cut down and the upper one raised, so the cells cover the rectangle: at
    // 10 units per cell, 34..66 takes cells 3 to 7.
    PutCellRect(Trunc(ToCellUnits(X1)), Trunc(ToCellUnits(Y1)), SaturateToInt32(CeilReal(ToCellUnits(X2))),
        SaturateToInt32(CeilReal(ToCellUnits(Y2))), Layer);
}

void PaintViaCells(const TVia* Via)
{
    if (!Via)
        return;
    StepProgress();
    // Rippable means unlocked, not marked as placed and tied to a route connection; if one of
    // these fails, the via is painted with the current code.
    const bool Rippable = Via->Unlocked && Via->PlacedMark == 0 && Via->RouteConnection;
    PaintMaybeRippable(
        Rippable, [&] { RasteriseVia(Via->X, Via->Y, Via->Diameter, GetViaStartLayer(Via), GetViaEndLayer(Via)); });
}

void PaintTrackCells(const TTrack* Track)
{
    if (!Track)
        return;
    StepProgress();
    // A track without length paints nothing, but its progress step has been counted by then.
    if (Track->X1 == Track->X2 && Track->Y1 == Track->Y2)
        return;
    const int Layer = PaintLayerOf(Track->Layer);
    if (Layer < 0)
        return;
    // The layer test keeps keep-out and multilayer tracks from becoming rippable, as they block
    // several planes at once.
    const bool Rippable
        = Track->Unlocked && IsSignalLayer(Track->Layer) && Track->PlacedMark == 0 && Track->RouteConnection;
    PaintMaybeRippable(
        Rippable, [&] { RasteriseTrack(Track->X1, Track->Y1, Track->X2, Track->Y2, Track->Width, Layer); });
}

void PaintArcCells(const TArc* Arc)
{
    if (!Arc)
        return;
    StepProgress();
    const int Layer = PaintLayerOf(Arc->Layer);
    if (Layer < 0)
        return;
    const bool Rippable = Arc->Unlocked && IsSignalLayer(Arc->Layer) && Arc->RouteConnection;
    PaintMaybeRippable(Rippable, [&] { RasteriseArc(Arc, Layer); });
}

void PaintFillCells(const TFill* Fill)
{
    if (!Fill)
        return;
    StepProgress();
    const int Layer = PaintLayerOf(Fill->Layer);
    if (Layer < 0)
        return;
    // Fills do not go through PaintMaybeRippable, so they take the paint code as it stands. The
    // clearance is added before conversion to cells, so it is rounded outwards together with the
    // edges.
    const TCoord C = Rules().FillClearance;
    PaintBoardRect(std::min(Fill->X1, Fill->X2) - C, std::min(Fill->Y1, Fill->Y2) - C, std::max(Fill->X1, Fill->X2) + C,
        std::max(Fill->Y1, Fill->Y2) + C, Layer);
}

void PaintStringCells(const TStringPrim* Str)
{
    if (!Str)
        return;
    StepProgress();
    const int Layer = PaintLayerOf(Str->Layer);
    if (Layer < 0)
        return;
    // Text is blocked by its bounding box, not by its strokes.
    const TCoord C = Rules().TextClearance;
    PaintBoardRect(std::min(Str->X1, Str->X2) - C, std::min(Str->Y1, Str->Y2) - C, std::max(Str->X1, Str->X2) + C,
        std::max(Str->Y1, Str->Y2) + C, Layer);
}

void AddTrackHugging(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer, int Weight)
{
    if (MazeBuild.HuggingMode == 0 || !IsSignalLayer(Layer))
        return;
    // Tracks that span less than 101 units on both axes leave no hugging weight.
    if (std::abs(std::int64_t(X2) - X1) < 101 && std::abs(std::int64_t(Y2) - Y1) < 101)
        return;
    std::int32_t CX1 = RoundCell(X1), CY1 = RoundCell(Y1), CX2 = RoundCell(X2), CY2 = RoundCell(Y2);
    auto Add = [&](std::int32_t X, std::int32_t Y, int W) {
        if (IsCellInMap(X, Y))
            SetHuggingCell(X, Y, Layer, static_cast<std::uint8_t>(GetHuggingCell(X, Y, Layer) + W));
    };
    // The weight falls off with distance: with Weight 1, a vertical track in column 10 adds 4
    // there, 3 in columns 9 and 11, 2 in 8 and 12, and 1 in 7 and 13. Tracks that overlap add up.
    constexpr int Weights[4] = { 4, 3, 2, 1 };
    if (CX1 == CX2) {
        const std::int32_t Lo = std::min(CY1, CY2), Hi = std::max(CY1, CY2);
        for (std::int32_t Y = Lo; Y <= Hi; ++Y) {
            Add(CX1, Y, Weights[0] * Weight);
            for (int K = 1; K <= 3; ++K) {
                Add(CX1 - K, Y, Weights[K] * Weight);
                Add(CX1 + K, Y, Weights[K] * Weight);
            }
        }
        return;
    }
    if (CY1 == CY2) {
        const std::int32_t Lo = std::min(CX1, CX2), Hi = std::max(CX1, CX2);
        for (std::int32_t X = Lo; X <= Hi; ++X) {
            Add(X, CY1, Weights[0] * Weight);
            for (int K = 1; K <= 3; ++K) {
                Add(X, CY1 - K, Weights[K] * Weight);
                Add(X, CY1 + K, Weights[K] * Weight);
            }
        }
        return;
    }
    if (CX1 > CX2) {
        std::swap(CX1, CX2);
        std::swap(CY1, CY2);
    }
    const std::int32_t N = CX2 - CX1;
    int StepY = 0;
    // Of the sloped tracks, those at exactly 45 degrees in cells are taken and the others add
    // nothing.
    if (std::int64_t(CY2) - CY1 == N)
        StepY = 1;
    else if (std::int64_t(CY1) - CY2 == N)
        StepY = -1;
    else
        return;
    for (std::int32_t I = 0; I <= N; ++I) {
        const std::int32_t X = CX1 + I, Y = CY1 + StepY * I;
        Add(X, Y, Weights[0] * Weight);
        for (int K = 1; K <= 3; ++K) {
            // One arm goes right and the other follows StepY, so the two lie on opposite sides of
            // the diagonal.
            Add(X + K, Y, Weights[K] * Weight);
            Add(X, Y + K * StepY, Weights[K] * Weight);
        }
    }
}

void AddPadHugging(const TPad* Pad)
{
    if (!Pad || IsPadVirtual(Pad))
        return;
    const TRouterSetup* Setup = GetRouterSetup();
    const int First = Pad->Layer == MultiLayer ? 1 : Pad->Layer;
    const int Last = Pad->Layer == MultiLayer ? LastSignalLayer : Pad->Layer;
    for (int L = First; L <= Last; ++L) {
        // A plane may be stored because its layer holds primitives, but hugging weight needs a
        // routing direction as well.
        if (!IsSignalLayer(L) || !Setup || Setup->LayerDirection[L] == ld_NotUsed)
            continue;
        const TCellRect R = RectToCells(
            Pad->X, Pad->Y, PadBlockRadius(GetPadXExtentOnLayer(Pad, L)), PadBlockRadius(GetPadYExtentOnLayer(Pad, L)));
        // The blocked rectangle and a ring one cell wide around it each gain 1.
        for (std::int32_t Y = R.Y1 - 1; Y <= R.Y2 + 1; ++Y)
            for (std::int32_t X = R.X1 - 1; X <= R.X2 + 1; ++X)
                if (IsCellInMap(X, Y))
                    SetHuggingCell(X, Y, L, static_cast<std::uint8_t>(GetHuggingCell(X, Y, L) + 1));
    }
}

namespace {

std::int32_t CountBuildSteps()
{
    std::int64_t Total = CountList(GetBoardNetList());
    ForEachTrack([&](TTrack*) { Total += 2; });
    ForEachVia([&](TVia*) { ++Total; });
    ForEachPad([&](TPad*) { ++Total; });
    ForEachArc([&](TArc*) { ++Total; });
    ForEachFill([&](TFill*) { ++Total; });
    ForEachString([&](TStringPrim*) { ++Total; });
    // Components keep primitives in lists of their own, so these are added to the counts of the
    // board walks above. Tracks weigh two in both.
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        Total += CountList(C->ArcList) + CountList(C->FillList) + CountList(C->PadList) + CountList(C->StringList)
            + CountList(C->ViaList) + 2 * CountList(C->TrackList);
    // The sum is kept in 64 bits and limited here, so a huge board cannot turn the total negative.
    return static_cast<std::int32_t>(std::min<std::int64_t>(Total, 0x7FFFFFFF));
}

template <class T, class Proc>
void ForEachComponentItemOnLayer(T* TComponent::*List, int Layer, Proc&& P)
{
    // List picks which of the component's lists to walk. An abort request ends both loops before
    // the next item.
    for (TComponent* C = GetBoardComponentList(); C && !AbortRequested; C = static_cast<TComponent*>(C->Next))
        for (T* R = C->*List; R && !AbortRequested;) {
            // The successor is read before P runs, so the walk can go on even if P unlinks the
            // item.
            T* Next = static_cast<T*>(R->Next);
            if (R->Layer == Layer)
                P(R);
            R = Next;
        }
}

template <class T, class Proc>
void ForEachComponentItem(T* TComponent::*List, Proc&& P)
{
    for (TComponent* C = GetBoardComponentList(); C && !AbortRequested; C = static_cast<TComponent*>(C->Next))
        for (T* R = C->*List; R && !AbortRequested;) {
            T* Next = static_cast<T*>(R->Next);
            P(R);
            R = Next;
        }
}

template <class T, class Proc>
void ForEachComponentSignalItem(T* TComponent::*List, Proc&& P)
{
    ForEachComponentItem(List, [&](T* R) {
        if (IsSignalLayer(R->Layer))
            P(R);
    });
}

} // namespace

void BuildCellMap()
{
    // Without a board nothing is painted and no progress display is opened.
    if (!CurrentBoard)
        return;
    BeginProgress("Building Cell Map", false);
    SetProgressTotal(CountBuildSteps());
    MazeSearch.PaintCode = cc_Obstacle;

    // Vias, tracks and arcs come before fills, text and pads. The first three may write the
    // rippable code, and the obstacle codes painted later then win where they overlap.
    ForEachVia([](TVia* V) { PaintViaCells(V); });
    ForEachComponentItem(&TComponent::ViaList, [](TVia* V) { PaintViaCells(V); });

    ForEachSignalTrack([](TTrack* T) { PaintTrackCells(T); });
    ForEachComponentSignalItem(&TComponent::TrackList, [](TTrack* T) { PaintTrackCells(T); });

    auto Hug = [](TTrack* T) { AddTrackHugging(T->X1, T->Y1, T->X2, T->Y2, T->Layer, 1); };
    // Hugging weights go to separate planes, so adding them between the paint passes does not
    // disturb the cell codes.
    if (MazeBuild.HuggingMode != 0) {
        ForEachSignalTrack(Hug);
        ForEachComponentSignalItem(&TComponent::TrackList, Hug);
    }

    ForEachSignalArc([](TArc* A) { PaintArcCells(A); });
    ForEachComponentSignalItem(&TComponent::ArcList, [](TArc* A) { PaintArcCells(A); });
    // The component walks above filter on signal layers, so items on these two layers get a pass
    // of their own, and PaintLayerOf spreads them over the stored signal planes.
    for (int Layer : { int(KeepOutLayer), int(MultiLayer) }) {
        ForEachTrackOnLayer([](TTrack* T) { PaintTrackCells(T); }, Layer);
        ForEachComponentItemOnLayer(&TComponent::TrackList, Layer, [](TTrack* T) { PaintTrackCells(T); });
        ForEachArcOnLayer([](TArc* A) { PaintArcCells(A); }, Layer);
        ForEachComponentItemOnLayer(&TComponent::ArcList, Layer, [](TArc* A) { PaintArcCells(A); });
    }

    // Fills, text and pads are painted as obstacles. They do not set the code themselves, so it is
    // fixed before they start.
    MazeSearch.PaintCode = cc_Obstacle;
    ForEachSignalFill([](TFill* F) { PaintFillCells(F); });
    ForEachComponentSignalItem(&TComponent::FillList, [](TFill* F) { PaintFillCells(F); });
    ForEachSignalString([](TStringPrim* S) { PaintStringCells(S); });
    ForEachComponentSignalItem(&TComponent::StringList, [](TStringPrim* S) { PaintStringCells(S); });
    for (int Layer : { int(KeepOutLayer), int(MultiLayer) }) {
        ForEachFillOnLayer([](TFill* F) { PaintFillCells(F); }, Layer);
        ForEachComponentItemOnLayer(&TComponent::FillList, Layer, [](TFill* F) { PaintFillCells(F); });
        ForEachStringOnLayer([](TStringPrim* S) { PaintStringCells(S); }, Layer);
        ForEachComponentItemOnLayer(&TComponent::StringList, Layer, [](TStringPrim* S) { PaintStringCells(S); });
    }

    ForEachPad([](TPad* P) { RasterisePad(P); });
    ForEachComponentItem(&TComponent::PadList, [](TPad* P) { RasterisePad(P); });
    // Pads attract tracks in mode 2 alone, and not while the smoothing pass runs.
    if (MazeBuild.HuggingMode == 2 && RouteRunState.RoutePassId != rp_Smoothing) {
        ForEachPad([](TPad* P) { AddPadHugging(P); });
        ForEachComponentItem(&TComponent::PadList, [](TPad* P) { AddPadHugging(P); });
    }

    MazeSearch.PaintCode = cc_Obstacle;
    // Closes the map with a frame one grid step outside the board's extents. The edges are
    // keep-out tracks, so they block the stored signal planes and searches cannot leave the board
    // area.
    const TCoord G = RouteGridStep;
    const TCoord X1 = GetBoardExtentX1() - G, Y1 = GetBoardExtentY1() - G;
    const TCoord X2 = GetBoardExtentX2() + G, Y2 = GetBoardExtentY2() + G;
    const TCoord Frame[4][4] = { { X1, Y1, X2, Y1 }, { X2, Y1, X2, Y2 }, { X1, Y2, X2, Y2 }, { X1, Y1, X1, Y2 } };
    for (const auto& E : Frame) {
        if (AbortRequested)
            break;
        TTrack Edge;
        Edge.X1 = E[0];
        Edge.Y1 = E[1];
        Edge.X2 = E[2];
        Edge.Y2 = E[3];
        Edge.Width = 1;
        Edge.Layer = KeepOutLayer;
        // Keeps the frame an obstacle even when rip-up marking is on.
        Edge.Unlocked = 0;
        PaintTrackCells(&Edge);
    }
    // An abort also arrives here, since the walks simply stop early; the progress display is
    // closed but the map is then only partly painted.
    EndProgress();
}
