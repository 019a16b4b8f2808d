// The arrange tools: the row tools' gaps on arrange boxes, the align tools' edges against a snapped
// master, the grid rounding, the refusals, and the coordinate Align Components holds.
#include "tests/placement/placement_board.h"
#include "tests/support/fake_services.h"

#include "placement/arrange_tools.h"

#include "model/board.h"
#include "model/edit_transform.h"
#include "model/primitive_access.h"
#include "model/status_word.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Test fixture whose parts are selected as they are made, since the arrange tools work on the
// selection. Each part carries an arrange box 20 mil wider than its own box on every side, so
// expected positions come from that larger box and not from the pads.
class ArrangeToolsTest : public PlacementBoard {
protected:
    // Two-pad parts (the small clearance, 20 mil), selected, W x H mil about the reference point.
    TComponent* Part(TCoord XMil, TCoord YMil, TCoord WMil = 100, TCoord HMil = 100, bool Selected = true)
    {
        // The counter gives each part of a test its own designator, also across the rows of a
        // table.
        TComponent* C = AddBlock("U" + std::to_string(++Made), XMil * Mil, YMil * Mil, WMil * Mil, HMil * Mil);
        if (Selected)
            SelectPrimitive(C);
        return C;
    }
    static void DeselectAll()
    {
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            DeselectPrimitive(C);
    }
    int Made = 0;
};

// The table is in board units, 10,000 to the mil, so a 10 mil cell is 100,000. Rounding up lands
// one cell above the nearest line: 140,000 is nearest to 100,000 and goes up to 200,000. A value
// already on a line stays there, and -140,000 goes up to 0.
TEST_F(ArrangeToolsTest, RoundsUpOneStepPastTheUpperHalfOfACell)
{
    // At 10 mil a reference 16 mil into a cell goes to 20, or to 30 when forced up.
    GetPlacementSetup()->PlacementGrid = 10 * Mil;
    struct TRow {
        TCoord V, Up, Nearest;
    };
    for (const TRow& R : { TRow { 160'000, 300'000, 200'000 }, TRow { 140'000, 200'000, 100'000 },
             TRow { 200'000, 200'000, 200'000 }, TRow { -140'000, 0, -100'000 } }) {
        EXPECT_EQ(ArrangeRoundUp(R.V), R.Up) << R.V;
        EXPECT_EQ(ArrangeRoundNearest(R.V), R.Nearest) << R.V;
    }
    TComponent* C = Part(1'016, 1'016);
    SnapToArrangeGrid(C, false);
    EXPECT_EQ(C->RefX, 1'020 * Mil);
    // Put back off the grid first: at 1,020 mil the part is on a grid line, and the forced
    // rounding would leave it there.
    MoveComponentTo(C, 1'016 * Mil, 1'016 * Mil);
    SnapToArrangeGrid(C, true);
    EXPECT_EQ(C->RefX, 1'030 * Mil);
    EXPECT_EQ(C->RefY, 1'030 * Mil);
}

// The two coordinates are passed by reference and corrected in place. Half of the 200 mil box is
// 100 mil, so -40 mil becomes 100 mil, which puts the left edge at 0. At the far side the box may
// end short of the limit, but by less than 20 mil.
TEST_F(ArrangeToolsTest, KeepsTheBoxOnTheBoard)
{
    TComponent* C = Part(1'000, 1'000, 200, 200);
    TCoord X = -40 * Mil, Y = BoardLimit;
    KeepBoxOnBoard(C, X, Y);
    EXPECT_EQ(X, 100 * Mil);
    EXPECT_LE(Y + 100 * Mil, BoardLimit);
    EXPECT_GT(Y + 120 * Mil, BoardLimit);
}

// Spread keeps the outer two parts and shares the free room. From 1,000, 1,300 and 2,000 the
// arrange boxes reach from 930 to 2,070 mil; less three boxes of 140 that leaves 720, so each gap
// is 360 and the middle part goes to 1,500. Expand and contract make that gap 20 mil larger or
// smaller, 380 or 340, counted from the first part. Overlapping boxes would give a negative gap,
// and spread then sets them edge to edge, 140 mil apart.
TEST_F(ArrangeToolsTest, RowToolsSetEqualGapsOnArrangeBoxes)
{
    struct TRow {
        const char* Name;
        TArrangeAxis Axis;
        TRowMode Mode;
        std::vector<TCoord> From, To; // mil along the axis, in board-list order
    };
    // Parts of 100 mil, 140 mil with their clearance; the board list holds the newest first.
    const std::vector<TRow> Rows {
        { "spread", TArrangeAxis::X, TRowMode::Spread, { 1'000, 1'300, 2'000 }, { 1'000, 1'500, 2'000 } },
        { "spread overlapping", TArrangeAxis::X, TRowMode::Spread, { 1'000, 1'050, 1'100 }, { 1'000, 1'140, 1'280 } },
        { "expand", TArrangeAxis::X, TRowMode::Expand, { 1'000, 1'300, 2'000 }, { 1'000, 1'520, 2'040 } },
        { "contract", TArrangeAxis::Y, TRowMode::Contract, { 1'000, 1'300, 2'000 }, { 1'000, 1'480, 1'960 } },
        // Boxes edge to edge contract into each other by a grid step.
        { "contract touching", TArrangeAxis::X, TRowMode::Contract, { 1'000, 1'140, 1'280 }, { 1'000, 1'120, 1'240 } },
        { "vertical spread", TArrangeAxis::Y, TRowMode::Spread, { 2'000, 1'000, 1'300 }, { 2'000, 1'000, 1'500 } },
    };
    for (const TRow& R : Rows) {
        std::vector<TComponent*> Parts;
        // Created last first, so that the board list runs in the row's order.
        for (auto It = R.From.rbegin(); It != R.From.rend(); ++It)
            Parts.insert(Parts.begin(), R.Axis == TArrangeAxis::X ? Part(*It, 3'000) : Part(3'000, *It));
        // Both sides of the board are arranged together.
        SetComponentLayer(Parts[1], BottomLayer);
        // The same name is passed for both axes and all modes, because the undo group takes its
        // name from the caller and not from the tool's settings.
        RunRowTool("Spread Horizontal", R.Axis, R.Mode);
        for (std::size_t I = 0; I < Parts.size(); ++I) {
            const TCoord Along = R.Axis == TArrangeAxis::X ? Parts[I]->RefX : Parts[I]->RefY;
            const TCoord Across = R.Axis == TArrangeAxis::X ? Parts[I]->RefY : Parts[I]->RefX;
            EXPECT_EQ(Along, R.To[I] * Mil) << R.Name << " " << I;
            EXPECT_EQ(Across, 3'000 * Mil) << R.Name << " " << I;
        }
        EXPECT_EQ(LastGroupName(), "Spread Horizontal");
        // The parts of this row stay on the board, so they must leave the selection or the next
        // row would arrange them too.
        for (TComponent* P : Parts)
            DeselectPrimitive(P);
    }
}

// The tie is broken by list order, not by designator or age: both parts start at 1,000 mil, and
// the one that comes second in the list gets the middle place at 1,500.
TEST_F(ArrangeToolsTest, EqualLowEdgesKeepTheirListOrderAndOnePartIsNotEvenSnapped)
{
    TComponent* Later = Part(1'000, 1'000);
    TComponent* Earlier = Part(1'000, 1'000);
    Part(2'000, 1'000);
    RunRowTool("Spread Horizontal", TArrangeAxis::X, TRowMode::Spread);
    // Earlier is ahead of Later in the list (the list holds the newest first) and stays first.
    EXPECT_EQ(Earlier->RefX, 1'000 * Mil);
    EXPECT_EQ(Later->RefX, 1'500 * Mil);

    // Leaves the new part as the only selected one. It starts at 1,007 mil, off the grid, so any
    // snapping would show in its coordinates.
    DeselectAll();
    TComponent* Alone = Part(1'007, 1'007);
    ClearUndoList();
    RunRowTool("Spread Vertical", TArrangeAxis::Y, TRowMode::Spread);
    EXPECT_EQ(Alone->RefX, 1'007 * Mil);
    EXPECT_EQ(Alone->RefY, 1'007 * Mil);
    EXPECT_EQ(LastGroupChanges(), 0u);
}

// The reference point goes to the master's edge plus or minus half of the part's own arrange box,
// 120 mil across and 60 mil up. Left gives 1,900 + 120 = 2,020, right 2,100 - 120 = 1,980, top
// 2,100 - 60 = 2,040 and bottom 1,900 + 60 = 1,960. The other coordinate stays at 1,000.
TEST_F(ArrangeToolsTest, AlignToolsBringTheChosenEdgeLevelWithTheMaster)
{
    struct TRow {
        TAlignEdge Edge;
        TCoord X, Y; // mil
    };
    // The master's arrange box is 1,900..2,100 both ways; the other's is 880..1,120 by 940..1,060.
    for (const TRow& R : { TRow { TAlignEdge::Left, 2'020, 1'000 }, TRow { TAlignEdge::Right, 1'980, 1'000 },
             TRow { TAlignEdge::Top, 1'000, 2'040 }, TRow { TAlignEdge::Bottom, 1'000, 1'960 },
             TRow { TAlignEdge::CentreY, 1'000, 2'000 }, TRow { TAlignEdge::CentreX, 2'000, 1'000 } }) {
        DeselectAll();
        // Static, so that the pick callback can return it without a capture.
        static TComponent* Master = nullptr;
        Master = Part(2'000, 2'000, 160, 160);
        TComponent* C = Part(1'000, 1'000, 200, 80);
        RunAlignTool("Align Left", R.Edge, [] { return Master; });
        EXPECT_EQ(C->RefX, R.X * Mil) << int(R.Edge);
        EXPECT_EQ(C->RefY, R.Y * Mil) << int(R.Edge);
        EXPECT_EQ(Master->RefX, 2'000 * Mil);
        LockComponent(C), LockComponent(Master);
    }
}

TEST_F(ArrangeToolsTest, TheMasterIsSnappedEvenAloneAndACancelledPickChangesNothing)
{
    static TComponent* Master = nullptr;
    Master = Part(2'013, 2'013);
    // Aligning to the top edge still snaps the master in both directions, from 2,013 to 2,020 mil,
    // although there is no other part to align.
    RunAlignTool("Align Top", TAlignEdge::Top, [] { return Master; });
    EXPECT_EQ(Master->RefX, 2'020 * Mil);
    EXPECT_EQ(Master->RefY, 2'020 * Mil);

    TComponent* C = Part(1'013, 1'013);
    // Clears what the first run left, so that the flag checked below speaks for the cancelled pick
    // alone.
    ClearBoardModified();
    RunAlignTool("Align Top", TAlignEdge::Top, [] { return static_cast<TComponent*>(nullptr); });
    EXPECT_EQ(C->RefY, 1'013 * Mil);
    EXPECT_EQ(LastGroupChanges(), 0u);
    EXPECT_FALSE(IsBoardModified());
}

TEST_F(ArrangeToolsTest, NothingSelectedShowsTheStopBoxAndMovesNothing)
{
    FakeServices Fake;
    TComponent* C = Part(1'013, 1'013, 100, 100, false);
    static int Picks = 0;
    // A static is initialised only once per process, so it is set again here in case the test is
    // repeated.
    Picks = 0;
    RunAlignTool("Align Left", TAlignEdge::Left, [] { return ++Picks, static_cast<TComponent*>(nullptr); });
    RunRowTool("Spread Horizontal", TArrangeAxis::X, TRowMode::Spread);
    EXPECT_EQ(
        Fake.MessageTexts(), (std::vector<std::string> { "Nothing Has Been Selected", "Nothing Has Been Selected" }));
    // The selection is checked before the user is asked for a master, so the callback is not
    // called at all.
    EXPECT_EQ(Picks, 0);
    EXPECT_EQ(C->RefX, 1'013 * Mil);
    EXPECT_FALSE(IsBoardModified());
}

// States 1 to 6 hold the top, bottom, left, right, vertical centre and horizontal centre, with the
// same arithmetic as the align tools: state 3 gives X = 1,900 + 120 = 2,020. The axis that is not
// held returns the part's own coordinate, and state 0 holds neither.
TEST_F(ArrangeToolsTest, AlignComponentsHoldsOneCoordinateFromTheArrangeBoxes)
{
    TComponent* Master = Part(2'000, 2'000, 160, 160);
    TComponent* C = Part(1'000, 1'000, 200, 80);
    struct TRow {
        int State;
        bool HoldX, HoldY;
        TCoord X, Y; // mil
    };
    for (const TRow& R : { TRow { 1, false, true, 1'000, 2'040 }, TRow { 2, false, true, 1'000, 1'960 },
             TRow { 3, true, false, 2'020, 1'000 }, TRow { 4, true, false, 1'980, 1'000 },
             TRow { 5, false, true, 1'000, 2'000 }, TRow { 6, true, false, 2'000, 1'000 },
             TRow { 0, false, false, 1'000, 1'000 } }) {
        const TAlignHold H = AlignConstraint(C, Master, R.State);
        EXPECT_EQ(H.HoldX, R.HoldX) << R.State;
        EXPECT_EQ(H.HoldY, R.HoldY) << R.State;
        EXPECT_EQ(H.X, R.X * Mil) << R.State;
        EXPECT_EQ(H.Y, R.Y * Mil) << R.State;
    }
    // State 3 holds X for any other part, but the master is not held against itself.
    const TAlignHold Self = AlignConstraint(Master, Master, 3);
    EXPECT_FALSE(Self.HoldX || Self.HoldY);
}

} // namespace
