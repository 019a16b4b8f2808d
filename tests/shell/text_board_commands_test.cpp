// Text board files through the frame as a person reaches them: File > Export > Selection with and without
// a selection, Save As in the two text formats, and File Open of a text file.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/containers.h"
#include "model/primitive_fields.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "output/reports/report_format.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "tests/support/board_generator.h"
#include "uikit/file_name_dialog.h"
#include "view/layer_colors.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Runs the export, save and open commands with scripted dialog answers, then checks the file
// written or the board read. A test fills Script before it calls Run, because the dialog comes up
// while the command runs. Message boxes are answered with OK and read back from the recorded list.
class TextBoardCommandsTest : public ScriptedFrameTest {
protected:
    void SetUp() override
    {
        ScriptedFrameTest::SetUp();
        SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return IDOK; });
    }
    // Reads in binary mode, so the CR LF pairs that the tests look for arrive unchanged.
    static std::string Contents(const fs::path& File)
    {
        std::ifstream In(File, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    }
};

} // namespace

TEST_F(TextBoardCommandsTest, ExportSelectionFromTheFileMenu)
{
    OpenBoardWindow((Home / "MAIN.PCB").string(), 0, 0, 400, 300);
    // File > Export > Selection... is there and enabled.
    SendMessage(FrameWindowHandle, WM_INITMENU, static_cast<WParam>(CurrentMenu));
    EXPECT_EQ(GetMenuString(CurrentMenu, 47, MF_BYCOMMAND), "&Selection...");
    EXPECT_EQ(GetMenuState(CurrentMenu, 47, MF_BYCOMMAND) & MF_GRAYED, 0);
    // No dialog answers are queued here: with nothing selected the command ends in a message box.
    // Comparing the whole list also demands that there is just one.
    Run(47);
    std::vector<std::string> Refusals;
    for (const RecordedMessageBox& B : RecordedMessageBoxes())
        Refusals.push_back(B.Text);
    EXPECT_EQ(Refusals, std::vector<std::string> { "Nothing Has Been Selected" });

    GenerateBoard(3, TBoardShape {});
    // Clears whatever the generated board has selected, so that the five tracks picked below are
    // the whole selection. One lambda taking TPrimitive serves all these kinds.
    auto Deselect = [](TPrimitive* P) { DeselectPrimitive(P); };
    ForEachTrack(Deselect);
    ForEachVia(Deselect);
    ForEachPad(Deselect);
    ForEachArc(Deselect);
    ForEachFill(Deselect);
    ForEachString(Deselect);
    ForEachComponent(Deselect);

    int Selected = 0;
    ForEachTrack([&](TTrack* T) {
        if (Selected < 5) {
            SelectPrimitive(T);
            ++Selected;
        }
    });
    Script->WaitFor("GET_SAVE_AS_FILENAME");
    // Typed without folder or extension; the file is then expected in Home with .PCB added.
    Script->Type(100, "part");
    Script->Click(IDOK);
    Run(47);
    const std::string Text = Contents(Home / "part.PCB");
    ASSERT_EQ(Text.rfind("PCB FILE 6 VERSION 2.70\r\n", 0), 0u) << Text.substr(0, 80);
    std::size_t Tracks = 0;
    // The line ends on both sides make FT count only as a whole line. Stepping on by one lets
    // matches share a CR LF: two FT lines in a row match at offsets 0 and 4.
    for (std::size_t At = 0; (At = Text.find("\r\nFT\r\n", At)) != std::string::npos; ++At)
        ++Tracks;
    EXPECT_EQ(Tracks, 5u);
    EXPECT_EQ(Text.find("NETDEF"), std::string::npos);
    // ENDPCB with its CR LF is 8 characters, so nothing may follow it.
    EXPECT_EQ(Text.substr(Text.size() - 8), "ENDPCB\r\n");
}

TEST_F(TextBoardCommandsTest, SaveAsInTheTextFormatsAndOpenAgain)
{
    OpenBoardWindow((Home / "BOARD.PCB").string(), 0, 0, 400, 300);
    GenerateBoard(5, TBoardShape {});
    MarkBoardNamed();
    const int Components = CountList(GetBoardComponentList());
    Script->WaitFor("SAVE_PCB_FILE_AS");
    // Control 114 leads to the 1.10 header checked below, and control 112 in the next dialog to
    // the 2.70 one.
    Script->Click(114);
    Script->Type(100, "old");
    Script->Click(IDOK);
    Run(117);
    EXPECT_EQ(Contents(Home / "old.PCB").rfind("PCB FILE 6 VERSION 1.10\r\n", 0), 0u);

    Script->WaitFor("SAVE_PCB_FILE_AS");
    Script->Click(112);
    Script->Type(100, "text");
    Script->Click(IDOK);
    Run(116);
    ASSERT_EQ(Contents(Home / "text.PCB").rfind("PCB FILE 6 VERSION 2.70\r\n", 0), 0u);
    TBoard* Saved = CurrentBoard;

    Script->WaitFor("FILE_OPEN");
    Script->Type(100, (Home / "old.PCB").string());
    Script->Click(IDOK);
    Run(FileOpenCommand);
    // Stops the test if the old board is still current, since its component count would match
    // without anything having been read.
    ASSERT_NE(CurrentBoard, Saved);
    EXPECT_EQ(CountList(GetBoardComponentList()), Components);
    EXPECT_NE(GetBoardNetList(), nullptr);
}

// A pad whose shapes carry a high byte opens with its shapes repaired and reported, and is drawn.
TEST_F(TextBoardCommandsTest, OpenAPadWithDamagedShapesRepairsReportsAndDrawsIt)
{
    // The hooks are shared by the whole program, so they are put back right after the open, before
    // an assertion can leave the test.
    const TReportHooks SavedHooks = ReportHooks;
    ReportHooks.StartViewer = [](const std::string&, const std::vector<std::string>&, std::string&) { return true; };
    SessionSettings->TextReportEditorName = "viewer";
    const fs::path File = Home / "SHAPE.PCB";
    {
        std::ofstream Out(File, std::ios::binary);
        // Each shape has 1 in its low byte under a set high byte: 257 is 256 + 1, and -32767 is
        // 0x8001 in 16 bits. All three are therefore expected to come out as 1.
        Out << "PCB FILE 6 VERSION 2.70\r\n0 0 0 0 0 0 0 0 1 0\r\nFP\r\n0 0 5000000 5000000 2000000 2000000 257 "
               "2000000 2000000 -32767 2000000 2000000 257 0 0 1 0 0 0.000 0 0 0 0 0 4 1\r\nA\r\nENDPCB\r\n";
    }
    OpenBoardWindow((Home / "MAIN.PCB").string(), 0, 0, 400, 300);
    Script->WaitFor("FILE_OPEN");
    Script->Type(100, File.string());
    Script->Click(IDOK);
    Run(FileOpenCommand);
    ReportHooks = SavedHooks;

    const TPad* Pad = nullptr;
    ForEachPad([&](TPad* P) { Pad = P; });
    ASSERT_NE(Pad, nullptr);
    EXPECT_EQ(std::vector<int>({ Pad->TopShape, Pad->MidShape, Pad->BottomShape }), std::vector<int>({ 1, 1, 1 }));
    std::vector<std::string> Boxes;
    for (const RecordedMessageBox& B : RecordedMessageBoxes())
        Boxes.push_back(B.Text);
    EXPECT_EQ(
        Boxes, std::vector<std::string> { "Out of Range Data found, See file : " + (Home / "SHAPE.VLD").string() });
    EXPECT_NE(Contents(Home / "SHAPE.VLD").find("(Shape:257)"), std::string::npos);

    // The view is zoomed to the board, which is the pad: its colour fills part of the window.
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    InvalidateRect(Window, nullptr, true);
    UpdateWindow(Window);
    Pump();
    Rect Client;
    GetClientRect(Window, Client);
    const ColorRef Top = static_cast<ColorRef>(GetLayerColor(TopLayer));
    // Samples every second pixel both ways. A client area of 200 by 100 would give 100 * 50 = 5000
    // samples, of which more than 1250 must have the top layer's colour.
    int Lit = 0, Seen = 0;
    for (int Y = 0; Y < Client.Height(); Y += 2)
        for (int X = 0; X < Client.Width(); X += 2, ++Seen)
            Lit += GetWindowPixel(Window, X, Y) == Top;
    EXPECT_GT(Lit, Seen / 4) << Lit << " of " << Seen;
}
