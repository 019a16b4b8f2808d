// Text helpers: trimming, numbers, file-name parts and the designator increment.
#include "services/text_helpers.h"

#include <gtest/gtest.h>

namespace {

// Exercises the text helpers as plain functions from input to output. The designator table is the
// densest part: each row applies one increment to one designator in place, and the expected result
// fixes how numbers, letters and carries behave. The remaining tests cover number parsing, padding
// and name clean-up, and the splitting of paths in both DOS and Unix style.
TEST(TextHelpers, DesignatorIncrementTable)
{
    struct TRow {
        const char* Designator;
        const char* Increment;
        const char* Result;
    };
    // A numeric increment adds to the designator's number, with a minus sign counting as part of
    // it: R-5 plus 1 is R-4. A letter increment steps by its place in the alphabet and uses just
    // its first letter, so A plus XYZ moves 24 places to Y. For ZZ plus B, the last Z moves two
    // places to B, the carry turns the first Z into A, and a new A goes in front: AAB.
    const TRow Rows[] = {
        { "R9", "1", "R10" },
        { "R-5", "1", "R-4" },
        { "5R", "2", "7R" },
        { "R12", "+2X", "R14" },
        { "R12", "-3", "R9" },
        { "U1A", "A", "U1B" },
        { "U1Z", "A", "U2A" },
        { "AZ", "A", "BA" },
        { "AZZ", "A", "BAA" },
        { "Z", "A", "AA" },
        { "u1z", "a", "u2a" },
        { "A", "XYZ", "Y" },
        { "A1", "B", "C1" },
        // A carry into a digit counts on decimally.
        { "U9Z", "A", "U10A" },
        { "U99Z", "A", "U100A" },
        // The carry wraps only Z of the overflowing letter's case and steps the next other character on.
        { "R-Z", "A", "R.A" },
        { "zZ", "A", "{A" },
        { "Zz", "a", "[a" },
        { "aZ", "A", "bA" },
        { "ZZ", "B", "AAB" },
        // Wide steps do not wrap at 16 bits.
        { "R32767", "1", "R32768" },
        { "R1", "100000", "R100001" },
        { "R99999999999", "1", "R100000000000" },
        // Only letters or digits step.
        { "R1", "+", "R1" },
        { "RA", "#", "RA" },
        { "R", "1", "R" },
        { "", "1", "" },
        { "R1", "", "R1" },
    };
    for (const TRow& R : Rows) {
        std::string D = R.Designator;
        IncrementDesignator(D, R.Increment);
        EXPECT_EQ(D, R.Result) << R.Designator << " + " << R.Increment;
    }
}

TEST(TextHelpers, TextToInteger)
{
    std::int32_t V = 99;
    EXPECT_TRUE(TextToInteger("", V));
    EXPECT_EQ(V, 0);
    EXPECT_FALSE(TextToInteger("12a", V));
    // On failure the output holds the 1-based position of the first bad character, here the a in
    // third place, so callers must test the result before using the value.
    EXPECT_EQ(V, 3);
    EXPECT_TRUE(TextToInteger("  -42", V));
    EXPECT_EQ(V, -42);
    EXPECT_TRUE(TextToInteger("$2A", V));
    // A dollar sign marks hexadecimal: 2 * 16 + 10 = 42.
    EXPECT_EQ(V, 42);
    EXPECT_TRUE(TextToInteger("-32768", V));
    EXPECT_EQ(V, -32768);
    // The accepted range is that of 16 bits although the output is a 32-bit integer, so 32768 is
    // refused while -32768 passes.
    EXPECT_FALSE(TextToInteger("32768", V));
    EXPECT_FALSE(TextToInteger("99999999999999999999", V));
}

TEST(TextHelpers, TrimPadAndNames)
{
    EXPECT_EQ(TrimBlanks("\t  R12 \r\n"), "R12");
    EXPECT_EQ(TrimRight("ab  "), "ab");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadWithBlanks("ab", 4), "  ab");
    EXPECT_EQ(PadLeftWith("7", '0', 3), "007");
    EXPECT_EQ(CharString('x', 3), "xxx");
    EXPECT_EQ(CharString('x', 0), "");
    // The blank is dropped, while each bracket becomes an underscore.
    EXPECT_EQ(SanitizeName("N et(1)"), "Net_1_");
    EXPECT_EQ(UpperCaseText("aBc1"), "ABC1");
    EXPECT_EQ(HexWord(42), "002A");
    EXPECT_EQ(RealToText(12.5), "12.500");
    EXPECT_EQ(LongToText(-7), "-7");
}

TEST(TextHelpers, FileNameParts)
{
    EXPECT_EQ(GetFileNamePart("C:BOARD.PCB"), "BOARD.PCB");
    EXPECT_EQ(GetFileNamePart("/home/d/board.pcb"), "board.pcb");
    EXPECT_EQ(GetDirectoryPart("C:\\DIR\\A.PCB"), "C:\\DIR");
    // The separator stays when it is the root itself; without it "C:" would mean the drive's
    // current directory.
    EXPECT_EQ(GetDirectoryPart("C:\\A.PCB"), "C:\\");
    EXPECT_EQ(GetDirectoryPart("C:A.PCB"), "C:");
    EXPECT_EQ(GetDirectoryPart("A.PCB"), "");
    EXPECT_EQ(GetDirectoryPart("/A.PCB"), "/");
    // The dot in V1.2 belongs to a directory, so the extension is appended and nothing is cut.
    EXPECT_EQ(ChangeExtension("C:\\V1.2\\BOARD", "PCB"), "C:\\V1.2\\BOARD.PCB");
    EXPECT_EQ(ChangeExtension("BOARD.PCB", "ECO"), "BOARD.ECO");
    EXPECT_EQ(ChangeExtension("", "ECO"), ".ECO");
    std::size_t Pos = 9;
    EXPECT_FALSE(FindExtensionDot("NODOT", Pos));
    // A failed search sets the position to 0 and does not leave the old 9.
    EXPECT_EQ(Pos, 0u);
}

} // namespace
