// A named pipe picked where a netlist, cross reference or ECO file belongs is refused at once with the
// reader's own message, instead of freezing the program until something writes into it.
#include "netlist/cross_reference.h"
#include "netlist/design_rule_check.h"
#include "netlist/eco_run.h"
#include "netlist/netlist_compare.h"
#include "netlist/netlist_load.h"
#include "tests/netlist/drc_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/pipe_watch.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class NetlistPipeRefusal : public DrcTest {
protected:
    FakeServices Services;
};

TEST_F(NetlistPipeRefusal, EachReaderRefusesAPipeAtOnceWithItsMessage)
{
    const std::string Pipe = Dir->PathOf("PIPE.NET");
    ASSERT_TRUE(MakeNamedPipe(Pipe));
    const std::string Plain = Dir->PathOf("PLAIN.NET");
    std::ofstream(Plain, std::ios::binary) << "(\r\nGND\r\nU1-4\r\n)\r\n";
    const std::string Report = Dir->PathOf("PLAIN.Rep");

    struct TCase {
        const char* Reader;
        std::function<bool()> Read; // true when the reader claims success
        std::vector<std::string> Messages;
    };
    const TCase Cases[] = {
        { "netlist load", [&] { return ReadNetlistFile(Pipe); },
            { "Cannot open the netlist " + Pipe + ": Invalid File Access" } },
        { "cross reference",
            [&] {
                LoadCrossReferenceFile(Pipe);
                std::string Name = "LM358";
                return LookupCrossReference(Name);
            },
            {} },
        { "run ECO", [&] { return RunEcoFileNamed(Pipe); }, {} },
        { "netlist compare, second file", [&] { return CompareNetlists(Plain, Pipe, Report); },
            { "Invalid File Access" } },
        { "netlist compare, first file", [&] { return CompareNetlists(Pipe, Plain, Report); },
            { "Invalid File Access" } },
        { "rule check", [&] { return !RunDesignRuleCheckOn(Pipe, Dir->PathOf("BOARD.DRC")).Aborted; },
            { "The netlist file " + Pipe + " cannot be read." } },
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Reader);
        Services.Messages.clear();
        TPipeWatch Watch(Pipe);
        EXPECT_FALSE(C.Read());
        EXPECT_FALSE(Watch.Stop()) << "the reader waited on the pipe";
        std::vector<std::string> Texts;
        for (const FakeServices::TMessage& M : Services.Messages)
            Texts.push_back(M.Text);
        EXPECT_EQ(Texts, C.Messages);
        AbortRequested = false;
    }
    FreeCrossReference();
    // No report stands for a comparison that read nothing.
    EXPECT_FALSE(std::filesystem::exists(Report));
}

} // namespace
