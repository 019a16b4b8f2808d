// The MDI frame: children created, activated, minimised, maximised, placed
// in one batch and closed, with the frame asking each whether it may close.
#include "platform/mdi.h"
#include "platform/menu.h"

#include "platform/native.h"
#include "tests/platform/recording_window.h"

#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// A child whose answer to the close question the test can set, and which notes the id of each
// message that reaches it. Messages still go on to MdiChild, so it otherwise behaves as an
// ordinary child.
class Child : public MdiChild {
public:
    Child(MdiClient* client, std::string title)
        : MdiChild(client, std::move(title))
    {
        // The style is changed here because Make calls Create only after the constructor has run.
        Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    }
    bool CanClose() override { return mayClose; }
    void WindowProc(Message& msg) override
    {
        // Noted before the base class handles it, so a message sent from inside that handling is
        // listed after the one that caused it.
        seen.push_back(msg.id);
        MdiChild::WindowProc(msg);
    }
    bool mayClose = true;
    std::vector<std::uint32_t> seen;
};

// Gives each test an 800 by 600 frame with an MDI client. If an assertion in SetUp fails, the test
// body is skipped but TearDown still runs.
class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new FrameWindow("Frame", 0);
        frame->Attr.X = 0;
        frame->Attr.Y = 0;
        frame->Attr.W = 800;
        frame->Attr.H = 600;
        ASSERT_TRUE(frame->Create());
        ASSERT_NE(frame->ClientWindow(), nullptr);
        // The Mdi calls in these tests take the handle of this client, not that of the frame.
        client = frame->ClientWindow()->Handle();
        DrainQueue();
    }
    void TearDown() override
    {
        // A test may have closed the frame already, so its window is destroyed only if it still
        // exists.
        if (IsWindow(frame->Handle()))
            DestroyWindow(frame->Handle());
        DrainQueue();
        // The menus' own hooks come back for the tests that follow.
        InstallMenuHooks();
    }
    // Places the child at 3, 3 in the client with a size of 300 by 200, numbers the placement and
    // maximise tests count on. The queue is drained before returning, so what creation posted is
    // handled before the test goes on.
    Child* Make(const std::string& title)
    {
        auto* c = new Child(frame->ClientWindow(), title);
        c->Attr.X = 3;
        c->Attr.Y = 3;
        c->Attr.W = 300;
        c->Attr.H = 200;
        EXPECT_TRUE(c->Create());
        DrainQueue();
        return c;
    }
    FrameWindow* frame = nullptr;
    HWindow client = 0;
};

TEST_F(MdiTest, ClientFillsTheFrameAndFollowsItsSize)
{
    Rect fc, cc;
    GetClientRect(frame->Handle(), fc);
    GetClientRect(client, cc);
    EXPECT_EQ(fc, cc);
    // The frame goes from 800 by 600 to 640 by 480 with no draining of the queue, so the client
    // must have followed by the time MoveWindow returns.
    MoveWindow(frame->Handle(), 0, 0, 640, 480, true);
    GetClientRect(frame->Handle(), fc);
    GetClientRect(client, cc);
    EXPECT_EQ(fc, cc);
}

TEST_F(MdiTest, NewestChildIsTopmostAndActivationReordersAndReportsIt)
{
    Child* a = Make("A");
    Child* b = Make("B");
    Child* c = Make("C");
    EXPECT_EQ(MdiGetActive(client), c->Handle());
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so three children made as
    // A, B, C read back as C, B, A.
    EXPECT_EQ(GetWindow(client, GW_CHILD), c->Handle());
    EXPECT_EQ(GetWindow(c->Handle(), GW_HWNDNEXT), b->Handle());
    EXPECT_EQ(GetWindow(b->Handle(), GW_HWNDNEXT), a->Handle());
    EXPECT_EQ(GetParent(a->Handle()), client);

    // Cleared so that the activation messages looked for below can't be ones left from A's
    // creation.
    a->seen.clear();
    MdiActivate(client, a->Handle());
    DrainQueue();
    EXPECT_EQ(MdiGetActive(client), a->Handle());
    EXPECT_EQ(GetWindow(client, GW_CHILD), a->Handle());
    EXPECT_NE(std::find(a->seen.begin(), a->seen.end(), WM_ACTIVATE), a->seen.end());
    EXPECT_NE(std::find(a->seen.begin(), a->seen.end(), WM_MDIACTIVATE), a->seen.end());
    a->seen.clear();
    SetFocus(a->Handle());
    DrainQueue();
    EXPECT_EQ(GetFocus(), a->Handle());
    // A is active and has the focus here. Moving on must take both away, and WM_KILLFOCUS must
    // reach A; which of the other two children comes next is left open.
    MdiNext(client);
    DrainQueue();
    EXPECT_NE(MdiGetActive(client), a->Handle());
    EXPECT_NE(GetFocus(), a->Handle());
    EXPECT_NE(std::find(a->seen.begin(), a->seen.end(), WM_KILLFOCUS), a->seen.end());
}

TEST_F(MdiTest, MinimiseMaximiseAndRestoreWithTheMaximiseHook)
{
    std::vector<bool> reports;
    // The hook notes just the maximised state. It expects the frame's handle first, not the
    // client's.
    SetMdiMaximizeHook([&](HWindow f, HWindow ch, bool maximized) {
        EXPECT_EQ(f, frame->Handle());
        reports.push_back(maximized);
    });
    Child* a = Make("A");
    Child* b = Make("B");
    // A is minimised here and restored further down. Neither step may add to the reports, which
    // must end as just true and false from B.
    ShowWindow(a->Handle(), SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(a->Handle()));
    EXPECT_FALSE(IsZoomed(a->Handle()));

    MdiMaximize(client, b->Handle());
    DrainQueue();
    EXPECT_TRUE(IsZoomed(b->Handle()));
    // The second argument of MdiGetActive is optional and tells whether the active child is
    // maximised.
    bool maximized = false;
    EXPECT_EQ(MdiGetActive(client, &maximized), b->Handle());
    EXPECT_TRUE(maximized);
    Rect cc, bc;
    GetClientRect(client, cc);
    GetClientRect(b->Handle(), bc);
    // Make gave B an outer width of 300, so an inner width above that shows it has really grown.
    EXPECT_GT(bc.Width(), 300);

    MdiRestore(client, b->Handle());
    DrainQueue();
    EXPECT_FALSE(IsZoomed(b->Handle()));
    ShowWindow(a->Handle(), SW_RESTORE);
    EXPECT_FALSE(IsIconic(a->Handle()));
    EXPECT_EQ(reports, (std::vector<bool> { true, false }));
}

TEST_F(MdiTest, ChildPlacementCountsCaptionAndFrame)
{
    Child* a = Make("A");
    Rect wr;
    GetWindowRect(a->Handle(), wr);
    EXPECT_EQ(wr.Width(), 300);
    EXPECT_EQ(wr.Height(), 200);
    // ClientToScreen changes the point in place. The inner corner of A becomes a screen position
    // that can be compared with its window rectangle.
    Point origin { 0, 0 };
    ClientToScreen(a->Handle(), origin);
    // The 3, 3 from Make counts from the corner of the client, so it is turned into screen terms
    // before the comparison.
    Point clientOrigin { 3, 3 };
    ClientToScreen(client, clientOrigin);
    EXPECT_EQ(wr.left, clientOrigin.x);
    EXPECT_EQ(wr.top, clientOrigin.y);
    // Where the client area starts inside a child, as the placement arithmetic reckons it.
    EXPECT_EQ(origin.x - wr.left, GetSystemMetrics(SM_CXFRAME));
    // The caption lies above the client area along with the frame, so the top offset is the sum of
    // the two, while the left offset is the frame alone.
    EXPECT_EQ(origin.y - wr.top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME));

    // A batch moves without changing the Z order.
    Child* b = Make("B");
    // The handle returned by each DeferWindowPos is carried into the next call and finally into
    // EndDeferWindowPos, which applies the batch.
    HDeferPos batch = BeginDeferWindowPos(2);
    batch = DeferWindowPos(batch, a->Handle(), 0, 10, 20, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    batch = DeferWindowPos(batch, b->Handle(), 0, 30, 40, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    EndDeferWindowPos(batch);
    GetWindowRect(a->Handle(), wr);
    // A was asked to go to 10, 20 with size 200 by 150. On the screen its right edge is therefore
    // at.x + 200 and its bottom edge at.y + 150.
    Point at { 10, 20 };
    ClientToScreen(client, at);
    EXPECT_EQ(wr, (Rect { at.x, at.y, at.x + 200, at.y + 150 }));
    EXPECT_EQ(GetWindow(client, GW_CHILD), b->Handle());
}

TEST_F(MdiTest, CloseAsksTheChildAndTheFrameAsksEveryChild)
{
    Child* a = Make("A");
    Child* b = Make("B");
    // Handles are kept in variables because they are still asked about after the children have
    // closed.
    HWindow ah = a->Handle();
    // One refusal is enough: A survives its own WM_CLOSE, and the frame refuses to close although
    // B is willing.
    a->mayClose = false;
    PostMessage(ah, WM_CLOSE);
    DrainQueue();
    EXPECT_TRUE(IsWindow(ah));
    EXPECT_FALSE(frame->CanClose());
    PostMessage(frame->Handle(), WM_CLOSE);
    DrainQueue();
    EXPECT_TRUE(IsWindow(frame->Handle()));

    a->mayClose = true;
    // The toolkit's own close button goes through the same question.
    HWindow bh = b->Handle();
    NativeMdiSubWindow(bh)->close();
    DrainQueue();
    EXPECT_FALSE(IsWindow(bh));
    // With B gone the activation falls back to A. Once CloseChildren has closed A too, the active
    // child is 0.
    EXPECT_EQ(MdiGetActive(client), ah);
    EXPECT_TRUE(frame->CloseChildren());
    EXPECT_FALSE(IsWindow(ah));
    EXPECT_EQ(MdiGetActive(client), 0u);
}

TEST_F(MdiTest, UnknownCommandsGoToTheActiveChild)
{
    Child* a = Make("A");
    int frameRan = 0, childRan = 0;
    // Command 10 is bound on the frame and 11 on the child, yet both are sent to the frame. The
    // frame has no handler for 11, so it passes it to the active child; each handler must run
    // exactly once.
    frame->BindCommand(10, [&](Message&) { ++frameRan; });
    a->BindCommand(11, [&](Message&) { ++childRan; });
    SendMessage(frame->Handle(), WM_COMMAND, 10);
    SendMessage(frame->Handle(), WM_COMMAND, 11);
    EXPECT_EQ(frameRan, 1);
    EXPECT_EQ(childRan, 1);
}

TEST_F(MdiTest, SetMenuGoesToTheMenuCode)
{
    HMenu got = 0, gotWindowMenu = 0;
    // This replaces the menu code's own hook until TearDown installs that again. The 5 and 6 sent
    // below are just numbers that must come through unchanged, the menu first and the Window menu
    // second.
    SetMdiSetMenuHook([&](HWindow f, HMenu m, HMenu wm) {
        got = m;
        gotWindowMenu = wm;
    });
    SendMessage(client, WM_MDISETMENU, 5, 6);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(gotWindowMenu, 6u);
}

} // namespace
