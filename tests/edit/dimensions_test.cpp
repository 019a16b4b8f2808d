// Place Dimension and Place Coordinate through the frame: the eight tracks and the label of each kind
// of measurement, the rotation of the text, the short measurement with its arrows outside, the
// coordinate cross and its text, Esc at the end point, and one Undo for a whole run.
#include "tests/edit/place_fixture.h"

#include "edit/dimensions.h"
#include "model/factory.h"
#include "uikit/feedback.h"
#include "view/view_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace {

using TSegment = std::array<TCoord, 4>;

TSegment Normalized(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (std::tie(X2, Y2) < std::tie(X1, Y1))
        return { X2, Y2, X1, Y1 };
    return { X1, Y1, X2, Y2 };
}

std::vector<TSegment> Sorted(std::vector<TSegment> S)
{
    std::sort(S.begin(), S.end());
    return S;
}

std::vector<TSegment> BoardSegments()
{
    std::vector<TSegment> S;
    for (TTrack* T : PlaceTest::Tracks())
        S.push_back(Normalized(T->X1, T->Y1, T->X2, T->Y2));
    return Sorted(S);
}

class DimensionsTest : public PlaceTest {
protected:
    void SetUp() override
    {
        PlaceTest::SetUp();
        SessionSettings->StringSize = 60 * Mil;
        SetBoardImperialUnits(true);
    }
    // One run of Place Dimension: start, end, then the start prompt cancelled.
    void Measure(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, bool Accept = true)
    {
        PostCommand(7);
        Click(X1, Y1);
        MoveTo(X2, Y2);
        if (Accept)
            Click(X2, Y2);
        else
            RightClick();
        RightClick();
        Pump();
    }
};

// The local frame turned by a multiple of 90 degrees, exactly.
struct TQuarterFrame {
    TCoord X0, Y0;
    int Quarter;
    std::pair<TCoord, TCoord> operator()(TCoord X, TCoord Y) const
    {
        switch (Quarter) {
        case 1:
            return { X0 - Y, Y0 + X };
        case 2:
            return { X0 - X, Y0 - Y };
        case 3:
            return { X0 + Y, Y0 - X };
        default:
            return { X0 + X, Y0 + Y };
        }
    }
};

TEST_F(DimensionsTest, AxisMeasurementsDrawTheirEightTracksAndTurnTheLabel)
{
    const TCoord G1 = 100'000; // the snap grid
    const TCoord M = 10 * Mil;
    struct TCase {
        const char* Name;
        TCoord X1, Y1, X2, Y2;
        int Quarter;
    };
    const TCase Cases[] = {
        { "rightwards", 10'000'000, 20'000'000, 30'000'000, 20'000'000, 0 },
        { "upwards", 20'000'000, 5'000'000, 20'000'000, 30'000'000, 1 },
        { "leftwards", 40'000'000, 20'000'000, 12'000'000, 20'000'000, 2 },
        { "downwards", 20'000'000, 30'000'000, 20'000'000, 8'000'000, 3 },
        // Too short for its text: the line and arrows go outside, the text is centred and lowered.
        { "short", 20'000'000, 20'000'000, 20'300'000, 20'000'000, 0 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Wipe();
        Measure(C.X1, C.Y1, C.X2, C.Y2);
        const auto Texts = Strings();
        ASSERT_EQ(Texts.size(), 1u);
        const TStringPrim* S = Texts[0];
        const TCoord L = std::max(std::abs(C.X2 - C.X1), std::abs(C.Y2 - C.Y1));
        EXPECT_EQ(S->Text, FormatSnappedLength(L));
        EXPECT_EQ(S->Rotation, 90.0 * C.Quarter);
        EXPECT_EQ(S->Layer, TopLayer);
        EXPECT_EQ(S->Net, nullptr);
        // The text box before it was turned.
        TStringPrim Flat = *S;
        Flat.Rotation = 0;
        UpdateStringExtents(&Flat);
        const TCoord W = Flat.X2 - Flat.X1, H = Flat.Y2 - Flat.Y1;
        TCoord G = (L - (W + 2 * M)) / 2;
        if (2 * G1 > G)
            G = -3 * G1;
        const TCoord A = G >= 0 ? H : -H;
        const TQuarterFrame F1 { C.X1, C.Y1, C.Quarter };
        const auto Seg = [&](std::pair<TCoord, TCoord> P, std::pair<TCoord, TCoord> Q) {
            return Normalized(P.first, P.second, Q.first, Q.second);
        };
        const std::vector<TSegment> Expected = Sorted({
            Seg(F1(0, 0), F1(G, 0)),
            Seg(F1(L, 0), F1(L - G, 0)),
            Seg(F1(0, 0), F1(A, H / 3)),
            Seg(F1(0, 0), F1(A, -(H / 3))),
            Seg(F1(L, 0), F1(L - A, H / 3)),
            Seg(F1(L, 0), F1(L - A, -(H / 3))),
            Seg(F1(0, G1), F1(0, -G1)),
            Seg(F1(L, G1), F1(L, -G1)),
        });
        EXPECT_EQ(BoardSegments(), Expected);
        const auto Q3 = G > 0 ? F1(G + M, -(H / 2)) : W + 2 * M <= L ? F1(M, -(H / 2)) : F1((L - W) / 2, -(H - G1));
        EXPECT_EQ(std::make_pair(S->X, S->Y), Q3);
        for (TTrack* T : Tracks()) {
            EXPECT_EQ(T->Width, 10 * Mil);
            EXPECT_EQ(T->Net, nullptr);
            EXPECT_EQ(T->Status, 0);
        }
        if (std::string(C.Name) == "short")
            EXPECT_LT(G, 0);
        else
            EXPECT_GT(G, 0);
    }
}

TEST_F(DimensionsTest, DiagonalMeasurementsShowThePlainLengthAndTheirDirection)
{
    struct TCase {
        TCoord DX, DY;
        double Rotation;
    };
    // 45 degrees up to the right, 3-4-5 up to the left (126.87 rounds to 127), down to the left.
    const TCase Cases[]
        = { { 1'000'000, 1'000'000, 45 }, { -3'000'000, 4'000'000, 127 }, { -2'000'000, -1'000'000, 207 } };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Rotation);
        Wipe();
        Measure(20'000'000, 15'000'000, 20'000'000 + C.DX, 15'000'000 + C.DY);
        const auto Texts = Strings();
        ASSERT_EQ(Texts.size(), 1u);
        const TCoord L = static_cast<TCoord>(std::lround(std::hypot(double(C.DX), double(C.DY))));
        EXPECT_EQ(Texts[0]->Text, LengthText(L));
        EXPECT_EQ(Texts[0]->Rotation, C.Rotation);
        ASSERT_EQ(CountTracks(), 8);
        // Whatever the direction, each extension line is two snap grids long.
        int Extensions = 0;
        for (TTrack* T : Tracks())
            if (std::abs(std::hypot(double(T->X2 - T->X1), double(T->Y2 - T->Y1)) - 200'000) <= 2)
                ++Extensions;
        EXPECT_GE(Extensions, 2);
    }
    // The 1-1 diagonal is not a whole number of grids: the plain format is not the snapped one.
    EXPECT_NE(LengthText(1'414'214), FormatSnappedLength(1'414'214));
}

TEST_F(DimensionsTest, TheMeasuringLineLeavesNoTraceAndThePlacedDimensionIsDrawn)
{
    Pump();
    const std::vector<ColorRef> Before = Pixels();
    const ColorRef Background = PixelAt(20'000'000, 20'000'000);
    Measure(10'000'000, 20'000'000, 30'000'000, 20'000'000, false);
    EXPECT_EQ(Pixels(), Before);
    EXPECT_EQ(CountTracks(), 0);
    Measure(10'000'000, 20'000'000, 30'000'000, 20'000'000);
    // The extension line at the start point.
    EXPECT_NE(PixelAt(10'000'000, 20'000'000), Background);
}

TEST_F(DimensionsTest, ARunIsOneUndoStepAndMarksTheBoardModified)
{
    PostCommand(7);
    Click(10'000'000, 10'000'000);
    Click(20'000'000, 10'000'000);
    Click(10'000'000, 20'000'000);
    RightClick(); // Esc at the end point places nothing of this one
    Click(10'000'000, 30'000'000);
    Click(30'000'000, 30'000'000);
    RightClick();
    Pump();
    EXPECT_EQ(CountTracks(), 16);
    EXPECT_EQ(Strings().size(), 2u);
    EXPECT_TRUE(IsBoardModified());
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Dimension");
    EXPECT_EQ(UndoListLength(GetBoardUndoList()), 1u);
    Undo();
    EXPECT_EQ(CountTracks(), 0);
    EXPECT_TRUE(Strings().empty());
}

TEST_F(DimensionsTest, CoordinateMarksReadTheirPointAgainstTheRelativeOrigin)
{
    SetBoardOrigin(5'000'000, 2'000'000);
    PostCommand(230);
    Click(25'000'000, 12'000'000);
    Click(15'000'000, 7'000'000);
    RightClick();
    Pump();
    EXPECT_TRUE(IsBoardModified());
    ASSERT_EQ(CountTracks(), 4);
    const std::vector<TSegment> Expected = Sorted({ Normalized(24'900'000, 12'000'000, 25'100'000, 12'000'000),
        Normalized(25'000'000, 11'900'000, 25'000'000, 12'100'000),
        Normalized(14'900'000, 7'000'000, 15'100'000, 7'000'000),
        Normalized(15'000'000, 6'900'000, 15'000'000, 7'100'000) });
    EXPECT_EQ(BoardSegments(), Expected);
    std::vector<std::string> Texts;
    for (TStringPrim* S : Strings()) {
        Texts.push_back(S->Text);
        // One snap grid right of the point, on its level.
        EXPECT_TRUE((S->X == 25'100'000 && S->Y == 12'000'000) || (S->X == 15'100'000 && S->Y == 7'000'000));
    }
    std::sort(Texts.begin(), Texts.end());
    EXPECT_EQ(Texts, (std::vector<std::string> { "1000mil,500mil", "2000mil,1000mil" }));
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Place Coordinate");
    Undo();
    EXPECT_EQ(CountTracks(), 0);
    EXPECT_TRUE(Strings().empty());
}

} // namespace
