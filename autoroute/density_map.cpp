// The density map.
#include "autoroute/density_map.h"

#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/primitive_fields.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// Holds the one density map and the cell size, weight and colour ramp that go with it. A build
// allocates and clears the map, refreshes the board extents that serve as its origin, then adds
// weighted points, lines and rectangles, all of which end in one clamped cell update. The full
// build leaves raw counts, which still have to be prepared for display, while the connection build
// scales its own result. Readers get 0 when there is no map.
TDensityState Density;

namespace {

constexpr TCoord MinDensityCell = 50 * UnitsPerMil;
constexpr std::size_t DensityBytes = DensityCells * DensityCells + 1;

int ClampCell(std::int64_t C)
{
    return static_cast<int>(std::clamp<std::int64_t>(C, 0, DensityLastCell));
}

std::int64_t CellOffset(TCoord C, TCoord Origin)
{
    // The subtraction is done in 64 bits so that distant coordinates cannot overflow. Division
    // truncates toward zero: with cells of 100, an offset of 250 gives cell 2 and an offset of -50
    // gives cell 0. An unset cell size gives 0 instead of a division by zero.
    return Density.CellSize > 0 ? (std::int64_t(C) - Origin) / Density.CellSize : 0;
}

bool StartMap(TCoord CellSize)
{
    // A failed allocation leaves the map nil, the old one being gone too, and the caller reports
    // false.
    Density.Map.reset(new (std::nothrow) std::uint8_t[DensityBytes]);
    if (!Density.Map)
        return false;
    // The lower limit keeps the cell size positive, which the divisions and the rectangle stepping
    // rely on.
    Density.CellSize = std::max(CellSize, MinDensityCell);
    std::memset(Density.Map.get(), 0, DensityBytes);
    Density.Ramp = { MakeRgb(0, 255, 0), MakeRgb(64, 255, 0), MakeRgb(128, 255, 0), MakeRgb(192, 255, 0),
        MakeRgb(255, 255, 0), MakeRgb(255, 192, 0), MakeRgb(255, 128, 0), MakeRgb(255, 64, 0), MakeRgb(255, 0, 0) };
    UpdateBoardExtents();
    return true;
}

void SetMultiWeight()
{
    int Layers = 0;
    for (int L = 1; L <= LastSignalLayer; ++L)
        if (IsLayerInUse(L))
            ++Layers;
    // Twice the number of signal layers in use, and at least 2; four layers give 8. It must be set
    // before any pad, via or multi-layer item is added.
    Density.MultiWeight = static_cast<std::int16_t>(2 * std::max(Layers, 1));
}

std::uint8_t& Cell(int I, int J)
{
    return Density.Map[static_cast<std::size_t>(I) * DensityCells + static_cast<std::size_t>(J)];
}

int PadWeight(const TPad* P)
{
    return P->Layer == MultiLayer ? Density.MultiWeight : 1;
}

void AddConnectionLine(TConnection* C)
{
    // The step is taken even when the ends cannot be loaded, so progress still adds up to the
    // counted total.
    StepProgress();
    if (LoadConnectionEnds(C))
        AddDensityLine(ConnectionEnds.X1, ConnectionEnds.Y1, ConnectionEnds.X2, ConnectionEnds.Y2, 1);
}

void AddComponentPads()
{
    ForEachComponentPad([](TPad* P) {
        StepProgress();
        AddDensityPoint(P->X, P->Y, PadWeight(P));
    });
}

} // namespace

void InitDensityUnit()
{
    Density.Map.reset();
}

void FreeDensityMap()
{
    Density.Map.reset();
}

bool DensityMapExists()
{
    return Density.Map != nullptr;
}

std::uint8_t DensityAt(int I, int J)
{
    if (!Density.Map || I < 0 || J < 0 || I > DensityLastCell || J > DensityLastCell)
        return 0;
    return Cell(I, J);
}

std::int16_t DensityCellX(TCoord X)
{
    // The result is not clamped, so a point off the board can give an index outside 0..250;
    // DensityAt and AddDensity accept such an index and ignore it.
    return static_cast<std::int16_t>(CellOffset(X, GetBoardExtentX1()));
}

std::int16_t DensityCellY(TCoord Y)
{
    return static_cast<std::int16_t>(CellOffset(Y, GetBoardExtentY1()));
}

void AddDensity(int I, int J, int V)
{
    if (!Density.Map || I < 0 || J < 0 || I > DensityLastCell || J > DensityLastCell)
        return;
    std::uint8_t& C = Cell(I, J);
    // Counts stay within 0..15, the low four bits, which the smoothing depends on. Because of the
    // clamp, a negative V does not always undo an earlier addition: 14 + 8 is held at 15, and
    // taking 8 off again leaves 7.
    C = static_cast<std::uint8_t>(std::clamp(C + V, 0, int(DensityCountLimit)));
}

void AddDensityPoint(TCoord X, TCoord Y, int V)
{
    const std::int64_t I = CellOffset(X, GetBoardExtentX1()), J = CellOffset(Y, GetBoardExtentY1());
    // A point off the map is dropped, whereas line ends are pulled to the border. The test is made
    // on the 64-bit values, before they are narrowed.
    if (I >= 0 && I <= DensityLastCell && J >= 0 && J <= DensityLastCell)
        AddDensity(static_cast<int>(I), static_cast<int>(J), V);
}

void AddDensityLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int V)
{
    int I1 = ClampCell(CellOffset(X1, GetBoardExtentX1())), J1 = ClampCell(CellOffset(Y1, GetBoardExtentY1()));
    int I2 = ClampCell(CellOffset(X2, GetBoardExtentX1())), J2 = ClampCell(CellOffset(Y2, GetBoardExtentY1()));
    if (I1 == I2) {
        for (int J = std::min(J1, J2); J <= std::max(J1, J2); ++J)
            AddDensity(I1, J, V);
        return;
    }
    if (J1 == J2) {
        for (int I = std::min(I1, I2); I <= std::max(I1, I2); ++I)
            AddDensity(I, J1, V);
        return;
    }
    const bool MajorI = std::abs(I2 - I1) >= std::abs(J2 - J1);
    // Both ends are swapped together so that the longer axis runs upward; only the shorter axis
    // then needs a signed step.
    if (MajorI ? I1 > I2 : J1 > J2) {
        std::swap(I1, I2);
        std::swap(J1, J2);
    }
    const int Major = MajorI ? I2 - I1 : J2 - J1;
    const int MinorSigned = MajorI ? J2 - J1 : I2 - I1;
    const int Minor = std::abs(MinorSigned), MinorStep = MinorSigned < 0 ? -1 : 1;
    // Integer line stepping: E decides when the shorter axis moves along. From (0,0) to (4,2),
    // Major is 4, Minor is 2 and E starts at 0, so the cells counted are (0,0), (1,1), (2,1) and
    // (3,2). The loop runs Major times and stops short of the upper end's cell.
    int E = 2 * Minor - Major, I = I1, J = J1;
    for (int K = 0; K < Major; ++K) {
        AddDensity(I, J, V);
        if (E >= 0) {
            (MajorI ? J : I) += MinorStep;
            E -= 2 * Major;
        }
        E += 2 * Minor;
        ++(MajorI ? I : J);
    }
}

void AddDensityRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int V)
{
    // A zero step would keep the loop below from ever ending.
    if (Density.CellSize <= 0)
        return;
    // The area is filled with vertical lines one cell apart, each of weight 2 x V. The corners
    // must come in ascending order, or nothing is drawn in X. X is 64 bits wide so that the last
    // step cannot overflow.
    for (std::int64_t X = X1; X <= X2; X += Density.CellSize)
        AddDensityLine(static_cast<TCoord>(X), Y1, static_cast<TCoord>(X), Y2, 2 * V);
}

bool BuildFullDensityMap()
{
    if (!CurrentBoard)
        return false;
    const TCoord Span = std::max(
        std::int64_t(GetBoardExtentX2()) - GetBoardExtentX1(), std::int64_t(GetBoardExtentY2()) - GetBoardExtentY1());
    // The longer side is spread over 250 steps, so its far edge falls in the last cell: a span of
    // 1,000,000 gives cells of 4000, and 1,000,000 / 4000 is 250. A small board gets the minimum
    // cell size and fills only part of the grid.
    if (!StartMap(Round(Span * 1.0 / 250.0)))
        return false;
    std::int64_t Total = 0;
    ForEachConnection([&](TConnection*) { ++Total; });
    ForEachPad([&](TPad*) { ++Total; });
    ForEachComponentPad([&](TPad*) { ++Total; });
    ForEachTrack([&](TTrack*) { ++Total; });
    ForEachVia([&](TVia*) { ++Total; });
    ForEachComponentVia([&](TVia*) { ++Total; });
    ForEachFill([&](TFill*) { ++Total; });
    ForEachString([&](TStringPrim*) { ++Total; });
    BeginProgress("Building Density Map", false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::int64_t>(Total, 0x7FFFFFFF)));
    SetMultiWeight();
    auto LayerWeight = [](TLayer L) {
        if (IsSignalLayer(L))
            return 1;
        // Weight 0 leaves the item out of the map, though it still counts as a progress step.
        return L == KeepOutLayer || L == MultiLayer ? int(Density.MultiWeight) : 0;
    };
    ForEachConnection([](TConnection* C) { AddConnectionLine(C); });
    ForEachTrack([&](TTrack* T) {
        StepProgress();
        if (const int W = LayerWeight(T->Layer))
            AddDensityLine(T->X1, T->Y1, T->X2, T->Y2, W);
    });
    ForEachFill([&](TFill* F) {
        StepProgress();
        if (const int W = LayerWeight(F->Layer))
            AddDensityRect(
                std::min(F->X1, F->X2), std::min(F->Y1, F->Y2), std::max(F->X1, F->X2), std::max(F->Y1, F->Y2), W);
    });
    ForEachString([&](TStringPrim* S) {
        StepProgress();
        if (const int W = LayerWeight(S->Layer))
            AddDensityRect(
                std::min(S->X1, S->X2), std::min(S->Y1, S->Y2), std::max(S->X1, S->X2), std::max(S->Y1, S->Y2), W);
    });
    auto AddVia = [](TVia* V) {
        StepProgress();
        AddDensityPoint(V->X, V->Y, IsViaBlind(V) ? 1 : Density.MultiWeight);
    };
    ForEachVia(AddVia);
    ForEachComponentVia(AddVia);
    ForEachPad([](TPad* P) {
        StepProgress();
        AddDensityPoint(P->X, P->Y, PadWeight(P));
    });
    AddComponentPads();
    EndProgress();
    return true;
}

void SmoothDensityMap()
{
    if (!Density.Map)
        return;
    BeginProgress("Smoothing Density Map", false);
    SetProgressTotal(DensityLastCell);
    for (int I = 1; I < DensityLastCell; ++I) {
        StepProgress();
        for (int J = 1; J < DensityLastCell; ++J) {
            int Sum = 0;
            for (int DI = -1; DI <= 1; ++DI)
                for (int DJ = -1; DJ <= 1; ++DJ)
                    Sum += Cell(I + DI, J + DJ) & 0x0F;
            // The mean goes into the high four bits beside the untouched count. A lone 9 among
            // empty cells sums to 9, its mean is 1, and the byte becomes 9 + 16 = 25. The largest
            // case, 15 + 240, just fits.
            Cell(I, J) = static_cast<std::uint8_t>(Cell(I, J) + (Round(Sum / 9.0) << 4));
        }
    }
    // Only when every mean is known are the counts shifted out. The border cells have no full
    // neighbourhood and keep their raw counts.
    for (int I = 1; I < DensityLastCell; ++I)
        for (int J = 1; J < DensityLastCell; ++J)
            Cell(I, J) = static_cast<std::uint8_t>(Cell(I, J) >> 4);
    EndProgress();
}

void PrepareDensityDisplay()
{
    if (!Density.Map)
        return;
    // Smoothing needs counts of at most 15, as larger ones would spill into the bits that hold the
    // mean.
    for (std::size_t K = 0; K < DensityBytes; ++K)
        Density.Map[K] = std::min(Density.Map[K], DensityCountLimit);
    SmoothDensityMap();
    for (std::size_t K = 0; K < DensityBytes; ++K)
        Density.Map[K] = std::min(Density.Map[K], DensityDisplayLimit);
}

bool BuildConnectionDensity(std::int32_t CellSize)
{
    if (!CurrentBoard || !StartMap(CellSize))
        return false;
    std::int64_t Total = CountList(GetBoardRouteConnections());
    ForEachComponentPad([&](TPad*) { ++Total; });
    BeginProgress("Building Density Map", false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::int64_t>(Total, 0x7FFFFFFF)));
    SetMultiWeight();
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        AddConnectionLine(C);
    AddComponentPads();
    // Starting at 1 avoids a division by zero on an empty map.
    int Max = 1;
    for (std::size_t K = 0; K + 1 < DensityBytes; ++K)
        Max = std::max<int>(Max, Density.Map[K]);
    for (std::size_t K = 0; K + 1 < DensityBytes; ++K)
        Density.Map[K] = static_cast<std::uint8_t>(Round(Density.Map[K] * 1.0 * 8.0) / Max);
    EndProgress();
    return true;
}

std::int32_t AverageDensity(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!Density.Map)
        return 0;
    OrderCoordPair(X1, X2);
    OrderCoordPair(Y1, Y2);
    // Clamping leaves at least one cell in each direction, so the divisor below is never zero; an
    // area off the board reads the border cells.
    const int I1 = ClampCell(CellOffset(X1, GetBoardExtentX1())), I2 = ClampCell(CellOffset(X2, GetBoardExtentX1()));
    const int J1 = ClampCell(CellOffset(Y1, GetBoardExtentY1())), J2 = ClampCell(CellOffset(Y2, GetBoardExtentY1()));
    std::int64_t Sum = 0;
    for (int I = I1; I <= I2; ++I)
        for (int J = J1; J <= J2; ++J)
            Sum += Cell(I, J);
    return Round(double(Sum) / (double(I2 - I1 + 1) * (J2 - J1 + 1)));
}
