// Netlist > Clear through the frame: the item is on the Netlist menu, No keeps the netlist, Yes clears every
// net reference of the board and marks it modified.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "resources/resource_script.h"

#include <vector>

namespace {

// A one-component board is built by hand, the command is posted twice, and the pointers kept by
// the fixture are checked after each round. The reply to the confirmation comes from a variable
// the test changes between rounds. The No round has to come first, because it needs the net still
// on the board. Once the Yes round has taken the net off, the fixture owns it and frees it at
// teardown.
constexpr int NetlistClearCommand = 201;

// An entry that opens a submenu is searched recursively and its own ID is not compared. An empty
// menu gives false.
bool MenuHolds(HMenu Menu, int Command)
{
    for (int Position = 0; Position < GetMenuItemCount(Menu); ++Position) {
        if (HMenu Sub = GetSubMenu(Menu, Position)) {
            if (MenuHolds(Sub, Command))
                return true;
        } else if (GetMenuItemID(Menu, Position) == Command) {
            return true;
        }
    }
    return false;
}

class NetlistClearCommandTest : public FrameTest {
protected:
    void TearDown() override
    {
        // Empty unless the test reached its last line; if it stopped earlier, the net is left to
        // the board.
        for (TNet* N : Cleared)
            FreeNetWithContents(N);
        FrameTest::TearDown();
    }

    // U1 with one pad on net GND, and a free track routed on it.
    void FillBoard()
    {
        TComponent* U1 = AddComponent(TComponent {});
        TPad P;
        P.Designator = "1";
        P.Layer = MultiLayer;
        Pad = NewPad(P);
        InsertComponentPad(Pad, U1);
        Gnd = AddNet();
        Gnd->Name = "GND";
        Pad->Net = Gnd;
        TNode* N = AddNodeToList(Gnd->NodeList);
        N->Component = U1;
        N->Pad = Pad;
        TTrack T;
        T.X2 = 1000;
        Track = AddTrack(T);
        Track->Net = Gnd;
        // Clears whatever building the board did to the flag, so the check after No speaks for the
        // command alone.
        ClearBoardModified();
    }

    TPad* Pad = nullptr;
    TNet* Gnd = nullptr;
    TTrack* Track = nullptr;
    std::vector<TNet*> Cleared;
};

int Answer = IDNO;

TEST_F(NetlistClearCommandTest, AnsweredNoKeepsTheNetlistAndYesClearsIt)
{
    HMenu Full = LoadMenuResource(1);
    ASSERT_TRUE(Full);
    EXPECT_TRUE(MenuHolds(Full, NetlistClearCommand));
    DestroyMenu(Full);

    OpenBoardWindow("NETS.PCB", 0, 0, 400, 300);
    FillBoard();
    // The lambda reads Answer when the box is shown, so one responder serves both rounds.
    SetMessageBoxResponder([](MessageBoxKind, const std::string&, const std::string&) { return Answer; });
    ClearRecordedMessageBoxes();

    Answer = IDNO;
    PostCommand(NetlistClearCommand);
    Pump();
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].Text,
        "PERMANENTLY clear connection information. Autoroute Manual will not be able to re-route existing routes.");
    EXPECT_EQ(GetBoardNetList(), Gnd);
    EXPECT_EQ(Pad->Net, Gnd);
    EXPECT_FALSE(IsBoardModified());

    Answer = IDYES;
    PostCommand(NetlistClearCommand);
    Pump();
    // The record is not cleared between rounds: one box from No plus one from Yes makes two.
    EXPECT_EQ(RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(GetBoardNetList(), nullptr);
    EXPECT_EQ(Pad->Net, nullptr);
    EXPECT_EQ(Track->Net, nullptr);
    EXPECT_TRUE(IsBoardModified());
    Cleared.push_back(Gnd);
}

} // namespace
