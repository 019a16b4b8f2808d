// A PADS-PCB file opened through File Open: the layer translation dialog first, then the board it reads;
// Cancel in the dialog leaves the open board as it was.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/session_settings.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "uikit/command_dispatch.h"

#include <fstream>
#include <string>

namespace {

// Opens PADS-PCB text files through the File Open command and checks the board that results. Each
// test first queues its input steps on the script: the file dialog, then the layer dialog. Only
// then does it post the command and pump messages, so the steps must be in place, in the order the
// dialogs appear, before Run is called. Message boxes bypass the script: a responder answers them
// and collects their texts in Boxes. The tests then look at the global current board and its
// component, net and track lists.
constexpr const char* PadsFile = "*PADS-PCB*\r\n"
                                 "*PCB*\r\n"
                                 "UNITS 0\r\n"
                                 "*PARTDECAL*\r\n"
                                 "DIP2 0 0 0 100 0 0 2 1 0\r\n"
                                 "T0 0\r\n"
                                 "T100 0\r\n"
                                 "PAD 0 2\r\n"
                                 "-2 60 R 32\r\n"
                                 "0 60 R 32\r\n"
                                 "*PARTTYPE*\r\n"
                                 "CAP DIP2 X 0 0 0\r\n"
                                 "*PART*\r\n"
                                 "C1 CAP 1000 1000 0 U N 0 0 0 0\r\n"
                                 "*ROUTE*\r\n"
                                 "*SIGNAL* CLK 10 0\r\n"
                                 "C1.1 C1.2 R\r\n"
                                 "1000 1000 V2 0\r\n"
                                 "1100 1000 V31 0\r\n"
                                 "\r\n"
                                 "*END*\r\n";

class PadsBoardOpenTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Answers each box with its default and keeps the text, so a box raised during a load
        // cannot stall the script.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        Script = TInputScript::Start();
        // Binary mode keeps the CR LF pairs as written. The temporary stream closes at the end of
        // the statement, so the file is complete before a test opens it.
        std::ofstream(Home / "PADS.ASC", std::ios::binary) << PadsFile;
    }
    void TearDown() override
    {
        TInputScript::Stop(Script);
        FrameTest::TearDown();
    }
    // The file dialog's answer; the layer dialog's steps follow it.
    void ChooseFile(const std::string& Name)
    {
        // Only queues the steps; nothing is opened until Run. Steps for the layer dialog have to
        // be added between the two calls.
        Script->WaitFor("FILE_OPEN");
        Script->Type(100, (Home / Name).string());
        Script->Click(IDOK);
    }
    void Run()
    {
        PostCommand(FileOpenCommand);
        Pump();
    }
    TInputScript* Script = nullptr;
    std::vector<std::string> Boxes;
};

TEST_F(PadsBoardOpenTest, TheFileOpensThroughTheLayerDialogWithItsTranslation)
{
    // Starts from the identity map, layer N to layer N, so that the one row changed in the dialog
    // is the only translation that differs.
    for (int N = 1; N <= 30; ++N)
        SessionSettings->PadsLoaderLayers[static_cast<std::size_t>(N)] = static_cast<std::int16_t>(N);
    ChooseFile("PADS.ASC");
    // PADS layer 2 becomes the bottom layer (position 15 of the list).
    Script->WaitFor("PADS_LAYERS");
    // The row for PADS layer N is control 200 + N, and list positions count from 0: position 15 in
    // control 202 sends layer 2 to board layer 16.
    Script->Do([](HWindow D) { SetDlgItemCurSel(D, 202, 15); });
    Script->Click(IDOK);
    Run();
    ASSERT_NE(CurrentBoard, nullptr);
    TComponent* C = GetBoardComponentList();
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->Pattern, "DIP2");
    EXPECT_EQ(C->RefX, 1000 * UnitsPerMil);
    ASSERT_NE(GetBoardNetList(), nullptr);
    EXPECT_EQ(GetBoardNetList()->Name, "CLK");
    int Tracks = 0;
    ForEachTrack([&](TTrack* T) {
        ++Tracks;
        // The route's first point is on V2 in the file, so the track reaches the bottom layer only
        // if the choice made in the dialog was applied.
        EXPECT_EQ(T->Layer, BottomLayer);
        EXPECT_EQ(T->Net, GetBoardNetList());
    });
    // Without this count the checks inside the loop would pass on a board with no tracks.
    EXPECT_EQ(Tracks, 1);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Script->Done());
}

TEST_F(PadsBoardOpenTest, CancelInTheLayerDialogLeavesTheOpenBoardAsItWas)
{
    ChooseFile("PADS.ASC");
    Script->WaitFor("PADS_LAYERS");
    Script->Click(IDOK);
    Run();
    TBoard* Loaded = CurrentBoard;
    ASSERT_NE(Loaded, nullptr);
    ASSERT_NE(GetBoardComponentList(), nullptr);

    // The second file has the same content under another name, so anything it added would show up
    // as a second component.
    std::ofstream(Home / "OTHER.ASC", std::ios::binary) << PadsFile;
    ChooseFile("OTHER.ASC");
    Script->WaitFor("PADS_LAYERS");
    Script->Click(IDCANCEL);
    Run();
    EXPECT_TRUE(Script->Done());
    CurrentBoard = Loaded;
    ASSERT_NE(GetBoardComponentList(), nullptr);
    // One component, with no successor, means the cancelled file's C1 was not added to the board
    // already open.
    EXPECT_EQ(GetBoardComponentList()->Next, nullptr);
    EXPECT_EQ(GetBoardComponentList()->Pattern, "DIP2");
}

// A header over binary garbage, and a header alone: nothing is read, the designer is told so and the open
// board stays the current one, as it was.
TEST_F(PadsBoardOpenTest, AHeaderOverGarbageSaysNothingWasReadAndOpensNothing)
{
    ChooseFile("PADS.ASC");
    Script->WaitFor("PADS_LAYERS");
    Script->Click(IDOK);
    Run();
    TBoard* Loaded = CurrentBoard;
    ASSERT_NE(Loaded, nullptr);
    std::string Garbage = "*PADS-PCB*\r\n";
    // 37 is odd, so the sequence 11, 48, 85 and so on goes through all 256 byte values before it
    // repeats; 600 bytes cover each value at least twice, zero and line ends included, and are the
    // same on every run.
    for (int I = 0; I < 600; ++I)
        Garbage += static_cast<char>((I * 37 + 11) % 256);
    for (const std::string& Text : { Garbage, std::string("*PADS-PCB*\r\n") }) {
        Boxes.clear();
        // Opening the stream truncates the file, so the second round holds the header line alone.
        std::ofstream(Home / "JUNK.ASC", std::ios::binary) << Text;
        ChooseFile("JUNK.ASC");
        // The layer dialog comes up even for a file without records, so its steps are needed here
        // too.
        Script->WaitFor("PADS_LAYERS");
        Script->Click(IDOK);
        Run();
        EXPECT_TRUE(Script->Done());
        EXPECT_EQ(CurrentBoard, Loaded);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(
            Boxes[0], "Nothing was read from " + (Home / "JUNK.ASC").string() + ": it holds no PADS-PCB records.");
        ASSERT_NE(GetBoardComponentList(), nullptr);
        EXPECT_EQ(GetBoardComponentList()->Pattern, "DIP2");
    }
}

// A small file of board-sized copper triangles hatched at 1 mil: the board opens with the bounded copper
// and the designer learns how many outlines were left unfilled.
TEST_F(PadsBoardOpenTest, ManyHatchedTrianglesOpenBoundedWithANotice)
{
    std::string Text = "*PADS-PCB*\r\n*LINES*\r\n";
    // Each piece is a closed triangle of four points, the last repeating the first, with base and
    // height of 98900.
    for (int I = 1; I <= 100; ++I)
        Text += "P" + std::to_string(I)
            + " COPPER 0 0 1 GND\r\nCOPPER 4 1 1\r\n100 100\r\n99000 100\r\n50000 99000\r\n100 100\r\n";
    Text += "*END*\r\n";
    std::ofstream(Home / "POUR.ASC", std::ios::binary) << Text;
    ChooseFile("POUR.ASC");
    Script->WaitFor("PADS_LAYERS");
    Script->Click(IDOK);
    Run();
    EXPECT_TRUE(Script->Done());
    ASSERT_NE(CurrentBoard, nullptr);
    std::size_t Tracks = 0;
    ForEachTrack([&](TTrack*) { ++Tracks; });
    // The outlines alone give about 300 tracks, three sides for each of 100 triangles, so this
    // many proves that hatching took place. At 1 mil a triangle 98900 high needs nearly that many
    // lines: two filled ones come to about 197800, within the upper bound, while all 100 would
    // need millions.
    EXPECT_GT(Tracks, 150000u);
    EXPECT_LE(Tracks, 200300u);
    bool Told = false;
    for (const std::string& B : Boxes)
        Told = Told || B.find("98 copper outlines were not filled in whole") != std::string::npos;
    EXPECT_TRUE(Told);
}

} // namespace
