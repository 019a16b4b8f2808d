// Shape painters: styles by pixel size, outlines in XOR mode, thin strokes, arcs and bands.
#include "view/shape_painters.h"

#include "graphics_fixture.h"

#include <cmath>
#include <functional>
#include <set>

namespace {

using ShapePaintersTest = GraphicsFixture;

// The picture tests work at one pixel per mil, and a mil is 10'000 board units, which is why 6'000
// units are 0.6 pixel. Board heights grow upwards while picture rows grow downwards; RowY gives
// the board height of a row counted from the top.
TEST_F(ShapePaintersTest, SmallDiscsArePixelPatterns)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    FillCircle(10 * Mil, RowY(10), 6'000); // 0.6 pixel rounds to 1: the centre and its four neighbours
    FillCircle(30 * Mil, RowY(10), 4'000); // 0.4 pixel rounds to 0: one pixel
    // The window starts two pixels left of and above the disc, so the centre at column 10, row 10
    // is the middle character. W stands for colour 12 in these pictures, R for 1, B for 16 and a
    // dot for background.
    EXPECT_EQ(Picture(8, 8, 5, 5), Rows({ ".....", "..W..", ".WWW.", "..W..", "....." }));
    EXPECT_EQ(Picture(28, 8, 5, 5), Rows({ ".....", ".....", "..W..", ".....", "....." }));
    // Five pixels of the first disc plus one of the second. The count covers the whole buffer, so
    // a stray pixel outside the two small windows is caught as well.
    EXPECT_EQ(CountNonBackground(), 6);
}

// A disc of one pixel radius is its centre and four neighbours, drawn partly as a run; at the buffer's
// edges and in XOR mode it must leave exactly the pixels of five single ones.
TEST_F(ShapePaintersTest, OnePixelDiscIsFiveSinglePixelsAtEveryEdge)
{
    // Two corners, a centre one pixel outside each of the four edges, and one well inside. A disc
    // at (0, 0) loses its left and upper neighbours; one at (-1, 5) leaves just its right
    // neighbour (0, 5) visible, so a painter that gives up when the centre is outside would fail.
    for (TDrawMode Mode : { dm_Copy, dm_Xor })
        for (auto [X, Y] : { std::pair { 0, 0 }, { 39, 29 }, { -1, 5 }, { 40, 5 }, { 7, -1 }, { 7, 30 }, { 20, 14 } }) {
            SCOPED_TRACE(testing::Message() << int(Mode) << " at " << X << "," << Y);
            SetDrawMode(Mode);
            SelectLayerColor(12);
            // Both drawings must start from the same background, because in XOR mode the result
            // depends on the colour underneath.
            Clear(RGB(0, 0, 128));
            // The five positions are all different, so in XOR mode none of them cancels another
            // and the reference holds each pixel drawn once.
            for (auto [DX, DY] : { std::pair { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } })
                DrawPixel(X + DX, Y + DY);
            const std::vector<ColorRef> Single = Pixels();
            Clear(RGB(0, 0, 128));
            // The pixel (X, Y) is the board point X mil across, Height - Y mil up.
            FillCircle(X * Mil, (Height - Y) * Mil, Mil);
            EXPECT_EQ(Pixels(), Single);
        }
}

// The circle outline takes a short way to the full one-pixel arc (a small disc below two pixels); every
// pixel must be the arc outline's, at odd zooms, across the buffer's edges and in XOR mode (where a pixel drawn twice
// would vanish).
TEST_F(ShapePaintersTest, CircleOutlineIsTheFullArcOutline)
{
    // The zooms bring the same radii to both sides of the small-disc limit: 25'000 units are 2.5
    // pixels at one pixel per mil but about 0.9 at 0.37. At 2.6 the radius of 31 mil is about 81
    // pixels, more than the buffer is wide, so much of that circle is cut off.
    for (double Zoom : { 1.0 / Mil, 0.37 / Mil, 2.6 / Mil })
        for (TDrawMode Mode : { dm_Copy, dm_Xor })
            for (TCoord X : { 20 * Mil, 1 * Mil, 39 * Mil + 7'000 })
                for (TCoord R : { TCoord { 14'000 }, 25'000, 3 * Mil + 5'000, 9 * Mil, 31 * Mil }) {
                    SCOPED_TRACE(testing::Message() << Zoom << " " << int(Mode) << " " << X << " " << R);
                    SetBoardZoom(Zoom);
                    SetDrawMode(Mode);
                    SelectLayerColor(12);
                    Clear(RGB(0, 0, 128));
                    // The reference follows the same limit as the outline under test: up to one
                    // pixel of radius it is the small disc, above that an arc over the full 360
                    // degrees with width 0.
                    if (BoardToScreenLength(R) <= 1)
                        FillCircle(X, RowY(12), R);
                    else
                        DrawWideArcOutline(X, RowY(12), 0, 360, R, 0);
                    const std::vector<ColorRef> Arc = Pixels();
                    Clear(RGB(0, 0, 128));
                    DrawCircleOutline(X, RowY(12), R);
                    EXPECT_EQ(Pixels(), Arc);
                }
    // Puts the scale back to one pixel per mil, at which the expected pictures in these tests are
    // worked out.
    SetBoardZoom(1.0 / Mil);
}

TEST_F(ShapePaintersTest, WideLinesHaveRoundEnds)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(1);
    // Half the width, three pixels, lies on each side of row 5, and the centre row counts too:
    // rows 2 to 8, seven in all. The caps reach as far past the ends, from column 1 to column 23.
    DrawWideLine(4 * Mil, RowY(5), 20 * Mil, RowY(5), 6 * Mil); // horizontal
    // An odd width of five gives two whole pixels on each side of column 30: columns 28 to 32,
    // with the caps reaching rows 1 and 16.
    DrawWideLine(30 * Mil, RowY(3), 30 * Mil, RowY(14), 5 * Mil); // vertical
    SelectLayerColor(16);
    DrawWideLine(4 * Mil, RowY(26), 18 * Mil, RowY(14), 4 * Mil); // slanted
    EXPECT_EQ(Picture(),
        Rows({ "........................................", ".............................RRR........",
            "..RRRRRRRRRRRRRRRRRRRRR.....RRRRR.......", ".RRRRRRRRRRRRRRRRRRRRRRR....RRRRR.......",
            ".RRRRRRRRRRRRRRRRRRRRRRR....RRRRR.......", ".RRRRRRRRRRRRRRRRRRRRRRR....RRRRR.......",
            ".RRRRRRRRRRRRRRRRRRRRRRR....RRRRR.......", ".RRRRRRRRRRRRRRRRRRRRRRR....RRRRR.......",
            "..RRRRRRRRRRRRRRRRRRRRR.....RRRRR.......", "............................RRRRR.......",
            "............................RRRRR.......", "............................RRRRR.......",
            ".................BB.........RRRRR.......", "................BBBB........RRRRR.......",
            "..............BBBBBB........RRRRR.......", ".............BBBBBB.........RRRRR.......",
            "............BBBBBB...........RRR........", "...........BBBBBB.......................",
            "..........BBBBBB........................", ".........BBBBBB.........................",
            ".......BBBBBB...........................", "......BBBBBB............................",
            ".....BBBBBB.............................", "....BBBBBB..............................",
            "...BBBBBB...............................", "..BBBBBB................................",
            "..BBBB..................................", "...BB...................................",
            "........................................", "........................................" }));
}

TEST_F(ShapePaintersTest, NarrowSlantedLinesAreNeighbouringPixelLines)
{
    Start(16, 10);
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // The strokes are stacked vertically, so each lit column holds exactly three pixels; column 1
    // has rows 7 to 9. There are no round caps, and the end point's own column 14 stays empty, the
    // last lit one being 13.
    DrawWideLine(1 * Mil, RowY(8), 14 * Mil, RowY(3), 3 * Mil); // shallow: three pixels high
    EXPECT_EQ(Picture(),
        Rows({ "................", "................", ".............W..", "...........WWW..", "........WWWWWW..",
            ".....WWWWWWWW...", "...WWWWWWWW.....", ".WWWWWWW........", ".WWWW...........", ".WW............." }));
    // The second picture must not contain pixels of the first line.
    Clear(0);
    // Here the line runs further down than across, so the strokes lie side by side: two pixels in
    // each row, beginning with columns 3 and 4 in row 1. Row 9, where the line ends, is again left
    // out.
    DrawWideLine(4 * Mil, RowY(1), 8 * Mil, RowY(9), 2 * Mil); // steep: two pixels wide
    EXPECT_EQ(Picture(),
        Rows({ "................", "...WW...........", "....WW..........", "....WW..........", ".....WW.........",
            ".....WW.........", "......WW........", "......WW........", ".......WW.......", "................" }));
}

TEST_F(ShapePaintersTest, OutlinesOfWideLines)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // Just the border is drawn, half the width from the centre line: rows 2 and 10 for a line on
    // row 6 that is 8 pixels wide. The two sides join the end arcs, and the inside keeps the
    // background.
    DrawWideLineOutline(4 * Mil, RowY(6), 20 * Mil, RowY(6), 8 * Mil);
    DrawWideLineOutline(30 * Mil, RowY(4), 30 * Mil, RowY(14), 6 * Mil);
    DrawWideLineOutline(4 * Mil, RowY(26), 18 * Mil, RowY(16), 6 * Mil);
    EXPECT_EQ(Picture(),
        Rows({ "........................................", "............................WWWW........",
            "..WWWWWWWWWWWWWWWWWWWW.....W....W.......", ".W....................W....W....W.......",
            "WW.....................W...W....WW......", "W......................W...W.....W......",
            "W......................W...W.....W......", ".W.....................W...W.....W......",
            ".W....................W....W.....W......", "..WWW...............WW.....W.....W......",
            "....WWWWWWWWWWWWWWWW.......W.....W......", "...........................W.....W......",
            "...........................W.....W......", ".................WW........W.....W......",
            "................W..W.......W....W.......", "..............WW....W......WW..WW.......",
            ".............W......W........WW.........", "............W......W....................",
            "..........WW............................", ".........W........WW....................",
            ".......WW........W......................", "......W.........W.......................",
            ".....W........WW........................", "...WW........W..........................",
            "..W........WW...........................", ".W........W.............................",
            ".W.......W..............................", "..W..W.WW...............................",
            "...WW.W.................................", "........................................" }));
}

TEST_F(ShapePaintersTest, AxisLineHalfInsideTheViewStartsAtTheViewEdge)
{
    // From 10 mil below the view to 12 mil inside it: only the inner end is round.
    SetDrawMode(dm_Copy);
    SelectLayerColor(1);
    // The upper end is 12 mil above the bottom of a 30-pixel view, which is row 18, and its cap of
    // three pixels reaches row 15. Below the cap the line keeps its full width, columns 17 to 23,
    // down to the last row.
    DrawWideLine(20 * Mil, -10 * Mil, 20 * Mil, 12 * Mil, 6 * Mil);
    EXPECT_EQ(Picture(14, 14, 12, 16),
        Rows({ "............", "....RRRRR...", "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..",
            "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..",
            "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR..", "...RRRRRRR.." }));
}

TEST_F(ShapePaintersTest, ThinStrokesAreOnePixelWide)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // With this switch on, the 8 mil width is ignored; without it each stroke would be about nine
    // pixels wide. It stays in force until it is cleared, so it is turned off straight after the
    // three lines.
    ThinStrokes = true;
    DrawWideLine(2 * Mil, RowY(4), 36 * Mil, RowY(4), 8 * Mil);
    DrawWideLine(20 * Mil, RowY(8), 20 * Mil, RowY(26), 8 * Mil);
    DrawWideLine(2 * Mil, RowY(10), 12 * Mil, RowY(20), 8 * Mil);
    ThinStrokes = false;
    // Each loop looks at a part of the picture that one stroke crosses alone. Rows 0 to 6 end
    // before the vertical line begins at row 8, and the columns next to the line's two ends are
    // left out, so end pixels do not matter.
    for (int X = 3; X < 36; ++X) {
        int Column = 0;
        for (int Y = 0; Y < 7; ++Y)
            Column += Pixel(X, Y) != 0;
        EXPECT_EQ(Column, 1) << X;
    }
    // Columns 15 to 24 hold nothing but the vertical stroke, since the slanted one ends at column
    // 12.
    for (int Y = 9; Y < 26; ++Y) {
        int Row = 0;
        for (int X = 15; X < 25; ++X)
            Row += Pixel(X, Y) != 0;
        EXPECT_EQ(Row, 1) << Y;
    }
    // The slanted stroke goes ten pixels across and ten down, so it too must light exactly one
    // pixel in each row.
    for (int Y = 11; Y < 20; ++Y) {
        int Row = 0;
        for (int X = 0; X < 14; ++X)
            Row += Pixel(X, Y) != 0;
        EXPECT_EQ(Row, 1) << Y;
    }
}

// A named drawing for the XOR test; the name tells which shape failed.
struct XorShape {
    const char* Name;
    // Called twice in a row, so it must hit the same pixels both times. The lambdas capture
    // nothing and use fixed coordinates.
    std::function<void()> Paint;
};

TEST_F(ShapePaintersTest, XorShapesAreOutlinesAndTwiceLeavesTheScreen)
{
    const XorShape Shapes[] = {
        { "wide line", [] { DrawWideLine(4 * Mil, 10 * Mil, 30 * Mil, 20 * Mil, 8 * Mil); } },
        { "wide horizontal", [] { DrawWideLine(4 * Mil, 15 * Mil, 30 * Mil, 15 * Mil, 8 * Mil); } },
        { "wide arc", [] { DrawWideArc(20 * Mil, 15 * Mil, 20, 160, 10 * Mil, 6 * Mil); } },
        { "octagon", [] { FillBoardOctagon(20 * Mil, 15 * Mil, 12 * Mil, 8 * Mil, 0); } },
        { "oblong", [] { FillOblong(20 * Mil, 15 * Mil, 14 * Mil, 6 * Mil); } },
        { "disc", [] { FillCircle(20 * Mil, 15 * Mil, 9 * Mil); } },
        { "rectangle", [] { FillBoardRect(5 * Mil, 5 * Mil, 30 * Mil, 25 * Mil); } },
        { "quad", [] { FillBoardQuad(5 * Mil, 5 * Mil, 30 * Mil, 8 * Mil, 25 * Mil, 25 * Mil, 8 * Mil, 20 * Mil); } },
        { "crosses",
            [] {
                DrawDiagonalCross(20 * Mil, 15 * Mil, 6 * Mil);
                DrawUprightCross(10 * Mil, 15 * Mil, 6 * Mil);
            } },
    };
    Clear(RGB(0, 0, 128));
    const auto Before = Pixels();
    // The screen is not cleared between shapes: each one starts from what the one before left
    // behind. A shape that does not restore the screen therefore makes the later ones fail too,
    // and the first name reported is the one to look at.
    for (const XorShape& S : Shapes) {
        InvalidateDrawCache();
        SetDrawMode(dm_Xor);
        SelectLayerColor(12);
        S.Paint();
        // A shape that drew nothing would also leave the screen as it was and pass the second
        // check, so the first pass must change something.
        EXPECT_NE(Pixels(), Before) << S.Name;
        S.Paint();
        EXPECT_EQ(Pixels(), Before) << S.Name;
    }
    // Wide shapes in XOR are outlines: the middle of a wide line stays untouched.
    SetDrawMode(dm_Xor);
    SelectLayerColor(12);
    // Drawn once and left on the screen. Its sides run four pixels above and below the centre
    // line, well away from the pixel tested at column 17, halfway between the ends at 4 and 30.
    DrawWideLine(4 * Mil, 15 * Mil, 30 * Mil, 15 * Mil, 8 * Mil);
    EXPECT_EQ(Pixel(17, Height - 15), RGB(0, 0, 128));
    FillBoardOctagon(20 * Mil, 15 * Mil, 12 * Mil, 8 * Mil, 0);
    // The centre of the octagon lies inside its own outline and inside that of the wide line still
    // on the screen, so neither may have touched it.
    EXPECT_EQ(Pixel(20, Height - 15), RGB(0, 0, 128));
}

TEST_F(ShapePaintersTest, PadShapes)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // The sizes are half extents from the centre. Around (8, 8) a half size of 6 lights columns
    // and rows 2 to 13; the far edge at 14 is not included.
    FillBoardOctagon(8 * Mil, RowY(8), 6 * Mil, 6 * Mil, 0);
    // The oblong, unlike the octagon, includes both edges: 26 plus or minus 10 gives columns 16 to
    // 36, and 7 plus or minus 4 gives rows 3 to 11.
    FillOblong(26 * Mil, RowY(7), 10 * Mil, 4 * Mil);
    DrawOblongOutline(10 * Mil, RowY(22), 6 * Mil, 4 * Mil);
    // The corners are given in order round the shape, the last joining the first. Lit rows run
    // from 16 to 27; row 28, where the lowest corner lies, stays empty.
    FillBoardQuad(22 * Mil, RowY(16), 34 * Mil, RowY(18), 32 * Mil, RowY(28), 20 * Mil, RowY(26));
    EXPECT_EQ(Picture(),
        Rows({ "........................................", "........................................",
            ".....WWWWWWW............................", "....WWWWWWWWW.....WWWWWWWWWWWWWWWWW.....",
            "...WWWWWWWWWWW...WWWWWWWWWWWWWWWWWWW....", "..WWWWWWWWWWWW..WWWWWWWWWWWWWWWWWWWWW...",
            "..WWWWWWWWWWWW..WWWWWWWWWWWWWWWWWWWWW...", "..WWWWWWWWWWWW..WWWWWWWWWWWWWWWWWWWWW...",
            "..WWWWWWWWWWWW..WWWWWWWWWWWWWWWWWWWWW...", "..WWWWWWWWWWWW..WWWWWWWWWWWWWWWWWWWWW...",
            "..WWWWWWWWWWWW...WWWWWWWWWWWWWWWWWWW....", "...WWWWWWWWWWW....WWWWWWWWWWWWWWWWW.....",
            "....WWWWWWWWW...........................", ".....WWWWWWW............................",
            "........................................", "........................................",
            "......................WWW...............", "......................WWWWWWWWW.........",
            "......WWWWWWWWW.......WWWWWWWWWWWW......", ".....W.........W.....WWWWWWWWWWWWW......",
            "....W...........W....WWWWWWWWWWWWW......", "....W...........W....WWWWWWWWWWWW.......",
            "....W...........W....WWWWWWWWWWWW.......", "....W...........W....WWWWWWWWWWWW.......",
            "....W...........W...WWWWWWWWWWWWW.......", ".....W.........W....WWWWWWWWWWWWW.......",
            "......WWWWWWWWW........WWWWWWWWW........", ".............................WWW........",
            "........................................", "........................................" }));
}

TEST_F(ShapePaintersTest, ArcsByPixelSize)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // Angles are in degrees, counted anticlockwise from the right, so 0 to 180 is the upper half:
    // rows 3 to 10 for a radius of 7 about row 10.
    DrawWideArc(10 * Mil, RowY(10), 0, 180, 7 * Mil, 1 * Mil); // a one-pixel arc
    // The end angle is below the start angle, so the sweep passes through zero: from the bottom at
    // 270 over the right side to the top at 90.
    DrawWideArc(30 * Mil, RowY(12), 270, 90, 6 * Mil, 3 * Mil); // a few concentric arcs
    SelectLayerColor(1);
    // A width of 10 about radius 6 gives a band from radius 1 to 11, reaching row 29 at the
    // bottom. The end at 200 degrees lies near column 12, row 20, and its cap of radius 5 rises to
    // row 15, above the arc's centre row 18.
    DrawWideArc(18 * Mil, RowY(18), 200, 340, 6 * Mil, 10 * Mil); // filled band with round caps
    EXPECT_EQ(Picture(),
        Rows({ "........................................", "........................................",
            "........................................", "........WWWW............................",
            "......WW....WW..........................", "....WW........WW..............WWW.......",
            "....W..........W..............WWWWW.....", "...W............W.............WWWWWW....",
            "...W............W................WWWW...", "...W............W.................WWW...",
            "...W............W..................WWW..", "...................................WWW..",
            "...................................WWW..", "...................................WWW..",
            "...................................WWW..", "..........RRRRR.......RRRRR.......WWW...",
            ".........RRRRRRR.....RRRRRRR.....WWWW...", "........RRRRRRRRR...RRRRRRRRR.WWWWWW....",
            ".......RRRRRRRRRRR.RRRRRRRRRRRWWWWW.....", ".......RRRRRRRRRRRRRRRRRRRRRRRWWW.......",
            ".......RRRRRRRRRRRRRRRRRRRRRRR..........", ".......RRRRRRRRRRRRRRRRRRRRRRR..........",
            ".......RRRRRRRRRRRRRRRRRRRRRRR..........", "........RRRRRRRRRRRRRRRRRRRRR...........",
            ".........RRRRRRRRRRRRRRRRRRR............", "..........RRRRRRRRRRRRRRRRR.............",
            "..........RRRRRRRRRRRRRRRRR.............", "............RRRRRRRRRRRRR...............",
            ".............RRRRRRRRRRR................", "...............RRRRRRR.................." }));
}

TEST_F(ShapePaintersTest, BandAcrossZeroDegreesIsFilledInTwoParts)
{
    Start(60, 60);
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // Upward pixels: centre (30, 30), from 350 to 10 degrees between radii 15 and 25.
    FillArcBand(30, 30, 350, 10, 15, 25);
    int Inside = 0, Outside = 0;
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 60; ++X) {
            // The band's centre is given in upward pixels, so the row is turned round before the
            // distance is taken.
            const double DX = X - 30, DY = (60 - Y) - 30;
            // The angle comes out between -180 and 180, so a band across zero is simply a small
            // absolute angle and needs no case for the wrap.
            const double R = std::hypot(DX, DY), A = std::atan2(DY, DX) * 180 / 3.14159265358979;
            // Pixels within about half a pixel or half a degree of the border belong to neither
            // group, because rounding may light them or not. A pixel at radius 15.2, for example,
            // is not judged; one at 16 and 5 degrees must be lit.
            const bool In = R >= 15.5 && R <= 24.5 && std::fabs(A) <= 9.5;
            const bool Out = R < 14 || R > 26 || std::fabs(A) > 11;
            if (In)
                Inside += Pixel(X, Y) == 0;
            if (Out)
                Outside += Pixel(X, Y) != 0;
        }
    EXPECT_EQ(Inside, 0);
    EXPECT_EQ(Outside, 0);
    EXPECT_GT(CountNonBackground(), 60); // about the band's area of 70 pixels
}

// A small band lights the same pixels about its centre wherever it lies (its second drawing comes from
// the runs kept by its shape), and across the window's edge exactly those of them inside the window.
TEST_F(ShapePaintersTest, SmallBandIsTheSamePatternWhereverItLies)
{
    Start(60, 60);
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    struct Band {
        double Start, End;
        int RI, RO;
    };
    // The cases include a full circle, a sweep through zero (300 to 40), a band with no hole, a
    // sliver of 1.5 degrees and a band one pixel thick. The largest radius is 8, so the first two
    // centres used below keep every band wholly inside the 60 by 60 picture.
    const Band Bands[] = { { 0, 360, 3, 6 }, { 10, 100, 2, 8 }, { 300, 40, 0, 5 }, { 44.5, 46, 4, 7 },
        { 200, 210, 6, 8 }, { 90, 270, 1, 2 } };
    // The lit pixels as offsets from the band's centre (in upward pixels).
    auto Pattern = [&](int CX, int CY) {
        // Offsets from the centre make drawings at different places comparable. Rows are flipped
        // first, since the centre is given in upward pixels.
        std::set<std::pair<int, int>> Lit;
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 60; ++X)
                if (Pixel(X, Y) != 0)
                    Lit.insert({ X - CX, FlipScreenY(Y) - CY });
        return Lit;
    };
    for (const Band& B : Bands) {
        SCOPED_TRACE(testing::Message() << B.Start << " to " << B.End << " radii " << B.RI << ".." << B.RO);
        Clear(0);
        FillArcBand(20, 20, B.Start, B.End, B.RI, B.RO);
        const auto First = Pattern(20, 20);
        // Two empty patterns would compare equal, so the first must have lit something.
        EXPECT_FALSE(First.empty());
        Clear(0);
        // Same shape, new centre: a kept run that still held absolute positions, or was rounded
        // for the first centre, would give a different pattern.
        FillArcBand(41, 33, B.Start, B.End, B.RI, B.RO);
        EXPECT_EQ(Pattern(41, 33), First);
        Clear(0);
        // With its centre at column 3 a band of radius 8 could reach column -5, so the left edge
        // may cut it. Rows 25 to 41 are well inside, which is why the filter below tests columns
        // alone.
        FillArcBand(3, 33, B.Start, B.End, B.RI, B.RO);
        std::set<std::pair<int, int>> Inside;
        for (const auto& [DX, DY] : First)
            if (3 + DX >= 0)
                Inside.insert({ DX, DY });
        // Equality works both ways: no pixel inside the window may be missing, and none cut off at
        // the left may turn up elsewhere.
        EXPECT_EQ(Pattern(3, 33), Inside);
    }
}

TEST_F(ShapePaintersTest, FullBandMatchesTheRing)
{
    Start(60, 60);
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    FillArcBand(30, 30, 30, 300, 10, 20); // six full octants and two partial ones
    int Misses = 0, Strays = 0;
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 60; ++X) {
            const double DX = X - 30, DY = (60 - Y) - 30;
            const double R = std::hypot(DX, DY);
            double A = std::atan2(DY, DX) * 180 / 3.14159265358979;
            // The band runs from 30 to 300 degrees, so negative angles are moved to 0 to 360 to
            // compare with its limits directly; -90 becomes 270, which is inside.
            if (A < 0)
                A += 360;
            // The margins are wider than in the previous band test on angle: 1.5 degrees inside
            // and 2 outside. Between the two conditions lies a strip that is not judged, such as
            // radius 10.3.
            if (R >= 10.7 && R <= 19.3 && A >= 31.5 && A <= 298.5)
                Misses += Pixel(X, Y) == 0;
            if (R < 9 || R > 21 || (A < 28 || A > 302))
                Strays += Pixel(X, Y) != 0;
        }
    EXPECT_EQ(Misses, 0);
    EXPECT_EQ(Strays, 0);
}

TEST_F(ShapePaintersTest, ArcPolylineStepsStayWithinBounds)
{
    Start(200, 200);
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // Equal Min and Max demand an exact number of pieces; otherwise they are just limits. The
    // radius is in pixels and may far exceed the picture, as the number of pieces is what counts
    // here.
    struct Case {
        double Start, End, R;
        int Min, Max;
    } Cases[] = {
        { 0, 1, 50, 5, 5 }, // a tiny sweep still takes five steps
        { 0, 360, 5000, 500, 500 }, // a huge circle at most 500
        { 10, 100, 1200, 5, 500 },
    };
    for (const Case& C : Cases) {
        DrawArcPolyline(1, 100, 100, C.Start, C.End, C.R);
        // The count belongs to the latest polyline, so it has to be read before the next one is
        // drawn.
        EXPECT_GE(GetLastArcPolylinePieces(), C.Min);
        EXPECT_LE(GetLastArcPolylinePieces(), C.Max);
    }
    // The last piece ends on the computed end point, (160, 100) in client pixels, and nothing is drawn in
    // the quadrant the arc does not sweep.
    Clear(0);
    // The sweep goes from the top (100, 40) anticlockwise over the left and the bottom to the
    // right, 270 degrees in all, leaving out the upper right quadrant.
    DrawArcPolyline(1, 100, 100, 90, 360, 60);
    int NearEnd = 0, Beyond = 0;
    for (int Y = 0; Y < 200; ++Y)
        for (int X = 0; X < 200; ++X) {
            if (Pixel(X, Y) == 0)
                continue;
            NearEnd += std::abs(X - 160) <= 1 && std::abs(Y - 100) <= 2;
            // The limits stay clear of the two axes, where the arc legitimately starts and ends,
            // so its end pixels are not counted as strays.
            Beyond += X > 101 && Y < 99;
        }
    EXPECT_GT(NearEnd, 0);
    EXPECT_EQ(Beyond, 0);
}

TEST_F(ShapePaintersTest, OctantsAndMasks)
{
    // Octants are 45 degrees each, numbered from 1, and a limit belongs to the octant it opens:
    // 44.9 is in 1, 45 in 2. Angles outside one turn are brought back, so -30 counts as 330 and
    // 765 as 45. Exactly 360 is the exception: it stays in octant 8 and does not become 0.
    const struct {
        double A;
        int Octant;
    } Octants[] = { { 0, 1 }, { 44.9, 1 }, { 45, 2 }, { 360, 8 }, { -30, 8 }, { 765, 2 }, { 359, 8 }, { 180, 5 } };
    for (const auto& O : Octants)
        EXPECT_EQ(OctantOfAngle(O.A), O.Octant) << O.A;
    // The mask has a bit for each octant the sweep covers completely, octant 1 being the highest
    // bit (0x80) and octant 8 the lowest (0x01).
    EXPECT_EQ(FullOctantMask(0, 360), 0xFF);
    EXPECT_EQ(FullOctantMask(30, 100), 0x40); // octant 2 only
    // The sweep lies within octant 1 without filling it, so no bit is set; partly covered octants
    // do not appear in the mask.
    EXPECT_EQ(FullOctantMask(10, 40), 0x00);
    // A sweep that exactly meets both limits of an octant counts as covering it.
    EXPECT_EQ(FullOctantMask(315, 360), 0x01);
}

TEST_F(ShapePaintersTest, DegenerateArcsDrawNothing)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // One degree at radius 3 is an arc of about 0.05 pixel, too short to light anything, with or
    // without a width.
    DrawScreenArc(20, 15, 10, 11, 3);
    DrawScreenWideArc(20, 15, 10, 11, 3, 2);
    // Here the sweep is large but the radius is zero; the width of 2 alone must not produce a dot.
    DrawScreenWideArc(20, 15, 10, 200, 0, 2);
    EXPECT_EQ(CountNonBackground(), 0);
}

} // namespace
