// The message queue: order, filters, nesting, send, paint and timers.
#include "platform/messages.h"

#include "platform/input.h"
#include "tests/platform/recording_window.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

// Checks the order in which the queue hands out posted messages, paints, timers and the quit
// message, and when sending and waiting return. The QueueTest cases start from a drained queue and
// a fresh recording window, whose seen list and onMessage hook show what reached it and when.
// Posted messages come out through PeekMessage or GetMessage and reach the window by
// DispatchMessage, while SendMessage calls straight into it. The last two tests make their own
// windows: one deletes a parent object directly, the other lets toolkit timers act during a wait.
constexpr std::uint32_t kA = WM_USER + 1;
constexpr std::uint32_t kB = WM_USER + 2;
constexpr std::uint32_t kC = WM_USER + 3;

class QueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The queue outlives a single test, so leftovers of an earlier one are dispatched before
        // the new window exists.
        DrainQueue();
        w = new RecordingWindow;
        ASSERT_TRUE(w->Create());
        h = w->Handle();
        // What Create caused is dispatched and then forgotten, so a test counts only its own
        // messages and paints.
        DrainQueue();
        w->seen.clear();
        w->paints = 0;
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves. The check goes through the handle, since w may
        // point to a deleted object by then.
        if (IsWindow(h))
            DestroyWindow(h);
        DrainQueue();
    }
    RecordingWindow* w = nullptr;
    HWindow h = 0;
};

TEST_F(QueueTest, PeekFiltersByIdRangeAndWindowAndCanLeaveTheMessage)
{
    auto* other = new RecordingWindow;
    ASSERT_TRUE(other->Create());
    DrainQueue();
    PostMessage(h, kA, 1);
    PostMessage(other->Handle(), kB, 2);
    PostMessage(h, kC, 3);

    Message m;
    // Equal bounds select a single id, so the search passes over the two messages ahead of kC.
    ASSERT_TRUE(PeekMessage(m, 0, kC, kC, PM_NOREMOVE));
    EXPECT_EQ(m.id, kC);
    // Two zero bounds mean no id filter, which leaves the window as the only condition.
    ASSERT_TRUE(PeekMessage(m, other->Handle(), 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.id, kB);
    EXPECT_FALSE(PeekMessage(m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    // Taking the middle one out leaves the others in their order.
    ASSERT_TRUE(PeekMessage(m, 0, kB, kB, PM_REMOVE));
    EXPECT_EQ(m.wparam, 2u);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.id, kA);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.id, kC);
    EXPECT_FALSE(PeekMessage(m, 0, WM_USER, WM_USER + 100, PM_REMOVE));
    DestroyWindow(other->Handle());
}

TEST_F(QueueTest, PostedMessageRunsAfterTheCurrentHandlerAndSendRunsAtOnce)
{
    std::vector<std::string> order;
    // The kA handler posts kB before it sends kC, yet kC runs first, nested in this call, and
    // answers 5 * 2 = 10. kB waits until DrainQueue takes the next message.
    w->onMessage = [&](Message& m) {
        if (m.id == kA) {
            PostMessage(h, kB);
            order.push_back("A begins");
            m.result = 0;
            LResult r = SendMessage(h, kC, 5);
            order.push_back("C answered " + std::to_string(r));
            order.push_back("A ends");
            return true;
        }
        if (m.id == kB) {
            order.push_back("B");
            return true;
        }
        if (m.id == kC) {
            order.push_back("C");
            m.result = static_cast<LResult>(m.wparam * 2);
            return true;
        }
        return false;
    };
    PostMessage(h, kA);
    DrainQueue();
    std::vector<std::string> expected { "A begins", "C", "C answered 10", "A ends", "B" };
    EXPECT_EQ(order, expected);
}

TEST_F(QueueTest, NestedLoopKeepsOrderAndLeavesTheRestForTheOuterLoop)
{
    std::vector<std::uint32_t> handled;
    w->onMessage = [&](Message& m) {
        // System messages go on to the default handling; swallowing them here would leave paints
        // unanswered.
        if (m.id < WM_USER)
            return false;
        handled.push_back(m.id);
        if (m.id == kA) {
            // A nested pump, as a modal loop runs one: it takes only kB messages.
            Message inner;
            // With C1, B1, C2, B2 waiting, the filter takes B1 and B2 out from between the others.
            // C1 and C2 stay in order for DrainQueue.
            while (PeekMessage(inner, 0, kB, kB, PM_REMOVE))
                DispatchMessage(inner);
        }
        return true;
    };
    PostMessage(h, kA);
    PostMessage(h, kC, 1);
    PostMessage(h, kB, 1);
    PostMessage(h, kC, 2);
    PostMessage(h, kB, 2);
    DrainQueue();
    std::vector<std::uint32_t> expected { kA, kB, kB, kC, kC };
    EXPECT_EQ(handled, expected);
    std::vector<WParam> cOrder;
    for (auto& m : w->seen)
        if (m.id == kC)
            cOrder.push_back(m.wparam);
    EXPECT_EQ(cOrder, (std::vector<WParam> { 1, 2 }));
}

TEST_F(QueueTest, PaintComesOnlyAfterPostedMessages)
{
    // Asked for before the two posts, the paint must still come after both.
    InvalidateRect(h, nullptr, false);
    PostMessage(h, kA);
    PostMessage(h, kB);
    Message m;
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.id, kA);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.id, kB);
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.id, static_cast<std::uint32_t>(WM_PAINT));
    // A paint stays until the window is painted.
    ASSERT_TRUE(PeekMessage(m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.id, static_cast<std::uint32_t>(WM_PAINT));
    // PM_REMOVE did not take the paint away twice above; dispatching it does, because the window
    // then paints.
    DispatchMessage(m);
    EXPECT_EQ(w->paints, 1);
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(QueueTest, PaintHandlerThatNeverPaintsIsNotAskedAgainForever)
{
    // The handler never calls BeginPaint, so the area stays invalid. DrainQueue stops after 10000
    // rounds at the latest, and the peek below would then still find a paint the queue kept
    // offering.
    w->Bind(WM_PAINT, [](Message&) {});
    InvalidateRect(h, nullptr, true);
    DrainQueue();
    Message m;
    EXPECT_FALSE(PeekMessage(m, 0, 0, 0, PM_NOREMOVE));
}

TEST_F(QueueTest, UpdateWindowPaintsAtOnceOnlyTheInvalidArea)
{
    Rect r { 5, 6, 25, 16 };
    InvalidateRect(h, &r, false);
    UpdateWindow(h);
    EXPECT_EQ(w->paints, 1);
    EXPECT_EQ(w->lastPaint, r);
    UpdateWindow(h);
    EXPECT_EQ(w->paints, 1);
}

TEST_F(QueueTest, TimersArriveWithTheirIdAndStopWhenKilled)
{
    ASSERT_EQ(SetTimer(h, 7, 20), 7u);
    Message m;
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(GetMessage(m, h, WM_TIMER, WM_TIMER));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(m.wparam, 7u);
    // The interval is 20 ms; the bound of 15 leaves room for timer tolerance.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 15);
    EXPECT_TRUE(KillTimer(h, 7));
    EXPECT_FALSE(KillTimer(h, 7));
    // Waits three intervals of 20 ms, long enough for a surviving timer to show itself.
    EXPECT_FALSE(WaitMessage(60));
    EXPECT_FALSE(PeekMessage(m, 0, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(QueueTest, TimerComesAfterPostedMessagesAndPaint)
{
    SetTimer(h, 1, 0);
    InvalidateRect(h, nullptr, false);
    PostMessage(h, kA);
    Message m;
    std::vector<std::uint32_t> ids;
    // Three rounds only, as a timer keeps coming until it is killed. Without the dispatch the
    // paint would stay and take the timer's place in the third round.
    for (int i = 0; i < 3 && PeekMessage(m, 0, 0, 0, PM_REMOVE); ++i) {
        ids.push_back(m.id);
        DispatchMessage(m);
    }
    KillTimer(h, 1);
    EXPECT_EQ(ids, (std::vector<std::uint32_t> { kA, WM_PAINT, WM_TIMER }));
}

TEST_F(QueueTest, GetMessageWaitsWithoutSpinning)
{
    SetTimer(h, 3, 300);
    // std::clock counts processor time and steady_clock elapsed time. For a wait of 0.3 s the
    // processor may be busy for less than 0.1 s, which a polling loop would exceed.
    std::clock_t cpu = std::clock();
    auto start = std::chrono::steady_clock::now();
    Message m;
    ASSERT_TRUE(GetMessage(m, h, WM_TIMER, WM_TIMER));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double used = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    KillTimer(h, 3);
    EXPECT_GE(wall, 0.25);
    EXPECT_LT(used, wall / 3);
}

TEST_F(QueueTest, WaitMessageAnswersAPostedMessageAndTimesOutOtherwise)
{
    EXPECT_FALSE(WaitMessage(30));
    // Posted before the wait begins, so a wait that noticed only new arrivals would fail.
    PostMessage(h, kA);
    EXPECT_TRUE(WaitMessage(1000));
}

TEST_F(QueueTest, QuitEndsGetMessageAfterWhatWasPostedBefore)
{
    PostMessage(h, kA);
    PostQuitMessage(4);
    Message m;
    ASSERT_TRUE(GetMessage(m));
    EXPECT_EQ(m.id, kA);
    EXPECT_FALSE(GetMessage(m));
    EXPECT_EQ(m.wparam, 4u);
}

TEST_F(QueueTest, MessagesOfADestroyedWindowAreDropped)
{
    PostMessage(h, kA);
    // Leaves two things pending, a posted message and a timer, and neither may come out after the
    // window has gone.
    SetTimer(h, 2, 0);
    DestroyWindow(h);
    Message m;
    EXPECT_FALSE(PeekMessage(m, h, 0, 0, PM_NOREMOVE));
    while (PeekMessage(m, 0, 0, 0, PM_REMOVE))
        EXPECT_NE(m.window, h) << m.id;
    EXPECT_FALSE(PostMessage(h, kA));
    EXPECT_EQ(SendMessage(h, kA), 0);
    // Waiting for a window that is gone ends at once.
    EXPECT_FALSE(GetMessage(m, h));
    // GetMessage answers false for a quit as well; the WM_NULL id tells the two cases apart.
    EXPECT_EQ(m.id, static_cast<std::uint32_t>(WM_NULL));
}

TEST_F(QueueTest, WindowDestroyedInItsOwnHandlerIsDeletedAfterTheHandler)
{
    bool afterDestroy = false;
    w->onMessage = [&](Message& m) {
        if (m.id != kA)
            return false;
        // WM_DESTROY reaches WindowProc before this call returns, so it is the last entry of seen.
        // The running function object is itself a member of the window, so deletion has to wait
        // until the handler is left.
        DestroyWindow(h);
        // The object is still whole here.
        afterDestroy = w->seen.back().id == WM_DESTROY;
        return true;
    };
    SendMessage(h, kA);
    EXPECT_TRUE(afterDestroy);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(WindowFromHandle(h), nullptr);
}

} // namespace

namespace {

TEST(DestroyTest, DeletingACreatedWindowTakesItsWindowAndChildrenWithoutCallingIntoIt)
{
    struct Owner : RecordingWindow {
        ~Owner() override { gone = true; }
        bool gone = false;
    };
    auto* parent = new Owner;
    ASSERT_TRUE(parent->Create());
    int destroyed = 0;
    // Must stay uncounted: by the time the base destructor takes the window down, the derived
    // parts of the parent no longer exist. The child is still a whole object and does get its
    // WM_DESTROY.
    parent->Bind(WM_DESTROY, [&destroyed](Message&) { ++destroyed; });
    auto* child = new RecordingWindow(parent, WS_CHILD | WS_VISIBLE);
    ASSERT_TRUE(child->Create());
    int childDestroyed = 0;
    HWindow ph = parent->Handle(), ch = child->Handle();
    // Starts at a value neither outcome gives: 1 would mean the parent's handler ran, 0 that the
    // message reached nothing.
    int answered = -1;
    child->Bind(WM_DESTROY, [&childDestroyed, &answered, ph](Message&) {
        ++childDestroyed;
        // The parent is half gone: a message to it reaches nothing.
        answered = static_cast<int>(SendMessage(ph, WM_USER + 5));
    });
    parent->Bind(WM_USER + 5, [](Message& m) { m.result = 1; });
    delete parent;
    EXPECT_FALSE(IsWindow(ph));
    EXPECT_FALSE(IsWindow(ch));
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(childDestroyed, 1);
    EXPECT_EQ(answered, 0);
    DrainQueue();
}

} // namespace

namespace {

TEST(WakeTest, WaitingWakesForInputThatArrivesMeanwhile)
{
    auto* w = new RecordingWindow;
    ASSERT_TRUE(w->Create());
    HWindow h = w->Handle();
    DrainQueue();
    // The click arrives from the toolkit while the queue waits.
    QTimer::singleShot(50, [h]() { SimulateMouse(h, WM_LBUTTONDOWN, 7, 8); });
    auto start = std::chrono::steady_clock::now();
    // The wait has to run the toolkit's events, or the 50 ms timer would never fire. Ending below
    // 1500 ms tells a wake-up from the 2000 ms limit running out.
    EXPECT_TRUE(WaitMessage(2000));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 1500);
    Message m;
    ASSERT_TRUE(PeekMessage(m, h, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(m.lparam, MakeLParam(7, 8));
    // The same for GetMessage, woken by a posted message instead of input.
    QTimer::singleShot(30, [h]() { PostMessage(h, WM_USER + 9); });
    ASSERT_TRUE(GetMessage(m, h, WM_USER + 9, WM_USER + 9));
    SimulateMouse(h, WM_LBUTTONUP, 7, 8);
    DestroyWindow(h);
    DrainQueue();
}

} // namespace
