// Routing runs end to end on generated boards: the passes in their order, the log, the results file,
// scoped runs, aborts, and the per-connection line-probe step.
#include "autoroute/pass_driver.h"

#include "autoroute/route_all.h"
#include "autoroute/route_log.h"
#include "model/containers.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/status_walks.h"
#include "services/date_time.h"
#include "tests/autoroute/route_fixture.h"
#include "tests/support/board_generator.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t Noon = 1'798'290'000;
// The fixture's clock hook reads this variable on each call, so a test gets an exact elapsed time
// by assigning to it, with no waiting and no new hook.
std::int64_t ClockSeconds = Noon;

// A pattern that joins two ends on one horizontal line on the horizontal layer when the line is clear.
void StraightPattern()
{
    // The two ends come from the shared ConnectionEnds and the layer from the run state, since a
    // pattern takes no arguments. When the ends differ in Y or the segment is blocked nothing is
    // laid, and the connection stays unrouted.
    const TConnectionEnds& E = ConnectionEnds;
    const TLayer L = RouteRunState.HorizontalRouteLayer;
    if (E.Y1 == E.Y2 && IsRouteSegmentClear(E.X1, E.Y1, E.X2, E.Y2, L, false))
        CreateRouterTrack(E.X1, E.Y1, E.X2, E.Y2, L);
}

std::vector<std::pair<int, int>> PairsTried;
void RecordPairPattern()
{
    // Pairs are stored as (vertical, horizontal), the order the expected list uses. No track is
    // laid here.
    PairsTried.emplace_back(RouteRunState.VerticalRouteLayer, RouteRunState.HorizontalRouteLayer);
}

std::vector<std::string> Ran;

// Counted down by the message pump hook. The abort is raised when it reaches exactly zero, so a
// start value of 3 stops the run at the third pump; later pumps go negative and leave the flag
// alone.
int PumpsBeforeAbort = 0;

class PassDriverTest : public RouteTest {
protected:
    // Starts with every listed pass switched off, so each test turns on just the passes it is
    // about. The engines and the clock are globals, which is why TearDown has to put them back.
    void SetUp() override
    {
        RouteTest::SetUp();
        // A global that outlives a test: one test below sets it directly to write log lines
        // without a run.
        RouteLogOpen = false;
        ClockSeconds = Noon;
        ClockHooks.Now = [] { return ClockSeconds; };
        Ran.clear();
        PairsTried.clear();
        TRouterSetup& Setup = *GetRouterSetup();
        Setup.PreRouter = Setup.SmdStringer = Setup.MemoryPass = Setup.LineProbe = Setup.MazePass = 0;
        Setup.SmoothPass = Setup.MiterCorners = Setup.SmdFanOut = 0;
        GetDesignRules()->TrackClearance = GetDesignRules()->PadClearance = Mil(10);
        SetBoardTitle(Dir.PathOf("DEMO.PCB"));
        Setup.OutputFileName = Dir.PathOf("RDEMO.PCB");
    }
    void TearDown() override
    {
        // Tests overwrite entries of this table with their own lambdas. Without the reset a stub
        // would still be in place for the next test in the process.
        RoutePassEngines = BuiltRoutePassEngines();
        ClockHooks.Now = nullptr;
        RouteTest::TearDown();
    }

    // The generated board of these tests: 3 x 2 footprints on 2 layers, with two buses.
    void RouteBoard(std::uint32_t Seed = 7)
    {
        // The golden log and the expected six routed connections depend on this shape and the
        // default seed. Changing either means checking both again.
        TRouteBoardShape Shape;
        Shape.Columns = 3;
        Shape.Rows = 2;
        Shape.Nets = 6;
        GenerateRouteBoard(Seed, Shape);
    }

    void SomethingToUndo()
    {
        // A real track with a recorded insertion, so that the undo list is not empty and RouteAll
        // has a reason to ask before clearing it.
        TTrack R;
        R.Layer = 1, R.X1 = 0, R.Y1 = 0, R.X2 = Mil(10), R.Y2 = 0, R.Width = Mil(10);
        BeginUndoGroup("Place Track");
        RecordInsertion(uo_Track, AddTrack(R));
    }

    // Counted whatever the abort flag says.
    int Connections(bool RoutedOnly = false)
    {
        // The flag is lowered for the walk and then put back, so that counting after an aborted
        // run leaves the flag as the run set it for later checks.
        const bool Aborted = AbortRequested;
        AbortRequested = false;
        int N = 0;
        // The condition adds 1 or 0. With RoutedOnly false the left side is true and each
        // connection counts; with it true, just the routed ones do.
        ForEachConnection([&](TConnection* C) { N += !RoutedOnly || IsConnectionRouted(C); });
        AbortRequested = Aborted;
        return N;
    }
    int RoutedConnections() { return Connections(true); }

    static std::string Upper(std::string S)
    {
        for (char& C : S)
            C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
        return S;
    }

    // The log with the test's directory, date and time put back as placeholders.
    std::string PortableLog()
    {
        std::ifstream In(Dir.PathOf("DEMO.LOG"), std::ios::binary);
        std::stringstream Text;
        Text << In.rdbuf();
        std::string S = Text.str();
        const auto Replace = [&](const std::string& From, const std::string& To) {
            // The search resumes after the inserted text, so a replacement that contained its own
            // search text would not loop. From must not be empty: an empty string matches at every
            // position and the loop would not end.
            for (std::size_t At = S.find(From); At != std::string::npos; At = S.find(From, At + To.size()))
                S.replace(At, From.size(), To);
        };
        // The directory is looked for in upper case, as the log writes it. In its original case it
        // would be missed and the temporary path would end up in the comparison.
        Replace(Upper(Dir.Path().string()), "<DIR>");
        TCalendarDate D;
        // Asked for after the run, which works because the fixture's clock stands still unless a
        // test moves it: the values match those in the log.
        GetCalendarDate(D);
        TTimeOfDay T;
        GetTimeOfDay(T);
        Replace(
            ": " + std::to_string(D.Day) + "-" + std::to_string(D.Month) + "-" + std::to_string(D.Year), ": <DATE>");
        // The minute is padded to two digits and the hour is not, so five past nine is searched as
        // ': 9:05'. The leading colon and space keep the match to a labelled field.
        Replace(
            ": " + std::to_string(T.Hour) + ":" + (T.Minute < 10 ? "0" : "") + std::to_string(T.Minute), ": <TIME>");
        return S;
    }

    FakeServices Fake;
    ScopedTempDir Dir { ScopedTempDir::CurrentTestTag() };
};

TEST_F(PassDriverTest, RouteAllRunsTheLineProbeWritesTheLogAndSavesTheResult)
{
    RouteBoard();
    RoutePassEngines.LineProbePatterns = { StraightPattern };
    GetRouterSetup()->LineProbe = 1;
    SomethingToUndo();
    const int Total = Connections();
    // The answers are queued in the order the run asks: results file, the undo question, then the
    // log file. The titles and messages checked below confirm that order.
    Fake.AnswerFile(Dir.PathOf("RDEMO.PCB"));
    Fake.AnswerMessage(id_Yes);
    Fake.AnswerFile(Dir.PathOf("DEMO.LOG"));

    RouteAll();

    EXPECT_EQ(Fake.FileTitles, (std::vector<std::string> { "Router Results File Name", "Save Log File Name" }));
    EXPECT_EQ(Fake.MessageTexts(),
        (std::vector<std::string> { "Auto-Router will clear Undo/Redo. Continue?", "Auto-Router is Finished" }));
    // Every connection is back in its net, the buses (straight across) routed by the line probe.
    EXPECT_EQ(Connections(), Total);
    // During a run the connections sit on the board's route list instead of in their nets. An
    // empty list together with an unchanged total shows that all of them went back.
    EXPECT_EQ(GetBoardRouteConnections(), nullptr);
    EXPECT_EQ(RoutedConnections(), 6);
    ForEachConnection([](TConnection* C) {
        if (IsConnectionRouted(C))
            EXPECT_EQ(C->RoutedBy, rp_LineProbe);
    });
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_FALSE(IsBoardBusy());
    EXPECT_FALSE(IsRouteRunActive());
    EXPECT_FALSE(IsSpatialIndexBuilt());
    EXPECT_FALSE(AbortRequested);
    EXPECT_TRUE(std::filesystem::exists(Dir.PathOf("RDEMO.PCB")));
    EXPECT_EQ(GetBoardTitle(), Dir.PathOf("RDEMO.PCB"));
    EXPECT_FALSE(IsBoardModified());

    const std::string Golden = SourcePath("tests/autoroute/golden/route_all.LOG");
    const std::string Got = PortableLog();
    // With the variable set, the golden file is rewritten from this run and then read back, so the
    // comparison passes by construction. The temporary stream closes at the end of its statement,
    // which puts the text on disk before it is read.
    if (std::getenv("KDX_UPDATE_GOLDEN"))
        std::ofstream(Golden, std::ios::binary) << Got;
    std::ifstream In(Golden, std::ios::binary);
    std::stringstream Want;
    Want << In.rdbuf();
    EXPECT_EQ(Got, Want.str());
}

TEST_F(PassDriverTest, AFailedResultSaveLeavesTheBoardItsTitleAndItsModifiedFlag)
{
    RouteBoard();
    const std::string Title = GetBoardTitle();
    // The subdirectory is not created, so the save fails while the log, in the existing directory,
    // can still be written. The run therefore finishes normally and is not counted as aborted.
    GetRouterSetup()->OutputFileName = Dir.PathOf("missing/RDEMO.PCB");
    Fake.AnswerFile(Dir.PathOf("DEMO.LOG"));

    RunAutorouterPasses();

    EXPECT_EQ(GetBoardTitle(), Title);
    EXPECT_TRUE(IsBoardModified());
    EXPECT_FALSE(AbortRequested);
    ASSERT_FALSE(Fake.MessageTexts().empty());
    EXPECT_EQ(Fake.MessageTexts().back(), "Auto-Router is Finished");
}

TEST_F(PassDriverTest, CancellingTheResultsOrTheUndoQuestionOrTheLogRunsNothing)
{
    RouteBoard();
    GetRouterSetup()->OutputFileName = Dir.PathOf("KDX.PCB");
    // Three refusals follow, each one question further on: the results file, the undo question,
    // and the log file. Just one message is expected over all three, so none of them reached the
    // finished message.
    Fake.CancelFile();
    RouteAll();
    EXPECT_EQ(GetRouterSetup()->OutputFileName, Dir.PathOf("KDX.PCB"));

    SomethingToUndo();
    Fake.AnswerFile(Dir.PathOf("RDEMO.PCB"));
    Fake.AnswerMessage(id_No);
    RouteAll();
    EXPECT_FALSE(IsUndoListEmpty());

    // RunAutorouterPasses is called directly here, without RouteAll's two questions, so this
    // cancel answers the log file name.
    Fake.CancelFile();
    RunAutorouterPasses();
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { "Auto-Router will clear Undo/Redo. Continue?" });
    EXPECT_FALSE(std::filesystem::exists(Dir.PathOf("RDEMO.PCB")));
}

TEST_F(PassDriverTest, ALogThatCannotBeWrittenIsReportedAndStopsTheRun)
{
    RouteBoard();
    // A pattern that could route the buses is in place and the pass is on, so the zero routed
    // connections below come from the stopped run and not from a lack of anything to do.
    RoutePassEngines.LineProbePatterns[0] = StraightPattern;
    GetRouterSetup()->LineProbe = 1;
    Fake.AnswerFile(Dir.PathOf("missing/DEMO.LOG"));
    RunAutorouterPasses();
    ASSERT_EQ(Fake.MessageTexts().size(), 1u);
    EXPECT_NE(Fake.MessageTexts().front(), "Auto-Router is Finished");
    EXPECT_TRUE(AbortRequested);
    EXPECT_EQ(RoutedConnections(), 0);
    EXPECT_FALSE(std::filesystem::exists(Dir.PathOf("RDEMO.PCB")));
    EXPECT_FALSE(IsRouteRunActive());
}

TEST_F(PassDriverTest, ARunWithoutARoutingLayerSaysWhy)
{
    RouteBoard();
    GetRouterSetup()->LayerDirection = {};
    Fake.AnswerFile(Dir.PathOf("DEMO.LOG"));
    int Opens = 0;
    static int* OpenCount = &Opens;
    RouterHooks.OpenStatus = [] { ++*OpenCount; };
    RunAutorouterPasses();
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { "No Layer Is Set For Routing" });
    EXPECT_EQ(Opens, 0);
}

TEST_F(PassDriverTest, WithAllPassesOffEveryPassIsNotUsedAndTheResultIsSaved)
{
    RouteBoard();
    Fake.AnswerFile(Dir.PathOf("DEMO.LOG"));
    static int Opens, Closes;
    // Reset by assignment because a static is initialised once per process, while the test may run
    // more than once. The hooks capture nothing and so need statics to count in.
    Opens = Closes = 0;
    RouterHooks.OpenStatus = [] { ++Opens; };
    RouterHooks.CloseStatus = [] { ++Closes; };
    RunAutorouterPasses();
    EXPECT_EQ(Opens, 1);
    EXPECT_EQ(Closes, 1);
    EXPECT_TRUE(std::filesystem::exists(Dir.PathOf("RDEMO.PCB")));
    const std::string Log = PortableLog();
    // Each line is searched with its carriage return and line feed, so the log's line endings are
    // checked along with its text.
    for (const TRoutePass Pass :
        { rp_PreRoute, rp_SmdStringer, rp_SmdFanOut, rp_Memory, rp_LineProbe, rp_Maze, rp_Miter })
        EXPECT_NE(Log.find(RoutePassNotUsedLine(Pass) + "\r\n"), std::string::npos) << Pass;
    EXPECT_EQ(Fake.MessageTexts().back(), "Auto-Router is Finished");
}

TEST_F(PassDriverTest, OnlyTheMiterPassStillGathersAndReturnsTheRouteList)
{
    RouteBoard();
    const int Total = Connections();
    GetRouterSetup()->MiterCorners = 1;
    static int InList;
    // Minus one means the pass was not called, which keeps that case apart from a call that found
    // an empty list.
    InList = -1;
    RoutePassEngines.MiterPass = [] {
        InList = 0;
        for (TRecordLinks* C = GetBoardRouteConnections(); C; C = C->Next)
            ++InList;
        Ran.push_back("miter");
    };
    Fake.AnswerFile(Dir.PathOf("DEMO.LOG"));
    RunAutorouterPasses();
    EXPECT_EQ(Ran, std::vector<std::string> { "miter" });
    EXPECT_EQ(InList, Total);
    EXPECT_EQ(Connections(), Total);
    const std::string Log = PortableLog();
    EXPECT_NE(Log.find(RoutePassNotUsedLine(rp_Maze)), std::string::npos);
    EXPECT_EQ(Log.find(RoutePassNotUsedLine(rp_Miter)), std::string::npos);
    EXPECT_NE(Log.find("Miter"), std::string::npos);
}

TEST_F(PassDriverTest, AScopedRunAsksForNoLogBuildsNoIndexAndSavesNothing)
{
    RouteBoard();
    TNet* Bus = nullptr;
    ForEachNet([&](TNet* N) {
        // The generated name of a bus net, whose ends lie straight across from each other, so
        // StraightPattern is able to route it.
        if (N->Name == "B1_1")
            Bus = N;
    });
    ASSERT_NE(Bus, nullptr);
    GetRouterSetup()->LineProbe = 1;
    static bool IndexSeen;
    IndexSeen = false;
    RoutePassEngines.LineProbePatterns = { [] {
        // The value sticks once true, so an index present at any call of the pattern is caught,
        // not just at the last one.
        IndexSeen = IndexSeen || IsSpatialIndexBuilt();
        StraightPattern();
    } };
    // Setting the scope net is what makes the run a scoped one. The caller opens the undo group
    // and turns recording on and off around it, because such a run is meant to be undone as one
    // step.
    RouteRunState.RouteScopeNet = Bus;
    UndoRecording = true;
    BeginUndoGroup("Route B1_1");
    RunAutorouterPasses();
    UndoRecording = false;

    EXPECT_TRUE(Fake.FileTitles.empty());
    EXPECT_FALSE(IndexSeen);
    EXPECT_FALSE(std::filesystem::exists(Dir.PathOf("RDEMO.PCB")));
    EXPECT_EQ(Fake.MessageTexts(), std::vector<std::string> { "Auto-Router is Finished" });
    EXPECT_EQ(RoutedConnections(), 1);
    EXPECT_TRUE(IsConnectionRouted(Bus->ConnectionList));
    // A scoped run keeps its counts: no log line cleared them.
    EXPECT_EQ(RouteRunState.PassRoutedCount, 1);
    // At least two changes: the new track and the connection's routed state.
    EXPECT_GE(UndoGroupChangeCount(GetBoardUndoList()), 2u);
}

// The routing order's keys are the run's own: Undo of a scoped run has no record of them, so a run that
// left its keys in the connections would leave the saved board different from the one before it.
// Also when the run is stopped before the sort: the sort still keys every connection.
TEST_F(PassDriverTest, ARunLeavesEachConnectionTheSortKeyItCameWith)
{
    RouteBoard();
    TNet* Chain = nullptr;
    ForEachNet([&](TNet* N) {
        // The strict comparison keeps the first of several nets with equally many connections. At
        // least two connections are required below, as sorting a single one would prove little.
        if (!Chain || CountList(N->ConnectionList) > CountList(Chain->ConnectionList))
            Chain = N;
    });
    ASSERT_GE(CountList(Chain->ConnectionList), 2);
    GetRouterSetup()->LineProbe = 1;
    RoutePassEngines.LineProbePatterns = { StraightPattern };
    const auto SavedMemoryPass = RoutePassEngines.MemoryPass;
    // The first round goes through the sort and the line probe. The second turns on the memory
    // pass, whose stub raises the abort before the sort is reached.
    for (const bool StoppedFirst : { false, true }) {
        SCOPED_TRACE(StoppedFirst);
        std::map<TConnection*, std::int16_t> Keys;
        ForEachConnection([&](TConnection* C) {
            // Gives the keys 7, 14, 21 and so on: distinct and not zero, so a key that was cleared
            // or swapped shows up. The size is read before this connection is added to the map.
            C->RouteKey = static_cast<std::int16_t>(7 * (Keys.size() + 1));
            Keys[C] = C->RouteKey;
        });
        GetRouterSetup()->MemoryPass = StoppedFirst;
        RoutePassEngines.MemoryPass = [] { AbortRequested = true; };
        RouteRunState.RouteScopeNet = Chain;
        UndoRecording = true;
        BeginUndoGroup("Route " + Chain->Name);
        RunAutorouterPasses();
        UndoRecording = false;
        // Lowered before the walk below, which could otherwise stop short and skip the checks, and
        // so that the flag does not carry over into another round.
        AbortRequested = false;

        ForEachConnection([&](TConnection* C) {
            // Comes before the lookup because indexing a map with a missing key would insert a
            // zero and hide the real problem.
            ASSERT_EQ(Keys.count(C), 1u);
            EXPECT_EQ(C->RouteKey, Keys[C]);
        });
    }
    RoutePassEngines.MemoryPass = SavedMemoryPass;
    GetRouterSetup()->MemoryPass = 0;
}

TEST_F(PassDriverTest, AnAbortMidPassSkipsTheRestAndLeavesTheBoardWhole)
{
    RouteBoard();
    const int Total = Connections();
    GetRouterSetup()->LineProbe = 1;
    GetRouterSetup()->MiterCorners = 1;
    RoutePassEngines.LineProbePatterns = { StraightPattern };
    RoutePassEngines.MiterPass = [] { Ran.push_back("miter"); };
    PumpsBeforeAbort = 3;
    RouterHooks.PumpMessages = [] {
        if (--PumpsBeforeAbort == 0)
            AbortRequested = true;
    };
    Fake.AnswerFile(Dir.PathOf("DEMO.LOG"));
    RunAutorouterPasses();

    EXPECT_TRUE(AbortRequested);
    EXPECT_TRUE(Ran.empty());
    EXPECT_EQ(Connections(), Total);
    // Six is what the line probe routes on this same board when it is not interrupted.
    EXPECT_LT(RoutedConnections(), 6);
    EXPECT_FALSE(IsBoardBusy());
    EXPECT_FALSE(IsRouteRunActive());
    EXPECT_FALSE(std::filesystem::exists(Dir.PathOf("RDEMO.PCB")));
    EXPECT_TRUE(Fake.MessageTexts().empty());
    const std::string Log = PortableLog();
    // The miter pass is switched on in the setup, yet it is logged as not used because the abort
    // came first.
    EXPECT_NE(Log.find(RoutePassNotUsedLine(rp_Miter)), std::string::npos);
    EXPECT_NE(Log.find("Un-Routed Connections"), std::string::npos);
}

TEST_F(PassDriverTest, TheLayerPairsAreTriedBlindPartnersFirstThenEveryPairUpward)
{
    TRouterSetup& Setup = *GetRouterSetup();
    // Layer 1 can serve only as the horizontal layer, layer 2 only as the vertical one, and layer
    // 16 as either. That leaves two choices on each side, hence the four pairs expected below.
    Setup.LayerDirection = {};
    Setup.LayerDirection[1] = ld_Horizontal;
    Setup.LayerDirection[2] = ld_Vertical;
    Setup.LayerDirection[16] = ld_NoPreference;
    Setup.BlindBuriedVias = 1;
    FillBlindViaPartners();
    EXPECT_EQ(RouteRunState.BlindViaPartner[1], 2);
    EXPECT_EQ(RouteRunState.BlindViaPartner[2], 1);
    // A partner counts only while it is routed on; layer 15 is not.
    EXPECT_EQ(RouteRunState.BlindViaPartner[15], 16);
    EXPECT_EQ(RouteRunState.BlindViaPartner[16], 0);
    RoutePassEngines.LineProbePatterns = { RecordPairPattern };
    ProbeConnectionOnAllLayerPairs();
    // (vertical, horizontal): the blind pair 2-1 first, then B = 16 with every A that can go vertical,
    // itself included, then B = 1 without its partner.
    EXPECT_EQ(PairsTried, (std::vector<std::pair<int, int>> { { 2, 1 }, { 2, 16 }, { 16, 16 }, { 16, 1 } }));
    EXPECT_EQ(RouteRunState.ProbeLimit, Mil(500));
}

TEST_F(PassDriverTest, TheLineProbeStepRecordsItsRouteAndCountsItsFailures)
{
    TComponent* A = Part("U1");
    TComponent* B = Part("U2");
    // Both ends lie at Y 0, so StraightPattern can join them. The second connection runs from Y
    // 200 to Y 300 mil, which the pattern refuses, and it becomes the one failure counted.
    TConnection* Across = TwoPinNet("N1", A, PadAt(A, "1", 0, 0, Mil(60)), B, PadAt(B, "1", Mil(500), 0, Mil(60)));
    TConnection* Slant
        = TwoPinNet("N2", A, PadAt(A, "2", 0, Mil(200), Mil(60)), B, PadAt(B, "2", Mil(500), Mil(300), Mil(60)));
    RoutePassEngines.LineProbePatterns = { StraightPattern };
    BeginUndoGroup("Route Connections");
    // Recording is not turned on by the test. The call does so itself and turns it off again, as
    // the change count and the flag checked below show.
    RouteConnectionByLineProbe(Across);
    RouteConnectionByLineProbe(Slant);
    EXPECT_TRUE(IsConnectionRouted(Across));
    // Zero and not rp_LineProbe: a connection routed singly, outside a pass of the run, does not
    // carry the pass's code.
    EXPECT_EQ(Across->RoutedBy, 0);
    EXPECT_FALSE(IsConnectionRouted(Slant));
    EXPECT_EQ(RouteRunState.PassFailedCount, 1);
    EXPECT_FALSE(UndoRecording);
    EXPECT_EQ(GetCurrentConnection(), nullptr);
    // The track and the routed state are undone together.
    EXPECT_GE(UndoGroupChangeCount(GetBoardUndoList()), 2u);

    // Out of scope, nothing is tried.
    MarkConnectionUnrouted(Across);
    RouteRunState.RouteScopeNet = GetConnectionNet(Slant);
    // Set beforehand as a marker. It is still true afterwards, which shows that the step returned
    // before it touched the run state.
    RouteRunState.RouteTrackLaid = true;
    LineProbeConnectionStep(Across);
    EXPECT_FALSE(IsConnectionRouted(Across));
    EXPECT_TRUE(RouteRunState.RouteTrackLaid);
}

TEST_F(PassDriverTest, TheStringerSkipsPadsAlreadyOnTheirPlaneAndTheFanOutSkipsVirtualEnds)
{
    TComponent* C = Part("U1");
    C->X1 = 0, C->Y1 = 0, C->X2 = Mil(400), C->Y2 = Mil(400);
    TPad* Smd = PadAt(C, "1", Mil(100), Mil(100), Mil(40), 1);
    TPad* Joined = PadAt(C, "2", Mil(300), Mil(100), Mil(40), 1);
    TPad* Thru = PadAt(C, "3", Mil(300), Mil(300), Mil(60));
    Smd->PlaneConnection = Joined->PlaneConnection = 6;
    Thru->PlaneConnection = 4;
    TNet* Gnd = Net("GND");
    Node(Gnd, C, Smd);
    Node(Gnd, C, Joined);
    Node(Gnd, C, Thru);
    TTrack R;
    // Runs from the second pad to the through pad, which is already tied to the plane. The second
    // pad therefore needs no stringer, while the first has no copper and does.
    R.Layer = 1, R.X1 = Mil(300), R.Y1 = Mil(100), R.X2 = Mil(300), R.Y2 = Mil(300), R.Width = Mil(10);
    AddTrack(R)->Net = Gnd;
    static std::vector<TCoord> Strung;
    Strung.clear();
    RoutePassEngines.SmdStringer = [](const TSmdPadSite& Site) {
        Strung.push_back(Site.X);
        EXPECT_EQ(Site.ReliefCode, 4);
        EXPECT_EQ(Site.BoxX2, Mil(400));
        // Reports the stringer as made. The first pad then takes the relief code, going from 6 to
        // 4, while the skipped pad keeps its 6.
        return true;
    };
    StringerComponentStep(C);
    EXPECT_EQ(Strung, std::vector<TCoord> { Mil(100) });
    EXPECT_EQ(Smd->PlaneConnection, 4);
    EXPECT_EQ(Joined->PlaneConnection, 6);
    // Tracing the copper from a pad must not leave the through pad selected.
    EXPECT_FALSE(IsPrimitiveSelected(Thru));

    static int FannedOut;
    FannedOut = 0;
    RoutePassEngines.SmdFanOut = [](const TSmdPadSite&, TPad*, bool) { ++FannedOut; };
    TComponent* D = Part("U2");
    TPad* Free = PadAt(D, "1", Mil(900), Mil(100), Mil(40), 16);
    TConnection* Conn = TwoPinNet("SIG", D, Free, C, PadAt(C, "4", Mil(100), Mil(300), Mil(40), 1));
    // Moves the first end off its pad at X 900 to a virtual one at X 800. Just the end on the
    // other component is still a real pad, so the fan-out is called once and not twice.
    MoveConnectionEnd(Mil(800), Mil(100), 16, GetConnectionNet(Conn), Conn, true);
    FanOutConnectionStep(Conn);
    EXPECT_EQ(FannedOut, 1);
}

TEST_F(PassDriverTest, APassLineMeasuresFromTheEndOfTheSkippedPass)
{
    RouteBoard();
    // The log is opened by hand, with its name set directly, so that no file dialog is involved.
    RouteLogOpen = true;
    GetRouterSetup()->LogFileName = Dir.PathOf("DEMO.LOG");
    BeginRouteRun(false);
    ClockSeconds = Noon + 5;
    // Logging a skipped pass restarts the pass clock at 5 seconds. The line composed at 12 seconds
    // therefore shows 00:00:07, and its share is 12 of 40, or 30.00%.
    LogPassNotUsed(rp_PreRoute);
    ClockSeconds = Noon + 12;
    RouteRunState.PassRoutedCount = 12;
    RouteRunState.TotalConnectionCount = 40;
    RouteRunState.PassTrackCount = 3;
    EXPECT_EQ(
        RoutePassLine(rp_LineProbe), "Line Probe           12 ( 30.00%)  00:00:07         0       0       3       0");
    // With no connections at all the share must come out as 0.00% without a division by zero. The
    // time is still 7 seconds, since composing a line does not restart the pass clock.
    RouteRunState.TotalConnectionCount = 0;
    EXPECT_EQ(
        RoutePassLine(rp_Memory), "Memory                0 (  0.00%)  00:00:07         0       0       3       0");
    EndRouteRun(false);
}

// The maze works on the board moved onto the routing grid. Copper it takes off is kept for Undo, and
// must be kept where it lay on the board, not where it lay while the board was moved.
TEST_F(PassDriverTest, CopperTheMazeDeletesIsKeptWhereItLayOnTheBoard)
{
    RouteBoard();
    TTrack R;
    R.Layer = 1, R.X1 = Mil(1003), R.Y1 = Mil(1007), R.X2 = Mil(1203), R.Y2 = Mil(1007), R.Width = Mil(10);
    static TTrack* Track;
    Track = AddTrack(R);
    TVia V;
    V.X = Mil(1203), V.Y = Mil(1007), V.Diameter = Mil(50), V.HoleSize = Mil(28);
    static TVia* Via;
    Via = AddVia(V);
    static TCoord XDuringRun;
    // Starts as the unmoved position, so if the maze stub were not called, the check that the
    // board had moved would fail instead of passing unnoticed.
    XDuringRun = Track->X1;
    GetRouterSetup()->MazePass = 1;
    RoutePassEngines.MazePass = [](bool) {
        // Read before the track is unlinked, while it is still part of the moved board. The undo
        // group then keeps both records, so their coordinates can be read after the run.
        XDuringRun = Track->X1;
        UnlinkTrack(Track);
        RecordDeletion(uo_Track, Track);
        UnlinkVia(Via);
        RecordDeletion(uo_Via, Via);
    };
    RouteRunState.RouteScopeNet = GetBoardNetList();
    UndoRecording = true;
    BeginUndoGroup("Route");
    RunAutorouterPasses();
    UndoRecording = false;

    // Stops the test if the board did not move, because the comparisons below would then hold
    // without proving anything.
    ASSERT_NE(XDuringRun, R.X1) << "the board was not moved onto the grid";
    EXPECT_EQ(std::vector<TCoord>({ Track->X1, Track->Y1, Track->X2, Track->Y2 }),
        std::vector<TCoord>({ R.X1, R.Y1, R.X2, R.Y2 }));
    EXPECT_EQ(std::make_pair(Via->X, Via->Y), std::make_pair(V.X, V.Y));
}

TEST_F(PassDriverTest, TheMazeOnlyRunClearsUndoWithoutAskingAndWritesNoLog)
{
    RouteBoard();
    SomethingToUndo();
    static bool StandAlone;
    StandAlone = false;
    RoutePassEngines.MazePass = [](bool Alone) { StandAlone = Alone; };
    // Runs the maze although MazePass is 0 in the setup, and passes it true to say that it runs
    // alone. No answers are queued, as no question is expected.
    RouteMazeOnly();
    EXPECT_TRUE(StandAlone);
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_TRUE(Fake.MessageTexts().empty());
    EXPECT_TRUE(Fake.FileTitles.empty());
    EXPECT_FALSE(IsBoardBusy());
}

} // namespace
