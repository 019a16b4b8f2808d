// The outlines themselves: octagon corners at several sizes, oblong axes, stroke edges and relief
// spokes, as every medium draws them.
#include "graphics/pad_outlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using TCorners = std::array<TOutlinePoint, 8>;

struct TOctagonCase {
    std::int64_t HX, HY;
    TCorners Expected;
};

TEST(PadOutlines, OctagonCornersAtSeveralSizes)
{
    const TOctagonCase Cases[] = {
        // Square, even: flats of half length 5 about each axis, 45-degree chamfers.
        { 10, 10,
            { { { 10, -5 }, { 10, 5 }, { 5, 10 }, { -5, 10 }, { -10, 5 }, { -10, -5 }, { -5, -10 }, { 5, -10 } } } },
        // Square, odd (whole pixels): the short flat keeps 5 / 2 = 2, the long cut is 2 as well.
        { 5, 5, { { { 5, -2 }, { 5, 2 }, { 3, 5 }, { -3, 5 }, { -5, 2 }, { -5, -2 }, { -3, -5 }, { 3, -5 } } } },
        // Wide: the chamfer is half the smaller half size.
        { 30, 10,
            { { { 30, -5 }, { 30, 5 }, { 25, 10 }, { -25, 10 }, { -30, 5 }, { -30, -5 }, { -25, -10 },
                { 25, -10 } } } },
        // Tall and odd: the flat on the short (top) side is 7 / 2 = 3 either side, walked clockwise from
        // its left end.
        { 7, 20,
            { { { -3, 20 }, { 3, 20 }, { 7, 17 }, { 7, -17 }, { 3, -20 }, { -3, -20 }, { -7, -17 }, { -7, 17 } } } },
        // A pixel-sized pad keeps no side flat: the corners meet on the axis.
        { 1, 1, { { { 1, 0 }, { 1, 0 }, { 1, 1 }, { -1, 1 }, { -1, 0 }, { -1, 0 }, { -1, -1 }, { 1, -1 } } } },
        // Board units: a 60 x 40 mil pad.
        { 300'000, 200'000,
            { { { 300'000, -100'000 }, { 300'000, 100'000 }, { 200'000, 200'000 }, { -200'000, 200'000 },
                { -300'000, 100'000 }, { -300'000, -100'000 }, { -200'000, -200'000 }, { 200'000, -200'000 } } } },
    };
    for (const TOctagonCase& C : Cases) {
        const TCorners Got = PadOctagonCorners(C.HX, C.HY);
        for (std::size_t I = 0; I < 8; ++I) {
            EXPECT_EQ(Got[I].X, C.Expected[I].X) << C.HX << "x" << C.HY << " corner " << I;
            EXPECT_EQ(Got[I].Y, C.Expected[I].Y) << C.HX << "x" << C.HY << " corner " << I;
        }
    }
}

TEST(PadOutlines, OctagonWithExplicitCutsIsSymmetricAboutBothAxes)
{
    const TCorners C = OctagonCorners(40, 25, 12, 9);
    const TCorners Expected = { { { 40, -16 }, { 40, 16 }, { 28, 25 }, { -28, 25 }, { -40, 16 }, { -40, -16 },
        { -28, -25 }, { 28, -25 } } };
    EXPECT_EQ(C, Expected);
}

TEST(PadOutlines, OblongsRunAlongTheirLongAxis)
{
    struct TCase {
        std::int64_t HX, HY;
        TOutlinePoint Start, End;
        std::int64_t Radius;
    };
    const TCase Cases[] = {
        { 30, 10, { -20, 0 }, { 20, 0 }, 10 },
        { 10, 30, { 0, -20 }, { 0, 20 }, 10 },
        // Equal sizes: a disc, its axis a point on the vertical form.
        { 12, 12, { 0, 0 }, { 0, 0 }, 12 },
        // One unit longer than wide still has an axis.
        { 400'001, 400'000, { -1, 0 }, { 1, 0 }, 400'000 },
    };
    for (const TCase& C : Cases) {
        const TOblongOutline O = OblongOutline(C.HX, C.HY);
        EXPECT_EQ(O.AxisStart, C.Start) << C.HX << "x" << C.HY;
        EXPECT_EQ(O.AxisEnd, C.End) << C.HX << "x" << C.HY;
        EXPECT_EQ(O.Radius, C.Radius) << C.HX << "x" << C.HY;
    }
}

// The media turn the corners themselves; the outline has to make that consistent: a pad turned a
// quarter is the pad with its sizes exchanged, and a half turn leaves every octagon as it was.
TEST(PadOutlines, TurnedOctagonsAreTheOctagonsOfTheTurnedSizes)
{
    const auto Sorted = [](TCorners C) {
        std::sort(C.begin(), C.end(),
            [](const TOutlinePoint& A, const TOutlinePoint& B) { return A.X != B.X ? A.X < B.X : A.Y < B.Y; });
        return C;
    };
    const auto Turned = [](TCorners C, int Quarters) {
        for (TOutlinePoint& P : C)
            for (int Q = 0; Q < Quarters; ++Q)
                P = { -P.Y, P.X };
        return C;
    };
    const std::pair<std::int64_t, std::int64_t> Sizes[]
        = { { 30, 10 }, { 20, 7 }, { 21, 8 }, { 300'000, 200'000 }, { 10, 10 }, { 5, 5 } };
    for (const auto& [HX, HY] : Sizes) {
        SCOPED_TRACE(std::to_string(HX) + "x" + std::to_string(HY));
        const TCorners C = PadOctagonCorners(HX, HY);
        EXPECT_EQ(Sorted(Turned(C, 2)), Sorted(C));
        // An odd square in whole pixels keeps its short flats on the X sides only, so its quarter turn
        // differs by a pixel; every other size turns into its exchanged twin.
        if (HX != HY || HX % 2 == 0) {
            EXPECT_EQ(Sorted(Turned(C, 1)), Sorted(PadOctagonCorners(HY, HX)));
            EXPECT_EQ(Sorted(Turned(C, 3)), Sorted(PadOctagonCorners(HY, HX)));
        }
    }
}

TEST(PadOutlines, WideStrokeEdgesLieAHalfWidthFromTheCentreLine)
{
    // 45 degrees up: the edges sit across the line, a little off the exact normal because of 1.57.
    const TStrokeEdges Up = WideStrokeEdges(100, 100, 50);
    EXPECT_NEAR(Up.Direction, 45, 1e-9);
    EXPECT_NEAR(std::hypot(Up.OX, Up.OY), 50, 1e-9);
    EXPECT_NEAR(Up.OX, 50 * std::cos(1.57 - M_PI / 4), 1e-9);
    EXPECT_NEAR(Up.OY, 50 * std::sin(1.57 - M_PI / 4), 1e-9);
    // Down to the right: the first edge, at (OX, -OY), lies below and left of the start, across the line
    // to within the 1.57 constant.
    const TStrokeEdges Down = WideStrokeEdges(300, -100, 20);
    EXPECT_NEAR(Down.Direction, std::atan(-1.0 / 3) * 180 / M_PI, 1e-9);
    EXPECT_LT(Down.OX, 0);
    EXPECT_GT(Down.OY, 0);
    EXPECT_NEAR(std::hypot(Down.OX, Down.OY), 20, 1e-9);
    EXPECT_NEAR((Down.OX * 300 - Down.OY * -100) / (20 * std::hypot(300, 100)), 0, 0.001);
}

TEST(PadOutlines, ReliefSpokesAndGaps)
{
    struct TCase {
        std::int64_t Size, Gap, Spoke;
        std::int32_t Entries;
        std::int64_t Radius;
        double Half;
        std::vector<double> Spokes;
    };
    const TCase Cases[] = {
        // Ring centre line at (Size + Gap) / 2; half gap angle from the spoke and gap widths.
        { 600'000, 100'000, 100'000, 4, 350'000, 16, { 45, 135, 225, 315 } },
        { 600'000, 100'000, 100'000, 2, 350'000, 16, { 45, 225 } },
        { 600'000, 100'000, 100'000, 3, 350'000, 16, { 45, 225 } },
        // A zero ring takes the stand-in radius rather than dividing by zero.
        { 0, 0, 0, 4, 10'000, 0, { 45, 135, 225, 315 } },
    };
    for (const TCase& C : Cases) {
        const TReliefOutline R = ReliefOutline(C.Size, C.Gap, C.Spoke, C.Entries);
        EXPECT_EQ(R.Radius, C.Radius);
        EXPECT_EQ(R.HalfGapDegrees, C.Half);
        EXPECT_EQ(std::vector<double>(R.SpokeAngles().begin(), R.SpokeAngles().end()), C.Spokes);
        ASSERT_EQ(R.RingArcs().size(), C.Spokes.size());
        for (std::size_t I = 0; I < R.RingArcs().size(); ++I) {
            EXPECT_EQ(R.RingArcs()[I].Start, C.Spokes[I] + C.Half);
            EXPECT_EQ(R.RingArcs()[I].End, C.Spokes[(I + 1) % C.Spokes.size()] - C.Half);
        }
    }
}

TEST(PadOutlines, ReliefRingsFromTheOutputsOwnRadiusAndGap)
{
    // The half gap angle itself is unrounded: 100,000 across a 350,000 ring is 15.95 degrees.
    EXPECT_NEAR(ReliefHalfGapAngle(100'000, 350'000), 15.945395900922854, 1e-9);
    EXPECT_NEAR(ReliefHalfGapAngle(350'000, 350'000), 45, 1e-9);
    // The arcs run between the spokes in order, the last through 0 degrees.
    const TReliefOutline R = ReliefRing(500'000, 15, 4);
    EXPECT_EQ(R.Radius, 500'000);
    ASSERT_EQ(R.RingArcs().size(), 4u);
    EXPECT_EQ(R.RingArcs()[0].Start, 60);
    EXPECT_EQ(R.RingArcs()[0].End, 120);
    EXPECT_EQ(R.RingArcs()[3].Start, 330);
    EXPECT_EQ(R.RingArcs()[3].End, 30);
}

// The pen plotter's octagon cuts both axes alike, where the pad octagon cuts an odd short side by the
// larger half; for even sizes the two are the same octagon.
TEST(PadOutlines, EqualCutOctagonsDifferFromThePadOctagonOnlyForOddSizes)
{
    EXPECT_EQ(EqualCutOctagonCorners(30, 10), PadOctagonCorners(30, 10));
    EXPECT_EQ(EqualCutOctagonCorners(7, 7), OctagonCorners(7, 7, 3, 3));
    EXPECT_NE(EqualCutOctagonCorners(7, 7), PadOctagonCorners(7, 7));
    const TCorners Tall = EqualCutOctagonCorners(7, 20);
    EXPECT_EQ(Tall[0], (TOutlinePoint { 7, -17 }));
    EXPECT_EQ(Tall[2], (TOutlinePoint { 4, 20 }));
}

// The pen plotter's stroke edges: a true right angle off the centre line in whole units, exact along
// the axes, the plotter's 0.7071 on the diagonals, above and below for a stroke of no length.
TEST(PadOutlines, PerpendicularStrokeOffsetsByDirection)
{
    struct TCase {
        std::int64_t DX, DY, HW;
        TStrokeOffset Expected;
    };
    const TCase Cases[] = {
        { 0, 0, 50, { 0, 50 } }, { 0, 300, 50, { 50, 0 } }, { 0, -300, 50, { -50, 0 } }, { 300, 0, 50, { 0, 50 } },
        { -300, 0, 50, { 0, -50 } }, { 200, 200, 100'000, { 70'710, 70'710 } },
        { -200, 200, 100'000, { 70'710, -70'710 } }, { 300, 400, 50, { 40, 30 } },
        { -400, -300, 50'000, { -30'000, -40'000 } }, { 1, 3, 7, { 7, 2 } }, // 6.64 and 2.21 rounded
    };
    for (const TCase& C : Cases) {
        const TStrokeOffset O = PerpendicularStrokeOffset(C.DX, C.DY, C.HW);
        EXPECT_EQ(O, C.Expected) << C.DX << "," << C.DY << " half width " << C.HW;
    }
}

// Each medium's rounding of the relief's half gap angle, where the rules part: 30.19 degrees (the window
// and the printer take it up to 31, the plotters round it to 30) and 0 degrees (taken up by a half, the
// window's even rounding keeps 0 and the printer's gives 1).
TEST(PadOutlines, ReliefHalfGapsRoundAsEachMediumRounds)
{
    struct TCase {
        std::int64_t HalfWidth;
        THalfGapRounding Rounding;
        double Half;
    };
    const TCase Cases[] = {
        { 58'189, THalfGapRounding::UpHalvesToEven, 31 }, { 58'189, THalfGapRounding::UpHalvesAway, 31 },
        { 58'189, THalfGapRounding::Nearest, 30 }, { 0, THalfGapRounding::UpHalvesToEven, 0 },
        { 0, THalfGapRounding::UpHalvesAway, 1 }, { 0, THalfGapRounding::Nearest, 0 },
        { 100'000 * 35 / 10, THalfGapRounding::Nearest, 74 }, // 74.05 degrees
    };
    for (const TCase& C : Cases) {
        const TReliefOutline R = ReliefRingAcross(100'000, C.HalfWidth, 4, C.Rounding);
        EXPECT_EQ(R.HalfGapDegrees, C.Half) << C.HalfWidth << " " << int(C.Rounding);
        EXPECT_EQ(R.Radius, 100'000);
        EXPECT_EQ(R.RingArcs()[0].Start, 45 + C.Half);
    }
    // The window's relief is the ring of its own rule.
    EXPECT_EQ(ReliefOutline(600'000, 100'000, 100'000, 2).HalfGapDegrees,
        ReliefRingAcross(350'000, 100'000, 2, THalfGapRounding::UpHalvesToEven).HalfGapDegrees);
}

} // namespace
