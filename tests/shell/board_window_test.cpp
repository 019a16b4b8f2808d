// The board windows: placement, the save question on close, sizing, scrolling and paint.
#include "tests/shell/frame_fixture.h"

#include "platform/gdi.h"
#include "platform/input.h"
#include "view/drawing_layer.h"
#include "view/pick_loop.h"
#include "view/renderer.h"

#include <vector>

namespace {

// Drives real board windows inside the frame by posting commands, sending messages and simulating
// the mouse, then reads back window rectangles, pixels and the board's view area. The board
// setters and getters take no board argument and work through CurrentBoard, so tests point it at
// the window's document first and often again after messages have been handled. Posted commands
// take effect when Pump runs the queue, so results are checked after it. Several tests choose a
// zoom of 1/32 to make pixel and board coordinates convert exactly.
struct ScrollCase {
    const char* Name;
    bool Horizontal;
    int Code;
    TCoord StartLow; // the view's low edge before the scroll
    // Both bounds are inclusive. Equal bounds demand an exact result, while a gap leaves room for
    // rounding between pixels and board units.
    TCoord ExpectLowAtLeast, ExpectLowAtMost;
};

} // namespace

TEST_F(FrameTest, SecondWindowOpensAtTheFirstOnesClientOrigin)
{
    TBoardWindow* First = OpenBoardWindow("ONE.PCB");
    TBoardWindow* Second = OpenBoardWindow("TWO.PCB");
    Rect R1, R2;
    GetWindowRect(First->Handle(), R1);
    GetWindowRect(Second->Handle(), R2);
    int F = GetSystemMetrics(SM_CXFRAME);
    // The second window's outer corner is one frame width in from the first's, and one caption
    // plus one frame down, so the first window's title stays visible.
    EXPECT_EQ(R2.left, R1.left + F);
    EXPECT_EQ(R2.top, R1.top + GetSystemMetrics(SM_CYCAPTION) + F);
    Rect Client;
    GetWindowRect(MdiClientHandle, Client);
    // The opened window must also end at least 3 pixels inside the MDI client area on the right
    // and bottom.
    EXPECT_LE(R2.right, Client.right - 3);
    EXPECT_LE(R2.bottom, Client.bottom - 3);
}

TEST_F(FrameTest, NewBoardWindowOwnsAFreshListedBoard)
{
    TBoardWindow* Window = OpenBoardWindow("NEW.PCB");
    ASSERT_NE(Window->Document, nullptr);
    // The new board is expected at the head of the open-board list.
    EXPECT_EQ(OpenBoardList->Board, Window->Document);
    EXPECT_EQ(Window->Document->Window, static_cast<TWindowHandle>(Window->Handle()));
    EXPECT_EQ(GetWindowText(Window->Handle()), "NEW.PCB");
    EXPECT_EQ(Window->GetClassName(), "Kestra Document Window");
}

TEST_F(FrameTest, ModifiedBoardAsksBeforeClosingAndCancelKeepsEverythingOpen)
{
    TBoardWindow* Window = OpenBoardWindow("board.pcb");
    HWindow Handle = Window->Handle();
    CurrentBoard = Window->Document;
    // The mark goes to CurrentBoard, which is why that is set on the line above; an unmodified
    // board would close without a question.
    MarkBoardModified();
    std::vector<std::string> Asked;
    SetMessageBoxResponder([&](MessageBoxKind Kind, const std::string& Text, const std::string&) {
        EXPECT_EQ(Kind, mbk_YesNoCancel);
        Asked.push_back(Text);
        // Cancel has to stop the whole exit, so the frame and the board window are both checked
        // below.
        return IDCANCEL;
    });
    PostCommand(FileExitCommand);
    Pump();
    // One modified board must lead to exactly one question, even though the exit passes through
    // the frame and its child window.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0], "board.pcb has been changed. Save before closing?");
    EXPECT_TRUE(IsWindow(FrameWindowHandle));
    EXPECT_TRUE(IsWindow(Handle));
    EXPECT_EQ(BoardWindowCount, 1);

    // No closes the board without saving, and the program with it.
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDNO; });
    PostCommand(FileExitCommand);
    Pump();
    // The handle returning to zero shows that the frame is really gone, not merely hidden.
    EXPECT_EQ(FrameWindowHandle, 0u);
    EXPECT_EQ(BoardWindowCount, 0);
    EXPECT_EQ(OpenBoardList, nullptr);
}

TEST_F(FrameTest, BusyOrPlacingBoardRefusesToCloseWithoutAsking)
{
    TBoardWindow* Window = OpenBoardWindow("BUSY.PCB");
    int Asked = 0;
    SetMessageBoxResponder([&](MessageBoxKind, const std::string&, const std::string&) {
        ++Asked;
        return IDNO;
    });
    CurrentBoard = Window->Document;
    SetBoardBusy();
    EXPECT_FALSE(Window->CanClose());
    ClearBoardBusy();
    SetBoardPlacing();
    EXPECT_FALSE(Window->CanClose());
    ClearBoardPlacing();
    EXPECT_TRUE(Window->CanClose());
    // Busy and placing refuse silently, and the last call needs no question because this board was
    // never modified.
    EXPECT_EQ(Asked, 0);
}

TEST_F(FrameTest, SizingKeepsTheLowerLeftCornerAndNeverPassesTheBoardEdge)
{
    TBoardWindow* Window = OpenBoardWindow("SIZE.PCB");
    CurrentBoard = Window->Document;
    SetBoardZoom(0.0001);
    SetBoardViewArea(1000, 2000, 1000 + 4000000, 2000 + 3000000);
    MoveWindow(Window->Handle(), 3, 3, 400, 300, true);
    Pump();
    Rect Client;
    GetClientRect(Window->Handle(), Client);
    EXPECT_EQ(GetBoardViewX1(), 1000);
    EXPECT_EQ(GetBoardViewY1(), 2000);
    // At zoom 0.0001 a pixel covers 10,000 board units. The low corner stays put and the high
    // corner follows from the client size, so a client 300 pixels wide spans about 3,000,000
    // units.
    EXPECT_EQ(GetBoardViewX2(), 1000 + static_cast<TCoord>(Client.Width() / 0.0001));
    EXPECT_EQ(GetBoardViewY2(), 2000 + static_cast<TCoord>(Client.Height() / 0.0001));
    EXPECT_EQ(GetBoardPaintX2(), GetBoardViewX2());

    // At the board's top right corner a larger window stops at the edge.
    SetBoardViewArea(BoardLimit - 1000, BoardLimit - 1000, BoardLimit, BoardLimit);
    // The low corner is 1000 units from the limit, less than a single pixel at this zoom, so
    // without the clamp the view would run past the board edge.
    MoveWindow(Window->Handle(), 3, 3, 500, 400, true);
    Pump();
    EXPECT_EQ(GetBoardViewX2(), BoardLimit);
    EXPECT_EQ(GetBoardViewY2(), BoardLimit);
}

TEST_F(FrameTest, ScrollingClampsAtBothBoardEdges)
{
    TBoardWindow* Window = OpenBoardWindow("SCROLL.PCB");
    HWindow Handle = Window->Handle();
    CurrentBoard = Window->Document;
    SetBoardZoom(MinZoom);
    const TCoord Extent = 500'000'000;
    // A line step is a tenth of the view: 50,000,000 units here, taking the low edge from
    // 100,000,000 to about 150,000,000. The page cases start 10 units below the highest allowed
    // low edge, so a full page has to stop at BoardLimit - Extent. Vertically, up raises Y because
    // board coordinates grow upwards, and so a scroll down at 0 has nowhere to go.
    const std::vector<ScrollCase> Cases {
        { "left at the left edge", true, SB_LINELEFT, 0, 0, 0 },
        { "down at the bottom edge", false, SB_LINEDOWN, 0, 0, 0 },
        { "page right near the right edge", true, SB_PAGERIGHT, BoardLimit - Extent - 10, BoardLimit - Extent - 10,
            BoardLimit - Extent },
        { "page up near the top edge", false, SB_PAGEUP, BoardLimit - Extent - 10, BoardLimit - Extent - 10,
            BoardLimit - Extent },
        { "line right in the middle", true, SB_LINERIGHT, 100'000'000, 100'000'000 + Extent / 10 - 5000,
            100'000'000 + Extent / 10 + 5000 },
    };
    for (const ScrollCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Set again on every pass, since the view area below is written through CurrentBoard.
        CurrentBoard = Window->Document;
        if (Case.Horizontal)
            SetBoardViewArea(Case.StartLow, 0, Case.StartLow + Extent, Extent);
        else
            SetBoardViewArea(0, Case.StartLow, Extent, Case.StartLow + Extent);
        SendMessage(Handle, Case.Horizontal ? WM_HSCROLL : WM_VSCROLL, static_cast<WParam>(Case.Code));
        Pump();
        CurrentBoard = Window->Document;
        TCoord Low = Case.Horizontal ? GetBoardViewX1() : GetBoardViewY1();
        TCoord High = Case.Horizontal ? GetBoardViewX2() : GetBoardViewY2();
        EXPECT_GE(Low, Case.ExpectLowAtLeast);
        EXPECT_LE(Low, Case.ExpectLowAtMost);
        EXPECT_LE(High, BoardLimit);
        // A clamped scroll must shift both edges together; cutting one edge alone would shrink the
        // view and so disagree with the zoom.
        EXPECT_EQ(High - Low, Extent);
        // A flag left set after a clamped scroll would show up here.
        EXPECT_FALSE(Window->Scrolling);
    }
}

TEST_F(FrameTest, ScrollDuringPaintIsDropped)
{
    TBoardWindow* Window = OpenBoardWindow("REENTRY.PCB");
    CurrentBoard = Window->Document;
    SetBoardViewArea(100'000'000, 0, 200'000'000, 100'000'000);
    // The flag is raised by hand to stand for a paint in progress, which makes the sent scroll
    // message look like a nested call.
    Window->Painting = true;
    SendMessage(Window->Handle(), WM_HSCROLL, SB_PAGERIGHT);
    Window->Painting = false;
    // The scroll is dropped, not postponed: the low edge is still where it was after the flag has
    // been lowered.
    EXPECT_EQ(GetBoardViewX1(), 100'000'000);
}

TEST_F(FrameTest, PaintWidensTheInvalidRectangleAndGivesTheViewBack)
{
    TBoardWindow* Window = OpenBoardWindow("PAINT.PCB");
    CurrentBoard = Window->Document;
    // 32 units a pixel, so the conversions are exact.
    SetBoardZoom(1.0 / 32);
    Rect Client;
    GetClientRect(Window->Handle(), Client);
    SetBoardViewArea(0, 0, Client.Width() * 32, Client.Height() * 32);
    // Static, so that the painter below can write them without capturing anything.
    static TCoord SeenX1 = 0, SeenY2 = 0;
    static TCoord SeenX2 = 0;
    AddOverlayPainter([] {
        SeenX1 = GetBoardPaintX1();
        SeenX2 = GetBoardPaintX2();
        SeenY2 = GetBoardPaintY2();
    });
    Rect Strip { 10, 0, 20, Client.bottom };
    InvalidateRect(Window->Handle(), &Strip, false);
    // UpdateWindow paints before it returns, so the overlay painter can be removed right
    // afterwards.
    UpdateWindow(Window->Handle());
    ClearOverlayPainters();
    // The strip's left edge at pixel 10 is 320 units, widened by 100 to 220, so that items
    // touching the edge of the strip are drawn too.
    EXPECT_EQ(SeenX1, 10 * 32 - 100);
    // The right edge is worked out back from the view's high edge. With the view starting at 0
    // this comes to 20 * 32 + 100 = 740.
    EXPECT_EQ(SeenX2, GetBoardViewX2() - (Client.right - 20) * 32 + 100);
    EXPECT_EQ(SeenY2, GetBoardViewY2() + 100);
    // After painting, the paint area equals the view again; otherwise later drawing would stay
    // limited to the strip.
    EXPECT_EQ(GetBoardPaintX1(), GetBoardViewX1());
    EXPECT_EQ(GetBoardPaintX2(), GetBoardViewX2());
}

TEST_F(FrameTest, XorDrawingTwiceRestoresTheBoardPixels)
{
    TBoardWindow* Window = OpenBoardWindow("XOR.PCB");
    HWindow Handle = Window->Handle();
    Pump();
    std::vector<ColorRef> Before;
    for (int X = 0; X < 60; ++X)
        Before.push_back(GetWindowPixel(Handle, X, 20));
    HDc Dc = GetDC(Handle);
    HGdiObj Pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HGdiObj OldPen = SelectObject(Dc, Pen);
    // XOR with white inverts each colour bit, and a second pass inverts it back: black becomes
    // white, then black again.
    SetROP2(Dc, R2_XORPEN);
    MoveTo(Dc, 0, 20);
    LineTo(Dc, 60, 20);
    // Proves that the first line changed the pixels; without this, a line that drew nothing would
    // pass the final comparison.
    EXPECT_NE(GetWindowPixel(Handle, 30, 20), Before[30]);
    MoveTo(Dc, 0, 20);
    LineTo(Dc, 60, 20);
    // The old pen goes back first, because GDI must not delete an object still selected into a
    // device context.
    SelectObject(Dc, OldPen);
    DeleteObject(Pen);
    ReleaseDC(Handle, Dc);
    for (int X = 0; X < 60; ++X)
        EXPECT_EQ(GetWindowPixel(Handle, X, 20), Before[X]) << X;
}

TEST_F(FrameTest, ScrollBarsToggleWithTheBoardFlag)
{
    TBoardWindow* Window = OpenBoardWindow("BARS.PCB");
    CurrentBoard = Window->Document;
    ASSERT_TRUE(IsBoardScrollBarsShown());
    PostCommand(ToggleScrollBarsCommand);
    Pump();
    CurrentBoard = Window->Document;
    // Starting at -1 lets the test notice if the range is never written.
    int Min = -1, Max = -1;
    GetScrollRange(Window->Handle(), SB_HORZ, Min, Max);
    // Hidden bars show as an empty range, and shown ones as 0 to 32767. The horizontal bar is
    // checked after hiding and the vertical one after showing.
    EXPECT_EQ(Max, 0);
    EXPECT_FALSE(IsBoardScrollBarsShown());
    PostCommand(ToggleScrollBarsCommand);
    Pump();
    CurrentBoard = Window->Document;
    GetScrollRange(Window->Handle(), SB_VERT, Min, Max);
    EXPECT_EQ(Max, 32767);
    EXPECT_TRUE(IsBoardScrollBarsShown());
}

TEST_F(FrameTest, ClickMovesTheBoardCursorToTheClickedPoint)
{
    TBoardWindow* Window = OpenBoardWindow("CLICK.PCB");
    CurrentBoard = Window->Document;
    SetBoardZoom(1.0 / 32);
    Rect Client;
    GetClientRect(Window->Handle(), Client);
    // The view is sized to the client area at 32 units a pixel, so it matches the zoom and needs
    // no adjusting.
    SetBoardViewArea(320'000, 640'000, 320'000 + Client.Width() * 32, 640'000 + Client.Height() * 32);
    // A one-pixel snap grid, so the cursor that follows the pointer keeps the clicked point.
    SetSnapGrid(32);
    SimulateMouse(Window->Handle(), WM_LBUTTONDOWN, 100, 50);
    SimulateMouse(Window->Handle(), WM_LBUTTONUP, 100, 50);
    Pump();
    CurrentBoard = Window->Document;
    // 320,000 + 100 * 32 = 323,200.
    EXPECT_EQ(MouseBoardX, 320'000 + 100 * 32);
    // Window Y grows downwards and board Y upwards, so the distance is measured from the client's
    // bottom edge. With a client 300 pixels high this would be 640,000 + 250 * 32 = 648,000.
    EXPECT_EQ(MouseBoardY, 640'000 + (Client.bottom - 50) * 32);
    EXPECT_EQ(GetBoardViewCenterX(), MouseBoardX);
    EXPECT_EQ(GetBoardViewCenterY(), MouseBoardY);
}

TEST_F(FrameTest, ClicksAreIgnoredOnABusyBoardAndDuringAPick)
{
    TBoardWindow* Window = OpenBoardWindow("IGNORE.PCB");
    CurrentBoard = Window->Document;
    // An arbitrary marker: an accepted click would overwrite the centre with the clicked point.
    SetBoardViewCenterX(77);
    SetBoardBusy();
    SimulateMouse(Window->Handle(), WM_LBUTTONDOWN, 40, 40);
    SimulateMouse(Window->Handle(), WM_LBUTTONUP, 40, 40);
    Pump();
    CurrentBoard = Window->Document;
    EXPECT_EQ(GetBoardViewCenterX(), 77);
    // The busy state is cleared first, so that the second pair of clicks can be blocked by the
    // pick alone.
    ClearBoardBusy();
    SetPickInProgress(true);
    SimulateMouse(Window->Handle(), WM_LBUTTONDOWN, 40, 40);
    SimulateMouse(Window->Handle(), WM_LBUTTONUP, 40, 40);
    Pump();
    // The pick state is set without naming a window, so it is switched off before the test ends.
    SetPickInProgress(false);
    CurrentBoard = Window->Document;
    EXPECT_EQ(GetBoardViewCenterX(), 77);
}

TEST_F(FrameTest, MaximisedBoardWindowMovesTheWindowMenuOnePlace)
{
    TBoardWindow* Window = OpenBoardWindow("MAX.PCB");
    ShowWindow(Window->Handle(), SW_MAXIMIZE);
    Pump();
    // A maximised MDI child puts its system menu at the front of the frame's menu bar, which
    // pushes the other menus one place along. Code that finds the window menu by position has to
    // allow for this.
    EXPECT_EQ(WindowMenuIndex(WindowMenuPosition), 10);
    ShowWindow(Window->Handle(), SW_RESTORE);
    Pump();
    EXPECT_EQ(WindowMenuIndex(WindowMenuPosition), 9);
}

TEST_F(FrameTest, WindowStateTwoOpensTheBoardWindowMinimised)
{
    // The window is built directly here because the state is the constructor's last argument; 2
    // asks for minimised.
    auto* Window = new TBoardWindow(MainFrame, "ICON.PCB", 0, 0, 0, 0, 2);
    ASSERT_TRUE(Window->Create());
    Pump();
    EXPECT_TRUE(IsIconic(Window->Handle()));
    EXPECT_EQ(BoardWindowCount, 1);
}

TEST_F(FrameTest, CallerPlacementOverridesTheCascadePlace)
{
    TBoardWindow* Window = OpenBoardWindow("PLACED.PCB", 40, 30, 300, 200);
    Rect R, Client;
    GetWindowRect(Window->Handle(), R);
    GetWindowRect(MdiClientHandle, Client);
    // The requested place is relative to the MDI client area while GetWindowRect gives screen
    // coordinates, so the client's origin is subtracted.
    EXPECT_EQ(R.left - Client.left, 40);
    EXPECT_EQ(R.top - Client.top, 30);
    EXPECT_EQ(R.Width(), 300);
    EXPECT_EQ(R.Height(), 200);
}
