// The router's do file, net classes and start script from a fixture board, and the routes file read
// back: tracks, vias and plane pads tied to new connections, routed marks, and the copper the file
// leaves unclaimed or out of range.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"

#include "extrouter/router_export.h"
#include "extrouter/routes_import.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

TCoord Mil(double M)
{
    return MilToUnits(M);
}

// Strips one CR from the end of each line, so comparisons made through this do not check the line
// ends. A final line feed adds no empty line.
std::vector<std::string> Lines(const std::string& Text)
{
    std::vector<std::string> Out;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);) {
        if (!L.empty() && L.back() == '\r')
            L.pop_back();
        Out.push_back(L);
    }
    return Out;
}

bool Has(const std::vector<std::string>& Lines, const std::string& Line)
{
    for (const std::string& L : Lines)
        if (L == Line)
            return true;
    return false;
}

// Gives each test a new board, fake services and cleared router file names. The helpers build
// parts, nets and tracks straight in the board's lists, with coordinates in mils.
class RouterFilesTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        OpenBoard();
        SetBoardImperialUnits(true);
        // The routes text gives a via's copper but no hole, so this is the hole size that imported
        // vias are expected to get.
        GetRouterSetup()->ViaHole = Mil(28);
        // ShapeRouterFiles is global and outlives a test. It is cleared here and again in
        // TearDown, so that no router name passes from one test to the next.
        ShapeRouterFiles = {};
    }
    void TearDown() override
    {
        ShapeRouterFiles = {};
        Services.reset();
        ModelSession::TearDown();
    }

    // Places the pins in a row along X, 100 mils apart, with pin 1 on the reference point: U1 at
    // 1000, 1000 has pin 2 at 1100, 1000. The component returned is the one in the board's list,
    // not the local C.
    TComponent* Part(const std::string& Designator, double X, double Y, int Pins)
    {
        TComponent C;
        CopyComponentDefaults(&C);
        C.Pattern = "DIP";
        C.RefX = Mil(X);
        C.RefY = Mil(Y);
        TComponent* Made = AddComponent(C);
        TStringPrim S;
        CopyStringDefaults(&S);
        S.Text = Designator;
        Made->DesignatorString = NewString(S);
        // Adds the last pin first, just as Net adds its nodes in reverse. In a list that takes new
        // items at its head, this leaves them in their natural order.
        for (int I = Pins; I >= 1; --I) {
            TPad P;
            CopyPadDefaults(&P);
            P.X = Mil(X + 100 * (I - 1));
            P.Y = Mil(Y);
            P.Layer = MultiLayer;
            P.Designator = std::to_string(I);
            TPad* Pad = AddPadToList(P, Made->PadList);
            Pad->Component = Made;
        }
        return Made;
    }
    // Answers null when the component has no such pad. Net uses the answer unchecked, so a test
    // must name pins that its parts have.
    static TPad* PadOf(TComponent* C, const std::string& Designator)
    {
        TPad* Found = nullptr;
        ForEachPadInList(
            [&](TPad* P) {
                if (P->Designator == Designator)
                    Found = P;
            },
            C->PadList);
        return Found;
    }
    // Links both ways: each node points to its pad, and the pad points back to the net. A pad has
    // just one Net, so when a test names the same pin in several nets, all of them keep their node
    // but the pad points to the last net made.
    static TNet* Net(
        const std::string& Name, std::initializer_list<std::pair<TComponent*, const char*>> Pins, int Class = 0)
    {
        TNet* N = AddNet();
        N->Name = Name;
        N->Class = static_cast<std::int16_t>(Class);
        for (auto It = std::rbegin(Pins); It != std::rend(Pins); ++It) {
            TNode* Node = AddNodeToList(N->NodeList);
            Node->Component = It->first;
            Node->Pad = PadOf(It->first, It->second);
            Node->Pad->Net = N;
        }
        return N;
    }
    // The net is set on the track that AddTrack returns, since that is the one on the board. A
    // null Net makes free copper. The width is fixed at 10 mils.
    static TTrack* Track(double X1, double Y1, double X2, double Y2, TNet* Net, TLayer Layer = 1)
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.X1 = Mil(X1), T.Y1 = Mil(Y1), T.X2 = Mil(X2), T.Y2 = Mil(Y2), T.Width = Mil(10), T.Layer = Layer;
        TTrack* Made = AddTrack(T);
        Made->Net = Net;
        return Made;
    }

    // U1 and U2 with two pins, R1 with one; VCC (A) on three pins, GND on two, each with a hand-made
    // connection; a routed track and via of VCC, and a track of no net.
    void BuildFixture()
    {
        U1 = Part("U1", 1000, 1000, 2);
        U2 = Part("U2", 2000, 1000, 2);
        R1 = Part("R1", 1000, 3000, 1);
        Vcc = Net("VCC (A)", { { U1, "1" }, { U2, "1" }, { R1, "1" } });
        Gnd = Net("GND", { { U1, "2" }, { U2, "2" } });
        // Joins the first two nodes of VCC's list and leaves the third pin without a connection.
        TConnection* K = AddConnectionToList(Vcc->ConnectionList);
        K->Node1 = Vcc->NodeList;
        K->Node2 = static_cast<TNode*>(Vcc->NodeList->Next);
        Track(1000, 1200, 1900, 1200, Vcc);
        TVia V;
        CopyViaDefaults(&V);
        V.X = Mil(1500), V.Y = Mil(1500);
        AddVia(V)->Net = Vcc;
        Track(500, 500, 800, 500, nullptr);
    }
    // Compares the routed flag with Routed and adds one where they agree, so the counts for true
    // and false together give all the net's connections.
    static int Count(TNet* Net, bool Routed)
    {
        int N = 0;
        ForEachConnectionInList(
            [&](TConnection* C) { N += ((C->Flags & cf_Routed) != 0) == Routed; }, Net->ConnectionList);
        return N;
    }
    static std::vector<TTrack*> Tracks()
    {
        std::vector<TTrack*> Out;
        ForEachTrack([&](TTrack* T) { Out.push_back(T); });
        return Out;
    }

    std::unique_ptr<FakeServices> Services;
    // These point into the board's own lists and stay null in a test that does not build the parts
    // or nets.
    TComponent *U1 = nullptr, *U2 = nullptr, *R1 = nullptr;
    TNet *Vcc = nullptr, *Gnd = nullptr;
};

// Ten file units make a mil, so 10000 is 1000 mils, the width 100 is 10 mils and the padstack's
// 500 is 50 mils. VCC_A_ is how the file spells "VCC (A)", the blank and the parenthesis together
// becoming one underscore. The first path runs over two lines on purpose, so the reader has to
// join them.
const char* const RoutesFixture = "(routes\n"
                                  "  (resolution MIL 10)\n"
                                  "  (library_out\n"
                                  "    (padstack v1\n"
                                  "      (shape (circle Top_Layer 500 0 0))\n"
                                  "      (shape (circle Mid_Layer_1 500 0 0))\n"
                                  "    )\n"
                                  "  )\n"
                                  "  (network_out\n"
                                  "    (Net VCC_A_\n"
                                  "      (wire (path Top_Layer 100 10000 10000 20000 10000\n"
                                  "            20000 20000))\n"
                                  "      (connect (terminal pin U1-1) (terminal pin U2-1))\n"
                                  "      (via v1 20000 20000)\n"
                                  "      (via v1 25000 25000 (contact Internal_Plane_2))\n"
                                  "    )\n"
                                  "    (Net GND\n"
                                  "      (rule (width 12)\n"
                                  "        (clearance 8))\n"
                                  "      (wire (path Bottom_Layer 120 10000 30000 20000 30000))\n"
                                  "      (connect (terminal pin U1-2) (terminal pin U2-2))\n"
                                  "    )\n"
                                  "  )\n"
                                  ")\n";

TEST_F(RouterFilesTest, TheRoutesReplaceTheRoutedCopperAndTieItToNewConnections)
{
    BuildFixture();
    // The group is open before the import, so that the changes are recorded in it; the last check
    // of the test counts them.
    BeginUndoGroup("Import Shape Based Routes");
    const TRoutesImportResult R = ImportShapeBasedRoutesText(RoutesFixture);
    EXPECT_FALSE(R.NotAllMatched);
    EXPECT_EQ(R.BadValues, 0);
    // VCC's path has three points and so makes two tracks, and GND's makes one. Of the two vias,
    // the one with a plane contact becomes a pad and is not counted as a via.
    EXPECT_EQ(R.Tracks, 3);
    EXPECT_EQ(R.Vias, 1);
    EXPECT_EQ(R.PlanePads, 1);

    // The old routed track and via are gone, the track of no net stays.
    int Free = 0, OnVcc = 0, OnGnd = 0;
    TConnection* VccRouted = nullptr;
    for (TTrack* T : Tracks()) {
        if (!T->Net) {
            ++Free;
        } else if (T->Net == Vcc) {
            ++OnVcc;
            EXPECT_EQ(T->Layer, 1);
            EXPECT_EQ(T->Width, Mil(10));
            ASSERT_NE(T->RouteConnection, nullptr);
            // Kept to check below that the via hangs on the same connection as the tracks of its
            // net.
            VccRouted = T->RouteConnection;
        } else if (T->Net == Gnd) {
            ++OnGnd;
            EXPECT_EQ(T->Layer, BottomLayer);
            EXPECT_EQ(T->Width, Mil(12));
        }
    }
    EXPECT_EQ(Free, 1);
    // Two, not three: the track that BuildFixture laid for VCC at Y 1200 must have been removed.
    EXPECT_EQ(OnVcc, 2);
    EXPECT_EQ(OnGnd, 1);
    ASSERT_NE(VccRouted, nullptr);
    EXPECT_EQ(VccRouted->RoutedBy, rb_ShapeBased);

    std::vector<TVia*> Vias;
    ForEachVia([&](TVia* V) { Vias.push_back(V); });
    ASSERT_EQ(Vias.size(), 1u);
    EXPECT_EQ(Vias[0]->X, Mil(2000));
    // The span comes from the padstack's shapes, which lie on Top_Layer and Mid_Layer_1.
    EXPECT_EQ(GetViaStartLayer(Vias[0]), 1);
    EXPECT_EQ(GetViaEndLayer(Vias[0]), 2);
    EXPECT_EQ(Vias[0]->Diameter, Mil(50));
    EXPECT_EQ(Vias[0]->HoleSize, Mil(28));
    EXPECT_EQ(Vias[0]->RouteConnection, VccRouted);

    TPad* Plane = nullptr;
    ForEachPad([&](TPad* P) {
        // Pads made by Part have their component set, so one without a component can only come
        // from the import.
        if (!P->Component)
            Plane = P;
    });
    ASSERT_NE(Plane, nullptr);
    EXPECT_EQ(Plane->Layer, MultiLayer);
    EXPECT_EQ(Plane->PlaneConnection, 4);
    EXPECT_EQ(Plane->TopXSize, Mil(50));
    EXPECT_EQ(Plane->Net, Vcc);

    // VCC's third pin gets a connection of its own, shown unrouted; GND's one is routed.
    EXPECT_EQ(Count(Vcc, true), 1);
    EXPECT_EQ(Count(Vcc, false), 1);
    EXPECT_EQ(Count(Gnd, true), 1);
    EXPECT_EQ(Count(Gnd, false), 0);
    EXPECT_FALSE(IsPadSelected(PadOf(U1, "1")));
    EXPECT_GT(UndoGroupChangeCount(CurrentBoard->UndoList), 10u);
}

TEST_F(RouterFilesTest, ResolutionsScaleTheFileUnits)
{
    // Mils is X divided by the file units in a mil. INCH 1000000 gives 1000 units to the mil, so
    // 12345 is 12.345 mils; MIL 10 gives ten, so the same number is 1234.5.
    struct TCase {
        const char* Resolution;
        const char* X;
        double Mils;
    } Cases[] = {
        { "(resolution INCH 1000000)", "12345000", 12345 },
        { "(resolution INCH 1000000)", "12345", 12.345 },
        { "(resolution MIL 10)", "12345", 1234.5 },
        { "(resolution MIL 1)", "1500", 1500 },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Resolution) + " " + C.X);
        // A new board for each case, so that the single track found belongs to this case.
        OpenBoard();
        // The path goes from X, X to X, 2X: a vertical track whose X1 is the scaled value
        // whichever end comes first.
        const std::string Twice = std::to_string(2 * std::stoll(C.X));
        const std::string Text = std::string(C.Resolution) + "\n(wire (path Top_Layer 0 " + C.X + " " + C.X + " " + C.X
            + " " + Twice + "))\n";
        ImportShapeBasedRoutesText(Text);
        const std::vector<TTrack*> T = Tracks();
        ASSERT_EQ(T.size(), 1u);
        EXPECT_EQ(T[0]->X1, MilToUnits(C.Mils));
    }
}

TEST_F(RouterFilesTest, ADiagonalSegmentEndingAtTheFirstPointsXStartsThere)
{
    // The path's points are 1000, 1000, then 2000, 1000, then 1000, 2000. The last segment ends at
    // the first point's X, and its track is expected to run from 1000, 1000 straight up to 1000,
    // 2000.
    ImportShapeBasedRoutesText("(resolution MIL 1)\n(wire (path Top_Layer 10 1000 1000 2000 1000 1000 2000))\n");
    std::vector<TTrack*> T = Tracks();
    ASSERT_EQ(T.size(), 2u);
    // Tells the tracks apart by their end, X 1000 against 2000 for the first segment, so the order
    // of the board's list does not matter.
    const TTrack* Second = T[0]->X2 == Mil(1000) ? T[0] : T[1];
    EXPECT_EQ(Second->X1, Mil(1000));
    EXPECT_EQ(Second->Y1, Mil(1000));
    EXPECT_EQ(Second->Y2, Mil(2000));
}

TEST_F(RouterFilesTest, UnclaimedCopperStillGoesOnTheBoardAndIsReported)
{
    // The wires stand outside any net list, so nothing ties them to a net. All three are still
    // laid, and NotAllMatched reports it.
    const TRoutesImportResult R = ImportShapeBasedRoutesText("(resolution MIL 1)\n"
                                                             "(wire (path Top_Layer 10 1000 1000 2000 1000))\n"
                                                             "(wire (path Top_Layer 10 1000 2000 2000 2000))\n"
                                                             "(wire (path Top_Layer 10 1000 3000 2000 3000))\n");
    EXPECT_TRUE(R.NotAllMatched);
    EXPECT_EQ(Tracks().size(), 3u);
}

TEST_F(RouterFilesTest, ValuesOffTheBoardOrOutOfRangeLeaveTheirStatementOut)
{
    // With one unit to the inch, the second wire starts two million inches out and the first one
    // at a negative X. Only the last wire becomes a track.
    const TRoutesImportResult R = ImportShapeBasedRoutesText("(resolution INCH 1)\n"
                                                             "(padstack v0\n"
                                                             "  (shape (circle Top_Layer 1 0 0))\n"
                                                             ")\n"
                                                             "(wire (path Top_Layer 0 -1 1 2 1))\n"
                                                             "(wire (path Top_Layer 0 2000000 1 2 1))\n"
                                                             "(via v7 1 1)\n"
                                                             "(via v1 -3 1)\n"
                                                             "(wire (path Top_Layer 0 1 1 2 1))\n");
    // Two of the statements still put copper on the board, which leaves fewer than six, so this is
    // not a count of the statements left out.
    EXPECT_EQ(R.BadValues, 6);
    EXPECT_EQ(Tracks().size(), 1u);
    int Vias = 0;
    ForEachVia([&](TVia*) { ++Vias; });
    // The via at X -3 is off the board, so the one that remains is the v7 via at 1, 1.
    EXPECT_EQ(Vias, 1);
}

TEST_F(RouterFilesTest, WithTheDoListTheDoFileNamesTheScriptAndNoPasses)
{
    // A copy, so that the changes below do not touch the shared set-up.
    TShapeRouterSetup S = *GetShapeRouterSetup();
    S.UseDoFile = 1;
    // Set although the do list is in use, to show that no route line comes from it: the passes are
    // left to the .ado script that the file calls.
    S.RoutePasses = 25;
    S.QuitWhenDone = 1;
    S.UseAdv10 = 0;
    S.UseDfm10 = 0;
    // The other names are the design's path with its extension replaced, so /w/DEMO.dsn gives
    // /w/DEMO.bst, /w/DEMO.ado and so on.
    const std::vector<std::string> L = Lines(BuildDoFile(S, "/w/DEMO.dsn"));
    const std::vector<std::string> Want = { "unit INCH", "bestsave on /w/DEMO.bst", "status_file /w/DEMO.sts",
        "do /w/DEMO.ado", "write routes /w/DEMO.rte", "write wires /w/DEMO.w", "report class /w/DEMO.rcl",
        "report conflicts /w/DEMO.rcf", "report corners /w/DEMO.rcn", "report group /w/DEMO.rgr",
        "report padstack /w/DEMO.rps", "report placement /w/DEMO.rpl", "report rules /w/DEMO.rrl",
        "report status /w/DEMO.rst", "report unconnect /w/DEMO.ruc", "report vias /w/DEMO.rva", "quit" };
    // Compares the whole list, so the order of the lines is checked and no extra line can slip in.
    EXPECT_EQ(L, Want);
    // A design beside which the files' names hold blanks, parentheses and semicolons.
    const std::vector<std::string> Quoted = Lines(BuildDoFile(S, "/a b (1);x/DEMO.dsn"));
    // Has to stop the test on failure, because the lines below index up to 4.
    ASSERT_GE(Quoted.size(), 5u);
    EXPECT_EQ(Quoted[1], "bestsave on \"/a b (1);x/DEMO.bst\"");
    EXPECT_EQ(Quoted[3], "do \"/a b (1);x/DEMO.ado\"");
    EXPECT_EQ(Quoted[4], "write routes \"/a b (1);x/DEMO.rte\"");
}

TEST_F(RouterFilesTest, TheStandardDoFileCarriesTheSetUpsPasses)
{
    // All zero to begin with, so whatever is not set below stays off. That is why via_share is off
    // and no quit line is expected.
    TShapeRouterSetup S {};
    S.ReorderNets = 1;
    S.SortMethod = 2;
    S.SortDirection = 1;
    S.BusPass = 1;
    S.SeedVias = 1;
    // Distances are written in inches with three decimals, padded to a fixed width: 250 mils
    // becomes 0.250 with an extra blank before it.
    S.SeedViaDistance = Mil(250);
    S.FanoutPass = 1;
    S.FanoutPasses = 3;
    // With both directions set, the fanout line has the single word in_out.
    S.FanoutIn = S.FanoutOut = 1;
    S.FanoutSharePads = 1;
    S.FanoutPowerPins = 1;
    S.RoutePasses = 25;
    S.FilterPasses = 2;
    S.RecornerPass = 1;
    S.PinSetbackOn = S.SlantSetbackOn = S.BendSetbackOn = 1;
    S.PinSetback = Mil(10), S.SlantSetback = Mil(20), S.BendSetback = Mil(30);
    S.MiterPass = 1;
    S.TJunctionSetbackOn = 1;
    S.TJunctionSetback = Mil(5);
    // Brings in the crosstalk and length reports; the force_via report stays out, as UseDfm10 is
    // still zero.
    S.UseAdv10 = 1;
    const std::vector<std::string> L = Lines(BuildDoFile(S, "D.dsn"));
    // Looks for each line anywhere in the file, so this does not check their order.
    for (const char* Want : { "order starburst", "rule pcb (tjunction off)", "sort length down", "bus orthogonal",
             "seedvia  0.250", "fanout 3 (direction in_out) (pin_share on) (via_share off) (pintype power)", "route 25",
             "filter 2", "clean 4", "recorner diagonal  0.010  0.020  0.030",
             "miter (pin  0.010) (slant  0.020) (bend  0.030) (tjunction  0.005)", "report crosstalk D.rct",
             "report length D.rln" })
        EXPECT_TRUE(Has(L, Want)) << Want;
    EXPECT_FALSE(Has(L, "quit"));
    EXPECT_FALSE(Has(L, "report force_via D.rfv"));
}

TEST_F(RouterFilesTest, NetClassesAreDefinedOnlyWhenTheNetsDoNotAllShareOne)
{
    U1 = Part("U1", 1000, 1000, 2);
    U2 = Part("U2", 2000, 1000, 2);
    Net("A", { { U1, "1" }, { U2, "1" } });
    Net("B", { { U1, "2" }, { U2, "2" } });
    // Both nets are in class 0, so there is nothing to tell apart and the text is empty.
    EXPECT_EQ(BuildClassDefinitions(), "");
    // A net of class 3 makes the classes differ, and now class 0 has to be defined as well. The
    // pins are already used by A and B, which does no harm here as only names, classes and pin
    // counts matter.
    Net("C (x)", { { U1, "1" }, { U2, "2" } }, 3);
    Net("LONE", { { U1, "1" } }, 3);
    const std::string D = BuildClassDefinitions();
    // In net-list order (the newest net first); the net of one pin is in no class.
    EXPECT_EQ(D, "define (class c3\r\nC_x_ )\r\ndefine (class c0\r\nB A )\r\n");
}

TEST_F(RouterFilesTest, TheScriptStartsTheRouterWithEveryNameAsOneWord)
{
    ShapeRouterFiles.RouterExeName = "VUDIROD";
    std::vector<std::string> L = Lines(BuildRouterScript("/w/DEMO.dsn"));
    // No router directory is set, so there is no cd line, and the bare program name gets ./ in
    // front.
    ASSERT_EQ(L.size(), 3u);
    EXPECT_EQ(L[0], "#!/bin/sh");
    EXPECT_EQ(L[1], "'./VUDIROD' '/w' -design 'DEMO.dsn' -do '/w/DEMO.do' -noclean -did '/w/DEMO.did'");

    // A router directory adds the cd line, which ends the script if the change fails, so the
    // router is not started from the wrong place. A program given with its path gets no ./ prefix.
    ShapeRouterFiles.RouterDirectory = "/opt/sp";
    ShapeRouterFiles.RouterExeName = "/opt/sp/sp10";
    // An apostrophe would end the shell's single-quoted word, so it is written as a closing quote,
    // an escaped apostrophe and a new opening quote.
    L = Lines(BuildRouterScript("/home/o'brien/x.dsn"));
    ASSERT_EQ(L.size(), 4u);
    EXPECT_EQ(L[1], "cd '/opt/sp' || exit 1");
    EXPECT_EQ(L[2],
        "'/opt/sp/sp10' '/home/o'\\''brien' -design 'x.dsn' -do '/home/o'\\''brien/x.do' -noclean "
        "-did '/home/o'\\''brien/x.did'");
}

TEST_F(RouterFilesTest, TheConfiguredRouterIsFoundAndOtherwiseTheScriptCallsVudirod)
{
    ScopedTempDir Dir("router-find");
    const std::string Program = (Dir.Path() / "myrouter").string();
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // permissions change.
    std::ofstream(Program) << "#!/bin/sh\n";
    std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
    LocateShapeRouter(*GetShapeRouterSetup(), Program);
    EXPECT_EQ(ShapeRouterFiles.RouterExeName, Program);
    EXPECT_EQ(ShapeRouterFiles.RouterDirectory, Dir.Path().string());
    // The names from the call before are still set, so this also shows that they are replaced and
    // the directory is emptied.
    LocateShapeRouter(*GetShapeRouterSetup(), "");
    EXPECT_EQ(ShapeRouterFiles.RouterExeName, "VUDIROD");
    EXPECT_TRUE(ShapeRouterFiles.RouterDirectory.empty());
}

TEST_F(RouterFilesTest, NetNamesMustBeExactlyUnique)
{
    U1 = Part("U1", 1000, 1000, 2);
    Net("A", { { U1, "1" } });
    // Differs from the first name in case alone, which is enough to be unique.
    Net("a", { { U1, "2" } });
    EXPECT_TRUE(NetNamesUnique());
    // A net without pins still counts when names are compared.
    Net("A", {});
    EXPECT_FALSE(NetNamesUnique());
}

} // namespace
