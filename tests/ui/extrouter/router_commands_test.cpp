// The router commands through the frame: the export writes the design, do file and start script; the
// script started by Run runs a stub router with the design's arguments; the direct run starts the
// router in the design's directory; the routes import replaces the routes and Undo brings them back.
#include "tests/shell/frame_fixture.h"
#include "tests/shell/input_script.h"

#include "extrouter/do_list.h"
#include "extrouter/router_export.h"
#include "files/board_file_io.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "services/text_helpers.h"
#include "shell/file_commands.h"
#include "shell/main_frame.h"
#include "tests/support/board_generator.h"
#include "tests/support/pipe_watch.h"
#include "ui/extrouter/shape_router_dialog.h"
#include "uikit/command_dispatch.h"
#include "view/redraw.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Binary mode keeps the "\r\n" line ends that the do file is checked for. A file that cannot be
// opened reads as an empty string, with no failure here.
std::string ReadFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The program, directory and arguments of the last start that RecordStart accepted. Directory
// comes before Arguments, an order that RecordStart's initializer relies on.
struct TStarted {
    std::string Program, Directory;
    std::vector<std::string> Arguments;
};
TStarted Started;

// Stands in for the program starter: it notes the request and answers success without starting a
// process. The error text is left alone.
bool RecordStart(
    const std::string& Program, const std::vector<std::string>& Arguments, const std::string& Directory, std::string&)
{
    // The values follow the order of the struct's members, not that of the parameters.
    Started = { Program, Directory, Arguments };
    return true;
}

// The starter that fails. It leaves Started alone and hands back an error text, which the direct
// run test looks for in the message box.
bool FailStart(const std::string&, const std::vector<std::string>&, const std::string&, std::string& Error)
{
    Error = "no such program";
    return false;
}

class RouterCommandsTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Boxes are answered with their default button, so a test does not stop at one. Their
        // texts are kept in the order shown, and the tests compare both number and order.
        SetMessageBoxResponder([this](MessageBoxKind Kind, const std::string& Text, const std::string&) {
            Boxes.push_back(Text);
            return DefaultMessageBoxAnswer(Kind);
        });
        // The remembered router files are global, so names left by an earlier test would otherwise
        // show up in checks such as that of LastBatchFile.
        ShapeRouterFiles = {};
        Started = {};
        // The command is only posted here. It runs inside Pump, so the new board can be checked
        // after that call and not before.
        PostCommand(110); // File > New
        Pump();
        ASSERT_NE(CurrentBoard, nullptr);
        // Puts the board into the test's own directory under the name DEMO, which is where the
        // cancel test looks for a stray DEMO.dsn.
        CurrentBoard->Title = (Home / "DEMO.PCB").string();
    }
    void TearDown() override
    {
        SetProgramStarterIn(nullptr);
        ShapeRouterFiles = {};
        // TearDown also runs when SetUp stopped at a failed ASSERT, so the settings are checked
        // for null. They are reset before the base class takes the frame down.
        if (SessionSettings)
            SessionSettings->ShapeRouterProgramName.clear();
        FrameTest::TearDown();
    }
    // Runs one command through its single file prompt, named by Dialog: types Name and presses OK,
    // or presses Cancel when Name is empty.
    void RunWithFile(int Command, const char* Dialog, const std::string& Name)
    {
        // The steps are queued before the command is posted, because the prompt runs inside Pump
        // and nothing after that call could answer it.
        TInputScript* Script = TInputScript::Start();
        Script->WaitFor(Dialog);
        if (Name.empty()) {
            Script->Click(IDCANCEL);
        } else {
            // Control 100 takes the file name in the open prompt and in the save prompt alike.
            Script->Type(100, Name);
            Script->Click(IDOK);
        }
        PostCommand(Command);
        Pump();
        // Steps left over mean that the expected prompt did not open, so a command that skipped
        // its prompt fails here.
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
    static int CountTracks()
    {
        int N = 0;
        ForEachTrack([&](TTrack*) { ++N; });
        return N;
    }
    std::vector<std::string> Boxes;
};

TEST_F(RouterCommandsTest, TheCommandsAreNoLongerListedAsNotBuilt)
{
    // The four commands this file runs: 176 imports routes, 301 runs a script, 305 starts the
    // router directly and 309 exports the design.
    for (int C : { 176, 301, 305, 309 })
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
}

TEST_F(RouterCommandsTest, ExportWritesTheDesignDoFileAndAScriptThatRunsTheRouter)
{
    // A stub router that writes down the arguments it was started with.
    const auto Bin = Home / "bin";
    std::filesystem::create_directories(Bin);
    const auto Args = Home / "args.txt";
    // The stub writes one argument to a line, so an argument split at a blank would show as an
    // extra line. It writes to a ".part" file and renames it at the end, because the test polls
    // for args.txt and must not read it half written.
    std::ofstream(Bin / "router") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << Args.string()
                                  << ".part'\nmv '" << Args.string() << ".part' '" << Args.string() << "'\n";
    // A file made by ofstream has no execute permission, and the start script could not run the
    // stub without it.
    std::filesystem::permissions(Bin / "router", std::filesystem::perms::owner_all);
    // The full path lets the script change into the router's own directory, which the check for
    // the "cd" line below relies on.
    SessionSettings->ShapeRouterProgramName = (Bin / "router").string();

    const auto Out = Home / "out dir";
    std::filesystem::create_directories(Out);
    RunWithFile(309, "GET_SAVE_AS_FILENAME", (Out / "DEMO.dsn").string());
    ASSERT_TRUE(std::filesystem::exists(Out / "DEMO.dsn"));
    const std::string DoFile = ReadFile(Out / "DEMO.do");
    EXPECT_TRUE(DoFile.starts_with("unit INCH\r\n"));
    // The directory holds a blank: every file of the do file is one quoted word of its line.
    const std::pair<const char*, const char*> Lines[] = { { "bestsave on ", "bst" }, { "status_file ", "sts" },
        { "write routes ", "rte" }, { "report vias ", "rva" } };
    // For the first pair the line looked for is: bestsave on "<Home>/out dir/DEMO.bst", ended by
    // "\r\n". Including the quotes and the line end makes sure that nothing else follows the name.
    for (const auto& [Line, Ext] : Lines)
        EXPECT_NE(
            DoFile.find(Line + ("\"" + (Out / (std::string("DEMO.") + Ext)).string() + "\"\r\n")), std::string::npos)
            << Line << "\n"
            << DoFile;
    const std::string Script = ReadFile(Out / "DEMO.sh");
    // The script changes to the router's directory, not the design's, so the design's directory
    // has to reach the router as an argument.
    EXPECT_NE(Script.find("cd '" + Bin.string() + "'"), std::string::npos) << Script;
    EXPECT_TRUE((std::filesystem::status(Out / "DEMO.sh").permissions() & std::filesystem::perms::owner_exec)
        != std::filesystem::perms::none);
    // The export remembers its script as the last batch file. The cancel test checks that this
    // name stays empty when nothing is exported.
    EXPECT_EQ(ShapeRouterFiles.LastBatchFile, (Out / "DEMO.sh").string());

    // Run > VU Dirod starts the chosen script for real.
    RunWithFile(301, "FILE_OPEN", (Out / "DEMO.sh").string());
    // The script runs as a process of its own, so its result is waited for: 200 rounds of 50 ms,
    // 10 seconds at most, ending early once the file is there.
    for (int I = 0; I < 200 && !std::filesystem::exists(Args); ++I)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(Args));
    // The design's directory arrives as one argument despite its blank. The design itself is given
    // by bare name, while the do and did files carry their full paths.
    const std::string Want = Out.string() + "\n-design\nDEMO.dsn\n-do\n" + (Out / "DEMO.do").string()
        + "\n-noclean\n-did\n" + (Out / "DEMO.did").string() + "\n";
    EXPECT_EQ(ReadFile(Args), Want);
}

TEST_F(RouterCommandsTest, TheDirectRunStartsTheRouterInTheDesignsDirectoryAndAFailureIsTold)
{
    std::ofstream(Home / "B.dsn") << "(pcb B)\n";
    // A bare name without a directory has to reach the starter unchanged. RecordStart accepts it,
    // so no such program needs to exist.
    SessionSettings->ShapeRouterProgramName = "no-such-router-here";
    // Adds the closing "-quit" to the expected arguments. The export test leaves this setting
    // alone and expects no such word.
    GetShapeRouterSetup()->QuitWhenDone = 1;
    SetProgramStarterIn(RecordStart);
    RunWithFile(305, "FILE_OPEN", (Home / "B.dsn").string());
    EXPECT_EQ(Started.Program, "no-such-router-here");
    EXPECT_EQ(Started.Directory, Home.string());
    // Here the design comes first with its full path, without "-design" or a directory argument
    // before it. The do and did names are the design's name with another extension.
    const std::vector<std::string> Want = { (Home / "B.dsn").string(), "-do", (Home / "B.do").string(), "-noclean",
        "-did", (Home / "B.did").string(), "-quit" };
    EXPECT_EQ(Started.Arguments, Want);
    // A start that worked says nothing. This also makes the single box counted below the one of
    // the failed start.
    EXPECT_TRUE(Boxes.empty());

    SetProgramStarterIn(FailStart);
    RunWithFile(305, "FILE_OPEN", (Home / "B.dsn").string());
    ASSERT_EQ(Boxes.size(), 1u);
    // The starter's own error text has to be part of the message, so the user learns the reason.
    EXPECT_NE(Boxes[0].find("no such program"), std::string::npos) << Boxes[0];
}

TEST_F(RouterCommandsTest, TheRoutesImportIsOneUndoStep)
{
    TTrack T;
    CopyTrackDefaults(&T);
    // The old track starts at X 1000 mil and the imported ones at 500 and 900, so X1 alone tells
    // which track is left after Undo.
    T.X1 = MilToUnits(1000), T.Y1 = MilToUnits(1000), T.X2 = MilToUnits(2000), T.Y2 = MilToUnits(1000);
    T.Width = MilToUnits(10);
    TNet* N = AddNet();
    N->Name = "SIG";
    // The net is set on the record AddTrack returns, since that is the one on the board. Being on
    // SIG, the net the file names, is what makes the import take this track away.
    AddTrack(T)->Net = N;
    // The path gives the layer, the width 8 and three points in mils: (500,500), (900,500) and
    // (900,900). Three points make two segments, hence two tracks.
    std::ofstream(Home / "r.rte") << "(routes\n (resolution MIL 1)\n (network_out\n  (Net SIG\n"
                                     "   (wire (path Top_Layer 8 500 500 900 500 900 900))\n  )\n )\n)\n";
    RunWithFile(176, "FILE_OPEN", (Home / "r.rte").string());
    // Two new tracks, tied to no connection: the file names no pins.
    EXPECT_EQ(CountTracks(), 2);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], "Not all primitives were successfully matched to connections");
    // One Undo has to take back both the removal of the old track and the adding of the two new
    // ones.
    PostCommand(99); // Edit > Undo
    Pump();
    ASSERT_EQ(CountTracks(), 1);
    ForEachTrack([](TTrack* Left) { EXPECT_EQ(Left->X1, MilToUnits(1000)); });
}

TEST_F(RouterCommandsTest, UndoOfTheRoutesImportGivesBackTheVeryBoard)
{
    TBoardShape Shape;
    // Free tracks and vias are asked for so that there are records without a net, which the loops
    // below then put on one.
    Shape.Components = 6, Shape.Nets = 8, Shape.FreeTracks = 40, Shape.FreeVias = 10, Shape.Span = 40'000'000;
    GenerateBoard(7, Shape);
    // Drops whatever building the board may have recorded, so that the single Undo below can refer
    // to nothing but the import.
    ClearUndoList();
    TNet* First = nullptr;
    // The walk has no early exit, so the test for null keeps the first net and passes over the
    // rest.
    ForEachNet([&](TNet* N) {
        if (!First)
            First = N;
    });
    ASSERT_NE(First, nullptr);
    // Undo puts deleted records back at the heads of their lists: with every free track and via on a
    // net, and so taken away, each list comes back in its order.
    ForEachTrack([&](TTrack* T) {
        if (!T->Net)
            T->Net = First;
    });
    ForEachViaAnyLayer([&](TVia* V) {
        if (!V->Net)
            V->Net = First;
    });
    // The file names one net; the others keep their connections, and their routed flags are recomputed.
    std::ofstream(Home / "r.rte") << "(routes\n (resolution MIL 1)\n (network_out\n  (Net " << SanitizeName(First->Name)
                                  << "\n   (wire (path Top_Layer 8 500 500 900 500 900 900))\n  )\n )\n)\n";
    // The states are compared as text files, byte for byte, so a record that came back in another
    // place of its list counts as a difference, not just a lost one.
    ASSERT_TRUE(WriteBoardInFormat((Home / "BEFORE.PCB").string(), bsf_Text));
    RunWithFile(176, "FILE_OPEN", (Home / "r.rte").string());
    ASSERT_TRUE(WriteBoardInFormat((Home / "IMPORTED.PCB").string(), bsf_Text));
    // Without this check the comparison after Undo would also pass for an import that did nothing.
    ASSERT_NE(ReadFile(Home / "IMPORTED.PCB"), ReadFile(Home / "BEFORE.PCB"));
    PostCommand(99); // Edit > Undo
    Pump();
    ASSERT_TRUE(WriteBoardInFormat((Home / "UNDONE.PCB").string(), bsf_Text));
    EXPECT_EQ(ReadFile(Home / "UNDONE.PCB"), ReadFile(Home / "BEFORE.PCB"));
    PostCommand(98); // Edit > Redo
    Pump();
    ASSERT_TRUE(WriteBoardInFormat((Home / "REDONE.PCB").string(), bsf_Text));
    // Redo has to lead to the same bytes as the import itself, so the step is checked in both
    // directions.
    EXPECT_EQ(ReadFile(Home / "REDONE.PCB"), ReadFile(Home / "IMPORTED.PCB"));
}

TEST_F(RouterCommandsTest, TheRemovedRoutesLeaveTheWindowOnceTheImportHasSpoken)
{
    const TPixelBoard View = OpenPixelBoard((Home / "SHOWN.PCB").string(), 0, MilToUnits(10));
    TTrack T;
    CopyTrackDefaults(&T);
    T.X1 = MilToUnits(1000), T.Y1 = MilToUnits(1000), T.X2 = MilToUnits(2000), T.Y2 = MilToUnits(1000);
    T.Width = MilToUnits(50);
    TNet* N = AddNet();
    N->Name = "SIG";
    AddTrack(T)->Net = N;
    // The board is drawn with the old track first. Otherwise there would be nothing in the window
    // for the import to remove.
    RefreshBoardWindow();
    Pump();
    // Reads one pixel of the window at a point given in board units; View turns the units into
    // pixels. The device context is given back before the colour is returned.
    const auto PixelAt = [&](TCoord X, TCoord Y) {
        HDc Dc = GetDC(View.Window);
        const ColorRef C = GetPixel(Dc, View.PX(X), View.PY(Y));
        ReleaseDC(View.Window, Dc);
        return C;
    };
    // Off the track and off the grid.
    const ColorRef Background = PixelAt(MilToUnits(1505), MilToUnits(1305));
    // Makes sure that the old track is visible at its middle. If it had not been drawn, the check
    // that it is gone would pass for nothing.
    ASSERT_NE(PixelAt(MilToUnits(1500), MilToUnits(1000)), Background);
    // One segment from (500,500) to (900,500), 50 mil wide. Its middle is (700,500), the point
    // read at the end.
    std::ofstream(Home / "r.rte") << "(routes\n (resolution MIL 1)\n (network_out\n  (Net SIG\n"
                                     "   (wire (path Top_Layer 50 500 500 900 500))\n  )\n )\n)\n";
    RunWithFile(176, "FILE_OPEN", (Home / "r.rte").string());
    ASSERT_EQ(Boxes.size(), 1u);
    // The background is read again at the same point, so a window that changed colour as a whole
    // does not pass for a removed track.
    EXPECT_EQ(PixelAt(MilToUnits(1505), MilToUnits(1305)), Background);
    EXPECT_EQ(PixelAt(MilToUnits(1500), MilToUnits(1000)), Background) << "the old track is gone from the window";
    EXPECT_NE(PixelAt(MilToUnits(700), MilToUnits(500)), Background) << "the new one is drawn";
}

TEST_F(RouterCommandsTest, WiresOfNoLengthAreCountedAndTold)
{
    TNet* N = AddNet();
    N->Name = "SIG";
    // The first wire is a single segment from a point to itself. The second has four points and so
    // three segments, the middle one from (900,500) to itself. That makes two segments of no
    // length and two real tracks.
    std::ofstream(Home / "r.rte") << "(routes\n (resolution MIL 1)\n (network_out\n  (Net SIG\n"
                                     "   (wire (path Top_Layer 8 500 500 500 500))\n"
                                     "   (wire (path Top_Layer 8 500 500 900 500 900 500 900 900))\n  )\n )\n)\n";
    RunWithFile(176, "FILE_OPEN", (Home / "r.rte").string());
    EXPECT_EQ(CountTracks(), 2);
    ASSERT_EQ(Boxes.size(), 2u);
    // The order matters: the message about connections comes first, then the count of what was
    // left out.
    EXPECT_EQ(Boxes[0], "Not all primitives were successfully matched to connections");
    EXPECT_EQ(Boxes[1], "Wire segments of no length left out of the routes file: 2");
}

TEST_F(RouterCommandsTest, CancelInThePromptsChangesNothing)
{
    // An empty name makes RunWithFile press Cancel. It also checks that the prompt did open, so a
    // command that does nothing at all fails as well.
    RunWithFile(309, "GET_SAVE_AS_FILENAME", "");
    RunWithFile(305, "FILE_OPEN", "");
    RunWithFile(301, "FILE_OPEN", "");
    RunWithFile(176, "FILE_OPEN", "");
    EXPECT_FALSE(std::filesystem::exists(Home / "DEMO.dsn"));
    EXPECT_TRUE(ShapeRouterFiles.LastBatchFile.empty());
    EXPECT_TRUE(Started.Program.empty());
}

// A named pipe picked in the routes import's or the do list's file prompt is refused at once with the
// reader's message; the board and the list stay as they were.
TEST_F(RouterCommandsTest, ARoutesFileOrDoListThatIsAPipeIsRefusedAtOnce)
{
    constexpr int ImportRoutesCommand = 176;
    constexpr int EditDoFileButton = 3, LoadDoListButton = 6;
    const std::string Pipe = (Home / "PIPE.rte").string();
    ASSERT_TRUE(MakeNamedPipe(Pipe));
    // A list with one entry, so that a refused load which emptied or replaced the list would be
    // seen.
    const TDoList Before = { *MakeDoListEntry(28) };
    // One reader of files: the name shown with a failure, the steps that lead it to the pipe, and
    // the one message it has to give.
    struct TCase {
        const char* Reader;
        std::function<void()> Run;
        std::string Told;
    };
    const TCase Cases[] = {
        { "routes import", [&] { RunWithFile(ImportRoutesCommand, "FILE_OPEN", Pipe); },
            "The routes file " + Pipe + " could not be read." },
        { "do list",
            [&] {
                // The dialogs nest: the set-up opens the do list, which opens the file prompt.
                // After the prompt each outer dialog is waited for again before it is closed. The
                // do list is closed with OK, so that a changed list would be kept and noticed.
                TInputScript* Script = TInputScript::Start();
                Script->WaitFor("SETUP_CCT");
                Script->Click(EditDoFileButton);
                Script->WaitFor("TRM_DO");
                Script->Click(LoadDoListButton);
                Script->WaitFor("FILE_OPEN");
                Script->Type(100, Pipe);
                Script->Click(IDOK);
                Script->WaitFor("TRM_DO");
                Script->Click(IDOK);
                Script->WaitFor("SETUP_CCT");
                Script->Click(IDCANCEL);
                // Returns once the set-up dialog has closed, so the whole script has to be queued
                // before this call.
                RunShapeRouterSetup(MainFrame);
                EXPECT_TRUE(Script->Done());
                TInputScript::Stop(Script);
            },
            "Invalid File Access" },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Reader);
        Boxes.clear();
        DoList = Before;
        ClearBoardModified();
        // Opening a named pipe for reading normally blocks until someone opens it for writing. The
        // watch is set up before the reader runs, and Stop tells whether the reader waited.
        TPipeWatch Watch(Pipe);
        C.Run();
        EXPECT_FALSE(Watch.Stop()) << "the reader waited on the pipe";
        EXPECT_EQ(Boxes, std::vector<std::string> { C.Told });
        EXPECT_EQ(DoList, Before);
        EXPECT_FALSE(IsBoardModified());
        // The flag is global, so an abort raised by one case must not carry over into the next.
        AbortRequested = false;
    }
    // The do list is global as well and is left empty for the tests that follow.
    DoList.clear();
}

} // namespace
