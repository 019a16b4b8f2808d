// The meter of a long operation costs what its work costs: it polls and repaints when the shown
// percentage changes or a fifth of a second has passed, never once per record, and the messages it
// does not take stay in the queue in their order.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "shell/progress.h"
#include "shell/status_window.h"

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

TEST_F(ProgressCadenceTest, EscIsSeenWhenThePercentageChangesOrTimeHasPassed)
{
    struct TCase {
        int EscAt, AdvanceAt;
        std::uint32_t Advance;
        int Seen; // the step at which the poll took the Esc
    };
    // A million records: a tenth of a percent is a thousand of them.
    const TCase Cases[] = {
        { 10, -1, 0, 501 }, // the clock stands still: the first tenth of a percent
        { 10, 20, ProgressUpdateInterval, 21 }, // a fifth of a second later
        { 10, 20, ProgressUpdateInterval - 1, 501 }, // not yet
    };
    for (const TCase& Case : Cases) {
        AbortRequested = false;
        EXPECT_EQ(StepsUntilAbort(1'000'000, Case.EscAt, Case.AdvanceAt, Case.Advance), Case.Seen)
            << "Esc at " << Case.EscAt << ", clock moved by " << Case.Advance;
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
