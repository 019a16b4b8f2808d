// The routing order of connections.
#include "autoroute/route_order.h"

#include "autoroute/density_map.h"
#include "autoroute/pass_driver.h"
#include "model/board.h"
#include "model/list_sort.h"
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

// Checks the order in which connections are routed, both by sorting whole lists and by asking
// CompareRouteOrder about single pairs. The fixture builds small nets by hand, and Sorted links
// them into a list for SortRouteConnections. The pair tests skip the sort, so they set Density
// themselves and call ComputeRouteKey where the key matters. Across the tests the order runs from
// priority through density and straightness to position, with the route key last.
constexpr TCoord Mil = 10'000;

class RouteOrderTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        CurrentBoard = OpenBoard();
        SetBoardExtents(0, 0, 5000 * Mil, 5000 * Mil);
    }
    void TearDown() override
    {
        // Frees the map while the session still stands, so a test that stops halfway leaves none
        // for the next.
        FreeDensityMap();
        ModelSession::TearDown();
    }
    // A connection between two pads, in a net of the given priority (none: no net).
    TConnection* Connect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, int Priority = 2)
    {
        // Each call makes a net of its own with two pads, two nodes and one connection. The
        // default priority is the same for all, so that later criteria decide unless a test says
        // otherwise.
        TNet& Net = Nets.emplace_back();
        Net.Priority = static_cast<std::uint8_t>(Priority);
        TPad& P1 = Pads.emplace_back();
        TPad& P2 = Pads.emplace_back();
        P1.X = X1;
        P1.Y = Y1;
        P2.X = X2;
        P2.Y = Y2;
        P1.Net = P2.Net = &Net;
        TNode& N1 = Nodes.emplace_back();
        TNode& N2 = Nodes.emplace_back();
        N1.Pad = &P1;
        N2.Pad = &P2;
        Net.NodeList = &N1;
        N1.Next = &N2;
        TConnection& C = Conns.emplace_back();
        C.Node1 = &N1;
        C.Node2 = &N2;
        Net.ConnectionList = &C;
        return &C;
    }
    std::vector<TConnection*> Sorted(std::vector<TConnection*> List)
    {
        // Both links of each connection are rewritten, so links left by an earlier sort do no
        // harm.
        for (std::size_t K = 0; K < List.size(); ++K) {
            List[K]->Prev = K ? List[K - 1] : nullptr;
            List[K]->Next = K + 1 < List.size() ? List[K + 1] : nullptr;
        }
        std::vector<TConnection*> Out;
        for (TConnection* C = SortRouteConnections(List.empty() ? nullptr : List[0]); C;
             C = static_cast<TConnection*>(C->Next))
            Out.push_back(C);
        return Out;
    }
    // The records point at one another, and a deque keeps its elements in place when more are
    // added at the end. A vector could move them and leave those pointers dangling.
    std::deque<TNet> Nets;
    std::deque<TPad> Pads;
    std::deque<TNode> Nodes;
    std::deque<TConnection> Conns;
    FakeServices Services;
};

using List = std::vector<TConnection*>;

TEST_F(RouteOrderTest, PriorityComesFirst)
{
    TConnection* Low = Connect(100 * Mil, 100 * Mil, 900 * Mil, 800 * Mil, 4);
    TConnection* High = Connect(3000 * Mil, 3000 * Mil, 3900 * Mil, 3100 * Mil, 0);
    // The lower number goes first: priority 0 comes before priority 4.
    EXPECT_EQ(Sorted({ Low, High }), (List { High, Low }));
    EXPECT_EQ(SortCompare, nullptr) << "the installed comparison is put back";
}

TEST_F(RouteOrderTest, DenserConnectionsFirstThenStraightOnes)
{
    TConnection* Slanted = Connect(100 * Mil, 100 * Mil, 700 * Mil, 400 * Mil);
    TConnection* Vertical = Connect(2000 * Mil, 100 * Mil, 2000 * Mil, 600 * Mil);
    TConnection* Horizontal = Connect(3000 * Mil, 100 * Mil, 3500 * Mil, 100 * Mil);
    // With equal densities the direction decides. A true sc_Greater means the first argument is
    // routed later, so the order here is vertical, horizontal, slanted.
    Slanted->Density = Vertical->Density = Horizontal->Density = 3;
    EXPECT_TRUE(CompareRouteOrder(Slanted, Vertical, sc_Greater));
    EXPECT_TRUE(CompareRouteOrder(Slanted, Horizontal, sc_Greater));
    EXPECT_TRUE(CompareRouteOrder(Horizontal, Vertical, sc_Greater));
    EXPECT_TRUE(CompareRouteOrder(Vertical, Horizontal, sc_Less));
    // One more step of density outweighs direction and moves the slanted connection to the front.
    Slanted->Density = 4;
    EXPECT_TRUE(CompareRouteOrder(Vertical, Slanted, sc_Greater)) << "denser first";
}

TEST_F(RouteOrderTest, SameBandFallsThroughToRowAndKey)
{
    // Centres 300 mil apart in X fall in one 500-mil column band.
    TConnection* A = Connect(1000 * Mil, 1000 * Mil, 1200 * Mil, 1300 * Mil);
    TConnection* B = Connect(1300 * Mil, 2000 * Mil, 1500 * Mil, 2300 * Mil);
    TConnection* C = Connect(1300 * Mil, 1000 * Mil, 1500 * Mil, 1300 * Mil);
    // The centres are at X 1100 for A and 1400 for B and C, all between 1000 and 1500. A and C
    // also share the row at Y 1150, which leaves only the key to part them.
    A->Density = B->Density = C->Density = 1;
    ComputeRouteKey(A);
    ComputeRouteKey(B);
    ComputeRouteKey(C);
    EXPECT_TRUE(CompareRouteOrder(B, A, sc_Greater)) << "higher row after";
    EXPECT_FALSE(CompareRouteOrder(A, B, sc_Greater));
    // The key keeps only 16 bits and can wrap, so a larger sum need not give a larger key. The
    // expectation therefore follows the stored keys, not the coordinates.
    EXPECT_EQ(CompareRouteOrder(C, A, sc_Greater), C->RouteKey > A->RouteKey);
    EXPECT_EQ(CompareRouteOrder(A, C, sc_Greater), A->RouteKey > C->RouteKey);
    EXPECT_FALSE(CompareRouteOrder(A, C, sc_Equal));
    EXPECT_TRUE(CompareRouteOrder(A, A, sc_Equal));
    EXPECT_TRUE(CompareRouteOrder(A, A, sc_GreaterEqual));
    EXPECT_TRUE(CompareRouteOrder(A, A, sc_LessEqual));
}

TEST_F(RouteOrderTest, RouteKeyKeepsTheLowSixteenBits)
{
    TConnection* C = Connect(1000 * Mil, 2000 * Mil, 1100 * Mil, 2300 * Mil);
    ComputeRouteKey(C);
    // The length of 300 + 100 mil is 4,000,000 units; times 100, plus 30,000,000 for the first
    // end, it makes 430,000,000, whose low 16 bits are 18,304. The sum is taken in 64 bits because
    // a length above about 2147 mil would overflow 32 bits. Low halves from 32,768 up become
    // negative keys.
    const std::int64_t Key = std::int64_t(400 * Mil) * 100 + (2000 * Mil + 1000 * Mil);
    EXPECT_EQ(C->RouteKey, static_cast<std::int16_t>(static_cast<std::uint16_t>(Key & 0xFFFF)));
    // With an end missing there is no length to measure, so both values become 0.
    C->Node2 = nullptr;
    ComputeRouteKey(C);
    EXPECT_EQ(C->RouteKey, 0);
    EXPECT_EQ(C->Density, 0);
}

TEST_F(RouteOrderTest, ShortListsComeBackUnchanged)
{
    EXPECT_TRUE(Sorted({}).empty());
    TConnection* One = Connect(0, 0, 100 * Mil, 100 * Mil);
    // The marker value would be overwritten if the sort computed keys for a single connection.
    One->RouteKey = 77;
    EXPECT_EQ(Sorted({ One }), (List { One }));
    EXPECT_EQ(One->RouteKey, 77);
    EXPECT_TRUE(Services.ProgressTitles.empty()) << "no density map for a list of one";
}

TEST_F(RouteOrderTest, SortBuildsAndFreesTheDensityMap)
{
    std::vector<TConnection*> All;
    for (int K = 0; K < 12; ++K)
        All.push_back(Connect((K % 4) * 900 * Mil + 50 * Mil, (K / 4) * 700 * Mil + 50 * Mil,
            (K % 4) * 900 * Mil + 450 * Mil, (K / 4) * 700 * Mil + 300 * Mil, K % 3));
    const List Out = Sorted(All);
    ASSERT_EQ(Out.size(), All.size());
    // Density and key stay in the connections after the map is freed, so neighbours can still be
    // compared here.
    for (std::size_t K = 1; K < Out.size(); ++K)
        EXPECT_FALSE(CompareRouteOrder(Out[K - 1], Out[K], sc_Greater)) << K;
    EXPECT_FALSE(DensityMapExists());
    EXPECT_EQ(Services.ProgressTitles.front(), "Building Density Map");
    EXPECT_EQ(BuiltRoutePassEngines().SortRouteConnections, &SortRouteConnections) << "the passes route in this order";
}

} // namespace
