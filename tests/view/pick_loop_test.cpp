// The pick loop under scripted input: the codes and snapped points it returns, the arrow keys and
// zoom keys inside it, auto-pan at the window's edge, the board cursor image and an idle wait.
#include "tests/shell/frame_fixture.h"

#include "model/session_settings.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "view/drawing_layer.h"
#include "view/pick_loop.h"
#include "view/view_transform.h"

#include <sys/resource.h>

#include <chrono>

namespace {

constexpr double Zoom = 1e-5; // one pixel is 10 mil
constexpr TCoord Grid = 100'000; // 10 mil
constexpr TCoord ViewLow = 1'000'000;

class PickLoopTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Board = OpenBoardWindow("PICK.PCB", 0, 0, 420, 320);
        Window = Board->Handle();
        Rect Client;
        GetClientRect(Window, Client);
        Width = Client.Width();
        Height = Client.Height();
        Board->StoreClientRect();
        SetBoardZoom(Zoom);
        SetSnapGrid(static_cast<double>(Grid));
        SetBoardOrigin(0, 0);
        SetBoardViewArea(ViewLow, ViewLow, ViewLow + Width * 100'000, ViewLow + Height * 100'000);
        SessionSettings->AutoPan = 0;
        SetAutoPanArmed(true);
        SetBoardViewCenterX(ViewLow + 10 * Grid);
        SetBoardViewCenterY(ViewLow + 10 * Grid);
        MovePointerToCursor();
        // Where the pointer really moves, the window system reports the move; it comes first.
        Pump();
    }

    // The board point of client pixel (X, Y) at this zoom and view.
    TCoord BoardX(int X) const { return ViewLow + X * 100'000; }
    TCoord BoardY(int Y) const { return ViewLow + (Height - Y) * 100'000; }

    std::int16_t Turn(TCoord XMin = 0, TCoord YMin = 0, TCoord XMax = BoardLimit, TCoord YMax = BoardLimit)
    {
        std::int16_t Key = -1;
        RunPickLoop(Key, XMin, YMin, XMax, YMax);
        return Key;
    }
    void Key(int Vk)
    {
        SimulateKey(Window, Vk, true);
        SimulateKey(Window, Vk, false);
    }

    TBoardWindow* Board = nullptr;
    HWindow Window = 0;
    int Width = 0, Height = 0;
};

TEST_F(PickLoopTest, MoveThenClickReturnsTheSnappedPointShownBeforeTheClick)
{
    SimulateMouse(Window, WM_MOUSEMOVE, 50, Height - 30);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_EQ(GetBoardViewCenterX(), BoardX(50));
    EXPECT_EQ(GetBoardViewCenterY(), BoardY(Height - 30));

    SimulateMouse(Window, WM_LBUTTONDOWN, 50, Height - 30);
    EXPECT_EQ(Turn(), pk_Accept);
    EXPECT_EQ(LastPickX, BoardX(50));
    EXPECT_EQ(LastPickY, BoardY(Height - 30));
    SimulateMouse(Window, WM_LBUTTONUP, 50, Height - 30);

    SimulateMouse(Window, WM_RBUTTONDOWN, 50, Height - 30);
    SimulateMouse(Window, WM_RBUTTONUP, 50, Height - 30);
    EXPECT_EQ(Turn(), pk_Cancel);
    EXPECT_FALSE(IsPickInProgress());
    EXPECT_FALSE(IsBoardCursorShown()) << "the cross is hidden between turns";
}

TEST_F(PickLoopTest, KeysReturnTheirCodesAndEnterLeavesTheLastPickAlone)
{
    LastPickX = LastPickY = 7;
    struct TCase {
        int Vk;
        std::int16_t Code;
    };
    for (TCase Case : { TCase { VK_RETURN, 13 }, TCase { VK_ESCAPE, 27 }, TCase { VK_TAB, 9 }, TCase { VK_SPACE, 32 },
             TCase { VK_BACK, 8 }, TCase { VK_INSERT, 45 }, TCase { VK_DELETE, 46 }, TCase { 'A', 'A' },
             TCase { 'V', 'V' }, TCase { 'Y', 'Y' } }) {
        SCOPED_TRACE(Case.Vk);
        Key(Case.Vk);
        EXPECT_EQ(Turn(), Case.Code);
    }
    EXPECT_EQ(LastPickX, 7);
    EXPECT_EQ(LastPickY, 7);
}

TEST_F(PickLoopTest, MovingWithinOneCellReturnsNothing)
{
    SetSnapGrid(1'000'000.0); // ten pixels a cell
    SimulateMouse(Window, WM_MOUSEMOVE, 100, Height - 100);
    EXPECT_EQ(Turn(), pk_None);
    SimulateMouse(Window, WM_MOUSEMOVE, 102, Height - 102);
    Key(VK_ESCAPE);
    EXPECT_EQ(Turn(), pk_Cancel) << "the move inside the cell ended no turn";
    SimulateMouse(Window, WM_MOUSEMOVE, 108, Height - 100);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_EQ(GetBoardViewCenterX(), BoardX(110));
}

TEST_F(PickLoopTest, PointsOutsideTheBoxAreClampedToItsBorder)
{
    const TCoord Low = BoardX(100), High = BoardX(150);
    SimulateMouse(Window, WM_MOUSEMOVE, 10, 5);
    EXPECT_EQ(Turn(Low, Low, High, High), pk_None);
    EXPECT_EQ(GetBoardViewCenterX(), Low);
    EXPECT_EQ(GetBoardViewCenterY(), High);
}

TEST_F(PickLoopTest, ArrowKeysMoveTheCursorByTheGridTenfoldWithShift)
{
    SimulateMouse(Window, WM_MOUSEMOVE, 100, Height - 100);
    ASSERT_EQ(Turn(), pk_None);
    const TCoord X = GetBoardViewCenterX(), Y = GetBoardViewCenterY();
    // Each arrow moves the pointer; the window system's report of that move is let through first.
    Key(VK_RIGHT);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_EQ(GetBoardViewCenterX(), X + Grid);
    Pump();
    Key(VK_UP);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_EQ(GetBoardViewCenterY(), Y + Grid);
    Pump();
    SimulateKey(Window, VK_SHIFT, true);
    Key(VK_LEFT);
    EXPECT_EQ(Turn(), pk_None);
    SimulateKey(Window, VK_SHIFT, false);
    EXPECT_EQ(GetBoardViewCenterX(), X + Grid - 10 * Grid);
    Pump();
    // A click now accepts where the keys left the cursor: the loop went on from the pointer it moved.
    std::int32_t PX = 0, PY = 0;
    GetPickPointer(PX, PY);
    SimulateMouse(Window, WM_LBUTTONDOWN, PX, PY);
    EXPECT_EQ(Turn(), pk_Accept);
    EXPECT_EQ(LastPickX, X - 9 * Grid);
    EXPECT_EQ(LastPickY, Y + Grid);
    SimulateMouse(Window, WM_LBUTTONUP, PX, PY);
}

TEST_F(PickLoopTest, PageUpAndPageDownZoomInsideTheLoop)
{
    SimulateMouse(Window, WM_MOUSEMOVE, 100, Height - 100);
    ASSERT_EQ(Turn(), pk_None);
    Key(VK_PRIOR);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_DOUBLE_EQ(GetBoardZoom(), 2 * Zoom);
    Key(VK_NEXT);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_DOUBLE_EQ(GetBoardZoom(), Zoom);
}

TEST_F(PickLoopTest, AutoPanScrollsOnceThePointerHasEnteredAndStopsAtTheBoardEdge)
{
    SessionSettings->AutoPan = 1;
    // A pick started from the menu: not armed while the pointer has not been inside.
    SetAutoPanArmed(false);
    SimulateMouse(Window, WM_MOUSEMOVE, -5, Height / 2);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_FALSE(IsAutoPanArmed());
    EXPECT_EQ(GetBoardViewX1(), ViewLow) << "no scroll before the pointer entered";

    SimulateMouse(Window, WM_MOUSEMOVE, 30, Height / 2);
    ASSERT_EQ(Turn(), pk_None);
    EXPECT_TRUE(IsAutoPanArmed());
    SimulateMouse(Window, WM_MOUSEMOVE, -5, Height / 2);
    EXPECT_EQ(Turn(), pk_None);
    EXPECT_EQ(GetBoardViewX1(), 0) << "scrolled left line by line to the board's edge";
    EXPECT_EQ(GetBoardViewCenterX(), 0);
}

TEST_F(PickLoopTest, BoardCursorIsAnXorCrossThatLeavesNoTrace)
{
    SessionSettings->BoardCursorShape = 1;
    UpdateWindow(Window);
    HDc Dc = GetDC(Window);
    std::int32_t SX = GetBoardViewCenterX(), SY = GetBoardViewCenterY();
    BoardToScreenPoint(SX, SY);
    const ColorRef Before = GetPixel(Dc, SX + 20, SY);
    ShowBoardCursor();
    EXPECT_NE(GetPixel(Dc, SX + 20, SY), Before);
    ToggleBoardCursorImage();
    ToggleBoardCursorImage();
    EXPECT_NE(GetPixel(Dc, SX + 20, SY), Before);
    HideBoardCursor();
    EXPECT_EQ(GetPixel(Dc, SX + 20, SY), Before);
    ReleaseDC(Window, Dc);
}

// The pointer as a test holds it: still until shortly before the timer wakes the loop, then moved.
std::chrono::steady_clock::time_point PointerStill;
void LatePointer(std::int32_t& X, std::int32_t& Y)
{
    X = std::chrono::steady_clock::now() - PointerStill >= std::chrono::milliseconds(1900) ? 200 : 100;
    Y = 100;
}

double CpuSeconds()
{
    rusage U {};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_utime.tv_sec + U.ru_stime.tv_sec + (U.ru_utime.tv_usec + U.ru_stime.tv_usec) / 1e6;
}

TEST_F(PickLoopTest, WaitingForInputUsesNoProcessorTime)
{
    auto Saved = ViewPointerHooks.GetPointerClientPos;
    ViewPointerHooks.GetPointerClientPos = LatePointer;
    PointerStill = std::chrono::steady_clock::now();
    std::int16_t Key = -1;
    RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
    ASSERT_EQ(Key, pk_None) << "the cursor went to the pointer";
    // The timer's message is taken and dropped by the loop; it only wakes it after two seconds.
    SetTimer(Window, 77, 2000);
    const double Cpu = CpuSeconds();
    RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
    const double Used = CpuSeconds() - Cpu;
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - PointerStill).count();
    KillTimer(Window, 77);
    ViewPointerHooks.GetPointerClientPos = Saved;
    EXPECT_EQ(Key, pk_None);
    EXPECT_GE(Seconds, 1.9);
    EXPECT_LT(Used, 0.2 * Seconds) << "the loop must wait for the next message, not poll";
}

} // namespace
