// Update PCB and the end of a global placement run.
#include "placement/placement_writeback.h"

#include "files/file_services.h"
#include "model/board.h"
#include "model/edit_transform.h"
#include "model/open_boards.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"
#include "netlist/net_topology.h"
#include "services/services.h"

#include <cmath>
#include <unordered_set>

namespace {

// Carries a placement from the annealer's model to the real board. Both public writers first
// require a built model and a board that is still open. FinishAutoPlace refreshes the costs, hands
// the model to UpdateBoardFromPlacement and then may save; the update turns and moves each
// surviving component before the nets are rebuilt. Calls that take no board run inside a scope
// object, which makes the target current and restores the former board on leaving.
class TCurrentBoardScope {
public:
    explicit TCurrentBoardScope(TBoard* Board)
        : Saved(CurrentBoard)
    {
        CurrentBoard = Board;
    }
    ~TCurrentBoardScope() { CurrentBoard = Saved; }
    TCurrentBoardScope(const TCurrentBoardScope&) = delete;
    TCurrentBoardScope& operator=(const TCurrentBoardScope&) = delete;

private:
    TBoard* Saved;
};

void PlaceOnBoard(TComponent* C, int Q, TCoord X, TCoord Y)
{
    // The turn comes first, about the reference point, which stays put; the move then starts from
    // the same RefX and RefY.
    if (Q != 0) {
        RecordRotation(uo_Component, C, Q * 90.0, 0.0, false, false);
        RotateComponentAbout(C, Q * 90.0, C->RefX, C->RefY, false);
    }
    if (C->RefX != X || C->RefY != Y) {
        RecordMove(uo_Component, C, X, C->RefX, Y, C->RefY);
        MoveComponentTo(C, X, Y);
    }
    C->PlacerGroup = 0;
}

} // namespace

bool IsPlacementBoardOpen(const TBoard* Board)
{
    bool Found = false;
    // Only addresses are compared, so Board may point to a board already closed.
    ForEachOpenBoard([&](TBoard* B) { Found = Found || B == Board; });
    return Board && Found;
}

bool UpdateBoardFromPlacement(TPlacementModel& Model, TBoard* Board, double Dx, double Dy)
{
    if (!Model.Built || !IsPlacementBoardOpen(Board))
        return false;
    BeginBusyCursor();
    {
        TCurrentBoardScope Scope(Board);
        // Components deleted since the model was built are skipped.
        std::unordered_set<const TComponent*> OnBoard;
        for (TComponent* C = Board->ComponentList; C; C = static_cast<TComponent*>(C->Next))
            OnBoard.insert(C);
        // Must precede the copy loop, which reads the capacitors' model positions.
        PlaceBypassCapacitors(Model);
        BeginUndoGroup("Update Board");
        const TCoord ShiftX = static_cast<TCoord>(std::llround(Dx)), ShiftY = static_cast<TCoord>(std::llround(Dy));
        for (int I = 1; I <= Model.ComponentCount; ++I) {
            TPlacementComponent& E = Model.At(I);
            if (E.Source && OnBoard.count(E.Source))
                PlaceOnBoard(E.Source, E.QuarterTurns, E.RefX + ShiftX, E.RefY + ShiftY);
            // Cleared so a second update does not turn the component again: one quarter turn
            // applied twice would be 180 degrees.
            E.QuarterTurns = 0;
        }
        for (TNet* N = Board->NetList; N; N = static_cast<TNet*>(N->Next))
            RebuildNetConnections(N);
        MarkBoardModified();
        CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
    }
    EndBusyCursor();
    return true;
}

bool FinishAutoPlace(TAnnealer& A, TBoard* Board, double Dx, double Dy, const std::string& ResultsFileName)
{
    if (!A.Model.Built || !IsPlacementBoardOpen(Board))
        return false;
    RecomputePlacementCosts(A.Model, A.Costs);
    {
        TCurrentBoardScope Scope(Board);
        BeginUndoGroup("Autoplace Final Update");
    }
    UpdateBoardFromPlacement(A.Model, Board, Dx, Dy);
    // Without a results name nothing is saved and the result is true.
    bool Saved = true;
    if (!ResultsFileName.empty()) {
        TCurrentBoardScope Scope(Board);
        Saved = SaveBoardFile(ResultsFileName, bsf_Binary);
        if (Saved)
            SetBoardTitle(ResultsFileName);
    }
    return Saved;
}
