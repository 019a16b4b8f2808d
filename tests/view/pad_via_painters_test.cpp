// Pad and via painters: shapes by rotation and display mode, reliefs, holes, labels, planes and vias.
#include "view/pad_via_painters.h"

#include "graphics_fixture.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "view/primitive_painters.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Builds pads and vias at picture positions, paints them onto the fixture's drawing surface and
// reads the result back as letters or pixels. Columns are given in mils and rows through RowY, so
// at one pixel per mil a pad at (20, 15) has its centre at pixel (20, 15).
class PadViaPaintersTest : public GraphicsFixture {
protected:
    // All three sides get the same shape and size, so a test that needs the sides to differ
    // changes the fields afterwards. Sizes are in board units, whereas X is a plain column number
    // that is multiplied by Mil here.
    TPad Pad(TCoord X, int Row, std::int16_t Shape, TCoord XSize, TCoord YSize, TLayer Layer = 1)
    {
        TPad P;
        P.X = X * Mil;
        P.Y = RowY(Row);
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.TopXSize = P.MidXSize = P.BottomXSize = XSize;
        P.TopYSize = P.MidYSize = P.BottomYSize = YSize;
        P.Layer = Layer;
        return P;
    }
    // The via is put on the multi-layer; a test that wants a blind via sets LayerPair itself.
    TVia Via(TCoord X, int Row, TCoord D, TCoord Hole)
    {
        TVia V;
        V.X = X * Mil;
        V.Y = RowY(Row);
        V.Diameter = D;
        V.HoleSize = Hole;
        V.Layer = MultiLayer;
        return V;
    }
};

// Six pads stand at columns 6, 20 and 33 in rows 6 and 20, far enough apart not to touch. One
// picture covers round, oblong, rectangular, octagonal and turned outlines, so a change in
// rounding in one of them shows as a shifted letter.
TEST_F(PadViaPaintersTest, PadShapesInEachDisplayMode)
{
    TPad Round = Pad(6, 6, ShapeRound, 8 * Mil, 8 * Mil);
    TPad Oblong = Pad(20, 6, ShapeRound, 14 * Mil, 6 * Mil);
    TPad Rect = Pad(33, 6, ShapeRectangle, 8 * Mil, 6 * Mil);
    TPad Octagon = Pad(6, 20, ShapeOctagon, 10 * Mil, 10 * Mil);
    TPad Turned = Pad(20, 20, ShapeRectangle, 12 * Mil, 4 * Mil);
    // The 12 by 4 mil pad becomes 4 wide and 12 high. In the final picture it fills columns 18 to
    // 22 and rows 14 to 26, one pixel more than the size each way because both edges are drawn.
    Turned.Rotation = 90; // axis-aligned with the sizes exchanged
    TPad Slanted = Pad(33, 20, ShapeRectangle, 10 * Mil, 4 * Mil);
    Slanted.Rotation = 30; // through its rotated corners
    for (TDisplayMode Mode : { dm_Final, dm_Draft }) {
        // The final picture is wiped first, since its filled pads would otherwise show inside the
        // draft outlines.
        Clear(0);
        SessionSettings->PadDisplayMode = Mode;
        for (TPad* P : { &Round, &Oblong, &Rect, &Octagon, &Turned, &Slanted })
            PaintPadOnOwnLayer(P, dm_Normal);
        // Final mode fills each pad and draft mode draws only its outline. The pictures are
        // compared exactly, so they also fix how each edge rounds.
        EXPECT_EQ(Picture(),
            Mode == dm_Final
                ? Rows({ "........................................", "........................................",
                    "....RRRRR...............................", "...RRRRRRR....RRRRRRRRRRRRR..RRRRRRRRR..",
                    "..RRRRRRRRR..RRRRRRRRRRRRRRR.RRRRRRRRR..", "..RRRRRRRRR..RRRRRRRRRRRRRRR.RRRRRRRRR..",
                    "..RRRRRRRRR..RRRRRRRRRRRRRRR.RRRRRRRRR..", "..RRRRRRRRR..RRRRRRRRRRRRRRR.RRRRRRRRR..",
                    "..RRRRRRRRR..RRRRRRRRRRRRRRR.RRRRRRRRR..", "...RRRRRRR....RRRRRRRRRRRRR..RRRRRRRRR..",
                    "....RRRRR...............................", "........................................",
                    "........................................", "........................................",
                    "..................RRRRR.................", "...RRRRRR.........RRRRR.................",
                    "..RRRRRRRR........RRRRR............R....", ".RRRRRRRRRR.......RRRRR...........RRR...",
                    ".RRRRRRRRRR.......RRRRR.........RRRRRR..", ".RRRRRRRRRR.......RRRRR.......RRRRRRR...",
                    ".RRRRRRRRRR.......RRRRR......RRRRRRR....", ".RRRRRRRRRR.......RRRRR.....RRRRRR......",
                    ".RRRRRRRRRR.......RRRRR......RRR........", "..RRRRRRRR........RRRRR.......R.........",
                    "...RRRRRR.........RRRRR.................", "..................RRRRR.................",
                    "..................RRRRR.................", "........................................",
                    "........................................", "........................................" })
                : Rows({ "........................................", "........................................",
                    "....RRRR................................", "...RR...R.....RRRRRRRRRRRRR..RRRRRRRRR..",
                    "..R......R...RR...........RR.R.......R..", "..R......R...R.............R.R.......R..",
                    "..R......R...R.............R.R.......R..", "..R......R...R.............R.R.......R..",
                    "...R...RR....RR...........RR.R.......R..", "....RRRR......RRRRRRRRRRRRR..RRRRRRRRR..",
                    "........................................", "........................................",
                    "........................................", "........................................",
                    "..................RRRRR.................", "...RRRRRRR........R...R.................",
                    "..R.......R.......R...R.............R...", "..R.......R.......R...R...........RR.R..",
                    ".R.........R......R...R.........RR...R..", ".R.........R......R...R........R......R.",
                    ".R.........R......R...R......RR.....RR..", ".R.........R......R...R.....R......R....",
                    ".R.........R......R...R......R...RR.....", "..R.......R.......R...R......R.RR.......",
                    "..R.......R.......R...R.......R.........", "...RRRRRRR........R...R.................",
                    "..................RRRRR.................", "........................................",
                    "........................................", "........................................" }))
            << int(Mode);
    }
}

// A circle looks the same when turned, so the pixels must match exactly. 30 and 217.5 degrees are
// not quarter turns; sent through rotated corner points, they could round differently from the
// upright pad.
TEST_F(PadViaPaintersTest, RoundPadWithEqualSizesIsACircleAtEveryRotation)
{
    TPad P = Pad(20, 15, ShapeRound, 12 * Mil, 12 * Mil);
    PaintPadOnOwnLayer(&P, dm_Normal);
    const auto Upright = Pixels();
    for (double R : { 30.0, 90.0, 217.5 }) {
        Clear(0);
        P.Rotation = R;
        PaintPadOnOwnLayer(&P, dm_Normal);
        EXPECT_EQ(Pixels(), Upright) << R;
    }
}

TEST_F(PadViaPaintersTest, ReliefSpokesLieOnTheDiagonals)
{
    // A larger surface, because the ring reaches 22 mil from its centre at (30, 30) and so spans
    // pixels 8 to 52.
    Start(60, 60);
    SessionSettings->PadDisplayMode = dm_Final;
    SetDrawMode(dm_Normal);
    SelectLayerColor(23);
    // Samples one pixel on the ring's centre line, whose radius is 36 / 2 + 4 / 2 = 20. The sine
    // is subtracted because rows grow downward: 45 degrees gives pixel (44, 16), up and to the
    // right of the centre.
    auto DrawnAt = [&](double Angle) {
        const double R = 20;
        const int X = static_cast<int>(std::lround(30 + R * std::cos(Angle * 3.14159265358979 / 180)));
        const int Y = static_cast<int>(std::lround(30 - R * std::sin(Angle * 3.14159265358979 / 180)));
        return Pixel(X, Y) != 0;
    };
    // Size 36, gap 4: the ring's centre line at radius 20 mil, 4 mil wide; spokes 6 mil wide.
    DrawReliefRing(30 * Mil, 30 * Mil, 36 * Mil, 4 * Mil, 6 * Mil, 4);
    for (double A : { 0.0, 90.0, 180.0, 270.0 })
        EXPECT_TRUE(DrawnAt(A)) << A;
    // The ring is broken where the spokes cross it, so an undrawn pixel here marks a spoke.
    for (double A : { 45.0, 135.0, 225.0, 315.0 })
        EXPECT_FALSE(DrawnAt(A)) << A;
    // Two and three entries must give the same picture: breaks at 45 and 225 degrees only, with
    // the ring closed at 135 and 315, where four entries had left it open.
    for (int Entries : { 2, 3 }) {
        // The ring drawn before must go, or its pixels would count as part of this one.
        Clear(0);
        DrawReliefRing(30 * Mil, 30 * Mil, 36 * Mil, 4 * Mil, 6 * Mil, Entries);
        for (double A : { 0.0, 90.0, 135.0, 180.0, 270.0, 315.0 })
            EXPECT_TRUE(DrawnAt(A)) << Entries << " " << A << "\n" << Picture();
        for (double A : { 45.0, 225.0 })
            EXPECT_FALSE(DrawnAt(A)) << Entries << " " << A;
    }
}

// The drawing on a plane shows where copper is missing. A pad joined directly has no gap around
// it, so even with a 10 mil hole it must leave the surface empty.
TEST_F(PadViaPaintersTest, PadJoinedDirectlyToAPlaneHasNoImageThere)
{
    TPad P = Pad(20, 15, ShapeRound, 20 * Mil, 20 * Mil, MultiLayer);
    P.HoleSize = 10 * Mil;
    P.PlaneConnection = 2; // plane 1, direct
    SetCurrentLayer(23);
    FillPadShape(&P, 23, 0);
    EXPECT_EQ(CountNonBackground(), 0);
}

TEST_F(PadViaPaintersTest, HolesShowFromSixPixels)
{
    SessionSettings->PadDisplayMode = dm_Final;
    // At one pixel per mil these holes are 5 and 6 pixels wide, the two sides of the limit: a hole
    // must be wider than 5 pixels to be drawn.
    for (const auto& [Hole, Shown] : { std::pair { 5 * Mil, false }, std::pair { 6 * Mil, true } }) {
        Clear(0);
        TPad P = Pad(20, 15, ShapeRound, 16 * Mil, 16 * Mil, MultiLayer);
        P.HoleSize = Hole;
        // Only the hole painter runs, so the centre pixel has the hole colour or stays background;
        // no pad copper is involved.
        PaintPadHole(&P, dm_Normal);
        EXPECT_EQ(Pixel(20, 15) == GetLayerColor(PadHoleSlot), Shown) << Hole;
    }
}

// The labels are painted on their own first, so that the counted pixels come from text and not
// from the pad's outline.
TEST_F(PadViaPaintersTest, LabelsNeedRoomAndGoWithAnErase)
{
    Start(80, 40);
    SessionSettings->ShowPadNames = 1;
    SessionSettings->PadDisplayMode = dm_Draft;
    TPad Roomy = Pad(40, 20, ShapeRectangle, 40 * Mil, 16 * Mil);
    Roomy.Designator = "88";
    TPad Narrow = Roomy;
    // A label needs more than 20 pixels of width. Exactly 20 is not enough, while the 40 wide pad
    // with the same text has room.
    Narrow.TopXSize = 20 * Mil;
    SetDrawMode(dm_Normal);
    SelectLayerColor(12);
    PaintPadLabels(&Narrow, dm_Normal);
    EXPECT_EQ(CountNonBackground(), 0);
    PaintPadLabels(&Roomy, dm_Normal);
    EXPECT_GT(CountNonBackground(), 10);
    // The erase goes through PaintPad, not the label painter. It must remove the text as well, or
    // letters would stay behind when a pad is moved or deleted.
    PaintPad(&Roomy, dm_Erase);
    EXPECT_EQ(CountNonBackground(), 0);
}

// The repaint's pad passes read the painters' settings once; pad by pad they must draw and poll exactly
// as the painters do: at the pixel thresholds (a smaller half size over one pixel, a hole over 5 pixels, a
// label over 20 by 10), at odd zooms that round lengths either way, for selected and error-marked pads,
// culled pads, virtual pads, pads on hidden layers, multi-layer pads with their own side shapes, on every
// kind of current layer and in every display mode.
TEST_F(PadViaPaintersTest, PadPassesDrawAndPollAsThePainters)
{
    Start(80, 40);
    // Static, so that the hook, which captures nothing, can reach it.
    static int Polls = 0;
    RepaintPollHook = [] { ++Polls; };
    SessionSettings->ShowPadNames = SessionSettings->ShowPadNets = 1;
    SetLayerVisible(5, false);
    std::vector<TPad> Pads;
    // The odd sizes sit just beside rounding limits. At one pixel per mil, 54,999 is 5.4999 pixels
    // and 55,000 is 5.5. The height is 4 mil less than the size, so 69,998 gives a half height of
    // 1.4999 pixels and 70,000 gives 1.5.
    for (TCoord Size : { 5 * Mil, 5 * Mil + 4'999, 5 * Mil + 5'000, 6 * Mil, 69'998, 70'000, 21 * Mil, 30 * Mil })
        for (TLayer Layer : { TLayer { 1 }, TLayer { 5 }, TLayer { 16 }, MultiLayer }) {
            TPad P = Pad(40, 20, ShapeRectangle, Size + 15 * Mil, Size - 4 * Mil, Layer);
            P.HoleSize = Size;
            P.Designator = "7";
            // The top becomes 2 mil wider than the other sides, so a pass that took the shape from
            // the wrong side would give a different picture.
            if (Layer == MultiLayer)
                P.TopXSize += 2 * Mil;
            if (Size == 6 * Mil)
                P.Status = ps_Selected;
            if (Size == 70'000)
                P.Status = ps_DrcError;
            Pads.push_back(P);
        }
    // The pad spans columns -35 to -25, wholly outside. Its 8 mil hole is above the size limit at
    // one pixel per mil, so there it is the position that keeps it from being drawn.
    Pads.push_back(Pad(-30, 20, ShapeRound, 10 * Mil, 10 * Mil)); // outside the paint rectangle
    Pads.back().HoleSize = 8 * Mil;
    Pads.push_back(Pad(40, 20, ShapeVirtual, 30 * Mil, 30 * Mil));
    // Pairs a painter with its in-pass form under one signature. Lambdas without captures convert
    // to these plain pointers and supply dm_Normal where the painter takes a mode.
    struct Pass {
        const char* Name;
        void (*Painter)(TPad*);
        void (*InPass)(TPad*);
    };
    const Pass Passes[] = {
        { "hole", [](TPad* P) { PaintPadHole(P, dm_Normal); }, PaintPadHoleInPass },
        { "labels", [](TPad* P) { PaintPadLabels(P, dm_Normal); }, PaintPadLabelsInPass },
        { "own", [](TPad* P) { PaintPadOnOwnLayer(P, dm_Normal); }, PaintPadOnOwnLayerInPass },
        { "bottom", PaintBottomSidePads, PaintBottomSidePadsInPass },
        { "top", PaintTopSidePads, PaintTopSidePadsInPass },
        { "other", PaintOtherPads, PaintOtherPadsInPass },
    };
    // Layers 1 and 16 are the two outer sides, and layer 5 was switched off above. With three
    // zooms and three modes this makes 27 settings, each run over 34 pads and six passes.
    for (TLayer Current : { TLayer { 1 }, TLayer { 16 }, TLayer { 5 } })
        for (double Zoom : { 1.0 / Mil, 1.11 / Mil, 4e-6 })
            for (TDisplayMode Mode : { dm_Final, dm_Draft, dm_Hidden }) {
                SetCurrentLayer(Current);
                SetBoardZoom(Zoom);
                SessionSettings->PadDisplayMode = Mode;
                for (const TPad& Each : Pads)
                    for (const Pass& Step : Passes) {
                        SCOPED_TRACE(testing::Message()
                            << Step.Name << " on " << Current << " at " << Zoom << " mode " << int(Mode) << " size "
                            << Each.HoleSize << " layer " << Each.Layer << " x " << Each.X);
                        // The painters take a pointer to a pad that is not const, so each step
                        // works on its own copy and no change carries over to the next.
                        TPad P = Each;
                        Clear(0);
                        // Both runs start from the same mode and colour, ones the painters are not
                        // asked for. A painter that left out setting its own would then show in
                        // the picture or in the final draw mode.
                        SetDrawMode(dm_Xor);
                        SelectLayerColor(12);
                        Polls = 0;
                        Step.Painter(&P);
                        const std::vector<ColorRef> Painted = Pixels();
                        const int PainterPolls = Polls;
                        const TDrawMode PainterMode = GetDrawMode();
                        Clear(0);
                        SetDrawMode(dm_Xor);
                        SelectLayerColor(12);
                        Polls = 0;
                        // Must come after the layer, zoom and display mode have been set, because
                        // the in-pass forms use what is read here; a call before those changes
                        // would paint with the previous combination's values.
                        BeginPadPass();
                        Step.InPass(&P);
                        EXPECT_EQ(Pixels(), Painted);
                        // The poll count must match too, so that a repaint made of passes gives
                        // the poll hook as many turns as the painters do.
                        EXPECT_EQ(Polls, PainterPolls);
                        // The mode left behind is part of the behaviour, since whatever is drawn
                        // next starts from it.
                        EXPECT_EQ(GetDrawMode(), PainterMode);
                    }
            }
    // The hook is global and would go on counting during later tests.
    RepaintPollHook = nullptr;
}

// Plane-connection marks are left out only when wholly outside the paint rectangle: one whose centre lies
// outside it but whose arm reaches in is drawn whole.
TEST_F(PadViaPaintersTest, PlaneMarksOutsideThePaintRectangleAreLeftOut)
{
    SetBoardPaintArea(0, 15 * Mil, 40 * Mil, 30 * Mil); // rows 0 to 15
    // The arm is half the hole size once the gap and clearance are zero, so HoleSize = 2 * Arm
    // gives the arm length directly.
    auto Mark = [&](TCoord X, int Row, TCoord Arm) {
        TPad P = Pad(X, Row, ShapeRound, 2 * Mil, 2 * Mil, MultiLayer);
        P.PlaneConnection = 1; // relief to the first plane: an upright cross
        P.HoleSize = 2 * Arm;
        P.ReliefGap = P.PlaneClearance = 0;
        PaintPadPlaneConnection(&P);
    };
    SetDrawMode(dm_Normal);
    // Centre at row 18, below the last painted row 15, with arms from row 13 to row 23: the upper
    // arm reaches inside the paint rectangle.
    Mark(10, 18, 5 * Mil);
    Mark(30, 27, 2 * Mil);
    EXPECT_EQ(Pixel(10, 13), GetLayerColor(23)) << "the arm inside the paint rectangle";
    EXPECT_EQ(Pixel(10, 22), GetLayerColor(23)) << "and the rest of the same mark";
    EXPECT_EQ(Pixel(30, 27), RGB(0, 0, 0)) << "a mark far outside is not drawn";
    // The same mark is painted again with the whole surface allowed. It appears now, which shows
    // that the rectangle alone kept it away before.
    SetBoardPaintArea(0, 0, 40 * Mil, 30 * Mil);
    Mark(30, 27, 2 * Mil);
    EXPECT_EQ(Pixel(30, 27), GetLayerColor(23));
}

// One plain via and one marked with a rule error stand side by side, so that the extra ring of the
// marked via can be compared with a via that has none.
TEST_F(PadViaPaintersTest, ViasInEachDisplayMode)
{
    TVia V = Via(10, 15, 14 * Mil, 6 * Mil);
    TVia Marked = Via(30, 15, 10 * Mil, 4 * Mil);
    Marked.Status = ps_DrcError;
    // The error ring lies this far outside the via: 10 / 2 + 2 = 7 mil from the centre, which puts
    // its left edge at column 30 - 7 = 23 in the pictures.
    CurrentBoard->DesignRules->ViaClearance = 2 * Mil;
    for (TDisplayMode Mode : { dm_Final, dm_Draft }) {
        Clear(0);
        SessionSettings->ViaDisplayMode = Mode;
        PaintVia(&V, dm_Normal);
        PaintVia(&Marked, dm_Normal);
        // Takes 22 rows starting at row 4, so the vias' centre, row 15, is the string at index 11.
        EXPECT_EQ(Picture(0, 4, 40, 22),
            Mode == dm_Final
                ? Rows({ "........................................", "........................................",
                    "........................................", "........................................",
                    "........SSSSS..............GGGGG........", "......SSSSSSSSS...........G.....GG......",
                    ".....SSSSSSSSSSS.........G..SSSSS.G.....", "....SSSSSSSSSSSSS.......G..SSSSSSS.G....",
                    "....SSSSSmmmSSSSS.......G.SSSSSSSSS.G...", "...SSSSSmmmmmSSSSS.....G.SSSSmmmSSSSG...",
                    "...SSSSmmmmmmmSSSS.....G.SSSmmmmmSSSG...", "...SSSSmmmmmmmSSSS.....G.SSSmmmmmSSSG...",
                    "...SSSSmmmmmmmSSSS.....G.SSSmmmmmSSSG...", "...SSSSSmmmmmSSSSS.....GGSSSSmmmSSSSG...",
                    "....SSSSSmmmSSSSS.......G.SSSSSSSSSG....", "....SSSSSSSSSSSSS........G.SSSSSSSGG....",
                    ".....SSSSSSSSSSS..........G.SSSSGG......", "......SSSSSSSSS............GGGGG........",
                    "........SSSSS...........................", "........................................",
                    "........................................", "........................................" })
                : Rows({ "........................................", "........................................",
                    "........................................", "........................................",
                    ".......SSSSS...............GGGGG........", "......S.....SS............G.....GG......",
                    ".....S........S..........G..GGGGS.G.....", "....S..........S........G..GSSSSGG.G....",
                    "....S....SSS....S.......G.GSSSSSSGS.G...", "...S...SS...S...S......G.GSSGGGmSSGSG...",
                    "...S...S....S...S......G.GSSGmmGmSGSG...", "...S...S....S...S......G.GSSGmmGmSGSG...",
                    "...S....S...S...S......G.GSSmGGGmSGSG...", "...SS...SSSS....S......GGSGSSmmmSGSSG...",
                    "....S..........S........G.SGSSSSGGSG....", ".....S........SS.........G.GGGGGSSGG....",
                    "......S.....SS............G.SSSSGG......", ".......SSSSS...............GGGGG........",
                    "........................................", "........................................",
                    "........................................", "........................................" }))
            << int(Mode);
    }
}

TEST_F(PadViaPaintersTest, BlindViasNeedAVisibleLayerAndShowTheirPairInTheHole)
{
    TVia V = Via(20, 15, 20 * Mil, 12 * Mil);
    V.LayerPair = 1; // top to mid layer 1
    // With every layer from 1 to 16 hidden the via must vanish although its own layer is the
    // multi-layer. Showing layer 1, one end of its pair, is enough to bring it back.
    for (int L = 1; L <= 16; ++L)
        SetLayerVisible(L, false);
    PaintVia(&V, dm_Normal);
    EXPECT_EQ(CountNonBackground(), 0);
    SetLayerVisible(1, true);
    PaintVia(&V, dm_Normal);
    const TLayer Start = GetViaStartLayer(&V), End = GetViaEndLayer(&V);
    // The hole reaches 6 mil and the via 10 mil from column 20. Columns 17 and 23 are therefore in
    // the left and right halves of the hole, coloured for the start and end layers, and column 11
    // lies in the copper around it.
    EXPECT_EQ(Pixel(17, 15), GetLayerColor(Start));
    EXPECT_EQ(Pixel(23, 15), GetLayerColor(End));
    EXPECT_EQ(Pixel(11, 15), GetLayerColor(MultiLayer));
}

// Uses the second plane layer, and no connection is set on the via, so the plane keeps clear of it
// all round.
TEST_F(PadViaPaintersTest, ViaOnAPlaneShowsItsClearanceDisc)
{
    TVia V = Via(20, 15, 10 * Mil, 8 * Mil);
    V.PlaneClearance = 4 * Mil;
    SetCurrentLayer(24);
    PaintViaPlaneClearance(&V);
    // Seven columns out is beyond the via's own radius of 5, so the colour there can only come
    // from the clearance. Ten columns out is past 5 + 4 = 9 and must stay empty.
    EXPECT_EQ(Pixel(20 + 7, 15), GetLayerColor(24));
    EXPECT_EQ(Pixel(20 + 10, 15), 0u);
}

// Two billion lies just under the signed 32-bit limit of 2,147,483,647, so one doubling or one sum
// of two such values already goes past it. Painters therefore have to widen or limit lengths
// before they add, double or scale them.
TEST_F(PadViaPaintersTest, CorruptRecordsPaintWithoutOverflow)
{
    // Values no valid board holds, as a damaged file could bring them: painting must stay defined.
    constexpr TCoord Big = 2'000'000'000;
    CurrentBoard->DesignRules->PadClearance = Big / 20; // the model's rotated corners add it to the size
    CurrentBoard->DesignRules->ViaClearance = Big;
    CurrentBoard->DesignRules->TrackClearance = Big;
    CurrentBoard->DesignRules->FillClearance = Big;
    TPad P = Pad(20, 15, ShapeRectangle, Big / 2, Big / 2, MultiLayer);
    // Not a quarter turn, so the huge sizes also go through the calculation of the rotated
    // corners.
    P.Rotation = 33;
    P.HoleSize = Big;
    P.ReliefGap = Big;
    P.ReliefWidth = Big;
    P.PlaneClearance = Mil; // the model's plane sizes add twice this to the pad size
    P.PlaneConnection = 1;
    P.Status = ps_DrcError;
    TVia V = Via(20, 15, Big, Big);
    V.Status = ps_DrcError;
    V.PlaneClearance = Mil;
    TTrack T;
    // From end to end the track spans 4,000,000,000 units across, more than a signed 32-bit
    // difference can hold. The 7 taken off the last Y keeps it from being an exact diagonal.
    T.X1 = -Big;
    T.Y1 = -Big;
    T.X2 = Big;
    T.Y2 = Big - 7;
    T.Width = Big;
    T.Status = ps_DrcError;
    TFill F;
    F.X1 = -Big;
    F.X2 = Big;
    F.Y1 = -Big;
    F.Y2 = Big;
    F.Status = ps_DrcError;
    TArc A;
    A.CenterX = 20 * Mil;
    A.CenterY = 15 * Mil;
    A.Radius = Big;
    A.Width = Big;
    A.EndAngle = 90;
    // Each shape is painted in both filled and outline form, since the two modes compute their
    // points differently. The same mode is set for vias, tracks, arcs and fills.
    for (std::int16_t Shape : { ShapeRound, ShapeRectangle, ShapeOctagon, ShapeRelief })
        for (TDisplayMode Mode : { dm_Final, dm_Draft }) {
            SessionSettings->PadDisplayMode = SessionSettings->ViaDisplayMode = Mode;
            SessionSettings->TrackDisplayMode = SessionSettings->ArcDisplayMode = Mode;
            SessionSettings->FillDisplayMode = Mode;
            P.TopShape = P.MidShape = P.BottomShape = Shape;
            for (int Layer : { 1, 21, 23 })
                SetCurrentLayer(static_cast<TLayer>(Layer));
            PaintPad(&P, dm_Normal);
            PaintPad(&P, dm_Xor);
            PaintVia(&V, dm_Normal);
            PaintViaPlaneClearance(&V);
            PaintTrack(&T, dm_Normal);
            PaintFill(&F, dm_Normal);
            PaintArc(&A, dm_Normal);
        }
    // No picture is expected for such records; the result is that every painter returned.
    SUCCEED();
}

// Dragging relies on this: the second XOR of an unchanged shape must touch exactly the same pixels
// as the first, or traces stay on the board.
TEST_F(PadViaPaintersTest, XorTwiceRestoresPadsAndVias)
{
    TPad Rect = Pad(10, 10, ShapeRectangle, 10 * Mil, 6 * Mil);
    TPad Slanted = Pad(30, 10, ShapeRectangle, 12 * Mil, 5 * Mil);
    Slanted.Rotation = 30;
    TPad Oct = Pad(10, 22, ShapeOctagon, 10 * Mil, 8 * Mil);
    TVia V = Via(30, 22, 10 * Mil, 4 * Mil);
    // The lambdas capture the pads and the via by reference, which a plain function pointer cannot
    // hold, hence std::function.
    const std::pair<const char*, std::function<void()>> Painters[] = {
        { "rectangle", [&] { PaintPad(&Rect, dm_Xor); } },
        { "slanted", [&] { PaintPad(&Slanted, dm_Xor); } },
        { "octagon", [&] { PaintPad(&Oct, dm_Xor); } },
        { "via", [&] { PaintVia(&V, dm_Xor); } },
    };
    // A coloured background shows that the old pixels come back as they were, not merely as black.
    Clear(RGB(0, 0, 128));
    const auto Before = Pixels();
    for (const auto& [Name, Paint] : Painters) {
        Paint();
        // Guards the check that follows, which a painter that draws nothing would also pass. Since
        // each pair of calls restores the surface, the same Before serves all four painters.
        EXPECT_NE(Pixels(), Before) << Name;
        Paint();
        EXPECT_EQ(Pixels(), Before) << Name;
    }
}

} // namespace
