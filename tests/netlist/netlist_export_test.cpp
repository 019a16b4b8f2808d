// Netlist export: the plain form written from the board's components, nets and plane pads, with the
// error form for an invalid node; and an exported netlist loaded back gives the same nets.
#include "netlist/netlist_export.h"

#include "netlist/netlist_load.h"
#include "tests/netlist/netlist_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

// Checks the text written for a board's netlist, the same form with bad nodes marked, and a write
// and read back onto one board. The tests start from two components and two nets that SetUp
// builds, and since the builders add at the head of their lists, the written order is the reverse
// of the building order. The last test compares nets through BoardNets, whose sets leave order
// out.
class NetlistExport : public NetlistTest {
protected:
    // U1 and VCC are made last and so stand first in the component and net lists. R1 gets no
    // comment string, which makes it the case of a component without one.
    void SetUp() override
    {
        NetlistTest::SetUp();
        R1 = Part("R1", { { "1", 0, 0 }, { "2", 1000, 0 } });
        U1 = Part("U1", { { "1", 0, 5000 }, { "2", 1000, 5000 }, { "3", 2000, 5000 }, { "4", 3000, 5000 } });
        U1->Pattern = "DIP8";
        R1->Pattern = "AXIAL400";
        TStringPrim S;
        S.Text = "74HC00";
        U1->CommentString = NewString(S);
        TNet* Gnd = Net("GND");
        Node(Gnd, R1, PadOf(R1, "1"));
        Node(Gnd, U1, PadOf(U1, "1"));
        TNet* Vcc = Net("VCC");
        Node(Vcc, U1, PadOf(U1, "2"));
        Node(Vcc, R1, PadOf(R1, "2"));
    }

    // Net name to its pins, as read back from the board.
    std::map<std::string, std::set<std::string>> BoardNets()
    {
        // A net without nodes gets no entry, and nets of the same name run together into one.
        std::map<std::string, std::set<std::string>> Out;
        for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
            for (TNode* Node = N->NodeList; Node; Node = static_cast<TNode*>(Node->Next))
                Out[N->Name].insert(Node->Component->DesignatorString->Text + "-" + Node->Pad->Designator);
        return Out;
    }

    TComponent* R1 = nullptr;
    TComponent* U1 = nullptr;
};

TEST_F(NetlistExport, WritesComponentsNetsAndPlanesInThePlainForm)
{
    // Plane 1 has two pads no net lists; the first pad of plane 2 is in VCC, so plane 2 is written by VCC.
    PadOf(U1, "3")->PlaneConnection = 1;
    // Connections 1 and 3 both count for plane 1 here, and 5 and 6 for plane 2.
    PadOf(U1, "4")->PlaneConnection = 3;
    PadOf(U1, "2")->PlaneConnection = 5;
    PadOf(R1, "2")->PlaneConnection = 6;
    auto Component = [](const std::string& D, const std::string& P, const std::string& C) {
        return "[\r\n" + D + "\r\n" + P + "\r\n" + C + "\r\n\r\n\r\n\r\n]\r\n";
    };
    // Pad 4 comes before pad 3 because pads too go in at the head of their list. R1's missing
    // comment still takes its line, so its block is as long as U1's.
    EXPECT_EQ(NetlistExportText(),
        Component("U1", "DIP8", "74HC00") + Component("R1", "AXIAL400", "")
            + "(\r\nVCC\r\nR1-2\r\nU1-2\r\n)\r\n(\r\nGND\r\nU1-1\r\nR1-1\r\n)\r\n"
            + "(\r\nPOWER_PLANE_1\r\nU1-4\r\nU1-3\r\n)\r\n");
}

TEST_F(NetlistExport, InvalidNodesAreWrittenInTheErrorForm)
{
    struct TCase {
        const char* Designator;
        const char* Pin;
        const char* Text;
        bool Valid;
    };
    const TCase Cases[] = {
        { "U1", "14", "U1-14", true },
        { "", "14", "***ERROR*** INVALID-NODE (-14)", false },
        { "U1", "", "***ERROR*** INVALID-NODE (U1-)", false },
    };
    for (const TCase& Case : Cases) {
        TStringPrim S;
        S.Text = Case.Designator;
        TComponent C;
        C.DesignatorString = &S;
        TPad P;
        P.Designator = Case.Pin;
        // Starting from the opposite of the expected value shows that the call sets the flag for
        // valid nodes as well as invalid ones.
        bool Valid = !Case.Valid;
        EXPECT_EQ(FormatNodeText(&C, &P, Valid), Case.Text);
        EXPECT_EQ(Valid, Case.Valid);
    }
}

TEST_F(NetlistExport, DamagedNetlistDumpGoesBesideTheBoardWithTheBadNodesMarked)
{
    ScopedTempDir Dir(ScopedTempDir::CurrentTestTag());
    FakeServices Services;
    Board->Title = Dir.PathOf("BROKEN.PCB");
    TComponent* Nameless = Part("", { { "9", 9000, 9000 } });
    // The head of the net list is VCC, so the bad node lands there, in front of R1-2; its empty
    // designator gives the (-9).
    Node(GetBoardNetList(), Nameless, PadOf(Nameless, "9"));
    WriteDamagedNetlistDump();
    std::ifstream In(Dir.PathOf("BROKEN.DMG"), std::ios::binary);
    const std::string Dump((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(Dump.rfind("Invalid Pad or Component references. (Errors are marked by <***ERROR***>)\r\n[\r\n", 0), 0u);
    EXPECT_NE(Dump.find("(\r\nVCC\r\n***ERROR*** INVALID-NODE (-9)\r\nR1-2\r\nU1-2\r\n)\r\n"), std::string::npos);
    ASSERT_EQ(Services.Messages.size(), 1u);
    EXPECT_EQ(Services.Messages[0].Text, "Damaged Netlist Found, See file : " + Dir.PathOf("BROKEN.DMG"));
}

TEST_F(NetlistExport, ExportedNetlistLoadsBackToTheSameNets)
{
    ScopedTempDir Dir(ScopedTempDir::CurrentTestTag());
    FakeServices Services;
    // Taken before the load, which replaces the nets it was read from.
    const auto Before = BoardNets();
    const std::string File = Dir.PathOf("board.net");
    ASSERT_TRUE(WriteNetlistExportFile(File));
    ASSERT_TRUE(ReadNetlistFile(File));
    EXPECT_EQ(NetlistLoadCounters.ExistingComponents, 2);
    EXPECT_TRUE(NetlistLoadCounters.MissingComponentNames.empty());
    EXPECT_TRUE(NetlistLoadCounters.MissingPinNames.empty());
    EXPECT_EQ(BoardNets(), Before);
}

} // namespace
