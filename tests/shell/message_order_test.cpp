// The queue as commands see it: posted commands run after the current one, nested loops and peek
// filters keep the order of what they leave behind.
#include "tests/shell/frame_fixture.h"

#include <vector>

namespace {

std::vector<int> Ran;

void Record(int Command)
{
    Ran.push_back(Command);
}

} // namespace

class MessageOrderTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Ran.clear();
        OpenBoardWindow("ORDER.PCB");
    }
    void TearDown() override
    {
        for (int Command : { 141, 142, 143, 145, 150 })
            SetCommandHandler(Command, nullptr);
        FrameTest::TearDown();
    }
};

TEST_F(MessageOrderTest, PostedCommandRunsAfterTheCurrentOneEnds)
{
    SetCommandHandler(141, [](TMainFrame* Frame) {
        Record(141);
        PostMessage(Frame->Handle(), WM_COMMAND, 142);
        Record(-141);
    });
    SetCommandHandler(142, [](TMainFrame*) { Record(142); });
    PostCommand(141);
    Pump();
    EXPECT_EQ(Ran, (std::vector<int> { 141, -141, 142 }));
}

TEST_F(MessageOrderTest, NestedLoopRunsLaterCommandsInTheirOrder)
{
    // 141 pumps the queue itself, as a pick loop or PollAbort does; 142 and 143 run inside it, in order.
    SetCommandHandler(141, [](TMainFrame*) {
        Record(141);
        Message Msg;
        while (PeekMessage(Msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(Msg);
        Record(-141);
    });
    SetCommandHandler(142, [](TMainFrame*) { Record(142); });
    SetCommandHandler(143, [](TMainFrame*) { Record(143); });
    PostCommand(141);
    PostCommand(142);
    PostCommand(143);
    Pump();
    EXPECT_EQ(Ran, (std::vector<int> { 141, 142, 143, -141 }));
}

TEST_F(MessageOrderTest, PeekFilterTakesOnlyItsMessagesAndLeavesTheRestInOrder)
{
    // 141 takes only the key messages out of the queue; the commands behind them keep their order.
    static std::vector<WParam> Keys;
    Keys.clear();
    SetCommandHandler(141, [](TMainFrame* Frame) {
        Record(141);
        Message Msg;
        while (PeekMessage(Msg, Frame->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
            Keys.push_back(Msg.wparam);
    });
    SetCommandHandler(142, [](TMainFrame*) { Record(142); });
    SetCommandHandler(143, [](TMainFrame*) { Record(143); });
    PostCommand(141);
    PostCommand(142);
    PostMessage(FrameWindowHandle, WM_KEYDOWN, 'A');
    PostCommand(143);
    PostMessage(FrameWindowHandle, WM_KEYDOWN, 'B');
    Pump();
    EXPECT_EQ(Keys, (std::vector<WParam> { 'A', 'B' }));
    EXPECT_EQ(Ran, (std::vector<int> { 141, 142, 143 }));
}

TEST_F(MessageOrderTest, LookingWithoutRemovingLeavesTheMessageFirst)
{
    SetCommandHandler(141, [](TMainFrame*) {
        Message First;
        ASSERT_TRUE(PeekMessage(First, 0, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
        Record(static_cast<int>(LoWord(First.wparam)));
    });
    SetCommandHandler(142, [](TMainFrame*) { Record(142); });
    PostCommand(141);
    PostCommand(142);
    Pump();
    EXPECT_EQ(Ran, (std::vector<int> { 142, 142 }));
}
