// Update PCB and the end of a run: components found by identity, turns applied once, a second update
// changing nothing, and the results file saved.
#include "placement/placement_writeback.h"

#include "files/file_services.h"
#include "model/undo_journal.h"
#include "tests/placement/placement_fixture.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PlacementWritebackTest = PlacementRunTest;

// Reference point and box of a component as the board holds them. The defaulted comparison lets
// whole vectors of these be compared exactly.
struct TPlaced {
    TCoord RefX, RefY, X1, Y1, X2, Y2;
    bool operator==(const TPlaced&) const = default;
};

// Reads the board's own list and not the model, in list order, so two results are equal only if
// that order is unchanged as well.
std::vector<TPlaced> Positions()
{
    std::vector<TPlaced> P;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        P.push_back({ C->RefX, C->RefY, C->X1, C->Y1, C->X2, C->Y2 });
    return P;
}

// Adds up the changes over all undo groups instead of counting groups, so a group that records
// nothing leaves the total as it was.
int UndoChanges()
{
    int N = 0;
    for (TUndoGroup* G = CurrentBoard->UndoList; G; G = G->Next)
        N += static_cast<int>(UndoGroupChangeCount(G));
    return N;
}

TEST_F(PlacementWritebackTest, UpdateFindsComponentsByIdentityAndASecondUpdateChangesNothing)
{
    Outline(0, 0, 10'000, 10'000);
    GetPlacementSetup()->UseGrouping = 0;
    // The same first 12 characters: a lookup by cut designator would move one of them twice.
    TComponent* A = Box("CONNECTOR_LEFT", 2'000, 2'000, 400, 200, 8);
    TComponent* B = Box("CONNECTOR_LEFTX", 6'000, 6'000, 400, 200, 8);
    Start();
    // The order of the two entries in the model is not assumed; each is matched through its
    // Source. The references stay valid because the model is not rebuilt in this test.
    TPlacementComponent& EA = Model.At(1).Source == A ? Model.At(1) : Model.At(2);
    TPlacementComponent& EB = Model.At(1).Source == B ? Model.At(1) : Model.At(2);
    const int PA = &EA == &Model.At(1) ? 1 : 2;
    MoveComponent(Model, PA, EA.CenterX + M(1'000), EA.CenterY);
    // Turning swings the part about the origin, so the centre is saved first and restored
    // afterwards, which makes it a turn in place.
    const TCoord Cx = EA.CenterX, Cy = EA.CenterY;
    RotateQuarterTurns(Model, PA, 1);
    MoveComponent(Model, PA, Cx, Cy);

    ASSERT_TRUE(UpdateBoardFromPlacement(Model, Board, 0, 0));

    EXPECT_EQ(A->RefX, EA.RefX);
    EXPECT_EQ(A->RefY, EA.RefY);
    // The drawn box was 400 x 200, so a quarter turn leaves 200 in X. Board extents do not include
    // the model's clearance.
    EXPECT_EQ(A->X2 - A->X1, M(200));
    EXPECT_EQ(B->RefX, EB.RefX);
    EXPECT_EQ(B->RefX, M(6'000));
    // The update clears the turns it has applied. If they stayed, the second update would turn the
    // part again.
    EXPECT_EQ(EA.QuarterTurns, 0);
    const std::vector<TPlaced> First = Positions();
    const int Changes = UndoChanges();

    ASSERT_TRUE(UpdateBoardFromPlacement(Model, Board, 0, 0));

    EXPECT_EQ(Positions(), First);
    EXPECT_EQ(UndoChanges(), Changes);
}

TEST_F(PlacementWritebackTest, AClosedBoardIsLeftAlone)
{
    Outline(0, 0, 10'000, 10'000);
    Box("U1", 2'000, 2'000, 400, 200, 8);
    Box("U2", 4'000, 2'000, 400, 200, 8);
    Start();
    // Makes the model differ from the board, so a write that went ahead would show up in
    // Positions.
    MoveComponent(Model, 1, M(7'000), M(7'000));
    const std::vector<TPlaced> Before = Positions();
    RemoveOpenBoard(Board);

    EXPECT_FALSE(UpdateBoardFromPlacement(Model, Board, 0, 0));
    EXPECT_FALSE(FinishAutoPlace(*Annealer, Board, 0, 0, "X.PCB"));

    // Put back on the open list because TearDown takes the board off it once more.
    InsertOpenBoard(Board);
    EXPECT_EQ(Positions(), Before);
}

TEST_F(PlacementWritebackTest, AFinishedRunIsWrittenBackAndSavedUnderTheResultsName)
{
    InstallFileServices();
    ScopedTempDir Dir(ScopedTempDir::CurrentTestTag());
    GeneratedBoard(5'705, 12, 20'000'000);
    GetPlacementSetup()->UseGrouping = 0;
    TAnnealer& A = Start(5);
    // Each slice returns true while work remains, so the loop ends when the run is finished.
    while (RunAnnealerSlice(A, 5'000)) { }
    ASSERT_TRUE(A.Finished);
    const std::string Name = Dir.PathOf("PBOARD.PCB");

    ASSERT_TRUE(FinishAutoPlace(A, Board, 0, 0, Name));

    EXPECT_TRUE(std::filesystem::exists(Name));
    EXPECT_EQ(Board->Title, Name);
    // Covers every position, not just the movable run, so locked parts and capacitors have to
    // agree with the board too.
    for (int I = 1; I <= Model.ComponentCount; ++I) {
        const TPlacementComponent& E = Model.Entries[static_cast<std::size_t>(I)];
        EXPECT_EQ(E.Source->RefX, E.RefX);
        EXPECT_EQ(E.Source->RefY, E.RefY);
    }
}

} // namespace
