// Tests of the open boards list: boards open at exit come back in their windows and views, in the
// list's order; untitled boards and vanished files are passed over.
#include "frame_fixture.h"

#include "files/file_services.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "services/file_helpers.h"
#include "shell/open_boards_list.h"
#include "shell/settings_codec.h"
#include "shell/settings_file.h"
#include "tests/support/scoped_temp_dir.h"

#include <fstream>
#include <sstream>

namespace {

// Boards are saved to disk, shown in windows with chosen rectangles and views, closed, and brought
// back either by reading settings text or by a full restart of the application. Rectangles are
// measured before closing and compared afterwards, relative to the MDI client. The view and title
// getters work on CurrentBoard, so the tests point it at a board before asking about it. The last
// test needs no frame and checks only how a stored rectangle is fitted into a client area.
constexpr TCoord Mil = 10'000;

class OpenBoardsTest : public FrameTest {
protected:
    // The board readers take names of at most 79 characters; the fixture's home is longer.
    void SetUp() override
    {
        FrameTest::SetUp();
        ShortDir = std::make_unique<ScopedTempDir>("ob");
        Short = ShortDir->Path();
    }
    // The frame goes down first, so the directory holding the board files outlives the windows
    // that show them.
    void TearDown() override
    {
        FrameTest::TearDown();
        ShortDir.reset();
    }
    std::unique_ptr<ScopedTempDir> ShortDir;
    std::filesystem::path Short;

    // A saved board with one track, shown in a window of its own.
    TBoardWindow* SavedBoard(const std::string& Name, int X, int Y, int W, int H)
    {
        std::string Path = (Short / Name).string();
        TBoardWindow* Window = OpenBoardWindow(Path, X, Y, W, H);
        TTrack T;
        T.X1 = 100 * Mil;
        T.Y1 = 100 * Mil;
        T.X2 = 900 * Mil;
        T.Y2 = 700 * Mil;
        T.Width = 10 * Mil;
        InsertTrack(NewTrack(T));
        EXPECT_TRUE(SaveBoardFile(Path, bsf_Binary));
        SetBoardTitle(Path);
        return Window;
    }
    // Both window rectangles are in screen coordinates, so subtracting the client's origin from
    // both corners keeps the size. A window at 110, 220 with the client at 100, 200 gives 10, 20.
    static Rect OuterInClient(TBoardWindow* Window)
    {
        Rect R {}, C {};
        GetWindowRect(Window->Handle(), R);
        GetWindowRect(MdiClientHandle, C);
        return Rect { R.left - C.left, R.top - C.top, R.right - C.left, R.bottom - C.top };
    }
    // The loop ends only when the list is empty, so destroying a window must take its board off
    // the list. CurrentBoard is set first because GetBoardWindow answers for the current board.
    void CloseAll()
    {
        while (OpenBoardList) {
            CurrentBoard = OpenBoardList->Board;
            DestroyWindow(static_cast<HWindow>(GetBoardWindow()));
            Pump();
        }
    }
};

TEST_F(OpenBoardsTest, BoardsReopenInTheirWindowsViewsAndOrder)
{
    TBoardWindow* A = SavedBoard("A.PCB", 10, 20, 300, 200);
    // This view goes to the board just opened, so it has to be set before B's window becomes the
    // current one.
    SetBoardViewArea(150 * Mil, 120 * Mil, 450 * Mil, 320 * Mil);
    Rect RectA = OuterInClient(A);
    TBoardWindow* B = SavedBoard("B.PCB", 40, 30, 260, 180);
    SetBoardViewArea(200 * Mil, 200 * Mil, 600 * Mil, 500 * Mil);
    Rect RectB = OuterInClient(B);
    OpenBoardWindow("PCB_1"); // untitled: written, never reopened
    std::string Text = BuildSettingsText();
    std::string List = Text.substr(Text.find("[Current Boards List]"));
    // The 26 characters are the heading (21), its line end (2), the count (1) and its line end
    // (2). The count of 3 includes the untitled board.
    EXPECT_EQ(List.substr(0, 26), "[Current Boards List]\r\n3\r\n");

    CloseAll();
    ASSERT_EQ(BoardWindowCount, 0);
    // The text was built while the boards were open; two of its three entries come back as
    // windows.
    ReadSettingsText(Text, MainFrame);
    Pump();
    ASSERT_EQ(BoardWindowCount, 2);
    // B was listed first (opened last) and is reopened first, so A heads the list again.
    ASSERT_NE(OpenBoardList, nullptr);
    EXPECT_EQ(OpenBoardList->Board->Title, (Short / "A.PCB").string());
    for (auto [Name, Saved, X1, Y1, X2, Y2] :
        { std::tuple { "A.PCB", RectA, 150, 120, 450, 320 }, std::tuple { "B.PCB", RectB, 200, 200, 600, 500 } }) {
        TBoard* Board = nullptr;
        ForEachOpenBoard([&](TBoard* Each) {
            if (Each->Title == (Short / Name).string())
                Board = Each;
        });
        ASSERT_NE(Board, nullptr) << Name;
        CurrentBoard = Board;
        auto* Window = static_cast<TBoardWindow*>(WindowFromHandle(static_cast<HWindow>(GetBoardWindow())));
        ASSERT_NE(Window, nullptr);
        Rect Now = OuterInClient(Window);
        EXPECT_EQ(Now.left, Saved.left) << Name;
        EXPECT_EQ(Now.top, Saved.top) << Name;
        EXPECT_EQ(Now.Width(), Saved.Width()) << Name;
        // The saved view is shown whole (to a pixel), around its centre.
        TCoord Pixel = (X2 - X1) * Mil / 100;
        // The window's shape may differ from the saved area's, so the view may be larger but not
        // smaller. The tolerance is a hundredth of the saved width: for A, 300 mils * 10'000 / 100
        // = 30'000 units.
        EXPECT_LE(GetBoardViewX1(), X1 * Mil + Pixel) << Name;
        EXPECT_GE(GetBoardViewX2(), X2 * Mil - Pixel) << Name;
        EXPECT_LE(GetBoardViewY1(), Y1 * Mil + Pixel) << Name;
        EXPECT_GE(GetBoardViewY2(), Y2 * Mil - Pixel) << Name;
        // The centre has no tolerance: for A it is 2'250'000 + 750'000 = 3'000'000 units.
        EXPECT_EQ(GetBoardViewCenterX(), X2 * Mil / 2 + X1 * Mil / 2) << Name;
    }
}

TEST_F(OpenBoardsTest, ClosingTheProgramAndStartingAgainBringsBackSettingsAndBoards)
{
    SessionSettings->SaveDefaults = 1;
    SessionSettings->TrackWidth = 654'321;
    GetDesignRules()->TrackClearance = 123'000;
    TBoardWindow* A = SavedBoard("A.PCB", 30, 40, 320, 220);
    ClearBoardModified();
    SetBoardViewArea(150 * Mil, 120 * Mil, 450 * Mil, 320 * Mil);
    Rect Before = OuterInClient(A);
    PostMessage(FrameWindowHandle, WM_CLOSE);
    Pump();
    // The frame must be gone before the application object is finished and released; the settings
    // file is read only after that.
    ASSERT_EQ(FrameWindowHandle, 0u);
    App->Done();
    App.reset();
    Drain();
    ASSERT_TRUE(std::filesystem::exists(GetSettingsFileName()));
    std::stringstream Written;
    Written << std::ifstream(GetSettingsFileName()).rdbuf();
    std::string List = Written.str().substr(Written.str().find("[Current Boards List]"));
    ASSERT_NE(List.find("A.PCB"), std::string::npos) << List;

    // The second run repeats the whole start: modules, application object, instance. Nothing of
    // the first App is left, so the board comes back through the settings file.
    ASSERT_TRUE(InitModules());
    App = std::make_unique<TPcbApplication>(ApplicationTitle);
    ASSERT_TRUE(App->InitInstance());
    Pump();
    EXPECT_EQ(SessionSettings->TrackWidth, 654'321);
    // The records of the board last worked on are the defaults of the next run.
    EXPECT_EQ(DefaultDesignRules->TrackClearance, 123'000);
    ASSERT_EQ(BoardWindowCount, 1);
    CurrentBoard = OpenBoardList->Board;
    EXPECT_EQ(GetBoardTitle(), (Short / "A.PCB").string());
    auto* Window = static_cast<TBoardWindow*>(WindowFromHandle(static_cast<HWindow>(GetBoardWindow())));
    ASSERT_NE(Window, nullptr);
    EXPECT_EQ(OuterInClient(Window).left, Before.left);
    EXPECT_EQ(OuterInClient(Window).top, Before.top);
    // The middle of the saved view, (150 + 450) / 2 = 300 mils.
    EXPECT_EQ(GetBoardViewCenterX(), 300 * Mil);
}

TEST_F(OpenBoardsTest, MaximisedWindowIsWrittenWithItsNormalRectangle)
{
    TBoardWindow* A = SavedBoard("A.PCB", 10, 20, 300, 200);
    // Measured before maximising, since GetWindowRect would afterwards give the maximised
    // rectangle.
    Rect Normal = OuterInClient(A);
    ShowWindow(A->Handle(), SW_MAXIMIZE);
    Pump();
    TSettingsOut Out;
    WriteOpenBoardsList(Out);
    // Four edges, then 1 for maximised. An outer rectangle of 10, 20, 310, 220 gives "10 20 310
    // 220 1 "; the line end searched for in front of it ties the match to the start of a line.
    std::string Expected = std::to_string(Normal.left) + " " + std::to_string(Normal.top) + " "
        + std::to_string(Normal.right) + " " + std::to_string(Normal.bottom) + " 1 ";
    EXPECT_NE(Out.Text().find("\r\n" + Expected), std::string::npos) << Out.Text();
}

TEST_F(OpenBoardsTest, VanishedFilesAndLibraryComponentsArePassedOver)
{
    std::string Missing = (Home / "GONE.PCB").string();
    // Each entry is a name line and a line of nine numbers: rectangle, maximised flag, view. The
    // hex escape stops at P, which is no hex digit, so the second name is LIB, the byte 3, then
    // PART.
    std::string Text = "DEFAULT FILE Version 2.5.4\r\n[Current Boards List]\r\n2\r\n" + Missing
        + "\r\n0 0 100 100 0 1 1 2 2\r\nLIB\x03PART\r\n0 0 100 100 0 1 1 2 2\r\n";
    ReadSettingsText(Text, MainFrame);
    Pump();
    EXPECT_EQ(BoardWindowCount, 0);
}

TEST(OpenBoardsListTest, StoredRectanglesAreBroughtIntoTheClientArea)
{
    struct TCase {
        TListedBoard In;
        int Left, Top, Right, Bottom;
    };
    // The client area is 1000 by 800. A left or top edge outside it becomes 0, and a right or
    // bottom edge outside it becomes the far edge: 5000 to 5200 turns into 0 to 1000, and a right
    // edge of -10 into 1000. Edges already inside stay.
    const TCase Cases[] = {
        { { "", 5000, 10, 5200, 100 }, 0, 10, 1000, 100 },
        { { "", 10, 10, -10, 100 }, 10, 10, 1000, 100 },
        { { "", -20, -5, 300, 900 }, 0, 0, 300, 800 },
        { { "", 10, 900, 300, 850 }, 10, 0, 300, 800 },
    };
    for (const TCase& Case : Cases) {
        // FitListedRect changes its argument, so it gets a copy of the constant case.
        TListedBoard E = Case.In;
        FitListedRect(E, 1000, 800);
        EXPECT_EQ(E.Left, Case.Left);
        EXPECT_EQ(E.Top, Case.Top);
        EXPECT_EQ(E.Right, Case.Right);
        EXPECT_EQ(E.Bottom, Case.Bottom);
    }
}

} // namespace
