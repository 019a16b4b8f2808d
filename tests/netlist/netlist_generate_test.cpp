// Netlist generation from the copper: a block for every set of pads the copper joins, named after the
// netlist net of its first pad or numbered, islands of one net apart, lone pads left out, and a
// duplicate node that ends the run.
#include "netlist/netlist_export.h"

#include "files/file_services.h"
#include "netlist/connected_copper.h"
#include "netlist/netlist_load.h"
#include "tests/netlist/netlist_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/scoped_temp_dir.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

constexpr TCoord Mil = 10'000;

class NetlistGenerate : public NetlistTest {
protected:
    void SetUp() override
    {
        NetlistTest::SetUp();
        InitConnectedCopper();
    }

    // A component with through-hole pads of 60 mil at the given points (in mil), pad N named N.
    TComponent* Component(const std::string& Designator, std::initializer_list<std::pair<int, int>> Points)
    {
        TComponent* C = AddComponent(TComponent {});
        TStringPrim S;
        S.Text = Designator;
        C->DesignatorString = NewString(S);
        C->CommentString = NewString(TStringPrim {});
        C->Pattern = "P" + std::to_string(Points.size());
        int N = static_cast<int>(Points.size());
        // Pads go to the head of the list: the last made is pad 1.
        for (auto It = std::rbegin(Points); It != std::rend(Points); ++It, --N) {
            TPad P;
            CopyPadDefaults(&P);
            P.Designator = std::to_string(N);
            P.X = It->first * Mil;
            P.Y = It->second * Mil;
            P.Layer = MultiLayer;
            P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = 60 * Mil;
            P.HoleSize = 30 * Mil;
            InsertComponentPad(NewPad(P), C);
        }
        return C;
    }

    void Track(int X1, int Y1, int X2, int Y2)
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.X1 = X1 * Mil, T.Y1 = Y1 * Mil, T.X2 = X2 * Mil, T.Y2 = Y2 * Mil;
        T.Width = 10 * Mil;
        T.Layer = TopLayer;
        AddTrack(T);
    }

    ScopedTempDir Dir { ScopedTempDir::CurrentTestTag() };
    FakeServices Services;
};

TEST_F(NetlistGenerate, TracedNetsAreNamedAfterTheirFirstPadsNetOrNumbered)
{
    TComponent* R1 = Component("R1", { { 1000, 1000 }, { 1400, 1000 } });
    TComponent* U1 = Component("U1", { { 1000, 2000 }, { 1100, 2000 }, { 1200, 2000 }, { 1300, 2000 } });
    // U1-1 and R1-1 on GND; U1-2 to R1-2 unnamed; U1-4 with C1-1 a second island of GND; U1-3 and C1-2
    // alone.
    Track(1000, 1000, 1000, 2000);
    Track(1100, 2000, 1400, 1000);
    TComponent* C1 = Component("C1", { { 1300, 2500 }, { 3000, 3000 } });
    Track(1300, 2000, 1300, 2500);
    TNet* Gnd = Net("GND");
    Node(Gnd, U1, PadOf(U1, "1"));
    Node(Gnd, R1, PadOf(R1, "1"));
    Node(Gnd, C1, PadOf(C1, "1"));
    Node(Gnd, U1, PadOf(U1, "4"));

    const std::string File = Dir.PathOf("gen.net");
    ASSERT_TRUE(GenerateNetlistFile(File));
    auto Component = [](const std::string& D, const std::string& P) {
        return "[\r\n" + D + "\r\n" + P + "\r\n\r\n\r\n\r\n\r\n]\r\n";
    };
    EXPECT_EQ(ReadFile(File),
        Component("C1", "P2") + Component("U1", "P4") + Component("R1", "P2") + "(\r\nGND\r\nC1-1\r\nU1-4\r\n)\r\n"
            + "(\r\nGND\r\nU1-1\r\nR1-1\r\n)\r\n" + "(\r\nNET1\r\nU1-2\r\nR1-2\r\n)\r\n");
    EXPECT_TRUE(Services.Messages.empty());
}

TEST_F(NetlistGenerate, DuplicateNodeEndsTheRunWithItsMessage)
{
    Component("U1", { { 1000, 1000 }, { 1200, 1000 } });
    Component("U1", { { 1000, 2000 } });
    Track(1000, 1000, 1000, 2000);
    const std::string File = Dir.PathOf("dup.net");
    EXPECT_FALSE(GenerateNetlistFile(File));
    ASSERT_EQ(Services.Messages.size(), 1u);
    EXPECT_EQ(Services.Messages[0].Text, "Duplicate Nodes In Net : \nU1-1 (NET1)");
    EXPECT_NE(ReadFile(File).find("(\r\nNET1\r\nU1-1\r\nU1-1\r\n)\r\n"), std::string::npos);
}

// Net name to its pins, the nets of fewer than two pins left out.
std::map<std::string, std::set<std::string>> NetsOf(const std::string& Text)
{
    TStagedNetlist Netlist;
    std::string Error;
    EXPECT_TRUE(ParseNetlistText(Text, Netlist, Error)) << Error;
    std::map<std::string, std::set<std::string>> Out;
    for (const TNetlistNetBlock& Net : Netlist.Nets)
        if (Net.NodeLines.size() >= 2)
            Out[Net.Name].insert(Net.NodeLines.begin(), Net.NodeLines.end());
    return Out;
}

TEST_F(NetlistGenerate, RoutedReferenceBoardGivesBackItsNetlist)
{
    const std::string Boards = KDX_SOURCE_DIR "/../shared/boards/";
    if (!std::filesystem::exists(Boards + "n200-routed.pcb"))
        GTEST_SKIP() << "the reference boards are missing";
    DisposeBoard(Board);
    Board = NewBoard();
    InstallFileServices();
    bool ViewRestored = false;
    const std::uint8_t Result = LoadBoardFile(Boards + "n200-routed.pcb", ViewRestored);
    ASSERT_TRUE(Result == lr_Loaded || Result == lr_Repaired);
    // The ECO log would go beside the shared board.
    SetEcoLogging(false);
    Board->Title = Dir.PathOf("n200-routed.pcb");
    const std::string File = Dir.PathOf("generated.net");
    ASSERT_TRUE(GenerateNetlistFile(File));
    EXPECT_EQ(NetsOf(ReadFile(File)), NetsOf(ReadFile(Boards + "n200-routed.net")));
}

} // namespace
