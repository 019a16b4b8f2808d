// Move To Grid: the rounding of both candidates, the choice between them measured from the origin, the
// clamped grid, locked components, and what the undo group and the modified flag hold afterwards.
#include "tests/placement/placement_board.h"

#include "placement/component_grid.h"

#include "model/board.h"
#include "model/primitive_access.h"
#include "model/units.h"

#include <gtest/gtest.h>

namespace {

class ComponentGridTest : public PlacementBoard { };

TEST_F(ComponentGridTest, RoundsTowardZeroAndUpFromThere)
{
    SetComponentGrid(10);
    struct TRow {
        std::int32_t V, Down, Up;
    };
    for (const TRow& R : { TRow { 15, 10, 20 }, TRow { 20, 20, 20 }, TRow { -15, -10, 0 }, TRow { -19, -10, 0 },
             TRow { 0, 0, 0 }, TRow { 999'999'995, 999'999'990, 1'000'000'000 } }) {
        EXPECT_EQ(RoundDownToComponentGrid(R.V), R.Down) << R.V;
        EXPECT_EQ(RoundUpToComponentGrid(R.V), R.Up) << R.V;
    }
    // A real grid: the multiples are rounded to whole units.
    SetComponentGrid(2.5);
    EXPECT_EQ(RoundDownToComponentGrid(6), 5);
    EXPECT_EQ(RoundUpToComponentGrid(6), 8);
}

TEST_F(ComponentGridTest, SnapsToTheNearerPointFromTheOriginAndTiesGoToTheTruncatedOne)
{
    struct TRow {
        TCoord Origin, Ref, Snapped;
    };
    // A 10 mil grid (100,000 units) and the origin 30,000 units off it.
    const TCoord G = 10 * Mil;
    for (const TRow& R : { TRow { 0, 140'000, 100'000 }, TRow { 0, 160'000, 200'000 }, TRow { 0, 150'000, 100'000 },
             TRow { 30'000, 140'000, 130'000 }, TRow { 30'000, 190'000, 230'000 },
             // 15 and 19 grid tenths left of the origin both snap one step left of it.
             TRow { 1'000'000, 1'000'000 - 150'000, 1'000'000 - G },
             TRow { 1'000'000, 1'000'000 - 190'000, 1'000'000 - G } }) {
        SetBoardOrigin(R.Origin, R.Origin);
        TComponent* C = AddBlock("U1", R.Ref, R.Ref, 300'000, 300'000);
        SetComponentGrid(G);
        MoveComponentsToGrid();
        EXPECT_EQ(C->RefX, R.Snapped) << R.Origin << " " << R.Ref;
        EXPECT_EQ(C->RefY, R.Snapped) << R.Origin << " " << R.Ref;
        LockComponent(C);
    }
}

TEST_F(ComponentGridTest, ClampsTheGridBeforeSnapping)
{
    struct TRow {
        double GridMil, StoredMil;
    };
    for (const TRow& R : { TRow { 2'000, 1'000 }, TRow { 1, 5 }, TRow { 0, 5 }, TRow { 25, 25 } }) {
        SetComponentGrid(MilToUnitsExact(R.GridMil));
        MoveComponentsToGrid();
        EXPECT_DOUBLE_EQ(GetComponentGrid(), MilToUnitsExact(R.StoredMil)) << R.GridMil;
    }
    // 1,000 mil, not 2,000: a part 600 mil off the origin goes to 1,000 mil.
    SetComponentGrid(MilToUnitsExact(2'000));
    TComponent* C = AddBlock("U1", 600 * Mil, 400 * Mil, 100 * Mil, 100 * Mil);
    MoveComponentsToGrid();
    EXPECT_EQ(C->RefX, 1'000 * Mil);
    EXPECT_EQ(C->RefY, 0);
}

TEST_F(ComponentGridTest, MovesUnlockedPartsInOneUndoGroupAndLeavesLockedOnes)
{
    SetComponentGrid(10 * Mil);
    TComponent* Free = AddBlock("U1", 1'234'567, 2'345'678, 300'000, 200'000);
    TComponent* Locked = AddBlock("U2", 3'456'789, 4'567'891, 300'000, 200'000);
    LockComponent(Locked);
    const TCoord PadDX = Free->PadList->X - Free->RefX;
    ClearBoardModified();
    MoveComponentsToGrid();
    EXPECT_EQ(LastGroupName(), "Move Comps to Grid");
    EXPECT_EQ(LastGroupChanges(), 1u);
    EXPECT_EQ(Free->RefX, 1'200'000);
    EXPECT_EQ(Free->RefY, 2'300'000);
    EXPECT_EQ(Free->PadList->X - Free->RefX, PadDX);
    EXPECT_EQ(Locked->RefX, 3'456'789);
    EXPECT_EQ(Locked->RefY, 4'567'891);
    EXPECT_TRUE(IsBoardModified());
}

TEST_F(ComponentGridTest, PartsAlreadyOnTheGridRecordNothingButMarkTheBoard)
{
    SetComponentGrid(10 * Mil);
    AddBlock("U1", 1'200'000, 2'300'000, 300'000, 200'000);
    ClearBoardModified();
    MoveComponentsToGrid();
    EXPECT_EQ(LastGroupChanges(), 0u);
    EXPECT_TRUE(IsBoardModified());
    // Only locked parts: nothing marks the board.
    LockComponent(GetBoardComponentList());
    ClearBoardModified();
    MoveComponentsToGrid();
    EXPECT_FALSE(IsBoardModified());
}

} // namespace
