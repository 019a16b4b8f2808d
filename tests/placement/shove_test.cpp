// Shove: one wave per depth step, the sides and locks that never move, the random side of equal
// centres, the slide along a blocked spot and the board's edge, and one undo group per shove.
#include "tests/placement/placement_board.h"

#include "placement/shove.h"

#include "model/board.h"
#include "model/edit_transform.h"
#include "model/primitive_access.h"
#include "model/undo_journal.h"
#include "services/services.h"

#include <gtest/gtest.h>

namespace {

constexpr TCoord Side = 300 * Mil;

class ShoveTest : public PlacementBoard {
protected:
    void SetUp() override
    {
        PlacementBoard::SetUp();
        SetBoardExtents(0, 0, 10'000 * Mil, 10'000 * Mil);
    }
    TComponent* Part(const std::string& Designator, TCoord XMil, TCoord YMil)
    {
        return AddBlock(Designator, XMil * Mil, YMil * Mil, Side, Side);
    }
    void Shove(TComponent* From, int Depth, double RandomValue = 0.7)
    {
        auto Random = [RandomValue] { return RandomValue; };
        ShoveComponentRecorded(From, Depth, Random);
    }
};

TEST_F(ShoveTest, APartThatOverlapsNothingLeavesTheGroupEmpty)
{
    TComponent* A = Part("U1", 5'000, 5'000);
    Part("U2", 5'400, 5'000);
    ClearBoardModified();
    Shove(A, 2);
    EXPECT_EQ(LastGroupName(), "Shove U1");
    EXPECT_EQ(LastGroupChanges(), 0u);
    EXPECT_FALSE(IsBoardModified());
}

TEST_F(ShoveTest, EachDepthStepPushesOneMoreWave)
{
    struct TRow {
        int Depth;
        TCoord BX, CX; // mil
    };
    // B overlaps A by 100 mil and goes 320 mil from A's centre (both halves with their clearance);
    // C touches B and is reached only by the second wave.
    for (const TRow& R : { TRow { 1, 5'320, 5'500 }, TRow { 2, 5'320, 5'640 }, TRow { 5, 5'320, 5'640 } }) {
        TComponent* A = Part("U1", 5'000, 5'000);
        TComponent* B = Part("U2", 5'200, 5'000);
        TComponent* C = Part("U3", 5'500, 5'000);
        Shove(A, R.Depth);
        EXPECT_EQ(A->RefX, 5'000 * Mil);
        EXPECT_EQ(B->RefX, R.BX * Mil) << R.Depth;
        EXPECT_EQ(C->RefX, R.CX * Mil) << R.Depth;
        EXPECT_EQ(B->RefY, 5'000 * Mil);
        EXPECT_EQ(C->RefY, 5'000 * Mil);
        EXPECT_EQ(LastGroupChanges(), R.CX == 5'500 ? 1u : 2u);
        EXPECT_TRUE(IsBoardModified());
        for (TComponent* P : { A, B, C })
            LockComponent(P), MoveComponentTo(P, 0, 0), UpdateComponentExtents(P);
        SetBoardExtents(0, 0, 10'000 * Mil, 10'000 * Mil);
    }
}

TEST_F(ShoveTest, LockedPartsAndTheOtherSideBlockButAreNeverPushed)
{
    TComponent* A = Part("U1", 5'000, 5'000);
    TComponent* B = Part("U2", 5'200, 5'000);
    // A locked part right of A on the bottom side takes the spot B would go to; a locked part
    // overlapping A on A's side and an unlocked one under it stay where they are.
    TComponent* Blocker = Part("U3", 5'320, 5'000);
    SetComponentLayer(Blocker, BottomLayer);
    LockComponent(Blocker);
    TComponent* Locked = Part("U4", 4'900, 4'900);
    LockComponent(Locked);
    TComponent* Under = Part("U5", 4'800, 5'000);
    SetComponentLayer(Under, BottomLayer);
    Shove(A, 2);
    // Right and its slides are blocked; above (the random side) is free.
    EXPECT_EQ(B->RefX, 5'200 * Mil);
    EXPECT_EQ(B->RefY, 5'320 * Mil);
    for (const auto& [P, X, Y] : { std::tuple { Blocker, 5'320, 5'000 }, std::tuple { Locked, 4'900, 4'900 },
             std::tuple { Under, 4'800, 5'000 } }) {
        EXPECT_EQ(P->RefX, X * Mil) << GetComponentDesignator(P);
        EXPECT_EQ(P->RefY, Y * Mil) << GetComponentDesignator(P);
    }
}

TEST_F(ShoveTest, PartsWithOneCentreGoToTheRandomSide)
{
    struct TRow {
        double Random;
        TCoord X;
    };
    for (const TRow& R : { TRow { 0.7, 5'320 }, TRow { 0.5, 5'320 }, TRow { 0.2, 4'680 } }) {
        TComponent* A = Part("U1", 5'000, 5'000);
        TComponent* B = Part("U2", 5'000, 5'000);
        Shove(A, 1, R.Random);
        EXPECT_EQ(B->RefX, R.X * Mil) << R.Random;
        EXPECT_EQ(B->RefY, 5'000 * Mil);
        for (TComponent* P : { A, B })
            LockComponent(P), MoveComponentTo(P, 0, 0), UpdateComponentExtents(P);
    }
}

TEST_F(ShoveTest, ABlockedPushSlidesAcrossAndStaysPutWhenEverySpotIsBlocked)
{
    // A thin keep-out strip where B would go: nine grid steps down clear it.
    TComponent* A = Part("U1", 9'500, 5'000);
    TComponent* B = Part("U2", 9'700, 5'000);
    AddBoardFill(KeepOutLayer, 9'600 * Mil, 4'990 * Mil, 10'000 * Mil, 5'010 * Mil);
    Shove(A, 1);
    EXPECT_EQ(B->RefX, 9'820 * Mil);
    EXPECT_EQ(B->RefY, 4'820 * Mil);

    // Extents that leave no room on either side: B stays, within the board, and nothing is recorded.
    TComponent* C = Part("U3", 5'000, 5'000);
    TComponent* D = Part("U4", 5'200, 5'000);
    SetBoardExtents(4'700 * Mil, 4'800 * Mil, 5'400 * Mil, 5'200 * Mil);
    Shove(C, 3);
    EXPECT_EQ(D->RefX, 5'200 * Mil);
    EXPECT_EQ(D->RefY, 5'000 * Mil);
    EXPECT_EQ(LastGroupChanges(), 0u);
}

TEST_F(ShoveTest, AnAbortStopsAfterTheCurrentPushAndIsCleared)
{
    TComponent* A = Part("U1", 5'000, 5'000);
    TComponent* B = Part("U2", 5'200, 5'000);
    TComponent* C = Part("U3", 4'800, 5'000);
    AbortRequested = true;
    Shove(A, 2);
    EXPECT_FALSE(AbortRequested);
    EXPECT_EQ(B->RefX, 5'200 * Mil);
    EXPECT_EQ(C->RefX, 4'800 * Mil);
}

} // namespace
