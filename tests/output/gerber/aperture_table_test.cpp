// The aperture table: its lookups, the aperture file both ways with its malformed lines, and the
// embedded definitions.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/scoped_temp_dir.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/gerber/aperture_table.h"
#include "services/rounding.h"

#include <fstream>
#include <memory>
#include <vector>

namespace {

// Exercises the global aperture table from its text file to the Gerber definitions written from
// it. Tests fill ApertureTable directly, through AddAperture or by loading a file from a scratch
// directory, then check lookups, sorting, number formats and the messages collected by the fake
// services. The table, the options, the board's unit and the decimal digits are shared state that
// the functions read when called, so a test sets unit and digits before it formats anything. SetUp
// starts each test with default settings, an imperial board and an empty table.
class ApertureTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("apt-" + ScopedTempDir::CurrentTestTag());
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        SetBoardImperialUnits(true);
        ClearApertureTable();
        // This global outlives a single test, so it is put back here rather than left as the last
        // test had it.
        ApertureSpaceWarned = false;
    }
    void TearDown() override
    {
        ClearApertureTable();
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return (Scratch->Path() / Name).string(); }
    // Takes sizes in mil and leaves the hole and relief fields at their defaults; tests that need
    // those set them afterwards.
    static TAperture Aperture(int D, int Shape, double X, double Y, int Use = au_Anything)
    {
        TAperture A;
        A.DCode = static_cast<std::int16_t>(D);
        A.Shape = static_cast<std::int16_t>(Shape);
        A.XSize = MilToUnits(X);
        A.YSize = MilToUnits(Y);
        A.Use = static_cast<std::uint8_t>(Use);
        return A;
    }
    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

TEST_F(ApertureTest, LinesOfTheFileAreWrittenInTheirColumns)
{
    TAperture Relief = Aperture(12, ak_Relief, 60, 60, au_Flashing);
    Relief.ReliefWidth = MilToUnits(10);
    Relief.ReliefGap = MilToUnits(20);
    Relief.ReliefEntries = 4;
    // The columns are D-code, shape, X size, Y size, hole and use. A relief line goes on with its
    // width, gap and number of entries.
    EXPECT_EQ(FormatApertureLine(Aperture(10, ak_Rounded, 50, 50)),
        "D10   ROUNDED            50.000      50.000       0.000 MULTI");
    EXPECT_EQ(FormatApertureLine(Relief),
        "D12   RELIEF             60.000      60.000       0.000 FLASH      10.000      20.000 4");
}

TEST_F(ApertureTest, SavingAndLoadingGivesTheSameTable)
{
    // The entries cover the fields that could get lost on the way: a fractional size, a hole, each
    // kind of use, the relief fields, and D-code 1000, the highest number accepted.
    ApertureTable = { Aperture(10, ak_Rounded, 50, 50), Aperture(11, ak_Rectangular, 60.25, 40, au_Flashing),
        Aperture(1000, ak_Octagonal, 70, 70, au_Drawing) };
    ApertureTable[1].HoleSize = MilToUnits(12.5);
    TAperture Relief = Aperture(14, ak_Relief, 80, 80, au_Flashing);
    Relief.ReliefWidth = MilToUnits(12);
    Relief.ReliefGap = MilToUnits(10);
    Relief.ReliefEntries = 2;
    ApertureTable.push_back(Relief);
    // A copy is needed because ClearApertureTable empties the global table before it is loaded
    // again.
    const std::vector<TAperture> Saved = ApertureTable;
    ASSERT_TRUE(SaveApertureFile(Path("ROUND.APT")));
    ClearApertureTable();
    ASSERT_TRUE(LoadApertureFile(Path("ROUND.APT")));
    ASSERT_EQ(ApertureCount(), 4);
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(ApertureTable[I].DCode, Saved[I].DCode);
        EXPECT_EQ(ApertureTable[I].Shape, Saved[I].Shape);
        EXPECT_EQ(ApertureTable[I].Use, Saved[I].Use);
        EXPECT_EQ(ApertureTable[I].XSize, Saved[I].XSize);
        EXPECT_EQ(ApertureTable[I].YSize, Saved[I].YSize);
        EXPECT_EQ(ApertureTable[I].HoleSize, Saved[I].HoleSize);
        EXPECT_EQ(ApertureTable[I].ReliefWidth, Saved[I].ReliefWidth);
        EXPECT_EQ(ApertureTable[I].ReliefGap, Saved[I].ReliefGap);
        EXPECT_EQ(ApertureTable[I].ReliefEntries, Saved[I].ReliefEntries);
    }
    EXPECT_TRUE(Services->Messages.empty());
}

TEST_F(ApertureTest, ReadingAcceptsTheOtherSpellingsAndSkipsWhatIsNoAperture)
{
    // Spaces, commas and tabs all separate fields, and a missing use is read as au_Anything. The
    // comment, the empty line and the line with a small d give no aperture but do not stop the
    // load, so three of the six lines remain.
    std::ofstream(Path("ALT.APT")) << "; comment\r\n\r\nd20 ROUNDED 5 5 0\r\n"
                                   << "  D10 square 50 50 0\r\n"
                                   << "D11,CIRCULAR,20,20,0,FLASH\r\n"
                                   << "D12\tTARGET\t12.5\t12.5\t0\tLINE\r\n";
    ASSERT_TRUE(LoadApertureFile(Path("ALT.APT")));
    ASSERT_EQ(ApertureCount(), 3);
    EXPECT_EQ(ApertureTable[0].Shape, ak_Rectangular);
    EXPECT_EQ(ApertureTable[0].Use, au_Anything);
    EXPECT_EQ(ApertureTable[1].Shape, ak_Rounded);
    EXPECT_EQ(ApertureTable[1].XSize, MilToUnits(20));
    EXPECT_EQ(ApertureTable[1].Use, au_Flashing);
    EXPECT_EQ(ApertureTable[2].XSize, MilToUnits(12.5));
    EXPECT_EQ(ApertureTable[2].Use, au_Drawing);
}

// Each malformed line stops the load with the message and the line; the apertures before it stay.
TEST_F(ApertureTest, MalformedLinesStopTheLoadNamingTheLine)
{
    // Each entry breaks one rule. The last two concern the entries count of a relief: it must be
    // present, and 3 is refused where 2 and 4 are accepted.
    const std::vector<std::string> Bad = {
        "D3 ROUNDED 10 10 0", // an operation code
        "D0 ROUNDED 10 10 0",
        "Dx ROUNDED 10 10 0",
        "D1001 ROUNDED 10 10 0", // beyond the passes
        "D10 ROUNDED 10 10 0", // the D-code of the first line again
        "D12 OVAL 10 10 0",
        "D12 ROUNDED 10 ten 0",
        "D12 ROUNDED 10 10",
        "D12 ROUNDED 10 10 0 SOMETIMES",
        "D12 RELIEF 60 60 0 FLASH 10 20", // no entries count
        "D12 RELIEF 60 60 0 FLASH 10 20 3",
    };
    for (const std::string& Line : Bad) {
        SCOPED_TRACE(Line);
        Services->Messages.clear();
        // The bad line stands between two good ones. A count of 1 then shows that D10 was kept and
        // that D13 was never reached. As D10 is read again for every case without being taken for
        // a duplicate, a load replaces the old table instead of adding to it.
        std::ofstream(Path("BAD.APT")) << "D10 ROUNDED 10 10 0\r\n" << Line << "\r\nD13 ROUNDED 20 20 0\r\n";
        EXPECT_FALSE(LoadApertureFile(Path("BAD.APT")));
        ASSERT_EQ(ApertureCount(), 1);
        EXPECT_EQ(ApertureTable[0].DCode, 10);
        ASSERT_EQ(Services->Messages.size(), 1u);
        EXPECT_EQ(Services->Messages[0].Text, "Bad Format In Aperture File\n" + Line);
    }
}

// Sizes beyond the board files' ranges are repaired as a board's are and told once; the embedded
// definitions written from them stay inside a coordinate.
TEST_F(ApertureTest, OutOfRangeSizesAreRepairedWhereTheyAreRead)
{
    struct Case {
        const char* Line;
        double X, Hole, ReliefWidth, ReliefGap; // mil, after the repair
    };
    // The limits show in the results: a size stops at 9999 mil, a hole at 1000, and a relief's
    // width and gap at 999. In the first row only the gap is over, so 60 and 10 stay as read.
    const Case Cases[] = {
        { "D10 RELIEF 60 60 0 FLASH 10 199999.9 4", 60, 0, 10, 999 },
        { "D10 RELIEF 200000 200000 0 FLASH 200000 20 2", 9999, 0, 999, 20 },
        { "D10 ROUNDED 50 50 5000 MULTI", 50, 1000, 0, 0 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line);
        Services->Messages.clear();
        std::ofstream(Path("HUGE.APT")) << C.Line << "\r\nD11 ROUNDED 20 20 0\r\n";
        EXPECT_TRUE(LoadApertureFile(Path("HUGE.APT")));
        // Unlike a malformed line, a value out of range does not end the load, so D11 after it is
        // read too.
        ASSERT_EQ(ApertureCount(), 2);
        const TAperture& A = ApertureTable[0];
        EXPECT_EQ(A.XSize, MilToUnits(C.X));
        EXPECT_EQ(A.HoleSize, MilToUnits(C.Hole));
        EXPECT_EQ(A.ReliefWidth, MilToUnits(C.ReliefWidth));
        EXPECT_EQ(A.ReliefGap, MilToUnits(C.ReliefGap));
        // The second row has three values repaired, both sizes and the relief width, and still
        // gives one message.
        ASSERT_EQ(Services->Messages.size(), 1u);
        EXPECT_EQ(Services->Messages[0].Text, "Out of Range Data found, See file : " + Path("HUGE.APT"));
        const std::string Embedded = EmbeddedApertureText();
        // A minus sign would mean that a dimension had overflowed. This works only because no row
        // is octagonal: the outline of an octagon has negative corners of its own.
        EXPECT_EQ(Embedded.find('-'), std::string::npos) << Embedded;
    }
}

TEST_F(ApertureTest, FileErrorsAreReportedAndLeaveTheTable)
{
    ApertureTable = { Aperture(10, ak_Rounded, 50, 50) };
    // A named pipe is refused at once instead of waiting for something to write into it.
    ASSERT_TRUE(MakeNamedPipe(Path("PIPE.APT")));
    const struct {
        const char* File;
        const char* Told;
    } Cases[] = { { "MISSING.APT", "File Not Found" }, { "PIPE.APT", "Invalid File Access" } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        Services->Messages.clear();
        // The watch has to be in place before the load begins, so that it can notice a load that
        // blocks on the pipe.
        TPipeWatch Watch(Path(C.File));
        EXPECT_FALSE(LoadApertureFile(Path(C.File)));
        EXPECT_FALSE(Watch.Stop()) << "the load waited on the pipe";
        // The table still holds the aperture set at the top, whereas a malformed line leaves only
        // what was read before it.
        EXPECT_EQ(ApertureCount(), 1);
        ASSERT_EQ(Services->Messages.size(), 1u);
        EXPECT_EQ(Services->Messages[0].Text, C.Told);
        // Put back so that an abort in one case cannot carry over into the next, or into the save
        // below.
        AbortRequested = false;
    }
    EXPECT_FALSE(SaveApertureFile(Path("no-such-dir/X.APT")));
    // The loop clears the messages only at the start of a case, so the one from the pipe is still
    // there and the failed save adds the second.
    EXPECT_EQ(Services->Messages.size(), 2u);
}

TEST_F(ApertureTest, AddingClampsOversizeShapesAndKeepsFlashAndDrawApart)
{
    TGerberOptions& G = *GetGerberOptions();
    G.MaxGeneratedAperture = MilToUnits(250);
    // The longer side is over the 250 mil limit, and the result is 100 mil, the shorter side, not
    // 250. The 300 mil round below has no shorter side and comes down to the limit itself.
    EXPECT_TRUE(AddAperture(11, MilToUnits(300), MilToUnits(100), ak_Rectangular, true, 0, 0, 0));
    EXPECT_EQ(ApertureTable[0].XSize, MilToUnits(100));
    EXPECT_EQ(ApertureTable[0].Use, au_Anything);
    EXPECT_TRUE(AddAperture(12, MilToUnits(300), MilToUnits(300), ak_Rounded, false, 0, 0, 0));
    EXPECT_EQ(ApertureTable[1].XSize, MilToUnits(250));
    EXPECT_TRUE(AddAperture(13, MilToUnits(50), MilToUnits(50), ak_Rounded, true, 0, 0, 0));
    // Same size, shape and flag as D13, so nothing is added. With the other flag the same size is
    // a new aperture, and D14 is still free for it.
    EXPECT_FALSE(AddAperture(14, MilToUnits(50), MilToUnits(50), ak_Rounded, true, 0, 0, 0));
    EXPECT_TRUE(AddAperture(14, MilToUnits(50), MilToUnits(50), ak_Rounded, false, 0, 0, 0));
    // Numbers the passes never reach are refused, once with the message.
    EXPECT_FALSE(AddAperture(1001, MilToUnits(7), MilToUnits(7), ak_Rounded, false, 0, 0, 0));
    EXPECT_FALSE(AddAperture(1002, MilToUnits(8), MilToUnits(8), ak_Rounded, false, 0, 0, 0));
    EXPECT_EQ(ApertureCount(), 4);
    EXPECT_EQ(Services->MessageTexts(), std::vector<std::string> { "No Aperture Space (1000 Limit)" });
}

TEST_F(ApertureTest, SortingOrdersTheAperturesAndLeavesTheDCodes)
{
    // Shape comes first, then size, so the 20 mil rectangle goes behind the 30 mil round. Of the
    // two 10 mil rounds the flashing one leads, although it was entered last.
    ApertureTable = { Aperture(11, ak_Rectangular, 20, 20), Aperture(12, ak_Rounded, 30, 30),
        Aperture(13, ak_Rounded, 10, 10), Aperture(14, ak_Rounded, 10, 10, au_Flashing) };
    SortApertureTable();
    // The codes stay with the positions and the apertures move beneath them: the flashing round
    // entered as D14 ends up as D11.
    const int Codes[] = { 11, 12, 13, 14 };
    const int Shapes[] = { ak_Rounded, ak_Rounded, ak_Rounded, ak_Rectangular };
    const double Sizes[] = { 10, 10, 30, 20 };
    for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(ApertureTable[I].DCode, Codes[I]);
        EXPECT_EQ(ApertureTable[I].Shape, Shapes[I]);
        EXPECT_EQ(ApertureTable[I].XSize, MilToUnits(Sizes[I]));
    }
    EXPECT_EQ(ApertureTable[0].Use, au_Flashing);
}

TEST_F(ApertureTest, LookupsHonourToleranceUseAndShape)
{
    ApertureTable
        = { Aperture(10, ak_Rounded, 50.003, 50.003, au_Drawing), Aperture(11, ak_Rounded, 50.004, 50.004, au_Anything),
              Aperture(12, ak_Rounded, 51, 51), Aperture(13, ak_Rounded, 50.5, 50.5),
              Aperture(14, ak_Rounded, 49.9, 49.9), Aperture(15, ak_Rectangular, 60, 60, au_Drawing) };
    struct Case {
        int Use;
        double Plus, Minus;
        int Want;
    };
    // All cases look for 50 mil. D10 is nearest but only for drawing, so flashing gets D11 at
    // 50.004. With 1 mil allowed upwards it is still D11 and not D13 at 50.5; with 1 mil allowed
    // downwards only D14 at 49.9 fits. With no tolerance nothing fits.
    for (const Case& C : { Case { au_Flashing, 0.005, 0.005, 11 }, Case { au_Drawing, 0.005, 0.005, 10 },
             Case { au_Flashing, 1, 0, 11 }, Case { au_Flashing, 0, 1, 14 }, Case { au_Flashing, 0, 0, -1 } }) {
        // Starts at 0 so that a failed search has to write the -1 itself.
        std::int32_t D = 0;
        TCoord X = MilToUnits(50), Y = MilToUnits(50);
        EXPECT_EQ(
            FindApertureWithinTolerance(D, X, Y, ak_Rounded, 0, 0, 0, C.Use, MilToUnits(C.Plus), MilToUnits(C.Minus)),
            C.Want != -1);
        EXPECT_EQ(D, C.Want);
    }
    std::int32_t D = 0;
    // Among the rounds from 4 to 50.6 mil the largest is D13 at 50.5; D12 at 51 is just over.
    EXPECT_TRUE(FindLargestSquareAperture(D, ak_Rounded, MilToUnits(4), MilToUnits(50.6), au_Drawing));
    EXPECT_EQ(D, 13);
    TCoord X = MilToUnits(60);
    EXPECT_TRUE(FindSquareApertureForX(D, X, MilToUnits(100), ak_Rectangular, au_Drawing, 50, 50));
    EXPECT_EQ(D, 15);
    // The only rectangular aperture is 60 mil, so the search that succeeded with 100 mil finds
    // nothing with 40.
    EXPECT_FALSE(FindSquareApertureForX(D, X, MilToUnits(40), ak_Rectangular, au_Drawing, 50, 50));
    // D14 is marked for any use, so it also answers a search for drawing.
    EXPECT_EQ(SmallestRoundApertureDCode(au_Drawing), 14);
    EXPECT_EQ(SmallestSquareApertureSize(ak_Rectangular, au_Drawing), MilToUnits(60));
    EXPECT_EQ(SmallestHoleApertureDCode(), -1);
}

TEST_F(ApertureTest, GerberNumbersFollowTheFormatAndTheUnit)
{
    SetGerberDecimalDigits(5);
    // One mil is 0.001 inch, which is 100 steps of the fifth decimal. On a metric board the same
    // five decimals count millimetres, so 1 mm is 100,000 steps.
    EXPECT_EQ(GerberCoordinate(MilToUnits(1)), 100);
    EXPECT_EQ(GerberToCoord(100), MilToUnits(1));
    SetGerberDecimalDigits(4);
    EXPECT_EQ(FormatApertureDimension(MilToUnits(50)), "0.0500");
    SetBoardImperialUnits(false);
    SetGerberDecimalDigits(5);
    EXPECT_EQ(GerberCoordinate(MmToUnits(1)), 100000);
    EXPECT_EQ(GerberToCoord(100000), MmToUnits(1));
    EXPECT_EQ(GerberDisplayDecimals(), 5);
}

// Coordinates are rounded to the format's last digit, as the drill file rounds them: halves go to the
// even neighbour on both sides of zero, and a whole millimetre is not a micrometre short.
TEST_F(ApertureTest, GerberCoordinatesAreRoundedToTheNearestStep)
{
    // With three decimals in inches one step is one mil, so 937.5 and 938.5 both give 938, the
    // even neighbour. With five decimals 0.004 mil is 0.4 of a step and gives 0, while 0.006 mil
    // gives 1. In millimetres -12.3456 is -12345.6 steps and goes to -12346.
    const struct {
        bool Imperial;
        int Digits;
        TCoord V;
        std::int32_t Want;
    } Cases[] = {
        { true, 3, MilToUnits(937.5), 938 },
        { true, 3, MilToUnits(938.5), 938 },
        { true, 3, MilToUnits(937.4994), 937 },
        { true, 3, MilToUnits(937.5001), 938 },
        { true, 3, MilToUnits(-937.5), -938 },
        { true, 3, MilToUnits(-937.6), -938 },
        { true, 3, MilToUnits(1999.9996), 2000 },
        { true, 4, MilToUnits(937.56), 9376 },
        { true, 5, MilToUnits(0.004), 0 },
        { true, 5, MilToUnits(0.006), 1 },
        { false, 3, MmToUnits(25.4), 25400 },
        { false, 3, MmToUnits(1), 1000 },
        { false, 3, MmToUnits(0.0006), 1 },
        { false, 3, MmToUnits(-12.3456), -12346 },
    };
    for (const auto& C : Cases) {
        SetBoardImperialUnits(C.Imperial);
        SetGerberDecimalDigits(C.Digits);
        EXPECT_EQ(GerberCoordinate(C.V), C.Want)
            << C.V << (C.Imperial ? " units, inch" : " units, mm") << " at " << C.Digits << " decimals";
    }
}

// Aperture sizes are written exactly, whatever the format's decimals: a 9.6 mil aperture is not the
// 10 mil one. The format's decimals are the fewest written.
TEST_F(ApertureTest, ApertureSizesAreWrittenExactly)
{
    // One unit is a ten-thousandth of a mil: 0.0000001 inch or 0.00000254 mm. Digits are written
    // as far as the value needs them, and zeros only fill up to the format's decimals, so 10 mil
    // is 0.010 with three. Half a millimetre is kept as 196,850 units, and these times 0.00000254
    // give 0.499999.
    const struct {
        bool Imperial;
        int Digits;
        TCoord V;
        const char* Want;
    } Cases[] = {
        { true, 3, MilToUnits(9.6), "0.0096" },
        { true, 3, MilToUnits(10), "0.010" },
        { true, 4, MilToUnits(50), "0.0500" },
        { true, 5, MilToUnits(12.3456), "0.0123456" },
        { true, 3, 1, "0.0000001" },
        { true, 3, MilToUnits(1234), "1.234" },
        { true, 3, 0, "0.000" },
        { false, 3, MmToUnits(0.5), "0.499999" }, // 196850 units, as the board keeps it
        { false, 3, MilToUnits(1000), "25.400" },
        { false, 3, MilToUnits(10), "0.254" },
        { false, 3, MilToUnits(9.6), "0.24384" },
        { false, 5, 1, "0.00000254" },
    };
    for (const auto& C : Cases) {
        SetBoardImperialUnits(C.Imperial);
        SetGerberDecimalDigits(C.Digits);
        EXPECT_EQ(FormatApertureDimension(C.V), C.Want) << C.V << " units at " << C.Digits << " decimals";
    }
}

// The mil value rounded to three decimals, times the scale, rounded to a whole number: whatever shortcut or
// kept answer gives the number, it is this one, on both sides of zero and next to every whole and half mil.
TEST_F(ApertureTest, GerberNumbersAreTheMilsOfTheRecordsPrecision)
{
    // The rule in its plainest form, with no shortcut, to serve as the measure for
    // GerberCoordinate.
    const auto Expected = [](TCoord V, double Scale) { return Round(UnitsToMil(V) * Scale); };
    std::vector<TCoord> Values;
    // Every single unit within 6 mil of zero, so no step of the rounding near zero is left out.
    for (TCoord V = -60'000; V <= 60'000; ++V)
        Values.push_back(V);
    // A fixed start gives the same values on every run, so a failure can be repeated. The unsigned
    // arithmetic below may wrap, which is well defined.
    std::uint32_t Seed = 12345;
    for (int I = 0; I < 200'000; ++I) {
        Seed = Seed * 1664525u + 1013904223u;
        // The product is at most 199,999 times 10,000, just under two thousand million, so it
        // still fits in 32 signed bits. Taking off a thousand million spreads the whole mils over
        // both sides of zero.
        const TCoord Near = static_cast<TCoord>(Seed % 200'000u) * UnitsPerMil - 1'000'000'000;
        Values.push_back(Near + static_cast<TCoord>(Seed >> 20) % 21 - 10); // around a whole mil
        Values.push_back(Near + UnitsPerMil / 2 + static_cast<TCoord>(Seed >> 20) % 41 - 20); // around a half
        Values.push_back(static_cast<TCoord>(Seed)); // anywhere
    }
    for (const int Digits : { 3, 4, 5 }) {
        // The same values come round again under each scale, so an answer kept from the previous
        // number of digits would show up as wrong.
        SetGerberDecimalDigits(Digits);
        const double Scale = GetGerberCoordinateScale();
        for (int Pass = 0; Pass < 2; ++Pass) // computed, then kept
            for (const TCoord V : Values)
                ASSERT_EQ(GerberCoordinate(V), Expected(V, Scale)) << V << " with " << Digits << " digits";
    }
}

TEST_F(ApertureTest, EmbeddedDefinitionsNameEveryTemplate)
{
    SetGerberDecimalDigits(4);
    TAperture Four = Aperture(16, ak_Relief, 60, 60, au_Flashing);
    // The hole in the ring is the aperture's 60 mil, and the outside adds the gap on both sides:
    // 60 + 2 x 20 = 100 mil, written as 0.1000. The width of 10 mil becomes the cut through the
    // ring.
    Four.ReliefWidth = MilToUnits(10);
    Four.ReliefGap = MilToUnits(20);
    Four.ReliefEntries = 4;
    TAperture Two = Four;
    Two.DCode = 17;
    // With two entries the thermal primitive does not fit, since it always cuts four gaps. The
    // ring is built instead from a 0.1000 disc, a cleared 0.0600 disc and one cleared bar at 45
    // degrees.
    Two.ReliefEntries = 2;
    // An octagon one unit over 50 mil, with a hole: its corners to the half unit, the hole cleared.
    TAperture Odd = Aperture(18, ak_Octagonal, 50, 50);
    // The side is 500,001 units, so its half is 250,000.5 units and needs eight decimals:
    // 0.02500005. Rounding to whole units would make the octagon lopsided.
    Odd.XSize = Odd.YSize = MilToUnits(50) + 1;
    Odd.HoleSize = MilToUnits(20);
    // The order matters as well as the codes, because a macro's name carries the aperture's place
    // in the table counted from 1: D13 is fourth and gets OCT4, D18 is eighth and gets OCT8. D14,
    // an octagon of unequal sides, gets no macro and is written as an obround.
    ApertureTable
        = { Aperture(10, ak_Rounded, 50, 50), Aperture(11, ak_Rounded, 50, 30), Aperture(12, ak_Rectangular, 60, 40),
              Aperture(13, ak_Octagonal, 70, 70), Aperture(14, ak_Octagonal, 70, 50), Four, Two, Odd };
    EXPECT_EQ(EmbeddedApertureText(),
        "%AMOCT4*\r\n4,1,8,0.0350,-0.0175,0.0350,0.0175,0.0175,0.0350,-0.0175,0.0350,-0.0350,0.0175,-0.0350,-0.0175,"
        "-0.0175,-0.0350,0.0175,-0.0350,0.0350,-0.0175,0*\r\n%\r\n"
        "%AMTHD6*\r\n7,0,0,0.1000,0.0600,0.0100,45*\r\n%\r\n"
        "%AMTHD7*\r\n1,1,0.1000,0,0*\r\n1,0,0.0600,0,0*\r\n21,0,0.1000,0.0100,0,0,45*\r\n%\r\n"
        "%AMOCT8*\r\n4,1,8,0.02500005,-0.0125,0.02500005,0.0125,0.01250005,0.02500005,-0.01250005,0.02500005,"
        "-0.02500005,0.0125,-0.02500005,-0.0125,-0.01250005,-0.02500005,0.01250005,-0.02500005,0.02500005,-0.0125,0*"
        "\r\n1,0,0.0200,0,0*\r\n%\r\n"
        "%ADD10C,0.0500X0.0000*%\r\n%ADD11O,0.0500X0.0300X0.0000*%\r\n%ADD12R,0.0600X0.0400X0.0000*%\r\n"
        "%ADD13OCT4*%\r\n%ADD14O,0.0700X0.0500X0.0000*%\r\n%ADD16THD6*%\r\n%ADD17THD7*%\r\n%ADD18OCT8*%\r\n");
    GetGerberOptions()->EmbeddedApertures = 1;
    // D14 alone causes this message; the two octagons with equal sides do not.
    WarnNonSymmetricalOctagons();
    EXPECT_EQ(Services->MessageTexts(),
        std::vector<std::string> { "Non-Symmetrical Octagonal Apertures will be Embedded as Rounded Rectangles" });
}

} // namespace
