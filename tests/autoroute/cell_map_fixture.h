// The fixture of the cell map tests: a board on a 20-mil routing grid with known clearances, a cleared map
// of the size asked for, and the maze's module state put back after every test; and pictures of cells.
#pragma once

#include "autoroute/cell_map_updates.h"
#include "autoroute/route_run.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "netlist/clearance_kernel.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include <cstdint>
#include <string>

constexpr TCoord Mil = 10'000;
constexpr TCoord Grid = 20 * Mil;

class CellMapTest : public ModelSession {
protected:
    void SetUp() override;
    void TearDown() override;

    // A cleared map of X x Y cells on the board's stored layers.
    void MakeMap(std::int32_t XCells = 16, std::int32_t YCells = 16);

    TBoard* Board = nullptr;
    TDesignRules* Rules = nullptr;
    TRouterSetup* Setup = nullptr;
    FakeServices Services;
};

// Board coordinate of cell N.
constexpr TCoord AtCell(double N)
{
    return static_cast<TCoord>(N * Grid);
}

// Rows from Y2 down to Y1, one character per cell: '.' free, '#' 15, '+' 11, 'r' 17, 'c' 16, 'o' 10,
// other codes as a letter 'a' + code.
inline std::string CellPicture(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer);
// The same for the via-site marks: 'v' set, '.' clear.
inline std::string ViaSitePicture(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);

inline void CellMapTest::SetUp()
{
    ModelSession::SetUp();
    Board = OpenBoard();
    ASSERT_NE(Board, nullptr);
    CurrentBoard = Board;
    Rules = GetDesignRules();
    Setup = GetRouterSetup();
    Setup->RoutingGrid = Grid;
    Setup->LayerDirection.fill(ld_NotUsed);
    Setup->LayerDirection[1] = ld_Horizontal;
    Setup->LayerDirection[16] = ld_Vertical;
    Rules->TrackClearance = 12 * Mil;
    Rules->PadClearance = 10 * Mil;
    Rules->ViaClearance = 10 * Mil;
    Rules->ArcClearance = 0;
    Rules->FillClearance = 0;
    Rules->TextClearance = 0;
    ResetRouteRunState();
    InitClearanceKernel();
    InitMazeTables();
    InitCellMapUnit();
    MazeBuild = TMazeBuildValues {};
    RouteTrackWidth = 10 * Mil;
    RouteGridStep = Grid;
    SetMazeGrid(Grid);
    CellMap.HuggingPlanesOn = false;
    // The planes follow the layers in use as the last extents walk left them: start from none.
    LayerInUse.fill(false);
}

inline void CellMapTest::TearDown()
{
    FreeCellMap();
    InitCellMapUnit();
    InitMazeTables();
    MazeBuild = TMazeBuildValues {};
    MarkedConnection = nullptr;
    MazeRouteNet = nullptr;
    SearchTouched = TTouchedCells {};
    InitClearanceKernel();
    ResetRouteRunState();
    LayerInUse.fill(false);
    ModelSession::TearDown();
}

inline void CellMapTest::MakeMap(std::int32_t XCells, std::int32_t YCells)
{
    ASSERT_TRUE(AllocateCellMap(XCells, YCells));
    ClearCellMap();
    MazeSearch.PaintCode = cc_Obstacle;
}

inline char CellCodeChar(TCellCode C)
{
    switch (C) {
    case cc_Free:
        return '.';
    case cc_Obstacle:
        return '#';
    case cc_ObstacleCorner:
        return '+';
    case cc_Rippable:
        return 'r';
    case cc_RippableCorner:
        return 'c';
    case cc_OwnCopper:
        return 'o';
    default:
        return static_cast<char>('a' + C);
    }
}

inline std::string CellPicture(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, int Layer)
{
    std::string S;
    for (std::int32_t Y = Y2; Y >= Y1; --Y) {
        for (std::int32_t X = X1; X <= X2; ++X)
            S += CellCodeChar(GetCell(X, Y, Layer));
        S += '\n';
    }
    return S;
}

inline std::string ViaSitePicture(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    std::string S;
    for (std::int32_t Y = Y2; Y >= Y1; --Y) {
        for (std::int32_t X = X1; X <= X2; ++X)
            S += GetViaSiteMark(X, Y) ? 'v' : '.';
        S += '\n';
    }
    return S;
}
