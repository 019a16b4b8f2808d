// The density map: what each item adds, saturation, smoothing for display, and the mean under a connection.
#include "autoroute/density_map.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include <gtest/gtest.h>

namespace {

// Checks the density map by reading single cells back after known additions. Some tests start from
// EmptyMap and add lines, points, rectangles or plain counts by hand; others put tracks, vias or
// connections on a board and let a builder fill the map. Hand-placed coordinates are mostly
// multiples of Cell, so the cell each one lands in is known beforehand. The map is state outside
// the fixture, so TearDown frees it, and the test that expects 0 without a map depends on that.
constexpr TCoord Mil = 10'000;
constexpr TCoord Inch = 1000 * Mil;
constexpr TCoord Cell = 50 * Mil;

class DensityMapTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        CurrentBoard = OpenBoard();
    }
    void TearDown() override
    {
        FreeDensityMap();
        ModelSession::TearDown();
    }
    // An empty map of 50-mil cells from the board origin.
    void EmptyMap()
    {
        // The trailing parentheses zero the array; without them the cells a test expects to read
        // as 0 would hold whatever was in memory.
        Density.Map.reset(new std::uint8_t[DensityCells * DensityCells + 1]());
        Density.CellSize = Cell;
        SetBoardExtents(0, 0, 10 * Inch, 10 * Inch);
    }
    void AddTrack(TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
    {
        TTrack T;
        T.Layer = Layer;
        T.X1 = X1;
        T.Y1 = Y1;
        T.X2 = X2;
        T.Y2 = Y2;
        T.Width = 10 * Mil;
        ASSERT_TRUE(InsertTrack(NewTrack(T)));
    }
    TVia* AddVia(TCoord X, TCoord Y)
    {
        TVia V;
        V.X = X;
        V.Y = Y;
        V.Diameter = 40 * Mil;
        V.Layer = MultiLayer;
        TVia* R = NewVia(V);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one. In AddTrack the ASSERT leaves only AddTrack,
        // and the calling test goes on.
        EXPECT_TRUE(InsertVia(R));
        return R;
    }
    FakeServices Services;
};

TEST_F(DensityMapTest, LinesCountEveryCellTheyCross)
{
    EmptyMap();
    // The far end lies one unit inside cell 4, so the run covers cells 0 to 4 and stops short of
    // cell 5.
    AddDensityLine(Cell / 2, Cell / 2, 4 * Cell + 1, Cell / 2, 1);
    for (int I = 0; I <= 4; ++I)
        EXPECT_EQ(DensityAt(I, 0), 1) << "a straight run counts both ends, cell " << I;
    EXPECT_EQ(DensityAt(5, 0), 0);
    AddDensityLine(0, 2 * Cell, 3 * Cell, 5 * Cell, 1);
    EXPECT_EQ(DensityAt(0, 2), 1);
    EXPECT_EQ(DensityAt(2, 4), 1);
    EXPECT_EQ(DensityAt(3, 5), 0) << "a slanted line leaves its far end cell";
    // Off the map: lines are clamped to the border, points are skipped.
    AddDensityLine(-5 * Inch, 9 * Cell, -4 * Inch, 9 * Cell, 1);
    // Both ends have a negative X, so clamping shrinks the line into column 0, where row 9 counts
    // it once.
    EXPECT_EQ(DensityAt(0, 9), 1);
    AddDensityPoint(-Cell, 0, 3);
    AddDensityPoint(300 * Cell, 0, 3);
    // The 1 is left from the first line; a point of weight 3 pulled in to the border would have
    // raised it.
    EXPECT_EQ(DensityAt(0, 0), 1);
    EXPECT_EQ(DensityAt(DensityLastCell, 0), 0);
}

TEST_F(DensityMapTest, CountsSaturateAtFifteen)
{
    EmptyMap();
    for (int K = 0; K < 17; ++K)
        AddDensityLine(0, 7 * Cell, 10 * Cell, 7 * Cell, 1);
    EXPECT_EQ(DensityAt(3, 7), 15);
    // The limit must hold for one large addition as well as for the seventeen single ones above.
    AddDensity(3, 8, 40);
    EXPECT_EQ(DensityAt(3, 8), 15);
}

TEST_F(DensityMapTest, ANarrowFillAddsTwoAlongOneColumn)
{
    EmptyMap();
    // The fill spans 155 to 170 mil, wholly inside column 3 (150 to 200 mil), and each of its rows
    // gets 2 although the weight passed is 1.
    AddDensityRect(3 * Cell + 5 * Mil, 2 * Cell, 3 * Cell + 20 * Mil, 4 * Cell, 1);
    for (int J = 2; J <= 4; ++J)
        EXPECT_EQ(DensityAt(3, J), 2);
    EXPECT_EQ(DensityAt(4, 3), 0);
    EXPECT_EQ(DensityAt(2, 3), 0);
}

TEST_F(DensityMapTest, CellSizeFollowsTheBoardWithAFiftyMilFloor)
{
    const std::pair<TCoord, TCoord> Rows[] = { { 20 * Inch, 80 * Mil }, { 5 * Inch, 50 * Mil } };
    // The wide row comes first and its 20-inch track stays on the board for the second. A size of
    // 50 mil there shows that the cell follows the extents set here, not the copper. Twenty inches
    // in 80-mil cells is 250 cells; 5 inches over 250 would be 20 mil, so the floor applies.
    for (auto [Width, Size] : Rows) {
        SetBoardExtents(0, 0, Width, Inch);
        AddTrack(1, 0, 0, Width, 0);
        AddTrack(1, 0, Inch, 10 * Mil, Inch);
        ASSERT_TRUE(BuildFullDensityMap());
        EXPECT_EQ(Density.CellSize, Size) << Width;
        EXPECT_EQ(Services.ProgressTitles.back(), "Building Density Map");
    }
}

TEST_F(DensityMapTest, ViasWeighByTheirSpan)
{
    AddTrack(1, 0, 0, 5 * Inch, 0);
    AddTrack(16, 0, 5 * Inch, 5 * Inch, 5 * Inch);
    AddVia(Inch, Inch);
    TVia* Blind = AddVia(2 * Inch, 2 * Inch);
    SetViaLayerPairFromLayers(Blind, 1, 2);
    SetBoardExtents(0, 0, 5 * Inch, 5 * Inch);
    ASSERT_TRUE(BuildFullDensityMap());
    EXPECT_EQ(Density.MultiWeight, 4);
    EXPECT_EQ(Density.Ramp[0], MakeRgb(0, 255, 0));
    EXPECT_EQ(Density.Ramp[8], MakeRgb(255, 0, 0));
    // The tracks run along Y 0 and Y 5 inches, away from both vias, so these cells hold only what
    // the vias added: the full MultiWeight for the through via, 1 for the one between layers 1 and
    // 2.
    EXPECT_EQ(DensityAt(DensityCellX(Inch), DensityCellY(Inch)), 4);
    EXPECT_EQ(DensityAt(DensityCellX(2 * Inch), DensityCellY(2 * Inch)), 1);
}

TEST_F(DensityMapTest, DisplayIsSmoothedAndClampedToTheRamp)
{
    EmptyMap();
    for (int I = 9; I <= 11; ++I)
        for (int J = 9; J <= 11; ++J)
            AddDensity(I, J, 15);
    AddDensity(0, 0, 12);
    AddDensity(20, 20, 9);
    PrepareDensityDisplay();
    EXPECT_EQ(DensityAt(10, 10), 8) << "a mean of 15 shows red";
    EXPECT_EQ(DensityAt(8, 8), 2) << "Round(15 / 9)";
    // Averaged over nine cells, 12 would show as 1; kept as it is, it is only cut to the ramp's
    // top, 8.
    EXPECT_EQ(DensityAt(0, 0), 8) << "border cells keep their counts";
    EXPECT_EQ(DensityAt(20, 20), 1);
}

TEST_F(DensityMapTest, AverageDensityOfARectangle)
{
    EXPECT_EQ(AverageDensity(0, 0, Inch, Inch), 0) << "no map";
    EmptyMap();
    AddDensity(4, 4, 6);
    AddDensity(5, 4, 3);
    EXPECT_EQ(AverageDensity(4 * Cell + 1, 4 * Cell + 2, 4 * Cell + 3, 4 * Cell + 4), 6) << "both ends in one cell";
    // The mean is 4.5 and the result 4, so this half is not rounded up.
    EXPECT_EQ(AverageDensity(5 * Cell, 4 * Cell, 4 * Cell, 4 * Cell), 4) << "Round(9 / 2), ends in any order";
    EXPECT_EQ(AverageDensity(-Inch, -Inch, 0, 0), 0);
}

TEST_F(DensityMapTest, ConnectionMapIsScaledToEight)
{
    TNet* Net = NewNet();
    ASSERT_TRUE(InsertNet(Net));
    TConnection* Conns[2] = {};
    for (int K = 0; K < 2; ++K) {
        TPad P;
        P.Layer = 1;
        P.X = Inch;
        P.Y = Inch + K * 2 * Cell;
        P.TopXSize = P.TopYSize = 10 * Mil;
        TPad Q = P;
        Q.X = 3 * Inch;
        TNode* N1 = NewNode();
        TNode* N2 = NewNode();
        N1->Pad = NewPad(P);
        N2->Pad = NewPad(Q);
        ASSERT_TRUE(InsertPad(N1->Pad));
        ASSERT_TRUE(InsertPad(N2->Pad));
        Conns[K] = NewConnection();
        Conns[K]->Node1 = N1;
        Conns[K]->Node2 = N2;
    }
    Conns[0]->Next = Conns[1];
    SetBoardRouteConnections(Conns[0]);
    ASSERT_TRUE(BuildConnectionDensity(10 * Mil));
    EXPECT_EQ(Density.CellSize, 50 * Mil);
    // The first connection runs level from X 1 to 3 inches, so this cell is halfway along it; the
    // second lies two cells higher.
    EXPECT_EQ(DensityAt(DensityCellX(2 * Inch), DensityCellY(Inch)), 8);
    // The board must let go of the list before its records are deleted, and each pad is unlinked
    // before it is freed, or the session's teardown would meet dangling pointers.
    SetBoardRouteConnections(nullptr);
    for (TConnection* C : Conns) {
        UnlinkPad(C->Node1->Pad);
        UnlinkPad(C->Node2->Pad);
        delete C->Node1->Pad;
        delete C->Node2->Pad;
        delete C->Node1;
        delete C->Node2;
        delete C;
    }
}

} // namespace
