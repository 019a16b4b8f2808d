// Whole photoplot runs on a fixture board: the files of every enabled plot, gerbv reading each of them,
// the plain and the embedded forms agreeing, the match report, and runs that cannot complete.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "netlist/unroute.h"
#include "output/gerber/aperture_match.h"
#include "output/gerber/aperture_table.h"
#include "output/gerber/photoplot_job.h"
#include "output/walk/plot_walk.h"
#include "services/date_time.h"
#include "services/safe_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// Runs complete photoplot jobs on a small board in a scratch folder and checks what they leave
// behind: plot and aperture files, the result record, messages and the board itself. A test places
// primitives, builds the aperture table or sets it by hand, sets the options and calls
// RunPhotoplotFiles with a base path, then reads the files back as raw bytes. Board, options,
// aperture table and clock hook are global state, which SetUp puts into a known condition before
// each test. The aperture table has to be filled after the primitives are placed, because the run
// matches the board's shapes against it.
std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// A constant time, so that whatever the run takes from ClockHooks.Now is the same in two runs.
std::int64_t FixedClock()
{
    return 1798280430;
}

TCoord M(double Mil)
{
    return MilToUnits(Mil);
}

// The lines after the header and the aperture definitions: what the plot itself holds.
std::string PlotBody(const std::string& File)
{
    // The first line starting with D is the first aperture selection; embedded definitions start
    // with % and are passed over. Adding 2 skips the CR LF, so "G01*\r\nD10*" yields "D10*".
    // Without such a line the body is empty, and two empty bodies compare equal, so callers also
    // check that it is not.
    std::size_t At = File.find("\r\nD");
    return At == std::string::npos ? std::string() : File.substr(At + 2);
}

// Gives each test an open imperial board, fake services and its own scratch folder; the static
// helpers take mil and convert to board units.
class PhotoplotTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("gerber-" + ScopedTempDir::CurrentTestTag());
        ClockHooks.Now = FixedClock;
        ResetSettingsToDefaults();
        CurrentBoard = OpenBoard();
        SetBoardImperialUnits(true);
        CurrentBoard->Title = Path("FIXTURE.PCB");
        InitStrokeFonts();
        ClearApertureTable();
        TArtworkOptions& A = *GetArtworkOptions();
        A.DrillGuideSize = M(20);
        A.DrillSymbolSize = M(50);
        // Six plots are enabled here. The file counts in the tests follow from it: 6 files with
        // embedded apertures, 12 when each plot also gets an aperture file.
        A.PlotLayers.fill(0);
        for (int Code : { 1, 16, 17, 21, 27, 41 })
            A.PlotLayers[static_cast<std::size_t>(Code)] = 1;
        TGerberOptions& G = *GetGerberOptions();
        G.CenterOnFilm = 0;
        G.SoftwareArcs = 0;
    }
    void TearDown() override
    {
        // The hook is global; left set, it would hand the fixed time to tests that run later.
        ClockHooks.Now = nullptr;
        ClearApertureTable();
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Path(const std::string& Name) const { return (Scratch->Path() / Name).string(); }

    static void Track(double X1, double Y1, double X2, double Y2, double W, TLayer Layer = 1)
    {
        TTrack T;
        T.Layer = Layer;
        T.X1 = M(X1);
        T.Y1 = M(Y1);
        T.X2 = M(X2);
        T.Y2 = M(Y2);
        T.Width = M(W);
        AddTrack(T);
    }
    // Places a multilayer pad with one size and shape on top, middle and bottom, and a 28 mil
    // hole. The defaults are copied first because copying them later would overwrite the values
    // set here.
    static void Pad(double X, double Y, double XS, double YS, std::int16_t Shape, double Rotation = 0)
    {
        TPad P;
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = M(X);
        P.Y = M(Y);
        P.TopXSize = P.MidXSize = P.BottomXSize = M(XS);
        P.TopYSize = P.MidYSize = P.BottomYSize = M(YS);
        P.TopShape = P.MidShape = P.BottomShape = Shape;
        P.HoleSize = M(28);
        P.Rotation = Rotation;
        AddPad(P);
    }
    // Tracks, an arc, a fill, text and pads of every shape at 0, 90 and 30 degrees, and a via.
    void MakeFixture()
    {
        Track(1000, 1000, 2000, 1000, 12);
        Track(2000, 1000, 2000, 1500, 12);
        Track(1000, 1200, 1800, 1200, 40, 16);
        TArc A;
        A.Layer = 1;
        A.CenterX = M(2500);
        A.CenterY = M(1500);
        A.Radius = M(200);
        A.StartAngle = 0;
        A.EndAngle = 90;
        A.Width = M(10);
        AddArc(A);
        TFill F;
        F.Layer = 1;
        F.X1 = M(1000);
        F.Y1 = M(1600);
        F.X2 = M(1300);
        F.Y2 = M(1800);
        AddFill(F);
        TStringPrim S;
        S.Layer = 17;
        S.X = M(1000);
        S.Y = M(2000);
        S.Height = M(60);
        S.LineWidth = M(8);
        S.Text = "KDX";
        AddString(S);
        Pad(1000, 1000, 60, 60, ShapeRound);
        Pad(2000, 1500, 60, 40, ShapeRectangle);
        Pad(2200, 1000, 60, 40, ShapeRectangle, 90);
        Pad(2400, 1000, 60, 40, ShapeRectangle, 30);
        Pad(2600, 1000, 62, 62, ShapeOctagon);
        TVia V;
        CopyViaDefaults(&V);
        V.X = M(1500);
        V.Y = M(1500);
        V.Diameter = M(40);
        V.HoleSize = M(20);
        AddVia(V);
    }

    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

// With embedded apertures a plot is a single file, so six enabled plots give six names in Written.
TEST_F(PhotoplotTest, EveryEnabledPlotIsWrittenAndGerbvReadsItWithoutComplaint)
{
    MakeFixture();
    GetGerberOptions()->EmbeddedApertures = 1;
    CreateApertureListFromBoard();
    ASSERT_GT(ApertureCount(), 5);
    const TPhotoplotResult R = RunPhotoplotFiles(Path("FIXTURE.PCB"));
    EXPECT_TRUE(R.Failed.empty());
    EXPECT_FALSE(R.Aborted);
    EXPECT_EQ(PhotoplotResultText(R), "Photo-Plot is Finished");
    ASSERT_EQ(R.Written.size(), 6u);
    for (const char* Suffix : { "GTL", "GBL", "GTO", "GTS", "GG1", "GD1" }) {
        SCOPED_TRACE(Suffix);
        const std::string Name = Path(std::string("FIXTURE.") + Suffix);
        const std::string Text = ReadFile(Name);
        ASSERT_FALSE(Text.empty());
        EXPECT_EQ(Text.substr(Text.size() - 6), "M02*\r\n");
        // Without gerbv the loop goes on to the next suffix, so the checks on the file's text
        // still run for all six plots.
        if (std::system("command -v gerbv >/dev/null 2>&1") != 0)
            continue;
        const std::string Log = Name + ".log";
        const std::string Command = "gerbv -x png -D 100 -o '" + Name + ".png' '" + Name + "' >'" + Log + "' 2>&1";
        ASSERT_EQ(std::system(Command.c_str()), 0);
        // The exit status alone is not relied on: the command sends both output streams to the
        // log, which is searched as well.
        EXPECT_EQ(ReadFile(Log).find("CRITICAL"), std::string::npos) << ReadFile(Log);
        EXPECT_TRUE(std::filesystem::exists(Name + ".png"));
    }
    // Each aperture is selected once per file.
    const std::string Top = ReadFile(Path("FIXTURE.GTL"));
    // Coordinates are in inches with three decimals, so one unit is 1 mil and the track's start at
    // 1000 mil appears as 1000.
    EXPECT_NE(Top.find("X1000Y1000D02*"), std::string::npos);
    std::size_t Selections = 0;
    // Lines beginning D0 are operations (D01 to D03), not selections; aperture codes start at D10.
    for (std::size_t At = Top.find("\r\nD"); At != std::string::npos; At = Top.find("\r\nD", At + 1))
        if (Top.compare(At + 2, 2, "D0") != 0)
            ++Selections;
    EXPECT_GT(Selections, 2u);
}

TEST_F(PhotoplotTest, PlainAndEmbeddedFormsHoldTheSamePlot)
{
    MakeFixture();
    CreateApertureListFromBoard();
    // Both runs use the same aperture table, so the D codes agree and the bodies can be compared
    // byte for byte.
    GetGerberOptions()->EmbeddedApertures = 0;
    const TPhotoplotResult Plain = RunPhotoplotFiles(Path("PLAIN"));
    ASSERT_EQ(Plain.Written.size(), 12u); // six plots, each with its aperture file
    GetGerberOptions()->EmbeddedApertures = 1;
    const TPhotoplotResult X = RunPhotoplotFiles(Path("EMBED"));
    ASSERT_EQ(X.Written.size(), 6u);
    for (const char* Suffix : { "GTL", "GBL", "GTO", "GTS", "GG1", "GD1" }) {
        SCOPED_TRACE(Suffix);
        const std::string D = ReadFile(Path(std::string("PLAIN.") + Suffix));
        const std::string E = ReadFile(Path(std::string("EMBED.") + Suffix));
        // The two headers differ in where the asterisk stands against the percent sign, and the
        // embedded form adds A for absolute coordinates. 27 characters cover the plain header
        // through G01*; 29 cover the embedded one and the CR after it.
        EXPECT_EQ(D.substr(0, 27), "*%FSLX23Y23%*\r\n*MOIN*\r\nG01*");
        EXPECT_EQ(E.substr(0, 29), "%FSLAX23Y23*%\r\n%MOIN*%\r\nG01*\r");
        EXPECT_EQ(PlotBody(D), PlotBody(E));
        EXPECT_FALSE(PlotBody(D).empty());
    }
    // The aperture files of two different plots are identical: they list the whole table, not just
    // what one plot uses.
    EXPECT_EQ(ReadFile(Path("PLAIN.ATL")), ReadFile(Path("PLAIN.AG1")));
    // Emptied first, so that the count below can come from nothing but the loaded file.
    ClearApertureTable();
    ASSERT_TRUE(LoadApertureFile(Path("PLAIN.ATL")));
    EXPECT_GT(ApertureCount(), 5);
}

// The base name is cut at the first dot of the file name only: a board in a folder with dots in its
// name, or one beyond 80 characters, keeps its plots in that folder under the board's name.
TEST_F(PhotoplotTest, ThePlotsGoBesideTheNameGivenWhateverItsFolderIsCalled)
{
    MakeFixture();
    CreateApertureListFromBoard();
    GetGerberOptions()->EmbeddedApertures = 0;
    const struct {
        std::string Folder, Name, Base;
    } Cases[] = {
        { "v1.2/out", "BOARD.PCB", "BOARD" },
        { "v1.2/out", "BOARD.v3.PCB", "BOARD" },
        { "a.b", "NODOT", "NODOT" },
        { std::string(90, 'd'), "LONG.PCB", "LONG" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Folder + "/" + C.Name);
        // Accepts a folder that already exists, which the first two cases need since they share
        // one.
        std::filesystem::create_directories(Path(C.Folder));
        const TPhotoplotResult R = RunPhotoplotFiles(Path(C.Folder + "/" + C.Name));
        EXPECT_TRUE(R.Failed.empty());
        ASSERT_EQ(R.Written.size(), 12u);
        for (const std::string& F : R.Written)
            EXPECT_EQ(std::filesystem::path(F).parent_path(), std::filesystem::path(Path(C.Folder)));
        EXPECT_TRUE(std::filesystem::exists(Path(C.Folder + "/" + C.Base + ".GTL")));
        EXPECT_TRUE(std::filesystem::exists(Path(C.Folder + "/" + C.Base + ".ATL")));
    }
    // Cutting "v1.2/out/BOARD.PCB" at the first dot of the whole path would have put the plot
    // here.
    EXPECT_FALSE(std::filesystem::exists(Path("v1.GTL")));
}

// Two ".LEGEND" strings on the drill drawing: the second table is the first one moved, every stroke of
// its counts, symbols and sizes.
TEST_F(PhotoplotTest, TwoDrillLegendsWriteTheSameTable)
{
    MakeFixture();
    // A sixth 28 mil pad hole beside the via's 20 mil one, so the board has two hole sizes with
    // different counts.
    Pad(1200, 1600, 60, 60, ShapeRound);
    for (const double X : { 5000.0, 9000.0 }) {
        TStringPrim S;
        S.Layer = DrillDrawingLayer;
        S.X = M(X);
        S.Y = M(1000);
        S.Height = M(60);
        S.LineWidth = M(8);
        S.Text = ".LEGEND";
        AddString(S);
    }
    CreateApertureListFromBoard();
    GetGerberOptions()->EmbeddedApertures = 1;
    GetArtworkOptions()->PlotLayers.fill(0);
    GetArtworkOptions()->PlotLayers[pc_DrillDrawing] = 1;
    ASSERT_EQ(RunPhotoplotFiles(Path("LEGEND")).Written.size(), 1u);
    // Every point the file goes to, by legend, from its string's X.
    std::vector<std::pair<long, long>> Points[2];
    std::istringstream In(PlotBody(ReadFile(Path("LEGEND.GD1"))));
    // Kept across lines because a block may leave out a coordinate that has not changed: after
    // X5000Y1000D02*, the block X5100D01* goes to (5100, 1000).
    long X = 0, Y = 0;
    for (std::string Line; std::getline(In, Line);) {
        if (const std::size_t At = Line.find('X'); At != std::string::npos)
            X = std::stol(Line.substr(At + 1));
        if (const std::size_t At = Line.find('Y'); At != std::string::npos)
            Y = std::stol(Line.substr(At + 1));
        if (Line.find('X') == std::string::npos && Line.find('Y') == std::string::npos)
            continue;
        // The windows open 100 mil left of each string; points below 4900 belong to the fixture
        // and are dropped. Subtracting the string's X makes the tables comparable: 5100 and 9100
        // both become 100.
        if (X >= 4900 && X < 8900)
            Points[0].emplace_back(X - 5000, Y);
        else if (X >= 8900)
            Points[1].emplace_back(X - 9000, Y);
    }
    // Guards the comparison below, which two empty tables would also pass.
    ASSERT_GT(Points[0].size(), 20u);
    // Where the pen came from decides only which points are written twice.
    for (auto& P : Points) {
        // std::unique removes neighbouring repeats only, so the points must be sorted first.
        std::sort(P.begin(), P.end());
        P.erase(std::unique(P.begin(), P.end()), P.end());
    }
    EXPECT_EQ(Points[0], Points[1]);
}

TEST_F(PhotoplotTest, UnmatchedShapesWriteTheReportAndNoPlot)
{
    MakeFixture();
    // One 12 mil aperture for flashing is the whole table, which leaves fixture shapes without a
    // match.
    TAperture Only;
    Only.DCode = 10;
    Only.XSize = Only.YSize = M(12);
    Only.Use = au_Flashing;
    ApertureTable = { Only };
    const TPhotoplotResult R = RunPhotoplotFiles(Path("FIXTURE"));
    EXPECT_TRUE(R.MatchFailed);
    EXPECT_TRUE(R.Written.empty());
    EXPECT_FALSE(std::filesystem::exists(Path("FIXTURE.GTL")));
    // The text is empty because the failure has already been shown as a message, checked at the
    // end.
    EXPECT_EQ(PhotoplotResultText(R), "");
    ASSERT_EQ(R.MatchReport, Path("FIXTURE.MAT"));
    std::string Report = ReadFile(R.MatchReport);
    const std::string Dir = Scratch->Path().string() + "/";
    // The report contains the scratch folder's path, which the golden file cannot know. The search
    // restarts from the top after each erase and ends because the text keeps getting shorter.
    for (std::size_t At = Report.find(Dir); At != std::string::npos; At = Report.find(Dir))
        Report.erase(At, Dir.size());
    EXPECT_EQ(Report, ReadFile(SourcePath("tests/output/golden/gerber_match.MAT")));
    EXPECT_EQ(Services->MessageTexts().back(), "Failed to Match All Shapes. See File : " + Path("FIXTURE.MAT"));
}

TEST_F(PhotoplotTest, AFileThatCannotBeWrittenMakesTheRunIncomplete)
{
    MakeFixture();
    CreateApertureListFromBoard();
    GetGerberOptions()->EmbeddedApertures = 1;
    const TPhotoplotResult R = RunPhotoplotFiles(Path("missing-dir/BOARD"));
    EXPECT_TRUE(R.Aborted);
    // The run stops at the first plot that fails instead of trying the other five, hence one entry
    // and one message.
    ASSERT_EQ(R.Failed.size(), 1u);
    EXPECT_EQ(R.Failed[0], Path("missing-dir/BOARD.GTL"));
    EXPECT_NE(PhotoplotResultText(R).find("Photo-Plot is incomplete"), std::string::npos);
    EXPECT_EQ(Services->Messages.size(), 1u); // the file error, once
}

TEST_F(PhotoplotTest, AFileThatCannotReplaceItsOldOneLeavesEveryOldFileOfTheRun)
{
    MakeFixture();
    CreateApertureListFromBoard();
    GetGerberOptions()->EmbeddedApertures = 0;
    const TPhotoplotResult First = RunPhotoplotFiles(Path("BOARD"));
    ASSERT_EQ(First.Written.size(), 12u);
    std::vector<std::string> Old;
    for (const std::string& F : First.Written) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next run. Each file holds its own name, which would reveal old contents put back
        // under the wrong one.
        std::ofstream(F, std::ios::binary) << "old " << F;
        Old.push_back("old " + F);
    }
    // Drops messages from the first run, so the count below belongs to the second alone.
    Services->Messages.clear();
    // The third file of the run cannot take its name: the files before it were already in place.
    InjectSafeFileFault(TSafeFileFault::Rename, 2);
    const TPhotoplotResult R = RunPhotoplotFiles(Path("BOARD"));
    // Disarmed before the assertions, since a failing ASSERT returns at once and would leave the
    // fault set for later tests.
    InjectSafeFileFault(TSafeFileFault::None);
    EXPECT_TRUE(R.Aborted);
    // Two files had already taken their names when the third failed; they are rolled back and must
    // not be reported as written.
    EXPECT_TRUE(R.Written.empty());
    ASSERT_EQ(R.Failed.size(), 1u);
    EXPECT_EQ(R.Failed[0], First.Written[2]);
    EXPECT_EQ(Services->Messages.size(), 1u); // the file error, once
    EXPECT_NE(PhotoplotResultText(R).find(First.Written[2]), std::string::npos);
    for (std::size_t I = 0; I < Old.size(); ++I)
        EXPECT_EQ(ReadFile(First.Written[I]), Old[I]);
    // Exactly the 12 plot and aperture files may remain in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Scratch->Path()), {}), 12)
        << "a temporary file was left behind";
}

TEST_F(PhotoplotTest, ExactDuplicatesAreWrittenOnceAndPutBackAfterTheRun)
{
    Track(1000, 1000, 2000, 1000, 12);
    CreateApertureListFromBoard();
    GetGerberOptions()->EmbeddedApertures = 1;
    ASSERT_FALSE(RunPhotoplotFiles(Path("ONCE")).Written.empty());
    const std::string Once = PlotBody(ReadFile(Path("ONCE.GTL")));
    ASSERT_FALSE(Once.empty());
    // The same track again, with the width the aperture table was built for, so the table still
    // fits the board.
    Track(1000, 1000, 2000, 1000, 12);
    struct TCase {
        bool On;
        const char* Name;
    };
    for (const TCase C : { TCase { true, "ON" }, TCase { false, "OFF" } }) {
        SCOPED_TRACE(C.Name);
        SessionSettings->RemoveDuplicatesOnOutput = C.On;
        ASSERT_FALSE(RunPhotoplotFiles(Path(C.Name)).Written.empty());
        // One comparison serves both cases: with removal on the body equals that of the single
        // track, with it off the second track makes it differ.
        EXPECT_EQ(PlotBody(ReadFile(Path(std::string(C.Name) + ".GTL"))) == Once, C.On);
        int Tracks = 0;
        ForEachTrack([&](TTrack*) { ++Tracks; });
        // The board must hold both tracks in either case: duplicates leave it for the length of
        // the run, and afterwards the removed list is empty and the busy state released.
        EXPECT_EQ(Tracks, 2);
        EXPECT_EQ(RemovedDuplicateCount(), 0);
        EXPECT_FALSE(IsBoardBusy());
    }
}

TEST_F(PhotoplotTest, ChecksStopTheRunBeforeAnyFile)
{
    // SetUp cleared the aperture table, so this run is refused before the board's contents matter.
    EXPECT_FALSE(RunPhotoplotFiles(Path("EMPTY")).Started);
    EXPECT_EQ(Services->MessageTexts(), std::vector<std::string> { "No Apertures Loaded" });
    MakeFixture();
    CreateApertureListFromBoard();
    // With CenterOnFilm at 0, the fixture's pad at X 2600 lies beyond a film 2000 mil wide.
    GetGerberOptions()->FilmSizeX = M(2000);
    EXPECT_FALSE(RunPhotoplotFiles(Path("SMALL")).Started);
    EXPECT_FALSE(std::filesystem::exists(Path("SMALL.GTL")));
}

} // namespace
