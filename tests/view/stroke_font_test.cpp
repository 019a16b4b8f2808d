// Stroke text: scale, advance, mirroring, rotation, measuring, and fonts whose data cannot be trusted.
#include "view/stroke_font.h"

#include <gtest/gtest.h>

#include "services/rounding.h"
#include "view/shape_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr TCoord Mil = 10'000;
// Move and Draw both set bit 7, so even Move(0, 0) packs to 0x0080 and cannot be mistaken for this
// end word.
constexpr std::uint16_t End = 0;

// X goes into bits 0 to 6 and Y into bits 8 to 14, each as 7-bit two's complement, so coordinates
// must lie in -64..63. Move(0, -64) packs to 0x4080.
std::uint16_t Move(int X, int Y)
{
    return static_cast<std::uint16_t>(0x0080 | ((Y & 0x7F) << 8) | (X & 0x7F));
}

// Bit 15 tells a draw from a move: Draw(6, 0) packs to 0x8086, Draw(-1, -1) to 0xFFFF.
std::uint16_t Draw(int X, int Y)
{
    return static_cast<std::uint16_t>(0x8080 | ((Y & 0x7F) << 8) | (X & 0x7F));
}

struct TestGlyph {
    std::uint8_t Width = 4;
    std::vector<std::uint16_t> Words { Move(0, 0), Draw(0, 6), End };
    int Offset = -1; // forced offset into the stroke data
};

// A BGI stroked font image of our own: 0x80 bytes of file header, the font header, the offset and width
// tables and the strokes.
std::vector<std::uint8_t> MakeFont(int First, const std::vector<TestGlyph>& Glyphs, std::size_t Truncate = 0)
{
    // With 40 glyphs the strokes begin at byte 264: 128 + 16 of headers, 80 of offsets and 40 of
    // widths. Tests patch header bytes by position, so this order is fixed.
    std::vector<std::uint8_t> Image(0x80, 0);
    const int N = static_cast<int>(Glyphs.size());
    std::vector<std::uint8_t> Header(0x10, 0);
    Header[0] = '+';
    Header[1] = static_cast<std::uint8_t>(N & 0xFF);
    Header[2] = static_cast<std::uint8_t>(N >> 8);
    Header[4] = static_cast<std::uint8_t>(First);
    Image.insert(Image.end(), Header.begin(), Header.end());
    std::vector<std::uint8_t> Data;
    std::vector<int> Offsets;
    for (const TestGlyph& G : Glyphs) {
        // Offsets count bytes from the start of the stroke data, so this one is taken before the
        // glyph's own words are appended. A default first glyph fills six bytes, which puts the
        // second at 6.
        Offsets.push_back(G.Offset >= 0 ? G.Offset : static_cast<int>(Data.size()));
        for (std::uint16_t W : G.Words) {
            Data.push_back(static_cast<std::uint8_t>(W & 0xFF));
            Data.push_back(static_cast<std::uint8_t>(W >> 8));
        }
    }
    for (int O : Offsets) {
        Image.push_back(static_cast<std::uint8_t>(O & 0xFF));
        Image.push_back(static_cast<std::uint8_t>(O >> 8));
    }
    for (const TestGlyph& G : Glyphs)
        Image.push_back(G.Width);
    Image.insert(Image.end(), Data.begin(), Data.end());
    // The tables still describe the full image, so the last glyph claims words that are gone.
    // Truncate must not exceed the image size, or the unsigned subtraction wraps.
    if (Truncate)
        Image.resize(Image.size() - Truncate);
    return Image;
}

// Codes 32..71: bars four units wide; 'A' a six-unit horizontal stroke; 'E' five wide without strokes.
std::vector<TestGlyph> TestGlyphs()
{
    std::vector<TestGlyph> G(40);
    G['A' - 32] = { 6, { Move(0, 0), Draw(6, 0), End } };
    G['E' - 32] = { 5, { End } };
    // Just the table entry is forced: B's default words are still stored, so later glyphs are
    // placed as usual.
    G['B' - 32].Offset = 60'000; // beyond the image
    G['D' - 32] = { 4, { Move(0, -64), Draw(63, 63), Draw(-1, -1), End } }; // the extremes of 7 bits
    TestGlyph Long { 4, { Move(0, 0) } };
    // X alternates 1, 0, 1, 0, which makes each draw a separate stroke one unit long that can be
    // counted.
    for (int I = 0; I < 300; ++I)
        Long.Words.push_back(Draw((I + 1) % 2, 0));
    Long.Words.push_back(End);
    G['F' - 32] = Long;
    // 'G' is last: its strokes run off the end of the image.
    G['G' - 32] = { 4, { Move(0, 0), Draw(1, 1), Draw(2, 2), Draw(3, 3) } };
    return G;
}

struct RecordedStroke {
    TCoord X1, Y1, X2, Y2, W;
    bool Thin;
};
// RecordStroke is a plain function without an object of its own, so the strokes collect here, in
// drawing order, until someone clears them.
std::vector<RecordedStroke> Strokes;

void RecordStroke(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    // ThinStrokes is copied during the call because it is false again once the drawing function
    // has returned.
    Strokes.push_back({ X1, Y1, X2, Y2, W, ThinStrokes });
}

class StrokeFontTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The two bytes cut off are G's last word; as G has no End, reading it runs into the end
        // of the image.
        const auto Image = MakeFont(32, TestGlyphs(), 2);
        for (int Font = 1; Font <= 3; ++Font)
            ASSERT_TRUE(LoadStrokeFontImage(Font, Image));
        Strokes.clear();
        StrokeLineProc = RecordStroke;
    }
    void TearDown() override
    {
        // The stroke procedure and the fonts outlive the fixture, so both are initialised again to
        // keep the recorder and the test image out of later tests.
        InitShapePainters();
        InitStrokeFonts();
    }
    static void Measure(const char* Text, int Font, TCoord Width, double Rotation, bool Mirrored, TCoord& X1,
        TCoord& Y1, TCoord& X2, TCoord& Y2)
    {
        MeasureStrokeString(Text, 1'000'000, 2'000'000, 100 * Mil, Width, Rotation, Mirrored, Font, X1, Y1, X2, Y2);
    }
};

TEST_F(StrokeFontTest, ScaleAndAdvanceFollowTheFont)
{
    // Height divided by Divisor gives the size of a font unit; Advance stretches the step to the
    // next character but not the strokes. For font 2 the unit is about 47,608.85, so an A is
    // 285,653 wide and is followed by a step of 314,218.
    const struct {
        int Font;
        double Divisor, Advance;
    } Fonts[] = { { 1, 6.00194, 1.0 }, { 2, 21.0045, 1.1 }, { 3, 21.0045, 0.9 } };
    for (const auto& F : Fonts) {
        const double S = 100.0 * Mil / F.Divisor;
        TCoord X1, Y1, X2, Y2;
        Measure("A", F.Font, 0, 0, false, X1, Y1, X2, Y2);
        EXPECT_EQ(X1, 1'000'000);
        EXPECT_EQ(X2, 1'000'000 + Round(S * 6)) << F.Font;
        Measure("AA", F.Font, 0, 0, false, X1, Y1, X2, Y2);
        EXPECT_EQ(X2, 1'000'000 + Round(S * F.Advance * 6) + Round(S * 6)) << F.Font;
        // A space advances by the width of E and draws nothing.
        Measure(" A", F.Font, 0, 0, false, X1, Y1, X2, Y2);
        // The space's own glyph is a bar of width 4, so a step of 5 units shows that its table
        // entry is not used.
        EXPECT_EQ(X1, 1'000'000 + Round(S * F.Advance * 5)) << F.Font;
    }
}

TEST_F(StrokeFontTest, TextWithoutStrokesMeasuresAsItsInsertionPoint)
{
    for (const char* Text : { "", "   " }) {
        TCoord X1, Y1, X2, Y2;
        // The line width of 20 mils must not enlarge a box that holds no stroke.
        Measure(Text, 2, 20 * Mil, 0, false, X1, Y1, X2, Y2);
        EXPECT_EQ(X1, 1'000'000);
        EXPECT_EQ(X2, 1'000'000);
        EXPECT_EQ(Y1, 2'000'000);
        EXPECT_EQ(Y2, 2'000'000);
    }
    DrawStrokeString("   ", 0, 0, 100 * Mil, Mil, 0, false, 2);
    EXPECT_TRUE(Strokes.empty());
}

TEST_F(StrokeFontTest, OneStrokeBoxGrowsByTheWholeLineWidth)
{
    const TCoord L = Round(100.0 * Mil / 21.0045 * 6);
    TCoord X1, Y1, X2, Y2;
    // The margin is the full width on each side, not half of it: X runs from 980,000 to 1,305,653.
    Measure("A", 2, 20'000, 0, false, X1, Y1, X2, Y2);
    EXPECT_EQ(X1, 1'000'000 - 20'000);
    EXPECT_EQ(X2, 1'000'000 + L + 20'000);
    EXPECT_EQ(Y1, 2'000'000 - 20'000);
    EXPECT_EQ(Y2, 2'000'000 + 20'000);
}

TEST_F(StrokeFontTest, MirroringAndRotationTurnAboutTheInsertionPoint)
{
    const TCoord L = Round(100.0 * Mil / 21.0045 * 6);
    // Mirroring comes before rotation: at 90 degrees mirrored, the stroke first points left to
    // (-L, 0) and then turns to (0, -L). The other order would give (0, L).
    const struct {
        double Rotation;
        bool Mirrored;
        TCoord DX1, DY1, DX2, DY2;
    } Cases[] = {
        { 0, true, -L, 0, 0, 0 }, // reflected about the vertical through the insertion point
        { 90, false, 0, 0, 0, L }, // reads upwards
        { 180, false, -L, 0, 0, 0 },
        { 270, false, 0, -L, 0, 0 },
        { 90, true, 0, -L, 0, 0 },
        { 45, false, 0, 0, Round(L * std::sqrt(0.5)), Round(L * std::sqrt(0.5)) },
    };
    for (const auto& C : Cases) {
        TCoord X1, Y1, X2, Y2;
        Measure("A", 2, 0, C.Rotation, C.Mirrored, X1, Y1, X2, Y2);
        EXPECT_NEAR(X1 - 1'000'000, C.DX1, 1) << C.Rotation << C.Mirrored;
        EXPECT_NEAR(Y1 - 2'000'000, C.DY1, 1) << C.Rotation << C.Mirrored;
        EXPECT_NEAR(X2 - 1'000'000, C.DX2, 1) << C.Rotation << C.Mirrored;
        EXPECT_NEAR(Y2 - 2'000'000, C.DY2, 1) << C.Rotation << C.Mirrored;
    }
}

TEST_F(StrokeFontTest, StrokesGoThroughTheInstalledProcedureAtTheLineWidth)
{
    DrawStrokeString("A", 1'000'000, 2'000'000, 100 * Mil, 7 * Mil, 0, false, 2);
    ASSERT_EQ(Strokes.size(), 1u);
    EXPECT_EQ(Strokes[0].X1, 1'000'000);
    EXPECT_EQ(Strokes[0].Y1, 2'000'000);
    EXPECT_EQ(Strokes[0].X2, 1'000'000 + Round(100.0 * Mil / 21.0045 * 6));
    EXPECT_EQ(Strokes[0].W, 7 * Mil);
    EXPECT_FALSE(Strokes[0].Thin);
    DrawStrokeStringThin("A", 0, 0, 100 * Mil, 7 * Mil, 0, false, 2);
    ASSERT_EQ(Strokes.size(), 2u);
    EXPECT_TRUE(Strokes[1].Thin);
    EXPECT_FALSE(ThinStrokes);
}

TEST_F(StrokeFontTest, GlyphDataAreReadOnlyInsideTheImage)
{
    // B's offset lies beyond the image, G's strokes run off its end, F has more words than a glyph may
    // have, D uses the extreme coordinates; bytes without a glyph advance like a space.
    const std::string Text = std::string("BGFD") + '\x01' + '\xFF' + "A";
    const TCoord Base = 1'000'000;
    // A height of 21.0045 units per font unit gives a scale of 10,000: one font unit is one mil.
    DrawStrokeString(Text, Base, Base, 210'045, Mil, 0, false, 2);
    std::size_t FStrokes = 0;
    const RecordedStroke* Extreme = nullptr;
    for (const RecordedStroke& S : Strokes) {
        // No other glyph in the text has a level stroke on the baseline exactly one mil long: A's
        // is six and G's slant.
        if (S.Y1 == Base && S.Y2 == Base && std::abs(S.X2 - S.X1) == Mil)
            ++FStrokes;
        if (S.Y1 == Base - 64 * Mil)
            Extreme = &S;
    }
    EXPECT_EQ(FStrokes, 200u); // the move and 200 draws: 201 words
    ASSERT_NE(Extreme, nullptr);
    EXPECT_EQ(Extreme->Y2, Base + 63 * Mil);
    EXPECT_EQ(Extreme->X2 - Extreme->X1, 63 * Mil);
    // D's second stroke was recorded right after its first and ends at (-1, -1). Extreme points
    // into Strokes, so nothing may be recorded while it is in use.
    EXPECT_EQ((Extreme + 1)->Y2, Base - Mil);
    ASSERT_FALSE(Strokes.empty());
    // A comes last, so its six-unit stroke shows that drawing went on past the bad glyphs.
    EXPECT_EQ(Strokes.back().X2 - Strokes.back().X1, 6 * Mil);
}

TEST_F(StrokeFontTest, MalformedImagesAreRefusedAndTheFontKept)
{
    const auto Good = MakeFont(32, TestGlyphs());
    std::vector<std::uint8_t> NoMark = Good;
    NoMark[0x80] = 'x';
    std::vector<std::uint8_t> TooManyGlyphs = Good;
    // 0x7FFF glyphs would need 98,301 bytes of tables, far more than the image holds.
    TooManyGlyphs[0x81] = 0xFF;
    TooManyGlyphs[0x82] = 0x7F;
    std::vector<std::uint8_t> NoGlyphs = Good;
    NoGlyphs[0x81] = NoGlyphs[0x82] = 0;
    // Ends five bytes into the 16-byte font header.
    std::vector<std::uint8_t> Short(Good.begin(), Good.begin() + 0x85);
    for (const auto* Bad : { &NoMark, &TooManyGlyphs, &NoGlyphs, &Short })
        EXPECT_FALSE(LoadStrokeFontImage(2, *Bad));
    EXPECT_FALSE(LoadStrokeFontImage(4, Good));
    EXPECT_TRUE(IsStrokeFontLoaded(2));
    DrawStrokeString("A", 0, 0, 100 * Mil, Mil, 0, false, 2);
    EXPECT_EQ(Strokes.size(), 1u);
}

TEST_F(StrokeFontTest, FontNumbersOutsideTheThreeKeepTheCurrentFont)
{
    SelectStrokeFont(3);
    SelectStrokeFont(0);
    SelectStrokeFont(9);
    EXPECT_EQ(GetStrokeFont(), 3);
    SelectStrokeFont(1);
    EXPECT_EQ(GetStrokeFont(), 1);
}

TEST(StrokeWidth, FollowsTheHeight)
{
    // Heights are in tenths of a mil: 450 is 45 mils, halfway between 30 and 60, and gets 7 mils,
    // halfway between 6 and 8. From 80 mils on the cases follow a tenth of the height.
    const struct {
        TCoord HeightMil10, Expected;
    } Cases[] = {
        { 100, 6 * Mil },
        { 300, 6 * Mil },
        { 450, 6 * Mil + 10'000 },
        { 600, 8 * Mil },
        { 799, 8 * Mil },
        { 800, 8 * Mil },
        { 1500, 15 * Mil },
    };
    for (const auto& C : Cases)
        EXPECT_EQ(GetStringStrokeWidth(C.HeightMil10 * Mil / 10, 1), C.Expected) << C.HeightMil10;
}

TEST(EmbeddedStrokeFonts, CoverEveryPrintableCharacterInAllThreeFonts)
{
    ASSERT_TRUE(InitStrokeFonts());
    Strokes.clear();
    StrokeLineProc = RecordStroke;
    for (int Font = 1; Font <= 3; ++Font) {
        for (int Code = 33; Code <= 254; ++Code) {
            if (Code == 127 || Code == 129 || Code == 141 || Code == 143 || Code == 144 || Code == 157 || Code == 160)
                continue;
            Strokes.clear();
            // Codes above 127 turn negative where char is signed, so drawing has to read them back
            // as bytes.
            const std::string Text(1, static_cast<char>(Code));
            DrawStrokeString(Text, 0, 0, 100 * Mil, Mil, 0, false, Font);
            EXPECT_FALSE(Strokes.empty()) << "font " << Font << " code " << Code;
            // Every stroke stays within the character cell's reach.
            for (const RecordedStroke& S : Strokes) {
                EXPECT_LE(std::abs(S.Y1), 200 * Mil) << Font << " " << Code;
                EXPECT_LE(std::abs(S.X2), 300 * Mil) << Font << " " << Code;
            }
        }
    }
    InitShapePainters();
}

// The Default font at four pixels per font unit: pixels whose centre lies within half the line width of
// a stroke are set. The window runs from one unit left of the glyph to seven right, three below the
// baseline to ten above.
constexpr int GlyphPixel = 25'000;
constexpr int GlyphColumns = 32, GlyphRows = 52;
using TGlyphImage = std::vector<std::string>;

TGlyphImage RasteriseDefaultGlyph(const std::string& Text)
{
    Strokes.clear();
    StrokeLineProc = RecordStroke;
    const TCoord Unit = 4 * GlyphPixel, Width = 40'000;
    // 600,194 / 6.00194 makes a font unit 100,000, which is four pixels of 25,000.
    DrawStrokeString(Text, 0, 0, 600'194, Width, 0, false, StrokeFontDefault);
    TGlyphImage Rows(GlyphRows, std::string(GlyphColumns, '0'));
    for (int R = 0; R < GlyphRows; ++R)
        for (int C = 0; C < GlyphColumns; ++C) {
            // Rows run downwards while Y runs upwards; the pixel in row 0, column 0 has its centre
            // at X -87,500, Y 987,500.
            const double X = -Unit + (C + 0.5) * GlyphPixel, Y = 10.0 * Unit - (R + 0.5) * GlyphPixel;
            for (const RecordedStroke& S : Strokes) {
                const double Dx = double(S.X2 - S.X1), Dy = double(S.Y2 - S.Y1);
                const double L2 = Dx * Dx + Dy * Dy;
                // T marks the nearest point along the stroke, held within its ends, so the ends
                // come out round. A stroke without length is measured from its start point, which
                // avoids dividing by zero.
                const double T = L2 > 0 ? std::clamp(((X - S.X1) * Dx + (Y - S.Y1) * Dy) / L2, 0.0, 1.0) : 0.0;
                if (std::hypot(X - (S.X1 + T * Dx), Y - (S.Y1 + T * Dy)) <= Width / 2.0) {
                    Rows[R][C] = '1';
                    break;
                }
            }
        }
    InitShapePainters();
    return Rows;
}

// Separate marks (the dots of a diaeresis) are separate groups of touching pixels (corners count).
int CountPixelGroups(TGlyphImage Image)
{
    int Groups = 0;
    for (int R = 0; R < GlyphRows; ++R)
        for (int C = 0; C < GlyphColumns; ++C) {
            if (Image[R][C] != '1')
                continue;
            ++Groups;
            std::vector<std::pair<int, int>> Todo { { R, C } };
            Image[R][C] = '0';
            while (!Todo.empty()) {
                auto [Y, X] = Todo.back();
                Todo.pop_back();
                for (auto [DY, DX] : { std::pair { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 },
                         { -1, 1 }, { -1, -1 } }) {
                    const int NY = Y + DY, NX = X + DX;
                    if (NY >= 0 && NY < GlyphRows && NX >= 0 && NX < GlyphColumns && Image[NY][NX] == '1') {
                        Image[NY][NX] = '0';
                        Todo.push_back({ NY, NX });
                    }
                }
            }
        }
    return Groups;
}

// Kept images are plain PBM files; KDX_UPDATE_GLYPH_IMAGES=1 writes them anew from the fonts.
std::filesystem::path GlyphImagePath(unsigned char Code)
{
    // The unsigned code keeps values above 127 positive: 0xF6 gives default-246.pbm.
    return std::filesystem::path(KDX_SOURCE_DIR) / "tests/view/glyph_images"
        / ("default-" + std::to_string(Code) + ".pbm");
}

TGlyphImage ReadGlyphImage(const std::filesystem::path& Path)
{
    std::ifstream In(Path);
    std::string Magic;
    int W = 0, H = 0;
    In >> Magic >> W >> H;
    TGlyphImage Rows;
    // A missing file ends here too, since Magic stays empty; the caller sees it as a wrong row
    // count.
    if (Magic != "P1" || W != GlyphColumns || H != GlyphRows)
        return Rows;
    for (int R = 0; R < H; ++R) {
        std::string Row;
        for (int C = 0; C < W; ++C) {
            // Reading a char skips blanks and line ends; in a file cut short the remaining pixels
            // stay '0'.
            char P = '0';
            In >> P;
            Row += P;
        }
        Rows.push_back(Row);
    }
    return Rows;
}

void WriteGlyphImage(const std::filesystem::path& Path, const TGlyphImage& Rows)
{
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream Out(Path);
    Out << "P1\n" << GlyphColumns << " " << GlyphRows << "\n";
    for (const std::string& Row : Rows) {
        for (std::size_t C = 0; C < Row.size(); ++C)
            Out << (C ? " " : "") << Row[C];
        Out << "\n";
    }
}

// The Default font is drawn on its own grid: 2 without notches, 8 apart from B, and the marks over o
// kept apart (two dots, one wave).
TEST(EmbeddedStrokeFonts, DefaultGlyphsMatchTheirKeptImages)
{
    ASSERT_TRUE(InitStrokeFonts());
    struct TCase {
        unsigned char Code;
        int Groups;
    };
    const TCase Cases[] = { { '2', 1 }, { '8', 1 }, { 'B', 1 }, { 'o', 1 }, { 0xF6, 3 }, { 0xF5, 2 } };
    // Any value of the variable counts, even 0.
    const bool Update = std::getenv("KDX_UPDATE_GLYPH_IMAGES") != nullptr;
    std::map<unsigned char, TGlyphImage> Drawn;
    for (const TCase& C : Cases) {
        const TGlyphImage Image = RasteriseDefaultGlyph(std::string(1, static_cast<char>(C.Code)));
        Drawn[C.Code] = Image;
        // The group count does not depend on the kept files, so it still tests the glyph when they
        // are being written anew.
        EXPECT_EQ(CountPixelGroups(Image), C.Groups) << int(C.Code);
        if (Update)
            WriteGlyphImage(GlyphImagePath(C.Code), Image);
        const TGlyphImage Kept = ReadGlyphImage(GlyphImagePath(C.Code));
        // Stops before Kept[R] is read when no image could be loaded.
        ASSERT_EQ(Kept.size(), Image.size()) << GlyphImagePath(C.Code);
        for (int R = 0; R < GlyphRows; ++R)
            EXPECT_EQ(Image[R], Kept[R]) << int(C.Code) << " row " << R;
    }
    // The group counts are alike for 8 and B, so the images themselves have to tell them apart.
    EXPECT_NE(Drawn['8'], Drawn['B']);
    EXPECT_NE(Drawn[0xF6], Drawn[0xF5]);
}

} // namespace
