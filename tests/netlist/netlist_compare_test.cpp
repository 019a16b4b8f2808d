// Netlist compare: matched, partly matched and extra nets against a kept report, node texts as compared,
// and a missing file.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"
#include "tests/support/scoped_temp_dir.h"
#include "tests/support/test_support.h"

#include "netlist/netlist_compare.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

class NetlistCompareTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        Scratch = std::make_unique<ScopedTempDir>("compare-" + ScopedTempDir::CurrentTestTag());
    }
    void TearDown() override
    {
        Services.reset();
        ModelSession::TearDown();
        Scratch.reset();
    }
    std::string Write(const std::string& Name, const std::string& Text)
    {
        const std::string Path = (Scratch->Path() / Name).string();
        std::ofstream(Path, std::ios::binary) << Text;
        return Path;
    }
    std::unique_ptr<FakeServices> Services;
    std::unique_ptr<ScopedTempDir> Scratch;
};

TEST(NetlistCompareNodes, NodeTextsAsCompared)
{
    EXPECT_EQ(NormaliseCompareNode("U1-1 extra"), "U1-1");
    EXPECT_EQ(NormaliseCompareNode("U1,2"), "U1-2");
    EXPECT_EQ(NormaliseCompareNode("CONNECTOR12-345"), "CONNECTOR12-3");
}

TEST_F(NetlistCompareTest, MatchedPartialAndExtraNetsGoIntoTheKeptReport)
{
    // GND matches in another order; VCC (4 nodes) shares 3 with PWR (6); SIG6 and SIG7 share 3 of 6 and 7
    // and stay apart; NC is only in the first file; an empty net counts nowhere.
    const std::string A = Write("a.net",
        "[\r\nU1\r\nDIP8\r\nLM358\r\n]\r\n"
        "(\r\nGND\r\nU1-4\r\nU2-7\r\nC1-2\r\n)\r\n"
        "(\r\nVCC\r\nU1-8\r\nU2-14\r\nC1-1\r\nR1-1\r\n)\r\n"
        "(\r\nSIG6\r\nA-1\r\nA-2\r\nA-3\r\nA-4\r\nA-5\r\nA-6\r\n)\r\n"
        "(\r\nNC\r\nJ1-9\r\n)\r\n"
        "(\r\nEMPTY\r\n)\r\n");
    const std::string B = Write("b.net",
        "(\r\nGROUND\r\nC1-2\r\nU1-4\r\nU2-7\r\n)\r\n"
        "(\r\nPWR\r\nU1-8\r\nU2-14\r\nC1-1\r\nX-1\r\nX-2\r\nX-3\r\n)\r\n"
        "(\r\nSIG7\r\nA-1\r\nA-2\r\nA-3\r\nB-4\r\nB-5\r\nB-6\r\nB-7\r\n)\r\n");
    const std::string Report = (Scratch->Path() / "a.Rep").string();
    ASSERT_TRUE(CompareNetlists(A, B, Report));
    std::string Got = ReadFile(Report);
    // The report names the files where the test made them.
    for (std::size_t At; (At = Got.find(Scratch->Path().string() + "/")) != std::string::npos;)
        Got.erase(At, Scratch->Path().string().size() + 1);
    if (std::getenv("KDX_UPDATE_GOLDEN"))
        std::ofstream(SourcePath("tests/netlist/golden/compare.Rep"), std::ios::binary) << Got;
    EXPECT_EQ(Got, ReadFile(SourcePath("tests/netlist/golden/compare.Rep")));
    EXPECT_NE(Got.find("Partially Matched Nets                  VCC and PWR"), std::string::npos);
    EXPECT_NE(Got.find("Total Nets in a.net"), std::string::npos);
}

TEST_F(NetlistCompareTest, EveryRecordStartsOnItsOwnLineWhateverNodesRemain)
{
    // Of each 5-node net one node remains: first in P, last in Q, so P's row is left open.
    const std::string A = Write("a.net", "(\nP\nX-1\nA-1\nA-2\nA-3\nA-4\n)\n");
    const std::string B = Write("b.net", "(\nQ\nA-1\nA-2\nA-3\nA-4\nY-1\n)\n");
    const std::string Report = (Scratch->Path() / "a.Rep").string();
    ASSERT_TRUE(CompareNetlists(A, B, Report));
    std::string Got = ReadFile(Report);
    const std::string Blank(13, ' ');
    EXPECT_NE(Got.find("Extra Nodes in " + A + " Net P\r\n" + Blank + "X-1\r\nExtra Nodes in " + B), std::string::npos)
        << Got;
    EXPECT_NE(Got.find("Net Q\r\n" + Blank + "Y-1\r\n\r\n---"), std::string::npos) << Got;
}

TEST_F(NetlistCompareTest, AMissingFileIsSaidAndWritesNothing)
{
    const std::string A = Write("a.net", "(\r\nGND\r\nU1-4\r\n)\r\n");
    const std::string Report = Write("a.Rep", "another file");
    EXPECT_FALSE(CompareNetlists(A, (Scratch->Path() / "missing.net").string(), Report));
    EXPECT_EQ(Services->MessageTexts().back(), "File Not Found");
    // The older file of the report's name is never deleted first.
    EXPECT_EQ(ReadFile(Report), "another file");
}

} // namespace
