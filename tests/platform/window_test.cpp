// Windows and input: simulated mouse and keys through the toolkit, the pointer,
// capture, scroll bars, geometry, relations and closing.
#include "platform/window.h"

#include "platform/input.h"
#include "platform/native.h"
#include "tests/platform/recording_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Feeds simulated or direct toolkit events to windows and checks the messages that come out, along
// with the state kept for keys, pointer, capture, scroll bars and window order. A test makes its
// input first and then calls Got, which drains the queue and picks the wanted ids from seen. Got
// does not clear seen, so a later call returns the earlier messages again unless the test clears
// them itself. The tests after the fixture make their own windows for class values and borders, or
// need none for metrics and cursors.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DrainQueue();
        w = new RecordingWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL);
        ASSERT_TRUE(w->Create());
        h = w->Handle();
        DrainQueue();
        w->seen.clear();
    }
    void TearDown() override
    {
        if (IsWindow(h))
            DestroyWindow(h);
        DrainQueue();
    }
    // The messages of the given ids that reached the window, in order.
    std::vector<Message> Got(std::vector<std::uint32_t> ids)
    {
        DrainQueue();
        std::vector<Message> out;
        for (auto& m : w->seen)
            if (std::find(ids.begin(), ids.end(), m.id) != ids.end())
                out.push_back(m);
        return out;
    }
    RecordingWindow* w = nullptr;
    HWindow h = 0;
};

TEST_F(WindowTest, SimulatedClickArrivesAsButtonDownAndUpWithPositionAndFlags)
{
    SimulateMouse(h, WM_LBUTTONDOWN, 30, 40, MK_SHIFT);
    SimulateMouse(h, WM_LBUTTONUP, 31, 41);
    SimulateMouse(h, WM_RBUTTONDOWN, 5, 6, MK_CONTROL);
    SimulateMouse(h, WM_RBUTTONUP, 5, 6);
    auto got = Got({ WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP });
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].id, static_cast<std::uint32_t>(WM_LBUTTONDOWN));
    // The flags hold the buttons down after the event together with the modifier keys, so a press
    // includes its own button.
    EXPECT_EQ(got[0].wparam, static_cast<WParam>(MK_LBUTTON | MK_SHIFT));
    EXPECT_EQ(got[0].lparam, MakeLParam(30, 40));
    EXPECT_EQ(got[1].id, static_cast<std::uint32_t>(WM_LBUTTONUP));
    // The released button is no longer among the flags, and no modifier was given.
    EXPECT_EQ(got[1].wparam, 0u);
    EXPECT_EQ(SignedLoWord(static_cast<WParam>(got[1].lparam)), 31);
    EXPECT_EQ(SignedHiWord(static_cast<WParam>(got[1].lparam)), 41);
    EXPECT_EQ(got[2].wparam, static_cast<WParam>(MK_RBUTTON | MK_CONTROL));
    EXPECT_EQ(got[3].id, static_cast<std::uint32_t>(WM_RBUTTONUP));
}

TEST_F(WindowTest, DoubleClickNeedsTheClassStyle)
{
    SimulateMouse(h, WM_LBUTTONDOWN, 10, 10);
    SimulateMouse(h, WM_LBUTTONUP, 10, 10);
    SimulateMouse(h, WM_LBUTTONDBLCLK, 10, 10);
    SimulateMouse(h, WM_LBUTTONUP, 10, 10);
    auto ids = Got({ WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK });
    ASSERT_EQ(ids.size(), 4u);
    // Without CS_DBLCLKS the double click arrives as a plain second press, which makes the
    // sequence down, up, down, up.
    EXPECT_EQ(ids[2].id, static_cast<std::uint32_t>(WM_LBUTTONDOWN));

    auto* dbl = new RecordingWindow;
    // Set before Create, because GetWindowClass adds it to the class values the window is made
    // with.
    dbl->classStyle = CS_DBLCLKS;
    ASSERT_TRUE(dbl->Create());
    SimulateMouse(dbl->Handle(), WM_LBUTTONDOWN, 10, 10);
    SimulateMouse(dbl->Handle(), WM_LBUTTONUP, 10, 10);
    SimulateMouse(dbl->Handle(), WM_LBUTTONDBLCLK, 10, 10);
    SimulateMouse(dbl->Handle(), WM_LBUTTONUP, 10, 10);
    DrainQueue();
    // The list is compared whole, so messages that showing, focus and pointer movement bring along
    // are left out.
    EXPECT_EQ(
        dbl->Ids({ WM_MOUSEMOVE, WM_PAINT, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_ERASEBKGND, WM_SIZE, WM_MOVE }),
        (std::vector<std::uint32_t> { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP }));
    DestroyWindow(dbl->Handle());
}

TEST_F(WindowTest, ASecondPressReportedWithTheDoubleClickGivesOneMessage)
{
    auto* dbl = new RecordingWindow;
    dbl->classStyle = CS_DBLCLKS;
    ASSERT_TRUE(dbl->Create());
    DrainQueue();
    // Both windows get the same five events and must report four messages. The second press and
    // the double click are one physical click: h keeps it as WM_LBUTTONDOWN, the other window as
    // WM_LBUTTONDBLCLK.
    for (HWindow target : { h, dbl->Handle() }) {
        // The toolkit's order for a double click: press, release, press, double click, release.
        SimulateMouse(target, WM_LBUTTONDOWN, 10, 10);
        SimulateMouse(target, WM_LBUTTONUP, 10, 10);
        SimulateMouse(target, WM_LBUTTONDOWN, 10, 10);
        SimulateMouse(target, WM_LBUTTONDBLCLK, 10, 10);
        SimulateMouse(target, WM_LBUTTONUP, 10, 10);
    }
    DrainQueue();
    std::vector<std::uint32_t> skip { WM_MOUSEMOVE, WM_PAINT, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_ERASEBKGND,
        WM_SIZE, WM_MOVE, WM_MDIACTIVATE };
    EXPECT_EQ(
        w->Ids(skip), (std::vector<std::uint32_t> { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP }));
    EXPECT_EQ(
        dbl->Ids(skip), (std::vector<std::uint32_t> { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP }));
    DestroyWindow(dbl->Handle());
}

TEST_F(WindowTest, MouseMovesCoalesceAndNegativePositionsStaySigned)
{
    SimulateMouse(h, WM_MOUSEMOVE, 1, 1);
    SimulateMouse(h, WM_MOUSEMOVE, 2, 2);
    SimulateMouse(h, WM_MOUSEMOVE, -3, -4);
    auto moves = Got({ WM_MOUSEMOVE });
    // The test does not pump between the three moves, so only the latest position is left to
    // report.
    ASSERT_EQ(moves.size(), 1u);
    // Positions travel as 16-bit halves of lparam. Read without a sign, -3 would come back as
    // 65533.
    EXPECT_EQ(SignedLoWord(static_cast<WParam>(moves[0].lparam)), -3);
    EXPECT_EQ(SignedHiWord(static_cast<WParam>(moves[0].lparam)), -4);
}

TEST_F(WindowTest, KeysArriveByVirtualCodeAndTranslateIntoCharacters)
{
    SimulateKey(h, 'A', true);
    // A negative state means the key is down. It is read before the test pumps the queue, so it
    // must follow the event and not its message.
    EXPECT_LT(GetKeyState('A'), 0);
    SimulateKey(h, 'A', false);
    EXPECT_GE(GetKeyState('A'), 0);
    SimulateKey(h, VK_F5, true);
    SimulateKey(h, VK_F5, false);
    SimulateKey(h, VK_NUMPAD8, true);
    SimulateKey(h, VK_MULTIPLY, true);
    auto keys = Got({ WM_KEYDOWN, WM_KEYUP });
    // Two messages each for A and F5, and one press each for the two keypad keys, which are
    // released only further down.
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].wparam, static_cast<WParam>('A'));
    EXPECT_EQ(keys[1].id, static_cast<std::uint32_t>(WM_KEYUP));
    EXPECT_EQ(keys[2].wparam, static_cast<WParam>(VK_F5));
    EXPECT_EQ(keys[4].wparam, static_cast<WParam>(VK_NUMPAD8));
    EXPECT_EQ(keys[5].wparam, static_cast<WParam>(VK_MULTIPLY));
    // Releases the keypad keys so that they do not stay down for the tests that follow.
    SimulateKey(h, VK_NUMPAD8, false);
    SimulateKey(h, VK_MULTIPLY, false);
    DrainQueue();

    // Only translation makes characters, and the character comes next.
    w->seen.clear();
    SimulateKey(h, VK_CONTROL, true);
    SimulateKey(h, 'U', true);
    Message m;
    std::vector<Message> got;
    // The range up to WM_KEYLAST includes WM_CHAR, so the character made by TranslateMessage is
    // picked up by this same loop. Nothing is dispatched, which is why the messages are collected
    // here and not read from seen.
    while (PeekMessage(m, h, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        got.push_back(m);
        TranslateMessage(m);
    }
    SimulateKey(h, 'U', false);
    SimulateKey(h, VK_CONTROL, false);
    // Control down, U down and the character; both releases are sent only after the loop.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].wparam, static_cast<WParam>('U'));
    EXPECT_EQ(got[2].id, static_cast<std::uint32_t>(WM_CHAR));
    // Control with a letter gives the letter's place in the alphabet: U is 0x55, and its low five
    // bits are 0x15, or 21.
    EXPECT_EQ(got[2].wparam, 21u);
    DrainQueue();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WindowTest, AHeldKeyRepeatsAsPressesOnly)
{
    QWidget* surface = NativeClientWidget(h);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    // The last argument marks an automatic repeat. The toolkit reports a held key as flagged pairs
    // of release and press.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent repeatDown(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(surface, &press);
    QApplication::sendEvent(surface, &repeatUp);
    // The flagged release must not count, or the key would seem to be up while it is held.
    EXPECT_LT(GetKeyState(VK_RIGHT), 0);
    QApplication::sendEvent(surface, &repeatDown);
    QApplication::sendEvent(surface, &release);
    auto keys = Got({ WM_KEYDOWN, WM_KEYUP });
    // Four events give three messages, as the flagged release is dropped.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].id, static_cast<std::uint32_t>(WM_KEYDOWN));
    // Bit 30 of lparam says that the key was already down before this press.
    EXPECT_NE(keys[1].lparam & (1 << 30), 0);
    EXPECT_EQ(keys[2].id, static_cast<std::uint32_t>(WM_KEYUP));
    EXPECT_GE(GetKeyState(VK_RIGHT), 0);
}

TEST_F(WindowTest, CursorPositionReadsBackWhatWasSet)
{
    EXPECT_TRUE(SetCursorPos(123, 77));
    Point p;
    ASSERT_TRUE(GetCursorPos(p));
    EXPECT_EQ(p, (Point { 123, 77 }));
    Point c { 5, 6 };
    // The pointer is kept in screen coordinates, so a client position has to be converted on the
    // way in and again on the way out.
    ClientToScreen(h, c);
    SetCursorPos(c.x, c.y);
    Point back;
    GetCursorPos(back);
    ScreenToClient(h, back);
    EXPECT_EQ(back, (Point { 5, 6 }));
    // A pointer event moves it where the event says.
    SimulateMouse(h, WM_MOUSEMOVE, 40, 30);
    GetCursorPos(p);
    ScreenToClient(h, p);
    EXPECT_EQ(p, (Point { 40, 30 }));
}

TEST_F(WindowTest, CapturedMouseGoesToTheCapturingWindow)
{
    auto* other = new RecordingWindow;
    ASSERT_TRUE(other->Create());
    DrainQueue();
    // Zero is the previous holder of the capture: there was none.
    EXPECT_EQ(SetCapture(h), 0u);
    EXPECT_EQ(GetCapture(), h);
    SimulateMouse(other->Handle(), WM_LBUTTONDOWN, 3, 4);
    // The click is made at (3, 4) of the other window, but the message counts from the capturing
    // window's client corner. Going through screen coordinates gives the position expected there.
    Point expected { 3, 4 };
    ClientToScreen(other->Handle(), expected);
    ScreenToClient(h, expected);
    auto got = Got({ WM_LBUTTONDOWN });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].lparam, MakeLParam(expected.x, expected.y));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0u);
    SimulateMouse(other->Handle(), WM_LBUTTONUP, 3, 4);
    DrainQueue();
    // Only the last message matters: with the capture released, the button up goes to the window
    // it was made on.
    EXPECT_EQ(other->Ids({ WM_MOUSEMOVE, WM_PAINT, WM_SETFOCUS, WM_KILLFOCUS, WM_ACTIVATE, WM_ERASEBKGND }).back(),
        static_cast<std::uint32_t>(WM_LBUTTONUP));
    DestroyWindow(other->Handle());
}

TEST_F(WindowTest, ScrollBarsKeepRangeAndPositionAndReportTheUser)
{
    EXPECT_TRUE(SetScrollRange(h, SB_HORZ, 0, 32767, false));
    // The answer is the previous position, here the initial 0.
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 1000, true), 0);
    // 40000 lies beyond the range and is cut to its end, 32767, while the answer is still the
    // earlier 1000.
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 40000, true), 1000);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 32767);
    int lo = -1, hi = -1;
    GetScrollRange(h, SB_HORZ, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 32767);
    // The program's own changes send nothing.
    EXPECT_TRUE(Got({ WM_HSCROLL, WM_VSCROLL }).empty());

    SetScrollRange(h, SB_VERT, 0, 100, false);
    SetScrollPos(h, SB_VERT, 50, true);
    // The scroll bars belong to the outer widget, not to the client surface, and are found there
    // by their orientation.
    QWidget* box = NativeWidget(h);
    auto bars = box->findChildren<QScrollBar*>();
    QScrollBar* vbar = nullptr;
    for (QScrollBar* b : bars)
        if (b->orientation() == Qt::Vertical)
            vbar = b;
    ASSERT_NE(vbar, nullptr);
    // Triggering an action goes the way of a user's step, unlike SetScrollPos, which sends
    // nothing.
    vbar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    vbar->triggerAction(QAbstractSlider::SliderPageStepSub);
    auto got = Got({ WM_VSCROLL });
    // Both actions send their own code followed by SB_ENDSCROLL, which makes four messages.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(LoWord(got[0].wparam), SB_LINEDOWN);
    EXPECT_EQ(LoWord(got[1].wparam), SB_ENDSCROLL);
    EXPECT_EQ(LoWord(got[2].wparam), SB_PAGEUP);
    // The thumb stays until the program moves it.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);

    // A click on the bar's lower arrow is a line down.
    QPoint arrow(vbar->width() / 2, vbar->height() - 3);
    QMouseEvent press(
        QEvent::MouseButtonPress, arrow, vbar->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(
        QEvent::MouseButtonRelease, arrow, vbar->mapToGlobal(arrow), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vbar, &press);
    QApplication::sendEvent(vbar, &release);
    auto clicked = Got({ WM_VSCROLL });
    // Got returns the four earlier messages again, so the click's first message is at index 4.
    ASSERT_GE(clicked.size(), 5u);
    EXPECT_EQ(LoWord(clicked[4].wparam), SB_LINEDOWN);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 50);

    // An empty range takes the bar away and gives its room to the client.
    Rect before;
    GetClientRect(h, before);
    SetScrollRange(h, SB_VERT, 0, 0, true);
    DrainQueue();
    Rect after;
    GetClientRect(h, after);
    EXPECT_GT(after.right, before.right);
    // The position must fall back from 50 to 0, the only value in the new range.
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0);
}

TEST_F(WindowTest, MoveWindowSendsTheNewSizeAtOnce)
{
    w->seen.clear();
    MoveWindow(h, 20, 30, 300, 200, true);
    // The queue is not drained before this check, so the messages must have arrived during
    // MoveWindow itself.
    ASSERT_FALSE(w->seen.empty());
    Rect client;
    GetClientRect(h, client);
    bool sized = false;
    for (auto& m : w->seen)
        if (m.id == WM_SIZE) {
            sized = true;
            // WM_SIZE carries the client size, width in the low half and height in the high half,
            // not the outer 300 x 200 passed to MoveWindow.
            EXPECT_EQ(LoWord(static_cast<WParam>(m.lparam)), client.right);
            EXPECT_EQ(HiWord(static_cast<WParam>(m.lparam)), client.bottom);
        }
    EXPECT_TRUE(sized);
    Rect wr;
    GetWindowRect(h, wr);
    EXPECT_EQ(wr.Width(), 300);
    EXPECT_EQ(wr.Height(), 200);
    // The back buffer follows the client size.
    EXPECT_NE(GetWindowPixel(h, client.right - 1, client.bottom - 1), CLR_INVALID);
    // Valid columns run from 0 to right - 1, so right itself already lies outside the buffer.
    EXPECT_EQ(GetWindowPixel(h, client.right, 0), CLR_INVALID);
}

// A walk sees every change of the tree made between its steps: a window raised, made or destroyed.
TEST_F(WindowTest, SiblingWalksFollowEveryChangeOfTheTree)
{
    std::vector<HWindow> kids;
    // New children go on top of their siblings, while kids keeps the order of creation, so a fresh
    // walk meets kids backwards.
    auto Make = [&] {
        auto* c = new RecordingWindow(w, WS_CHILD | WS_VISIBLE);
        EXPECT_TRUE(c->Create());
        kids.push_back(c->Handle());
        return c->Handle();
    };
    auto Walk = [&] {
        std::vector<HWindow> Seen;
        for (HWindow c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            Seen.push_back(c);
        return Seen;
    };
    for (int i = 0; i < 4; ++i)
        Make();
    EXPECT_EQ(Walk(), (std::vector<HWindow> { kids[3], kids[2], kids[1], kids[0] }));
    BringWindowToTop(kids[1]);
    // Raising one child takes it out of its place and leaves the others in their order: 3, 2, 1, 0
    // becomes 1, 3, 2, 0.
    EXPECT_EQ(Walk(), (std::vector<HWindow> { kids[1], kids[3], kids[2], kids[0] }));
    EXPECT_EQ(GetWindow(kids[3], GW_HWNDPREV), kids[1]);
    DestroyWindow(kids[3]);
    EXPECT_EQ(Walk(), (std::vector<HWindow> { kids[1], kids[2], kids[0] }));
    // A destroyed handle has no next sibling, so a walk that stands on it ends instead of going
    // on.
    EXPECT_EQ(GetWindow(kids[3], GW_HWNDNEXT), 0u);
    HWindow Newest = Make();
    EXPECT_EQ(GetWindow(h, GW_CHILD), Newest);
    // Asked from a lower sibling, GW_HWNDFIRST leads to the same window as GW_CHILD from the
    // parent.
    EXPECT_EQ(GetWindow(h, GW_CHILD), GetWindow(kids[1], GW_HWNDFIRST));
    EXPECT_EQ(GetWindow(kids[1], GW_HWNDLAST), kids[0]);
}

TEST_F(WindowTest, ChildrenWalkInZOrderAndMoveInOneBatch)
{
    std::vector<HWindow> kids;
    for (int i = 0; i < 3; ++i) {
        auto* c = new RecordingWindow(w, WS_CHILD | WS_VISIBLE);
        // The ids run from 100 to 102, which is how GetDlgItem finds the second child by 101
        // below.
        c->Attr.Id = 100 + i;
        ASSERT_TRUE(c->Create());
        kids.push_back(c->Handle());
    }
    // The newest is on top.
    EXPECT_EQ(GetWindow(h, GW_CHILD), kids[2]);
    EXPECT_EQ(GetWindow(kids[2], GW_HWNDNEXT), kids[1]);
    EXPECT_EQ(GetWindow(kids[1], GW_HWNDNEXT), kids[0]);
    EXPECT_EQ(GetWindow(kids[0], GW_HWNDNEXT), 0u);
    BringWindowToTop(kids[0]);
    EXPECT_EQ(GetWindow(h, GW_CHILD), kids[0]);
    EXPECT_EQ(GetParent(kids[1]), h);
    EXPECT_TRUE(IsChild(h, kids[1]));
    EXPECT_EQ(GetDlgItem(h, 101), kids[1]);
    EXPECT_EQ(GetDlgCtrlID(kids[2]), 102);

    // DeferWindowPos returns the handle to go on with, so the loop replaces batch each time. The
    // windows are checked only after EndDeferWindowPos.
    HDeferPos batch = BeginDeferWindowPos(3);
    for (int i = 0; i < 3; ++i)
        batch = DeferWindowPos(
            batch, kids[static_cast<std::size_t>(i)], 0, 10 * i, 5 * i, 40, 30, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(EndDeferWindowPos(batch));
    for (int i = 0; i < 3; ++i) {
        Rect r;
        GetWindowRect(kids[static_cast<std::size_t>(i)], r);
        // Child positions count from the parent's client corner, while GetWindowRect answers in
        // screen coordinates. The third child, moved to (20, 10), is therefore compared after
        // conversion.
        Point origin { 10 * i, 5 * i };
        ClientToScreen(h, origin);
        EXPECT_EQ(r, (Rect { origin.x, origin.y, origin.x + 40, origin.y + 30 }));
    }
    // SWP_NOZORDER makes the insert-after value of 0 count for nothing, so the child raised
    // earlier is still on top.
    EXPECT_EQ(GetWindow(h, GW_CHILD), kids[0]);
    // Destroying the parent takes the children with it.
    DestroyWindow(h);
    for (HWindow k : kids)
        EXPECT_FALSE(IsWindow(k));
}

TEST_F(WindowTest, ShowEnableTextAndClose)
{
    EXPECT_TRUE(IsWindowVisible(h));
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(h));
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(h));
    w->seen.clear();
    EnableWindow(h, false);
    EXPECT_FALSE(IsWindowEnabled(h));
    EnableWindow(h, true);
    EXPECT_TRUE(IsWindowEnabled(h));
    // The whole list is compared, so EnableWindow may send nothing besides one WM_ENABLE per
    // change.
    EXPECT_EQ(w->Ids(), (std::vector<std::uint32_t> { WM_ENABLE, WM_ENABLE }));
    SetWindowText(h, "Board 1");
    EXPECT_EQ(GetWindowText(h), "Board 1");
    EXPECT_EQ(w->Title(), "Board 1");

    bool allow = false;
    // While allow is false the hook keeps WM_CLOSE from the default handling, so the window stays.
    // Once it is true the message passes through and the window is destroyed.
    w->onMessage = [&](Message& m) {
        if (m.id == WM_CLOSE && !allow)
            return true;
        return false;
    };
    PostMessage(h, WM_CLOSE);
    DrainQueue();
    EXPECT_TRUE(IsWindow(h));
    allow = true;
    // The second attempt comes as a system command, so this way of closing is covered as well as a
    // direct WM_CLOSE.
    PostMessage(h, WM_SYSCOMMAND, SC_CLOSE);
    DrainQueue();
    EXPECT_FALSE(IsWindow(h));
}

TEST(SystemMetricsTest, ScreenFrameAndCaptionArePositive)
{
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    // A frame may have no width at all, so zero is accepted here, unlike for the screen and the
    // caption.
    EXPECT_GE(GetSystemMetrics(SM_CXFRAME), 0);
}

TEST(CursorTest, SystemAndNamedCursorsLoadAndSetAnswersThePrevious)
{
    HCursor arrow = LoadCursor(IDC_ARROW);
    HCursor wait = LoadCursor(IDC_WAIT);
    HCursor cross90 = LoadCursor("Cross90");
    EXPECT_NE(arrow, 0u);
    EXPECT_NE(wait, arrow);
    EXPECT_NE(cross90, 0u);
    // Loading the same name again gives the same handle, so cursors can be compared by handle.
    EXPECT_EQ(LoadCursor("Cross90"), cross90);
    EXPECT_EQ(NativeCursor(cross90).shape(), Qt::BitmapCursor);
    EXPECT_EQ(NativeCursor(cross90).hotSpot(), QPoint(15, 15));
    // An unknown name still gives a cursor to show, where LoadCursorResource answers zero;
    // LoadIcon does answer zero, as checked below.
    EXPECT_NE(LoadCursor("NoSuchCursor"), 0u);
    // Puts a known cursor in place first, because what an earlier test left is not known.
    SetCursor(wait);
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_NE(LoadIcon("PCB"), 0u);
    EXPECT_EQ(LoadIcon("NO_SUCH_ICON"), 0u);
    // Only the difference is checked, since the count may already include beeps from elsewhere in
    // the program.
    int beeps = GetBeepCount();
    MessageBeep(MB_OK);
    EXPECT_EQ(GetBeepCount(), beeps + 1);
}

} // namespace

namespace {

// The class name of its own puts two Board windows in one class and leaves a plain RecordingWindow
// outside it, to show that changes stay within the class.
class Board : public RecordingWindow {
public:
    std::string GetClassName() override { return "TestBoardClass"; }
};

TEST(ClassTest, ChangedClassValuesReachEveryWindowOfTheClassAndLaterOnes)
{
    auto* a = new Board;
    auto* other = new RecordingWindow;
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(other->Create());
    HGdiObj red = CreateSolidBrush(RGB(255, 0, 0));
    // The answer is the previous brush, the black one that RecordingWindow::GetWindowClass asks
    // for.
    EXPECT_EQ(SetClassBackground(a->Handle(), red), GetStockObject(BLACK_BRUSH));
    HCursor cross = LoadCursor(IDC_CROSS);
    SetClassCursor(a->Handle(), cross);
    // Created after the change, and its GetWindowClass still asks for black. The red pixel below
    // shows that the changed class values win.
    auto* b = new Board;
    ASSERT_TRUE(b->Create());
    // The erase uses the class brush.
    for (HWindow h : { a->Handle(), b->Handle(), other->Handle() })
        InvalidateRect(h, nullptr, true);
    DrainQueue();
    EXPECT_EQ(GetWindowPixel(a->Handle(), 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetWindowPixel(b->Handle(), 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetWindowPixel(other->Handle(), 3, 3), RGB(0, 0, 0));
    EXPECT_EQ(NativeClientWidget(b->Handle())->cursor().shape(), Qt::CrossCursor);
    EXPECT_NE(NativeClientWidget(other->Handle())->cursor().shape(), Qt::CrossCursor);
    // The brush was set through one window and is answered through the other, so the value belongs
    // to the class. Black also has to be back before red is deleted, or the class would keep a
    // dead brush.
    EXPECT_EQ(SetClassBackground(b->Handle(), GetStockObject(BLACK_BRUSH)), red);
    for (HWindow h : { a->Handle(), b->Handle(), other->Handle() })
        DestroyWindow(h);
    DeleteObject(red);
    DrainQueue();
}

} // namespace

namespace {

TEST(BorderTest, ChildWithABorderHasItsClientAreaInsideAOnePixelFrame)
{
    auto* parent = new RecordingWindow;
    ASSERT_TRUE(parent->Create());
    auto* child = new RecordingWindow(parent, WS_CHILD | WS_VISIBLE | WS_BORDER);
    child->Attr.X = 0;
    child->Attr.Y = 0;
    child->Attr.W = 50;
    child->Attr.H = 20;
    ASSERT_TRUE(child->Create());
    Rect wr, cr;
    GetWindowRect(child->Handle(), wr);
    GetClientRect(child->Handle(), cr);
    EXPECT_EQ(wr.Width(), 50);
    // The border is taken off on both sides. With one pixel each, the 50 x 20 window has a client
    // area of 48 x 18.
    EXPECT_EQ(cr.right, 50 - 2 * GetSystemMetrics(SM_CXBORDER));
    EXPECT_EQ(cr.bottom, 20 - 2 * GetSystemMetrics(SM_CYBORDER));
    Point origin { 0, 0 };
    ClientToScreen(child->Handle(), origin);
    // The client corner lies one pixel inside the window's left edge, so the frame is split
    // between both sides and not all on the right.
    EXPECT_EQ(origin.x, wr.left + 1);
    // Takes the child with it, so the child needs no call of its own.
    DestroyWindow(parent->Handle());
    DrainQueue();
}

} // namespace
