// The maze router's grid of routing cells: one code byte per cell and signal layer, optional hugging
// planes, and one no-via bit per cell, allocated for a maze pass and read and written cell by cell.
#pragma once

#include "autoroute/maze_tables.h"
#include "model/model_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int CellBlockSize = 16'384;
constexpr std::int32_t MaxCellBlocks = 16'000;
constexpr int FirstHuggingPlane = 17;
constexpr int LastCellPlane = 32;

// How the map would sit in 16 KB blocks: it decides the bounds and the block count that the memory limit
// is measured in. The cells themselves lie in one array per plane, row by row.
struct TCellMapLayout {
    bool Tall = false; // Y is the longer axis
    bool General = false; // the shorter axis needs more than 1,024 cells
    std::int32_t Across = 0; // W, or S for the general layouts
    std::int32_t Lines = 0; // R
    std::int32_t ViaBytesPerLine = 0;
    std::int32_t ViaLinesPerBlock = 0;
    std::int32_t BlocksPerPlane = 0;
    std::int32_t ViaBlocks = 0;
    std::int32_t XMaxCell = 0, YMaxCell = 0;
};

struct TCellMap {
    std::int32_t XMaxCell = -1, YMaxCell = -1;
    // First block of each plane 1..32, -1 when not stored; element 0 unused.
    std::array<std::int32_t, LastCellPlane + 1> CellLayerBase {};
    bool HuggingPlanesOn = true;
    std::int32_t CellBlockCount = 0;
    std::int32_t ViaSiteFirstBlock = 0;
    TCellMapLayout Layout;
    // Row-major cells of each stored plane; nil for planes not stored and while no map exists.
    std::array<std::uint8_t*, LastCellPlane + 1> Planes {};
    std::size_t Stride = 0;
    std::size_t PlaneCells = 0;
    std::unique_ptr<std::uint8_t[]> Bytes;
    std::unique_ptr<std::uint64_t[]> ViaSites;
    std::size_t ByteCount = 0;
    std::size_t ViaSiteWords = 0;
};

extern TCellMap CellMap;

// The layout of an A x B map, or false when it cannot be laid out (a general layout along more than
// 16,384 cells).
bool ComputeCellMapLayout(std::int32_t XCells, std::int32_t YCells, TCellMapLayout& Layout);

void InitCellMapUnit();
// Chooses the layout, numbers the planes (signal layers whose direction is set or that hold primitives,
// then their hugging planes when HuggingPlanesOn) and takes the memory. Over 16,000 blocks, or no memory:
// "Out Of Memory" and false, with no map held.
bool AllocateCellMap(std::int32_t XCells, std::int32_t YCells);
// The map is gone afterwards: reads answer the obstacle code and writes are dropped.
void FreeCellMap();
bool CellMapExists();
void ClearCellMap();
// Bytes held by the map, for the figures of the benchmarks.
std::size_t CellMapBytes();

inline bool IsCellInMap(std::int32_t X, std::int32_t Y)
{
    return static_cast<std::uint32_t>(X) <= static_cast<std::uint32_t>(CellMap.XMaxCell)
        && static_cast<std::uint32_t>(Y) <= static_cast<std::uint32_t>(CellMap.YMaxCell) && CellMap.XMaxCell >= 0;
}

// Layer 1..32; anything else, a cell outside the map or a plane not stored answers 15.
inline TCellCode GetCell(std::int32_t X, std::int32_t Y, int Layer)
{
    if (static_cast<unsigned>(Layer - 1) >= static_cast<unsigned>(LastCellPlane))
        return cc_Obstacle;
    const std::uint8_t* Plane = CellMap.Planes[Layer];
    if (!Plane || !IsCellInMap(X, Y))
        return cc_Obstacle;
    return Plane[static_cast<std::size_t>(Y) * CellMap.Stride + static_cast<std::size_t>(X)];
}

// Layer 34 writes planes 1..16.
void SetCell(std::int32_t X, std::int32_t Y, int Layer, TCellCode Code);
void TranslateCells(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
    const std::array<TCellCode, MazeCodeCount>& Table);
void TranslateLayerCells(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer,
    const std::array<TCellCode, MazeCodeCount>& Table);
// Runs and rectangles, X1 <= X2 and Y1 <= Y2 (an empty range writes nothing); clipped to the map.
void SetCellColumn(std::int32_t X, std::int32_t Y1, std::int32_t Y2, int Layer, TCellCode Code);
void SetCellRow(std::int32_t X1, std::int32_t X2, std::int32_t Y, int Layer, TCellCode Code);
void FillCellRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer, TCellCode Code);

inline bool GetViaSiteMark(std::int32_t X, std::int32_t Y)
{
    if (!CellMap.ViaSites || !IsCellInMap(X, Y))
        return false;
    const std::size_t I = static_cast<std::size_t>(Y) * CellMap.Stride + static_cast<std::size_t>(X);
    return (CellMap.ViaSites[I >> 6] >> (I & 63)) & 1u;
}
void SetViaSiteMark(std::int32_t X, std::int32_t Y);
void ClearViaSiteMark(std::int32_t X, std::int32_t Y);

// 0 off the hugging planes and on row or column 0.
std::uint8_t GetHuggingCell(std::int32_t X, std::int32_t Y, int Layer);
void SetHuggingCell(std::int32_t X, std::int32_t Y, int Layer, std::uint8_t Value);

// The routing grid of the router setup, in board units.
double CellMapGrid();
std::int32_t CoordToCell(TCoord C);
TCoord CellToCoord(std::int32_t N);
// The nearer grid point from coordinate 0; a tie goes up.
TCoord SnapToRoutingGrid(TCoord C);
std::int32_t CellCeilDiv(std::int32_t A, std::int32_t B);
