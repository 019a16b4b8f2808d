// The renderer in a real board window under the offscreen platform: the whole picture, Clean Redraw's
// invalidated rectangles, overlays that outlive a repaint, and the keypad layer commands.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "view/component_painter.h"
#include "view/layer_colors.h"
#include "view/layer_stepping.h"
#include "view/paint_rules.h"
#include "view/renderer.h"
#include "view/shape_painters.h"

namespace {

// At this scale the half-pixel offset in BX and BY is 16 units, a whole number, so a point placed
// at a pixel's centre is stored without rounding.
constexpr TCoord Px = 32; // units a pixel: the conversions are exact

// Opens a real board window and fixes its scale and origin, so that the tests place primitives and
// read the screen in the same client pixels: BX and BY turn a pixel into board units, Track and
// Pad build on them, and At reads the pixel back after Refresh.
class BoardRepaintTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Window = OpenBoardWindow("REPAINT.PCB");
        Handle = Window->Handle();
        // The Add functions used below take no board argument, so the window's document has to be
        // the current board before a test adds anything.
        CurrentBoard = Window->Document;
        SetBoardZoom(1.0 / Px);
        GetClientRect(Handle, Client);
        // The view and the paint area both cover exactly the client rectangle from board point (0,
        // 0). BX and BY rely on that origin, and tests that narrow the paint area start from the
        // full one.
        SetBoardViewArea(0, 0, Client.Width() * Px, Client.Height() * Px);
        SetBoardPaintArea(0, 0, Client.Width() * Px, Client.Height() * Px);
        // Every display slot is on except the two grids, whose marks could fall on a sampled
        // pixel.
        for (int Slot = 1; Slot <= LastDisplaySlot; ++Slot)
            SetLayerVisible(Slot, Slot != Grid1Slot && Slot != Grid2Slot);
        // Pad captions would be drawn over the pad centres, which is where the tests sample.
        SessionSettings->ShowPadNames = SessionSettings->ShowPadNets = 0;
        SessionSettings->CleanRedraw = 0;
        SetCurrentLayer(1);
    }
    // Board point of a client pixel's centre.
    TCoord BX(int X) const { return X * Px + Px / 2; }
    // Board Y grows upwards and client rows grow downwards: the last row, Client.Height() - 1,
    // gives 16 and row 0 the largest value. A box therefore takes its Y1 from the larger row, as
    // in BY(40) to BY(20).
    TCoord BY(int Y) const { return (Client.Height() - Y) * Px - Px / 2; }
    ColorRef At(int X, int Y) const { return GetWindowPixel(Handle, X, Y); }
    // Ends are pixel centres and W is in pixels. The returned track is the one on the board, which
    // lets a test hide, unlink and free it later.
    TTrack* Track(TLayer Layer, int X1, int Y1, int X2, int Y2, int W)
    {
        TTrack T;
        T.Layer = Layer;
        T.X1 = BX(X1);
        T.Y1 = BY(Y1);
        T.X2 = BX(X2);
        T.Y2 = BY(Y2);
        T.Width = W * Px;
        return AddTrack(T);
    }
    // Gives the pad one square shape and size on top, middle and bottom, so its picture does not
    // depend on which side is being drawn.
    TPad* Pad(TLayer Layer, int X, int Y, int Size)
    {
        TPad P;
        P.Layer = Layer;
        P.X = BX(X);
        P.Y = BY(Y);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
        P.TopXSize = P.MidXSize = P.BottomXSize = P.TopYSize = P.MidYSize = P.BottomYSize = Size * Px;
        return AddPad(P);
    }
    void Refresh()
    {
        // The current board is set on both sides of the refresh, so that the refresh and the
        // test's next calls work on this document whatever the window's own code leaves in
        // CurrentBoard.
        CurrentBoard = Window->Document;
        RefreshBoardWindow();
        CurrentBoard = Window->Document;
    }

    TBoardWindow* Window = nullptr;
    HWindow Handle = 0;
    // Filled in by SetUp; BY depends on its height and is of no use before that.
    Rect Client;
};

// The kinds stand side by side around row 30, overlapping only where the drawing order is tested,
// and a single refresh paints them all before sampling.
TEST_F(BoardRepaintTest, WindowShowsEveryKindInItsColourOverTheBackground)
{
    TFill F;
    // The fill covers columns 10 to 30 and rows 20 to 40, and the track crosses it in rows 28 to
    // 32. Pixel (15, 25) thus shows the fill alone and (20, 30) the overlap.
    F.Layer = 16;
    F.X1 = BX(10);
    F.Y1 = BY(40);
    F.X2 = BX(30);
    F.Y2 = BY(20);
    AddFill(F);
    Track(1, 5, 30, 60, 30, 4);
    Pad(MultiLayer, 50, 30, 8);
    TVia V;
    V.Layer = MultiLayer;
    V.X = BX(70);
    V.Y = BY(30);
    V.Diameter = 10 * Px;
    AddVia(V);
    TArc A;
    A.Layer = 17;
    A.CenterX = BX(90);
    A.CenterY = BY(30);
    // The ring's centre line passes through column 90 + 8 = 98, and with a width of 2 pixels it
    // leaves the centre (90, 30) open to the background.
    A.Radius = 8 * Px;
    A.EndAngle = 360;
    A.Width = 2 * Px;
    AddArc(A);
    TStringPrim S;
    S.Layer = 18;
    S.X = S.X1 = BX(110);
    S.Y = S.Y1 = BY(50);
    S.X2 = BX(140);
    S.Y2 = BY(20);
    S.Height = 30 * Px;
    S.LineWidth = 3 * Px;
    S.Text = "I";
    AddString(S);
    TComponent C;
    C.Layer = 1;
    C.X1 = BX(150);
    C.X2 = BX(170);
    C.Y1 = BY(40);
    C.Y2 = BY(20);
    TComponent* Comp = AddComponent(C);
    TPad P;
    // The pad is on layer 16 while its component is on layer 1, so blue at its centre shows that a
    // pad takes the colour of its own layer.
    P.Layer = 16;
    P.X = BX(160);
    P.Y = BY(30);
    P.TopShape = P.MidShape = P.BottomShape = ShapeRectangle;
    P.TopXSize = P.MidXSize = P.BottomXSize = P.TopYSize = P.MidYSize = P.BottomYSize = 10 * Px;
    InsertComponentPad(NewPad(P), Comp);
    // Changed only after everything has been added, so the new colour can reach the window only if
    // the repaint reads the table when it erases.
    SetLayerColor(BackgroundSlot, RGB(0, 0, 64));
    Refresh();
    EXPECT_EQ(At(200, 100), RGB(0, 0, 64)) << "erased in the background colour of the moment";
    EXPECT_EQ(At(15, 25), RGB(0, 0, 255)) << "bottom fill";
    EXPECT_EQ(At(20, 30), RGB(255, 0, 0)) << "top track over the bottom fill";
    EXPECT_EQ(At(50, 30), RGB(192, 192, 192)) << "multi-layer pad over the track";
    EXPECT_EQ(At(70, 30), RGB(192, 192, 192)) << "via";
    EXPECT_EQ(At(98, 30), RGB(255, 255, 0)) << "overlay arc";
    EXPECT_EQ(At(90, 30), RGB(0, 0, 64)) << "inside the ring";
    // Where the strokes of a letter fall depends on the font, so the string's colour is counted
    // over its box, widened by 5 columns and 2 rows a side, instead of being sampled at one point.
    int Olive = 0;
    for (int Y = 18; Y <= 52; ++Y)
        for (int X = 105; X <= 145; ++X)
            Olive += At(X, Y) == RGB(128, 128, 0);
    EXPECT_GT(Olive, 30) << "bottom overlay string";
    EXPECT_EQ(At(160, 30), RGB(0, 0, 255)) << "component pad on the bottom side";
}

// Runs the same hide twice, first drawing at once and then only invalidating, and compares what
// each leaves of the pad that the track crosses.
TEST_F(BoardRepaintTest, CleanRedrawInvalidatesTheUnionAndTheRepaintMendsWhatLiesUnder)
{
    Pad(1, 40, 40, 12);
    TTrack* T = Track(16, 20, 40, 60, 40, 2);
    TTrack* Other = Track(16, 100, 80, 120, 80, 2);
    SetCurrentLayer(1);
    Refresh();
    ASSERT_EQ(At(40, 40), RGB(255, 0, 0));

    // Off: hiding draws the background over the track, the pad keeps a gap until the next repaint.
    HideTrack(T);
    EXPECT_EQ(At(40, 40), GetLayerColor(BackgroundSlot));

    // Brings back the pad and both tracks, so the second half starts from a whole picture with the
    // tracks still visible on the screen.
    Refresh();
    // Unlinked but not freed: the coming repaint no longer finds the tracks on the board, while
    // HideTrack and the expected rectangles still read their coordinates. FreeTrack at the end
    // releases them.
    UnlinkTrack(T);
    UnlinkTrack(Other);
    // Drops whatever is still waiting to be painted, so the update rectangle measured below comes
    // from the two hides alone.
    ValidateRect(Handle, nullptr);
    Rect Union;
    ASSERT_FALSE(GetUpdateRect(Handle, Union)) << Union.left << " " << Union.right;
    SessionSettings->CleanRedraw = 1;
    // The rectangles are grown by the track clearance, as far as an error mark reaches.
    CurrentBoard->DesignRules->TrackClearance = 3 * Px;
    // No repaint may run between the two calls, since it would validate the first rectangle and
    // leave only the second to measure.
    HideTrack(T);
    HideTrack(Other);
    EXPECT_EQ(At(40, 40), RGB(255, 0, 0)) << "nothing drawn at once";
    ASSERT_TRUE(GetUpdateRect(Handle, Union));
    // The margin is the clearance plus half the track width: 96 + 32 = 128 units, or 4 pixels on
    // each side.
    const Rect A = BoardBoxToClientRect(T->X1, T->Y1, T->X2, T->Y2, 3 * Px + T->Width / 2);
    const Rect B = BoardBoxToClientRect(Other->X1, Other->Y1, Other->X2, Other->Y2, 3 * Px + Other->Width / 2);
    EXPECT_EQ(Union.left, std::min(A.left, B.left));
    EXPECT_EQ(Union.top, std::min(A.top, B.top));
    EXPECT_EQ(Union.right, std::max(A.right, B.right));
    EXPECT_EQ(Union.bottom, std::max(A.bottom, B.bottom));
    // Paints synchronously, without a message loop, so the pixels can be read on return.
    UpdateWindow(Handle);
    CurrentBoard = Window->Document;
    EXPECT_EQ(At(40, 40), RGB(255, 0, 0)) << "the pad is whole after the repaint";
    // Column 25 lies on the hidden track but clear of the pad, which spans columns 34 to 46. It
    // turns to background only if the repaint also erased the invalidated area.
    EXPECT_EQ(At(25, 40), GetLayerColor(BackgroundSlot));
    EXPECT_EQ(At(110, 80), GetLayerColor(BackgroundSlot));
    EXPECT_FALSE(GetUpdateRect(Handle, Union));
    FreeTrack(T);
    FreeTrack(Other);
}

TEST_F(BoardRepaintTest, MouseMovesDuringARepaintReachTheWindowAtOnce)
{
    // The tracks are short and numerous so that the repaint lasts long enough to poll the queue.
    // They wrap after 200 columns: number 250 starts at column 50 in row 11.
    for (int I = 0; I < 300; ++I)
        Track(1, I % 200, 10 + I / 200, I % 200 + 5, 10 + I / 200, 1);
    // Both messages are queued before the repaint begins, so whichever is gone afterwards was
    // taken out while it ran.
    PostMessage(Handle, WM_MOUSEMOVE, 0, MakeLParam(40, 40));
    PostMessage(Handle, WM_KEYDOWN, 'Q', 1);
    Refresh();
    Message Msg;
    EXPECT_FALSE(PeekMessage(Msg, Handle, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE)) << "handed on by the poll";
    // Window 0 accepts a message for any window of the thread; the checks below then make sure the
    // key was kept with its code and target unchanged.
    ASSERT_TRUE(PeekMessage(Msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "the key waits for after the repaint";
    EXPECT_EQ(Msg.wparam, static_cast<WParam>('Q'));
    EXPECT_EQ(Msg.window, Handle);
}

TEST_F(BoardRepaintTest, BoxOutsideTheViewGivesAFewPixelsAtItsEdge)
{
    // The box ends 125,000 pixels left of the view. Its columns collapse onto the left edge and
    // keep one pixel on either side, -1 to 1, while its 10 rows grow to 12 in the same way.
    const Rect R = BoardBoxToClientRect(-5'000'000, 100 * Px, -4'000'000, 110 * Px, 0);
    EXPECT_EQ(R.left, -1);
    EXPECT_EQ(R.right, 1);
    EXPECT_EQ(R.bottom - R.top, 10 + 2);
}

namespace OverlayImage {
// An overlay painter is a plain function without arguments, so the position of its image has to
// live outside it.
TCoord X = 0, Y = 0;
// Draws in XOR, so each call toggles the image: an odd number of calls over a fresh picture shows
// it and an even number removes it.
void Paint()
{
    // Paint is called by the test and by the repaint. It gives the device context back only if
    // this call took it, so one that was already held stays with its holder.
    const bool Took = AcquireBoardDC();
    SetDrawMode(dm_Xor);
    SetDrawColor(RGB(255, 255, 255));
    // The colour was set directly, so the remembered slot no longer matches it. Without this,
    // selecting that slot again in the same mode would be skipped and would keep the white.
    ForgetLayerColorSlot();
    FillBoardRect(X - 5 * Px, Y - 5 * Px, X + 5 * Px, Y + 5 * Px);
    if (Took)
        ReleaseBoardDC();
}
} // namespace OverlayImage

TEST_F(BoardRepaintTest, OverlayImageSurvivesARepaintInTheMiddleOfACommand)
{
    Pad(1, 60, 60, 20);
    Refresh();
    const ColorRef Plain = At(60, 60);
    OverlayImage::X = BX(60);
    OverlayImage::Y = BY(60);
    // From here on each repaint has to draw the image exactly once over the new picture. Not
    // calling the painter, or calling it twice, would both leave the plain pad.
    AddOverlayPainter(OverlayImage::Paint);
    OverlayImage::Paint();
    const ColorRef Shown = At(60, 60);
    ASSERT_NE(Shown, Plain);
    Refresh();
    CurrentBoard = Window->Document;
    EXPECT_EQ(At(60, 60), Shown);
    // The command ends: the image is drawn once more and unregistered.
    OverlayImage::Paint();
    RemoveOverlayPainter(OverlayImage::Paint);
    EXPECT_EQ(At(60, 60), Plain);
    // An image still registered would come back with this repaint.
    Refresh();
    EXPECT_EQ(At(60, 60), Plain);
}

TEST_F(BoardRepaintTest, ComponentDrawsItsDesignatorEvenWhenItsBoxMissesThePaintRectangle)
{
    TComponent C;
    // The component's box and pad lie near column 300 and its designator near column 20, so a
    // paint rectangle can hold the string without touching the box.
    C.Layer = 1;
    C.X1 = BX(300);
    C.X2 = BX(310);
    C.Y1 = BY(310);
    C.Y2 = BY(300);
    TComponent* Comp = AddComponent(C);
    TPad P;
    P.Layer = 1;
    P.X = BX(305);
    P.Y = BY(305);
    P.TopXSize = P.MidXSize = P.BottomXSize = P.TopYSize = P.MidYSize = P.BottomYSize = 6 * Px;
    InsertComponentPad(NewPad(P), Comp);
    TStringPrim S;
    S.Layer = 17;
    S.X = BX(20);
    S.Y = BY(40);
    S.X1 = BX(20);
    S.Y1 = BY(40);
    S.X2 = BX(60);
    S.Y2 = BY(20);
    S.Height = 20 * Px;
    S.LineWidth = 3 * Px;
    S.Text = "U1";
    Comp->DesignatorString = NewString(S);
    Comp->DesignatorShown = 1;
    // Takes in columns 0 to 100 only. A test of the component's box alone would reject the whole
    // component here.
    SetBoardPaintArea(0, 0, BX(100), BY(0));
    ValidateRect(Handle, nullptr);
    HDc Dc = GetDC(Handle);
    // The window is blacked out by hand, so every yellow pixel counted later comes from
    // DrawComponent and not from an earlier repaint.
    HGdiObj Brush = CreateSolidBrush(RGB(0, 0, 0));
    Rect All { 0, 0, Client.Width(), Client.Height() };
    FillRect(Dc, All, Brush);
    DeleteObject(Brush);
    ReleaseDC(Handle, Dc);
    DrawComponent(Comp);
    int Yellow = 0;
    for (int Y = 15; Y <= 45; ++Y)
        for (int X = 15; X <= 65; ++X)
            Yellow += At(X, Y) == RGB(255, 255, 0);
    EXPECT_GT(Yellow, 20);
    EXPECT_NE(At(305, 305), RGB(255, 0, 0)) << "the pad lies outside the paint rectangle";
}

TEST_F(BoardRepaintTest, KeypadPlusInSingleLayerModeSkipsEmptySignalLayersAndShowsCompanions)
{
    // Of the signal layers only 1 and 16 hold anything, so one step from layer 1 has to pass over
    // 2 to 15.
    Track(1, 10, 10, 20, 10, 1);
    Track(16, 10, 20, 20, 20, 1);
    for (int L = 1; L <= LastLayer; ++L)
        SetLayerVisible(L, L == 1);
    SetCurrentLayer(1);
    // Makes layer 30 a companion of the layer stepped to, while layer 29, which is not asked for,
    // has to stay hidden.
    GetArtworkOptions()->IncludeMech2 = 1;
    // The command is only queued here; Pump lets the window carry it out, and the current board is
    // set again before the results are read.
    PostCommand(208);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_EQ(GetCurrentLayer(), 16);
    EXPECT_TRUE(IsLayerVisible(16));
    EXPECT_FALSE(IsLayerVisible(1));
    EXPECT_TRUE(IsLayerVisible(MultiLayer));
    EXPECT_TRUE(IsLayerVisible(30));
    EXPECT_FALSE(IsLayerVisible(29));
    EXPECT_EQ(At(15, 20), RGB(0, 0, 255)) << "the window shows the new layer";
    PostCommand(208);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_EQ(GetCurrentLayer(), 17) << "non-signal layers are never skipped for being empty";
    EXPECT_FALSE(IsLayerVisible(MultiLayer));
    // From the last stepped layer round to the first that may be stepped to.
    SetLayerVisible(17, false);
    SetLayerVisible(33, true);
    SetCurrentLayer(33);
    PostCommand(208);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_EQ(GetCurrentLayer(), 1);
    // Stepping the other way undoes the wrap, from 1 back to 33.
    PostCommand(250);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_EQ(GetCurrentLayer(), 33);
}

TEST_F(BoardRepaintTest, SteppingOutsideSingleLayerModeSkipsHiddenLayers)
{
    struct Case {
        int Command;
        TLayer From;
        std::vector<TLayer> Visible;
        TLayer To;
    };
    // Each command goes round within the visible set. From 5 with 1, 5, 17 and 20 shown, 209 finds
    // no later signal layer and returns to 1, whereas 208 would go on to 17.
    const std::vector<Case> Cases {
        { 208, 1, { 1, 5, 17 }, 5 },
        { 208, 17, { 1, 5, 17 }, 1 },
        { 250, 1, { 1, 5, 34 }, 34 },
        { 250, 5, { 1, 5, 34 }, 1 },
        { 209, 5, { 1, 5, 17, 20 }, 1 },
        { 209, 20, { 3, 5, 20 }, 3 },
        // No signal layer shown: keypad * steps as keypad + does.
        { 209, 17, { 17, 20, 25 }, 20 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Command << " from " << C.From);
        // The cases share one window, so the layers left visible by the previous case are cleared
        // first.
        for (int L = 1; L <= LastLayer; ++L)
            SetLayerVisible(L, false);
        for (TLayer L : C.Visible)
            SetLayerVisible(L, true);
        SetCurrentLayer(C.From);
        PostCommand(C.Command);
        Pump();
        CurrentBoard = Window->Document;
        EXPECT_EQ(GetCurrentLayer(), C.To);
        // Here a step changes the current layer only; what was visible has to stay visible.
        for (TLayer L : C.Visible)
            EXPECT_TRUE(IsLayerVisible(L)) << L;
    }
}

TEST_F(BoardRepaintTest, RedrawCurrentPaintsTheCurrentLayerOverTheMultiLayer)
{
    Track(1, 10, 50, 60, 50, 6);
    // One pad lies on the track, to show the drawing order, and the other stands alone, to show
    // whether multi-layer pads are painted at all.
    Pad(MultiLayer, 45, 50, 10);
    Pad(MultiLayer, 100, 100, 10);
    SetCurrentLayer(1);
    Refresh();
    ASSERT_EQ(At(45, 50), RGB(192, 192, 192)) << "the multi-layer pass lies over the current layer";
    // A mark over the lone pad shows whether Redraw Current paints it again.
    auto Blot = [&] {
        HDc Dc = GetDC(Handle);
        HGdiObj Brush = CreateSolidBrush(RGB(0, 0, 0));
        // Right and bottom edges are excluded, so this covers pixels 95 to 105, the whole of the
        // lone pad.
        Rect R { 95, 95, 106, 106 };
        FillRect(Dc, R, Brush);
        DeleteObject(Brush);
        ReleaseDC(Handle, Dc);
    };
    Blot();
    SessionSettings->MultiLayerInCurrentColor = 0;
    PostCommand(256);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_EQ(At(45, 50), RGB(255, 0, 0));
    EXPECT_EQ(At(100, 100), RGB(0, 0, 0)) << "multi-layer pads are not the current layer's";
    // The blot is still there from the first command, so any other colour at (100, 100) now comes
    // from this second one.
    SessionSettings->MultiLayerInCurrentColor = 1;
    PostCommand(256);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_NE(At(100, 100), RGB(0, 0, 0));
}

} // namespace
