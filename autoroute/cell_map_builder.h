// Turns the board's copper, keep-outs and texts into cell codes of the cell map, grown by their clearances
// and rounded to the routing grid; the same rasterisers paint and erase single primitives while the maze
// routes, always with the paint code the caller set.
#pragma once

#include "autoroute/cell_map.h"
#include "model/primitives.h"

#include <cstdint>

// The maze's working values that the rasterisers read; the maze pass sets them before each build.
struct TMazeBuildValues {
    std::int32_t HalfGridStep = 0;
    bool RipUpMarking = false;
    std::uint8_t HuggingMode = 0;
    // The grid the cells are counted in; board coordinates are divided by it rather than multiplied by
    // CellScale, so that a coordinate on a grid line lands exactly on its cell.
    double CellGrid = 1.0;
};
extern TMazeBuildValues MazeBuild;

// CellScale and HalfGridStep from the routing grid (board units) and RouteGridStep.
void SetMazeGrid(double RoutingGrid);
inline double ToCellUnits(double C)
{
    return C / MazeBuild.CellGrid;
}

double CeilReal(double R);
std::int32_t TrackCellRadius(TCoord Width);
std::int32_t PadBlockRadius(TCoord Size);
std::int32_t ViaBlockRadius(TCoord Size);
bool CanCutCorners(TCoord Size, std::int32_t Radius, TCoord Clearance);
TCellCode CornerCode(TCellCode Code);

struct TCellRect {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// The box X +- Rx, Y +- Ry in cells, off-grid edges rounded outward.
TCellRect RectToCells(TCoord X, TCoord Y, std::int32_t Rx, std::int32_t Ry);

// Clipped writers; layer 0 stands for the via-site marks.
void PutCell(std::int32_t X, std::int32_t Y, int Layer, TCellCode Code);
void PutCellColumn(std::int32_t X, std::int32_t Y1, std::int32_t Y2, int Layer);
void PutCellRow(std::int32_t X1, std::int32_t X2, std::int32_t Y, int Layer);
void PutCellRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer);

// Shapes in cells, in the paint code.
void PutDisc(std::int32_t CX, std::int32_t CY, std::int32_t R, int Layer);
void PutVerticalCapsule(std::int32_t X, std::int32_t Y1, std::int32_t Y2, std::int32_t R, int Layer);
void PutHorizontalCapsule(std::int32_t X1, std::int32_t X2, std::int32_t Y, std::int32_t R, int Layer);
void PutDiagonalRun(std::int32_t X, std::int32_t Y, std::int32_t N, int Layer);
void PutAntiDiagonalRun(std::int32_t X, std::int32_t Y, std::int32_t N, int Layer);
void PutDiagonalBand(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t R, int Layer);
void PutAntiDiagonalBand(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t R, int Layer);
void PutCellLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer);
void PutThickLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t R, int Layer);

// Primitives in board coordinates.
void RasteriseTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width, int Layer);
void RasteriseVia(TCoord X, TCoord Y, TCoord Diameter, int FromLayer, int ToLayer);
void RasteriseSquarePad(TCoord X, TCoord Y, TCoord Size, int Layer);
void RasteriseRectPad(TCoord X, TCoord Y, TCoord SizeX, TCoord SizeY, int Layer);
void RasteriseRotatedPad(const TPad* Pad, int Layer);
void RasteriseOvalPad(const TPad* Pad, int Layer);
void RasterisePad(const TPad* Pad);
void RasteriseArc(const TArc* Arc, int Layer);
void PaintBoardRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer);

int ArcOctantOfAngle(double A);
void PaintArcSector(
    std::int32_t CX, std::int32_t CY, double Start, double End, std::int32_t Inner, std::int32_t Outer, int Layer);
void PaintPartialOctant(std::int32_t CX, std::int32_t CY, double A, double B, int Octant, std::int32_t Inner,
    std::int32_t Outer, int Layer);

// One board item each (one progress step); tracks, arcs and fills on layers 28 and 34 block every plane.
void PaintViaCells(const TVia* Via);
void PaintTrackCells(const TTrack* Track);
void PaintArcCells(const TArc* Arc);
void PaintFillCells(const TFill* Fill);
void PaintStringCells(const TStringPrim* Str);

void AddTrackHugging(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Layer, int Weight);
void AddPadHugging(const TPad* Pad);

// The whole board into a cleared map.
void BuildCellMap();
