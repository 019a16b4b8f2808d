// The drawing layer: shape boxes, pen widths, write modes, the pen and brush cache and the colour table.
#include "view/drawing_layer.h"

#include "view/interruptible_paint.h"

#include "graphics_fixture.h"

#include <cstdlib>
#include <random>

namespace {

using DrawingLayerTest = GraphicsFixture;

// Checks the box arithmetic alone, then one rectangle drawn with it. Corners are put in order, the
// far edge moves out by one, and a side that is still too short is stretched from its near edge.
TEST_F(DrawingLayerTest, SmallBoxesIncludeTheFarEdgeAndAreAtLeastFourWide)
{
    struct Case {
        std::int32_t X1, Y1, X2, Y2, EX1, EY1, EX2, EY2;
    } Cases[] = {
        { 10, 10, 11, 11, 10, 10, 13, 13 },
        { 11, 11, 10, 10, 10, 10, 13, 13 },
        { 2, 3, 20, 4, 2, 3, 21, 6 },
        { 0, 0, 10, 10, 0, 0, 11, 11 },
    };
    for (const Case& C : Cases) {
        std::int32_t X1 = C.X1, Y1 = C.Y1, X2 = C.X2, Y2 = C.Y2;
        // The four coordinates are changed in place, which is why the loop works on copies of the
        // case.
        PrepareShapeBox(X1, Y1, X2, Y2);
        EXPECT_EQ(X1, C.EX1);
        EXPECT_EQ(Y1, C.EY1);
        EXPECT_EQ(X2, C.EX2);
        EXPECT_EQ(Y2, C.EY2);
    }
    SetDrawMode(dm_Copy);
    SelectLayerColor(1);
    FillRectangle(10, 10, 11, 11);
    // The box runs from 10 to 13 with the far edge left out, so pixels 10 to 12 are red and the
    // frame around them stays empty.
    EXPECT_EQ(Picture(9, 9, 5, 5), Rows({ ".....", ".RRR.", ".RRR.", ".RRR.", "....." }));
}

TEST_F(DrawingLayerTest, FocusRectangleIsWidenedByOneWithoutTheMinimum)
{
    // The corners are given in reverse, so this also checks that they are put in order first.
    DrawFocusRectangle(20, 5, 10, 1);
    // The limits start beyond the opposite edges, so if nothing is drawn they stay impossible and
    // the checks fail.
    int MinX = Width, MinY = Height, MaxX = -1, MaxY = -1;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            if (Pixel(X, Y) != 0) {
                MinX = std::min(MinX, X);
                MinY = std::min(MinY, Y);
                MaxX = std::max(MaxX, X);
                MaxY = std::max(MaxY, Y);
            }
    EXPECT_EQ(MinX, 10);
    EXPECT_EQ(MinY, 1);
    EXPECT_EQ(MaxX, 20); // the box (10, 1)-(21, 6) excludes its right and bottom edge
    EXPECT_EQ(MaxY, 5);
}

TEST_F(DrawingLayerTest, PenWidthIsAtLeastOne)
{
    // Zero and negative widths are raised to 1 instead of being rejected, and GetPenWidth reports
    // the raised value.
    for (int W : { 0, -3, 1 }) {
        SetPenWidth(W);
        EXPECT_EQ(GetPenWidth(), 1);
    }
    SetPenWidth(7);
    EXPECT_EQ(GetPenWidth(), 7);
}

TEST_F(DrawingLayerTest, EraseDrawsInTheBackgroundColourWhateverSlotIsSelected)
{
    // With white beneath, a blue background and a red slot, a pixel tells at once whether it was
    // erased, drawn in the slot's colour or left alone.
    Clear(RGB(255, 255, 255));
    SetLayerColor(BackgroundSlot, RGB(0, 0, 255));
    SetDrawMode(dm_Erase);
    SelectLayerColor(1);
    FillRectangle(2, 2, 6, 6);
    SetPenWidth(1);
    DrawLine(10, 3, 20, 3);
    EXPECT_EQ(Pixel(4, 4), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(15, 3), RGB(0, 0, 255));
    EXPECT_EQ(Pixel(30, 20), RGB(255, 255, 255));
}

TEST_F(DrawingLayerTest, MultiLayerTakesTheCurrentSignalLayersColourOnlyWhenAsked)
{
    SetDrawMode(dm_Copy);
    SessionSettings->MultiLayerInCurrentColor = 1;
    // Layer 23 is not a signal layer, so the multi-layer keeps its own colour even though the
    // setting is on.
    SetCurrentLayer(23);
    SelectLayerColor(MultiLayer);
    EXPECT_EQ(GetDrawColor(), GetLayerColor(MultiLayer));
    SetCurrentLayer(16);
    // The same slot is selected again in the same mode, but the current layer has changed. The
    // shortcut for repeated slots must not skip this call, nor the one after the setting is
    // switched off.
    SelectLayerColor(MultiLayer);
    EXPECT_EQ(GetDrawColor(), GetLayerColor(16));
    SessionSettings->MultiLayerInCurrentColor = 0;
    SelectLayerColor(MultiLayer);
    EXPECT_EQ(GetDrawColor(), GetLayerColor(MultiLayer));
}

TEST_F(DrawingLayerTest, ColourTableHasFortyTwoSlots)
{
    // Valid slots run from 1 to 42. Reading just outside gives 0, and a write to 43 is dropped
    // without disturbing the table.
    EXPECT_EQ(GetLayerColor(0), 0u);
    EXPECT_EQ(GetLayerColor(43), 0u);
    EXPECT_EQ(GetLayerColor(1), RGB(255, 0, 0));
    EXPECT_EQ(GetLayerColor(33), RGB(255, 0, 42));
    EXPECT_EQ(GetLayerColor(42), RGB(128, 0, 0));
    SetLayerColor(43, RGB(1, 2, 3));
    SetLayerColor(0, RGB(1, 2, 3));
    EXPECT_EQ(GetLayerColor(43), 0u);
    SetLayerColor(5, RGB(1, 2, 3));
    EXPECT_EQ(GetLayerColor(5), RGB(1, 2, 3));
    // Brings back the built-in colours, so the change to slot 5 is lost.
    InitLayerColorTable();
    EXPECT_EQ(GetLayerColor(5), RGB(0, 0, 128));
}

TEST_F(DrawingLayerTest, RepeatedSlotInTheSameModeSetsTheColourOnce)
{
    SetDrawMode(dm_Normal);
    SelectLayerColor(5);
    // A colour set directly does not clear the remembered slot. This odd colour shows whether the
    // next selection really did nothing.
    SetDrawColor(RGB(9, 9, 9));
    SelectLayerColor(5); // same slot, same mode: nothing
    EXPECT_EQ(GetDrawColor(), RGB(9, 9, 9));
    // Forgets the remembered slot and mode, so selecting slot 5 takes effect again.
    InvalidateDrawCache();
    SetDrawMode(dm_Normal);
    SelectLayerColor(5);
    EXPECT_EQ(GetDrawColor(), GetLayerColor(5));
}

TEST_F(DrawingLayerTest, OnePenAndOneBrushForManyShapesOfOneColour)
{
    SetDrawMode(dm_Normal);
    SelectLayerColor(1);
    SetPenWidth(1);
    // The first line and rectangle create the pen and the brush before the counts are taken, so
    // the loop has to manage with those.
    DrawLine(0, 0, 5, 5);
    FillRectangle(1, 1, 3, 3);
    const auto Pens = GetPenCreationCount(), Brushes = GetBrushCreationCount();
    // Selecting the same slot in each round must not cost a new object. The columns repeat after
    // 30, which keeps even the widest shape inside the window.
    for (int I = 0; I < 50; ++I) {
        SelectLayerColor(1);
        DrawLine(I % 30, 0, I % 30, 10);
        FillRectangle(I % 30, 12, I % 30 + 2, 14);
        FillEllipse(I % 30, 16, I % 30 + 5, 21);
    }
    EXPECT_EQ(GetPenCreationCount(), Pens);
    EXPECT_EQ(GetBrushCreationCount(), Brushes);
    // A new colour costs one pen and one brush more, which also proves that the counters do count.
    SelectLayerColor(16);
    DrawLine(0, 0, 5, 5);
    FillRectangle(1, 1, 3, 3);
    EXPECT_EQ(GetPenCreationCount(), Pens + 1);
    EXPECT_EQ(GetBrushCreationCount(), Brushes + 1);
}

TEST_F(DrawingLayerTest, XorTwiceRestoresAndTransparentLayersMerge)
{
    Clear(RGB(0, 0, 255));
    SetDrawMode(dm_Xor);
    SelectLayerColor(1);
    // Taken before the first pass; the second pass repeats the same shapes and has to cancel them
    // one by one, overlaps included.
    const auto Before = Pixels();
    for (int Pass = 0; Pass < 2; ++Pass) {
        SetPenWidth(3);
        DrawLine(2, 2, 30, 20);
        FillRectangle(5, 5, 12, 9);
        DrawPixel(35, 25);
        FillEllipse(20, 2, 28, 10);
        if (Pass == 0) {
            // Red XOR blue sets both channels. It is checked after the first pass only, since the
            // second takes the pixel back to blue.
            EXPECT_EQ(Pixel(35, 25), RGB(255, 0, 255));
        }
    }
    EXPECT_EQ(Pixels(), Before);

    SessionSettings->TransparentLayers = 1;
    // The remembered drawing state is dropped, so that the mode and colour calls below take effect
    // with transparency on.
    InvalidateDrawCache();
    SetDrawMode(dm_Normal);
    SelectLayerColor(1);
    FillRectangle(5, 5, 12, 9);
    EXPECT_EQ(Pixel(7, 7), RGB(255, 0, 255)); // red merged over blue
    // Left on, the setting would turn later drawing in dm_Normal into merges.
    SessionSettings->TransparentLayers = 0;
}

TEST_F(DrawingLayerTest, ShapesFarOutsideTheWindowCostNothingAndDrawNothing)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(1);
    SetPenWidth(1);
    // The ends are 4,000,000,000 units apart, more than a signed 32-bit integer can hold, so
    // clipping must not compute that length in 32 bits.
    DrawLine(-2'000'000'000, 5, 2'000'000'000, 5);
    FillEllipse(100'000, 100'000, 200'000, 200'000);
    FillQuad(
        -900'000'000, -900'000'000, 900'000'000, -900'000'000, 900'000'000, 900'000'000, -900'000'000, 900'000'000);
    // The line crosses the window, the ellipse lies outside it, the huge quad covers it whole.
    EXPECT_EQ(Pixel(0, 20), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(39, 0), RGB(255, 0, 0));
}

TEST_F(DrawingLayerTest, OctagonCornersFollowTheLongerSide)
{
    SetDrawMode(dm_Copy);
    SelectLayerColor(12);
    // 8 and 4 are half extents around (10, 10): columns 2 to 17 and rows 6 to 13.
    FillOctagon(10, 10, 8, 4, 0);
    // The extents are swapped and then turned by 90 degrees, which gives the same lying octagon
    // around (30, 12), in columns 22 to 37 and rows 8 to 15. The corners are cut alike in both.
    FillOctagon(30, 12, 4, 8, 90);
    EXPECT_EQ(Picture(0, 2, 40, 19),
        Rows({ "........................................", "........................................",
            "........................................", "........................................",
            "....WWWWWWWWWWWWW.......................", "...WWWWWWWWWWWWWWW......................",
            "..WWWWWWWWWWWWWWWW......WWWWWWWWWWWWW...", "..WWWWWWWWWWWWWWWW.....WWWWWWWWWWWWWWW..",
            "..WWWWWWWWWWWWWWWW....WWWWWWWWWWWWWWWW..", "..WWWWWWWWWWWWWWWW....WWWWWWWWWWWWWWWW..",
            "...WWWWWWWWWWWWWWW....WWWWWWWWWWWWWWWW..", "....WWWWWWWWWWWWW.....WWWWWWWWWWWWWWWW..",
            ".......................WWWWWWWWWWWWWWW..", "........................WWWWWWWWWWWWW...",
            "........................................", "........................................",
            "........................................", "........................................",
            "........................................" }));
}

} // namespace

namespace {

// Lines, colour, mode and width changes and other shapes between them, in an order where the result
// depends on the order: XOR over copies, merges, lines crossing each other and the rectangle.
void DrawMixedLines()
{
    // Mode, colour and width are set anew because the previous run ends in erase mode, and both
    // runs have to start alike.
    SetDrawMode(dm_Normal);
    SelectLayerColor(1);
    SetPenWidth(1);
    DrawLine(0, 0, 39, 29);
    DrawLine(39, 0, 0, 29);
    SelectLayerColor(16);
    DrawLine(5, 3, 35, 3);
    DrawLineBand(3, 28, 30, 1, -1, 3, false);
    FillRectangle(10, 10, 20, 14);
    DrawLine(12, 0, 18, 29);
    SetDrawMode(dm_Xor);
    SelectLayerColor(17);
    // This XOR line and the next share row 12 from column 2 to 29, where the second undoes the
    // first. A batch that merged them or dropped one would leave other pixels.
    DrawLine(0, 12, 39, 12);
    DrawLine(2, 12, 30, 12);
    DrawLineBand(6, 2, 20, 27, -1, 3, true);
    // This band starts inside and ends at column 45, past the right edge, so clipping is tested
    // within a batch too.
    DrawLineBand(38, 2, 45, 27, 0, 2, true);
    SetPenWidth(3);
    DrawLine(3, 25, 36, 20);
    SetPenWidth(1);
    DrawLine(-50, 28, 90, 1);
    SetDrawMode(dm_Normal);
    SessionSettings->TransparentLayers = 1;
    SelectLayerColor(1);
    DrawLine(0, 20, 39, 20);
    // The setting changes between two lines without a new colour or mode call, so a batch has to
    // treat it at the same point as single drawing does.
    SessionSettings->TransparentLayers = 0;
    DrawLine(0, 21, 39, 21);
    SetDrawMode(dm_Erase);
    // Erasing comes last and crosses many earlier lines; drawn any sooner, it would be painted
    // over.
    DrawLine(20, 0, 20, 29);
}

} // namespace

TEST_F(DrawingLayerTest, BatchedLinesLeaveThePixelsOfLinesDrawnOneByOne)
{
    // A blue ground instead of black makes XOR and merged pixels differ from plain copies.
    Clear(RGB(0, 0, 128));
    DrawMixedLines();
    const auto OneByOne = Pixels();
    Clear(RGB(0, 0, 128));
    // The second run must not profit from the colour and mode remembered by the first.
    InvalidateDrawCache();
    // The batch is opened twice and closed twice, so that nesting is covered as well; the pixels
    // are read only after the outer end.
    BeginLineBatch();
    BeginLineBatch();
    DrawMixedLines();
    EndLineBatch();
    EndLineBatch();
    EXPECT_EQ(Pixels(), OneByOne);
}

// Random runs of lines, bands, rounded boxes, arcs, pixels, box outlines and other shapes in a few colours, modes and
// pen widths, as a track pass with its highlighted tracks or the pads' marks draw them: batched, they leave what they
// leave one by one, however the colours and kinds follow each other.
TEST_F(DrawingLayerTest, BatchedLinesAndShapesOfManyColoursLeaveThePixelsOfTheirOrder)
{
    const TLayer Slots[] = { 1, 16, 17, SelectionSlot };
    for (unsigned Seed = 1; Seed <= 40; ++Seed) {
        SCOPED_TRACE(testing::Message() << "seed " << Seed);
        auto Draw = [&] {
            // The generator is seeded inside the lambda, so both runs draw exactly the same
            // sequence.
            std::mt19937 Random(Seed);
            auto Any = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Random); };
            SetDrawMode(dm_Normal);
            SelectLayerColor(1);
            SetPenWidth(1);
            for (int Step = 0; Step < 200; ++Step) {
                // The ranges reach a few pixels past the 40 by 30 window on each side, and
                // negative extents give boxes with reversed corners.
                const int X = Any(-4, 43), Y = Any(-4, 33), DX = Any(-20, 20), DY = Any(-20, 20);
                // Numbers 13 to 19 fall through to the plain line, the most frequent kind at 7 in
                // 24, so that runs of lines form between the other shapes.
                switch (Any(0, 23)) {
                case 0:
                case 1:
                case 2:
                    SelectLayerColor(Slots[Any(0, 3)]);
                    break;
                case 3: {
                    // Of six values one gives XOR, one erase and one merging through the
                    // transparency setting; the other three draw plainly.
                    const int Mode = Any(0, 5);
                    SetDrawMode(Mode == 0 ? dm_Xor : Mode == 1 ? dm_Erase : dm_Normal);
                    SessionSettings->TransparentLayers = Mode == 2;
                    break;
                }
                case 4:
                    SetPenWidth(Any(0, 3) == 0 ? 3 : 1);
                    break;
                case 5:
                case 6:
                    DrawLineBand(X, Y, X + DX, Y + DY, -1, Any(2, 3), Any(0, 1) == 1);
                    break;
                case 7:
                case 8: {
                    // The corner size equals the box's thickness of 2 * H, so the ends are round
                    // like a track's. The box lies along X or along Y.
                    const int H = Any(1, 3);
                    if (Any(0, 1) == 1)
                        FillRoundRect(X - H, Y - H, X + std::abs(DX) + H, Y + H, 2 * H);
                    else
                        FillRoundRect(X - H, Y - H, X + H, Y + std::abs(DY) + H, 2 * H);
                    break;
                }
                case 9:
                case 10:
                    FillRectangle(X, Y, X + DX / 3, Y + DY / 3);
                    break;
                case 11:
                case 12:
                    FillEllipse(X, Y, X + DX / 3, Y + DY / 3);
                    break;
                case 20: {
                    // A whole ring from its right-hand point, or a part of one.
                    const int R = Any(1, 6), EX = Any(0, 1) == 1 ? X + R : X + DX, EY = Any(0, 1) == 1 ? Y : Y + DY;
                    // An arc whose end equals its start is a full ring, which takes both EX = X +
                    // R and EY = Y; otherwise it is usually a part.
                    DrawArcOutline(X - R, Y - R, X + R, Y + R, X + R, Y, EX, EY);
                    break;
                }
                case 21:
                    DrawPixel(X, Y);
                    break;
                case 23:
                    DrawRectOutline(X, Y, X + DX / 2, Y + DY / 2);
                    break;
                case 22: {
                    const Rect Boxes[] = { { X - 1, Y, X + 2, Y + 1 }, { X, Y - 1, X + 1, Y } };
                    FillPixelBoxes(Boxes, 2);
                    break;
                }
                default:
                    DrawLine(X, Y, X + DX, Y + DY);
                    break;
                }
            }
            // Draw sets mode, colour and width at its start but not this setting, so it has to be
            // off before the second run begins.
            SessionSettings->TransparentLayers = 0;
        };
        Clear(RGB(0, 0, 128));
        InvalidateDrawCache();
        Draw();
        const auto OneByOne = Pixels();
        Clear(RGB(0, 0, 128));
        InvalidateDrawCache();
        BeginLineBatch();
        Draw();
        EndLineBatch();
        EXPECT_EQ(Pixels(), OneByOne);
    }
}

// Lines and bands whose ends lie in the client rectangle, handed on without the window's tests, leave what
// DrawLine and DrawLineBand leave, one by one and batched, in copy, XOR and merge.
TEST_F(DrawingLayerTest, LinesInsideTheWindowLeaveWhatTheTestedCallsLeave)
{
    for (const bool Batched : { false, true }) {
        for (const TDrawMode Mode : { dm_Normal, dm_Xor }) {
            SCOPED_TRACE(testing::Message() << (Batched ? "batched" : "one by one") << " mode " << int(Mode));
            // Draws the same random lines with either family of calls and returns the pixels,
            // clearing the surface and the remembered state first.
            auto Draw = [&](bool Inside) {
                std::mt19937 Random(77);
                auto Any = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Random); };
                Clear(RGB(0, 0, 128));
                InvalidateDrawCache();
                if (Batched)
                    BeginLineBatch();
                SetDrawMode(Mode);
                SelectLayerColor(1);
                SetPenWidth(1);
                for (int Step = 0; Step < 120; ++Step) {
                    // Halfway through, colour and transparency change, so copy gives way to
                    // merging in the middle of an open batch when the mode is dm_Normal.
                    if (Step == 60) {
                        SelectLayerColor(16);
                        SessionSettings->TransparentLayers = 1;
                    }
                    // One pixel is kept free on each side: a band of 3 lines starting at offset -1
                    // reaches one pixel to either side, so from 1 to 38 it stays within columns 0
                    // to 39. The calls without window tests depend on that.
                    const int X1 = Any(1, 38), Y1 = Any(1, 28), X2 = Any(1, 38), Y2 = Any(1, 28);
                    const int Count = Any(1, 3);
                    const bool AcrossX = Any(0, 1) == 1;
                    if (Count == 1)
                        Inside ? DrawLineInside(X1, Y1, X2, Y2) : DrawLine(X1, Y1, X2, Y2);
                    else if (Inside)
                        DrawLineBandInside(X1, Y1, X2, Y2, -1, Count, AcrossX);
                    else
                        DrawLineBand(X1, Y1, X2, Y2, -1, Count, AcrossX);
                }
                if (Batched)
                    EndLineBatch();
                SessionSettings->TransparentLayers = 0;
                return Pixels();
            };
            // The tested calls give the reference anew for each mode and kind of batching, so only
            // the family of calls differs in the comparison.
            const auto Tested = Draw(false);
            EXPECT_EQ(Draw(true), Tested);
        }
    }
}

// The queue's handlers may draw during a repaint: when the poll looks at the queue, every line drawn
// before it is on the surface.
TEST_F(DrawingLayerTest, RepaintPollDrawsTheKeptLinesBeforeItLooksAtTheQueue)
{
    ResetRepaintInterrupt();
    // Set by hand, so that the poll behaves as in a repaint although no window is being painted.
    RepaintActive = true;
    SetDrawMode(dm_Copy);
    SelectLayerColor(1);
    SetPenWidth(1);
    BeginLineBatch();
    // The poll has to look at the queue at least once in these 51 calls. Columns repeat after 40,
    // which in copy mode only draws the same pixels again.
    for (int Call = 0; Call < 51; ++Call) {
        DrawLine(Call % 40, 0, Call % 40, 1);
        PollRepaintInterrupt();
    }
    // Read while the batch is still open: once it has ended the line would be there in any case
    // and the check would prove nothing.
    EXPECT_EQ(Pixel(10, 0), RGB(255, 0, 0));
    // A line leaves out its end point, so going from row 0 to row 1 sets row 0 only.
    EXPECT_EQ(Pixel(10, 1), 0u);
    // The checks above let the test go on after a failure, so the batch is closed and the repaint
    // flag cleared either way.
    EndLineBatch();
    RepaintActive = false;
}
