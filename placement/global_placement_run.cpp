// The window-free part of a global placement run.
#include "placement/global_placement_run.h"

#include "model/board.h"
#include "model/edit_transform.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "netlist/status_walks.h"
#include "placement/global_grouping.h"
#include "placement/placement_writeback.h"
#include "services/date_time.h"
#include "services/file_helpers.h"
#include "services/services.h"

bool BeginAutoPlace(double& Dx, double& Dy)
{
    // Zeroed first, so that an aborted start reports no shift.
    Dx = Dy = 0.0;
    BeginUndoGroup("Autoplace");
    ClearPrimitiveIndexes();
    if (AbortRequested)
        return false;
    AlignBoardToGrid(GetComponentGrid(), Dx, Dy);
    return true;
}

std::string DefaultPlaceResultsName(const std::string& Title)
{
    // A name shorter than the limit is kept whole.
    return PrefixFileName(Title, "P").substr(0, ResultsFileNameMax);
}

void PrepareGlobalGroups()
{
    if (GetPlacementSetup()->UseGrouping)
        GroupComponents();
    else
        ClearComponentGroups();
}

// Model and Random are declared before Annealer in the class, so both exist when its constructor
// receives them; keep that member order.
TGlobalPlacementRun::TGlobalPlacementRun(TBoard* B, double X, double Y, std::uint32_t Seed)
    : Board(B)
    , Dx(X)
    , Dy(Y)
    , Random(Seed)
    , Annealer(Model, Random)
{
}

TGlobalPlacementRun::~TGlobalPlacementRun() = default;

bool TGlobalPlacementRun::Start()
{
    StartTime = ClockNow();
    ComputePlacementRegion(Model);
    // Cleared just before the build, so that only an abort raised during the build makes Start
    // fail.
    AbortRequested = false;
    if (!BuildPlacementModel(Model) || AbortRequested)
        return false;
    ClassifyModelComponents(Model);
    InitAnnealer(Annealer);
    return true;
}

bool TGlobalPlacementRun::Step(std::int64_t MaxTrials)
{
    return RunAnnealerSlice(Annealer, MaxTrials);
}

bool TGlobalPlacementRun::UpdateBoard()
{
    return UpdateBoardFromPlacement(Model, Board, Dx, Dy);
}

bool TGlobalPlacementRun::Finish()
{
    return FinishAutoPlace(Annealer, Board, Dx, Dy, ResultsFileName);
}

void TGlobalPlacementRun::Done()
{
    // The board may have been closed by now, so it is checked before the pointer is followed.
    if (IsPlacementBoardOpen(Board))
        Board->Placing = 0;
    Annealer.Annealing = false;
    // Released last, once the annealer is marked as no longer running.
    ReleasePlacementModel(Model);
}
