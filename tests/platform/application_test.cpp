// The application object: the main loop runs until the main window goes,
// hands messages to the hooks first, and survives a failing handler.
#include "platform/accelerators.h"
#include "platform/application.h"

#include "platform/input.h"
#include "platform/mdi.h"
#include "tests/platform/recording_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// Three of the tests queue messages or simulated keys before entering MessageLoop; a handler on
// the recording window notes what arrives and ends the loop, by closing the window or posting a
// quit. The fourth passes built messages to ProcessAppMsg without the loop. InitInstance has to
// come first, because the window whose handle and handler the tests use is made by InitMainWindow.
// The error and accelerator hooks outlive a test, so the test that sets one clears or reinstalls
// it at its end.
std::vector<std::string> reported;
// Counted by a hook lambda that captures nothing, hence file scope; the value lasts between tests
// and is reset before use.
int acceleratorCalls = 0;

class TestApp : public Application {
public:
    TestApp()
        : Application("Test")
    {
    }
    void InitMainWindow() override
    {
        window = new RecordingWindow;
        MainWindow = window;
    }
    RecordingWindow* window = nullptr;
};

TEST(ApplicationTest, LoopRunsPostedWorkAndEndsWhenTheMainWindowCloses)
{
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // Taken now because the window is gone after the loop, and IsWindow still needs the handle.
    HWindow h = app.window->Handle();
    std::vector<int> order;
    app.window->onMessage = [&](Message& m) {
        if (m.id == WM_USER + 1) {
            order.push_back(1);
            PostMessage(h, WM_USER + 2);
            // Queued behind WM_USER + 2, so that message is still delivered before the window
            // closes, giving the order 1, 2.
            PostMessage(h, WM_CLOSE);
            return true;
        }
        if (m.id == WM_USER + 2) {
            order.push_back(2);
            return true;
        }
        // False leaves the message to the window's normal handling, which WM_CLOSE needs to end
        // the loop.
        return false;
    };
    PostMessage(h, WM_USER + 1);
    EXPECT_EQ(app.MessageLoop(), 0);
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(app.MainWindow, nullptr);
    app.Done();
}

TEST(ApplicationTest, FailingHandlerIsReportedAndTheLoopGoesOn)
{
    SetUnexpectedErrorHook([](const std::string& what) { reported.push_back(what); });
    reported.clear();
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    HWindow h = app.window->Handle();
    double result = 0;
    app.window->onMessage = [&](Message& m) {
        if (m.id == WM_USER + 1)
            throw std::runtime_error("handler failed");
        if (m.id == WM_USER + 2) {
            // A division by zero gives infinity; it never traps.
            volatile double zero = 0;
            // The volatile divisor keeps the compiler from folding the division, so it runs inside
            // the handler.
            result = 1.0 / zero;
            PostQuitMessage(3);
            return true;
        }
        return false;
    };
    PostMessage(h, WM_USER + 1);
    PostMessage(h, WM_USER + 2);
    EXPECT_EQ(app.MessageLoop(), 3);
    EXPECT_EQ(reported, (std::vector<std::string> { "handler failed" }));
    EXPECT_TRUE(std::isinf(result));
    // The loop ended by a quit with code 3, not by closing, so the window is destroyed only here.
    app.Done();
    EXPECT_FALSE(IsWindow(h));
    SetUnexpectedErrorHook(nullptr);
}

TEST(ApplicationTest, AcceleratorsSeeKeysFirstAndTranslationMakesCharacters)
{
    SetTranslateAcceleratorHook([](HWindow, HAccel table, Message& msg) {
        if (msg.id == WM_KEYDOWN && msg.wparam == VK_F2) {
            ++acceleratorCalls;
            PostMessage(msg.window, WM_COMMAND, 77);
            return true;
        }
        return false;
    });
    acceleratorCalls = 0;
    TestApp app;
    ASSERT_TRUE(app.InitInstance());
    // The hook above ignores its table argument, so 1 need not name a loaded table.
    app.Accelerators = 1;
    HWindow h = app.window->Handle();
    std::vector<std::uint32_t> got;
    app.window->onMessage = [&](Message& m) {
        if (m.id == WM_KEYDOWN || m.id == WM_CHAR || m.id == WM_COMMAND)
            got.push_back(m.id == WM_COMMAND ? 77u : m.id);
        if (m.id == WM_COMMAND)
            PostQuitMessage(0);
        return false;
    };
    SimulateKey(h, 'Q', true);
    SimulateKey(h, 'Q', false);
    SimulateKey(h, VK_F2, true);
    SimulateKey(h, VK_F2, false);
    EXPECT_EQ(app.MessageLoop(), 0);
    EXPECT_EQ(acceleratorCalls, 1);
    // Q passes the hook and yields a key-down and a character. F2's key-down is swallowed by the
    // hook, so only its posted command, 77, shows up.
    EXPECT_EQ(got, (std::vector<std::uint32_t> { WM_KEYDOWN, WM_CHAR, 77u }));
    app.Done();
    // The accelerators' own hook comes back for the tests that follow.
    InstallAcceleratorHook();
    // Messages left over when the loop quit must not reach the next test.
    DrainQueue();
}

TEST(ApplicationTest, MdiSystemKeysCloseAndCycleChildren)
{
    class FrameApp : public Application {
    public:
        FrameApp()
            : Application("Frame")
        {
        }
        void InitMainWindow() override { MainWindow = frame = new FrameWindow("Frame", 0); }
        FrameWindow* frame = nullptr;
    } app;
    ASSERT_TRUE(app.InitInstance());
    auto* a = new MdiChild(app.frame->ClientWindow(), "A");
    auto* b = new MdiChild(app.frame->ClientWindow(), "B");
    ASSERT_TRUE(a->Create());
    ASSERT_TRUE(b->Create());
    HWindow ah = a->Handle(), bh = b->Handle();
    HWindow client = app.frame->ClientWindow()->Handle();
    DrainQueue();
    // The child created last is the active one, so the close below should hit B and hand
    // activation back to A.
    ASSERT_EQ(MdiGetActive(client), bh);
    Message key { bh, WM_KEYDOWN, VK_F4, 0, 0 };
    // The built message holds only F4; Control has to be down in the simulated key state when
    // ProcessAppMsg runs.
    SimulateKey(bh, VK_CONTROL, true);
    EXPECT_TRUE(app.ProcessAppMsg(key));
    SimulateKey(bh, VK_CONTROL, false);
    DrainQueue();
    EXPECT_FALSE(IsWindow(bh));
    EXPECT_EQ(MdiGetActive(client), ah);
    Message plain { ah, WM_KEYDOWN, VK_F4, 0, 0 };
    // Without Control, F4 is not consumed and stays available for ordinary dispatch.
    EXPECT_FALSE(app.ProcessAppMsg(plain));
    app.Done();
    DrainQueue();
}

} // namespace
