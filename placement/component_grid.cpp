// Move To Grid and the recorded component move.
#include "placement/component_grid.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "services/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A grid point just beyond the coordinate range saturates rather than wraps.
std::int32_t ToCoord(double V)
{
    return Round(V);
}

double ComponentGridOrDefault()
{
    const double G = GetComponentGrid();
    // A grid read from a damaged board could be 0 or negative: nothing is moved by such a grid.
    return G > 0 && std::isfinite(G) ? G : 0;
}

// The candidate nearer to V; on a tie the truncated one.
std::int32_t NearerGridPoint(std::int32_t Ref, std::int32_t Origin)
{
    // Ref and Origin are subtracted in 64 bits because two 32-bit coordinates can lie further
    // apart than 32 bits hold; the clamp then brings the offset back into the range the rounding
    // helpers take.
    const std::int64_t V = std::int64_t(Ref) - Origin;
    const std::int32_t Offset = static_cast<std::int32_t>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
    const std::int64_t Up = std::int64_t(Origin) + RoundUpToComponentGrid(Offset);
    const std::int64_t Down = std::int64_t(Origin) + RoundDownToComponentGrid(Offset);
    // With grid 20 and origin 0, a Ref of 50 lies 10 from both 40 and 60 and goes to 40, while 51
    // goes to 60.
    const std::int64_t Chosen = std::llabs(Ref - Up) < std::llabs(Ref - Down) ? Up : Down;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Chosen, INT32_MIN, INT32_MAX));
}

} // namespace

std::int32_t RoundDownToComponentGrid(std::int32_t V)
{
    const double G = ComponentGridOrDefault();
    if (G <= 0)
        return V;
    return ToCoord(std::trunc(V / G) * G);
}

std::int32_t RoundUpToComponentGrid(std::int32_t V)
{
    const double G = ComponentGridOrDefault();
    std::int32_t M = RoundDownToComponentGrid(V);
    if (G <= 0 || M == V)
        return V;
    do {
        // The step is rounded to a whole unit, so a tiny grid, or a value saturated at the end of
        // the range, can leave M where it was; the break keeps that from looping forever.
        const std::int32_t Next = ToCoord(M + G);
        if (Next == M)
            break;
        M = Next;
    } while (M < V);
    return M;
}

void MoveComponentRecorded(TComponent* Comp, TCoord X, TCoord Y)
{
    if (!Comp)
        return;
    // Recorded before the move, while RefX and RefY still hold the old point.
    RecordMove(uo_Component, Comp, X, Comp->RefX, Y, Comp->RefY);
    MoveComponentTo(Comp, X, Y);
}

void SnapComponentToGrid(TComponent* Comp)
{
    if (!Comp || IsComponentLocked(Comp))
        return;
    const TCoord X = NearerGridPoint(Comp->RefX, GetBoardOriginX());
    const TCoord Y = NearerGridPoint(Comp->RefY, GetBoardOriginY());
    if (X != Comp->RefX || Y != Comp->RefY) {
        CallRedrawHook(&TRedrawHooks::EraseComponent, Comp);
        MoveComponentRecorded(Comp, X, Y);
        CallRedrawHook(&TRedrawHooks::DrawComponent, Comp);
    }
    MarkBoardModified();
}

void MoveComponentsToGrid()
{
    if (!CurrentBoard)
        return;
    const double G = GetComponentGrid();
    // The negated test also catches NaN, which goes to the maximum. The clamped grid is stored on
    // the board before any snapping, since the rounding helpers read it again on each call.
    if (!(G <= MilToUnitsExact(ComponentGridMaxMil)))
        SetComponentGrid(MilToUnitsExact(ComponentGridMaxMil));
    else if (G < MilToUnitsExact(ComponentGridMinMil))
        SetComponentGrid(MilToUnitsExact(ComponentGridMinMil));
    BeginUndoGroup("Move Comps to Grid");
    ForEachComponent([](TComponent* C) { SnapComponentToGrid(C); });
}
