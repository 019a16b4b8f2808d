// The Gerber reader on hand-written blocks (moves, arcs in both quadrant modes, flashes, apertures,
// units and format), the copies it works on, and our own photoplot read back into the same primitives.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "exchange/gerber/gerber_import.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Coordinates are compared with EXPECT_EQ, so expected values must go through this conversion too.
// A bare number beside it, as in Mil(60) + 1 or Mil(30) - 5, counts board units and not mils.
TCoord Mil(double M)
{
    return MilToUnits(M);
}

// The primitives are held by value, so a snapshot outlives the board it was taken from. The
// read-back test relies on that to compare two boards.
struct TSeen {
    std::vector<TTrack> Tracks;
    std::vector<TArc> Arcs;
    std::vector<TFill> Fills;
    std::vector<TPad> Pads;
};

TSeen Seen()
{
    TSeen S;
    ForEachTrack([&](TTrack* T) { S.Tracks.push_back(*T); });
    ForEachArc([&](TArc* A) { S.Arcs.push_back(*A); });
    ForEachFill([&](TFill* F) { S.Fills.push_back(*F); });
    ForEachPad([&](TPad* P) { S.Pads.push_back(*P); });
    // In the order they were drawn along the board, not the order of the lists.
    std::sort(S.Tracks.begin(), S.Tracks.end(),
        [](const TTrack& A, const TTrack& B) { return std::tie(A.X1, A.Y1, A.X2) < std::tie(B.X1, B.Y1, B.X2); });
    // The arcs of one thermal share a centre, so the start angle decides their order. Fills are
    // left unsorted, so a test with more than one fill cannot count on their order.
    std::sort(S.Arcs.begin(), S.Arcs.end(), [](const TArc& A, const TArc& B) {
        return std::tie(A.CenterX, A.StartAngle) < std::tie(B.CenterX, B.StartAngle);
    });
    std::sort(S.Pads.begin(), S.Pads.end(),
        [](const TPad& A, const TPad& B) { return std::tie(A.X, A.Y) < std::tie(B.X, B.Y); });
    return S;
}

// Each test feeds text to Read and then looks at two things: the board, through Seen, and the
// state the import ended with, through Last. The aperture table is shared by the whole program, so
// it is emptied before and after every test.
class GerberImportTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        ResetSettingsToDefaults();
        ClearApertureTable();
        FreshBoard();
    }
    // With inches and three decimals a coordinate number reads directly as mils: X1100 is 1.100
    // inch, or 1100 mil. Tests without a format or unit block depend on this. The aperture table
    // is not touched, so a test that needs it empty must clear it itself.
    void FreshBoard()
    {
        OpenBoard();
        SetBoardImperialUnits(true);
        SetGerberDecimalDigits(3);
    }
    void TearDown() override
    {
        ClearApertureTable();
        Services.reset();
        ModelSession::TearDown();
    }
    // Runs one whole import with a new state, which starts from the board's format and the
    // aperture table as they are at this moment. Apertures and settings must therefore be in place
    // before the call. The final state replaces Last, so results of an earlier Read are gone.
    TImportResult Read(const std::string& Text, TLayer Layer = 1)
    {
        TGerberImport Import = BeginGerberImport();
        ReadGerberText(Import, Text, Layer);
        Last = Import;
        return Import.Result;
    }
    // The pointer leads into Last.Apertures and holds only until the next Read. It is null when
    // the code is not in the import's table, so callers assert on it before using it.
    const TAperture* Defined(int DCode) const
    {
        for (const TAperture& A : Last.Apertures)
            if (A.DCode == DCode)
                return &A;
        return nullptr;
    }
    std::unique_ptr<FakeServices> Services;
    TGerberImport Last;
};

// All arguments are in mils. The ends are compared in order, so a track drawn the other way round
// fails here.
void ExpectTrack(const TTrack& T, double X1, double Y1, double X2, double Y2, double W)
{
    EXPECT_EQ(T.X1, Mil(X1));
    EXPECT_EQ(T.Y1, Mil(Y1));
    EXPECT_EQ(T.X2, Mil(X2));
    EXPECT_EQ(T.Y2, Mil(Y2));
    EXPECT_EQ(T.Width, Mil(W));
}

// Lengths are in mils and angles in degrees, counter-clockwise from the start. The width is not
// compared; tests that care about it check it themselves.
void ExpectArc(const TArc& A, double CX, double CY, double R, double Start, double End)
{
    EXPECT_EQ(A.CenterX, Mil(CX));
    EXPECT_EQ(A.CenterY, Mil(CY));
    EXPECT_EQ(A.Radius, Mil(R));
    EXPECT_DOUBLE_EQ(A.StartAngle, Start);
    EXPECT_DOUBLE_EQ(A.EndAngle, End);
}

TEST_F(GerberImportTest, StrokesWithTheShutterOpenBecomeTracksAndLeftOutCoordinatesKeepTheirValue)
{
    // D02 moves to (1100, 1200) without drawing, then D01 draws to X1300. That block gives no Y,
    // so 1200 stays. No aperture is selected, and the stroke comes out 1 mil wide.
    Read("X1100Y1200D02*X1300D01*");
    TSeen S = Seen();
    ASSERT_EQ(S.Tracks.size(), 1u);
    ExpectTrack(S.Tracks[0], 1100, 1200, 1300, 1200, 1);
    EXPECT_EQ(S.Tracks[0].Layer, 1);
    EXPECT_NE(S.Tracks[0].PlacedMark, 0);
    EXPECT_EQ(S.Tracks[0].Net, nullptr);
}

TEST_F(GerberImportTest, SelectingAnApertureClosesTheShutter)
{
    // The first stroke precedes D10 and is 1 mil wide. After D10 the block X1500Y1000 has no D
    // code; with the shutter still open it would add a track from 1100 to 1500. The lone D01 opens
    // the shutter again, and the last block draws with the 20 mil aperture.
    Read("%ADD10C,0.0200X0.0000*%X1000Y1000D02*X1100Y1000D01*D10*X1500Y1000*D01*X1900Y1000*");
    TSeen S = Seen();
    ASSERT_EQ(S.Tracks.size(), 2u);
    ExpectTrack(S.Tracks[0], 1000, 1000, 1100, 1000, 1);
    ExpectTrack(S.Tracks[1], 1500, 1000, 1900, 1000, 20);
}

TEST_F(GerberImportTest, AFlashMovesWithTheShutterClosedAndLeavesItClosed)
{
    // The shutter is open when the flash block arrives, yet the way from 1100 to 1500 leaves no
    // track. The last block has no D code and adds neither a track nor a second pad, so the flash
    // does not repeat either.
    Read("X1000Y1000D02*X1100Y1000D01*X1500Y1000D03*X1600Y1000*");
    TSeen S = Seen();
    ASSERT_EQ(S.Tracks.size(), 1u);
    ExpectTrack(S.Tracks[0], 1000, 1000, 1100, 1000, 1);
    ASSERT_EQ(S.Pads.size(), 1u);
    EXPECT_EQ(S.Pads[0].X, Mil(1500));
    EXPECT_EQ(S.Pads[0].Y, Mil(1000));
}

TEST_F(GerberImportTest, ARectangularApertureDrawsAxisStrokesAsFillsAndOthersAsTracks)
{
    // The aperture is 20 by 10 mil. The stroke from 1100 to 1000 grows by half the aperture on
    // each side: X from 1000 - 10 = 990 to 1100 + 10 = 1110, Y from 995 to 1005. It runs right to
    // left, but the fill still has its lower corner first. The diagonal has no such rectangle and
    // becomes a 20 mil track.
    Read("%ADD11R,0.0200X0.0100X0.0000*%D11*X1100Y1000D02*X1000D01*X1100Y1100D01*");
    TSeen S = Seen();
    ASSERT_EQ(S.Fills.size(), 1u);
    EXPECT_EQ(S.Fills[0].X1, Mil(990));
    EXPECT_EQ(S.Fills[0].Y1, Mil(995));
    EXPECT_EQ(S.Fills[0].X2, Mil(1110));
    EXPECT_EQ(S.Fills[0].Y2, Mil(1005));
    ASSERT_EQ(S.Tracks.size(), 1u);
    ExpectTrack(S.Tracks[0], 1000, 1000, 1100, 1100, 20);
}

TEST_F(GerberImportTest, ArcsInBothQuadrantModes)
{
    // Arcs are kept counter-clockwise, so a G02 arc has its ends swapped: clockwise from 0 to 90
    // degrees is stored as 90 to 360. An end at angle 0 is written as 360 to stay above the start.
    // In G75 the offset is signed, and equal end points mean a full circle. In G74 it has no sign:
    // from (2000, 1000) with I1000 the centre may be at 1000 or 3000, and only 1000 is equally far
    // from the end point.
    struct TCase {
        const char* Blocks;
        double CX, CY, R, Start, End;
    } Cases[] = {
        { "G75*X2000Y1000D02*G03X1000Y2000I-1000J0D01*", 1000, 1000, 1000, 0, 90 },
        { "G75*X2000Y1000D02*G02X1000Y2000I-1000J0D01*", 1000, 1000, 1000, 90, 360 },
        { "G75*X2000Y1000D02*G03X2000Y1000I-1000J0D01*", 1000, 1000, 1000, 0, 360 },
        { "G74*X2000Y1000D02*G03X1000Y2000I1000J0D01*", 1000, 1000, 1000, 0, 90 },
        { "G74*X2000Y2000D02*G02X1000Y1000I1000J0D01*", 1000, 2000, 1000, 270, 360 },
        // The direction lasts: G02 once, then an arc block without a G code.
        { "G74*G02*X2000Y2000D02*X1000Y1000I1000J0D01*", 1000, 2000, 1000, 270, 360 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Blocks);
        // Without a new board the arcs of earlier cases would still be there and the count of one
        // would fail.
        FreshBoard();
        Read(C.Blocks);
        TSeen S = Seen();
        ASSERT_EQ(S.Arcs.size(), 1u);
        ExpectArc(S.Arcs[0], C.CX, C.CY, C.R, C.Start, C.End);
    }
}

TEST_F(GerberImportTest, ASingleQuadrantArcAlongAnAxisMakesNoArcAndMovesOn)
{
    // The possible centres (1000, 1000) and (3000, 1000) both lie 1000 mil from the start but
    // about 1414 from the end, so no quarter arc fits. The current point must still move to (2000,
    // 2000), or the next stroke would start in the wrong place. That stroke has no offsets and
    // comes out as a straight track.
    Read("G74*X2000Y1000D02*G03X2000Y2000I1000J0D01*X2100Y2000D01*");
    TSeen S = Seen();
    EXPECT_TRUE(S.Arcs.empty());
    ASSERT_EQ(S.Tracks.size(), 1u);
    ExpectTrack(S.Tracks[0], 2000, 2000, 2100, 2000, 1);
}

TEST_F(GerberImportTest, FormatAndUnitBlocksActOnTheImportNotOnTheBoard)
{
    // With four decimals 12345 is 1.2345 inch, or 1234.5 mil; with the board's three it would be
    // ten times as much. The import keeps the new format to itself, so the board setting is still
    // 3 afterwards.
    Read("%FSLX24Y24*%X12345Y10000D02*X22345D01*");
    TSeen S = Seen();
    ASSERT_EQ(S.Tracks.size(), 1u);
    EXPECT_EQ(S.Tracks[0].X1, MilToUnits(1234.5));
    EXPECT_EQ(Last.DecimalDigits, 4);
    EXPECT_EQ(GetGerberDecimalDigits(), 3);

    // The standard statement with its zero and coordinate modes, and a comment that only looks like one.
    FreshBoard();
    Read("%FSLAX24Y24*%X1000Y1000D02*X2000D01*");
    EXPECT_EQ(Last.DecimalDigits, 4);
    FreshBoard();
    // The text after G04 contains X24, which must not be taken for a format.
    Read("G04 FIX24*");
    EXPECT_EQ(Last.DecimalDigits, 3);

    FreshBoard();
    // No format block is given, so the board's three decimals hold: 25400 is 25.400 mm, or 1000
    // mil. The aperture size follows the unit too, and 0.508 mm is 20 mil. The board stays in
    // inches.
    Read("%MOMM*%%ADD10C,0.508X0*%D10*X25400Y25400D02*X50800D01*");
    S = Seen();
    ASSERT_EQ(S.Tracks.size(), 1u);
    ExpectTrack(S.Tracks[0], 1000, 1000, 2000, 1000, 20);
    EXPECT_TRUE(IsBoardImperialUnits());
}

TEST_F(GerberImportTest, ApertureDefinitionsGoIntoTheImportsCopyOfTheTable)
{
    AddAperture(20, Mil(10), Mil(10), ak_Rounded, true, 0, 0, 0);
    // The hole is set by hand because AddAperture is given none. It lets the test tell a changed
    // entry from a newly made one.
    ApertureTable.back().HoleSize = Mil(28);
    const std::vector<TAperture> Before = ApertureTable;
    // The definitions cover circles and eight-sided polygons with and without the trailing hole
    // values. Code 20 is already in the table as a 10 mil circle, and here it becomes a 30 by 40
    // rectangle.
    Read("%ADD10C,0.0500X0.0000*%%AD13C,0.0500X0.0000*%%ADD14C,0.0500*%"
         "%ADD11P,0.0600X8X0X0.0000*%%ADD12P,0.0600X8*%%ADD20R,0.0300X0.0400X0*%");
    struct TWant {
        int DCode;
        double X, Y;
        int Shape;
    } Wants[] = {
        { 10, 50, 50, ak_Rounded },
        { 13, 50, 50, ak_Rounded },
        { 11, 60, 60, ak_Octagonal },
        { 12, 60, 60, ak_Octagonal },
        { 14, 50, 50, ak_Rounded },
        { 20, 30, 40, ak_Rectangular },
    };
    for (const TWant& W : Wants) {
        SCOPED_TRACE(W.DCode);
        const TAperture* A = Defined(W.DCode);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->XSize, Mil(W.X));
        EXPECT_EQ(A->YSize, Mil(W.Y));
        EXPECT_EQ(A->Shape, W.Shape);
    }
    // A redefinition keeps the entry's use and hole.
    EXPECT_EQ(Defined(20)->Use, au_Flashing);
    EXPECT_EQ(Defined(20)->HoleSize, Mil(28));
    // The shared table is as it was.
    ASSERT_EQ(ApertureTable.size(), Before.size());
    EXPECT_EQ(ApertureTable[0].Shape, ak_Rounded);
    EXPECT_EQ(ApertureTable[0].XSize, Mil(10));
    EXPECT_EQ(Last.NotUnderstoodCount, 0);
}

TEST_F(GerberImportTest, AThermalMacroFlashesAsFiveArcsAroundThePoint)
{
    // The macro gives an outer diameter of 100 mil, an inner one of 60, a 15 mil gap and a turn of
    // 45 degrees. The ring is (100 - 60) / 2 = 20 mil wide, which is the ReliefGap, and the
    // macro's gap becomes ReliefWidth. Line ends inside the macro must not disturb the reading.
    Read("%AMTHD1*\r\n7,0,0,0.1000,0.0600,0.0150,45*\r\n%\r\n%ADD12THD1*%D12*X1000Y1000D03*");
    const TAperture* A = Defined(12);
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->Shape, ak_Relief);
    EXPECT_EQ(A->XSize, Mil(60));
    EXPECT_EQ(A->ReliefGap, Mil(20));
    EXPECT_EQ(A->ReliefWidth, Mil(15));
    EXPECT_EQ(A->ReliefEntries, 4);
    TSeen S = Seen();
    EXPECT_TRUE(S.Pads.empty());
    ASSERT_EQ(S.Arcs.size(), 5u);
    // The radius is the middle of the ring, 30 + 20 / 2 = 40 mil. The four openings are centred on
    // 45, 135, 225 and 315 degrees and each spans 48 degrees. The piece that crosses angle 0 is
    // split into 339 to 360 and 0 to 21, so four pieces become five arcs.
    const double Spans[5][2] = { { 0, 21 }, { 69, 111 }, { 159, 201 }, { 249, 291 }, { 339, 360 } };
    for (int I = 0; I < 5; ++I) {
        ExpectArc(S.Arcs[I], 1000, 1000, 40, Spans[I][0], Spans[I][1]);
        EXPECT_EQ(S.Arcs[I].Width, Mil(20));
    }
}

// Both relief macros our writer embeds read back as the reliefs they came from, the two-spoke one too.
TEST_F(GerberImportTest, OurOwnReliefMacrosReadBackWithTheirSpokes)
{
    for (int Entries : { 4, 2 }) {
        SCOPED_TRACE(Entries);
        ClearApertureTable();
        ASSERT_TRUE(AddAperture(12, Mil(60), Mil(60), ak_Relief, true, Mil(15), Mil(20), Entries));
        const std::string Embedded = EmbeddedApertureText();
        // Cleared after the text is made, so the aperture found below can only come from the text
        // and not from the import's copy of the table.
        ClearApertureTable();
        Read(Embedded);
        const TAperture* A = Defined(12);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->Shape, ak_Relief);
        EXPECT_EQ(A->XSize, Mil(60));
        EXPECT_EQ(A->ReliefGap, Mil(20));
        EXPECT_EQ(A->ReliefWidth, Mil(15));
        EXPECT_EQ(A->ReliefEntries, Entries);
        EXPECT_EQ(Last.NotUnderstoodCount, 0) << GerberNotUnderstoodText(Last);
    }
}

// Our octagon aperture is the board's octagon outline; it reads back as an octagon of the very size,
// odd sizes, metric files and apertures with a hole included, and its flash is that octagon pad.
TEST_F(GerberImportTest, OurOwnOctagonMacrosReadBackAtTheirSize)
{
    const struct {
        TCoord Size, Hole;
        bool Metric;
    } Cases[] = { { Mil(60), 0, false }, { Mil(60) + 1, Mil(20), false }, { Mil(999) + 3, 0, true }, { 7, 0, false } };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Size);
        FreshBoard();
        SetBoardImperialUnits(!C.Metric);
        // Four decimals make X10000 one inch, and X500000 is 50 mm in the metric case. The units
        // must be set before the embedded text is made, as they govern the numbers written into
        // it.
        SetGerberDecimalDigits(4);
        ClearApertureTable();
        ApertureTable = { TAperture { 12, ak_Octagonal, au_Flashing, C.Size, C.Size, C.Hole, 0, 0, 0 } };
        // The unit statement goes first because the definitions after it are read in the unit in
        // force at that point.
        const std::string Embedded = (C.Metric ? "%MOMM*%\n" : "") + EmbeddedApertureText();
        ClearApertureTable();
        // An inch, or 50 mm, from the board's corner.
        Read(Embedded + (C.Metric ? "D12*X500000Y500000D03*" : "D12*X10000Y10000D03*"));
        const TAperture* A = Defined(12);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->Shape, ak_Octagonal);
        EXPECT_EQ(A->XSize, C.Size);
        EXPECT_EQ(A->YSize, C.Size);
        EXPECT_EQ(Last.NotUnderstoodCount, 0) << GerberNotUnderstoodText(Last);
        const TSeen S = Seen();
        ASSERT_EQ(S.Pads.size(), 1u);
        EXPECT_EQ(S.Pads[0].TopShape, ShapeOctagon);
        EXPECT_EQ(S.Pads[0].TopXSize, C.Size);
    }
}

// An outline is an octagon pad only with the board's corners: turned a quarter it swaps its sizes; a
// regular octagon or an outline off its centre is named as not understood and defines nothing.
TEST_F(GerberImportTest, AnOutlineMacroIsAnOctagonOnlyWithTheBoardsCorners)
{
    // TALL is 40 by 20 mil with 5 mil corner cuts, turned by 90 degrees into 20 by 40. REG is 60
    // mil across with cuts of 30 - 12.43 = 17.57, where TALL's proportion would give 15. OFF has
    // TALL's form, but X runs from -10 to 30, so its centre lies at 10.
    Read("%AMTALL*4,1,8,0.020,-0.005,0.020,0.005,0.015,0.010,-0.015,0.010,-0.020,0.005,-0.020,-0.005,"
         "-0.015,-0.010,0.015,-0.010,0.020,-0.005,90*%%ADD20TALL*%"
         "%AMREG*4,1,8,0.030,-0.01243,0.030,0.01243,0.01243,0.030,-0.01243,0.030,-0.030,0.01243,-0.030,-0.01243,"
         "-0.01243,-0.030,0.01243,-0.030,0.030,-0.01243,0*%%ADD21REG*%"
         "%AMOFF*4,1,8,0.030,-0.005,0.030,0.005,0.025,0.010,-0.005,0.010,-0.010,0.005,-0.010,-0.005,"
         "-0.005,-0.010,0.025,-0.010,0.030,-0.005,0*%%ADD22OFF*%");
    const TAperture* Tall = Defined(20);
    ASSERT_NE(Tall, nullptr);
    EXPECT_EQ(Tall->Shape, ak_Octagonal);
    EXPECT_EQ(Tall->XSize, Mil(20));
    EXPECT_EQ(Tall->YSize, Mil(40));
    // The codes still get an entry, a circle one board unit wide, so a later selection of them
    // finds an aperture.
    for (const int D : { 21, 22 }) {
        const TAperture* A = Defined(D);
        ASSERT_NE(A, nullptr) << D;
        EXPECT_EQ(A->Shape, ak_Rounded) << D;
        EXPECT_EQ(A->XSize, 1) << D;
    }
    EXPECT_EQ(Last.NotUnderstoodCount, 2) << GerberNotUnderstoodText(Last);
}

TEST_F(GerberImportTest, ReliefsWithoutGapOrRadius)
{
    // Gap, width and entries all 0: one ring 10 mil wide.
    AddAperture(30, Mil(60), Mil(60), ak_Relief, true, 0, 0, 0);
    // No ring radius: nothing to draw, and no division by it.
    AddAperture(31, 0, 0, ak_Relief, true, Mil(10), 0, 4);
    // The text defines no apertures, so both codes come from the shared table that the import
    // copied when it began.
    Read("D30*X1000Y1000D03*D31*X2000Y1000D03*");
    TSeen S = Seen();
    ASSERT_EQ(S.Arcs.size(), 1u);
    EXPECT_EQ(S.Arcs[0].Width, Mil(10));
    // The 5 is in board units, not mils.
    EXPECT_EQ(S.Arcs[0].Radius, Mil(30) - 5);
    EXPECT_TRUE(S.Pads.empty());
}

TEST_F(GerberImportTest, AFlashedPadShowsOnlyOnTheMaskItWasReadOnto)
{
    Read("%ADD10R,0.0400X0.0200X0*%D10*X1000Y1000D03*", TopPasteLayer);
    TSeen S = Seen();
    ASSERT_EQ(S.Pads.size(), 1u);
    const TPad& P = S.Pads[0];
    EXPECT_EQ(P.Layer, TopPasteLayer);
    EXPECT_EQ(P.TopShape, ShapeRectangle);
    EXPECT_EQ(P.TopXSize, Mil(40));
    EXPECT_EQ(P.BottomYSize, Mil(20));
    EXPECT_EQ(P.HoleSize, 0);
    EXPECT_EQ(P.PasteMaskExpansion, 0);
    // Taking 20 mil off each edge of a 40 by 20 pad leaves 40 - 2 * 20 = 0 one way and less than
    // nothing the other, so the solder mask has no opening. The paste expansion of 0 keeps the
    // pad's own size there.
    EXPECT_EQ(P.SolderMaskExpansion, -Mil(20));
    EXPECT_TRUE(P.Designator.empty());
}

TEST_F(GerberImportTest, CommentsAndUnknownBlocksArePassedOver)
{
    // None of these blocks counts as not understood, not even Q7. Statements that would change the
    // picture, such as G36 or %LPC, are named instead, as the test with another tool's photoplot
    // shows.
    const TImportResult R = Read("G04 AUTO GENERATED*%IPPOS*%%LPD*%G54D1*M02*Q7*");
    EXPECT_EQ(R.Inserted, 0);
    EXPECT_EQ(Last.DecimalDigits, 3);
    EXPECT_EQ(Last.NotUnderstoodCount, 0);
}

// The format statement's modes: zeros left out at either end, absolute or incremental coordinates; a
// statement of another form is reported and changes nothing.
TEST_F(GerberImportTest, TheFormatStatementsZeroAndCoordinateModes)
{
    struct TCase {
        const char* Text;
        double X1, Y1, X2;
        int Digits;
    };
    const TCase Cases[] = {
        { "%FSTAX24Y24*%X1Y1D02*X2D01*", 10000, 10000, 20000, 4 },
        { "%FSLIX24Y24*%X10000Y10000D02*X10000D01*", 1000, 1000, 2000, 4 },
        { "%FSLAX25Y25*%X100000Y100000D02*X250000D01*", 1000, 1000, 2500, 5 },
        { "%FSLAN2G2X24Y24D2M2*%X10000Y10000D02*X20000D01*", 1000, 1000, 2000, 4 },
        { "%FSX24Y24*%%FSLAX24Y24%X10000Y10000D02*X20000D01*", 1000, 1000, 2000, 4 },
        { "G04 50% done*%FSLAX24Y24*%X10000Y10000D02*X20000D01*", 1000, 1000, 2000, 4 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        FreshBoard();
        Read(C.Text);
        EXPECT_EQ(Last.DecimalDigits, C.Digits);
        EXPECT_EQ(Last.NotUnderstoodCount, 0);
        TSeen S = Seen();
        ASSERT_EQ(S.Tracks.size(), 1u);
        ExpectTrack(S.Tracks[0], C.X1, C.Y1, C.X2, C.Y1, 1);
    }
    FreshBoard();
    // X and Y with different decimals are refused as a whole, so the import keeps the three
    // decimals it began with.
    Read("%FSLAX24Y23*%");
    EXPECT_EQ(Last.DecimalDigits, 3);
    EXPECT_EQ(GerberNotUnderstoodText(Last),
        "1 Gerber statements or apertures were not understood and were passed over:\n%FSLAX24Y23*%");
}

// A photoplot of another tool: attributes, millimetres with six decimals, a round aperture without a
// hole, the common octagon macro, a macro of several primitives, a region and clear polarity. What is
// understood is read; the rest is named, each once.
TEST_F(GerberImportTest, AnotherToolsPhotoplotReadsItsStandardFormsAndNamesTheRest)
{
    // Six decimals of a millimetre make 25400000 equal to 25.4 mm, or 1000 mil. The octagon macro
    // gives the size across the corners: 1.08239 times 1.524 mm is 1.6496, and times cos 22.5
    // degrees that is 1.524 mm, or 60 mil, across the flats. D12 is selected at the end but never
    // flashed, so it is named for its definition alone.
    const char* Plot
        = "G04 #@! TF.GenerationSoftware,OtherCad,7.0*\n"
          "%TF.FileFunction,Copper,L1,Top*%\n"
          "%FSLAX46Y46*%\n"
          "G04 Gerber Fmt 4.6, Leading zero omitted, Abs format (unit mm)*\n"
          "%MOMM*%\n"
          "%LPD*%\n"
          "G01*\n"
          "%TA.AperFunction,Conductor*%\n"
          "%ADD10C,0.152400*%\n"
          "%TD*%\n"
          "%AMOC8*\n"
          "5,1,8,0,0,1.08239X$1,22.5*%\n"
          "%ADD11OC8,1.524000*%\n"
          "%AMRoundRect*\n"
          "0 Rectangle with rounded corners*\n"
          "4,1,4,$2,$3,$4,$5,$6,$7,$8,$9,$2,$3,0*\n"
          "1,1,$1+$1,$2,$3*\n"
          "%\n"
          "%ADD12RoundRect,0.250000X-1.000000X-1.000000X1.000000X-1.000000X1.000000X1.000000X-1.000000X1.000000*%\n"
          "%AMLINE*21,1,$1,$2,0,0,90*%\n"
          "%ADD13LINE,1.016X0.508*%\n"
          "D10*\n"
          "X25400000Y25400000D02*\n"
          "X50800000Y25400000D01*\n"
          "D11*\n"
          "X76200000Y25400000D03*\n"
          "D13*\n"
          "X101600000Y25400000D03*\n"
          "G36*\n"
          "X0Y0D02*\n"
          "G37*\n"
          "%LPC*%\n"
          "D12*\n"
          "M02*\n";
    Read(Plot);
    const TAperture* Round = Defined(10);
    ASSERT_NE(Round, nullptr);
    EXPECT_EQ(Round->XSize, Mil(6));
    const TAperture* Octagon = Defined(11);
    ASSERT_NE(Octagon, nullptr);
    EXPECT_EQ(Octagon->Shape, ak_Octagonal);
    // The factor 1.08239 is rounded, so the size may miss 60 mil by a few board units.
    EXPECT_NEAR(Octagon->XSize, Mil(60), 5);
    TSeen S = Seen();
    ASSERT_EQ(S.Tracks.size(), 1u);
    ExpectTrack(S.Tracks[0], 1000, 1000, 2000, 1000, 6);
    ASSERT_EQ(S.Pads.size(), 2u);
    EXPECT_EQ(S.Pads[0].X, Mil(3000));
    EXPECT_EQ(S.Pads[0].TopShape, ShapeOctagon);
    EXPECT_EQ(S.Pads[1].TopShape, ShapeRectangle);
    EXPECT_EQ(S.Pads[1].TopXSize, Mil(20)); // turned a quarter: 40 by 20 mil becomes 20 by 40
    EXPECT_EQ(S.Pads[1].TopYSize, Mil(40));
    // Long statements are quoted up to 60 characters, which cuts the RoundRect definition short.
    // The entries stand in file order.
    EXPECT_EQ(GerberNotUnderstoodText(Last),
        "4 Gerber statements or apertures were not understood and were passed over:\n"
        "%ADD12RoundRect,0.250000X-1.000000X-1.000000X1.000000X-1.000\nG36\nG37\n%LPC*%");
}

TEST_F(GerberImportTest, StrokesOffTheBoardAreCountedAndLeftOut)
{
    // The first stroke starts off the board, the second ends far beyond it, and the flash at (-5,
    // -5) is outside too: three skipped. The moves are not counted. Drawing goes on normally once
    // the point is back on the board.
    const TImportResult R = Read("X-1000Y1000D02*X1000D01*X999999999D01*X1000Y1000D02*X2000D01*"
                                 "X-5Y-5D03*");
    EXPECT_EQ(R.Inserted, 1);
    EXPECT_EQ(R.Skipped, 3);
    ASSERT_EQ(Seen().Tracks.size(), 1u);
}

TEST_F(GerberImportTest, EveryInsertionIsRecordedInTheOpenGroup)
{
    // The group must be open before the import. One track and one pad then make the two changes
    // expected in it.
    BeginUndoGroup("Import Gerber");
    Read("X1000Y1000D02*X2000D01*X1500Y1500D03*");
    EXPECT_EQ(Seen().Tracks.size(), 1u);
    ASSERT_NE(CurrentBoard->UndoList, nullptr);
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Import Gerber");
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), 2u);
}

TEST_F(GerberImportTest, TheBatchBaseNameIsCutInTheFileNameOnly)
{
    EXPECT_EQ(GerberBatchBaseName("/work/a.b/BOARD.GTL"), "/work/a.b/BOARD");
    EXPECT_EQ(GerberBatchBaseName("/work/a.b/BOARD"), "/work/a.b/BOARD");
    // The cut is at the first dot of the file name, not the last. The dot in the folder a.b must
    // survive, with or without an extension on the name.
    EXPECT_EQ(GerberBatchBaseName("BOARD.x.GTL"), "BOARD");
}

TEST_F(GerberImportTest, OurOwnPhotoplotReadsBackIntoTheSamePrimitives)
{
    ScopedTempDir Dir("gerber-readback");
    CurrentBoard->Title = (Dir.Path() / "RB.PCB").string();
    // The helpers begin with the defaults so that fields not set here still have valid values. All
    // positions are whole mils, which three decimals of an inch hold exactly, so the comparison at
    // the end needs no tolerance.
    const auto Track = [](double X1, double Y1, double X2, double Y2, double W) {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = 1;
        T.X1 = Mil(X1), T.Y1 = Mil(Y1), T.X2 = Mil(X2), T.Y2 = Mil(Y2), T.Width = Mil(W);
        AddTrack(T);
    };
    Track(1000, 1000, 2000, 1000, 12);
    Track(2000, 1000, 2500, 1500, 25);
    TArc A;
    CopyArcDefaults(&A);
    A.Layer = 1;
    A.CenterX = Mil(3000), A.CenterY = Mil(2000), A.Radius = Mil(300), A.StartAngle = 0, A.EndAngle = 90;
    A.Width = Mil(10);
    AddArc(A);
    const auto Pad = [](double X, double Y, double XS, double YS, std::int16_t Shape) {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = 1;
        P.X = Mil(X), P.Y = Mil(Y);
        P.TopXSize = P.MidXSize = P.BottomXSize = Mil(XS);
        P.TopYSize = P.MidYSize = P.BottomYSize = Mil(YS);
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.HoleSize = 0;
        AddPad(P);
    };
    Pad(1500, 2500, 60, 60, ShapeRound);
    Pad(2000, 2500, 70, 40, ShapeRectangle);
    Pad(2500, 2500, 62, 62, ShapeOctagon);
    TArtworkOptions& Art = *GetArtworkOptions();
    // Just one layer is plotted, so exactly one file is expected below.
    Art.PlotLayers.fill(0);
    Art.PlotLayers[1] = 1;
    TGerberOptions& G = *GetGerberOptions();
    // The file must carry its own aperture definitions, as the table is emptied before reading.
    // Centring would shift every coordinate, and software arcs would turn the arc into short
    // strokes, so both are off.
    G.EmbeddedApertures = 1;
    G.CenterOnFilm = 0;
    G.SoftwareArcs = 0;
    // The table is built from what is on the board, so this has to come after the last primitive
    // is added and before the plot.
    CreateApertureListFromBoard();
    const TPhotoplotResult Run = RunPhotoplotFiles((Dir.Path() / "RB").string());
    ASSERT_EQ(Run.Written.size(), 1u) << PhotoplotResultText(Run);
    // Taken before FreshBoard replaces the board.
    const TSeen Before = Seen();

    std::ifstream In(Run.Written[0], std::ios::binary);
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    FreshBoard();
    // A fresh program: only the file's own definitions are known.
    ClearApertureTable();
    Read(Text, 1);
    const TSeen After = Seen();

    ASSERT_EQ(After.Tracks.size(), Before.Tracks.size());
    for (const TTrack& B : Before.Tracks) {
        bool Found = false;
        for (const TTrack& T : After.Tracks) {
            // A stroke may be plotted from either end, so both directions count as the same track.
            // The original tracks all differ and the totals are equal, so finding each one also
            // rules out extra tracks.
            const bool Same = T.Width == B.Width
                && ((T.X1 == B.X1 && T.Y1 == B.Y1 && T.X2 == B.X2 && T.Y2 == B.Y2)
                    || (T.X1 == B.X2 && T.Y1 == B.Y2 && T.X2 == B.X1 && T.Y2 == B.Y1));
            Found = Found || Same;
        }
        EXPECT_TRUE(Found) << B.X1 << "," << B.Y1 << " " << B.X2 << "," << B.Y2;
    }
    ASSERT_EQ(After.Arcs.size(), 1u);
    ExpectArc(After.Arcs[0], 3000, 2000, 300, 0, 90);
    EXPECT_EQ(After.Arcs[0].Width, Mil(10));
    ASSERT_EQ(After.Pads.size(), Before.Pads.size());
    for (const TPad& B : Before.Pads) {
        bool Found = false;
        // Only what a flash can show is compared: place, size and shape. The plot has one layer,
        // so the top values are enough.
        for (const TPad& P : After.Pads)
            Found = Found
                || (P.X == B.X && P.Y == B.Y && P.TopXSize == B.TopXSize && P.TopYSize == B.TopYSize
                    && P.TopShape == B.TopShape);
        EXPECT_TRUE(Found) << B.X << "," << B.Y;
    }
}

} // namespace
