// The cell map's layouts, memory limit, planes and cell access.
#include "tests/autoroute/cell_map_fixture.h"

#include <gtest/gtest.h>

namespace {

using CellMapStorageTest = CellMapTest;

// Across is the row length rounded up to a power of two, and Lines is how many such rows fit one
// block; their product is 16,384 in each row. A 200 x 3000 board needs 3000 / 64, rounded up to 47
// blocks, so its Y bound grows to 47 x 64 - 1 = 3007.
TEST_F(CellMapStorageTest, LayoutFollowsTheBoardsProportions)
{
    struct Row {
        std::int32_t X, Y;
        bool Tall, General;
        std::int32_t Across, Lines, XMax, YMax, BlocksPerPlane, ViaBlocks;
    };
    // The via-site plane holds eight times as many lines per block as a cell plane: 3000 / 512
    // gives 6 blocks and 2000 / 128 gives 16. The 300 x 400 board lies along X, where 32 lines per
    // block need 10 blocks instead of the 13 that 400 would take. The general layout keeps the
    // bounds as asked for.
    const Row Rows[] = {
        { 200, 3000, true, false, 256, 64, 255, 3007, 47, 6 },
        { 3000, 200, false, false, 256, 64, 3007, 255, 47, 6 },
        { 300, 400, false, false, 512, 32, 319, 511, 10, 2 },
        { 700, 2000, true, false, 1024, 16, 1023, 1999, 125, 16 },
        { 2000, 1500, false, true, 2048, 8, 2000, 1500, 250, 32 },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << R.X << " x " << R.Y);
        TCellMapLayout L;
        ASSERT_TRUE(ComputeCellMapLayout(R.X, R.Y, L));
        EXPECT_EQ(L.Tall, R.Tall);
        EXPECT_EQ(L.General, R.General);
        EXPECT_EQ(L.Across, R.Across);
        EXPECT_EQ(L.Lines, R.Lines);
        EXPECT_EQ(L.XMaxCell, R.XMax);
        EXPECT_EQ(L.YMaxCell, R.YMax);
        EXPECT_EQ(L.BlocksPerPlane, R.BlocksPerPlane);
        EXPECT_EQ(L.ViaBlocks, R.ViaBlocks);

        ASSERT_TRUE(AllocateCellMap(R.X, R.Y));
        ClearCellMap();
        EXPECT_EQ(CellMap.XMaxCell, R.XMax);
        EXPECT_EQ(CellMap.YMaxCell, R.YMax);
        // Every cell up to the bounds has a byte and a via-site bit of its own.
        SetCell(R.XMax, R.YMax, 1, 7);
        // Three corners get three different codes, so two corners sharing one byte would show up
        // in the reads below.
        SetCell(0, R.YMax, 1, 8);
        SetCell(R.XMax, 0, 1, 9);
        SetViaSiteMark(R.XMax, R.YMax);
        EXPECT_EQ(GetCell(R.XMax, R.YMax, 1), 7);
        EXPECT_EQ(GetCell(0, R.YMax, 1), 8);
        EXPECT_EQ(GetCell(R.XMax, 0, 1), 9);
        EXPECT_EQ(GetCell(R.XMax, R.YMax, 16), 0);
        EXPECT_TRUE(GetViaSiteMark(R.XMax, R.YMax));
        EXPECT_FALSE(GetViaSiteMark(R.XMax - 1, R.YMax));
        // One cell past either bound reads as obstacle.
        EXPECT_EQ(GetCell(R.XMax + 1, 0, 1), cc_Obstacle);
        EXPECT_EQ(GetCell(0, R.YMax + 1, 1), cc_Obstacle);
    }
    TCellMapLayout L;
    // The general layout accepts 2000 cells along above, but 16,385 is one more than it can take,
    // and the computation reports failure.
    EXPECT_FALSE(ComputeCellMapLayout(16'385, 2'000, L)) << "a general layout along more than 16,384 cells";
}

// 14,222 cell blocks need 14,222 x 64 / 512 = 1777.75, so 1778 via-site blocks, and the sum is
// exactly 16,000. One cell block more still needs 1778 and comes to 16,001.
TEST_F(CellMapStorageTest, SixteenThousandBlocksIsTheLimit)
{
    // One plane in the 256-wide layout: 64 lines per block, 512 via-site lines per block.
    Setup->LayerDirection[16] = ld_NotUsed;
    ASSERT_TRUE(AllocateCellMap(14'222 * 64, 100));
    EXPECT_EQ(CellMap.CellBlockCount, 16'000);
    EXPECT_EQ(CellMap.ViaSiteFirstBlock, 14'222);
    EXPECT_EQ(Services.OutOfMemoryCalls, 0);

    // The failed request reports out of memory once, asks for an abort and leaves no map at all,
    // not even the one allocated before it.
    EXPECT_FALSE(AllocateCellMap(14'223 * 64, 100));
    EXPECT_EQ(Services.OutOfMemoryCalls, 1);
    EXPECT_TRUE(AbortRequested);
    EXPECT_FALSE(CellMapExists());
    EXPECT_EQ(GetCell(0, 0, 1), cc_Obstacle);
    // With no map the write is dropped, and the read still answers obstacle.
    SetCell(0, 0, 1, 0);
    EXPECT_EQ(GetCell(0, 0, 1), cc_Obstacle);
}

// Planes are stored one after another for the layers with a direction, here 1 and 16, and -1
// stands for a layer without one. The via-site blocks follow the last plane.
TEST_F(CellMapStorageTest, PlanesAreStoredForLayersInUse)
{
    const TCellMapLayout Layout = [] {
        TCellMapLayout L;
        ComputeCellMapLayout(100, 100, L);
        return L;
    }();
    const std::int32_t P = Layout.BlocksPerPlane;
    ASSERT_TRUE(AllocateCellMap(100, 100));
    EXPECT_EQ(CellMap.CellLayerBase[1], 0);
    EXPECT_EQ(CellMap.CellLayerBase[16], P);
    EXPECT_EQ(CellMap.CellLayerBase[2], -1);
    EXPECT_EQ(CellMap.CellLayerBase[17], -1);
    EXPECT_EQ(CellMap.ViaSiteFirstBlock, 2 * P);

    // Hugging planes sit 16 places above their signal layer, so layers 1 and 16 use 17 and 32.
    // They follow the signal planes, which makes four planes in all.
    CellMap.HuggingPlanesOn = true;
    ASSERT_TRUE(AllocateCellMap(100, 100));
    EXPECT_EQ(CellMap.CellLayerBase[17], 2 * P);
    EXPECT_EQ(CellMap.CellLayerBase[32], 3 * P);
    EXPECT_EQ(CellMap.CellBlockCount, 4 * P + Layout.ViaBlocks);
    ClearCellMap();

    // A layer not used and holding nothing has no plane: reads answer the obstacle code, writes vanish.
    EXPECT_EQ(GetCell(5, 5, 3), cc_Obstacle);
    SetCell(5, 5, 3, 0);
    EXPECT_EQ(GetCell(5, 5, 3), cc_Obstacle);
    // Multi-layer writes reach every stored signal plane and no hugging plane.
    SetCell(5, 5, MultiLayer, 9);
    EXPECT_EQ(GetCell(5, 5, 1), 9);
    EXPECT_EQ(GetCell(5, 5, 16), 9);
    EXPECT_EQ(GetCell(5, 5, 17), 0);

    SetHuggingCell(4, 4, 1, 6);
    SetHuggingCell(0, 4, 1, 6);
    EXPECT_EQ(GetHuggingCell(4, 4, 1), 6);
    // The write to column 0 did reach plane 17; it is the hugging read that answers 0 there.
    EXPECT_EQ(GetCell(0, 4, 17), 6);
    EXPECT_EQ(GetHuggingCell(0, 4, 1), 0) << "row and column 0 read no attraction";
    EXPECT_EQ(GetHuggingCell(4, 0, 1), 0);
}

TEST_F(CellMapStorageTest, AnyLayerOutsideThePlanesReadsAsObstacle)
{
    MakeMap();
    // Multi-layer is an address for writing only: a read has no single plane to answer from and
    // gives obstacle.
    for (int Layer : { -1, 0, 33, int(MultiLayer), 255, 1 << 20 })
        EXPECT_EQ(GetCell(3, 3, Layer), cc_Obstacle) << Layer;
    // MultiLayer is left out because a write to it would reach both stored planes and break the
    // two checks below.
    for (int Layer : { -1, 0, 33, 255 })
        SetCell(3, 3, Layer, 9);
    EXPECT_EQ(GetCell(3, 3, 1), 0);
    EXPECT_EQ(GetCell(3, 3, 16), 0);
}

// After the free each kind of read has its own answer: obstacle for a cell, no mark for a via site
// and no attraction for hugging.
TEST_F(CellMapStorageTest, AFreedMapIsGone)
{
    MakeMap();
    SetCell(3, 3, 1, 9);
    SetViaSiteMark(3, 3);
    FreeCellMap();
    EXPECT_FALSE(CellMapExists());
    EXPECT_EQ(GetCell(3, 3, 1), cc_Obstacle);
    EXPECT_FALSE(GetViaSiteMark(3, 3));
    // Writes after the free are dropped, not written into freed memory.
    SetCell(3, 3, 1, 9);
    FillCellRect(0, 0, 5, 5, MultiLayer, 9);
    SetViaSiteMark(3, 3);
    TranslateCells(0, 0, 5, 5, CleanUpTable);
    EXPECT_EQ(GetCell(3, 3, 1), cc_Obstacle);
    EXPECT_EQ(GetHuggingCell(3, 3, 1), 0);
}

TEST_F(CellMapStorageTest, RunsRectanglesAndTranslationsAreClipped)
{
    MakeMap(16, 16);
    // The bound is taken from the map because the layout rounds 16 cells up to whole rows and
    // blocks.
    const std::int32_t XMax = CellMap.XMaxCell;
    // Only the part on the map is filled: -3..1 becomes 0..1 in both directions, the 2 x 2 block
    // of 'f' in the picture below.
    FillCellRect(-3, -3, 1, 1, 1, 5);
    SetCellRow(XMax - 1, XMax + 10, 2, 1, 6);
    SetCellColumn(3, 4, 2, 1, 6);
    SetCell(-1, 0, 1, 9);
    EXPECT_EQ(CellPicture(0, 0, 3, 2, 1),
        "....\n"
        "ff..\n"
        "ff..\n");
    EXPECT_EQ(GetCell(XMax, 2, 1), 6);
    EXPECT_EQ(GetCell(XMax - 2, 2, 1), 0);

    // An identity table with one change, 5 to 7, so that only cells holding 5 can be altered by
    // the translation.
    std::array<TCellCode, MazeCodeCount> Table {};
    for (int C = 0; C < MazeCodeCount; ++C)
        Table[C] = static_cast<TCellCode>(C);
    Table[5] = 7;
    SetCell(0, 0, 16, 5);
    // The rectangle is clipped to the single cell (0,0). With no layer given, both stored layers
    // are translated, while (1,1) lies outside and keeps its 5.
    TranslateCells(-5, -5, 0, 0, Table);
    EXPECT_EQ(GetCell(0, 0, 1), 7);
    EXPECT_EQ(GetCell(0, 0, 16), 7);
    EXPECT_EQ(GetCell(1, 1, 1), 5);
    // This form works on layer 16 alone, so the 5 at the same place on layer 1 stays.
    TranslateLayerCells(1, 1, 1, 1, 16, Table);
    EXPECT_EQ(GetCell(1, 1, 1), 5);

    ClearViaSiteMark(-1, -1);
    SetViaSiteMark(XMax + 1, 0);
    EXPECT_FALSE(GetViaSiteMark(XMax + 1, 0));
}

// The two roundings differ on a tie: CoordToCell takes half a grid step to cell 0 and one and a
// half to cell 2, while SnapToRoutingGrid moves half a step up. Code that mixes them can land one
// cell apart.
TEST_F(CellMapStorageTest, GridConversions)
{
    EXPECT_EQ(CoordToCell(3 * Grid / 2), 2) << "halves go to the even cell";
    EXPECT_EQ(CoordToCell(Grid / 2), 0);
    EXPECT_EQ(CellToCoord(7), 7 * Grid);
    EXPECT_EQ(SnapToRoutingGrid(Grid / 2), Grid) << "a tie goes up";
    EXPECT_EQ(SnapToRoutingGrid(Grid / 2 - 1), 0);
    EXPECT_EQ(SnapToRoutingGrid(5 * Grid + 1), 5 * Grid);
    EXPECT_EQ(CellCeilDiv(3000, 64), 47);
    EXPECT_EQ(CellCeilDiv(256, 256), 1);
}

} // namespace
