// The spot search: the grid snaps, the free test that lets boxes touch, both phases of the free-spot
// search and the search beside a big component, the two targets, and an occupied list past a
// thousand rectangles.
#include "tests/placement/placement_board.h"

#include "placement/spot_search.h"

#include "model/board.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SpotSearchTest : public PlacementBoard {
protected:
    void SetUp() override
    {
        PlacementBoard::SetUp();
        GetPlacementSetup()->PlacementGrid = 10 * Mil;
        S.Window = { 0, 0, 10'000 * Mil, 10'000 * Mil };
    }
    static TBoxOffsets Square(TCoord HalfMil)
    {
        return { -HalfMil * Mil, -HalfMil * Mil, HalfMil * Mil, HalfMil * Mil };
    }
    // A locked part of Pads pads on the preplaced list, the pads in a row along its middle.
    TComponent* Preplaced(TCoord XMil, TCoord YMil, int Pads, TNet* Net = nullptr)
    {
        std::vector<std::pair<TCoord, TCoord>> Offsets;
        for (int I = 0; I < Pads; ++I)
            Offsets.push_back({ (I - Pads / 2) * 100 * Mil, 0 });
        return Chain(
            S.PreplacedList, AddPart("P" + std::to_string(Pads), XMil * Mil, YMil * Mil, Offsets, 100 * Mil, Net));
    }
    // Takes C off the board onto one of the search's chains.
    TComponent* Chain(std::deque<TComponent*>& List, TComponent* C)
    {
        UnlinkComponent(C);
        List.push_front(C);
        Kept.push_back(C);
        return C;
    }
    // A part of Pads pads in a row along X, the first of them on Net.
    TComponent* Row(const std::string& Designator, TCoord XMil, TCoord YMil, int Pads, TNet* Net)
    {
        std::vector<std::pair<TCoord, TCoord>> Offsets;
        for (int I = 0; I < Pads; ++I)
            Offsets.push_back({ 0, I * 100 * Mil });
        TComponent* C = AddPart(Designator, XMil * Mil, YMil * Mil, Offsets);
        // The pads were pushed at the head: the first of the list is the last made, at the top.
        static_cast<TPad*>(C->PadList)->Net = Net;
        static_cast<TPad*>(C->PadList)->Y = YMil * Mil;
        return C;
    }
    void TearDown() override
    {
        // The chains of the search are the test's own: give the parts back to the board to be freed.
        for (TComponent* C : Kept)
            InsertComponent(C);
        PlacementBoard::TearDown();
    }
    TSpotSearch S;
    std::vector<TComponent*> Kept;
};

TEST_F(SpotSearchTest, SnapsUpOneCellPastTheUpperHalf)
{
    struct TRow {
        TCoord V, Up, Snap, Nearer;
    };
    for (const TRow& R : { TRow { 140'000, 200'000, 100'000, 100'000 }, TRow { 160'000, 300'000, 200'000, 200'000 },
             TRow { 200'000, 200'000, 200'000, 200'000 }, TRow { 150'000, 300'000, 200'000, 200'000 } }) {
        EXPECT_EQ(SnapUpToPlacementGrid(R.V), R.Up) << R.V;
        EXPECT_EQ(SnapToPlacementGrid(R.V), R.Snap) << R.V;
        EXPECT_EQ(SnapNearerToPlacementGrid(R.V), R.Nearer) << R.V;
    }
}

TEST_F(SpotSearchTest, ABoxMayTouchButNotCutIntoOccupiedRectanglesAndMustStayInTheWindow)
{
    S.AddOccupied(0, 0, 100, 100);
    S.AddOccupied(200, 0, 300, 100);
    EXPECT_TRUE(S.IsSpotFree(100, 0, 200, 100)); // exactly the gap
    EXPECT_FALSE(S.IsSpotFree(99, 0, 199, 100));
    EXPECT_FALSE(S.IsSpotFree(-1, 200, 50, 300));
    EXPECT_TRUE(S.IsSpotClear(-1, 200, 50, 300));
}

TEST_F(SpotSearchTest, PhaseBTakesTheBestSpotAroundTheOccupiedRectangles)
{
    TCoord X = 7, Y = 7;
    EXPECT_FALSE(S.FindFreeSpot(X, Y, 0, 0, Square(50), false));
    EXPECT_EQ(X, 7);
    S.AddOccupied(1'000 * Mil, 1'000 * Mil, 2'000 * Mil, 2'000 * Mil);
    // Right of it with the tops level beats every slide position, which scores three times its distance.
    ASSERT_TRUE(S.FindFreeSpot(X, Y, 3'000 * Mil, 1'500 * Mil, Square(50), false));
    EXPECT_EQ(X, 2'050 * Mil);
    EXPECT_EQ(Y, 1'950 * Mil);
    // A target left of it: the left side.
    ASSERT_TRUE(S.FindFreeSpot(X, Y, 0, 1'950 * Mil, Square(50), false));
    EXPECT_EQ(X, 950 * Mil);
    EXPECT_EQ(Y, 1'950 * Mil);
}

TEST_F(SpotSearchTest, PhaseAPlacesBesideLockedBigPartsUnlessSkipped)
{
    S.AddOccupied(0, 0, 0, 0);
    Preplaced(5'000, 5'000, 4); // small: not a candidate
    TComponent* Big = Preplaced(3'000, 3'000, 8);
    TCoord X = 0, Y = 0;
    ASSERT_TRUE(S.FindFreeSpot(X, Y, 9'000 * Mil, 3'000 * Mil, Square(50), false));
    EXPECT_EQ(X, SnapUpToPlacementGrid(Big->X2 + 50 * Mil));
    EXPECT_EQ(Y, 3'000 * Mil);
    // Skipped: only the corner rectangle at the origin is there to place beside.
    ASSERT_TRUE(S.FindFreeSpot(X, Y, 9'000 * Mil, 3'000 * Mil, Square(50), true));
    EXPECT_LT(X, 200 * Mil);
    EXPECT_LT(Y, 200 * Mil);
}

TEST_F(SpotSearchTest, ConnectionTargetAveragesThePadsOfFixedAndPlacedBigPartsOncePerEntry)
{
    TNet* A = AddNamedNet("A");
    TNet* Power = AddNamedNet("VCC");
    S.PowerNet1 = Power;
    Preplaced(1'000, 1'000, 1, A);
    TComponent* Comp = Chain(S.MainList, AddPart("U1", 0, 0, { { 0, 0 }, { 100 * Mil, 0 }, { 200 * Mil, 0 } }));
    static_cast<TPad*>(Comp->PadList->Next)->Net = Power;
    Comp->PadList->Net = static_cast<TPad*>(Comp->PadList->Next->Next)->Net = A;
    // Big and placed: counted; big and not placed, or placed and small: not.
    TComponent* Placed = Chain(S.MainList, Row("U2", 3'000, 1'000, 8, A));
    SelectPrimitive(Placed);
    Chain(S.MainList, Row("U3", 9'000, 9'000, 8, A));
    SelectPrimitive(Chain(S.MainList, Row("U4", 9'000, 9'000, 2, A)));
    TCoord TX = 1, TY = 1;
    S.ConnectionTarget(Comp, TX, TY);
    EXPECT_EQ(TX, 2'000 * Mil);
    EXPECT_EQ(TY, 1'000 * Mil);
    // Nothing on a local net: the target stays.
    Comp->PadList->Net = static_cast<TPad*>(Comp->PadList->Next->Next)->Net = Power;
    TX = TY = 1;
    S.ConnectionTarget(Comp, TX, TY);
    EXPECT_EQ(TX, 1);
    EXPECT_EQ(TY, 1);
}

TEST_F(SpotSearchTest, PadAverageTargetWeighsEachLaterPadAsMuchAsTheEarlierOnes)
{
    TNet* N1 = AddNamedNet("N1");
    TNet* N2 = AddNamedNet("N2");
    TComponent* Big = AddPart("U1", 0, 0, { { 1'000 * Mil, 0 }, { 2'000 * Mil, 0 }, { 3'000 * Mil, 0 } });
    TComponent* Small = AddPart("R1", 0, 0, { { 0, 0 }, { 100 * Mil, 0 } });
    TPad* BigPads[3]
        = { Big->PadList, static_cast<TPad*>(Big->PadList->Next), static_cast<TPad*>(Big->PadList->Next->Next) };
    // The pads were pushed at the head: the list runs 3,000, 2,000, 1,000 mil.
    BigPads[0]->Net = BigPads[2]->Net = N1, BigPads[1]->Net = N2;
    Small->PadList->Net = N1, static_cast<TPad*>(Small->PadList->Next)->Net = N2;
    for (TPad* P : { BigPads[0], BigPads[1], BigPads[2], Small->PadList, static_cast<TPad*>(Small->PadList->Next) }) {
        TNode* Node = AddNodeToList(P->Net->NodeList);
        Node->Component = static_cast<TComponent*>(P->Component), Node->Pad = P;
    }
    // N1 twice (two of Big's nodes), N2 once: 3,000 twice, 2,000, then 1,000 twice.
    TCoord TX = NoTarget, TY = NoTarget;
    S.PadAverageTarget(Big, Small, TX, TY);
    EXPECT_EQ(TX, 1'375 * Mil);
    EXPECT_EQ(TY, 0);
}

TEST_F(SpotSearchTest, BesideABigPartTheSpotNearestTheCentreLineWins)
{
    S.AddOccupied(4'800 * Mil, 0, 5'200 * Mil, 400 * Mil);
    S.Window = { 0, 0, 10'000 * Mil, 1'000 * Mil };
    TCoord X = 0, Y = 0;
    ASSERT_TRUE(S.FindSpotBesideBig(X, Y, 6'000 * Mil, 0, Square(50)));
    EXPECT_EQ(X, 5'000 * Mil);
    EXPECT_EQ(Y, 450 * Mil);
    // A window too low for the centre line: the first offset that clears the big part, on the side of
    // the target.
    S.Window = { 0, 0, 10'000 * Mil, 300 * Mil };
    ASSERT_TRUE(S.FindSpotBesideBig(X, Y, 6'000 * Mil, 100 * Mil, Square(50)));
    EXPECT_EQ(X, 5'250 * Mil);
    EXPECT_EQ(Y, 100 * Mil);
}

TEST_F(SpotSearchTest, RectanglesPastTheThousandthStillBlock)
{
    for (int I = 0; I < 1'500; ++I)
        S.AddOccupied(9'000 * Mil + I, 9'000 * Mil, 9'000 * Mil + I + 1, 9'000 * Mil + 1);
    S.AddOccupied(0, 0, 100 * Mil, 100 * Mil);
    EXPECT_FALSE(S.IsSpotFree(10 * Mil, 10 * Mil, 20 * Mil, 20 * Mil));
}

} // namespace
