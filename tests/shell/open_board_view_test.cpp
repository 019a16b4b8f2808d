// A board opened from a file is shown in its window: zoomed to the board, scrolling at once, and
// back in the same view after the program is closed and started again; a board already open is
// made current instead of being read a second time.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "files/file_services.h"
#include "model/extents.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "platform/mdi.h"
#include "services/file_helpers.h"
#include "tests/support/board_generator.h"
#include "tests/support/test_support.h"
#include "uikit/file_name_dialog.h"
#include "view/drawing_layer.h"
#include "view/view_transform.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class OpenViewTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A board of a few thousand primitives, written by our own writer into the test's directory.
        Board = (Home / "board.pcb").string();
        TBoardWindow* Maker = OpenBoardWindow("maker");
        TBoardShape Shape = BoardShapeOfSize(5'000);
        Shape.Span = 60'000'000; // six inches
        GenerateBoard(2'026, Shape);
        ASSERT_TRUE(SaveBoardFile(Board, bsf_Binary));
        ClearBoardModified();
        DestroyWindow(Maker->Handle());
        Pump();
        ASSERT_EQ(BoardWindowCount, 0);
        Second = (Home / "second.pcb").string();
        std::filesystem::copy_file(Board, Second);
        SetFileDialogDirectory(Home.string());
        // A question nobody expects is answered, and fails the test, instead of waiting.
        SetMessageBoxResponder([](MessageBoxKind, const std::string& Text, const std::string&) {
            ADD_FAILURE() << "unexpected message: " << Text;
            return IDCANCEL;
        });
    }
    void TearDown() override
    {
        TInputScript::Stop(Script);
        ProgramArguments.clear();
        FrameTest::TearDown();
    }

    // File Open as a person does it: the command, then the name typed into its dialog (relative to
    // the test's directory, where the dialog starts).
    void FileOpen(const std::string& Name)
    {
        Script = TInputScript::Start();
        Script->WaitFor("FILE_OPEN");
        Script->Type(100, Name);
        Script->Click(IDOK);
        PostCommand(FileOpenCommand);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    void Scroll(std::uint32_t Bar, int Code)
    {
        PostMessage(static_cast<HWindow>(GetBoardWindow()), Bar, static_cast<WParam>(Code));
        Pump();
    }
    struct TView {
        TCoord X1, Y1, X2, Y2;
        double Zoom;
    };
    static TView View()
    {
        return { GetBoardViewX1(), GetBoardViewY1(), GetBoardViewX2(), GetBoardViewY2(), GetBoardZoom() };
    }
    // The view rectangle is the client area at the zoom: what is drawn is what the rectangle says.
    static void ExpectViewFitsTheWindow()
    {
        RefreshBoardClientRect();
        const double Width = (BoardClientRect.Right - BoardClientRect.Left) / GetBoardZoom();
        const double Height = (BoardClientRect.Bottom - BoardClientRect.Top) / GetBoardZoom();
        EXPECT_NEAR(GetBoardViewX2() - GetBoardViewX1(), Width, 2 / GetBoardZoom());
        EXPECT_NEAR(GetBoardViewY2() - GetBoardViewY1(), Height, 2 / GetBoardZoom());
    }

    std::string Board, Second;
    TInputScript* Script = nullptr;
};

TEST_F(OpenViewTest, AnOpenedBoardScrollsAtOnceAndComesBackInItsViewAfterARestart)
{
    SessionSettings->SaveDefaults = 1;
    FileOpen("board.pcb");
    ASSERT_EQ(BoardWindowCount, 1);
    ASSERT_EQ(GetBoardTitle(), Board);
    // Zoomed to the board: the whole board is in view and fills the window's narrower side.
    EXPECT_GT(GetBoardZoom(), 10 * MinZoom);
    const TCoord OnePixel = static_cast<TCoord>(1 / GetBoardZoom());
    // (Shapes that reach past the board's 0 edge are cut there.)
    EXPECT_LE(GetBoardViewX1(), std::max<TCoord>(0, GetBoardExtentX1()) + OnePixel);
    EXPECT_GE(GetBoardViewX2(), GetBoardExtentX2() - OnePixel);
    EXPECT_LE(GetBoardViewY1(), std::max<TCoord>(0, GetBoardExtentY1()) + OnePixel);
    EXPECT_GE(GetBoardViewY2(), GetBoardExtentY2() - OnePixel);
    const double Fill
        = std::max((GetBoardExtentX2() - GetBoardExtentX1()) / double(GetBoardViewX2() - GetBoardViewX1()),
            (GetBoardExtentY2() - GetBoardExtentY1()) / double(GetBoardViewY2() - GetBoardViewY1()));
    EXPECT_GT(Fill, 0.9);
    ExpectViewFitsTheWindow();
    // And it is drawn so: every quarter of the window shows some of the board.
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    Rect Client;
    GetClientRect(Window, Client);
    for (int Quarter = 0; Quarter < 4; ++Quarter) {
        const int X0 = Quarter % 2 * Client.Width() / 2, Y0 = Quarter / 2 * Client.Height() / 2;
        int Drawn = 0;
        for (int Y = Y0; Y < Y0 + Client.Height() / 2; Y += 2)
            for (int X = X0; X < X0 + Client.Width() / 2; X += 2)
                Drawn += GetWindowPixel(Window, X, Y) != RGB(0, 0, 0);
        EXPECT_GT(Drawn, Client.Width() * Client.Height() / 16 / 100) << "quarter " << Quarter;
    }

    // Line and page scrolling move the view at once, by a tenth and a half of it.
    const TView Opened = View();
    Scroll(WM_HSCROLL, SB_LINEDOWN);
    EXPECT_GT(GetBoardViewX1(), Opened.X1);
    Scroll(WM_VSCROLL, SB_PAGEUP);
    EXPECT_GT(GetBoardViewY1(), Opened.Y1);
    EXPECT_EQ(GetBoardZoom(), Opened.Zoom);
    const TView Scrolled = View();

    // Closed with the board open, started again with the same board on the command line too.
    PostMessage(FrameWindowHandle, WM_CLOSE);
    Pump();
    ASSERT_EQ(FrameWindowHandle, 0u);
    App->Done();
    App.reset();
    Drain();
    std::stringstream Written;
    Written << std::ifstream(GetSettingsFileName()).rdbuf();
    const std::string Listed = std::to_string(Scrolled.X1) + " " + std::to_string(Scrolled.Y1) + " "
        + std::to_string(Scrolled.X2) + " " + std::to_string(Scrolled.Y2);
    EXPECT_NE(Written.str().find(Listed), std::string::npos) << "the list keeps the view shown";

    ProgramArguments = { Board };
    ASSERT_TRUE(InitModules());
    App = std::make_unique<TPcbApplication>(ApplicationTitle);
    ASSERT_TRUE(App->InitInstance());
    Pump();
    EXPECT_EQ(BoardWindowCount, 1) << "the listed board and the command line's are one";
    ASSERT_NE(OpenBoardList, nullptr);
    CurrentBoard = OpenBoardList->Board;
    EXPECT_EQ(GetBoardTitle(), Board);
    const TCoord Pixel = static_cast<TCoord>(1 / Scrolled.Zoom) + 1;
    EXPECT_NEAR(GetBoardViewX1(), Scrolled.X1, Pixel);
    EXPECT_NEAR(GetBoardViewY1(), Scrolled.Y1, Pixel);
    EXPECT_NEAR(GetBoardViewX2(), Scrolled.X2, Pixel);
    EXPECT_NEAR(GetBoardViewY2(), Scrolled.Y2, Pixel);
    EXPECT_NEAR(GetBoardZoom(), Scrolled.Zoom, Scrolled.Zoom * 0.01);
    ExpectViewFitsTheWindow();
    Scroll(WM_HSCROLL, SB_LINEUP);
    EXPECT_LT(GetBoardViewX1(), Scrolled.X1);
}

TEST_F(OpenViewTest, OpeningABoardAlreadyOpenMakesItCurrent)
{
    FileOpen("board.pcb");
    TBoard* First = CurrentBoard;
    FileOpen("second.pcb");
    ASSERT_EQ(BoardWindowCount, 2);
    ASSERT_NE(CurrentBoard, First);
    // The same file under another spelling of its name is the same board.
    FileOpen("./board.pcb");
    EXPECT_EQ(BoardWindowCount, 2);
    EXPECT_EQ(CurrentBoard, First);
    EXPECT_EQ(MdiGetActive(MdiClientHandle), static_cast<HWindow>(First->Window));
}

} // namespace
namespace {

// Zoom All shows the whole board: nothing of it falls on or past the window's edge pixels, where the
// lowest row of components used to lose its bottom edge.
TEST_F(OpenViewTest, ZoomAllDrawsTheWholeReferenceBoardInsideTheWindow)
{
    constexpr int ZoomAllCommand = 539;
    constexpr int CloseCommand = 107;
    constexpr TLayer FirstGridSlot = 39, SecondGridSlot = 40;
    const std::string Boards = SourcePath("../shared/boards/");
    for (const char* Name : { "n200-raw.pcb", "n1000-routed.pcb" }) {
        SCOPED_TRACE(Name);
        if (!std::filesystem::exists(Boards + Name))
            GTEST_SKIP() << "the reference boards are missing";
        FileOpen(Boards + Name);
        ASSERT_EQ(BoardWindowCount, 1);
        SetLayerVisible(FirstGridSlot, false);
        SetLayerVisible(SecondGridSlot, false);
        PostCommand(ZoomAllCommand);
        Pump();
        const HWindow Window = static_cast<HWindow>(GetBoardWindow());
        Rect Client;
        GetClientRect(Window, Client);
        TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1(), X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
        BoardToScreenPoint(X1, Y1);
        BoardToScreenPoint(X2, Y2);
        EXPECT_GE(X1, 0);
        EXPECT_LT(X2, Client.Width() - 1);
        EXPECT_GT(Y2, 0);
        EXPECT_LT(Y1, Client.Height() - 1);
        // The board still fills the window's binding side.
        EXPECT_GT(std::max(double(X2 - X1) / Client.Width(), double(Y1 - Y2) / Client.Height()), 0.97);
        int BottomDrawn = 0, TopDrawn = 0, RightDrawn = 0;
        for (int X = 0; X < Client.Width(); ++X) {
            BottomDrawn += GetWindowPixel(Window, X, Client.Height() - 1) != RGB(0, 0, 0);
            TopDrawn += GetWindowPixel(Window, X, 0) != RGB(0, 0, 0);
        }
        for (int Y = 0; Y < Client.Height(); ++Y)
            RightDrawn += GetWindowPixel(Window, Client.Width() - 1, Y) != RGB(0, 0, 0);
        EXPECT_EQ(BottomDrawn, 0);
        EXPECT_EQ(TopDrawn, 0);
        EXPECT_EQ(RightDrawn, 0);
        int LowestDrawnRow = -1;
        for (int Y = Client.Height() - 1; Y >= 0 && LowestDrawnRow < 0; --Y)
            for (int X = 0; X < Client.Width() && LowestDrawnRow < 0; ++X)
                if (GetWindowPixel(Window, X, Y) != RGB(0, 0, 0))
                    LowestDrawnRow = Y;
        EXPECT_GT(LowestDrawnRow, Client.Height() * 9 / 10) << "the bottom row is drawn";
        PostCommand(CloseCommand);
        Pump();
    }
}

} // namespace
