// The board's primitives painted into cells, checked as pictures of the map.
#include "tests/autoroute/cell_map_fixture.h"

#include "model/containers.h"
#include "model/factory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using CellMapBuilderTest = CellMapTest;

// Each row moves or spaces the same vertical track so that the painted radius changes while its
// cells stay easy to read. At 12 mil the body is three cells wide and each end is a disc, which is
// why only x = 5 is set at y = 2 and y = 7.
TEST_F(CellMapBuilderTest, TrackRadiusFollowsClearanceAndGrid)
{
    struct Row {
        const char* Name;
        TCoord Clearance;
        TCoord XOffset;
        const char* Picture; // x 2..8, y 0..9 around a track at x = 5 from y = 3 to 6
    };
    const Row Rows[] = {
        { "on the grid: radius 1", 12 * Mil, 0,
            ".......\n"
            ".......\n"
            "...#...\n"
            "..###..\n"
            "..###..\n"
            "..###..\n"
            "..###..\n"
            "...#...\n"
            ".......\n"
            ".......\n" },
        { "off the grid in X: radius 3", 12 * Mil, 5 * Mil,
            "..###..\n"
            ".#####.\n"
            "#######\n"
            "#######\n"
            "#######\n"
            "#######\n"
            "#######\n"
            "#######\n"
            ".#####.\n"
            "..###..\n" },
        { "8 mil clearance: the bare run", 8 * Mil, 0,
            ".......\n"
            ".......\n"
            ".......\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            "...#...\n"
            ".......\n"
            ".......\n"
            ".......\n" },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        Rules->TrackClearance = R.Clearance;
        MakeMap();
        // The offset goes on both ends, so the track stays vertical and only its distance from the
        // grid line changes.
        RasteriseTrack(AtCell(5) + R.XOffset, AtCell(3), AtCell(5) + R.XOffset, AtCell(6), 10 * Mil, 1);
        EXPECT_EQ(CellPicture(2, 0, 8, 9, 1), R.Picture);
        // Layer 16 has a direction in the setup and so a plane of its own. A layer without a plane
        // would read as obstacle and could not show that the track kept to layer 1.
        EXPECT_EQ(GetCell(5, 4, 16), cc_Free) << "only the track's layer";
    }
}

// The outermost diagonals of the band, three steps off the centre line as at (3,6) and (4,1), hold
// the corner code. So do (3,4) and (4,3) just beside the centre, while the same diagonals read as
// plain obstacle near the ends.
TEST_F(CellMapBuilderTest, DiagonalTrackAlternatesObstacleAndCorner)
{
    MakeMap();
    RasteriseTrack(AtCell(2), AtCell(2), AtCell(5), AtCell(5), 10 * Mil, 1);
    EXPECT_EQ(CellPicture(0, 0, 7, 7, 1),
        "........\n"
        "...+##..\n"
        "..+####.\n"
        ".+#+###.\n"
        ".###+#+.\n"
        ".####+..\n"
        "..##+...\n"
        "........\n");
    // The same band erased leaves no corner behind.
    MazeSearch.PaintCode = cc_Free;
    // The map is not rebuilt here, since MakeMap would clear it and put the paint code back to
    // obstacle. The erasing pass has to reach each cell the first pass wrote, corner codes
    // included.
    RasteriseTrack(AtCell(2), AtCell(2), AtCell(5), AtCell(5), 10 * Mil, 1);
    for (int Y = 0; Y <= 7; ++Y)
        for (int X = 0; X <= 7; ++X)
            EXPECT_EQ(GetCell(X, Y, 1), cc_Free) << X << "," << Y;
}

// A via of radius two cells is a 5 x 5 square whose four corners depend on the paint code:
// obstacle and rippable have corner codes of their own, while own copper leaves the corner cells
// free.
TEST_F(CellMapBuilderTest, ViaCornersAreCutWhenATrackFitsPast)
{
    Rules->TrackClearance = 8 * Mil;
    struct Row {
        TCellCode Paint;
        const char* Picture;
    };
    const Row Rows[] = {
        { cc_Obstacle, "+###+\n#####\n#####\n#####\n+###+\n" },
        { cc_OwnCopper, ".ooo.\nooooo\nooooo\nooooo\n.ooo.\n" },
        { cc_Rippable, "crrrc\nrrrrr\nrrrrr\nrrrrr\ncrrrc\n" },
    };
    for (const Row& R : Rows) {
        MakeMap();
        // This has to follow MakeMap, which resets the paint code to obstacle.
        MazeSearch.PaintCode = R.Paint;
        RasteriseVia(AtCell(10), AtCell(10), 50 * Mil, 1, 16);
        EXPECT_EQ(CellPicture(8, 8, 12, 12, 1), R.Picture) << int(R.Paint);
        EXPECT_EQ(CellPicture(8, 8, 12, 12, 16), R.Picture) << int(R.Paint);
        // The via-site marks form the full 5 x 5 square for each paint code, so the cut corners
        // apply to the cells only.
        EXPECT_EQ(ViaSitePicture(7, 7, 13, 13),
            ".......\n"
            ".vvvvv.\n"
            ".vvvvv.\n"
            ".vvvvv.\n"
            ".vvvvv.\n"
            ".vvvvv.\n"
            ".......\n");
    }
    // With a wider clearance no track fits between two vias' corners: the square is whole.
    Rules->TrackClearance = 12 * Mil;
    MakeMap();
    RasteriseVia(AtCell(10), AtCell(10), 50 * Mil, 1, 1);
    EXPECT_EQ(CellPicture(8, 8, 12, 12, 1), "#####\n#####\n#####\n#####\n#####\n");
    EXPECT_EQ(GetCell(10, 10, 16), 0) << "a via from layer 1 to 1 stays on layer 1";
}

// The arc starts at (8,4) and ends at (4,8), a quarter turn around (4,4) at a radius of four
// cells. Its two octants mirror each other across the diagonal through (7,7), as (8,5) and (5,8)
// show.
TEST_F(CellMapBuilderTest, QuarterArcFillsTwoWholeOctants)
{
    MakeMap();
    TArc Arc;
    Arc.CenterX = AtCell(4);
    Arc.CenterY = AtCell(4);
    Arc.Radius = AtCell(4);
    Arc.StartAngle = 0;
    Arc.EndAngle = 90;
    Arc.Width = 1 * Mil; // with no clearance: H = 0, one cell wide
    Arc.Layer = 1;
    RasteriseArc(&Arc, 1);
    EXPECT_EQ(CellPicture(4, 4, 8, 8, 1),
        "##...\n"
        "..##.\n"
        "...#.\n"
        "....#\n"
        "....#\n");
    // The arc is painted on layer 1 only, so the cleared layer 16 serves as the empty picture to
    // compare with.
    EXPECT_EQ(CellPicture(0, 0, 3, 8, 1), CellPicture(0, 0, 3, 8, 16)) << "nothing left of the centre";
}

// Checks each arc in both directions: no painted cell lies off the ring or beyond the angles, and
// no degree of the arc is left unpainted. The expected cells come from trigonometry, not from a
// stored picture.
TEST_F(CellMapBuilderTest, ArcsKeepToTheirAngles)
{
    struct Row {
        double Start, End;
    };
    // The second row passes through 0 degrees, so its start angle is greater than its end angle.
    // The last row is a full circle.
    const Row Rows[] = { { 30, 60 }, { 350, 10 }, { 100, 170 }, { 200, 330 }, { 0, 360 } };
    Rules->ArcClearance = 0;
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << R.Start << ".." << R.End);
        // The centre at 30 and radius 20 keep the ring between about 7 and 53, well inside the 64
        // cells scanned below.
        MakeMap(64, 64);
        TArc Arc;
        Arc.CenterX = AtCell(30);
        Arc.CenterY = AtCell(30);
        Arc.Radius = AtCell(20);
        Arc.StartAngle = R.Start;
        Arc.EndAngle = R.End;
        Arc.Width = 40 * Mil; // H = 1: three cells across
        RasteriseArc(&Arc, 1);
        int Painted = 0;
        for (int Y = 0; Y < 64; ++Y)
            for (int X = 0; X < 64; ++X) {
                if (GetCell(X, Y, 1) != cc_Obstacle)
                    continue;
                ++Painted;
                const double DX = X - 30, DY = Y - 30, Dist = std::hypot(DX, DY);
                // The tolerance covers the half width of one cell and the rounding to whole cells.
                // A diagonal neighbour 1.41 cells from a centre cell that is itself 0.71 off the
                // circle gives 2.12.
                EXPECT_NEAR(Dist, 20, 2.5) << X << "," << Y;
                // atan2 answers from -180 to 180 degrees, while the rows count from 0 to 360, so
                // negative angles are moved up by a full turn.
                double Angle = std::atan2(DY, DX) * 180 / M_PI;
                if (Angle < 0)
                    Angle += 360;
                // At radius 20, 2.5 cells are about 7.2 degrees; with one degree added the slack
                // is about 8.2.
                const double Slack = 2.5 / 20 * 180 / M_PI + 1; // an end disc reaches past the end angle
                // An arc through 0 accepts either side of the wrap: 350 to 10 allows angles from
                // about 341.8 up or to about 18.2 down. The other arcs need both bounds to hold.
                const bool Inside = R.Start < R.End ? Angle >= R.Start - Slack && Angle <= R.End + Slack
                                                    : Angle >= R.Start - Slack || Angle <= R.End + Slack;
                EXPECT_TRUE(Inside) << X << "," << Y << " at " << Angle;
            }
        // Every degree of the arc is covered on the centre circle.
        const double Span = R.Start < R.End ? R.End - R.Start : 360 - R.Start + R.End;
        // One degree at radius 20 is about 0.35 of a cell, so the samples cannot step over a
        // cell-wide gap along the circle.
        for (double A = 0; A <= Span; A += 1) {
            const double Rad = (R.Start + A) * M_PI / 180;
            const int X = static_cast<int>(std::lround(30 + 20 * std::cos(Rad)));
            const int Y = static_cast<int>(std::lround(30 + 20 * std::sin(Rad)));
            EXPECT_EQ(GetCell(X, Y, 1), cc_Obstacle) << "gap at " << R.Start + A;
        }
        // The arc's length in cells times two. For 30 to 60 degrees that is about 10.5 x 2 = 21
        // cells, which a line one cell wide would not reach.
        EXPECT_GT(Painted, Span * 20 * M_PI / 180 * 2);
    }
}

// The end at 60 degrees lies at 8 + 3 x 0.5 = 9.5 and 8 + 3 x 0.87 = 10.6, and is expected in cell
// (10,11). The start lies exactly on (11,8).
TEST_F(CellMapBuilderTest, ArcOfNoWidthStillPaintsItsEnds)
{
    MakeMap();
    TArc Arc;
    Arc.CenterX = AtCell(8);
    Arc.CenterY = AtCell(8);
    Arc.Radius = AtCell(3);
    Arc.StartAngle = 0;
    Arc.EndAngle = 60;
    Arc.Width = 1 * Mil;
    RasteriseArc(&Arc, 1);
    EXPECT_EQ(GetCell(11, 8, 1), cc_Obstacle);
    EXPECT_EQ(GetCell(10, 11, 1), cc_Obstacle);
}

// A fill on the keep-out layer shows up on both stored layers. Its right edge at 4.5 is rounded
// outward to 5, so the block covers x 2..5 and y 3..4.
TEST_F(CellMapBuilderTest, KeepOutsBlockEveryLayer)
{
    MakeMap();
    TFill Fill;
    Fill.X1 = AtCell(2);
    Fill.Y1 = AtCell(3);
    Fill.X2 = AtCell(4.5);
    Fill.Y2 = AtCell(4);
    Fill.Layer = KeepOutLayer;
    PaintFillCells(&Fill);
    // Fills and texts are rounded outward without a grid test.
    const char* Expected = ".......\n"
                           "..####.\n"
                           "..####.\n"
                           ".......\n";
    EXPECT_EQ(CellPicture(0, 2, 6, 5, 1), Expected);
    EXPECT_EQ(CellPicture(0, 2, 6, 5, 16), Expected);

    TTrack Track;
    Track.X1 = AtCell(10);
    Track.Y1 = AtCell(2);
    Track.X2 = AtCell(10);
    Track.Y2 = AtCell(4);
    Track.Width = 10 * Mil;
    for (TLayer Layer : { KeepOutLayer, MultiLayer, TopOverlayLayer }) {
        // Each layer needs a cleared map, or the overlay case would still see the cells of the
        // multi-layer track before it.
        MakeMap();
        Track.Layer = Layer;
        PaintTrackCells(&Track);
        // Keep-out and multi-layer tracks block both signal layers, while an overlay track leaves
        // no cell behind.
        const TCellCode Expect = Layer == TopOverlayLayer ? cc_Free : cc_Obstacle;
        EXPECT_EQ(GetCell(10, 3, 1), Expect) << Layer;
        EXPECT_EQ(GetCell(10, 3, 16), Expect) << Layer;
    }
}

// While rip-up marking is on, a track with a connection becomes rippable only if it is unlocked
// and not placed by hand. The four rows change one condition at a time from the rippable case.
TEST_F(CellMapBuilderTest, RippableCopperWhileRipUpMarking)
{
    TConnection Conn;
    TTrack Track;
    Track.X1 = AtCell(3);
    Track.Y1 = AtCell(5);
    Track.X2 = AtCell(8);
    Track.Y2 = AtCell(5);
    Track.Width = 10 * Mil;
    Track.Layer = 1;
    Track.RouteConnection = &Conn;
    struct Row {
        const char* Name;
        std::uint8_t Unlocked, Placed;
        bool Marking;
        TCellCode Expect;
    };
    const Row Rows[] = {
        { "router copper", 1, 0, true, cc_Rippable },
        { "locked copper", 0, 0, true, cc_OwnCopper },
        { "placed by hand", 1, 1, true, cc_OwnCopper },
        { "marking off", 1, 0, false, cc_OwnCopper },
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        MakeMap();
        Track.Unlocked = R.Unlocked;
        Track.PlacedMark = R.Placed;
        MazeBuild.RipUpMarking = R.Marking;
        // Set again for each row, because MakeMap and a painting call made with marking on both
        // leave the obstacle code behind.
        MazeSearch.PaintCode = cc_OwnCopper;
        PaintTrackCells(&Track);
        EXPECT_EQ(GetCell(5, 5, 1), R.Expect);
        EXPECT_EQ(MazeSearch.PaintCode, R.Marking ? cc_Obstacle : cc_OwnCopper);
    }
}

// A rectangular pad grows separately in X and Y, so an 80 x 40 mil pad covers 5 x 3 cells.
TEST_F(CellMapBuilderTest, PadsAreRectanglesGrownByTheirClearance)
{
    MakeMap();
    TPad Pad;
    Pad.Layer = 1;
    Pad.X = AtCell(5);
    Pad.Y = AtCell(5);
    Pad.TopXSize = 80 * Mil;
    Pad.TopYSize = 40 * Mil;
    Pad.TopShape = ShapeRectangle;
    RasterisePad(&Pad);
    // Radius 40 + 10 - 10 = 40 mil across X (two cells), 20 mil across Y (one cell).
    EXPECT_EQ(CellPicture(2, 3, 8, 7, 1),
        ".......\n"
        ".#####.\n"
        ".#####.\n"
        ".#####.\n"
        ".......\n");
    // A quarter turn swaps the two sizes: the pad now covers x 4..6 and y 3..7.
    Pad.Rotation = 90;
    MakeMap();
    RasterisePad(&Pad);
    EXPECT_EQ(CellPicture(3, 2, 7, 8, 1), ".....\n.###.\n.###.\n.###.\n.###.\n.###.\n.....\n");
    Pad.TopShape = ShapeVirtual;
    // Without a fresh map the cells of the rotated pad would still be there and the check for a
    // free centre would fail.
    MakeMap();
    RasterisePad(&Pad);
    EXPECT_EQ(GetCell(5, 5, 1), cc_Free) << "virtual pads take no room";
}

// The whole path from the board's containers to the cells: the track and via are inserted first,
// the extents and the map size follow, and BuildCellMap then paints what it finds along with the
// frame.
TEST_F(CellMapBuilderTest, BuildPaintsTheBoardAndItsFrame)
{
    TTrack T;
    T.X1 = AtCell(4);
    T.Y1 = AtCell(6);
    T.X2 = AtCell(12);
    T.Y2 = AtCell(6);
    T.Width = 10 * Mil;
    T.Layer = 16;
    ASSERT_TRUE(InsertTrack(NewTrack(T)));
    TVia V;
    V.X = AtCell(8);
    V.Y = AtCell(10);
    V.Diameter = 30 * Mil;
    V.Layer = MultiLayer;
    ASSERT_TRUE(InsertVia(NewVia(V)));
    SetBoardExtents(AtCell(3), AtCell(3), AtCell(13), AtCell(13));
    MakeMap(20, 20);
    BuildCellMap();
    EXPECT_EQ(Services.ProgressTitles.back(), "Building Cell Map");
    EXPECT_EQ(Services.ProgressEnds, 1);
    EXPECT_EQ(GetCell(8, 6, 16), cc_Obstacle);
    EXPECT_EQ(GetCell(8, 6, 1), cc_Free);
    EXPECT_EQ(GetCell(8, 10, 1), cc_Obstacle);
    EXPECT_EQ(GetCell(8, 10, 16), cc_Obstacle);
    EXPECT_TRUE(GetViaSiteMark(8, 10));
    // The frame one grid step outside the extents, on every layer.
    for (int L : { 1, 16 }) {
        EXPECT_EQ(GetCell(2, 8, L), cc_Obstacle);
        EXPECT_EQ(GetCell(14, 8, L), cc_Obstacle);
        EXPECT_EQ(GetCell(8, 2, L), cc_Obstacle);
        EXPECT_EQ(GetCell(8, 14, L), cc_Obstacle);
        // A cell inside the extents and away from the copper stays free, so the frame is a border
        // and not a filled block.
        EXPECT_EQ(GetCell(5, 12, L), cc_Free);
    }
}

// One call adds 4 on the track's own cells and one less per cell sideways, down to 0 at a distance
// of four. Two equal calls therefore give 8, 6, 4, 2, 0, which shows that attraction adds up and
// is not overwritten.
TEST_F(CellMapBuilderTest, HuggingAddsAttractionBesideTracks)
{
    // The flag has to be on before MakeMap, since the hugging planes are laid out when the map is
    // allocated.
    CellMap.HuggingPlanesOn = true;
    MazeBuild.HuggingMode = 1;
    MakeMap();
    AddTrackHugging(AtCell(8), AtCell(4), AtCell(8), AtCell(6), 1, 1);
    AddTrackHugging(AtCell(8), AtCell(4), AtCell(8), AtCell(6), 1, 1);
    for (int Y = 4; Y <= 6; ++Y) {
        const int Expected[] = { 0, 2, 4, 6, 8, 6, 4, 2, 0 };
        for (int K = -4; K <= 4; ++K)
            EXPECT_EQ(GetHuggingCell(8 + K, Y, 1), Expected[K + 4]) << K << "," << Y;
    }
    // The attraction stops with the track's last row at y = 6 and does not run on past its end.
    EXPECT_EQ(GetHuggingCell(8, 7, 1), 0);
    AddTrackHugging(AtCell(8), AtCell(4), AtCell(8) + 100, AtCell(4) + 100, 1, 1);
    EXPECT_EQ(GetHuggingCell(8, 4, 1), 8) << "a track under 101 units adds nothing";
}

} // namespace

namespace {

TEST_F(CellMapBuilderTest, ThickLineIsEveryLineFromTheStartSquare)
{
    // Slanted tracks: the union of the lines from every start in the square, as drawn one by one.
    std::uint32_t Seed = 12345;
    // A linear congruential generator with a fixed seed, so each run draws the same 60 cases. The
    // unsigned product wraps by definition, and the result comes from the upper 16 bits.
    auto Next = [&Seed](int N) {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<int>((Seed >> 16) % static_cast<std::uint32_t>(N));
    };
    for (int Case = 0; Case < 60; ++Case) {
        MakeMap(40, 40);
        // Ends run from -2 to 41 on a map asked for at 40 x 40, so some lines start or finish off
        // the map and clipping is tested too. R runs from 0 to 3.
        const int X1 = Next(44) - 2, Y1 = Next(44) - 2, X2 = Next(44) - 2, Y2 = Next(44) - 2, R = Next(4);
        PutThickLine(X1, Y1, X2, Y2, R, 1);
        // A is the end with the smaller X and B the other one; with equal X, A is the first end.
        // The reference lines below all run from A to B.
        const int AX = std::min(X1, X2) == X1 ? X1 : X2, AY = AX == X1 ? Y1 : Y2;
        const int BX = AX == X1 ? X2 : X1, BY = AX == X1 ? Y2 : Y1;
        // Layer 16 collects one thin line for each start cell in the square of side 2R + 1 around
        // A, each shifted as a whole so that it stays parallel to the centre line.
        for (int I = AX - R; I <= AX + R; ++I)
            for (int J = AY - R; J <= AY + R; ++J)
                PutCellLine(I, J, I + BX - AX, J + BY - AY, 16);
        // Layer 1 holds the thick line and layer 16 the union of thin ones. The first difference
        // ends the test, with the ends and radius needed to repeat it.
        ASSERT_EQ(CellPicture(0, 0, CellMap.XMaxCell, 40, 1), CellPicture(0, 0, CellMap.XMaxCell, 40, 16))
            << X1 << "," << Y1 << " " << X2 << "," << Y2 << " r " << R;
    }
}

} // namespace
