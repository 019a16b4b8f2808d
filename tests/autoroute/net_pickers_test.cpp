// Net and pad pickers and the router's length measures.
#include "autoroute/net_pickers.h"

#include "model/containers.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "tests/autoroute/route_fixture.h"
#include "tests/support/fake_services.h"

#include <gtest/gtest.h>

namespace {

// Checks the net prompt, the pad lookup, the gathering of selected pads and vias, and two length
// measures on small boards. Fake stands in for the user: answers are queued before a call, in the
// order the call will ask for them, and the prompts shown are kept for checking.
class NetPickersTest : public RouteTest {
protected:
    FakeServices Fake;
};

TEST_F(NetPickersTest, AskOrCreateNetFindsListsOrMakesTheNet)
{
    TNet* Vcc = Net("VCC");
    Net("GND");

    // Preset with the net passed in; a known name ends at once.
    TNet* Picked = Vcc;
    Fake.AnswerPrompt("GND");
    ASSERT_TRUE(AskOrCreateNet(Picked));
    EXPECT_EQ(Picked->Name, "GND");
    EXPECT_EQ(Fake.Prompts.back().Shown, "VCC");

    // "?" opens the sorted list of nets.
    Picked = nullptr;
    Fake.AnswerPrompt("?");
    // Sorted by name the list is GND, VCC, so the second entry is VCC although it was added first.
    Fake.AnswerNameList(2);
    ASSERT_TRUE(AskOrCreateNet(Picked));
    EXPECT_EQ(Picked, Vcc);
    EXPECT_EQ(Fake.Prompts.back().Shown, "?");

    // An unknown name: No asks again, Yes makes the net, recorded for undo.
    BeginUndoGroup("New Net");
    // All four answers serve one call: the refused name leads to a second prompt, and only the
    // confirmed one makes a net.
    Fake.AnswerPrompt("clk");
    Fake.AnswerMessage(id_No);
    Fake.AnswerPrompt("CLK");
    Fake.AnswerMessage(id_Yes);
    ASSERT_TRUE(AskOrCreateNet(Picked));
    EXPECT_EQ(Picked->Name, "CLK");
    EXPECT_EQ(Picked->NodeList, nullptr);
    // A single change in the group shows that the refused name left nothing to undo.
    EXPECT_EQ(UndoGroupChangeCount(GetBoardUndoList()), 1u);
    TNet* Found = nullptr;
    EXPECT_TRUE(FindNetByName("CLK", Found));
    // Net names are matched with their case.
    EXPECT_FALSE(FindNetByName("clk", Found));

    Fake.CancelPrompt();
    EXPECT_FALSE(AskOrCreateNet(Picked));
    // Cancelling clears the net passed in, which was still CLK.
    EXPECT_EQ(Picked, nullptr);
}

TEST_F(NetPickersTest, PadsAreFoundByDesignatorAndPin)
{
    TComponent* U1 = Part("U1");
    TPad* P2 = PadAt(U1, "2", 0, 0, 100);
    PadAt(U1, "1", 0, 0, 100);
    TComponent* Comp = nullptr;
    TPad* Pad = nullptr;
    FindComponentPad("U1", "2", Comp, Pad);
    EXPECT_EQ(Comp, U1);
    EXPECT_EQ(Pad, P2);
    FindComponentPad("U1", "3", Comp, Pad);
    // Both outputs held a match from the call before, so a failed lookup has to clear them, even
    // when the component exists and only the pin is missing.
    EXPECT_EQ(Comp, nullptr);
    EXPECT_EQ(Pad, nullptr);
    FindComponentPad("U9", "2", Comp, Pad);
    EXPECT_EQ(Comp, nullptr);
    FindPadInComponent(Pad, U1, "");
    EXPECT_EQ(Pad, nullptr);
}

TEST_F(NetPickersTest, GatheringTakesThirtyTwoAndMarksEveryOneVisited)
{
    TComponent* C = Part("U1");
    std::vector<TPad*> Pads;
    for (int I = 0; I < 30; ++I) {
        Pads.push_back(PadAt(C, "1", I * 1000, 0, 100));
        SelectPrimitive(Pads.back());
    }
    std::vector<TVia*> Vias;
    for (int I = 0; I < 10; ++I) {
        TVia R;
        R.X = I * 1000, R.Y = 5000, R.Diameter = 700;
        Vias.push_back(AddVia(R));
        SelectPrimitive(Vias.back());
    }
    TPad Free;
    Free.Layer = MultiLayer;
    TPad* Loose = AddPad(Free);
    SelectPrimitive(Loose);

    int Count = 0;
    TGatheredPads Buffer;
    GatherSelectedPadsAndVias(Count, Buffer);
    // 30 pads and 10 vias are selected but the buffer ends at 32, so only two vias fit; the other
    // eight are still marked visited. The loose pad, which has no component, is neither taken nor
    // marked.
    EXPECT_EQ(Count, 32);
    for (TPad* P : Pads)
        EXPECT_TRUE(IsPadVisited(P));
    for (TVia* V : Vias)
        EXPECT_TRUE(IsViaVisited(V));
    EXPECT_FALSE(IsPadVisited(Loose));
    // The last entry is a via turned into a pad, its diameter used for the pad sizes.
    const TPad& FromVia = Buffer[31];
    EXPECT_EQ(FromVia.TopXSize, 700);
    EXPECT_EQ(FromVia.BottomYSize, 700);
    EXPECT_EQ(FromVia.Layer, MultiLayer);
    EXPECT_EQ(FromVia.Designator, "");
    EXPECT_EQ(Buffer[0].Next, nullptr);
    // Visited ones are not gathered twice.
    GatherSelectedPadsAndVias(Count, Buffer);
    // The eight vias that did not fit are not returned now either, as their visited mark rules
    // them out.
    EXPECT_EQ(Count, 0);
}

TEST_F(NetPickersTest, LengthsInTheBoardUnit)
{
    TNet* N = Net("N1");
    TArc A;
    // The arc runs from 270 through 0 to 90, a sweep of 180 degrees.
    A.Layer = 1, A.Radius = Mil(100), A.StartAngle = 270, A.EndAngle = 90, A.Width = 100;
    AddArc(A)->Net = N;
    SetBoardImperialUnits(true);
    // Half a circle of 100 mil: 314.16 mil.
    EXPECT_EQ(NetRoutedLength(N), 314);

    TComponent* U1 = Part("U1");
    TComponent* U2 = Part("U2");
    TConnection* Open = TwoPinNet("A", U1, PadAt(U1, "1", 0, 0, 100), U2, PadAt(U2, "1", Mil(300), Mil(400), 100));
    TConnection* Done = TwoPinNet("B", U1, PadAt(U1, "2", 0, 0, 100), U2, PadAt(U2, "2", Mil(1000), Mil(1000), 100));
    MarkConnectionRouted(Done, 0);
    TConnection* Broken = TwoPinNet("C", U1, PadAt(U1, "3", 0, 0, 100), U2, PadAt(U2, "3", Mil(900), 0, 100));
    Broken->Node2->Pad = nullptr;
    // Lengths add X and Y distances: 300 + 400 = 700, not the direct 500. The routed connection
    // and the one lacking a pad add nothing.
    EXPECT_EQ(UnroutedConnectionLength(), 700);
    SetBoardImperialUnits(false);
    // 700 mil is 17.78 mm, rounded to 18.
    EXPECT_EQ(UnroutedConnectionLength(), 18);
    EXPECT_FALSE(IsConnectionRouted(Open));
}

} // namespace
