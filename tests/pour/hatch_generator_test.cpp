// The hatch generator: the hatch lines of a rectangle, an L shape and an outline with a curved edge,
// the lines at turning and passing vertices, edge merging with the curved edges kept to their own
// edges, rows past any fixed number of crossings, a grid that cannot step, and the point-in-outline
// test against an independent polygon library.
#include "pour/hatch_generator.h"

#include "model/factory.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/units.h"
#include "tests/support/model_session.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

namespace {

constexpr TCoord G = 1'000; // grid
constexpr TCoord W = 100; // track width

using TSeg = std::tuple<TCoord, TCoord, TCoord, TCoord>;

struct THatch {
    std::set<TSeg> Rows, Columns, Boundary;
    int BoundaryArcs = 0;
};

class HatchTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        OpenBoard();
    }
    void TearDown() override
    {
        for (TArc* A : Owned)
            FreeArc(A);
        ModelSession::TearDown();
    }

    static std::vector<TOutlinePoint> Closed(std::initializer_list<TOutlinePoint> Corners)
    {
        std::vector<TOutlinePoint> P(Corners);
        P.push_back(P.front());
        return P;
    }

    static std::set<TSeg> Take(TTrack*& List)
    {
        std::set<TSeg> Out;
        while (List) {
            TTrack* T = List;
            List = static_cast<TTrack*>(T->Next);
            EXPECT_EQ(T->Width, W);
            Out.insert({ T->X1, T->Y1, T->X2, T->Y2 });
            FreeTrack(T);
        }
        return Out;
    }

    THatch Hatch(const std::vector<TOutlinePoint>& Points, const std::vector<TArc*>& Arcs = {}, TCoord Grid = G)
    {
        TArc* BA = nullptr;
        TTrack *BT = nullptr, *H = nullptr, *V = nullptr;
        EXPECT_TRUE(BuildHatchLists(Points, Arcs, TopLayer, Grid, W, true, true, BA, BT, H, V));
        THatch Out;
        Out.Rows = Take(H);
        Out.Columns = Take(V);
        Out.Boundary = Take(BT);
        while (BA) {
            TArc* A = BA;
            BA = static_cast<TArc*>(A->Next);
            ++Out.BoundaryArcs;
            FreeArc(A);
        }
        return Out;
    }

    // A quarter arc about the centre from Start to Start + 90, owned by the test.
    TArc* Quarter(TCoord CX, TCoord CY, TCoord R, double Start)
    {
        TArc A;
        A.CenterX = CX, A.CenterY = CY, A.Radius = R, A.StartAngle = Start, A.EndAngle = Start + 90;
        A.Layer = TopLayer;
        Owned.push_back(NewArc(A));
        return Owned.back();
    }

    std::vector<TArc*> Owned;
};

TEST_F(HatchTest, RectangleOnTheGridHatchesOneGridInsideEachSide)
{
    const THatch H = Hatch(Closed({ { 0, 0 }, { 4 * G, 0 }, { 4 * G, 3 * G }, { 0, 3 * G } }));
    EXPECT_EQ(H.Rows, (std::set<TSeg> { { 0, G, 4 * G, G }, { 0, 2 * G, 4 * G, 2 * G } }));
    EXPECT_EQ(
        H.Columns, (std::set<TSeg> { { G, 0, G, 3 * G }, { 2 * G, 0, 2 * G, 3 * G }, { 3 * G, 0, 3 * G, 3 * G } }));
    EXPECT_EQ(H.Boundary.size(), 4u);
    EXPECT_EQ(H.BoundaryArcs, 0);
}

TEST_F(HatchTest, LShapeHatchesEachArmAndPassesThroughItsInnerCorner)
{
    // The inner corner (2G, 2G) lies on a row and on a column: the outline passes through it there.
    const THatch H
        = Hatch(Closed({ { 0, 0 }, { 4 * G, 0 }, { 4 * G, 2 * G }, { 2 * G, 2 * G }, { 2 * G, 4 * G }, { 0, 4 * G } }));
    EXPECT_EQ(H.Rows, (std::set<TSeg> { { 0, G, 4 * G, G }, { 0, 2 * G, 4 * G, 2 * G }, { 0, 3 * G, 2 * G, 3 * G } }));
    EXPECT_EQ(
        H.Columns, (std::set<TSeg> { { G, 0, G, 4 * G }, { 2 * G, 0, 2 * G, 4 * G }, { 3 * G, 0, 3 * G, 2 * G } }));
    EXPECT_EQ(H.Boundary.size(), 6u);
}

TEST_F(HatchTest, DiamondRowThroughItsSideCornersIsOneLineAndTheTipsGiveNone)
{
    // Rows at the left and right corners pass through; the top and bottom tips only touch rows that
    // the extents keep out anyway, and a turning corner inside never splits a line.
    const THatch H = Hatch(Closed({ { 2 * G, 0 }, { 4 * G, 2 * G }, { 2 * G, 4 * G }, { 0, 2 * G } }));
    EXPECT_TRUE(H.Rows.count({ 0, 2 * G, 4 * G, 2 * G }));
    EXPECT_TRUE(H.Rows.count({ G, G, 3 * G, G }));
    EXPECT_EQ(H.Rows.size(), 3u);
    EXPECT_EQ(H.Columns.size(), 3u);
    const THatch Notch = Hatch(Closed({ { 0, 0 }, { 4 * G, 0 }, { 4 * G, 4 * G }, { 2 * G, 2 * G }, { 0, 4 * G } }));
    EXPECT_TRUE(Notch.Rows.count({ 0, G, 4 * G, G }));
    EXPECT_TRUE(Notch.Rows.count({ 0, 2 * G, 4 * G, 2 * G }))
        << "the notch's valley touches the row without cutting it";
}

TEST_F(HatchTest, CurvedEdgeHatchEndsLieOnTheArc)
{
    // A quarter of radius 4G about (0, 0) from (4G, 0) to (0, 4G), closed by the two axes.
    TArc* A = Quarter(0, 0, 4 * G, 0);
    const std::vector<TOutlinePoint> P { { 0, 0 }, { 4 * G, 0 }, { 0, 4 * G }, { 0, 0 } };
    const THatch H = Hatch(P, { nullptr, nullptr, A, nullptr });
    ASSERT_EQ(H.Rows.size(), 3u);
    ASSERT_EQ(H.Columns.size(), 3u);
    for (const auto& [X1, Y1, X2, Y2] : H.Rows) {
        EXPECT_EQ(X1, 0);
        EXPECT_NEAR(std::hypot(double(X2), double(Y2)), 4.0 * G, 1.0);
    }
    for (const auto& [X1, Y1, X2, Y2] : H.Columns) {
        EXPECT_EQ(Y1, 0);
        EXPECT_NEAR(std::hypot(double(X2), double(Y2)), 4.0 * G, 1.0);
    }
    EXPECT_EQ(H.BoundaryArcs, 1);
    EXPECT_EQ(H.Boundary.size(), 2u);
}

TEST_F(HatchTest, MergedEdgesKeepEachArcOnItsOwnEdge)
{
    // A straight run of two collinear edges, then a curved edge: merging the run must not shift the arc
    // onto the edge after it.
    TArc* A = Quarter(2 * G, 4 * G, 2 * G, 270);
    const std::vector<TOutlinePoint> P { { 0, 0 }, { 0, G }, { 0, 4 * G }, { 0, 4 * G }, { 2 * G, 2 * G },
        { 4 * G, 4 * G }, { 4 * G, 0 }, { 0, 0 } };
    // Edge 4 runs from (0, 4G) to (2G, 2G) along the arc's quarter; the rest is straight.
    TArc* Dip = Quarter(0, 2 * G, 2 * G, 270);
    const std::vector<TArc*> Arcs { nullptr, nullptr, nullptr, nullptr, Dip, A, nullptr, nullptr };
    Hatch(P, Arcs);
    const std::vector<TOutlineEdge>& E = OutlineEdges();
    ASSERT_EQ(E.size(), 5u) << "the two collinear edges become one and the zero-length one is dropped";
    EXPECT_EQ(E[0].Arc, nullptr);
    EXPECT_EQ(E[1].Arc, Dip);
    EXPECT_EQ(E[2].Arc, A);
    EXPECT_EQ(E[3].Arc, nullptr);
}

TEST_F(HatchTest, RowsPastFiveHundredCrossingsKeepEveryTooth)
{
    // A comb of 300 teeth: every row through the teeth crosses 600 edges.
    std::vector<TOutlinePoint> P { { 0, 0 } };
    constexpr int Teeth = 300;
    for (int I = 0; I < Teeth; ++I) {
        const TCoord X = I * 2 * G;
        P.push_back({ X, 3 * G + G / 2 });
        P.push_back({ X + G, 3 * G + G / 2 });
        P.push_back({ X + G, G / 2 });
        if (I + 1 < Teeth)
            P.push_back({ X + 2 * G, G / 2 });
    }
    P.push_back({ (2 * Teeth - 1) * G, 0 });
    P.push_back({ 0, 0 });
    const THatch H = Hatch(P);
    int Teeth2 = 0;
    for (const auto& [X1, Y1, X2, Y2] : H.Rows)
        Teeth2 += Y1 == 2 * G;
    EXPECT_EQ(Teeth2, Teeth);
}

TEST_F(HatchTest, GridOfZeroOrLessGivesTheBoundaryOnly)
{
    for (const TCoord Grid : { TCoord(0), TCoord(-5) }) {
        const THatch H = Hatch(Closed({ { 0, 0 }, { 4 * G, 0 }, { 4 * G, 3 * G }, { 0, 3 * G } }), {}, Grid);
        EXPECT_TRUE(H.Rows.empty());
        EXPECT_TRUE(H.Columns.empty());
        EXPECT_EQ(H.Boundary.size(), 4u);
    }
}

TEST_F(HatchTest, PointInOutlineAgreesWithBoostGeometry)
{
    namespace bg = boost::geometry;
    using TPoint = bg::model::d2::point_xy<double>;
    using TPoly = bg::model::polygon<TPoint, false>;
    // A concave outline with runs along both axes, slopes and corners on shared rows and columns.
    const std::vector<TOutlinePoint> Outline { { 0, 0 }, { 10 * G, 0 }, { 10 * G, 4 * G }, { 7 * G, 4 * G },
        { 5 * G, 7 * G }, { 8 * G, 7 * G }, { 8 * G, 10 * G }, { 2 * G, 10 * G }, { 3 * G, 4 * G }, { 0, 4 * G },
        { 0, 0 } };
    Hatch(Outline);
    TPoly Oracle;
    for (const TOutlinePoint& V : Outline)
        bg::append(Oracle.outer(), TPoint(double(V.X), double(V.Y)));
    bg::correct(Oracle);
    std::mt19937 Rng(59);
    std::uniform_int_distribution<TCoord> Coord(-G, 11 * G);
    std::uniform_int_distribution<int> Row(0, 10);
    int Checked = 0;
    for (int I = 0; I < 20'000; ++I) {
        // Half the points on the rows of the vertices, where a ray meets corners.
        const TCoord X = Coord(Rng);
        const TCoord Y = I % 2 ? Coord(Rng) : Row(Rng) * G;
        const TPoint P { double(X), double(Y) };
        if (bg::distance(P, Oracle) < 1.5 && bg::distance(P, Oracle) > 0)
            continue;
        if (bg::within(P, Oracle) == false && bg::distance(P, Oracle) == 0)
            continue; // on the outline: inside here, on the boundary there
        ASSERT_EQ(IsPointInOutline(X, Y), bg::within(P, Oracle)) << X << ", " << Y;
        ++Checked;
    }
    EXPECT_GT(Checked, 15'000);
    EXPECT_TRUE(IsPointInOutline(10 * G, 2 * G)) << "a point on the outline counts as inside";
}

TEST_F(HatchTest, PiecesShorterThanTheTrackWidthAreNotMade)
{
    GetRouterSetup()->TrackWidth = W;
    TTrack* List = nullptr;
    EXPECT_EQ(AddHatchTrack(0, 0, W - 1, 0, TopLayer, List), nullptr);
    ASSERT_NE(AddHatchTrack(0, 0, W, 0, TopLayer, List), nullptr);
    EXPECT_EQ(List->Status, ps_Visited);
    TArc* Arcs = nullptr;
    EXPECT_EQ(AddHatchArc(0, 0, 10, 0, 90, TopLayer, Arcs), nullptr) << "a quarter of radius 10 is 15.7 long";
    ASSERT_NE(AddHatchArc(0, 0, 1'000, 350, 10, TopLayer, Arcs), nullptr) << "wrapping through 0";
    EXPECT_EQ(Arcs->EndAngle, 10.0);
    FreeTrack(List);
    FreeArc(Arcs);
}

} // namespace
