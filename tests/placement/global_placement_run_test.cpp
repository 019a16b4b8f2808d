// A whole global placement run without its window: aligned, modelled, annealed, written back to the
// unshifted board and saved; the board kept from closing until the run is done; the statistics texts.
#include "placement/global_placement_run.h"

#include "files/file_services.h"
#include "model/edit_transform.h"
#include "model/undo_journal.h"
#include "placement/placement_statistics.h"
#include "tests/placement/placement_fixture.h"
#include "tests/support/scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using GlobalPlacementRunTest = PlacementRunTest;

// The letter goes before the file name and not before the directory. A name of 90 characters is
// cut to the limit.
TEST_F(GlobalPlacementRunTest, ResultsNameTakesAPBeforeTheFileName)
{
    EXPECT_EQ(DefaultPlaceResultsName("/boards/CPU.PCB"), "/boards/PCPU.PCB");
    EXPECT_EQ(DefaultPlaceResultsName(std::string(90, 'A')).size(), ResultsFileNameMax);
}

// The order matters: the model is built while the board is aligned, and the board is shifted back
// before the annealing starts. The model therefore stays in aligned coordinates, and the run needs
// Dx and Dy to write its results to the board.
TEST_F(GlobalPlacementRunTest, ARunPlacesTheUnshiftedBoardAndSavesIt)
{
    InstallFileServices();
    ScopedTempDir Dir(ScopedTempDir::CurrentTestTag());
    GeneratedBoard(5'706, 10, 20'000'000);
    Board->View.ComponentGrid = 25 * Mil;
    GetPlacementSetup()->UseGrouping = 1;
    UpdateBoardExtents();
    const TCoord X1 = GetBoardExtentX1();

    double Dx = 0, Dy = 0;
    ASSERT_TRUE(BeginAutoPlace(Dx, Dy));
    PrepareGlobalGroups();
    TGlobalPlacementRun Run(Board, Dx, Dy, 77);
    ASSERT_TRUE(Run.Start());
    RestoreBoardAlignment(Dx, Dy);
    SetBoardPlacing();
    Run.ResultsFileName = Dir.PathOf("PBOARD.PCB");
    // Step returns false once there is nothing left to do.
    while (Run.Step(10'000)) { }
    ASSERT_TRUE(Run.Annealer.Finished);
    ASSERT_TRUE(Run.Finish());

    EXPECT_TRUE(std::filesystem::exists(Run.ResultsFileName));
    // Every reference point is where the model put it, less the alignment shift of the run.
    for (int I = 1; I <= Run.Model.ComponentCount; ++I) {
        // The model's entries count from 1.
        const TPlacementComponent& E = Run.Model.Entries[static_cast<std::size_t>(I)];
        EXPECT_EQ(E.Source->RefX, E.RefX + std::llround(Dx));
        EXPECT_EQ(E.Source->RefY, E.RefY + std::llround(Dy));
        EXPECT_GE(E.Source->X1, X1 - M(1'000) + std::llround(Dx)) << E.Designator;
    }
    // Finish writes and saves but leaves the board marked as placing; Done clears the mark and
    // drops the model.
    EXPECT_EQ(Board->Placing, 1);
    Run.Done();
    EXPECT_EQ(Board->Placing, 0);
    EXPECT_FALSE(Run.Model.Built);
}

TEST_F(GlobalPlacementRunTest, StoppingKeepsTheBoardPlacingUntilTheRunIsDone)
{
    GeneratedBoard(5'707, 6, 20'000'000);
    BeginUndoGroup("Autoplace");
    TGlobalPlacementRun Run(Board, 0, 0, 1);
    ASSERT_TRUE(Run.Start());
    SetBoardPlacing();
    Run.Step(50);

    Run.RequestStop();

    EXPECT_FALSE(Run.Step(50));
    EXPECT_EQ(Board->Placing, 1);
    // Once the board is out of the open list the run no longer touches it: Done leaves Placing at
    // 1 and UpdateBoard returns false.
    RemoveOpenBoard(Board);
    Run.Done();
    EXPECT_EQ(Board->Placing, 1);
    EXPECT_FALSE(Run.UpdateBoard());
    InsertOpenBoard(Board);
}

TEST_F(GlobalPlacementRunTest, StatisticsTexts)
{
    GeneratedBoard(5'708, 4, 20'000'000);
    BeginUndoGroup("Autoplace");
    TGlobalPlacementRun Run(Board, 0, 0, 1);
    ASSERT_TRUE(Run.Start());
    // The fields are set by hand, so the texts can be checked without annealing.
    TAnnealer& A = Run.Annealer;
    A.TemperatureStep = AnnealLevels;
    A.TotalTries = 1'234;
    // 3,723 seconds are 1 hour, 2 minutes and 3 seconds.
    EXPECT_EQ(ProgressLine(A, 3'723), "01:02:03      Optimization:100.00%      Moves:1234");
    EXPECT_EQ(StatisticsPanelHeight(0), 20);
    EXPECT_EQ(StatisticsPanelHeight(3), 71);
    A.LastCostChange = 50;
    A.Temperature = 100;
    const std::vector<TStatisticsItem> Equ = EquilibriumLine(A);
    ASSERT_EQ(Equ.size(), 5u);
    EXPECT_EQ(Equ[4].Label, "Prob=");
    // The probability is exp(-50 / 100) = 0.60653, from the last cost change over the temperature.
    EXPECT_EQ(Equ[4].Value, "0.60653");
    EXPECT_EQ(CostLine(A)[0].Label, " Cost=");
}

} // namespace
