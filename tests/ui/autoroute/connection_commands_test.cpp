// The Netlist menu's Show Connections and Hide Connections items through the frame: all of them (routed
// ones included in the flags), a connection picked on the board, and nets named in the prompt.
#include "tests/ui/autoroute/route_frame_fixture.h"

#include "resources/command_ids.h"

#include <gtest/gtest.h>

namespace {

class ConnectionCommandsTest : public RouteFrameTest {
protected:
    static bool Shown(const TNet* Net) { return IsConnectionShown(Net->ConnectionList); }

    // Runs Command answering the net prompt with each name in turn, then cancelling it.
    void RunNaming(int Command, const std::vector<std::string>& Names)
    {
        TInputScript* Script = TInputScript::Start();
        for (const std::string& Name : Names) {
            Script->WaitFor("ENTER_UCASE_STR");
            Script->Do([Name](HWindow D) { SetDlgItemText(D, 101, Name); });
            Script->Click(IDOK);
        }
        Script->WaitFor("ENTER_UCASE_STR");
        Script->Click(IDCANCEL);
        PostCommand(Command);
        Pump();
        EXPECT_TRUE(Script->Done());
        TInputScript::Stop(Script);
    }
};

TEST_F(ConnectionCommandsTest, TheMenuItemsAreBuilt)
{
    for (const int C : { Cmd::NetlistShowConnectionsAll, Cmd::NetlistShowConnectionsNet, Cmd::NetlistHideConnectionsAll,
             Cmd::NetlistHideConnectionsConnection, Cmd::NetlistHideConnectionsNet })
        EXPECT_FALSE(IsListedAsNotBuilt(C)) << C;
}

TEST_F(ConnectionCommandsTest, ShowAllAfterHideAllShowsEveryConnectionRoutedOnesIncluded)
{
    RouteByHand(N2);
    PostCommand(Cmd::NetlistHideConnectionsAll);
    Pump();
    EXPECT_FALSE(Shown(N1));
    EXPECT_FALSE(Shown(N2));

    PostCommand(Cmd::NetlistShowConnectionsAll);
    Pump();
    EXPECT_TRUE(Shown(N1));
    EXPECT_TRUE(Shown(N2));
}

TEST_F(ConnectionCommandsTest, APickedConnectionIsHiddenAndTheOthersStay)
{
    // N1 runs along y = 1000 mil; a pick off every connection hides nothing.
    RunPicking(Cmd::NetlistHideConnectionsConnection, { { 1500, 1000 }, { 1500, 3000 } });
    EXPECT_FALSE(Shown(N1));
    EXPECT_TRUE(Shown(N2));
}

TEST_F(ConnectionCommandsTest, NamedNetsAreHiddenAndShownUntilThePromptIsCancelled)
{
    RunNaming(Cmd::NetlistHideConnectionsNet, { "N1", "N2" });
    EXPECT_FALSE(Shown(N1));
    EXPECT_FALSE(Shown(N2));

    RunNaming(Cmd::NetlistShowConnectionsNet, { "N2" });
    EXPECT_FALSE(Shown(N1));
    EXPECT_TRUE(Shown(N2));
}

} // namespace
