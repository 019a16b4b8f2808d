// The cell map's layout, memory and cell access.
#include "autoroute/cell_map.h"

#include "autoroute/router_debug_view.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// Holds the one cell map and everything that sizes, allocates, writes and measures it.
// AllocateCellMap asks ComputeCellMapLayout for bounds and a block count, checks the memory limit,
// then points Planes into a single byte array. The writers clip to the bounds and reach the planes
// through ForEachTargetPlane, which skips planes that are not stored, so without a map they write
// nothing. Fresh memory has undefined contents, so ClearCellMap has to run between AllocateCellMap
// and the first read. The functions at the end convert between board coordinates and cells with
// the routing grid of the router setup.
TCellMap CellMap;

namespace {

// Rounds the quotient up for A of zero or more and positive B: 257 over 256 gives 1 + 1 = 2, while
// 256 over 256 stays 1.
std::int64_t CeilDiv64(std::int64_t A, std::int64_t B)
{
    return A / B + (A % B != 0 ? 1 : 0);
}

// Drops the memory together with the pointers and bounds that describe it, so that no plane
// pointer outlives its bytes. CellLayerBase and the block counters are left alone; InitCellMapUnit
// and AllocateCellMap reset those themselves.
void ForgetMap()
{
    CellMap.Bytes.reset();
    CellMap.ViaSites.reset();
    CellMap.Planes.fill(nullptr);
    CellMap.XMaxCell = -1;
    CellMap.YMaxCell = -1;
    CellMap.Stride = 0;
    CellMap.PlaneCells = 0;
    CellMap.ByteCount = 0;
    CellMap.ViaSiteWords = 0;
}

bool IsPlaneStored(int SignalLayer)
{
    // Without a router setup the direction test is skipped and IsLayerInUse alone decides.
    // SignalLayer indexes LayerDirection, so callers pass 1 to LastSignalLayer.
    const TRouterSetup* Setup = GetRouterSetup();
    return (Setup && Setup->LayerDirection[SignalLayer] != ld_NotUsed) || IsLayerInUse(SignalLayer);
}

// Clips a run to the map; false when nothing of it is left.
bool ClipRange(std::int32_t& Lo, std::int32_t& Hi, std::int32_t Max)
{
    if (Lo > Hi || Hi < 0 || Lo > Max)
        return false;
    // A run of -3..5 on an axis that ends at 4 becomes 0..4.
    Lo = std::max(Lo, 0);
    Hi = std::min(Hi, Max);
    return true;
}

// The planes a write on Layer reaches: 34 is every signal plane.
template <class F>
void ForEachTargetPlane(int Layer, F&& Body)
{
    if (Layer == MultiLayer) {
        for (int P = 1; P <= LastSignalLayer; ++P)
            if (CellMap.Planes[P])
                Body(CellMap.Planes[P]);
        return;
    }
    // Single layers go up to 32, so a hugging plane can be addressed directly, while the
    // multilayer case above stops at the signal planes. Layer 0 and other numbers outside the
    // range write nothing.
    if (Layer >= 1 && Layer <= LastCellPlane && CellMap.Planes[Layer])
        Body(CellMap.Planes[Layer]);
}

void FillRect(std::uint8_t* Plane, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, TCellCode Code)
{
    // The rectangle must already be clipped and in order; a reversed one would wrap to a huge
    // width in the memset.
    const std::size_t Width = static_cast<std::size_t>(X2 - X1 + 1);
    for (std::int32_t Y = Y1; Y <= Y2; ++Y)
        std::memset(Plane + static_cast<std::size_t>(Y) * CellMap.Stride + static_cast<std::size_t>(X1), Code, Width);
}

void TranslatePlane(std::uint8_t* Plane, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
    const std::array<TCellCode, MazeCodeCount>& Table)
{
    for (std::int32_t Y = Y1; Y <= Y2; ++Y) {
        std::uint8_t* Row = Plane + static_cast<std::size_t>(Y) * CellMap.Stride;
        // A cell is looked up once, so a table that maps one code to a second and the second to a
        // third moves it a single step. Values of MazeCodeCount and above are left as they are,
        // which also keeps the index inside the table.
        for (std::int32_t X = X1; X <= X2; ++X)
            if (Row[X] < MazeCodeCount)
                Row[X] = Table[Row[X]];
    }
}

bool ClipRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    return ClipRange(X1, X2, CellMap.XMaxCell) && ClipRange(Y1, Y2, CellMap.YMaxCell);
}

} // namespace

bool ComputeCellMapLayout(std::int32_t XCells, std::int32_t YCells, TCellMapLayout& Layout)
{
    const std::int64_t A = std::max<std::int64_t>(XCells, 1);
    const std::int64_t B = std::max<std::int64_t>(YCells, 1);
    Layout = TCellMapLayout {};
    // The axes are compared in units of 256 cells, and a tie counts as not tall. A map of 300 x
    // 500 has 2 units both ways, so Y is taken as the shorter axis although it has more cells.
    const std::int64_t Ka = CeilDiv64(A, 256), Kb = CeilDiv64(B, 256);
    Layout.Tall = Ka < Kb;
    const std::int64_t Shorter = Layout.Tall ? A : B;
    const std::int64_t Longer = Layout.Tall ? B : A;
    const std::int64_t K = CeilDiv64(Shorter, 256);
    std::int64_t AcrossBound = 0, AlongBound = 0;
    if (K <= 4) {
        // In each row W times R fills one block of 16,384 cells. For 600 x 300 cells K is 2,
        // giving 512 across and 32 lines. The bounds become 511 across and 19 * 32 - 1 = 607
        // along, with 19 blocks per plane and 3 blocks for via sites.
        const int Row = K == 1 ? 0 : K == 2 ? 1 : 2;
        constexpr std::int32_t W[3] = { 256, 512, 1024 };
        constexpr std::int32_t R[3] = { 64, 32, 16 };
        constexpr std::int32_t ViaBytes[3] = { 32, 64, 128 };
        constexpr std::int32_t ViaLines[3] = { 512, 256, 128 };
        Layout.Across = W[Row];
        Layout.Lines = R[Row];
        Layout.ViaBytesPerLine = ViaBytes[Row];
        Layout.ViaLinesPerBlock = ViaLines[Row];
        AcrossBound = W[Row] - 1;
        AlongBound = CeilDiv64(Longer, R[Row]) * R[Row] - 1;
    } else {
        Layout.General = true;
        // A line along the longer axis has to fit in one block, otherwise Lines would come out as
        // 0 and the divisions below would fail. For 2,000 x 3,000 cells Lines is 16,384 / 3,000 =
        // 5, so a plane takes 600 blocks.
        if (Longer > CellBlockSize)
            return false;
        Layout.Lines = static_cast<std::int32_t>(CellBlockSize / Longer);
        Layout.Across = CellBlockSize / Layout.Lines;
        Layout.ViaBytesPerLine = static_cast<std::int32_t>(CeilDiv64(Layout.Across, 8));
        Layout.ViaLinesPerBlock = CellBlockSize / Layout.ViaBytesPerLine;
        AcrossBound = Shorter;
        AlongBound = Longer;
    }
    const std::int64_t P = CeilDiv64(Longer, Layout.Lines);
    const std::int64_t V = CeilDiv64(Longer, Layout.ViaLinesPerBlock);
    // The checks come before the narrowing casts. On false, Layout is already partly filled and
    // must not be used.
    if (P > MaxCellBlocks || V > MaxCellBlocks || AlongBound > 0x7FFFFFFF)
        return false;
    Layout.BlocksPerPlane = static_cast<std::int32_t>(P);
    Layout.ViaBlocks = static_cast<std::int32_t>(V);
    Layout.XMaxCell = static_cast<std::int32_t>(Layout.Tall ? AcrossBound : AlongBound);
    Layout.YMaxCell = static_cast<std::int32_t>(Layout.Tall ? AlongBound : AcrossBound);
    return true;
}

void InitCellMapUnit()
{
    ForgetMap();
    CellMap.CellLayerBase.fill(-1);
    CellMap.HuggingPlanesOn = true;
    CellMap.CellBlockCount = 0;
    CellMap.ViaSiteFirstBlock = 0;
}

bool AllocateCellMap(std::int32_t XCells, std::int32_t YCells)
{
    // The old map goes first, so its memory is free for the new one and a failure further down
    // leaves no map.
    ForgetMap();
    CellMap.CellLayerBase.fill(-1);
    CellMap.CellBlockCount = 0;
    CellMap.ViaSiteFirstBlock = 0;
    TCellMapLayout Layout;
    if (!ComputeCellMapLayout(XCells, YCells, Layout)) {
        HandleOutOfMemory();
        return false;
    }
    const std::int64_t P = Layout.BlocksPerPlane;
    std::int64_t Count = 0;
    // Planes get consecutive block ranges. With 19 blocks per plane and layers 1 and 16 stored,
    // their bases are 0 and 19, the hugging planes 17 and 32 follow at 38 and 57, and the via
    // sites start at block 76.
    for (int I = 1; I <= LastSignalLayer; ++I)
        if (IsPlaneStored(I))
            CellMap.CellLayerBase[I] = static_cast<std::int32_t>(Count++ * P);
    if (CellMap.HuggingPlanesOn)
        for (int I = FirstHuggingPlane; I <= LastCellPlane; ++I)
            if (IsPlaneStored(I - 16))
                CellMap.CellLayerBase[I] = static_cast<std::int32_t>(Count++ * P);
    const std::int64_t Blocks = Count * P + Layout.ViaBlocks;
    if (Blocks > MaxCellBlocks) {
        CellMap.CellLayerBase.fill(-1);
        HandleOutOfMemory();
        return false;
    }
    const std::size_t Stride = static_cast<std::size_t>(Layout.XMaxCell) + 1;
    const std::size_t Cells = Stride * (static_cast<std::size_t>(Layout.YMaxCell) + 1);
    const std::size_t Bytes = Cells * static_cast<std::size_t>(Count);
    const std::size_t Words = (Cells + 63) / 64;
    // The nothrow form returns null instead of throwing, which the test below relies on. At least
    // one byte is requested, so CellMapExists also answers true for a map without stored planes.
    CellMap.Bytes.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(Bytes, 1)]);
    CellMap.ViaSites.reset(new (std::nothrow) std::uint64_t[Words]);
    if (!CellMap.Bytes || !CellMap.ViaSites) {
        ForgetMap();
        CellMap.CellLayerBase.fill(-1);
        HandleOutOfMemory();
        return false;
    }
    CellMap.Layout = Layout;
    CellMap.CellBlockCount = static_cast<std::int32_t>(Blocks);
    CellMap.ViaSiteFirstBlock = static_cast<std::int32_t>(Count * P);
    CellMap.Stride = Stride;
    CellMap.PlaneCells = Cells;
    CellMap.ByteCount = Bytes;
    CellMap.ViaSiteWords = Words;
    // Dividing a base by P turns the block number back into the plane's position in the array:
    // base 57 with P of 19 is the fourth plane, 3 * Cells bytes in.
    for (int I = 1; I <= LastCellPlane; ++I)
        if (CellMap.CellLayerBase[I] >= 0)
            CellMap.Planes[I] = CellMap.Bytes.get() + static_cast<std::size_t>(CellMap.CellLayerBase[I] / P) * Cells;
    CellMap.XMaxCell = Layout.XMaxCell;
    CellMap.YMaxCell = Layout.YMaxCell;
    return true;
}

void FreeCellMap()
{
    ForgetMap();
}

bool CellMapExists()
{
    return CellMap.Bytes != nullptr;
}

void ClearCellMap()
{
    if (!CellMapExists())
        return;
    std::memset(CellMap.Bytes.get(), 0, CellMap.ByteCount);
    std::memset(CellMap.ViaSites.get(), 0, CellMap.ViaSiteWords * sizeof(std::uint64_t));
}

std::size_t CellMapBytes()
{
    return CellMap.ByteCount + CellMap.ViaSiteWords * sizeof(std::uint64_t);
}

void SetCell(std::int32_t X, std::int32_t Y, int Layer, TCellCode Code)
{
    if (!IsCellInMap(X, Y))
        return;
    // The debug view draws the cell once it is known to lie in the map, even if the plane for
    // Layer is not stored.
    if (DebugDraws(&TRouterDebugView::ShowCellWrites))
        DebugDrawCell(X, Y, Code, Layer);
    const std::size_t I = static_cast<std::size_t>(Y) * CellMap.Stride + static_cast<std::size_t>(X);
    ForEachTargetPlane(Layer, [&](std::uint8_t* Plane) { Plane[I] = Code; });
}

void TranslateCells(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
    const std::array<TCellCode, MazeCodeCount>& Table)
{
    const std::array<TCellCode, MazeCodeCount> Copy = Table;
    if (!ClipRect(X1, Y1, X2, Y2))
        return;
    ForEachTargetPlane(MultiLayer, [&](std::uint8_t* Plane) { TranslatePlane(Plane, X1, Y1, X2, Y2, Copy); });
}

void TranslateLayerCells(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer,
    const std::array<TCellCode, MazeCodeCount>& Table)
{
    if (!ClipRect(X1, Y1, X2, Y2))
        return;
    ForEachTargetPlane(Layer, [&](std::uint8_t* Plane) { TranslatePlane(Plane, X1, Y1, X2, Y2, Table); });
}

void SetCellColumn(std::int32_t X, std::int32_t Y1, std::int32_t Y2, int Layer, TCellCode Code)
{
    FillCellRect(X, Y1, X, Y2, Layer, Code);
}

void SetCellRow(std::int32_t X1, std::int32_t X2, std::int32_t Y, int Layer, TCellCode Code)
{
    FillCellRect(X1, Y, X2, Y, Layer, Code);
}

void FillCellRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer, TCellCode Code)
{
    if (!ClipRect(X1, Y1, X2, Y2))
        return;
    ForEachTargetPlane(Layer, [&](std::uint8_t* Plane) { FillRect(Plane, X1, Y1, X2, Y2, Code); });
}

void SetViaSiteMark(std::int32_t X, std::int32_t Y)
{
    if (!CellMap.ViaSites || !IsCellInMap(X, Y))
        return;
    // One bit per cell: with a stride of 608, cell (10, 2) is number 1,226, which is bit 10 of
    // word 19.
    const std::size_t I = static_cast<std::size_t>(Y) * CellMap.Stride + static_cast<std::size_t>(X);
    CellMap.ViaSites[I >> 6] |= std::uint64_t { 1 } << (I & 63);
}

void ClearViaSiteMark(std::int32_t X, std::int32_t Y)
{
    if (!CellMap.ViaSites || !IsCellInMap(X, Y))
        return;
    const std::size_t I = static_cast<std::size_t>(Y) * CellMap.Stride + static_cast<std::size_t>(X);
    CellMap.ViaSites[I >> 6] &= ~(std::uint64_t { 1 } << (I & 63));
}

std::uint8_t GetHuggingCell(std::int32_t X, std::int32_t Y, int Layer)
{
    // Column and row 0 answer 0, but a cell outside the map or a plane not stored goes through to
    // GetCell and answers its obstacle code. The signal layer test keeps Layer + 16 within 17 to
    // 32.
    if (!CellMap.HuggingPlanesOn || X <= 0 || Y <= 0 || !IsSignalLayer(Layer))
        return 0;
    return GetCell(X, Y, Layer + 16);
}

void SetHuggingCell(std::int32_t X, std::int32_t Y, int Layer, std::uint8_t Value)
{
    if (CellMap.HuggingPlanesOn && IsSignalLayer(Layer))
        SetCell(X, Y, Layer + 16, Value);
}

double CellMapGrid()
{
    const TRouterSetup* Setup = GetRouterSetup();
    // The fallback of 1.0 keeps the divisions by the grid below from dividing by zero.
    return Setup && Setup->RoutingGrid > 0 ? Setup->RoutingGrid : 1.0;
}

std::int32_t CoordToCell(TCoord C)
{
    return Round(C / CellMapGrid());
}

TCoord CellToCoord(std::int32_t N)
{
    return Round(N * CellMapGrid());
}

TCoord SnapToRoutingGrid(TCoord C)
{
    const double G = CellMapGrid();
    // Trunc cuts towards zero, so Lo and Hi enclose C for coordinates of zero and above. With a
    // grid of 25, 40 lies between 25 and 50 and snaps to 50.
    const double Lo = Trunc(C / G) * G;
    const double Hi = Lo + G;
    return std::abs(Hi - C) <= std::abs(Lo - C) ? Round(Hi) : Round(Lo);
}

std::int32_t CellCeilDiv(std::int32_t A, std::int32_t B)
{
    if (B == 0)
        return 0;
    return A / B + (A % B != 0 ? 1 : 0);
}
