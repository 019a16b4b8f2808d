// Track, arc, fill, string and connection painters in every display mode, with highlights and gates.
#include "view/primitive_painters.h"

#include "graphics_fixture.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "platform/window.h"
#include "view/drawing_layer.h"
#include "view/paint_rules.h"
#include "view/shape_painters.h"
#include "view/view_transform.h"

#include <functional>
#include <random>
#include <vector>

namespace {

// Calls of the poll hook since the last reset. The tests read zero as proof that a painter gave up
// before it reached its poll, and a function outside the fixture has to be able to raise it, hence
// the file scope.
int Polls = 0;
void CountPoll()
{
    ++Polls;
}

// Adds a poll counter and known clearances to the graphics fixture. The expected pictures depend
// on both the clearances and the scale of one mil to a pixel.
class PrimitivePaintersTest : public GraphicsFixture {
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        Polls = 0;
        // Installed after the base set-up and with the counter already at zero, so polls count
        // from the test's first paint.
        RepaintPollHook = CountPoll;
        // Error outlines grow by the clearance on either side. A 6 mil track gets an outline 6 + 2
        // * 2 = 10 mil wide, and the G pictures below are drawn for that figure.
        CurrentBoard->DesignRules->TrackClearance = 2 * Mil;
        CurrentBoard->DesignRules->FillClearance = 2 * Mil;
        CurrentBoard->DesignRules->ArcClearance = 2 * Mil;
        CurrentBoard->DesignRules->TextClearance = 2 * Mil;
    }

    // Columns are whole mils and rows count down from the top of the window, which RowY turns into
    // board height. The width is taken in board units as it stands, so callers multiply by Mil
    // themselves.
    TTrack Track(TCoord X1, int Row1, TCoord X2, int Row2, TCoord W, TLayer Layer = 1)
    {
        TTrack T;
        T.X1 = X1 * Mil;
        T.Y1 = RowY(Row1);
        T.X2 = X2 * Mil;
        T.Y2 = RowY(Row2);
        T.Width = W;
        T.Layer = Layer;
        return T;
    }
};

TEST_F(PrimitivePaintersTest, TrackInEachDisplayMode)
{
    // The window size has to match the pictures: 24 characters to a row and ten rows.
    Start(24, 10);
    // Half the width, three pixels, surrounds the centre line on all sides. Row 5 gives rows 2 to
    // 8, and columns 4 to 19 give 1 to 22 with the rounded ends.
    TTrack T = Track(4, 5, 19, 5, 6 * Mil);
    struct Case {
        TDisplayMode Mode;
        // Draft tracks as narrow as this or narrower shrink to their centre line. With 0 the 6 mil
        // track keeps its outline, while with 6 mil it is exactly at the limit and becomes a
        // single row.
        TCoord Threshold;
        std::string Picture;
    } Cases[] = {
        { dm_Final, 0,
            Rows({ "........................", "........................", "..RRRRRRRRRRRRRRRRRRRR..",
                ".RRRRRRRRRRRRRRRRRRRRRR.", ".RRRRRRRRRRRRRRRRRRRRRR.", ".RRRRRRRRRRRRRRRRRRRRRR.",
                ".RRRRRRRRRRRRRRRRRRRRRR.", ".RRRRRRRRRRRRRRRRRRRRRR.", "..RRRRRRRRRRRRRRRRRRRR..",
                "........................" }) },
        { dm_Draft, 0,
            Rows({ "........................", "........................", "..RRRRRRRRRRRRRRRRRRR...",
                ".R..................R...", ".R...................R..", ".R...................R..",
                ".R..................R...", "..RRR..............RR...", "....RRRRRRRRRRRRRRR.....",
                "........................" }) },
        { dm_Draft, 6 * Mil,
            Rows({ "........................", "........................", "........................",
                "........................", "........................", "....RRRRRRRRRRRRRRR.....",
                "........................", "........................", "........................",
                "........................" }) }, // at the threshold: a hairline
        { dm_Hidden, 0,
            Rows({ "........................", "........................", "........................",
                "........................", "........................", "........................",
                "........................", "........................", "........................",
                "........................" }) },
    };
    for (const Case& C : Cases) {
        // The cases share one window, so pixels left by the case before would end up in the next
        // picture.
        Clear(0);
        SessionSettings->TrackDisplayMode = C.Mode;
        SessionSettings->DraftTrackThreshold = C.Threshold;
        // The second argument is the drawing mode (copy, XOR or erase). It is separate from the
        // display mode set above, although both sets of names begin with dm_.
        PaintTrack(&T, dm_Normal);
        EXPECT_EQ(Picture(), C.Picture) << int(C.Mode) << " " << C.Threshold;
    }
}

TEST_F(PrimitivePaintersTest, HighlightsFollowTheirOrderAndThePixelWidth)
{
    Start(24, 12);
    struct Case {
        const char* Name;
        // One mil is one pixel here and counts as a hairline, so no layer colour appears beneath
        // the highlight. Six mil is wide enough for a body in the layer colour with an outline
        // over it.
        TCoord Width;
        TPrimitiveStatus Status;
        std::string Picture;
    } Cases[] = {
        { "selected hairline in the selection colour only", 1 * Mil, ps_Selected,
            Rows({ "........................", "........................", "........................",
                "........................", "........................", "........................",
                "......WWWWWWWWWWW.......", "........................", "........................",
                "........................", "........................", "........................" }) },
        { "selected wide: layer colour, selection outline", 6 * Mil, ps_Selected,
            Rows({ "........................", "........................", "........................",
                "....WWWWWWWWWWWWWWWR....", "...WRRRRRRRRRRRRRRWRR...", "...WRRRRRRRRRRRRRRRWR...",
                "...WRRRRRRRRRRRRRRRWR...", "...WRRRRRRRRRRRRRRWRR...", "...RWWWRRRRRRRRRRWWRR...",
                "....RRWWWWWWWWWWWRRR....", "........................", "........................" }) },
        { "error: layer colour, outline grown by the clearance", 6 * Mil, ps_DrcError,
            Rows({ "........................", "....GGGGGGGGGGGGGGG.....", "...G...............GG...",
                "..G.RRRRRRRRRRRRRRRRG...", ".G.RRRRRRRRRRRRRRRRRRG..", ".G.RRRRRRRRRRRRRRRRRRG..",
                ".G.RRRRRRRRRRRRRRRRRRG..", ".G.RRRRRRRRRRRRRRRRRRG..", "..GRRRRRRRRRRRRRRRRRG...",
                "..GGRRRRRRRRRRRRRRRG....", "....GGG..........GG.....", "......GGGGGGGGGGG......." }) },
        { "error and selected: the error alone", 6 * Mil, ps_DrcError | ps_Selected,
            Rows({ "........................", "....GGGGGGGGGGGGGGG.....", "...G...............GG...",
                "..G.RRRRRRRRRRRRRRRRG...", ".G.RRRRRRRRRRRRRRRRRRG..", ".G.RRRRRRRRRRRRRRRRRRG..",
                ".G.RRRRRRRRRRRRRRRRRRG..", ".G.RRRRRRRRRRRRRRRRRRG..", "..GRRRRRRRRRRRRRRRRRG...",
                "..GGRRRRRRRRRRRRRRRG....", "....GGG..........GG.....", "......GGGGGGGGGGG......." }) },
        { "error hairline: mark colour grown", 1 * Mil, ps_DrcError,
            Rows({ "........................", "........................", "........................",
                "........................", ".....GGGGGGGGGGGGGG.....", "....GGGGGGGGGGGGGGGG....",
                "....GGGGGGGGGGGGGGGG....", "....GGGGGGGGGGGGGGGG....", ".....GGGGGGGGGGGGGG.....",
                "........................", "........................", "........................" }) },
    };
    // The error pictures follow from the clearance. Around row 6 the grown 10 mil outline reaches
    // five pixels either way, rows 1 to 11, and the 1 mil hairline grows to 5 mil, rows 4 to 8.
    // Selection adds no growth, so its outline stays within the body's own width.
    for (const Case& C : Cases) {
        Clear(0);
        TTrack T = Track(6, 6, 17, 6, C.Width);
        T.Status = C.Status;
        PaintTrack(&T, dm_Normal);
        EXPECT_EQ(Picture(), C.Picture) << C.Name;
        // Erasing the highlighted track removes its highlight too.
        PaintTrack(&T, dm_Erase);
        // A clean window needs the erase to cover the same grown shape as the paint. For the wide
        // error track that is five pixels from the centre line, two more than the body alone.
        EXPECT_EQ(CountNonBackground(), 0) << C.Name;
    }
}

// Selected and marked tracks take the thin lines' short road: random ones up to a few pixels wide,
// slanted, upright and across the window's edge, one by one and batched, in copy, XOR and erase, leave
// what the full-width lines and outlines of their highlight leave.
TEST_F(PrimitivePaintersTest, HighlightedTracksLeaveThePixelsOfTheirWideLines)
{
    // A smaller clearance than the fixture's keeps grown outlines a few pixels wide as well. The
    // widest track, 4.5 mil, grows by only two half mils.
    CurrentBoard->DesignRules->TrackClearance = Mil / 2;
    // The fixed seed repeats the same tracks on each run, so a failure can be reproduced. No
    // expected picture depends on the numbers, because the two ways of drawing are compared with
    // each other.
    std::mt19937 Random(1414);
    auto Any = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Random); };
    std::vector<TTrack> Tracks;
    for (int K = 0; K < 80; ++K) {
        // Each declarator is complete before the next begins, so the draws come in a fixed order.
        // Two draws among the arguments of one call would have no such order.
        const int X1 = Any(-4, 43), Row1 = Any(-4, 33);
        // Shape 1 keeps the column and gives an upright line, shape 2 keeps the row and gives a
        // level one, and shape 0 leaves both ends free.
        const int Shape = Any(0, 2);
        const int X2 = Shape == 1 ? X1 : X1 + Any(-20, 20), Row2 = Shape == 2 ? Row1 : Row1 + Any(-20, 20);
        // Widths run from half a mil to 4.5 mil, on both sides of the one-pixel limit, so
        // hairlines and wide bodies both occur.
        TTrack T = Track(X1, Row1, X2, Row2, Any(1, 9) * Mil / 2);
        // About one track in four carries the error flag and the others are selected. No track is
        // without a highlight, since unhighlighted ones are not what is compared here.
        T.Status = Any(0, 3) == 0 ? ps_DrcError : ps_Selected;
        Tracks.push_back(T);
    }
    // The reference drawing: it builds each highlight from the general wide-line routines, with
    // the same choices of colour and width that PaintTrack is expected to make.
    auto Slow = [](TTrack& T, TDrawMode Mode) {
        // Both random offsets can be zero, and PaintTrack leaves a track without length unpainted.
        // Drawing a dot here would make the two pictures differ.
        if (T.X1 == T.X2 && T.Y1 == T.Y2)
            return;
        SetDrawMode(Mode);
        // The choice is made on the rounded screen width, not on board units. Up to one pixel,
        // only the highlight colour is drawn.
        const bool Wide = BoardToScreenLength(T.Width) > 1;
        const TCoord Grown = T.Width + 2 * CurrentBoard->DesignRules->TrackClearance;
        const bool Error = (T.Status & ps_DrcError) != 0;
        if (Wide) {
            // The body goes first, so that the outline lies over its edge. In copy mode the
            // reverse order would cover a selection outline, which has the same width as the body.
            SelectLayerColor(T.Layer);
            DrawWideLine(T.X1, T.Y1, T.X2, T.Y2, T.Width);
            Error ? SelectDrcErrorColor() : SelectSelectionColor();
            DrawWideLineOutline(T.X1, T.Y1, T.X2, T.Y2, Error ? Grown : T.Width);
        } else {
            // The highlight replaces the layer colour instead of joining it: an error line is
            // drawn solid at the grown width, a selected one at its own.
            Error ? SelectDrcErrorColor() : SelectSelectionColor();
            DrawWideLine(T.X1, T.Y1, T.X2, T.Y2, Error ? Grown : T.Width);
        }
    };
    for (const bool Batched : { false, true }) {
        for (const TDrawMode Mode : { dm_Normal, dm_Xor, dm_Erase }) {
            SCOPED_TRACE(testing::Message() << (Batched ? "batched" : "one by one") << " mode " << int(Mode));
            auto Draw = [&](bool Fast) {
                // Both runs start from the same dark blue. On black, a pixel painted once would
                // look the same in XOR as in copy, whereas here red over blue gives (255, 0, 128).
                Clear(RGB(0, 0, 128));
                InvalidateDrawCache();
                if (Batched)
                    BeginLineBatch();
                for (TTrack& T : Tracks)
                    Fast ? PaintTrack(&T, Mode) : Slow(T, Mode);
                // The batch has to be closed before the pixels are read, since lines it still held
                // would be absent from the picture.
                if (Batched)
                    EndLineBatch();
                return Pixels();
            };
            const auto Expected = Draw(false);
            EXPECT_EQ(Draw(true), Expected);
        }
    }
}

// Four reasons for PaintTrack to return early: no length, outside the paint area, a hidden layer,
// and a null pointer. None may reach the poll, or a repaint would spend its polls on records that
// draw nothing.
TEST_F(PrimitivePaintersTest, TracksThatCannotShowCostNoPoll)
{
    TTrack ZeroLength = Track(10, 10, 10, 10, 6 * Mil);
    ZeroLength.Status = ps_Selected;
    TTrack Outside = Track(10, 10, 30, 10, 6 * Mil);
    // Moves the track to columns 110 to 130, far beyond the right edge even with three pixels of
    // half width added.
    Outside.X1 += 100 * Mil;
    Outside.X2 += 100 * Mil;
    TTrack Hidden = Track(2, 10, 30, 10, 6 * Mil, 5);
    SetLayerVisible(5, false);
    PaintTrack(&ZeroLength, dm_Normal);
    PaintTrack(&Outside, dm_Normal);
    PaintTrack(&Hidden, dm_Normal);
    PaintTrack(nullptr, dm_Normal);
    EXPECT_EQ(CountNonBackground(), 0);
    EXPECT_EQ(Polls, 0);
    TTrack Shown = Track(2, 10, 30, 10, 6 * Mil);
    PaintTrack(&Shown, dm_Normal);
    // The earlier calls left the counter at zero, so this is the one poll of a single painted
    // track, however many pixels it covers.
    EXPECT_EQ(Polls, 1);
    EXPECT_GT(CountNonBackground(), 0);
}

// A track with a polygon pointer takes its display mode from the polygon setting, and a free one
// from the track setting. The two settings are made to differ so that the pixels show which was
// used.
TEST_F(PrimitivePaintersTest, PolygonTracksFollowThePolygonMode)
{
    TPolygon Polygon;
    TTrack Hatch = Track(2, 8, 36, 8, 6 * Mil);
    // The pointer alone ties the track to the polygon. The polygon's own lists are left empty.
    Hatch.Polygon = &Polygon;
    TTrack Free = Track(2, 20, 36, 20, 6 * Mil);
    SessionSettings->TrackDisplayMode = dm_Final;
    SessionSettings->PolygonDisplayMode = dm_Draft;
    PaintTrack(&Hatch, dm_Normal);
    PaintTrack(&Free, dm_Normal);
    // Row 8 is the centre line. The outline of a 6 mil track runs about three pixels above and
    // below it, so a draft track leaves this pixel black.
    EXPECT_EQ(Pixel(18, 8), 0u); // the hatch track is an outline
    EXPECT_EQ(Pixel(18, 20), GetLayerColor(1)); // the free track is solid
    // The track setting is still final, so only the polygon setting can be what hides the hatch
    // track.
    SessionSettings->PolygonDisplayMode = dm_Hidden;
    Clear(0);
    PaintTrack(&Hatch, dm_Normal);
    EXPECT_EQ(CountNonBackground(), 0);
}

TEST_F(PrimitivePaintersTest, ArcInEachDisplayModeAndSkippedFromInside)
{
    Start(24, 16);
    TArc A;
    A.CenterX = 12 * Mil;
    // The angles are in degrees and turn from the right over the top, so 0 to 180 is the upper
    // half. Radius 6 with half the width, 1.5, makes an outer radius of 7.5: columns 5 to 19
    // around column 12. The ends stop flat on row 10.
    A.CenterY = RowY(10);
    A.Radius = 6 * Mil;
    A.StartAngle = 0;
    A.EndAngle = 180;
    A.Width = 3 * Mil;
    A.Layer = 1;
    for (TDisplayMode Mode : { dm_Final, dm_Draft }) {
        Clear(0);
        SessionSettings->ArcDisplayMode = Mode;
        PaintArc(&A, dm_Normal);
        EXPECT_EQ(Picture(),
            Mode == dm_Final ? Rows({ "........................", "........................",
                "........................", "..........RRRRR.........", "........RRRRRRRRR.......",
                ".......RRRRRRRRRRR......", "......RRRR.....RRRR.....", "......RRR.......RRR.....",
                ".....RRR.........RRR....", ".....RRR.........RRR....", ".....RRR.........RRR....",
                "........................", "........................", "........................",
                "........................", "........................" })
                             : Rows({ "........................", "........................",
                                 "........................", "..........RRRR..........", "........RR....RR........",
                                 "......RR..RRRR..RR......", "......R..R....RR.R......", ".....R..R......R..R.....",
                                 ".....R.R........R.R.....", ".....RRR........RRR.....", ".....RRR........RRR.....",
                                 "........................", "........................", "........................",
                                 "........................", "........................" }))
            << int(Mode);
    }
    // A ring around the whole paint rectangle is not drawn at all.
    Clear(0);
    // The two arcs above have polled, so the counter must start again for the zero below to mean
    // anything.
    Polls = 0;
    TArc Ring = A;
    // The ring's inner edge is 98.5 mil from its centre, while the farthest corner of the 24 by 16
    // window is about 16 mil away. The window lies wholly in the hole, so a test of the ring's
    // bounding box alone would not reject it.
    Ring.Radius = 100 * Mil;
    Ring.EndAngle = 360;
    PaintArc(&Ring, dm_Normal);
    EXPECT_EQ(Polls, 0);
    EXPECT_EQ(CountNonBackground(), 0);
}

TEST_F(PrimitivePaintersTest, FillInEachModeAndNarrowErrorFillsGrow)
{
    Start(20, 12);
    TFill F;
    // Board height grows upwards and rows count downwards, so row 9 is the lower edge Y1 and row 3
    // the upper edge Y2. Both edges are painted: columns 4 to 14 make 11 pixels and rows 3 to 9
    // make 7.
    F.X1 = 4 * Mil;
    F.Y1 = RowY(9);
    F.X2 = 14 * Mil;
    F.Y2 = RowY(3);
    F.Layer = 16;
    for (TDisplayMode Mode : { dm_Final, dm_Draft }) {
        Clear(0);
        SessionSettings->FillDisplayMode = Mode;
        PaintFill(&F, dm_Normal);
        EXPECT_EQ(Picture(),
            Mode == dm_Final
                ? Rows({ "....................", "....................", "....................", "....BBBBBBBBBBB.....",
                    "....BBBBBBBBBBB.....", "....BBBBBBBBBBB.....", "....BBBBBBBBBBB.....", "....BBBBBBBBBBB.....",
                    "....BBBBBBBBBBB.....", "....BBBBBBBBBBB.....", "....................", "...................." })
                : Rows({ "....................", "....................", "....................", "....BBBBBBBBBBB.....",
                    "....B.........B.....", "....B.........B.....", "....B.........B.....", "....B.........B.....",
                    "....B.........B.....", "....BBBBBBBBBBB.....", "....................", "...................." }))
            << int(Mode);
    }
    Clear(0);
    TFill Narrow = F;
    // One mil high, the fill covers rows 8 and 9. As an error it grows by the 2 mil clearance on
    // each side to columns 2 to 16 and rows 6 to 11, solid in the error colour, although the loop
    // left the display mode at draft.
    Narrow.Y2 = Narrow.Y1 + Mil;
    Narrow.Status = ps_DrcError;
    PaintFill(&Narrow, dm_Normal);
    EXPECT_EQ(Picture(),
        Rows({ "....................", "....................", "....................", "....................",
            "....................", "....................", "..GGGGGGGGGGGGGGG...", "..GGGGGGGGGGGGGGG...",
            "..GGGGGGGGGGGGGGG...", "..GGGGGGGGGGGGGGG...", "..GGGGGGGGGGGGGGG...", "..GGGGGGGGGGGGGGG..." }));
}

TEST_F(PrimitivePaintersTest, StringsAsTextOrAsTheirExtent)
{
    Start(40, 20);
    TStringPrim S;
    S.X = 4 * Mil;
    S.Y = RowY(15);
    S.Height = 10 * Mil;
    S.LineWidth = 1 * Mil;
    S.Font = 2;
    S.Text = "Hi";
    S.Layer = 17;
    // Fills the string's stored extent, X1 to Y2, through the reference arguments. The extent
    // rectangle further down is drawn from these fields, so they must be set before painting.
    MeasureStrokeString(S.Text, S.X, S.Y, S.Height, S.LineWidth, 0, false, 2, S.X1, S.Y1, S.X2, S.Y2);
    PaintString(&S, dm_Normal);
    EXPECT_EQ(Picture(),
        Rows({ "........................................", "........................................",
            "........................................", "........................................",
            "........................................", "......Y......Y...Y......................",
            "......Y......Y..........................", "......Y......Y..........................",
            "......Y......Y...Y......................", "......Y......Y...Y......................",
            "......YYYYYYYY...Y......................", "......Y......Y...Y......................",
            "......Y......Y...Y......................", "......Y......Y...Y......................",
            "......Y......Y...Y......................", "........................................",
            "........................................", "........................................",
            "........................................", "........................................" }));
    // Small text at a right angle becomes its extent rectangle; at 45 degrees it is still text.
    SessionSettings->TextAsRectangleThreshold = 11;
    Clear(0);
    // The extent is deliberately not measured again. The text is ten pixels high, below the limit
    // of 11, and the rectangle therefore shows the stored extent of the level text, columns 5 to
    // 19 and rows 4 to 16.
    S.Rotation = 90;
    PaintString(&S, dm_Normal);
    EXPECT_EQ(Picture(),
        Rows({ "........................................", "........................................",
            "........................................", "........................................",
            ".....YYYYYYYYYYYYYYY....................", ".....Y.............Y....................",
            ".....Y.............Y....................", ".....Y.............Y....................",
            ".....Y.............Y....................", ".....Y.............Y....................",
            ".....Y.............Y....................", ".....Y.............Y....................",
            ".....Y.............Y....................", ".....Y.............Y....................",
            ".....Y.............Y....................", ".....Y.............Y....................",
            ".....YYYYYYYYYYYYYYY....................", "........................................",
            "........................................", "........................................" }));
    const std::string Extent = Picture();
    Clear(0);
    S.Rotation = 45;
    PaintString(&S, dm_Normal);
    // The same stored extent is still in place, so a picture unlike the rectangle means that
    // strokes were drawn. The count below rules out an empty window, which would differ too.
    EXPECT_NE(Picture(), Extent);
    EXPECT_GT(CountNonBackground(), 10);
}

TEST_F(PrimitivePaintersTest, DraftStringsAreOnePixelStrokes)
{
    Start(40, 20);
    SessionSettings->StringDisplayMode = dm_Draft;
    TStringPrim S;
    S.X = 4 * Mil;
    S.Y = RowY(15);
    S.Height = 10 * Mil;
    // Three times the line width of the test before, yet the expected picture is the same, because
    // draft strokes ignore the width.
    S.LineWidth = 3 * Mil;
    S.Font = 2;
    S.Text = "Hi";
    S.Layer = 17;
    MeasureStrokeString(S.Text, S.X, S.Y, S.Height, S.LineWidth, 0, false, 2, S.X1, S.Y1, S.X2, S.Y2);
    PaintString(&S, dm_Normal);
    EXPECT_EQ(Picture(),
        Rows({ "........................................", "........................................",
            "........................................", "........................................",
            "........................................", "......Y......Y...Y......................",
            "......Y......Y..........................", "......Y......Y..........................",
            "......Y......Y...Y......................", "......Y......Y...Y......................",
            "......YYYYYYYY...Y......................", "......Y......Y...Y......................",
            "......Y......Y...Y......................", "......Y......Y...Y......................",
            "......Y......Y...Y......................", "........................................",
            "........................................", "........................................",
            "........................................", "........................................" }));
    SessionSettings->StringDisplayMode = dm_Hidden;
    Clear(0);
    PaintString(&S, dm_Normal);
    EXPECT_EQ(CountNonBackground(), 0);
}

// With no drawing context installed, a painter has to borrow the board window's own and give it
// back. The test therefore needs a real window instead of the fixture's context.
TEST_F(PrimitivePaintersTest, OutsideAPaintArcsAndStringsTakeTheBoardWindowsContext)
{
    Window* W = new Window(nullptr, "board");
    W->Attr.X = W->Attr.Y = 0;
    W->Attr.W = 200;
    W->Attr.H = 150;
    // The rest works on the window's handle, so the test stops here if there is none.
    ASSERT_TRUE(W->Create());
    SetBoardWindow(W->Handle());
    RemoveDrawingContext();
    // Comes after the board window is set, because it is that window's client area the drawing
    // code must now know.
    RefreshBoardClientRect();
    Rect R;
    GetClientRect(W->Handle(), R);
    EXPECT_EQ(GetClientRight(), R.right);
    // Keeps one mil to a pixel over the whole client area, so board positions can be read as
    // pixels below.
    SetBoardViewArea(0, 0, R.right * Mil, R.bottom * Mil);
    TArc A;
    A.CenterX = 50 * Mil;
    A.CenterY = (R.bottom - 50) * Mil;
    A.Radius = 20 * Mil;
    A.EndAngle = 360;
    A.Width = 2 * Mil;
    A.Layer = 1;
    PaintArc(&A, dm_Normal);
    EXPECT_FALSE(HasDrawingContext()); // given back after the arc
    // The centre is at pixel (50, 50) and the radius is 20, so (70, 50) is the ring's rightmost
    // point. It is read from the window itself, not from the fixture's picture.
    EXPECT_EQ(GetWindowPixel(W->Handle(), 70, 50), GetLayerColor(1));
    DestroyWindow(W->Handle());
    // Puts back the fixture's state, no board window and its own context installed, after the
    // window is gone.
    SetBoardWindow(0);
    InstallDrawingContext(Dc);
}

TEST_F(PrimitivePaintersTest, LongStringsShowTheirFirstEightyCharacters)
{
    Start(400, 20);
    // Ten mil to a pixel makes room for a long string. The view and paint areas are then widened
    // to match the 400 by 20 window.
    SetBoardZoom(1.0 / (10 * Mil));
    SetBoardViewArea(0, 0, 400 * 10 * Mil, 20 * 10 * Mil);
    SetBoardPaintArea(0, 0, 400 * 10 * Mil, 20 * 10 * Mil);
    TStringPrim S;
    S.X = 0;
    S.Y = 50 * Mil;
    S.Height = 50 * Mil;
    S.LineWidth = 10 * Mil;
    S.Font = 1;
    S.Layer = 17;
    // Stands in for a measured extent: an upper corner at the board's limit keeps the string from
    // being passed over as outside the paint area.
    S.X2 = S.Y2 = BoardLimit;
    S.Text = std::string(80, 'I');
    PaintString(&S, dm_Normal);
    const auto Eighty = Pixels();
    Clear(0);
    // Ten wide letters after the eightieth character. Equal pixels mean that the painter cut the
    // text off before reaching them.
    S.Text += "WWWWWWWWWW";
    PaintString(&S, dm_Normal);
    EXPECT_EQ(Pixels(), Eighty);
}

TEST_F(PrimitivePaintersTest, ConnectionsShowOnlyWhileUnrouted)
{
    TNet Net;
    Net.Color = RGB(255, 255, 0);
    TPad P1, P2;
    P1.X = 5 * Mil;
    P1.Y = RowY(25);
    P2.X = 34 * Mil;
    P2.Y = RowY(5);
    // A connection has no net of its own here. It is reached through the node and its pad, which
    // also supplies the colour, so both pads must point to the net.
    P1.Net = P2.Net = &Net;
    TNode N1, N2;
    N1.Pad = &P1;
    N2.Pad = &P2;
    Net.NodeList = &N1;
    TConnection C;
    C.Node1 = &N1;
    C.Node2 = &N2;
    C.Flags = cf_Shown;
    Net.ConnectionList = &C;
    PaintConnection(&C, dm_Normal);
    ASSERT_EQ(GetConnectionNet(&C), &Net);
    EXPECT_EQ(Pixel(5, 25), RGB(255, 255, 0)); // the end square in the net's colour
    // The middle of the line falls at about (19.5, 15), and rounding decides which pixel it takes.
    // One lit pixel among the four neighbours is enough.
    EXPECT_NE(Pixel(20, 15) | Pixel(19, 15) | Pixel(20, 16) | Pixel(20, 14), 0u);
    Clear(0);
    C.Flags = cf_Shown | cf_Routed;
    PaintConnection(&C, dm_Normal);
    C.Flags = cf_Shown;
    // Without a pad the second end has no position, so a shown, unrouted connection must still
    // draw nothing.
    N2.Pad = nullptr;
    PaintConnection(&C, dm_Normal);
    EXPECT_EQ(CountNonBackground(), 0);
}

// The connection pass keeps its lines and end squares in a batch: random connections of a few nets over
// each other and over the window's edge leave, batched, what they leave drawn one by one, in copy and XOR.
TEST_F(PrimitivePaintersTest, BatchedConnectionsLeaveWhatTheyLeaveOneByOne)
{
    std::mt19937 Random(2718);
    auto Any = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Random); };
    const TColorRef Colours[] = { RGB(255, 255, 0), RGB(0, 200, 90), RGB(200, 40, 160) };
    std::vector<TNet> Nets(3);
    for (std::size_t I = 0; I < Nets.size(); ++I)
        Nets[I].Color = Colours[I];
    constexpr int Count = 60;
    // The vectors get their full size at once because nodes and connections keep pointers into
    // them. Growing them later could move the elements and leave those pointers dangling.
    std::vector<TPad> Pads(2 * Count);
    std::vector<TNode> Nodes(2 * Count);
    std::vector<TConnection> Connections(Count);
    for (int K = 0; K < Count; ++K) {
        TNet* Net = &Nets[static_cast<std::size_t>(Any(0, 2))];
        for (int End = 0; End < 2; ++End) {
            // Connection K owns elements 2K and 2K + 1 of both vectors, so connection 7 uses pads
            // and nodes 14 and 15.
            TPad& P = Pads[static_cast<std::size_t>(2 * K + End)];
            P.X = Any(-5, 45) * Mil;
            P.Y = RowY(Any(-5, 35));
            P.Net = Net;
            Nodes[static_cast<std::size_t>(2 * K + End)].Pad = &P;
        }
        TConnection& C = Connections[static_cast<std::size_t>(K)];
        C.Node1 = &Nodes[static_cast<std::size_t>(2 * K)];
        C.Node2 = &Nodes[static_cast<std::size_t>(2 * K + 1)];
        C.Flags = cf_Shown;
        // Nodes are not chained to one another. The list ends up pointing at the first node of the
        // last connection that drew this net.
        Net->NodeList = C.Node1;
    }
    // XOR is the stricter of the two, since a pixel crossed twice returns to its old colour. A
    // batch that joined overlapping lines into one pass would show there and not in copy.
    for (const TDrawMode Mode : { dm_Normal, dm_Xor }) {
        SCOPED_TRACE(testing::Message() << "mode " << int(Mode));
        auto Draw = [&](bool Batched) {
            Clear(RGB(0, 0, 128));
            InvalidateDrawCache();
            if (Batched)
                BeginLineBatch();
            for (TConnection& C : Connections)
                PaintConnection(&C, Mode);
            if (Batched)
                EndLineBatch();
            return Pixels();
        };
        const auto OneByOne = Draw(false);
        EXPECT_EQ(Draw(true), OneByOne);
    }
}

TEST_F(PrimitivePaintersTest, XorTwiceRestoresEveryKind)
{
    TTrack T = Track(3, 20, 30, 6, 5 * Mil);
    TArc A;
    A.CenterX = 20 * Mil;
    A.CenterY = 15 * Mil;
    A.Radius = 8 * Mil;
    A.EndAngle = 270;
    A.Width = 4 * Mil;
    A.Layer = 1;
    TFill F;
    F.X1 = 5 * Mil;
    F.Y1 = 5 * Mil;
    F.X2 = 15 * Mil;
    F.Y2 = 12 * Mil;
    F.Layer = 1;
    TStringPrim S;
    S.X = 2 * Mil;
    S.Y = 2 * Mil;
    S.Height = 12 * Mil;
    S.LineWidth = 2 * Mil;
    S.Text = "Ab";
    S.Layer = 17;
    // As for the long string, a far corner in place of a measured extent, so that the string
    // counts as visible.
    S.X2 = S.Y2 = BoardLimit;
    // The lambdas hold references to the records above and are used only within this test. The
    // name identifies the kind in a failure message.
    const std::pair<const char*, std::function<void()>> Painters[] = {
        { "track", [&] { PaintTrack(&T, dm_Xor); } },
        { "arc", [&] { PaintArc(&A, dm_Xor); } },
        { "fill", [&] { PaintFill(&F, dm_Xor); } },
        { "string", [&] { PaintString(&S, dm_Xor); } },
    };
    Clear(RGB(0, 0, 128));
    const auto Before = Pixels();
    // The second paint of each kind brings the background back, so the next kind starts from the
    // same pixels and one reference picture serves for all four.
    for (const auto& [Name, Paint] : Painters) {
        Paint();
        EXPECT_NE(Pixels(), Before) << Name;
        Paint();
        EXPECT_EQ(Pixels(), Before) << Name;
    }
}

} // namespace
