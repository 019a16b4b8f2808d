// Netlist load: both file forms onto a board with their counts and report, components placed from the
// libraries (directly or through the cross reference) or replaced in place, and a damaged or unreadable
// file that leaves the board exactly as it was.
#include "netlist/netlist_load.h"

#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/record_fields.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "tests/netlist/netlist_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Runs netlist texts through the loader against a board holding U1, then checks the board, the
// counters and the report. Most tests load a whole file with ReadNetlistFile, while the limits on
// line length and on the name tables are tested by parsing into a staged netlist directly.
// Footprints come from a fake library reached through a hook. Hooks, counters and the abort flag
// outlive a single load, so what one test leaves there can reach the next.
std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the whole text is written before a
// load opens the file. Binary mode keeps the line ends as the test gave them.
void WriteFile(const std::string& Path, const std::string& Text)
{
    std::ofstream(Path, std::ios::binary) << Text;
}

// The pads of the patterns the fake libraries hold.
const std::map<std::string, std::vector<std::string>>& Library()
{
    static const std::map<std::string, std::vector<std::string>> Patterns {
        { "DIP8", { "1", "2", "7", "14" } },
        { "SO8", { "1", "2", "7", "14" } },
        { "AXIAL400", { "1", "2" } },
        { "LED5", { "1", "2" } },
    };
    return Patterns;
}

// Stands in for the footprint libraries: a null result means that no library holds the pattern,
// which leaves the loader the cross reference or the list of missing patterns. A found pattern
// gives a component with both strings set and one pad per name.
TComponent* MakeFromFakeLibrary(const std::string& Pattern, const std::string& Designator, const std::string& Comment)
{
    auto Found = Library().find(Pattern);
    if (Found == Library().end())
        return nullptr;
    TComponent Record;
    CopyComponentDefaults(&Record);
    Record.Pattern = Pattern;
    TComponent* C = NewComponent(Record);
    TStringPrim S;
    S.Text = Designator;
    C->DesignatorString = NewString(S);
    S.Text = Comment;
    C->CommentString = NewString(S);
    TCoord X = 0;
    for (const std::string& Name : Found->second) {
        TPad P;
        P.Designator = Name;
        // The step is added before use: the pads of DIP8 lie at 1000, 2000, 3000 and 4000.
        P.X = X += 1000;
        P.Layer = MultiLayer;
        InsertComponentPad(NewPad(P), C);
    }
    return C;
}

class NetlistLoad : public NetlistTest {
protected:
    // Dir and Services are members and exist before SetUp runs, so the cross-reference file can be
    // written here. U1 is the one component on the board at the start, with the pins the library
    // gives DIP8.
    void SetUp() override
    {
        NetlistTest::SetUp();
        TNetlistLoadHooks Hooks;
        Hooks.MakeLibraryComponent = MakeFromFakeLibrary;
        InstallNetlistLoadHooks(Hooks);
        SessionSettings->NetlistCheckPatterns = 1;
        SessionSettings->NetlistDeleteUnconnectedComps = 0;
        SessionSettings->NetlistDeleteInvalidPrimitives = 1;
        U1 = Part("U1", { { "1", 0, 0 }, { "2", 1000, 0 }, { "7", 2000, 0 }, { "14", 3000, 0 } });
        U1->Pattern = "DIP8";
        U1->CommentString = NewString(TStringPrim {});
        // LED3 is no pattern of the fake library and LED5 is, so a part that asks for LED3 can be
        // placed only through this line.
        WriteFile(Dir.PathOf("KDX.XRF"), "LED,LED3,LED5\r\n");
    }

    void TearDown() override
    {
        // The hooks are global; an empty set keeps the fake library out of the tests that follow.
        InstallNetlistLoadHooks({});
        NetlistTest::TearDown();
    }

    // The fixture netlist copied beside the cross-reference file.
    std::string Fixture(const std::string& Name)
    {
        const std::string Path = Dir.PathOf(Name);
        std::filesystem::copy_file(SourcePath("tests/netlist/netlist_load/" + Name), Path);
        return Path;
    }

    TComponent* Find(const std::string& Designator)
    {
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            if (C->DesignatorString && C->DesignatorString->Text == Designator)
                return C;
        return nullptr;
    }

    // The net's pins in node-list order.
    std::vector<std::string> Pins(TNet* Net)
    {
        std::vector<std::string> Out;
        for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
            Out.push_back(N->Component->DesignatorString->Text + "-" + N->Pad->Designator);
        return Out;
    }

    int Connections(TNet* Net)
    {
        int N = 0;
        for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            ++N;
        return N;
    }

    ScopedTempDir Dir { ScopedTempDir::CurrentTestTag() };
    FakeServices Services;
    TComponent* U1 = nullptr;
};

TEST_F(NetlistLoad, PlainFormPlacesComponentsMakesNetsAndReportsWhatIsMissing)
{
    ASSERT_TRUE(ReadNetlistFile(Fixture("plain.net")));
    const TNetlistLoadCounters& C = NetlistLoadCounters;
    EXPECT_FALSE(NewFormatNetlist);
    EXPECT_EQ(C.ComponentsLoaded, 2);
    EXPECT_EQ(C.ExistingComponents, 1);
    // GND and VCC count; LONELY stays on the board but has no nodes and is not counted.
    EXPECT_EQ(C.NetsLoaded, 2);
    EXPECT_THAT(C.MissingPatternNames, ElementsAre("RAD200", "Type(ELKO)"));
    EXPECT_THAT(C.MissingComponentNames, ElementsAre("U9", "C1", "X1", "U1"));
    EXPECT_THAT(C.MissingPinNames, ElementsAre("U1-99"));
    EXPECT_THAT(C.AlternativePatternNames, ElementsAre("LED1"));
    EXPECT_EQ(C.MissingComponents, 4);

    EXPECT_EQ(Find("U1"), U1);
    EXPECT_EQ(U1->CommentString->Text, "74HC00");
    ASSERT_TRUE(Find("LED1"));
    EXPECT_EQ(Find("LED1")->Pattern, "LED5");
    EXPECT_EQ(Find("R1")->CommentString->Text, "10K");
    EXPECT_EQ(Find("C1"), nullptr);

    // Nodes in the reverse of their file order, each to the next connected; the empty net stays.
    TNet* Gnd = FindNetByName("GND");
    TNet* Vcc = FindNetByName("VCC");
    ASSERT_TRUE(Gnd && Vcc && FindNetByName("LONELY"));
    EXPECT_THAT(Pins(Gnd), ElementsAre("R1-1", "U1-7"));
    EXPECT_THAT(Pins(Vcc), ElementsAre("LED1-1", "R1-2", "U1-14"));
    // Three nodes make a chain of two links, LED1-1 to R1-2 and R1-2 to U1-14.
    EXPECT_EQ(Connections(Vcc), 2);
    EXPECT_EQ(FindNetByName("LONELY")->NodeList, nullptr);
    EXPECT_EQ(PadOf(U1, "7")->Net, Gnd);
    EXPECT_EQ(PadOf(U1, "1")->Net, nullptr);
    // A "{" block means nothing in the plain form.
    EXPECT_EQ(Gnd->TrackWidth, TNet {}.TrackWidth);
    EXPECT_TRUE(IsBoardModified());

    const std::string Report = Dir.PathOf("plain.REP");
    ASSERT_TRUE(WriteNetlistLoadReportFile(Report));
    EXPECT_EQ(ReadFile(Report), ReadFile(SourcePath("tests/netlist/netlist_load/plain.REP")));
}

TEST_F(NetlistLoad, KestraFormReadsKeywordBlocksNodeTextBeforeTheBlankAndNetAttributes)
{
    ASSERT_TRUE(ReadNetlistFile(Fixture("kestra20.net")));
    EXPECT_TRUE(NewFormatNetlist);
    const TNetlistLoadCounters& C = NetlistLoadCounters;
    EXPECT_EQ(C.ExistingComponents, 1);
    EXPECT_EQ(C.ComponentsLoaded, 1);
    EXPECT_EQ(C.NetsLoaded, 2);
    EXPECT_THAT(C.MissingComponentNames, ElementsAre("R7"));
    EXPECT_EQ(Find("R1")->Pattern, "AXIAL400");

    TNet* Gnd = FindNetByName("GND");
    TNet* Clk = FindNetByName("CLK");
    ASSERT_TRUE(Gnd && Clk);
    EXPECT_THAT(Pins(Gnd), ElementsAre("R1-1", "U1-7"));
    // At 10,000 units to the mil this is 12 mil.
    EXPECT_EQ(Gnd->TrackWidth, 120'000);
    EXPECT_EQ(Gnd->ViaDiameter, TNet {}.ViaDiameter); // "VIA 40 ignored" is no keyword line
    EXPECT_EQ(Gnd->Topology, nt_StarPoint);
    EXPECT_EQ(Gnd->Priority, 1);
    EXPECT_EQ(Gnd->Layer, 24);
    // An unknown value changes nothing.
    EXPECT_EQ(Clk->Topology, nt_Shortest);
    EXPECT_EQ(Clk->Priority, 4);
    EXPECT_EQ(Clk->Layer, MultiLayer);

    const std::string Report = Dir.PathOf("kestra20.REP");
    ASSERT_TRUE(WriteNetlistLoadReportFile(Report));
    EXPECT_EQ(ReadFile(Report), ReadFile(SourcePath("tests/netlist/netlist_load/kestra20.REP")));
}

TEST_F(NetlistLoad, ChangedPatternReplacesInPlaceOnlyWhenTheNewFootprintLoads)
{
    TComponent* U2 = Part("U2", { { "1", 0, 0 } });
    U2->Pattern = "DIP8";
    // U1 is moved, turned and flipped away from the state a library component starts in, so a
    // replacement that kept its own placement would fail the checks below.
    MoveComponentTo(U1, 500'000, 700'000);
    SetTransformRotation(90, false);
    SetTransformOffset(0, 0);
    // The centre is read after the move, so the turn is about U1's own reference point and does
    // not shift it.
    SetTransformCenter(U1->RefX, U1->RefY);
    TransformComponent(U1);
    FlipComponent(U1);
    // Kept in locals because the load puts another component in U1's place; after it, U1 serves
    // only as an address to compare.
    const TLayer Side = GetComponentLayer(U1);
    const TCoord X = U1->RefX, Y = U1->RefY;
    const double Rotation = U1->Rotation;

    const std::string Net = Dir.PathOf("change.net");
    // SO8 is in the fake library and GONE is not, so one block replaces its component and the
    // other cannot. The net then needs a pin of each.
    WriteFile(Net, "[\nU1\nSO8\n74HC00\n\n\n\n]\n[\nU2\nGONE\nX\n\n\n\n]\n(\nA\nU1-1\nU2-1\n)\n");
    ASSERT_TRUE(ReadNetlistFile(Net));

    TComponent* New = Find("U1");
    ASSERT_TRUE(New);
    EXPECT_NE(New, U1);
    EXPECT_EQ(New->Pattern, "SO8");
    EXPECT_EQ(GetComponentLayer(New), Side);
    EXPECT_EQ(New->RefX, X);
    EXPECT_EQ(New->RefY, Y);
    EXPECT_DOUBLE_EQ(New->Rotation, Rotation);
    // No library holds GONE: the old U2 stays, and is reported.
    EXPECT_EQ(Find("U2"), U2);
    EXPECT_EQ(U2->Pattern, "DIP8");
    EXPECT_THAT(NetlistLoadCounters.MissingPatternNames, ElementsAre("GONE"));
    EXPECT_THAT(Pins(FindNetByName("A")), ElementsAre("U2-1", "U1-1"));
}

// The comment a load gives a component already on the board is measured as its own text: a stale box
// would be measured again, to another value, by the component's next move and its Undo.
TEST_F(NetlistLoad, AnExistingComponentsNewCommentTakesTheBoxOfItsText)
{
    // Each character a unit wide.
    struct TMeasure {
        // Copies the hooks before the next statement changes them; the destructor puts them back
        // even when an ASSERT leaves the test early.
        TExtentsHooks Saved = ExtentsHooks;
        ~TMeasure() { ExtentsHooks = Saved; }
    } Measure;
    ExtentsHooks.MeasureStrokeString
        = [](std::string_view Text, TCoord X, TCoord Y, TCoord, TCoord, double, bool, int, TCoord& X1, TCoord& Y1,
              TCoord& X2, TCoord& Y2) { X1 = X, Y1 = Y, X2 = X + TCoord(Text.size()), Y2 = Y + 1; };
    // Gives the old text its box of 3 units first. The new text has 6 characters, so a box the
    // load failed to measure again would show as 3 instead of 6.
    U1->CommentString->Text = "10K";
    UpdateStringExtents(U1->CommentString);
    const std::string File = Dir.PathOf("comment.net");
    WriteFile(File, "[\nU1\nDIP8\n74HC00\n\n\n\n]\n");
    ASSERT_TRUE(ReadNetlistFile(File));
    ASSERT_EQ(Find("U1"), U1);
    ASSERT_EQ(U1->CommentString->Text, "74HC00");
    EXPECT_EQ(U1->CommentString->X2 - U1->CommentString->X1, 6);
}

TEST_F(NetlistLoad, UndoAndRedoJournalsAreClearedAndOldNetsReplaced)
{
    TNet* Old = Net("OLD");
    Node(Old, U1, PadOf(U1, "1"));
    BeginUndoGroup("Move Component");
    // Puts an entry in the journal, without which the empty undo list checked below would prove
    // nothing.
    RecordMove(uo_Component, U1, 10, 0, 10, 0);
    const std::string File = Dir.PathOf("one.net");
    WriteFile(File, "(\nNEW\nU1-1\nU1-2\n)\n");
    ASSERT_TRUE(ReadNetlistFile(File));
    EXPECT_TRUE(IsUndoListEmpty());
    EXPECT_TRUE(IsRedoListEmpty());
    ASSERT_TRUE(GetBoardNetList());
    EXPECT_EQ(GetBoardNetList()->Name, "NEW");
    EXPECT_EQ(GetBoardNetList()->Next, nullptr);
    EXPECT_EQ(PadOf(U1, "1")->Net, GetBoardNetList());
}

// A partly routed connection's virtual end goes with the netlist it belonged to: left behind it would stand
// for a node of no net, which a save writes by a number the next read finds among the new net's nodes.
TEST_F(NetlistLoad, TheVirtualEndsOfTheReplacedNetlistLeaveTheBoardWithIt)
{
    TNet* Old = Net("OLD");
    // The two Node calls may run in either order, so the order of the node list is open. The ends
    // are not: pad 1 goes to Node1 and pad 2 to Node2.
    TConnection* C = Connect(Old, Node(Old, U1, PadOf(U1, "1")), Node(Old, U1, PadOf(U1, "2")));
    // The last argument picks the end: false moves Node2, and true, as in the next test, moves
    // Node1. The moved end leaves its pin for a virtual pad.
    MoveConnectionEnd(500, 500, TopLayer, Old, C, false);
    ASSERT_TRUE(IsPadVirtual(C->Node2->Pad));
    const std::string File = Dir.PathOf("one.net");
    WriteFile(File, "(\nNEW\nU1-1\nU1-2\n)\n");
    ASSERT_TRUE(ReadNetlistFile(File));
    int Virtual = 0;
    ForEachPad([&](TPad* P) { Virtual += IsPadVirtual(P) ? 1 : 0; });
    EXPECT_EQ(Virtual, 0);
    TNet* New = FindNetByName("NEW");
    ASSERT_TRUE(New);
    EXPECT_THAT(Pins(New), UnorderedElementsAre("U1-1", "U1-2"));
    EXPECT_EQ(Connections(New), 1);
}

// A connection left partly routed ends on a free virtual pad that stands for a node of the old nets. The
// new nets' connections end on the pins themselves, so the pad leaves the board with the old nets: a save
// would have written it naming a node of the new nets it never stood for.
TEST_F(NetlistLoad, APartlyRoutedConnectionsVirtualEndLeavesTheBoardWithTheOldNets)
{
    TNet* Old = Net("OLD");
    TNode* Pin1 = Node(Old, U1, PadOf(U1, "1"));
    TNode* Pin2 = Node(Old, U1, PadOf(U1, "2"));
    TConnection* Conn = AddConnectionToList(Old->ConnectionList);
    Conn->Node1 = Pin1, Conn->Node2 = Pin2, Conn->Flags = cf_Shown;
    MoveConnectionEnd(500, 500, TopLayer, Old, Conn, true);
    ASSERT_TRUE(IsPadVirtual(Conn->Node1->Pad));
    const std::string File = Dir.PathOf("one.net");
    WriteFile(File, "(\nNEW\nU1-1\nU1-2\n)\n");
    ASSERT_TRUE(ReadNetlistFile(File));
    std::vector<TPad*> Left;
    ForEachPad([&](TPad* P) { Left.push_back(P); });
    // ForEachPad does not visit the pads of components, or U1's four would be listed here.
    EXPECT_EQ(Left, std::vector<TPad*> {});
    TNet* New = GetBoardNetList();
    ASSERT_TRUE(New && New->ConnectionList);
    EXPECT_EQ(GetConnectionPad1(New->ConnectionList)->Component, U1);
    EXPECT_EQ(GetConnectionPad2(New->ConnectionList)->Component, U1);
}

TEST_F(NetlistLoad, DamagedOrUnreadableNetlistLeavesTheBoardExactlyAsItWas)
{
    TNet* Old = Net("OLD");
    Node(Old, U1, PadOf(U1, "1"));
    U1->CommentString->Text = "KEEP";
    BeginUndoGroup("Move Component");
    RecordMove(uo_Component, U1, 10, 0, 10, 0);
    // Building the board above may have marked it as changed; once cleared, the flag can only come
    // from the loads.
    ClearBoardModified();

    struct TCase {
        const char* Name;
        const char* Text; // nullptr: no file at all
    };
    // The first case has a good component and a good net before its bad value, so SO8, NEW or a
    // net on U1-2 would show that the board was touched before the whole file was checked. At
    // 10,000 units to the mil, 300000 comes to 3,000,000,000, past the 2,147,483,647 a signed
    // 32-bit number can hold.
    const TCase Cases[] = {
        { "negative track",
            "KESTRA NETLIST "
            "2.0\n[\nDESIGNATOR\nU1\nFOOTPRINT\nSO8\nPARTTYPE\nNEW\n\n\n]\n(\nOLD\nU1-2\n)\n{\nOLD\nTRACK\n-5\n}\n" },
        { "overflowing via", "KESTRA NETLIST 2.0\n(\nOLD\nU1-2\n)\n{\nOLD\nVIA\n300000\n}\n" },
        { "track not a number", "KESTRA NETLIST 2.0\n(\nOLD\nU1-2\n)\n{\nOLD\nTRACK\nwide\n}\n" },
        { "track at the end", "KESTRA NETLIST 2.0\n(\nOLD\nU1-2\n)\n{\nOLD\nTRACK\n" },
        { "missing file", nullptr },
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string File = Dir.PathOf(std::string(Case.Name) + ".net");
        if (Case.Text)
            WriteFile(File, Case.Text);
        Services.Messages.clear();
        EXPECT_FALSE(ReadNetlistFile(File));
        EXPECT_EQ(Services.Messages.size(), 1u);
        EXPECT_EQ(GetBoardNetList(), Old);
        EXPECT_EQ(Old->Next, nullptr);
        EXPECT_EQ(PadOf(U1, "1")->Net, Old);
        EXPECT_EQ(PadOf(U1, "2")->Net, nullptr);
        EXPECT_EQ(GetBoardComponentList(), U1);
        EXPECT_EQ(U1->Pattern, "DIP8");
        EXPECT_EQ(U1->CommentString->Text, "KEEP");
        EXPECT_FALSE(IsUndoListEmpty());
        EXPECT_FALSE(IsBoardModified());
    }
    // The failed loads left the entry for U1 in the journal. It is dropped before TearDown
    // disposes of the board, and the loop uses only EXPECT so that this line is reached.
    ClearUndoList();
}

TEST_F(NetlistLoad, EscWhileReadingLeavesTheBoardAsItWas)
{
    TNet* Old = Net("OLD");
    Node(Old, U1, PadOf(U1, "1"));
    std::string Text = "(\nBIG\n";
    for (int I = 0; I < 2000; ++I)
        Text += "U1-2\n";
    const std::string File = Dir.PathOf("big.net");
    WriteFile(File, Text + ")\n");
    // A copy of the hooks in force with one changed, so messages still reach Services.
    TServiceHooks Hooks = GetServiceHooks();
    Hooks.PollAbort = [] { AbortRequested = true; };
    InstallServiceHooks(Hooks);
    EXPECT_FALSE(ReadNetlistFile(File));
    // The flag is global and the hook only sets it, so it is cleared at once for whatever runs
    // next.
    AbortRequested = false;
    // Stopping with Esc is silent, where a damaged file gives one message.
    EXPECT_TRUE(Services.Messages.empty());
    EXPECT_EQ(GetBoardNetList(), Old);
    EXPECT_EQ(Old->Next, nullptr);
    EXPECT_EQ(PadOf(U1, "1")->Net, Old);
    EXPECT_EQ(PadOf(U1, "2")->Net, nullptr);
}

TEST_F(NetlistLoad, NameTablesKeepTwoHundredDistinctNamesAndCountOnlyThose)
{
    std::string Text = "(\nMANY\n";
    // X1 comes back after each new name, 402 node lines in all, so counting lines or repeats would
    // go past 200. X201 finds the table full and is neither kept nor counted.
    for (int I = 1; I <= 201; ++I)
        Text += "X" + std::to_string(I) + "-1\nX1-1\n";
    Text += ")\n";
    TStagedNetlist Netlist;
    std::string Error;
    ASSERT_TRUE(ParseNetlistText(Text, Netlist, Error));
    ApplyStagedNetlist(Netlist, Dir.PathOf("many.net"));
    EXPECT_EQ(NetlistLoadCounters.MissingComponents, 200);
    ASSERT_EQ(NetlistLoadCounters.MissingComponentNames.size(), 200u);
    EXPECT_EQ(NetlistLoadCounters.MissingComponentNames.back(), "X200");
    // A net with none of its nodes found is not counted as loaded.
    EXPECT_EQ(NetlistLoadCounters.NetsLoaded, 0);
}

TEST_F(NetlistLoad, LinesAreCutToEightyCharactersAndAnyLineEndWorks)
{
    const std::string Long(100, 'N');
    TStagedNetlist Netlist;
    std::string Error;
    // Mixes CR, CR LF and LF as line ends. The \x1a ends the text, so LATE is never read, and R1's
    // block counts though no ] closes it.
    ASSERT_TRUE(ParseNetlistText("(\r" + Long + "\rU1-1\r\n)\n[\nR1\nAXIAL400\n10K\x1a\n(\nLATE\n)\n", Netlist, Error));
    ASSERT_EQ(Netlist.Nets.size(), 1u);
    EXPECT_EQ(Netlist.Nets[0].Name, std::string(80, 'N'));
    EXPECT_THAT(Netlist.Nets[0].NodeLines, ElementsAre("U1-1"));
    ASSERT_EQ(Netlist.Components.size(), 1u);
    EXPECT_EQ(Netlist.Components[0].PartType, "10K");
}

} // namespace
