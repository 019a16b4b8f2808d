// The pour's box grids against a plain search of every box: thin, square, huge and single-point boxes
// over negative and positive coordinates, asked with boxes inside, across and outside them, give each
// meeting item once; a visit that answers false stops the walk.
#include "pour/box_grid.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct TBox {
    TCoord X1, Y1, X2, Y2;
};

bool Meet(const TBox& A, const TBox& B)
{
    return !(A.X1 > B.X2 || B.X1 > A.X2 || A.Y1 > B.Y2 || B.Y1 > A.Y2);
}

// Fills with fills: a fill's spatial box is its own rectangle, so the boxes are exactly the ones made.
class BoxGridTest : public ::testing::Test {
protected:
    TBoxGrid& Grid(const std::vector<TBox>& Boxes)
    {
        for (const TBox& B : Boxes) {
            auto F = std::make_unique<TFill>();
            F->X1 = B.X1, F->Y1 = B.Y1, F->X2 = B.X2, F->Y2 = B.Y2;
            Index.Add(F.get(), sx_Fill);
            Fills.push_back(std::move(F));
        }
        Index.Finish();
        return Index;
    }

    // Items found for Q, by how often each was found.
    std::map<const TPrimitive*, int> Found(const TBox& Q)
    {
        std::map<const TPrimitive*, int> Seen;
        EXPECT_TRUE(Index.ForEachMeeting(Q.X1, Q.Y1, Q.X2, Q.Y2, [&](const TGridItem& I) {
            ++Seen[I.Prim];
            EXPECT_EQ(Fills[I.Id].get(), I.Prim);
            return true;
        }));
        return Seen;
    }

    TBoxGrid Index;
    std::vector<std::unique_ptr<TFill>> Fills;
};

TEST_F(BoxGridTest, FindsEveryMeetingBoxOnceAsAPlainSearchDoes)
{
    std::mt19937 Random(59);
    auto Coord = [&](int Lo, int Hi) { return TCoord(std::uniform_int_distribution<int>(Lo, Hi)(Random)); };
    std::vector<TBox> Boxes;
    for (int I = 0; I < 3000; ++I) {
        const TCoord X = Coord(-500'000, 500'000), Y = Coord(-300'000, 300'000);
        switch (I % 6) {
        case 0: // hatch-like horizontal
            Boxes.push_back({ X, Y, X + Coord(1'000, 200'000), Y + Coord(0, 500) });
            break;
        case 1: // and vertical
            Boxes.push_back({ X, Y, X + Coord(0, 500), Y + Coord(1'000, 200'000) });
            break;
        case 2: // a point
            Boxes.push_back({ X, Y, X, Y });
            break;
        case 3: // nearly the whole area
            Boxes.push_back({ Coord(-600'000, -400'000), Y, Coord(400'000, 600'000), Y + Coord(0, 50'000) });
            break;
        default:
            Boxes.push_back({ X, Y, X + Coord(0, 20'000), Y + Coord(0, 20'000) });
            break;
        }
    }
    Grid(Boxes);
    ASSERT_EQ(Index.Size(), Boxes.size());
    std::vector<TBox> Queries { { -2'000'000, -2'000'000, 2'000'000, 2'000'000 }, { 700'000, 0, 800'000, 10 },
        { -700'000, -700'000, -650'000, -650'000 }, { Boxes[7].X2, Boxes[7].Y2, Boxes[7].X2, Boxes[7].Y2 } };
    for (int I = 0; I < 400; ++I) {
        const TCoord X = Coord(-700'000, 700'000), Y = Coord(-400'000, 400'000);
        Queries.push_back(I % 2 ? TBox { X, Y, X + Coord(0, 30'000), Y + Coord(0, 30'000) }
                                : TBox { -700'000, Y, 700'000, Y + Coord(0, 2'000) });
    }
    for (const TBox& Q : Queries) {
        const auto Seen = Found(Q);
        int Expected = 0;
        for (std::size_t I = 0; I < Boxes.size(); ++I)
            if (Meet(Boxes[I], Q)) {
                ++Expected;
                EXPECT_EQ(Seen.count(Fills[I].get()) ? Seen.at(Fills[I].get()) : 0, 1)
                    << "box " << I << " for the query at " << Q.X1 << ", " << Q.Y1;
            }
        EXPECT_EQ(int(Seen.size()), Expected);
    }
}

TEST_F(BoxGridTest, AVisitAnsweringFalseStopsTheWalkAndAnEmptyGridFindsNothing)
{
    {
        TBoxGrid Empty;
        Empty.Finish();
        int Visits = 0;
        EXPECT_TRUE(Empty.ForEachMeeting(-10, -10, 10, 10, [&](const TGridItem&) { return ++Visits, true; }));
        EXPECT_EQ(Visits, 0);
    }
    Grid({ { 0, 0, 10, 10 }, { 5, 5, 20, 20 }, { 8, 0, 9, 100 } });
    int Visits = 0;
    EXPECT_FALSE(Index.ForEachMeeting(0, 0, 30, 30, [&](const TGridItem&) { return ++Visits < 2; }));
    EXPECT_EQ(Visits, 2);
    // Boxes that only touch meet.
    EXPECT_EQ(Found({ 20, 20, 25, 25 }).size(), 1u);
    EXPECT_EQ(Found({ 21, 21, 25, 25 }).size(), 0u);
}

} // namespace
