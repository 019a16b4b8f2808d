// Selection by connectivity and by state through the frame: the copper touching a picked point (to the
// pads, or on through them for the whole net), the toggle of a net, every locked primitive and every
// pad off the snap grid, each undone as one step.
#include "tests/edit/selection_edit_fixture.h"

#include "ui/netlist/connectivity_selection_commands.h"

#include <map>
#include <set>

namespace {

using Names = std::set<std::string>;

class ConnectivitySelectionTest : public SelectionEditTest {
protected:
    void SetUp() override
    {
        SelectionEditTest::SetUp();
        SessionSettings->DeselectBeforeSelecting = 1;
        // Two touching tracks run into a through-hole pad; a third leaves it on the far side, touching
        // only the pad; a fourth lies apart.
        Objects["first"] = Track(10'000'000, 10'000'000, 15'000'000, 10'000'000);
        Objects["second"] = Track(15'000'000, 10'000'000, 19'800'000, 10'000'000);
        Objects["pad"] = Pad(20'000'000, 10'000'000);
        Objects["beyond"] = Track(20'200'000, 10'000'000, 25'000'000, 10'000'000);
        Objects["apart"] = Track(10'000'000, 25'000'000, 15'000'000, 25'000'000);
    }
    Names Selected() const
    {
        Names N;
        for (const auto& [Name, P] : Objects)
            if (IsPrimitiveSelected(P))
                N.insert(Name);
        return N;
    }
    void Pick(int Command, TCoord X, TCoord Y, bool Shift = false)
    {
        PostCommand(Command);
        if (Shift)
            SimulateKey(Window, VK_SHIFT, true);
        Click(X, Y);
        Cancel();
        Pump();
        if (Shift)
            SimulateKey(Window, VK_SHIFT, false);
        Pump();
    }
    std::map<std::string, TPrimitive*> Objects;
};

TEST_F(ConnectivitySelectionTest, PhysicalConnectionStopsAtPadsPhysicalNetGoesThrough)
{
    struct {
        const char* Name;
        int Command;
        Names Expected;
        const char* Group;
    } Cases[] = {
        { "one connection", 138, { "first", "second", "pad" }, "Highlight Connection" },
        { "the whole net", 139, { "first", "second", "pad", "beyond" }, "Select Physical Net" },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        DeselectAll();
        Pick(C.Command, 12'000'000, 10'000'000);
        EXPECT_EQ(Selected(), C.Expected);
        EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), C.Group);
        Undo();
        EXPECT_EQ(Selected(), Names {});
    }
    // With Extend Selection off a second pick replaces the first; Shift keeps it.
    Pick(139, 12'000'000, 10'000'000);
    Pick(139, 12'000'000, 25'000'000);
    EXPECT_EQ(Selected(), Names { "apart" });
    Pick(139, 12'000'000, 10'000'000, true);
    EXPECT_EQ(Selected(), (Names { "first", "second", "pad", "beyond", "apart" }));
}

TEST_F(ConnectivitySelectionTest, ToggleNetSelectsAndDeselectsTheNetsCopper)
{
    TNet* Net = AddNet();
    Net->Name = "VCC";
    for (const char* N : { "first", "second", "pad" })
        Objects[N]->Net = Net;
    Pick(518, 12'000'000, 10'000'000);
    EXPECT_EQ(Selected(), (Names { "first", "second", "pad" }));
    // The toggle records nothing: the empty "Toggle Nets" step was taken over by the net's own.
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Toggle VCC");
    SessionSettings->DeselectBeforeSelecting = 0;
    Pick(518, 17'000'000, 10'000'000);
    EXPECT_EQ(Selected(), Names {});
}

TEST_F(ConnectivitySelectionTest, AllLockedLeavesExactlyTheLockedSelected)
{
    TComponent* Comp = Component("U1", 30'000'000, 25'000'000);
    Objects["component"] = Comp;
    Objects["component pad"] = Comp->PadList;
    Objects["first"]->Unlocked = 0;
    Comp->Unlocked = 0;
    SelectPrimitive(Objects["second"]);
    Run(310);
    EXPECT_EQ(Selected(), (Names { "first", "component", "component pad" }));
    EXPECT_EQ(GetUndoGroupName(GetBoardUndoList()), "Select Locked");
    Undo();
    EXPECT_EQ(Selected(), Names { "second" });
}

TEST_F(ConnectivitySelectionTest, OffGridPadsMeasureFromTheOrigin)
{
    // The snap grid is 100,000 units; Extend Selection is on, so the marks are the command's own.
    SessionSettings->DeselectBeforeSelecting = 0;
    TComponent* Comp = Component("U1", 30'050'000, 25'000'000);
    Objects["component pad"] = Comp->PadList;
    Objects["off pad"] = Pad(12'000'000, 12'030'000);
    SelectPrimitive(Objects["pad"]);
    struct {
        const char* Name;
        TCoord OriginX;
        Names Expected;
    } Cases[] = {
        { "origin on the grid: a selected pad on it is deselected", 0, { "off pad", "component pad" } },
        { "origin half a grid over", 50'000, { "pad", "off pad" } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetBoardOrigin(C.OriginX, 0);
        Run(312);
        EXPECT_EQ(Selected(), C.Expected);
        EXPECT_EQ(SessionSettings->PadDisplayMode, dm_Final) << "the pad display comes back";
    }
    Undo();
    EXPECT_EQ(Selected(), (Names { "off pad", "component pad" }));
}

} // namespace
