// Global grouping: the group size limit, the tight-group threshold, smalls hung on bigs, and the layout
// kept inside the board's coordinate range.
#include "placement/global_grouping.h"

#include "model/undo_journal.h"
#include "placement/component_classes.h"
#include "tests/placement/placement_fixture.h"

#include <gtest/gtest.h>

namespace {

using GlobalGroupingTest = PlacementTest;

// The limit depends on how many parts are on the board, and the two-pad boxes stand for the
// capacitors that are not counted.
TEST_F(GlobalGroupingTest, GroupSizeLimitComesFromTheNonCapacitorCount)
{
    struct TCase {
        int Parts, Caps, Expected;
    };
    const TCase Cases[] = { { 15, 5, 3 }, { 200, 0, 8 }, { 56, 0, 4 } };
    for (const TCase& C : Cases) {
        // Each case needs an empty board, or the parts of the case before would be counted too.
        // The new board goes into the fixture's own pointer.
        DisposeBoard(Board);
        Board = NewBoard();
        for (int I = 0; I < C.Parts; ++I)
            Box("U" + std::to_string(I), 0, 0, 300, 300, 3);
        for (int I = 0; I < C.Caps; ++I)
            Box("C" + std::to_string(I), 0, 0, 100, 50, 2);
        EXPECT_EQ(ComputeMaxGroupSize(), C.Expected) << C.Parts << " + " << C.Caps;
    }
}

TEST_F(GlobalGroupingTest, BigPartsJoinOnlyWhenTheyShareMoreNetsThanTheThreshold)
{
    // The seed has 8 signal pads. A neighbour with 4 signal pads (threshold 3) joins on 4 shared nets; one
    // with 5 (threshold 4) does not on 4.
    TComponent* Seed = Box("U1", 1'000, 1'000, 800, 300, 10);
    TComponent* Four = Box("U2", 3'000, 1'000, 800, 300, 8);
    TComponent* Three = Box("U3", 5'000, 1'000, 800, 300, 8);
    for (int I = 1; I <= 4; ++I)
        Wire("A" + std::to_string(I), { { Seed, I }, { Four, I } });
    for (int I = 1; I <= 3; ++I)
        Wire("B" + std::to_string(I), { { Seed, 4 + I }, { Three, I } });
    Wire("B4", { { Seed, 8 }, { Three, 4 } });
    // A net with one node shares nothing, but it gives U3 a fifth signal pad and so raises its
    // threshold from 3 to 4. Its four shared nets, B1 to B4, are then no longer enough.
    Wire("B5", { { Three, 5 } });
    // The caller opens the undo group before GroupComponents, as every test here that calls it
    // does.
    BeginUndoGroup("Autoplace");

    GroupComponents();

    EXPECT_NE(Seed->PlacerGroup, 0);
    EXPECT_EQ(Four->PlacerGroup, Seed->PlacerGroup);
    EXPECT_NE(Three->PlacerGroup, Seed->PlacerGroup);
}

// Each of the 25 small parts has one net to the big one, so all qualify and only the limit keeps
// five out. R25 to R6 come first in the list and join; R5 to R1 are left at group 0.
TEST_F(GlobalGroupingTest, ABigPartTakesAtMostTwentySmallsAndSquarePartsNeverTurn)
{
    TComponent* Big = Box("U1", 1'000, 1'000, 300, 800, 30);
    std::vector<TComponent*> Smalls;
    for (int I = 1; I <= 25; ++I) {
        TComponent* S = Box("R" + std::to_string(I), 3'000 + 200 * I, 3'000, 100, 100, 3);
        Wire("N" + std::to_string(I), { { Big, I }, { S, 1 } });
        Smalls.push_back(S);
    }
    BeginUndoGroup("Autoplace");

    GroupComponents();

    int Joined = 0;
    for (TComponent* S : Smalls) {
        Joined += S->PlacerGroup == Big->PlacerGroup;
        EXPECT_EQ(S->X2 - S->X1, M(100));
    }
    EXPECT_EQ(Joined, MaxHungSmalls);
    // Board order runs newest first: the first twenty in it are the last twenty made.
    EXPECT_EQ(Smalls.front()->PlacerGroup, 0);
    EXPECT_EQ(Smalls.back()->PlacerGroup, Big->PlacerGroup);
}

// FAR sits close to the right limit, so a layout placed to the right of it would run off the
// board.
TEST_F(GlobalGroupingTest, GroupsLaidOutRightOfABoardAtTheLimitStayOnTheBoard)
{
    TComponent* Far = Box("FAR", 99'000, 1'000, 200, 200, 3);
    TComponent* Big = Box("U1", 1'000, 1'000, 300, 800, 8);
    TComponent* Small = Box("R1", 2'000, 2'000, 100, 60, 3);
    Wire("N1", { { Big, 1 }, { Small, 1 } });
    Wire("N2", { { Big, 2 }, { Small, 2 } });
    BeginUndoGroup("Autoplace");

    GroupComponents();

    ASSERT_NE(Big->PlacerGroup, 0);
    for (TComponent* C : { Far, Big, Small }) {
        EXPECT_GE(C->X1, 0);
        EXPECT_LE(C->X2, BoardLimit);
        EXPECT_LE(C->Y2, BoardLimit);
    }
    // Without this check the test would also pass if U1 had just stayed at 1,000; it must have
    // moved to the far right, at most 1,000 left of FAR.
    EXPECT_GT(Big->X1, Far->X1 - M(1'000));
}

} // namespace
