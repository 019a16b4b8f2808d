// The binary format's tables: track forms, reals, and the first-line detection of every format.
#include "files/binary_format.h"
#include "files/board_file_format.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BinaryFormat, TrackFormsFollowTheDirection)
{
    struct Row {
        int X1, Y1, X2, Y2;
        // Empty when both ends are the same point, as a track without length has no direction.
        std::optional<TTrackForm> Form;
    };
    const Row Rows[] = {
        { 100, 200, 300, 200, TTrackForm::Horizontal },
        { 100, 200, 100, 500, TTrackForm::Vertical },
        { 100, 200, 300, 400, TTrackForm::Rising },
        { 100, 200, 300, 0, TTrackForm::Falling },
        { 0, 0, 3, 7, TTrackForm::Other },
        { 5, 5, 5, 5, std::nullopt },
    };
    // The diagonal forms need equal steps in X and Y: 200 and 200 is rising, 200 and -200 falling,
    // but 3 and 7 is neither.
    for (const Row& R : Rows)
        EXPECT_EQ(TrackFormOf(R.X1, R.Y1, R.X2, R.Y2), R.Form) << R.X1 << "," << R.Y1 << " " << R.X2 << "," << R.Y2;
}

// The 23 characters are a sign or blank, one digit, the point, 14 decimals, the E, its sign and
// four exponent digits.
TEST(BinaryFormat, RealsTakeTheExponentFormOfWidth23)
{
    struct Row {
        double Value;
        const char* Text;
    };
    const Row Rows[] = {
        { 0.0, " 0.00000000000000E+0000" },
        { 12.5, " 1.25000000000000E+0001" },
        { -0.001, "-1.00000000000000E-0003" },
        { 1e300, " 1.00000000000000E+0300" },
    };
    for (const Row& R : Rows) {
        const std::string Text = FormatBinaryReal(R.Value);
        EXPECT_EQ(Text, R.Text);
        EXPECT_EQ(Text.size(), 23u);
        // An exact comparison works here because these values need far fewer than 15 digits.
        EXPECT_EQ(ParseBinaryReal(Text), R.Value);
    }
    // NaN is written as zero, since the parser would refuse the text "nan".
    EXPECT_EQ(FormatBinaryReal(std::nan("")), FormatBinaryReal(0.0));
}

TEST(BinaryFormat, OnlyWholeDecimalTextsConvert)
{
    EXPECT_EQ(ParseBinaryReal("  42 "), 42.0);
    EXPECT_EQ(ParseBinaryReal("1.5E+0002"), 150.0);
    // Blanks around a number are fine but blanks alone are not. 1e999 has the right form and is
    // refused because it overflows a double.
    for (const char* Bad : { "", "   ", "1.5x", "inf", "nan", "0x10", "1e999", "--1" })
        EXPECT_FALSE(ParseBinaryReal(Bad).has_value()) << Bad;
}

// Versions 1.10 to 2.70 take the codes 17 to 25 in order. Letter case does not matter, and bytes
// before and after the text are passed over, as the second row shows.
TEST(BinaryFormat, FirstLinesNameTheirFormat)
{
    struct Row {
        const char* Line;
        TBoardFileFormat Code;
    };
    const Row Rows[] = {
        { "PCB FILE 9 VERSION 2.70", 25 },
        { "\x17\xA1PCB FILE 9 VERSION 1.10\x03", 17 },
        { "PCB FILE 9 VERSION 2.00", 18 },
        { "PCB FILE 9 VERSION 2.10", 19 },
        { "PCB FILE 9 VERSION 2.60", 24 },
        { "PCB FILE 9 VERSION 3.00", 1 },
        { "pcb file 6 version 2.60", 13 },
        { "PCB FILE 6 VERSION 9.99", 14 },
        { "PCB FILE 6", 5 },
        { "PCB FILE 7", 15 },
        { "PCB FILE 8", 16 },
        { "PCB FILE 4", 4 },
        { "PCB FILE 5", 4 },
        { "SCHEMA PCB FILE 6", 2 },
        { "*PADS-PCB*", 2 },
        { "TANGO PCB", 1 },
        { "  1234  ", 3 },
        { "-12", 3 },
        { "99999", 0 },
        { "12 34", 0 },
        { "hello", 0 },
        { "", 0 },
    };
    for (const Row& R : Rows)
        EXPECT_EQ(ClassifyBoardFileLine(R.Line), R.Code) << R.Line;
}

TEST(BinaryFormat, SavesEndInTheBoardExtension)
{
    EXPECT_EQ(BoardBaseName("/a.b/board.xyz"), "/a.b/board");
    EXPECT_EQ(BoardBaseName("/a.b/board"), "/a.b/board");
    EXPECT_EQ(BoardFileNameFor("/d/board.xyz"), "/d/board.PCB");
    EXPECT_EQ(BoardBackupNameFor("/d/board.xyz"), "/d/board.BAK");
    EXPECT_EQ(BoardFileNameFor("/d/board.pcb"), "/d/board.pcb");
    EXPECT_EQ(BoardBackupNameFor("/d/board.pcb"), "/d/board.bak");
    EXPECT_EQ(BoardFileNameFor("/d/board.Pcb"), "/d/board.Pcb");
    EXPECT_EQ(BoardFileNameFor("/d/board"), "/d/board.PCB");
}
