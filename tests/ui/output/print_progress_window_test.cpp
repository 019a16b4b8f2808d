// The "Printing" progress window under the frame: its texts and counters, and Cancel asking to stop.
#include "tests/shell/frame_fixture.h"

#include "output/print/print_progress.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "ui/output/print_progress_dialog.h"

#include <string>

namespace {

// Opens the progress window with no print job behind it, feeds it through free functions and reads
// its texts back by control id. The window handle and AbortRequested are globals that outlive a
// test, so TearDown closes the window and clears the flag before the base fixture goes.
class PrintProgressWindowTest : public FrameTest {
protected:
    void TearDown() override
    {
        ClosePrintProgress();
        AbortRequested = false;
        FrameTest::TearDown();
    }
    void ClickCancel()
    {
        HWindow Button = GetDlgItem(PrintProgressWindow, 2);
        SimulateMouse(Button, WM_LBUTTONDOWN, 4, 4);
        SimulateMouse(Button, WM_LBUTTONUP, 4, 4);
        Pump();
    }
    std::string Text(int Id) { return GetDlgItemText(PrintProgressWindow, Id); }
};

TEST_F(PrintProgressWindowTest, ShowsPageItemAndCountsAndCloses)
{
    OpenPrintProgress();
    ASSERT_NE(PrintProgressWindow, 0u);
    EXPECT_TRUE(IsWindowVisible(PrintProgressWindow));
    EXPECT_EQ(GetWindowText(PrintProgressWindow), "Printing");
    EXPECT_EQ(Text(101), "");
    EXPECT_EQ(Text(203), "0");
    ShowPrintPage("2 of 6");
    ShowPrintItem("Bottom Layer");
    // The last multiple of ten up to 105 is 100, so five pads stay undisplayed until
    // RefreshPrintCounters. The single via counted below shows at once as 1.
    for (int I = 0; I < 105; ++I)
        CountPrintedPad();
    CountPrintedVia();
    EXPECT_EQ(Text(101), "2 of 6");
    EXPECT_EQ(Text(102), "Bottom Layer");
    EXPECT_EQ(Text(203), "100"); // the display waits for the next tenth
    EXPECT_EQ(Text(206), "1");
    RefreshPrintCounters();
    EXPECT_EQ(Text(203), "105");
    ResetPrintCounters();
    EXPECT_EQ(Text(203), "0");
    // Kept because closing zeroes the global, while IsWindow needs the old handle.
    const HWindow Was = PrintProgressWindow;
    ClosePrintProgress();
    EXPECT_EQ(PrintProgressWindow, 0u);
    EXPECT_FALSE(IsWindow(Was));
}

TEST_F(PrintProgressWindowTest, CancelAsksAndOnlyYesRequestsTheAbort)
{
    int Answer = IDNO;
    // Answer is captured by reference, so setting it to IDYES further down changes the reply
    // without installing a new responder.
    SetMessageBoxResponder([&Answer](MessageBoxKind, const std::string&, const std::string&) { return Answer; });
    ClearRecordedMessageBoxes();
    OpenPrintProgress();
    ASSERT_NE(PrintProgressWindow, 0u);
    ClickCancel();
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].Text, "Confirm Abort Process");
    EXPECT_FALSE(AbortRequested);
    // A counter that still moves after No shows that the window goes on working.
    CountPrintedTrack();
    EXPECT_EQ(Text(205), "1");
    Answer = IDYES;
    ClickCancel();
    EXPECT_TRUE(AbortRequested);
    EXPECT_TRUE(IsWindow(PrintProgressWindow)); // the job closes it when it stops
}

} // namespace
