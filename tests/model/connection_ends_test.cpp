// Connection ends (order, snap, refusal) and the proposed track corner of every track mode.
#include "model/connection_ends.h"

#include "model/containers.h"
#include "model/units.h"
#include "tests/model/model_fixture.h"

namespace {

// Gives each test an open board with one net. NodeAt and Between build connections on it, and the
// loaders under test leave their result in the global ConnectionEnds, which the tests then read.
class ConnectionEndsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        OpenBoard();
        Net = AddNet();
    }

    TNode* NodeAt(TCoord X, TCoord Y, TLayer Layer, TCoord Size)
    {
        TPad P;
        P.X = X;
        P.Y = Y;
        P.Layer = Layer;
        // The six sizes differ by one, so an expected value shows which part of the pad and which
        // axis it came from. For size 10, top is 10 and 11, middle 12 and 13, bottom 14 and 15.
        P.TopXSize = Size;
        P.TopYSize = Size + 1;
        P.MidXSize = Size + 2;
        P.MidYSize = Size + 3;
        P.BottomXSize = Size + 4;
        P.BottomYSize = Size + 5;
        TNode* N = AddNodeToList(Net->NodeList);
        N->Pad = AddPad(P);
        // Set on the record AddPad answers, because P is just a local template.
        N->Pad->Net = Net;
        return N;
    }

    // Either end may be null or lack a pad; the refusal test relies on being able to make such
    // connections.
    TConnection* Between(TNode* A, TNode* B)
    {
        TConnection* C = AddConnectionToList(Net->ConnectionList);
        C->Node1 = A;
        C->Node2 = B;
        return C;
    }

    TNet* Net = nullptr;
};

TEST_F(ConnectionEndsTest, OrderExchangesOnlyAlignedEnds)
{
    struct Case {
        TCoord X1, Y1, X2, Y2;
        bool Exchanged;
    };
    const Case Cases[] = {
        { 500, 100, 200, 100, true }, // horizontal, second end left of the first
        { 200, 100, 500, 100, false }, { 300, 900, 300, 100, true }, // vertical, second end below
        { 300, 100, 300, 900, false }, { 900, 900, 100, 100, false }, // diagonal keeps its order
    };
    for (const Case& C : Cases) {
        // The ends differ in layer (1 and 16) and size (10 and 20), so an exchange that moved the
        // coordinates alone would be caught.
        TConnection* Conn = Between(NodeAt(C.X1, C.Y1, 1, 10), NodeAt(C.X2, C.Y2, 16, 20));
        ASSERT_TRUE(LoadConnectionEnds(Conn));
        // A reference to the global record, so the checks after the second load below see the new
        // values.
        const TConnectionEnds& E = ConnectionEnds;
        EXPECT_EQ(E.X1, C.Exchanged ? C.X2 : C.X1);
        EXPECT_EQ(E.Y1, C.Exchanged ? C.Y2 : C.Y1);
        EXPECT_EQ(E.Layer1, C.Exchanged ? 16 : 1);
        EXPECT_EQ(E.End1XSize[1], C.Exchanged ? 20 : 10);
        // Index 16 takes the bottom size, which for Y is the size plus 5. After an exchange the
        // second end is the old first one: 10 + 5 = 15, otherwise 20 + 5 = 25.
        EXPECT_EQ(E.End2YSize[16], C.Exchanged ? 15 : 25);
        EXPECT_EQ(E.Net, Net);
        ASSERT_TRUE(LoadConnectionEndsUnordered(Conn));
        EXPECT_EQ(E.X1, C.X1);
        EXPECT_EQ(E.Y2, C.Y2);
        EXPECT_EQ(E.End1XSize[1], 10);
        // Index 1 has the top size, 2 and 15 the middle one and 16 the bottom one: 10, 12, 13 and
        // 14 for a pad of size 10.
        EXPECT_EQ(E.End1XSize[2], 12);
        EXPECT_EQ(E.End1YSize[15], 13);
        EXPECT_EQ(E.End1XSize[16], 14);
    }
}

TEST_F(ConnectionEndsTest, MissingPadLeavesTheRecordAlone)
{
    TConnection* Good = Between(NodeAt(1, 2, 1, 10), NodeAt(3, 4, 1, 10));
    ASSERT_TRUE(LoadConnectionEnds(Good));
    TNode* NoPad = AddNodeToList(Net->NodeList);
    // Three refusals follow: an end without a pad, an end without a node, and no connection at
    // all. None may touch the values loaded from Good, even where the other end is complete.
    EXPECT_FALSE(LoadConnectionEnds(Between(NodeAt(7, 8, 1, 10), NoPad)));
    EXPECT_FALSE(LoadConnectionEnds(Between(nullptr, NodeAt(7, 8, 1, 10))));
    EXPECT_FALSE(LoadConnectionEnds(nullptr));
    EXPECT_EQ(ConnectionEnds.X1, 1);
    EXPECT_EQ(ConnectionEnds.Y2, 4);
}

TEST_F(ConnectionEndsTest, RouteEndsSnapToTheRoutingGridFromTheOrigin)
{
    CurrentBoard->RouterSetup->RoutingGrid = 25.0 * UnitsPerMil;
    SetBoardOrigin(3 * UnitsPerMil, 0);
    TConnection* Conn = Between(NodeAt(30 * UnitsPerMil, 40 * UnitsPerMil, 1, 10), NodeAt(0, 62 * UnitsPerMil, 1, 10));
    ASSERT_TRUE(LoadConnectionRouteEnds(Conn));
    // With the origin at 3 mil, the X grid lines are 3, 28, 53 and so on. 30 is 27 from the
    // origin, or 1.08 steps, and goes to 28; 0 goes to 3. In Y, 40 is 1.6 steps and 62 is 2.48, so
    // both go to 50. The ends keep their order although they are now level.
    EXPECT_EQ(ConnectionEnds.X1, 28 * UnitsPerMil);
    EXPECT_EQ(ConnectionEnds.Y1, 50 * UnitsPerMil);
    EXPECT_EQ(ConnectionEnds.X2, 3 * UnitsPerMil);
    EXPECT_EQ(ConnectionEnds.Y2, 50 * UnitsPerMil);
}

TEST(TrackCorner, EveryModeAndSlope)
{
    struct Case {
        TTrackMode Mode;
        TCoord SX, SY, CX, CY;
        TCoord KX, KY;
        TCoord ArcX, ArcY, Radius;
        std::int32_t Start, End;
    };
    // The diagonal leg runs as far as the shorter of the two distances: to (100, 60) the corner is
    // (60, 60). Orthogonal mode takes the shorter leg first, so (100, 60) turns at (0, 60) but
    // (60, 100) at (60, 0). The arc to (60, 100) is centred on (0, 60) with radius 60; from 270 to
    // 360 degrees it runs from (0, 0) to (60, 60).
    const Case Cases[] = {
        { tm_Direct, 0, 0, 100, 60, 100, 60, 0, 0, 0, 0, 0 },
        { tm_Diagonal, 0, 0, 100, 60, 60, 60, 0, 0, 0, 0, 0 },
        { tm_Orthogonal, 0, 0, 100, 60, 0, 60, 0, 0, 0, 0, 0 },
        { tm_ArcCorner, 0, 0, 100, 10, 100, 0, 0, 0, 0, 0, 0 }, // flat: no arc in any mode
        { tm_Diagonal, 0, 0, 0, 500, 0, 500, 0, 0, 0, 0, 0 }, // vertical line: slope 99
        { tm_ArcCorner, 0, 0, 60, 100, 60, 60, 0, 60, 60, 270, 360 },
        { tm_Diagonal, 0, 0, 60, 100, 60, 60, 0, 0, 0, 0, 0 },
        { tm_Orthogonal, 0, 0, 60, 100, 60, 0, 0, 0, 0, 0, 0 },
        { tm_Diagonal, 0, 0, -100, 60, -60, 60, 0, 0, 0, 0, 0 }, // falling slopes
        { tm_Diagonal, 0, 0, -60, 100, -60, 60, 0, 0, 0, 0, 0 },
        { tm_ArcCorner, 0, 0, -100, 60, -60, 60, -60, 0, 60, 0, 90 },
        { tm_ArcCorner, 0, 0, -60, -100, -60, -60, 0, -60, 60, 90, 180 },
        { tm_ArcCorner, 0, 0, 10, 500, 0, 500, 0, 0, 500, 90, 180 }, // steep: first leg vertical
        // Start and cursor a whole board apart.
        { tm_Diagonal, 0, 0, 999'990'000, 600'000'000, 600'000'000, 600'000'000, 0, 0, 0, 0, 0 },
    };
    for (const Case& C : Cases) {
        TTrackCorner K;
        K.StartX = C.SX;
        K.StartY = C.SY;
        // A leftover radius, as from an earlier arc. The cases that expect 0 show that the
        // computation clears it when no arc is drawn.
        K.ArcRadius = 7;
        ComputeTrackCornerAt(C.Mode, C.CX, C.CY, K);
        const std::string Name = std::to_string(C.Mode) + " to " + std::to_string(C.CX) + "," + std::to_string(C.CY);
        EXPECT_EQ(K.CornerX, C.KX) << Name;
        EXPECT_EQ(K.CornerY, C.KY) << Name;
        EXPECT_EQ(K.ArcCenterX, C.ArcX) << Name;
        EXPECT_EQ(K.ArcCenterY, C.ArcY) << Name;
        EXPECT_EQ(K.ArcRadius, C.Radius) << Name;
        EXPECT_EQ(K.ArcStartAngle, C.Start) << Name;
        EXPECT_EQ(K.ArcEndAngle, C.End) << Name;
    }
}

TEST(TrackCorner, SpaceStepsTheMode)
{
    // Direct leads to Orthogonal, and ArcCorner closes the ring back to Direct. A mode of 0 also
    // gives Direct, so an unset mode reaches a usable one.
    EXPECT_EQ(NextTrackMode(tm_Direct), tm_Orthogonal);
    EXPECT_EQ(NextTrackMode(tm_Diagonal), tm_ArcCorner);
    EXPECT_EQ(NextTrackMode(tm_ArcCorner), tm_Direct);
    EXPECT_EQ(NextTrackMode(0), tm_Direct);
}

TEST_F(ConnectionEndsTest, SessionCornerFollowsTheBoardCursor)
{
    SessionSettings->PlaceTrackMode = tm_Orthogonal;
    SessionSettings->TrackCorner.StartX = 1000;
    SessionSettings->TrackCorner.StartY = 1000;
    SetBoardViewCenterX(2000);
    SetBoardViewCenterY(1600);
    // Takes mode, start and cursor from the session and the board and writes the corner back into
    // the session. The cursor is 1000 across and 600 up, so the shorter vertical leg comes first
    // and the corner is (1000, 1600).
    ComputeTrackCorner();
    EXPECT_EQ(SessionSettings->TrackCorner.CornerX, 1000);
    EXPECT_EQ(SessionSettings->TrackCorner.CornerY, 1600);
}

} // namespace
