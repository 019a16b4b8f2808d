// The toolbox under the offscreen platform: clicks post the button's command once, a release
// elsewhere posts nothing, the help line follows the pointer, and the pictures are painted in place.
#include "tests/shell/frame_fixture.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/resource_images.h"
#include "services/services.h"
#include "shell/status_window.h"
#include "shell/toolbar.h"

#include <map>

namespace {

// Positions in ToolBar->Buttons. The button at 3 runs command 539; the one at 5 is where the
// pointer strays to.
constexpr int ZoomAllIndex = 3;
constexpr int ZoomRedrawIndex = 5;

// Runs by command number. It sits at namespace scope because the handlers are lambdas without
// captures, and SetUp clears it so that counts do not carry over from test to test.
std::map<int, int> Ran;
// PressedIndex by command number, as the handler saw it while the command was still running.
std::map<int, int> PressedWhileRunning;

class ToolbarTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        OpenBoardWindow("TOOLS.PCB");
        Ran.clear();
        PressedWhileRunning.clear();
        // Each command in the table gets a recorder as its handler, so a click is counted rather
        // than carried out.
        for (const auto& Entry : ToolButtonTable)
            SetCommandHandler(Entry.Command, [](TMainFrame*) {
                // One lambda serves all the buttons, so it has to ask which command is running.
                int Command = CurrentCommandNumber();
                ++Ran[Command];
                PressedWhileRunning[Command] = ToolBar->PressedIndex;
            });
        // A fatal failure in SetUp keeps the test body from running, so the tests can use ToolBar
        // without a null check.
        ASSERT_NE(ToolBar, nullptr);
        ASSERT_TRUE(IsWindowEnabled(ToolbarWindowHandle)) << "enabled once a board is open";
    }
    static Point Centre(int Index)
    {
        // The first button, (2,2)-(26,26), gives (14,14).
        const Rect& R = ToolBar->Buttons[static_cast<std::size_t>(Index)]->Rect;
        return { (R.left + R.right) / 2, (R.top + R.bottom) / 2 };
    }
    static void Mouse(std::uint32_t Id, Point P) { SimulateMouse(ToolbarWindowHandle, Id, P.x, P.y); }
    static std::string MessagePane() { return GetDlgItemText(StatusWindowHandle, StatusMessagePane); }
};

TEST_F(ToolbarTest, ButtonsRepeatEveryTwentySevenPixelsFromTheCorner)
{
    ASSERT_EQ(ToolBar->Buttons.size(), 28u);
    EXPECT_EQ(ToolBar->Buttons[0]->Rect, (Rect { 2, 2, 26, 26 }));
    // A button is 24 pixels wide and the gap is 3, so the second one starts at 2 + 27 = 29.
    EXPECT_EQ(ToolBar->Buttons[1]->Rect.left, 29);
    EXPECT_EQ(ToolBar->Buttons[27]->Command, 124);
    for (const auto& B : ToolBar->Buttons) {
        EXPECT_NE(B->Bitmap, 0u) << B->BitmapName;
        EXPECT_EQ(B->BitmapInfo, (Size { ToolPictureSize, ToolPictureSize })) << B->BitmapName;
    }
}

TEST_F(ToolbarTest, ClickAndReleaseOnTheButtonRunsItsCommandOnceWhileDrawnPressed)
{
    Mouse(WM_LBUTTONDOWN, Centre(ZoomAllIndex));
    Mouse(WM_LBUTTONUP, Centre(ZoomAllIndex));
    // The release posts the command rather than running it, so the count is read after the queue
    // is pumped.
    Pump();
    EXPECT_EQ(Ran[539], 1);
    // Reading Ran[539] adds an entry if there is none, so this check needs the one above: together
    // they say that 539 ran and no other recorded command did.
    EXPECT_EQ(Ran.size(), 1u);
    EXPECT_EQ(PressedWhileRunning[539], ZoomAllIndex) << "the tool shows pressed while its command runs";
    EXPECT_EQ(ToolBar->PressedIndex, -1) << "released when the command ends";
    EXPECT_EQ(ToolBar->Buttons[ZoomAllIndex]->Pressed, 0);
}

TEST_F(ToolbarTest, ReleaseElsewhereRunsNothingAndShowsEveryButtonReleased)
{
    Mouse(WM_LBUTTONDOWN, Centre(ZoomAllIndex));
    Mouse(WM_MOUSEMOVE, Centre(ZoomRedrawIndex));
    Mouse(WM_LBUTTONUP, Centre(ZoomRedrawIndex));
    Pump();
    // Uses empty() because reading Ran[539] would insert a zero entry.
    EXPECT_TRUE(Ran.empty());
    EXPECT_EQ(ToolBar->PressedIndex, -1);
    for (const auto& B : ToolBar->Buttons)
        EXPECT_EQ(B->Pressed, 0) << B->BitmapName;

    // Off the button and back again before the release still counts as a click.
    Mouse(WM_LBUTTONDOWN, Centre(ZoomAllIndex));
    Mouse(WM_MOUSEMOVE, Centre(ZoomRedrawIndex));
    Mouse(WM_MOUSEMOVE, Centre(ZoomAllIndex));
    Mouse(WM_LBUTTONUP, Centre(ZoomAllIndex));
    Pump();
    EXPECT_EQ(Ran[539], 1);
}

TEST_F(ToolbarTest, ClickOnTheButtonStillShownPressedReleasesAll)
{
    // The command pumps the queue as an interactive one does, and the designer clicks its tool again.
    SetCommandHandler(539, [](TMainFrame*) {
        ++Ran[539];
        Mouse(WM_LBUTTONDOWN, Centre(ZoomAllIndex));
        Mouse(WM_LBUTTONUP, Centre(ZoomAllIndex));
        // Whatever the second click queued for the toolbox is handled here, before the command
        // ends and the tool is released in the normal way.
        Message Msg;
        while (PeekMessage(Msg, ToolbarWindowHandle, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        // Recorded after the inner loop, so -1 shows that the second click released the tool while
        // its command was still running.
        PressedWhileRunning[539] = ToolBar->PressedIndex;
    });
    Mouse(WM_LBUTTONDOWN, Centre(ZoomAllIndex));
    Mouse(WM_LBUTTONUP, Centre(ZoomAllIndex));
    Pump();
    EXPECT_EQ(Ran[539], 1) << "the second click posts nothing";
    EXPECT_EQ(PressedWhileRunning[539], -1);
}

TEST_F(ToolbarTest, HelpLineFollowsThePointer)
{
    Mouse(WM_MOUSEMOVE, Centre(ZoomAllIndex));
    Pump();
    EXPECT_EQ(MessagePane(), LoadStringText(1539));
    // Without this check a missing string could let the comparison above pass on two empty texts.
    EXPECT_FALSE(MessagePane().empty());
    // The three pixels between two buttons belong to none.
    Mouse(WM_MOUSEMOVE, { ToolBar->Buttons[0]->Rect.right + 1, 10 });
    Pump();
    // At x = 27, between the edges at 26 and 29, the pane goes blank instead of keeping the last
    // help text.
    EXPECT_EQ(MessagePane(), "");
}

TEST_F(ToolbarTest, PicturesSitThreePixelsInsideTheirButtons)
{
    InvalidateRect(ToolbarWindowHandle, nullptr, false);
    // Paints at once instead of waiting for the queue, so the pixels read below are current.
    UpdateWindow(ToolbarWindowHandle);
    HDc Memory = CreateCompatibleDC(0);
    for (int Index : { 0, ZoomAllIndex, 27 }) {
        const TToolButton& B = *ToolBar->Buttons[static_cast<std::size_t>(Index)];
        HGdiObj Picture = LoadBitmapResource(B.BitmapName);
        HGdiObj Old = SelectObject(Memory, Picture);
        int Differences = 0;
        for (int Y = 0; Y < ToolPictureSize; ++Y)
            for (int X = 0; X < ToolPictureSize; ++X)
                Differences += GetWindowPixel(ToolbarWindowHandle, B.Rect.left + 3 + X, B.Rect.top + 3 + Y)
                    != GetPixel(Memory, X, Y);
        // The picture has to leave the device context first: GDI does not delete a bitmap that is
        // still selected.
        SelectObject(Memory, Old);
        DeleteObject(Picture);
        EXPECT_EQ(Differences, 0) << B.BitmapName;
        // 12 is the middle of the 24-pixel top edge, well clear of the corners.
        EXPECT_EQ(GetWindowPixel(ToolbarWindowHandle, B.Rect.left + 12, B.Rect.top), RGB(0, 0, 0)) << "black frame";
        EXPECT_EQ(GetWindowPixel(ToolbarWindowHandle, B.Rect.left, B.Rect.top), RGB(128, 128, 128)) << "grey corner";
        EXPECT_EQ(GetWindowPixel(ToolbarWindowHandle, B.Rect.left + 5, B.Rect.top + 1), RGB(255, 255, 255))
            << "released: white top edge";
    }
    DeleteDC(Memory);
}

TEST_F(ToolbarTest, HidingTheToolboxGivesItsRoomToTheBoards)
{
    EXPECT_GT(ToolbarHeight(), 0);
    // The same command hides and shows the toolbox, so the second post below has to bring the
    // height back.
    PostCommand(519);
    Pump();
    EXPECT_EQ(ToolbarHeight(), 0);
    PostCommand(519);
    Pump();
    EXPECT_GT(ToolbarHeight(), 0);
}

} // namespace
