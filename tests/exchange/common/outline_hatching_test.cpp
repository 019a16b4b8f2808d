// Hatching of imported outlines: rectangles become one fill, other outlines tracks between the crossings
// of scan lines, with corners that only touch a scan line laying nothing.
#include "tests/support/model_session.h"

#include "exchange/common/outline_hatching.h"
#include "model/containers.h"
#include "model/primitives.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr TCoord Mil = UnitsPerMil;

std::vector<TOutlineVertex> Outline(std::initializer_list<std::pair<int, int>> MilCorners)
{
    std::vector<TOutlineVertex> V;
    for (auto [X, Y] : MilCorners)
        V.push_back(TOutlineVertex { X * Mil, Y * Mil });
    V.push_back(V.front());
    return V;
}

// Tracks as (Y, X1, X2) in mil, top scan line first.
using TRow = std::tuple<double, double, double>;

std::vector<TRow> Rows()
{
    std::vector<TRow> R;
    ForEachTrack([&](TTrack* T) {
        R.emplace_back(T->Y1 / double(Mil), std::min(T->X1, T->X2) / double(Mil), std::max(T->X1, T->X2) / double(Mil));
    });
    std::sort(R.begin(), R.end(), [](const TRow& A, const TRow& B) {
        return std::get<0>(A) != std::get<0>(B) ? std::get<0>(A) > std::get<0>(B) : std::get<1>(A) < std::get<1>(B);
    });
    return R;
}

class OutlineHatchingTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        OpenBoard();
    }
    TImportResult Hatch(const std::vector<TOutlineVertex>& V, TCoord Spacing = 10 * Mil, TCoord Grid = 10 * Mil)
    {
        THatchTarget T;
        T.Layer = 2;
        T.Spacing = Spacing;
        T.Grid = Grid;
        T.Net = &Net;
        TImportResult R;
        TImportStage Stage(R);
        HatchImportedOutline(V, T, Stage);
        Stage.HandOver();
        return R;
    }
    TNet Net;
};

TEST_F(OutlineHatchingTest, AxisRectanglesAreRecognisedWhateverTheCornerOrder)
{
    const std::vector<std::tuple<std::vector<TOutlineVertex>, bool>> Cases = {
        { Outline({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 } }), true },
        { Outline({ { 100, 50 }, { 0, 50 }, { 0, 0 }, { 100, 0 } }), true },
        { Outline({ { 0, 0 }, { 100, 0 }, { 100, 50 } }), false }, // three corners: one combination missing
        { Outline({ { 0, 0 }, { 100, 0 }, { 100, 50 }, { 50, 50 }, { 0, 60 } }), false },
        { Outline({ { 50, 0 }, { 100, 50 }, { 50, 100 }, { 0, 50 } }), false },
        { Outline({ { 0, 0 }, { 0, 0 } }), false },
    };
    for (const auto& [V, Expected] : Cases)
        EXPECT_EQ(IsAxisRectangle(V), Expected) << V.size();
}

TEST_F(OutlineHatchingTest, ARectangleBecomesOneFillWithTheNetAndNoTracks)
{
    const TImportResult R = Hatch(Outline({ { 100, 200 }, { 400, 200 }, { 400, 300 }, { 100, 300 } }));
    EXPECT_EQ(R.Inserted, 1);
    EXPECT_TRUE(Rows().empty());
    int Fills = 0;
    ForEachFill([&](TFill* F) {
        ++Fills;
        EXPECT_EQ(std::tie(F->X1, F->Y1, F->X2, F->Y2), std::make_tuple(100 * Mil, 200 * Mil, 400 * Mil, 300 * Mil));
        EXPECT_EQ(F->Layer, 2);
        EXPECT_EQ(F->Net, &Net);
    });
    EXPECT_EQ(Fills, 1);
}

TEST_F(OutlineHatchingTest, ASquareTurnedBy45DegreesGetsOneTrackPerScanLine)
{
    // Corners on the grid: the top and bottom corners only touch their scan lines and lay nothing.
    Hatch(Outline({ { 100, 0 }, { 200, 100 }, { 100, 200 }, { 0, 100 } }));
    const std::vector<TRow> R = Rows();
    ASSERT_EQ(R.size(), 19u); // scan lines 190 .. 10 mil
    for (const TRow& Row : R) {
        const double Y = std::get<0>(Row);
        const double Half = 100 - std::abs(Y - 100);
        EXPECT_NEAR(std::get<1>(Row), 100 - Half, 0.001) << Y;
        EXPECT_NEAR(std::get<2>(Row), 100 + Half, 0.001) << Y;
    }
    EXPECT_EQ(std::get<0>(R.front()), 190);
    EXPECT_EQ(std::get<0>(R.back()), 10);
    ForEachTrack([&](TTrack* T) {
        EXPECT_EQ(T->Width, 10 * Mil + 4);
        EXPECT_EQ(T->Layer, 2);
        EXPECT_EQ(T->Net, &Net);
    });
}

TEST_F(OutlineHatchingTest, AUShapeGetsTwoTracksAcrossTheArmsAndOneBelowThem)
{
    // Arms from 0..30 and 70..100 mil wide, 100 mil high, on a 40 mil base.
    Hatch(
        Outline({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 70, 100 }, { 70, 40 }, { 30, 40 }, { 30, 100 }, { 0, 100 } }));
    const std::vector<TRow> R = Rows();
    std::vector<TRow> Expected;
    for (int Y = 90; Y >= 50; Y -= 10) {
        Expected.emplace_back(Y, 0, 30);
        Expected.emplace_back(Y, 70, 100);
    }
    // The line along the inner bottom edge (40 mil) sees the corners there pass through.
    for (int Y = 40; Y >= 10; Y -= 10)
        Expected.emplace_back(Y, 0, 100);
    EXPECT_EQ(R, Expected);
}

TEST_F(OutlineHatchingTest, TouchingCornersAndThinOutlinesLayNothingWrong)
{
    // Two triangles that touch in one corner at (100, 100), on a scan line: every line covers exactly
    // the two triangles and never the notches above and below the touching corner.
    Hatch(Outline({ { 0, 0 }, { 100, 100 }, { 200, 0 }, { 200, 200 }, { 100, 100 }, { 0, 200 } }));
    const std::vector<TRow> R = Rows();
    for (int Y = 190; Y >= 10; Y -= 10) {
        const double D = std::abs(Y - 100.0);
        double Covered = 0;
        for (const TRow& Row : R) {
            if (std::get<0>(Row) != Y)
                continue;
            Covered += std::get<2>(Row) - std::get<1>(Row);
            if (D > 0) {
                EXPECT_TRUE(std::get<2>(Row) <= 100 - D + 0.001 || std::get<1>(Row) >= 100 + D - 0.001) << Y;
            }
        }
        EXPECT_NEAR(Covered, 2 * (100 - D), 0.001) << Y;
    }

    // An outline wholly between two scan lines.
    const TImportResult Thin = Hatch(Outline({ { 300, 301 }, { 305, 308 }, { 310, 301 } }));
    EXPECT_EQ(Thin.Inserted, 0);
}

TEST_F(OutlineHatchingTest, NoSpacingMeansTenMilAndOffBoardTracksAreCountedNotMade)
{
    const TImportResult R = Hatch(Outline({ { 100, 0 }, { 200, 100 }, { 100, 200 }, { 0, 100 } }), 0, 0);
    EXPECT_EQ(R.Inserted, 19);
    ForEachTrack([&](TTrack* T) { EXPECT_EQ(T->Width, 10 * Mil + 4); });

    std::vector<TOutlineVertex> Off = Outline({ { 500, 0 }, { 600, 100 }, { 500, 200 }, { 400, 100 } });
    for (TOutlineVertex& V : Off)
        V.X -= 500 * Mil; // left half off the board
    const TImportResult O = Hatch(Off);
    EXPECT_GT(O.Skipped, 0);
    EXPECT_EQ(O.Inserted, 0);
}

TEST_F(OutlineHatchingTest, APitchFinerThanAMilIsHatchedAtAMilAndLinesBelowTheBoardAreCountedUnmade)
{
    // A pitch of ten units from a damaged file would lay 20,000 lines across this diamond.
    const TImportResult Fine = Hatch(Outline({ { 100, 0 }, { 200, 100 }, { 100, 200 }, { 0, 100 } }), 10, 0);
    EXPECT_GE(Fine.Inserted, 190);
    EXPECT_LE(Fine.Inserted, 201);

    // Reaching 100,000 mil below the board: its 10,000 lines there are counted, only the top ones made.
    const TImportResult Deep = Hatch(Outline({ { 50, 100 }, { 100, -100'000 }, { 0, -100'000 } }));
    EXPECT_GE(Deep.Skipped, 9'990);
    EXPECT_LE(Deep.Skipped, 10'010);
    EXPECT_GE(Deep.Inserted, 8);
    EXPECT_LE(Deep.Inserted, 11);
}

TEST_F(OutlineHatchingTest, AnOutlineOfManyCornersIsHatchedWhole)
{
    // A 2,000-corner circle: more corners and edges than any fixed work buffer would hold.
    std::vector<TOutlineVertex> V;
    for (int I = 0; I < 2000; ++I) {
        const double A = I * 2 * 3.14159265358979 / 2000;
        V.push_back(TOutlineVertex { static_cast<TCoord>(std::lround((1000 + 500 * std::cos(A)) * Mil)),
            static_cast<TCoord>(std::lround((1000 + 500 * std::sin(A)) * Mil)) });
    }
    Hatch(V);
    const std::vector<TRow> R = Rows();
    EXPECT_EQ(R.size(), 99u);
    for (const TRow& Row : R)
        EXPECT_NEAR((std::get<1>(Row) + std::get<2>(Row)) / 2, 1000, 0.5);
}

// An abort stops the scan, and an outline that meets the end of the import's budget is cut there; either
// counts the outline as not filled in whole.
TEST_F(OutlineHatchingTest, AnAbortOrTheImportsBoundStopsTheScan)
{
    const std::vector<TOutlineVertex> Diamond = Outline({ { 100, 0 }, { 200, 100 }, { 100, 200 }, { 0, 100 } });
    AbortRequested = true;
    const TImportResult Stopped = Hatch(Diamond);
    AbortRequested = false;
    EXPECT_EQ(Stopped.Inserted, 0);
    EXPECT_EQ(Stopped.OutlinesCut, 1);

    THatchTarget T;
    T.Spacing = 10 * Mil;
    TImportResult R;
    R.HatchTracks = MaxImportHatchTracks - 5;
    TImportStage Stage(R);
    HatchImportedOutline(Diamond, T, Stage);
    EXPECT_EQ(R.Inserted, 5);
    EXPECT_EQ(R.HatchTracks, MaxImportHatchTracks);
    EXPECT_EQ(R.OutlinesCut, 1);
    HatchImportedOutline(Diamond, T, Stage);
    EXPECT_EQ(R.Inserted, 5);
    EXPECT_EQ(R.OutlinesCut, 2);
}

} // namespace
