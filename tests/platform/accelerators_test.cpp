// The accelerator table: keys and characters become commands, and only in the main loop's translation.
#include <gtest/gtest.h>

#include "platform/accelerators.h"
#include "platform/application.h"
#include "platform/input.h"
#include "platform/window.h"
#include "tests/platform/ui_test_helpers.h"

#include <vector>

namespace {

// A window that logs command ids is the probe for the fixture's tests: a key or character goes
// through the translation, the resulting WM_COMMAND is dispatched, and its id lands in the log.
// The fixture creates the window and loads the table before each test and releases both
// afterwards. One test hands built messages straight to TranslateAccelerator, the other runs
// simulated keys through the application's message step.
class CommandWindow : public Window {
public:
    CommandWindow()
        : Window(nullptr, "keys")
    {
        Attr.Style = WS_OVERLAPPEDWINDOW;
    }
    void WindowProc(Message& msg) override
    {
        // The id is the low word of wparam; by the Windows convention the high word tells where
        // the command came from, so it is cut off.
        if (msg.id == WM_COMMAND)
            commands.push_back(LoWord(msg.wparam));
        Window::WindowProc(msg);
    }
    std::vector<int> commands;
};

class AcceleratorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = new CommandWindow();
        ASSERT_TRUE(window->Create());
        table = LoadAcceleratorTable("HotKeys1");
        ASSERT_NE(table, 0u);
    }
    void TearDown() override
    {
        DestroyAcceleratorTable(table);
        DestroyWindow(window->Handle());
        PumpMessages();
    }
    // The command the message translates to, or 0.
    int Translate(std::uint32_t id, int code, std::vector<int> held = {})
    {
        // The message carries no modifier state, so the modifiers are pressed beforehand:
        // VK_INSERT gives 29 with VK_CONTROL down, 39 with VK_SHIFT and 0 with neither.
        for (int vk : held)
            SimulateKey(window->Handle(), vk, true);
        window->commands.clear();
        Message msg { window->Handle(), id, static_cast<WParam>(code), 0 };
        bool matched = TranslateAccelerator(window->Handle(), table, msg);
        for (int vk : held)
            SimulateKey(window->Handle(), vk, false);
        // Pumping before the log is read lets a command that was queued rather than sent count
        // too.
        PumpMessages();
        EXPECT_EQ(matched, !window->commands.empty());
        return window->commands.empty() ? 0 : window->commands.front();
    }
    CommandWindow* window = nullptr;
    HAccel table = 0;
};

} // namespace

TEST(Accelerators, MissingTableGivesNoHandle)
{
    EXPECT_EQ(LoadAcceleratorTable("NoSuchTable"), 0u);
}

TEST_F(AcceleratorFixture, CharactersAndKeysWithTheirModifiers)
{
    struct Case {
        std::uint32_t Id;
        int Code;
        std::vector<int> Held;
        int Command;
    };
    // The held set must match exactly: VK_DOWN gives 101 alone, 100 with Shift, but 0 with Shift
    // and Control together.
    const Case cases[] = {
        { WM_CHAR, 21, {}, 99 }, // Ctrl+U
        { WM_CHAR, 13, {}, 181 }, // Enter and Ctrl+M
        { WM_CHAR, 8, {}, 139 }, // Backspace and Ctrl+H
        { WM_CHAR, 'a', {}, 284 },
        { WM_CHAR, 'A', {}, 284 },
        { WM_CHAR, 'q', {}, 517 },
        { WM_CHAR, 'b', {}, 0 },
        { WM_KEYDOWN, VK_F1, {}, 124 },
        { WM_KEYDOWN, VK_INSERT, { VK_CONTROL }, 29 },
        { WM_KEYDOWN, VK_INSERT, { VK_SHIFT }, 39 },
        { WM_KEYDOWN, VK_INSERT, {}, 0 },
        { WM_SYSKEYDOWN, VK_BACK, { VK_MENU }, 99 },
        { WM_KEYDOWN, VK_DOWN, {}, 101 },
        { WM_KEYDOWN, VK_DOWN, { VK_SHIFT }, 100 },
        { WM_KEYDOWN, VK_DOWN, { VK_SHIFT, VK_CONTROL }, 0 },
        { WM_KEYDOWN, VK_F4, { VK_SHIFT }, 24337 },
        { WM_KEYUP, VK_F1, {}, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.Id, c.Code, c.Held), c.Command) << c.Id << " " << c.Code;
}

TEST_F(AcceleratorFixture, OnlyTheMainLoopTranslates)
{
    // A pump that dispatches keys itself (the pick loop) sees them as keys.
    SimulateKey(window->Handle(), VK_F1, true);
    SimulateKey(window->Handle(), VK_F1, false);
    PumpMessages();
    EXPECT_TRUE(window->commands.empty());

    Application app("accelerator test");
    app.MainWindow = window;
    app.Accelerators = table;
    // F1 by its key, Enter by the character 13 that the loop makes of it.
    for (int vk : { VK_F1, VK_RETURN }) {
        SimulateKey(window->Handle(), vk, true);
        SimulateKey(window->Handle(), vk, false);
    }
    Message msg;
    while (PeekMessage(msg, 0, 0, 0, PM_REMOVE))
        if (!app.ProcessAppMsg(msg)) {
            // A message that ProcessAppMsg consumed must not get here. Enter's key-down is not
            // consumed, so it is turned into character 13, which a later pass matches as 181.
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    // The fixture destroys the window in TearDown; app only borrows it and lets go before leaving
    // scope.
    app.MainWindow = nullptr;
    EXPECT_EQ(window->commands, (std::vector<int> { 124, 181 }));
}
