// The meter of a long operation costs what its work costs: it polls for abort once a tenth of a
// second has passed, never once per record, shows each new tenth of a percent, and the messages the
// poll does not take stay in the queue in their order.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "shell/status_window.h"
#include "uikit/progress.h"

namespace {

std::uint32_t Now = 0;

class ProgressCadenceTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Board = OpenBoardWindow("cadence.pcb")->Handle();
        Now = 1000;
        SetProgressClock([] { return Now; });
        SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDYES; });
    }
    void TearDown() override
    {
        SetProgressClock(nullptr);
        AbortRequested = false;
        FrameTest::TearDown();
    }
    // Steps until the abort is seen; Esc is pressed before step EscAt and the clock moves on by
    // Advance before step AdvanceAt.
    int StepsUntilAbort(int Total, int EscAt, int AdvanceAt, std::uint32_t Advance)
    {
        BeginProgress("Design Rule Check", false);
        SetProgressTotal(Total);
        int Steps = 0;
        for (; Steps < Total && !AbortRequested; ++Steps) {
            if (Steps == EscAt)
                TInputScript::Key(Board, VK_ESCAPE);
            if (Steps == AdvanceAt)
                Now += Advance;
            StepProgress();
        }
        EndProgress();
        return Steps;
    }
    HWindow Board = 0;
};

TEST_F(ProgressCadenceTest, EscIsSeenOnlyOnceTheIntervalHasPassed)
{
    struct TCase {
        int AdvanceAt;
        std::uint32_t Advance;
        int Seen; // the step at which the poll took the Esc; the whole run when none did
    };
    const TCase Cases[] = {
        { 20, ProgressPollInterval, 21 }, { 20, ProgressPollInterval - 1, 100'000 },
        { -1, 0, 100'000 }, // the clock stands still: a hundred thousand steps, and no poll
    };
    for (const TCase& Case : Cases) {
        AbortRequested = false;
        EXPECT_EQ(StepsUntilAbort(100'000, 10, Case.AdvanceAt, Case.Advance), Case.Seen)
            << "clock moved by " << Case.Advance;
        // An Esc no poll took is left for the next case to press again.
        Message Key;
        while (PeekMessage(Key, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) { }
    }
}

TEST_F(ProgressCadenceTest, ThePaneShowsEachNewTenthAndCommandsWaitInTheirOrder)
{
    PostCommand(112);
    PostMessage(Board, WM_COMMAND, 7);
    BeginProgress("Generating Netlist", false);
    SetProgressTotal(20'000);
    std::string Pane;
    int Changes = 0;
    for (int Step = 0; Step < 20'000; ++Step) {
        Now += 1; // twenty seconds in all: two hundred polls
        StepProgress();
        std::string Shown = GetDlgItemText(StatusWindowHandle, StatusProgressPane);
        Changes += Shown != Pane;
        Pane = Shown;
    }
    EndProgress();
    EXPECT_EQ(Pane, "100.0%");
    EXPECT_EQ(Changes, 1000);
    // Neither message ran inside the polls, and they wait where they were.
    EXPECT_TRUE(IsWindow(FrameWindowHandle));
    Message First, Second;
    ASSERT_TRUE(PeekMessage(First, 0, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(Second, 0, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(First.window, FrameWindowHandle);
    EXPECT_EQ(First.wparam, 112u);
    EXPECT_EQ(Second.window, Board);
}

} // namespace
