// Board to pixel conversions, the clip into the client area, snapping and view placement.
#include "view/view_transform.h"

#include <gtest/gtest.h>

#include "model/board.h"
#include "model/session_settings.h"
#include "platform/input.h"
#include "platform/window.h"
#include "view/drawing_layer.h"

namespace {

class ViewTransformTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitSessionSettings();
        // The new board also becomes CurrentBoard, the one the view functions work on.
        Board = NewBoard();
        ASSERT_NE(Board, nullptr);
        // At a zoom of 1e-4 this square covers 19,000,000 board units a side.
        BoardClientRect = { 0, 0, 1900, 1900 };
        ViewPointerHooks = {};
    }
    void TearDown() override
    {
        ViewPointerHooks = {};
        // CurrentBoard would otherwise keep pointing at the disposed board.
        DisposeBoard(Board);
        CurrentBoard = nullptr;
    }
    TBoard* Board = nullptr;
};

// In serves twice, as a length in board units for ToScreen and as a length in pixels for ToBoard.
struct LengthCase {
    double Zoom;
    std::int32_t In;
    std::int32_t ToScreen;
    std::int32_t ToBoard;
};

TEST_F(ViewTransformTest, LengthsRoundHalvesToEven)
{
    // Zoom is pixels per board unit. 0.03125 is a power of two, so 48 * 0.03125 is exactly 1.5 and
    // 80 * 0.03125 exactly 2.5: true halves, where rounding half up would give 3 for the second.
    const LengthCase Cases[] = {
        { 0.03125, 48, 2, 1536 }, // 1.5 rounds to 2
        { 0.03125, 80, 2, 2560 }, // 2.5 rounds to 2
        { 0.03125, 3, 0, 96 }, // 3 pixels are 96 units
        { 1e-4, 15'000, 2, 150'000'000 },
    };
    for (const LengthCase& C : Cases) {
        SetBoardZoom(C.Zoom);
        EXPECT_EQ(BoardToScreenLength(C.In), C.ToScreen) << C.Zoom << " " << C.In;
        EXPECT_EQ(ScreenToBoardLength(C.In), C.ToBoard) << C.Zoom << " " << C.In;
    }
}

TEST_F(ViewTransformTest, WithoutBoardLengthsPassThrough)
{
    // Without a board there is no zoom to apply, so the value comes back as it is, negative ones
    // included.
    CurrentBoard = nullptr;
    EXPECT_EQ(BoardToScreenLength(1234), 1234);
    EXPECT_EQ(ScreenToBoardLength(-77), -77);
    CurrentBoard = Board;
}

TEST_F(ViewTransformTest, PointsFlipYAboutTheClientRectangle)
{
    SetBoardZoom(1e-4);
    // Positions count from the view's lower left corner: X = (150,000 - 100,000) * 1e-4 = 5 and Y
    // = 1900 - (300,000 - 200,000) * 1e-4 = 1890.
    SetBoardViewArea(100'000, 200'000, 19'100'000, 19'200'000);
    std::int32_t X = 100'000, Y = 200'000;
    BoardToScreenPoint(X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 1900); // the view's lower edge is the client rectangle's bottom
    X = 150'000;
    Y = 300'000;
    BoardToScreenPoint(X, Y);
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 1890);
}

// CX1 to CY2 are the ends after clipping and count just when Visible is true.
struct ClipCase {
    const char* Name;
    std::int32_t X1, Y1, X2, Y2;
    bool Visible;
    std::int32_t CX1, CY1, CX2, CY2;
};

// The window reaches 100 pixels beyond the client area on each side. A line from (-300, 0) to
// (100, 400) enters it at X -100 and so at Y 200. The one from (-600, 1700) to (0, 2300) has its
// ends beyond different edges, yet at Y 2000 it is still at X -300, so it misses the window. The
// huge line spans 4,000,000,000 pixels, a difference too large for a signed 32-bit value.
TEST_F(ViewTransformTest, ClipKeepsWhatMeetsTheWindowAndDropsTheRest)
{
    // Client 0..1900: the clip window is -100..2000.
    const ClipCase Cases[] = {
        { "inside", 10, 20, 30, 40, true, 10, 20, 30, 40 },
        { "horizontal through", -100, 500, 3000, 500, true, -100, 500, 2000, 500 },
        { "first end left", -300, 0, 100, 400, true, -100, 200, 100, 400 },
        { "second end below", 500, 500, 500, 9000, true, 500, 500, 500, 2000 },
        { "vertical left of window", -300, 10, -300, 900, false, 0, 0, 0, 0 },
        { "wholly above", 10, -500, 800, -200, false, 0, 0, 0, 0 },
        { "passes outside a corner", -600, 1700, 0, 2300, false, 0, 0, 0, 0 },
        { "huge values", -2'000'000'000, 1000, 2'000'000'000, 1000, true, -100, 1000, 2000, 1000 },
    };
    for (const ClipCase& C : Cases) {
        std::int32_t X1 = C.X1, Y1 = C.Y1, X2 = C.X2, Y2 = C.Y2;
        ASSERT_EQ(ClipScreenLine(X1, Y1, X2, Y2), C.Visible) << C.Name;
        if (C.Visible) {
            EXPECT_EQ(X1, C.CX1) << C.Name;
            EXPECT_EQ(Y1, C.CY1) << C.Name;
            EXPECT_EQ(X2, C.CX2) << C.Name;
            EXPECT_EQ(Y2, C.CY2) << C.Name;
        }
    }
}

TEST_F(ViewTransformTest, ClipFollowsALargeClientRectangle)
{
    // A 4K window: a line across it is not cut at pixel 2000.
    BoardClientRect = { 0, 0, 3840, 2160 };
    // Y 2100 would lie below the window of the 1900-pixel client area; here the lower limit is
    // 2160 + 100.
    std::int32_t X1 = 0, Y1 = 2100, X2 = 3800, Y2 = 2100;
    ASSERT_TRUE(ClipScreenLine(X1, Y1, X2, Y2));
    EXPECT_EQ(X2, 3800);
    EXPECT_EQ(Y2, 2100);
    std::int32_t A = -50, B = -50, C = 5000, D = 3000;
    EXPECT_TRUE(ClampScreenRect(A, B, C, D));
    EXPECT_EQ(C, 3940);
    EXPECT_EQ(D, 2260);
}

TEST_F(ViewTransformTest, RectanglesAreOrderedClampedAndRejectedWhenOutside)
{
    SetBoardZoom(1e-4);
    SetBoardViewArea(0, 0, 19'000'000, 19'000'000);
    // Corners may come in any order. Afterwards X1 is the left edge, but Y1 is the lower board
    // edge, 1900 - 10 = 1890, and so the larger of the two pixel values.
    std::int32_t X1 = 500'000, Y1 = 900'000, X2 = 100'000, Y2 = 100'000;
    ASSERT_TRUE(BoardToScreenRect(X1, Y1, X2, Y2));
    EXPECT_EQ(X1, 10);
    EXPECT_EQ(X2, 50);
    EXPECT_EQ(Y1, 1890); // the lower board edge is the larger pixel Y
    EXPECT_EQ(Y2, 1810);
    X1 = 400'000'000, Y1 = 0, X2 = 500'000'000, Y2 = 100;
    EXPECT_FALSE(BoardToScreenRect(X1, Y1, X2, Y2));
}

TEST_F(ViewTransformTest, OrderedLinesReachTheWindowSystemInOneDirection)
{
    SetBoardZoom(1e-4);
    SetBoardViewArea(0, 0, 19'000'000, 19'000'000);
    struct Case {
        TCoord X1, Y1, X2, Y2;
        std::int32_t EX1, EY1, EX2, EY2;
    } Cases[] = {
        { 100'000, 100'000, 100'000, 900'000, 10, 1810, 10, 1890 }, // vertical: top first
        { 900'000, 100'000, 100'000, 100'000, 10, 1890, 90, 1890 }, // horizontal: left first
        { 900'000, 100'000, 100'000, 500'000, 10, 1850, 90, 1890 }, // slanted: left end first
    };
    for (const Case& C : Cases) {
        // The same line given from either end must yield the same result, since the pixels a line
        // covers may depend on the direction it is drawn in.
        for (bool Reversed : { false, true }) {
            std::int32_t X1 = Reversed ? C.X2 : C.X1, Y1 = Reversed ? C.Y2 : C.Y1;
            std::int32_t X2 = Reversed ? C.X1 : C.X2, Y2 = Reversed ? C.Y1 : C.Y2;
            ASSERT_TRUE(BoardToScreenLineOrdered(X1, Y1, X2, Y2));
            EXPECT_EQ(X1, C.EX1);
            EXPECT_EQ(Y1, C.EY1);
            EXPECT_EQ(X2, C.EX2);
            EXPECT_EQ(Y2, C.EY2);
        }
    }
}

TEST_F(ViewTransformTest, SnapGoesToTheNearestMultipleAndHalvesAwayFromZero)
{
    // Counted in grid steps, -16 on a grid of 10 is -1.6, which goes to -2 and so to -20. Halves
    // go outwards, unlike in the length conversions.
    struct Case {
        double Grid, V, Snapped;
    } Cases[] = {
        { 10, 5, 10 },
        { 10, -5, -10 },
        { 10, 4, 0 },
        { 10, 14.9, 10 },
        { 10, -16, -20 },
        { 250, 1000, 1000 },
        // A corrupt grid (one the setter refuses, straight from a record) leaves the value alone
        // instead of dividing by zero.
        { 0, 1234, 1234 },
        { -10, 17, 17 },
    };
    for (const Case& C : Cases) {
        // Set directly, since SetSnapGrid refuses the last two grids.
        CurrentBoard->View.SnapGrid = C.Grid;
        EXPECT_DOUBLE_EQ(SnapToGrid(C.V), C.Snapped) << C.Grid << " " << C.V;
    }
}

TEST_F(ViewTransformTest, SnapCursorPullsOutsideLocationsOneStepInside)
{
    SetBoardViewArea(100'000, 100'000, 900'000, 900'000);
    SetBoardOrigin(0, 0);
    SetSnapGrid(10'000);
    struct Case {
        TCoord X, Y, EX, EY;
    } Cases[] = {
        { 500'000, 50'000, 500'000, 110'000 }, // below the view: one grid step above its edge
        { 500'000, 100'000, 500'000, 100'000 }, // exactly on the edge: stays
        { 950'000, 950'000, 890'000, 890'000 }, // beyond the upper right corner
        { 123'456, 456'789, 120'000, 460'000 }, // inside: snapped
    };
    for (const Case& C : Cases) {
        // The view centre holds the cursor location that SnapCursorToGrid reads and writes back.
        SetBoardViewCenterX(C.X);
        SetBoardViewCenterY(C.Y);
        SnapCursorToGrid();
        EXPECT_EQ(GetBoardViewCenterX(), C.EX);
        EXPECT_EQ(GetBoardViewCenterY(), C.EY);
    }
    // The origin shifts the grid.
    SetBoardOrigin(3'000, 0);
    // Grid steps count from the origin: 123,456 - 3,000 = 120,456 snaps to 120,000, and 3,000 is
    // added back.
    SetBoardViewCenterX(123'456);
    SnapCursorToGrid();
    EXPECT_EQ(GetBoardViewCenterX(), 123'000);
}

TEST_F(ViewTransformTest, SnapCursorWithoutGridEndsAndKeepsTheLocation)
{
    SetBoardViewArea(100'000, 100'000, 900'000, 900'000);
    SetSnapGrid(25);
    SetSnapGrid(0);
    SetSnapGrid(-5);
    EXPECT_DOUBLE_EQ(GetSnapGrid(), 25); // the setter keeps the grid above 0
    CurrentBoard->View.SnapGrid = 0;
    // This X lies left of the view, and steps of zero would never bring it inside, so the call has
    // to end without stepping.
    SetBoardViewCenterX(50'000);
    SetBoardViewCenterY(400'001);
    SnapCursorToGrid();
    EXPECT_EQ(GetBoardViewCenterX(), 50'000);
    EXPECT_EQ(GetBoardViewCenterY(), 400'001);
}

TEST_F(ViewTransformTest, CentringKeepsTheViewOnTheBoard)
{
    SetBoardZoom(1e-4);
    BoardClientRect = { 0, 0, 1000, 500 };
    // The view measures 1000 / 1e-4 by 500 / 1e-4, or 10,000,000 by 5,000,000 units. At an edge of
    // the board it is shifted, not shrunk, so the cursor no longer sits in its middle.
    struct Case {
        TCoord CX, CY, X1, Y1, X2, Y2;
    } Cases[] = {
        { 0, 0, 0, 0, 10'000'000, 5'000'000 },
        { 20'000'000, 20'000'000, 15'000'000, 17'500'000, 25'000'000, 22'500'000 },
        { BoardLimit, BoardLimit, BoardLimit - 10'000'000, BoardLimit - 5'000'000, BoardLimit, BoardLimit },
    };
    for (const Case& C : Cases) {
        SetBoardViewCenterX(C.CX);
        SetBoardViewCenterY(C.CY);
        CenterViewOnCursor();
        EXPECT_EQ(GetBoardViewX1(), C.X1);
        EXPECT_EQ(GetBoardViewY1(), C.Y1);
        EXPECT_EQ(GetBoardViewX2(), C.X2);
        EXPECT_EQ(GetBoardViewY2(), C.Y2);
        EXPECT_EQ(GetBoardPaintX1(), C.X1);
        EXPECT_EQ(GetBoardPaintY2(), C.Y2);
    }
}

TEST_F(ViewTransformTest, ZoomToRectFitsTheRectangleAndGuardsEmptyOnes)
{
    BoardClientRect = { 0, 0, 1000, 1000 };
    SetBoardViewCenterX(3'000'000);
    SetBoardViewCenterY(2'500'000);
    // Twice as wide as high in a square window: the width decides.
    ZoomToRect(0, 0, 100'000'000, 50'000'000);
    // The width asks for 1e-5 and the height for 2e-5; the smaller zoom shows both in full.
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 1000.0 / 100'000'000);
    EXPECT_EQ(GetBoardViewCenterX(), 3'000'000); // still in view: kept
    EXPECT_EQ(GetBoardViewCenterY(), 2'500'000);

    // No height: the width alone sets the zoom; no extent at all keeps it and centres.
    ZoomToRect(10'000'000, 40'000'000, 30'000'000, 40'000'000);
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 1000.0 / 20'000'000);
    ZoomToRect(70'000'000, 70'000'000, 70'000'000, 70'000'000);
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 1000.0 / 20'000'000);
    // 1000 pixels at 5e-5 are 20,000,000 units, half of them on each side of 70,000,000.
    EXPECT_EQ(GetBoardViewX1(), 60'000'000);
    EXPECT_EQ(GetBoardViewCenterX(), 70'000'000); // the old cursor left the view
}

TEST_F(ViewTransformTest, ZoomToRectStaysWithinTheZoomLimits)
{
    struct Case {
        std::int32_t ClientSide;
        TCoord Side;
        double Zoom;
    } Cases[] = {
        { 1000, 10, MaxZoom }, // a tiny rectangle: the largest zoom
        { 1000, 1'000'000, 1e-3 }, // within the limits
        { 100, BoardLimit, MinZoom }, // the whole board in a small window: the smallest zoom
        { 1000, 31'250, MaxZoom }, // exactly at the largest zoom
    };
    for (const Case& C : Cases) {
        BoardClientRect = { 0, 0, C.ClientSide, C.ClientSide };
        ZoomToRect(0, 0, C.Side, C.Side);
        EXPECT_NEAR(GetBoardZoom(), C.Zoom, C.Zoom * 1e-9) << C.ClientSide << " " << C.Side;
        EXPECT_GE(GetBoardViewX1(), 0);
        EXPECT_LE(GetBoardViewX2(), BoardLimit);
    }
}

TEST_F(ViewTransformTest, MouseOutsideTheClientAreaClampsAtTheBoardEdge)
{
    SetBoardZoom(1e-4);
    BoardClientRect = { 0, 0, 1000, 1000 };
    SetBoardViewArea(0, 0, 10'000'000, 10'000'000);
    // Static so that the lambda can reach them without a capture.
    static std::int32_t PX, PY;
    ViewPointerHooks.GetPointerClientPos = [](std::int32_t& X, std::int32_t& Y) {
        X = PX;
        Y = PY;
    };
    // Pixel Y 1200 is 200 below the client area and would be board Y -2,000,000; X would be
    // -400,000. Both stop at 0.
    PX = -40;
    PY = 1200;
    TCoord X = 1, Y = 1;
    GetMouseBoardPosition(X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
    PX = 250;
    PY = 900;
    GetMouseBoardPosition(X, Y);
    EXPECT_EQ(X, 2'500'000);
    EXPECT_EQ(Y, 1'000'000);
}

TEST_F(ViewTransformTest, WithoutAHookThePlatformPointerIsRead)
{
    Window* W = new Window(nullptr, "board");
    W->Attr.X = W->Attr.Y = 0;
    W->Attr.W = 400;
    W->Attr.H = 300;
    ASSERT_TRUE(W->Create());
    SetBoardWindow(W->Handle());
    // The client area can be smaller than the 400 by 300 window, so its real size is used here and
    // in the expected Y.
    Rect R;
    GetClientRect(W->Handle(), R);
    BoardClientRect = { R.left, R.top, R.right, R.bottom };
    SetBoardZoom(1e-4);
    SetBoardViewArea(1'000'000, 2'000'000, 5'000'000, 5'000'000);
    Point P { 100, 50 };
    // SetCursorPos takes screen coordinates, while the expected position is reckoned from the
    // client area.
    ClientToScreen(W->Handle(), P);
    SetCursorPos(P.x, P.y);
    TCoord X = 0, Y = 0;
    GetMouseBoardPosition(X, Y);
    EXPECT_EQ(X, 1'000'000 + 1'000'000);
    EXPECT_EQ(Y, 2'000'000 + (R.bottom - 50) * 10'000);
    DestroyWindow(W->Handle());
    SetBoardWindow(0);
}

TEST_F(ViewTransformTest, AnchoringKeepsTheCursorUnderThePointer)
{
    BoardClientRect = { 0, 0, 1000, 1000 };
    static std::int32_t PX = 300, PY = 600;
    ViewPointerHooks.GetPointerClientPos = [](std::int32_t& X, std::int32_t& Y) {
        X = PX;
        Y = PY;
    };
    SetBoardViewCenterX(50'000'000);
    SetBoardViewCenterY(50'000'000);
    // At 1e-4 the view's lower left corner has to land at 47,000,000, 46,000,000: 300 pixels left
    // of the cursor and 400 below it. The cursor is not set again between zooms, so anchoring must
    // move the view and leave the cursor where it is.
    for (double Zoom : { 1e-4, 2e-4, 1e-5 }) {
        SetBoardZoom(Zoom);
        AnchorViewAtPointer();
        TCoord X = 0, Y = 0;
        GetMouseBoardPosition(X, Y);
        // The tolerance is one pixel: 1 / Zoom is 10,000 units at 1e-4.
        EXPECT_NEAR(X, 50'000'000, 1 / Zoom) << Zoom;
        EXPECT_NEAR(Y, 50'000'000, 1 / Zoom) << Zoom;
    }
}

} // namespace
