// Units: parsing and formatting in mil and mm, round trips, range checks and the scroll mapping.
#include "model/units.h"

#include "services/rounding.h"
#include "tests/model/model_fixture.h"

#include <cmath>

#include <random>

namespace {

using Units = ModelTest;

TEST_F(Units, ParseLengthReadsTheUnitSuffix)
{
    struct TRow {
        const char* Text;
        bool BoardInMil;
        bool Ok;
        TCoord Value;
        bool IsMil;
    };
    // A mil is 10'000 units, and a bare number takes the board's unit: "25" on a metric board is
    // 25 * 10'000 / 0.0254 = 9'842'519.7, rounded to 9'842'520. A suffix overrides the board in
    // either case of letters, but must follow the digits directly. 300000mil would be
    // 3'000'000'000 units, above 2'147'483'647.
    const TRow Rows[] = {
        { "25mil", true, true, 250'000, true },
        { "25MIL", false, true, 250'000, true },
        { "25", true, true, 250'000, true },
        { "25", false, true, 9'842'520, false },
        { "0.635mm", true, true, 250'000, false },
        { "-1.5", true, true, -15'000, true },
        { "1e2", true, true, 1'000'000, true },
        { "10 MIL", true, false, 0, false },
        { "5MMX", true, false, 0, false },
        { "", true, false, 0, false },
        { "abc", true, false, 0, false },
        { "1.", true, true, 10'000, true },
        // Beyond the 32-bit range of a coordinate: refused, not wrapped.
        { "300000mil", true, false, 0, false },
        { "1e300", true, false, 0, false },
    };
    ASSERT_NE(OpenBoard(), nullptr);
    for (const TRow& R : Rows) {
        SetBoardImperialUnits(R.BoardInMil);
        TCoord Value = -7;
        // Starts as the opposite of the expected answer, so a successful parse has to write it,
        // while a refused one must leave both this and the -7 alone.
        bool IsMil = !R.IsMil;
        const bool Before = IsMil;
        EXPECT_EQ(ParseLength(R.Text, Value, IsMil), R.Ok) << R.Text;
        EXPECT_EQ(Value, R.Ok ? R.Value : -7) << R.Text;
        EXPECT_EQ(IsMil, R.Ok ? R.IsMil : Before) << R.Text;
    }
}

TEST_F(Units, ParseLengthExactHonoursAUnitAfterABlank)
{
    ASSERT_NE(OpenBoard(), nullptr);
    // Metric, so the bare "2.5" below is read as millimetres, while "10 mil" shows that a written
    // unit wins.
    SetBoardImperialUnits(false);
    double Value = 0;
    bool IsMil = false;
    EXPECT_TRUE(ParseLengthExact("10 mil", Value, IsMil));
    EXPECT_EQ(Value, 100'000.0);
    EXPECT_TRUE(IsMil);
    EXPECT_TRUE(ParseLengthExact("10 MM", Value, IsMil));
    EXPECT_FALSE(IsMil);
    EXPECT_NEAR(Value, 10 * 10'000 / 0.0254, 1e-6);
    EXPECT_TRUE(ParseLengthExact("2.5", Value, IsMil));
    EXPECT_NEAR(Value, 2.5 * 10'000 / 0.0254, 1e-6);
    EXPECT_TRUE(ParseLengthExact("0.00001mil", Value, IsMil));
    // A tenth of a unit survives, since this form returns a double and does not round to whole
    // coordinates.
    EXPECT_NEAR(Value, 0.1, 1e-9);
    EXPECT_FALSE(ParseLengthExact("x", Value, IsMil));
}

TEST_F(Units, FormatsDropTrailingZeros)
{
    EXPECT_EQ(FormatCoordMil(250'000), "25mil");
    EXPECT_EQ(FormatCoordMm(250'000), "0.635mm");
    EXPECT_EQ(FormatCoordMil(0), "0mil");
    EXPECT_EQ(FormatCoordMil(-15'000), "-1.5mil");
    EXPECT_EQ(FormatCoordMil(125'000), "12.5mil");
    // One unit is 0.0001 mil, which three decimals cannot show; the fine format below keeps it.
    EXPECT_EQ(FormatCoordMil(1), "0mil");
    EXPECT_EQ(FormatCoordMil(2'147'483'647), "214748.365mil");
    EXPECT_EQ(FormatUnitsFineIn(1.0, true), "0.0001mil");
    EXPECT_EQ(FormatUnitsFineIn(1.0, false), "0.00000254mm");
    EXPECT_EQ(StripTrailingZeros("12.500"), "12.5");
    EXPECT_EQ(StripTrailingZeros("10.000"), "10");
    // No decimal point, so these zeros belong to the number and must stay.
    EXPECT_EQ(StripTrailingZeros("100"), "100");
    // The test opens no board, and the text comes out in mil.
    EXPECT_EQ(FormatCoord(250'000), "25mil");
}

TEST_F(Units, RoundTripsInMilAndMm)
{
    ASSERT_NE(OpenBoard(), nullptr);
    // The fixed seed makes each run try the same 2000 values, from -1'000'000'000 to 999'999'999.
    std::mt19937 Rng(7);
    for (int I = 0; I < 2000; ++I) {
        const TCoord U = static_cast<TCoord>(Rng() % 2'000'000'000) - 1'000'000'000;
        TCoord Back = 0;
        bool IsMil = false;
        // Mil text carries 3 decimals: ten units is the resolution.
        ASSERT_TRUE(ParseLength(FormatCoordMil(U), Back, IsMil)) << U;
        // Rounding to a step of ten units is off by at most five. The difference is taken in 64
        // bits so that it cannot overflow.
        EXPECT_LE(std::abs(std::int64_t(Back) - U), 5) << U;
        EXPECT_TRUE(IsMil);
        // Mm text carries 5 decimals: about 3.94 units.
        ASSERT_TRUE(ParseLength(FormatCoordMm(U), Back, IsMil)) << U;
        // Half a step is about 1.97 units, so after rounding to a whole coordinate the error is at
        // most 2.
        EXPECT_LE(std::abs(std::int64_t(Back) - U), 2) << U;
        EXPECT_FALSE(IsMil);
    }
    // Exact values come back exactly.
    for (TCoord U : { 0, 10, 250'000, -15'000, 999'990'000 }) {
        // The values are multiples of ten units, so three decimals of a mil hold them without
        // loss.
        TCoord Back = 0;
        bool IsMil = false;
        ASSERT_TRUE(ParseLength(FormatCoordMil(U), Back, IsMil));
        EXPECT_EQ(Back, U);
    }
}

TEST_F(Units, ConversionsRoundAndSaturate)
{
    EXPECT_EQ(MilToUnits(25), 250'000);
    EXPECT_EQ(MmToUnits(25), 9'842'520);
    EXPECT_EQ(Round(0.5), 0); // halves go to the even neighbour
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Trunc(-2.7), -2);
    // Values out of range stop at the nearest 32-bit limit instead of wrapping, and a NaN becomes
    // 0. The mil conversions below saturate the same way.
    EXPECT_EQ(Round(1e20), 2'147'483'647);
    EXPECT_EQ(Trunc(-1e20), -2'147'483'647 - 1);
    EXPECT_EQ(Round(std::nan("")), 0);
    EXPECT_EQ(MilToUnits(1e12), 2'147'483'647);
    EXPECT_EQ(MilToUnits(-1e12), -2'147'483'647 - 1);
    // The result is itself rounded to three decimals: 12.3456 becomes 12.346.
    EXPECT_NEAR(UnitsToMil(123'456), 12.346, 1e-9);
    EXPECT_NEAR(UnitsToMil(-123'456), -12.346, 1e-9);
    EXPECT_EQ(UnitsToWholeMil(125'000), 12);
    // 999'990'000 units, or 99'999 mil, lies at scroll position 32767, and the mapping back
    // returns exactly that value.
    EXPECT_EQ(UnitsToScrollPos(999'990'000), 32767);
    EXPECT_EQ(UnitsToScrollPos(0), 0);
    EXPECT_EQ(ScrollPosToUnits(32767), 999'990'000);
    EXPECT_EQ(GetMilDecimals(), 3);
    EXPECT_EQ(GetMmDecimals(), 5);
}

} // namespace
