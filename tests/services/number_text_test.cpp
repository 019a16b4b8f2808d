// Number text of the files: the exponent and fixed forms and the readers, the same under a locale
// whose decimal separator is a comma.
#include <gtest/gtest.h>

#include "services/number_text.h"
#include "tests/support/comma_locale.h"

#include <cmath>
#include <limits>

namespace {

// Checks how reals are written in exponent and fixed form and how real and integer texts are read
// back. CheckEveryForm runs both tables and some single cases; one test calls it in the locale it
// finds, the other under a locale with a decimal comma, and the results must be identical.
struct FormatRow {
    double Value;
    const char* Exponent;
    const char* Fixed3; // width 5, 3 decimals
};

// Width 5 is a minimum, so 200000.000 is written in full. NaN is written as zero, and negative
// zero keeps its sign only in the fixed form. A null Fixed3 skips the fixed check.
const FormatRow FormatRows[] = {
    { 1.0, " 1.00000000000000E+0000", "1.000" },
    { -2.5, "-2.50000000000000E+0000", "-2.500" },
    { 200000.0, " 2.00000000000000E+0005", "200000.000" },
    { 0.00012345, " 1.23450000000000E-0004", "0.000" },
    { 0.0, " 0.00000000000000E+0000", "0.000" },
    { -0.0, " 0.00000000000000E+0000", "-0.000" },
    { 1e300, " 1.00000000000000E+0300", nullptr },
    { std::numeric_limits<double>::quiet_NaN(), " 0.00000000000000E+0000", "0.000" },
    { 0.5, " 5.00000000000000E-0001", "0.500" },
};

struct ParseRow {
    const char* Text;
    bool Ok;
    double Value;
};

// The whole text must be a finite decimal number: a comma, a bare exponent, hexadecimal, or a
// value too large for a double is refused. Value is not compared when Ok is false.
const ParseRow ParseRows[] = {
    { "1.5", true, 1.5 },
    { "+1.5", true, 1.5 },
    { "-1.5E2", true, -150.0 },
    { ".5", true, 0.5 },
    { "-.5", true, -0.5 },
    { "2.", true, 2.0 },
    { " 2.00000000000000E+0005", false, 0 }, // blanks are the caller's to trim
    { "1,5", false, 0 },
    { "1e", false, 0 },
    { "inf", false, 0 },
    { "nan", false, 0 },
    { "0x10", false, 0 },
    { "1e999", false, 0 },
    { "+-1", false, 0 },
    { "", false, 0 },
};

void CheckEveryForm()
{
    for (const FormatRow& R : FormatRows) {
        EXPECT_EQ(FormatExponentReal(R.Value), R.Exponent) << R.Value;
        // One place for the sign, a digit, the point, 14 decimals, E, its sign and four exponent
        // digits make 23.
        EXPECT_EQ(FormatExponentReal(R.Value).size(), 23u);
        if (R.Fixed3) {
            EXPECT_EQ(FormatFixedReal(R.Value, 5, 3), R.Fixed3) << R.Value;
        }
    }
    EXPECT_EQ(FormatFixedReal(1.5, 8, 4), "  1.5000");
    EXPECT_EQ(FormatFixedReal(2.0, 1, 0), "2");
    for (const ParseRow& R : ParseRows) {
        const auto Parsed = ParseDecimalReal(R.Text);
        EXPECT_EQ(Parsed.has_value(), R.Ok) << R.Text;
        if (Parsed && R.Ok) {
            EXPECT_EQ(*Parsed, R.Value) << R.Text;
        }
    }
    double Typed = 7;
    // Unlike ParseDecimalReal, this reader skips leading blanks. On failure it leaves the variable
    // alone, so 12.25 survives the next call.
    EXPECT_TRUE(ReadRealText("  12.25", Typed));
    EXPECT_EQ(Typed, 12.25);
    EXPECT_FALSE(ReadRealText("12,25", Typed));
    EXPECT_EQ(Typed, 12.25);
    EXPECT_EQ(ParseDecimalInteger("+42"), 42);
    EXPECT_EQ(ParseDecimalInteger("-7"), -7);
    EXPECT_FALSE(ParseDecimalInteger("1.000").has_value());
    EXPECT_FALSE(ParseDecimalInteger("++1").has_value());
    // Every written form reads back exactly.
    for (double V : { 1.0 / 3.0, -123456.789, 999990000.0, 4e-7 }) {
        const std::string Text = FormatExponentReal(V);
        // A positive number starts with a blank, which ParseDecimalReal refuses, so it is taken
        // off first.
        const auto Back = ParseDecimalReal(std::string_view(Text).substr(Text[0] == ' ' ? 1 : 0));
        ASSERT_TRUE(Back.has_value()) << Text;
        // The text carries 15 significant digits, so a value such as 1/3 is compared within a
        // relative 1e-14, not bit for bit.
        EXPECT_NEAR(*Back, V, std::fabs(V) * 1e-14) << Text;
    }
}

} // namespace

TEST(NumberText, FormsAndReaders)
{
    CheckEveryForm();
}

TEST(NumberText, TheLocaleChangesNothing)
{
    CommaDecimalLocale Comma;
    KDX_REQUIRE_COMMA_LOCALE(Comma);
    CheckEveryForm();
}
