// The polygon outline entry driven by the clicks and keys a person gives on the board window: runs
// along one axis merging into one vertex, closing by a click at the start or by a right click,
// Backspace, the corner modes and the edge arc of the arc-corner mode.
#include "tests/edit/place_fixture.h"

#include "edit/polygon_outline.h"
#include "model/connection_ends.h"
#include "model/factory.h"

#include <utility>

namespace {

class PolygonOutlineTest : public PlaceTest {
protected:
    void SetUp() override
    {
        PlaceTest::SetUp();
        CurrentBoard->RouterSetup->TrackWidth = 10 * Mil;
        SessionSettings->PlaceTrackMode = tm_Orthogonal;
    }
    void TearDown() override
    {
        for (TArc*& A : Arcs)
            if (A)
                FreeArc(A), A = nullptr;
        PlaceTest::TearDown();
    }
    // The input is queued first; the entry then reads it as the pick loop would.
    bool Enter() { return EnterPolygonOutline(Vertices, Arcs, Count); }
    std::vector<std::pair<TCoord, TCoord>> Points() const
    {
        std::vector<std::pair<TCoord, TCoord>> P;
        for (int I = 1; I <= Count; ++I)
            P.emplace_back(Vertices[static_cast<std::size_t>(I)].X, Vertices[static_cast<std::size_t>(I)].Y);
        return P;
    }
    TOutlineVertices Vertices {};
    TOutlineArcs Arcs {};
    std::int16_t Count = -1;
};

using TPoints = std::vector<std::pair<TCoord, TCoord>>;

TEST_F(PolygonOutlineTest, ARightClickClosesTheOutlineBackToItsStart)
{
    Click(10'000'000, 10'000'000);
    Click(20'000'000, 10'000'000);
    Click(20'000'000, 20'000'000);
    Click(10'000'000, 20'000'000);
    RightClick();
    ASSERT_TRUE(Enter());
    EXPECT_EQ(Points(),
        (TPoints { { 10'000'000, 10'000'000 }, { 20'000'000, 10'000'000 }, { 20'000'000, 20'000'000 },
            { 10'000'000, 20'000'000 }, { 10'000'000, 10'000'000 } }));
    for (int I = 1; I <= Count; ++I)
        EXPECT_EQ(Arcs[static_cast<std::size_t>(I)], nullptr);
    // The mode in force before the entry is back.
    EXPECT_EQ(SessionSettings->PlaceTrackMode, tm_Orthogonal);
    EXPECT_EQ(CurrentBoard->PolygonSetup->Layer, TopLayer);
}

TEST_F(PolygonOutlineTest, ClicksAlongOneLineMakeOneEdgeAndAClickAtTheStartEndsTheEntry)
{
    Click(10'000'000, 10'000'000);
    Click(15'000'000, 10'000'000);
    Click(20'000'000, 10'000'000);
    Click(25'000'000, 10'000'000);
    Click(25'000'000, 20'000'000);
    Click(10'000'000, 20'000'000);
    Click(10'000'000, 10'000'000); // back at the start: no right click needed
    ASSERT_TRUE(Enter());
    EXPECT_EQ(Points(),
        (TPoints { { 10'000'000, 10'000'000 }, { 25'000'000, 10'000'000 }, { 25'000'000, 20'000'000 },
            { 10'000'000, 20'000'000 }, { 10'000'000, 10'000'000 } }));
}

TEST_F(PolygonOutlineTest, BackspaceTakesTheLastVertexBackAndLeavesTheStartAlone)
{
    Click(10'000'000, 10'000'000);
    Key(VK_BACK); // right after the start: nothing to take back
    Click(20'000'000, 10'000'000);
    Click(20'000'000, 30'000'000);
    Key(VK_BACK); // the vertex at (20, 30) goes
    Click(20'000'000, 20'000'000);
    Click(10'000'000, 20'000'000);
    RightClick();
    ASSERT_TRUE(Enter());
    EXPECT_EQ(Points(),
        (TPoints { { 10'000'000, 10'000'000 }, { 20'000'000, 10'000'000 }, { 20'000'000, 20'000'000 },
            { 10'000'000, 20'000'000 }, { 10'000'000, 10'000'000 } }));
}

TEST_F(PolygonOutlineTest, TheArcCornerModeAddsAnEdgeArcAndItsFarEnd)
{
    Click(10'000'000, 10'000'000);
    // Diagonal, then Space: the arc-corner mode.
    Key(VK_SPACE);
    MoveTo(19'000'000, 15'000'000);
    Click(20'000'000, 15'000'000); // a diagonal leg: its corner is (15, 15)
    Key(VK_SPACE); // back to the direct mode
    Click(10'000'000, 15'000'000);
    RightClick();
    ASSERT_TRUE(Enter());
    ASSERT_EQ(Points(),
        (TPoints { { 10'000'000, 10'000'000 }, { 15'000'000, 15'000'000 }, { 10'000'000, 15'000'000 },
            { 10'000'000, 10'000'000 } }));
    TArc* Edge = Arcs[1];
    ASSERT_NE(Edge, nullptr);
    EXPECT_EQ(Edge->CenterX, 15'000'000);
    EXPECT_EQ(Edge->CenterY, 10'000'000);
    EXPECT_EQ(Edge->Radius, 5'000'000);
    EXPECT_EQ(Edge->Width, 10 * Mil);
    EXPECT_EQ(Edge->Layer, TopLayer);
    EXPECT_EQ(Arcs[2], nullptr);
    EXPECT_EQ(Arcs[3], nullptr);
    // The arc is the outline's, not the board's.
    EXPECT_EQ(GetBoardArcList(TopLayer), nullptr);
}

TEST_F(PolygonOutlineTest, CancelledOrTooSmallOutlinesAnswerFalseWithNothingHeld)
{
    RightClick(); // before the first vertex
    EXPECT_FALSE(Enter());
    EXPECT_EQ(Count, 0);

    Click(10'000'000, 10'000'000);
    Key(VK_SPACE);
    Click(20'000'000, 15'000'000); // an edge arc
    Key(VK_BACK); // taken back with its vertex
    RightClick();
    EXPECT_FALSE(Enter());
    EXPECT_EQ(Count, 0);
    for (TArc* A : Arcs)
        EXPECT_EQ(A, nullptr);
    EXPECT_EQ(SessionSettings->PlaceTrackMode, tm_Orthogonal);
}

TEST(OutlineVertices, RunsAlongOneAxisMergeAndTheTableStopsAt500)
{
    TOutlineVertices V {};
    TOutlineArcs A {};
    std::int16_t Count = 0;
    BeginOutline(V, A, Count);
    AddOutlineVertex(0, 0);
    AddOutlineVertex(10, 0);
    AddOutlineVertex(20, 0); // continues the horizontal run
    AddOutlineVertex(20, 5);
    AddOutlineVertex(20, 9); // continues the vertical run
    AddOutlineVertex(3, 9);
    ASSERT_EQ(Count, 4);
    EXPECT_EQ(V[2].X, 20);
    EXPECT_EQ(V[3].Y, 9);
    EXPECT_EQ(V[4].X, 3);
    for (int I = 0; I < 1000; ++I)
        AddOutlineVertex(I * 7 + 100, I % 2 ? 50 + I : 40 - I);
    EXPECT_EQ(Count, OutlineVertexMax);
}

} // namespace
