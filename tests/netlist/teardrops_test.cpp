// Teardrops: a fan at a track's end in a pad, none for a track inside a pad, two for a track through the
// centre, vias as round pads, and their removal with undo records.
#include "tests/support/fake_services.h"
#include "tests/support/model_session.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "netlist/teardrops.h"

#include <memory>

namespace {

// Builds small boards of round pads, a via and tracks on one net, runs the teardrop commands on
// them and reads the outcome back from the board. A pad or via is selected before each command is
// called, and Pad does this itself for the pads it makes. What was added is found by the Teardrop
// mark on the tracks. The name and change count of the undo group show that the commands record
// their work. Sizes and positions are given in mil and converted in the helpers.
class TeardropTest : public ModelSession {
protected:
    void SetUp() override
    {
        ModelSession::SetUp();
        Services = std::make_unique<FakeServices>();
        OpenBoard();
        InitClearanceKernel();
        Net = AddNet();
        Net->Name = "N1";
    }
    void TearDown() override
    {
        Services.reset();
        ModelSession::TearDown();
    }
    TPad* Pad(int XMil, int YMil, int SizeMil)
    {
        TPad P;
        // The defaults go in first, since copying them later would overwrite the fields set below.
        CopyPadDefaults(&P);
        P.Layer = MultiLayer;
        P.X = MilToUnits(XMil);
        P.Y = MilToUnits(YMil);
        P.TopXSize = P.TopYSize = P.MidXSize = P.MidYSize = P.BottomXSize = P.BottomYSize = MilToUnits(SizeMil);
        P.TopShape = P.MidShape = P.BottomShape = ShapeRound;
        P.HoleSize = MilToUnits(28);
        TPad* Made = AddPad(P);
        // The net is set on the pad that AddPad returns, not on the local record, so it holds for
        // the pad the test goes on to use.
        Made->Net = Net;
        SelectPrimitive(Made);
        return Made;
    }
    TTrack* Track(int X1, int Y1, int X2, int Y2)
    {
        TTrack T;
        CopyTrackDefaults(&T);
        T.Layer = TopLayer;
        T.X1 = MilToUnits(X1);
        T.Y1 = MilToUnits(Y1);
        T.X2 = MilToUnits(X2);
        T.Y2 = MilToUnits(Y2);
        T.Width = MilToUnits(10);
        TTrack* Made = AddTrack(T);
        Made->Net = Net;
        return Made;
    }
    static std::vector<TTrack*> Teardrops()
    {
        std::vector<TTrack*> Found;
        // Goes by the Teardrop mark alone, so the plain tracks a test lays itself are not counted.
        ForEachTrack([&](TTrack* T) {
            if (T->Teardrop)
                Found.push_back(T);
        });
        return Found;
    }
    std::unique_ptr<FakeServices> Services;
    TNet* Net = nullptr;
};

TEST_F(TeardropTest, ATrackEndingInARoundPadGetsAFanButNoTrackFromTheCentre)
{
    Pad(1000, 1000, 80);
    Track(1000, 1000, 1500, 1000);
    AddTeardrops();
    const std::vector<TTrack*> Fan = Teardrops();
    // Without this check an empty fan would pass the loop below, which would then run no checks at
    // all.
    ASSERT_FALSE(Fan.empty());
    for (TTrack* T : Fan) {
        EXPECT_FALSE(T->X1 == MilToUnits(1000) && T->Y1 == MilToUnits(1000)) << "a track from the pad centre";
        EXPECT_EQ(T->Width, MilToUnits(10));
        EXPECT_EQ(T->Net, Net);
        // Every flare track ends on the track, beyond the pad's edge.
        EXPECT_EQ(std::max(T->X1, T->X2) > MilToUnits(1040), true);
    }
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Add Teardrops");
    // One undo change is expected for each track added, so the original track must not be recorded
    // as changed.
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), Fan.size());
}

TEST_F(TeardropTest, TracksInsideAPadGetNoneAndTracksThroughItGetTwo)
{
    Pad(1000, 1000, 80);
    // Both ends lie 10 mil from the centre of a pad with a radius of 40 mil, so no part of the
    // track leaves the pad.
    Track(990, 1000, 1010, 1000);
    AddTeardrops();
    EXPECT_TRUE(Teardrops().empty());

    Pad(3000, 1000, 80);
    Track(2500, 1000, 3500, 1000);
    AddTeardrops();
    int Left = 0, Right = 0;
    for (TTrack* T : Teardrops()) {
        // The end farther from the pad centre tells the side. A flare from 2970 to 2900 mil has
        // its far end at 2900, below 3000, and counts as left.
        const TCoord Far = std::abs(T->X1 - MilToUnits(3000)) > std::abs(T->X2 - MilToUnits(3000)) ? T->X1 : T->X2;
        (Far < MilToUnits(3000) ? Left : Right)++;
    }
    EXPECT_GT(Left, 0);
    EXPECT_GT(Right, 0);
}

TEST_F(TeardropTest, AViaIsTreatedAsARoundPadAndRemovalTakesTheFansAway)
{
    TVia V;
    CopyViaDefaults(&V);
    V.X = V.Y = MilToUnits(2000);
    V.Diameter = MilToUnits(60);
    V.HoleSize = MilToUnits(28);
    TVia* Via = AddVia(V);
    Via->Net = Net;
    SelectPrimitive(Via);
    Track(2000, 2000, 2000, 2600);
    AddTeardrops();
    const std::size_t Added = Teardrops().size();
    ASSERT_GT(Added, 1u);
    // Adding clears the selection, so the via has to be selected again before the removal.
    EXPECT_FALSE(IsPrimitiveSelected(Via));
    SelectPrimitive(Via);
    RemoveTeardrops();
    EXPECT_TRUE(Teardrops().empty());
    EXPECT_EQ(GetUndoGroupName(CurrentBoard->UndoList), "Remove Teardrops");
    EXPECT_EQ(UndoGroupChangeCount(CurrentBoard->UndoList), Added);
}

TEST_F(TeardropTest, ALoneTeardropTrackThatSharesNoEndStays)
{
    TPad* P = Pad(1000, 1000, 80);
    // The track starts 20 mil above the pad centre, well inside the 40 mil radius, and carries the
    // mark set below. Touching the selected pad is still not enough for removal when no other
    // teardrop track shares an end with it.
    TTrack* Lone = Track(1000, 1020, 1200, 1020);
    Lone->Teardrop = 1;
    SelectPrimitive(P);
    RemoveTeardrops();
    EXPECT_EQ(Teardrops().size(), 1u);
}

} // namespace
