// Start-up and shutdown: the first command posted, the settings writer on close, the hooks.
#include "tests/shell/frame_fixture.h"

#include "model/extents.h"
#include "model/session_settings.h"
#include "services/services.h"
#include "view/stroke_font.h"

#include <vector>

namespace {

// Swaps the handlers of the two board-opening commands for ones that append their number to Ran,
// so a test can tell which command the start-up step posted. The commands are posted, so a test
// pumps messages before it compares Ran. SettingsWrites counts calls of the settings writer in the
// same way. Both live at namespace scope, where handlers without captures can reach them.
std::vector<int> Ran;
int SettingsWrites = 0;

class StartupTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the handlers saved below are those in force once it has
        // finished. TearDown goes in the reverse order.
        FrameTest::SetUp();
        // Ran outlives the fixture object, so commands recorded by an earlier test would otherwise
        // be counted here.
        Ran.clear();
        SettingsWrites = 0;
        SavedOpen = GetCommandHandler(FileOpenCommand);
        SavedOpenNamed = GetCommandHandler(OpenCommandLineBoardCommand);
        SetCommandHandler(FileOpenCommand, [](TMainFrame*) { Ran.push_back(FileOpenCommand); });
        SetCommandHandler(OpenCommandLineBoardCommand, [](TMainFrame*) { Ran.push_back(OpenCommandLineBoardCommand); });
    }
    void TearDown() override
    {
        SetCommandHandler(FileOpenCommand, SavedOpen);
        SetCommandHandler(OpenCommandLineBoardCommand, SavedOpenNamed);
        ProgramArguments.clear();
        FrameTest::TearDown();
    }
    TCommandHandler SavedOpen = nullptr;
    TCommandHandler SavedOpenNamed = nullptr;
};

} // namespace

TEST_F(StartupTest, WithoutArgumentOrBoardFileOpenIsPosted)
{
    ProgramArguments.clear();
    ReadSettingsAndOpenStartBoard(MainFrame);
    Pump();
    EXPECT_EQ(Ran, (std::vector<int> { FileOpenCommand }));
}

TEST_F(StartupTest, CommandLineBoardIsOpenedAfterTheSettings)
{
    ProgramArguments = { "DEMO.PCB" };
    // Static so that the captureless lambda can reach it; the separate assignment matters when the
    // test runs twice in one process, as the initializer runs once.
    static bool ReaderRanFirst = false;
    ReaderRanFirst = false;
    SettingsReader = [](TMainFrame*) { ReaderRanFirst = Ran.empty(); };
    ReadSettingsAndOpenStartBoard(MainFrame);
    Pump();
    EXPECT_TRUE(ReaderRanFirst);
    EXPECT_EQ(Ran, (std::vector<int> { OpenCommandLineBoardCommand }));
}

TEST_F(StartupTest, ABoardReopenedBySettingsNeedsNoFileOpen)
{
    OpenBoardWindow("REOPENED.PCB");
    ProgramArguments.clear();
    ReadSettingsAndOpenStartBoard(MainFrame);
    Pump();
    EXPECT_TRUE(Ran.empty());
}

TEST_F(StartupTest, SettingsAreWrittenOnCloseOnlyWithSaveDefaults)
{
    SettingsWriter = [] { ++SettingsWrites; };
    for (bool SaveDefaults : { false, true }) {
        SCOPED_TRACE(SaveDefaults);
        // The first pass closes the frame, so the second one has to start the application anew.
        if (!MainFrame) {
            App->Done();
            App = std::make_unique<TPcbApplication>(ApplicationTitle);
            ASSERT_TRUE(App->InitInstance());
            DropStartupFileOpen();
            SettingsWriter = [] { ++SettingsWrites; };
            Pump();
        }
        SettingsWrites = 0;
        // Set after any restart, so the value in force at the exit is the one of this pass.
        SessionSettings->SaveDefaults = SaveDefaults;
        PostCommand(FileExitCommand);
        Pump();
        // Shows that the exit really ran; without it, a count of 0 in the first pass would prove
        // nothing.
        EXPECT_EQ(FrameWindowHandle, 0u);
        EXPECT_EQ(SettingsWrites, SaveDefaults ? 1 : 0);
    }
}

TEST_F(StartupTest, TheFrameFillsTheSixApplicationHooks)
{
    EXPECT_NE(ApplicationHooks.RefreshHook, nullptr);
    EXPECT_NE(ApplicationHooks.PanRefreshHook, nullptr);
    EXPECT_NE(ApplicationHooks.StatusHook, nullptr);
    EXPECT_NE(ApplicationHooks.ZoomInHook, nullptr);
    EXPECT_NE(ApplicationHooks.ZoomOutHook, nullptr);
    EXPECT_NE(ApplicationHooks.IdleHook, nullptr);
}

TEST_F(StartupTest, ZoomHooksRunTheZoomCommands)
{
    OpenBoardWindow("ZOOM.PCB");
    SetCommandHandler(541, [](TMainFrame*) { Ran.push_back(541); });
    SetCommandHandler(540, [](TMainFrame*) { Ran.push_back(540); });
    // No pump follows, so the hooks must run their commands within the call. The order 541, 540
    // also catches swapped hooks.
    CallHook(ApplicationHooks.ZoomInHook);
    CallHook(ApplicationHooks.ZoomOutHook);
    SetCommandHandler(541, nullptr);
    SetCommandHandler(540, nullptr);
    EXPECT_EQ(Ran, (std::vector<int> { 541, 540 }));
}

TEST_F(StartupTest, FileExitEndsTheMessageLoopWithCodeZero)
{
    OpenBoardWindow("EXIT.PCB");
    // Posted before the loop starts, since the loop needs it to end.
    PostCommand(FileExitCommand);
    EXPECT_EQ(App->MessageLoop(), ExitSuccess);
    EXPECT_EQ(FrameWindowHandle, 0u);
    EXPECT_EQ(OpenBoardList, nullptr);
}

// Board text is measured by the stroke fonts from the start: the spatial index, the board extents and
// the picks all see a string's drawn box, not a 10 x 10 unit stand-in.
TEST_F(StartupTest, StringsMeasureTheirStrokesFromStartUp)
{
    constexpr TCoord Mil = 10'000;
    TStringPrim S;
    S.X = 1'000'000, S.Y = 2'000'000, S.Height = 100 * Mil, S.LineWidth = 10 * Mil, S.Font = 1;
    S.Text = "LM358";
    ComputeStringExtents(&S);
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    MeasureStrokeString(S.Text, S.X, S.Y, S.Height, S.LineWidth, 0, false, 1, X1, Y1, X2, Y2);
    EXPECT_EQ(S.X1, X1);
    EXPECT_EQ(S.Y1, Y1);
    EXPECT_EQ(S.X2, X2);
    EXPECT_EQ(S.Y2, Y2);
    // Five characters of a 100 mil font span several hundred mil and about the text's height.
    EXPECT_GT(S.X2 - S.X1, 300 * Mil);
    // The lower bounds keep the equalities above from passing on two empty boxes.
    EXPECT_GT(S.Y2 - S.Y1, 80 * Mil);
}
