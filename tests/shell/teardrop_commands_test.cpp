// Convert Selected > Add Teardrops and Remove Teardrops from the menu: a fan at the selected pad, one
// Undo takes it away, and removal takes it off again.
#include "tests/shell/frame_fixture.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"

namespace {

class TeardropCommandsTest : public FrameTest { };

int TeardropCount()
{
    int N = 0;
    ForEachTrack([&](TTrack* T) { N += T->Teardrop ? 1 : 0; });
    return N;
}

TEST_F(TeardropCommandsTest, AddUndoAndRemoveFromTheMenu)
{
    PostCommand(110);
    Pump();
    ASSERT_NE(CurrentBoard, nullptr);
    TNet* Net = AddNet();
    TPad P;
    CopyPadDefaults(&P);
    P.Layer = MultiLayer;
    P.X = P.Y = MilToUnits(1000);
    P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(80);
    TPad* Pad = AddPad(P);
    Pad->Net = Net;
    TTrack T;
    CopyTrackDefaults(&T);
    T.Layer = TopLayer;
    T.X1 = T.Y1 = MilToUnits(1000);
    T.X2 = MilToUnits(1500);
    T.Y2 = MilToUnits(1000);
    T.Width = MilToUnits(10);
    AddTrack(T)->Net = Net;
    SelectPrimitive(Pad);
    PostCommand(4);
    Pump();
    const int Added = TeardropCount();
    EXPECT_GT(Added, 0);
    PostCommand(99); // Undo
    Pump();
    EXPECT_EQ(TeardropCount(), 0);
    PostCommand(98); // Redo
    Pump();
    EXPECT_EQ(TeardropCount(), Added);
    SelectPrimitive(Pad);
    PostCommand(261);
    Pump();
    EXPECT_EQ(TeardropCount(), 0);
}

} // namespace
