// The exchange commands of the File menu driven through the frame: the file prompts, the files on
// disk, the imported primitives and their one undo step, and the BetaSoft command's message.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "exchange/pads/pads_import.h"
#include "exchange/pdif/pdif_import.h"
#include "exchange/tango/tango_import.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/units.h"
#include "platform/message_box.h"
#include "tests/support/pipe_watch.h"
#include "uikit/command_dispatch.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

// Binary mode keeps the "\r\n" line ends that the tests look for. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

int CountTracks()
{
    int N = 0;
    ForEachTrack([&](TTrack*) { ++N; });
    return N;
}

int CountTracksOn(TLayer Layer)
{
    int N = 0;
    ForEachTrack([&](TTrack* T) { N += T->Layer == Layer; });
    return N;
}

int CountPads()
{
    int N = 0;
    ForEachPad([&](TPad*) { ++N; });
    return N;
}

class ExchangeCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Each box is recorded and gets the default answer for its kind, so a test can compare the
        // texts, or their absence, afterwards.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        // The title gives the board a path in the test's home. The cancel and BetaSoft tests look
        // for files of this base name there.
        CurrentBoard->Title = (Home / "BOARD.PCB").string();
        TTrack T;
        CopyTrackDefaults(&T);
        // One track from 1000 to 2000 mil, 10 mil wide, on layer 1. The tests count from it:
        // CountTracks is 1 before an import and must be 1 again after its undo.
        T.X1 = MilToUnits(1000), T.Y1 = MilToUnits(1000), T.X2 = MilToUnits(2000), T.Y2 = MilToUnits(1000);
        T.Width = MilToUnits(10);
        T.Layer = 1;
        AddTrack(T);
    }
    // Runs a command whose first dialog is a file prompt and answers it with Name (or cancels).
    void RunWithFile(int Command, const char* Dialog, const std::string& Name)
    {
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor(Dialog);
        if (Name.empty()) {
            Script->Click(IDCANCEL);
        } else {
            Script->Type(100, Name);
            Script->Click(IDOK);
        }
        PostCommand(Command);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    std::vector<std::string> Boxes;
};

TEST_F(ExchangeCommandsTest, TheCommandsAreNoLongerListedAsNotBuilt)
{
    for (int C : { 103, 104, 105, 118, 119, 140 })
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
}

TEST_F(ExchangeCommandsTest, DxfExportWritesTheDrawingAndImportBringsItBackAsOneUndoStep)
{
    // The name is typed without an extension, and the file is looked for as out.DXF.
    RunWithFile(104, "GET_SAVE_AS_FILENAME", (Home / "out").string());
    const std::string Text = ReadFile(Home / "out.DXF");
    ASSERT_FALSE(Text.empty());
    // The track's start at 1000 mil is written as 1.000000, in inches, under group code 10; code 8
    // before it carries the layer name.
    EXPECT_NE(Text.find("LINE\r\n  8\r\nTL\r\n 10\r\n1.000000"), std::string::npos);
    EXPECT_TRUE(Text.ends_with("  0\r\nEOF\r\n"));

    RunWithFile(140, "FILE_OPEN", (Home / "out.DXF").string());
    // The import adds to the board and does not replace it: the exported track stays and its copy
    // joins it.
    EXPECT_EQ(CountTracks(), 2);
    EXPECT_TRUE(Boxes.empty());
    PostCommand(99); // Edit > Undo
    Pump();
    EXPECT_EQ(CountTracks(), 1);
    PostCommand(98); // Edit > Redo
    Pump();
    EXPECT_EQ(CountTracks(), 2);
}

TEST_F(ExchangeCommandsTest, EntitiesOffTheBoardAreLeftOutWithAMessage)
{
    // The first line runs from (1, 1) to (2, 1) and is kept. The second starts at x -5, off the
    // board, and is the one entity the message counts. The unnamed stream closes at the end of the
    // statement, so the file is complete before the import opens it.
    std::ofstream(Home / "far.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n1\n20\n1\n11\n2\n21\n1\n"
                                       "0\nLINE\n10\n-5\n20\n1\n11\n2\n21\n1\n0\nENDSEC\n0\nEOF\n";
    RunWithFile(140, "FILE_OPEN", (Home / "far.dxf").string());
    EXPECT_EQ(CountTracks(), 2);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("1 entities"), std::string::npos) << Boxes[0];
}

// A file that is no drawing, and a drawing of nothing this reader draws: the designer is told that
// nothing was read (and what was passed over), and the board stays unmodified.
TEST_F(ExchangeCommandsTest, ADxfImportThatReadsNothingSaysSoAndLeavesTheBoardUnmodified)
{
    struct TCase {
        const char* File;
        std::string Text, Told;
    };
    // The first text holds a NUL as its 17th character, where a plain literal would be cut off, so
    // its length of 18 is given. The second is a well-formed drawing whose only entity is an
    // INSERT, which the message must name with its count.
    const TCase Cases[] = {
        { "notes.dxf", std::string("PK\x03\x04 binary\x01\n\n0\n\0\n", 18),
            "Nothing was read from " + (Home / "notes.dxf").string() + ": it is no DXF drawing." },
        { "blocks.dxf", "0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nU1\n0\nENDSEC\n0\nEOF\n",
            "Nothing was read from " + (Home / "blocks.dxf").string()
                + ": it holds no entities this program can read.\nThese DXF entities were not read:\nINSERT (1)" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        Boxes.clear();
        // Building the board in SetUp may have marked it modified, so the flag is cleared to let
        // the check below speak for the import alone.
        ClearBoardModified();
        std::ofstream(Home / C.File, std::ios::binary) << C.Text;
        RunWithFile(140, "FILE_OPEN", (Home / C.File).string());
        EXPECT_EQ(CountTracks(), 1);
        EXPECT_FALSE(IsBoardModified());
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0], C.Told);
    }
}

TEST_F(ExchangeCommandsTest, CancelInThePromptsChangesNothing)
{
    RunWithFile(104, "GET_SAVE_AS_FILENAME", "");
    RunWithFile(105, "GET_SAVE_AS_FILENAME", "");
    RunWithFile(140, "FILE_OPEN", "");
    RunWithFile(119, "FILE_OPEN", "");
    RunWithFile(118, "FILE_OPEN", "");
    // A cancelled export must not fall back on a name made from the board's title.
    EXPECT_FALSE(std::filesystem::exists(Home / "BOARD.DXF"));
    EXPECT_FALSE(std::filesystem::exists(Home / "BOARD.hyp"));
    EXPECT_EQ(CountTracks(), 1);
}

TEST_F(ExchangeCommandsTest, GerberImportReadsOntoTheCurrentLayerAsOneUndoStep)
{
    // The file selects aperture D10, moves to X1000 Y2000, draws to X3000 and flashes once at
    // X1500 Y1500. The stroke (D01) becomes a track and the flash (D03) a pad; the X3000 block
    // gives no Y, so the stroke stays at Y2000.
    std::ofstream(Home / "one.GTL") << "%ADD10C,0.0200X0.0000*%\r\nD10*\r\nX1000Y2000D02*\r\nX3000D01*\r\n"
                                       "X1500Y1500D03*\r\nM02*\r\n";
    ClearBoardModified();
    RunWithFile(119, "FILE_OPEN", (Home / "one.GTL").string());
    EXPECT_EQ(CountTracks(), 2);
    EXPECT_EQ(CountPads(), 1);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(IsBoardModified());
    PostCommand(99); // Edit > Undo
    Pump();
    // A single undo takes back both the track and the pad, which shows that the whole import is
    // one step.
    EXPECT_EQ(CountTracks(), 1);
    EXPECT_EQ(CountPads(), 0);
}

TEST_F(ExchangeCommandsTest, AnotherToolsGerberImportsItsMacroPadsAndNamesWhatItPassedOver)
{
    // The 24 format has four decimals, so in inches X10000 is 1.0000, or 1000 mil, and X30000 is
    // 3000 mil. Aperture 10 is 6 mil wide, and 11 uses the OC8 macro, whose flash must come out as
    // an octagon. The MOIRE aperture and the SR statement are the two passed over.
    std::ofstream(Home / "other.GTL") << "%FSLAX24Y24*%\r\n%MOIN*%\r\n%AMOC8*\r\n5,1,8,0,0,1.08239X$1,22.5*\r\n%\r\n"
                                         "%ADD10C,0.0060*%\r\n%ADD11OC8,0.0600*%\r\n%ADD12MOIRE,0.1*%\r\n"
                                         "D10*\r\nX10000Y20000D02*\r\nX30000D01*\r\nD11*\r\nX15000Y15000D03*\r\n"
                                         "%SRX2Y2I0.5J0.5*%\r\nM02*\r\n";
    RunWithFile(119, "FILE_OPEN", (Home / "other.GTL").string());
    std::vector<TTrack*> Tracks;
    ForEachTrack([&](TTrack* T) { Tracks.push_back(T); });
    ASSERT_EQ(Tracks.size(), 2u);
    // The board's own track is 10 mil wide and the imported one 6, so the width tells them apart
    // whatever the order of the walk. If neither matches, the next check fails.
    const TTrack* Read = Tracks[0]->Width == MilToUnits(6) ? Tracks[0] : Tracks[1];
    EXPECT_EQ(Read->Width, MilToUnits(6));
    // The lower and upper ends are compared, so the track may be stored in either direction.
    EXPECT_EQ(std::min(Read->X1, Read->X2), MilToUnits(1000));
    EXPECT_EQ(std::max(Read->X1, Read->X2), MilToUnits(3000));
    ASSERT_EQ(CountPads(), 1);
    ForEachPad([](TPad* P) { EXPECT_EQ(P->TopShape, ShapeOctagon); });
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0],
        "2 Gerber statements or apertures were not understood and were passed over:\n%ADD12MOIRE,0.1*%\n"
        "%SRX2Y2I0.5J0.5*%");
}

TEST_F(ExchangeCommandsTest, BatchGerberReadsEachPlotOntoItsLayerWhateverTheCaseOfTheNames)
{
    // A directory with a "." in its name: the base name is cut in the file name only.
    const auto Dir = Home / "plots.v2";
    std::filesystem::create_directories(Dir);
    const std::string Stroke = "X1000Y1000D02*X2000D01*M02*";
    // Written in lower case while the prompt is answered with BOARD.GTL, so the plot has to be
    // found whatever the case.
    std::ofstream(Dir / "board.gtl") << Stroke;
    // Another stroke follows the end mark M02 of the first. Layer 16 must end up with two tracks,
    // so the reader goes on past that mark.
    std::ofstream(Dir / "BOARD.GBL") << Stroke << "X1000Y1500D02*X2000D01*";
    std::ofstream(Dir / "BOARD.GTO") << Stroke;
    RunWithFile(118, "FILE_OPEN", (Dir / "BOARD.GTL").string());
    EXPECT_EQ(CountTracksOn(1), 2); // the board's own track and the top copper
    EXPECT_EQ(CountTracksOn(16), 2);
    EXPECT_EQ(CountTracksOn(17), 1);
    PostCommand(99);
    Pump();
    // The plots brought one, two and one strokes. One undo removes all four and leaves the board's
    // own track.
    EXPECT_EQ(CountTracks(), 1);
}

TEST_F(ExchangeCommandsTest, HyperLynxExportWritesTheBoardDescription)
{
    RunWithFile(105, "GET_SAVE_AS_FILENAME", (Home / "si").string());
    const std::string Text = ReadFile(Home / "si.hyp");
    EXPECT_TRUE(Text.starts_with("{VERSION=1.04}\r\n{UNITS=ENGLISH LENGTH}\r\n"));
    EXPECT_TRUE(Text.ends_with("{END}\r\n"));
}

TEST_F(ExchangeCommandsTest, BetaSoftSaysItIsNotSupportedAndWritesNothing)
{
    PostCommand(103);
    Pump();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("not supported"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Home / "BOARD.inp"));
}

// A named pipe picked in an import's file prompt, or handed to a foreign board's reader, is refused at
// once with the reader's message and the board stays as it was.
TEST_F(ExchangeCommandsTest, EachImportRefusesANamedPipeAtOnce)
{
    constexpr int ImportGerberCommand = 119;
    constexpr int ImportDxfCommand = 140;
    const std::string Pipe = (Home / "PIPE.GTL").string();
    ASSERT_TRUE(MakeNamedPipe(Pipe));
    struct TCase {
        const char* Reader;
        std::function<bool()> Read; // true when the reader claims success
        std::string Told;
    };
    // Makes a menu command look like a reader function. A command gives back no result, so the
    // wrapper returns false each time; for these two cases the box, the track count and the
    // modified flag carry the proof. Number is captured by value because the returned function
    // outlives this call, while Pipe lives as long as the test.
    const auto Command = [&](int Number) {
        return [this, Number, &Pipe] {
            RunWithFile(Number, "FILE_OPEN", Pipe);
            return false;
        };
    };
    // The last case only asks whether the file is PDIF. It must answer no without a message, which
    // the empty text stands for.
    const TCase Cases[] = {
        { "Gerber import", Command(ImportGerberCommand), "The Gerber file " + Pipe + " could not be read." },
        { "DXF import", Command(ImportDxfCommand), "The DXF file " + Pipe + " could not be read." },
        { "Tango", [&] { return ImportTangoFile(Pipe); }, "The Tango file " + Pipe + " could not be read." },
        { "PADS-PCB", [&] { return ImportPadsFile(Pipe); }, "The PADS-PCB file " + Pipe + " could not be read." },
        { "PDIF", [&] { return ImportPdifFile(Pipe); }, "The PDIF file " + Pipe + " could not be read." },
        { "PDIF detection", [&] { return IsPdifFile(Pipe); }, "" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Reader);
        Boxes.clear();
        ClearBoardModified();
        // The watch starts before the read, so that it covers the whole time in which the reader
        // could wait on the pipe.
        TPipeWatch Watch(Pipe);
        EXPECT_FALSE(C.Read());
        EXPECT_FALSE(Watch.Stop()) << "the reader waited on the pipe";
        EXPECT_EQ(Boxes, C.Told.empty() ? std::vector<std::string> {} : std::vector<std::string> { C.Told });
        // A reported file error stops the running walk too: the flag goes before the board is counted.
        AbortRequested = false;
        EXPECT_EQ(CountTracks(), 1);
        EXPECT_FALSE(IsBoardModified()) << "nothing was read";
    }
}

} // namespace
