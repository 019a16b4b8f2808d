// The arrange tools.
#include "placement/arrange_tools.h"

#include "placement/component_classes.h"
#include "placement/component_grid.h"
#include "placement/placement_settings.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/model_types.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "services/confirmations.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Fewer pads than this: the small clearance.
constexpr int SmallPadLimit = 4;

TCoord Grid()
{
    return PlacementGridOfBoard();
}

// Coordinate sums are made in 64 bits and brought back through here, so an overflow ends at the
// range limit instead of wrapping round.
TCoord Saturate(std::int64_t V)
{
    return static_cast<TCoord>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

// Each half is rounded on its own, so the result can differ slightly from the rounded middle.
// Compare centres only with others computed here.
TCoord Centre(TCoord Low, TCoord High)
{
    return Saturate(std::int64_t(Round(Low / 2.0)) + Round(High / 2.0));
}

TCoord Low(const TArrangeBox& B, TArrangeAxis A)
{
    return A == TArrangeAxis::X ? B.X1 : B.Y1;
}
TCoord High(const TArrangeBox& B, TArrangeAxis A)
{
    return A == TArrangeAxis::X ? B.X2 : B.Y2;
}

// Y grows upwards: the top edge is Y2 and the bottom edge Y1.
TCoord EdgeValue(const TArrangeBox& B, TAlignEdge E)
{
    switch (E) {
    case TAlignEdge::Left:
        return B.X1;
    case TAlignEdge::Right:
        return B.X2;
    case TAlignEdge::Top:
        return B.Y2;
    case TAlignEdge::Bottom:
        return B.Y1;
    case TAlignEdge::CentreY:
        return Centre(B.Y1, B.Y2);
    case TAlignEdge::CentreX:
        return Centre(B.X1, B.X2);
    }
    return 0;
}

bool IsXEdge(TAlignEdge E)
{
    return E == TAlignEdge::Left || E == TAlignEdge::Right || E == TAlignEdge::CentreX;
}

// A snapshot in board-list order, so callers can sort it and move components without walking the
// live list.
std::vector<TComponent*> SelectedComponents()
{
    std::vector<TComponent*> List;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (IsPrimitiveSelected(C))
            List.push_back(C);
    return List;
}

// The nearer of the two grid values; a tie keeps the nearest one.
TCoord SnapAxis(TCoord V, bool Up)
{
    const TCoord U = ArrangeRoundUp(V);
    if (Up)
        return U;
    const TCoord N = ArrangeRoundNearest(V);
    return std::llabs(std::int64_t(U) - V) < std::llabs(std::int64_t(N) - V) ? U : N;
}

} // namespace

// Components with up to three pads take the small clearance, all others the large one. The box
// follows the component's current extents, so it has to be asked for again after each move.
TArrangeBox ArrangeBoxOf(const TComponent* C)
{
    const TPlacementSetup& S = *GetPlacementSetup();
    const std::int64_t M
        = CountComponentPads(C) < SmallPadLimit ? S.SmallComponentClearance : S.LargeComponentClearance;
    return { Saturate(C->X1 - M), Saturate(C->Y1 - M), Saturate(C->X2 + M), Saturate(C->Y2 + M) };
}

std::int32_t ArrangeRoundNearest(std::int32_t V)
{
    const TCoord G = Grid();
    return Saturate(std::int64_t(Round(double(V) / G)) * G);
}

std::int32_t ArrangeRoundUp(std::int32_t V)
{
    const TCoord G = Grid();
    std::int64_t R = std::int64_t(Round(double(V) / G)) * G;
    // A value already on the grid stays put; otherwise snapping upwards twice would push a
    // component one step further each time.
    if (R == V)
        return V;
    R += G;
    while (R < V)
        R += G;
    // The board's far edge itself is not a place for a reference point.
    if (R == BoardLimit)
        R = std::int64_t(Round(double(BoardLimit) / G)) * G;
    return Saturate(R);
}

void KeepBoxOnBoard(const TComponent* C, TCoord& X, TCoord& Y)
{
    const TCoord G = Grid();
    // Hi - Ref and Lo - Ref are the box edges relative to the reference point, so each sum is
    // where that edge would land. With a grid of 100, V = 100 and a low edge 200 below the
    // reference point, the edge would be at -100; one step makes V 200 and the edge 0. Whole steps
    // keep a snapped V on the grid, and Guard bounds the loops.
    const auto Keep = [G](TCoord& V, TCoord Ref, TCoord Lo, TCoord Hi) {
        std::int64_t W = V;
        // A box wider than the board cannot fit: the far edge wins, as stepping down comes first.
        for (int Guard = 0; W + (std::int64_t(Hi) - Ref) > BoardLimit && Guard < 1'000'000; ++Guard)
            W -= G;
        for (int Guard = 0; W + (std::int64_t(Lo) - Ref) < 0 && Guard < 1'000'000; ++Guard)
            W += G;
        V = Saturate(W);
    };
    Keep(X, C->RefX, C->X1, C->X2);
    Keep(Y, C->RefY, C->Y1, C->Y2);
}

// The erase comes before the move, while the component still has its old position. A component
// already in place is redrawn but gets no recorded move.
void SnapToArrangeGrid(TComponent* C, bool Up)
{
    if (!C)
        return;
    TCoord X = SnapAxis(C->RefX, Up), Y = SnapAxis(C->RefY, Up);
    KeepBoxOnBoard(C, X, Y);
    CallRedrawHook(&TRedrawHooks::EraseComponent, C);
    if (X != C->RefX || Y != C->RefY)
        MoveComponentRecorded(C, X, Y);
    CallRedrawHook(&TRedrawHooks::DrawComponent, C);
}

void MoveAndSnap(TComponent* C, TCoord X, TCoord Y)
{
    if (!C)
        return;
    // Erased here as well, because the erase in SnapToArrangeGrid comes only after this move and
    // would miss the old picture.
    CallRedrawHook(&TRedrawHooks::EraseComponent, C);
    MoveComponentRecorded(C, X, Y);
    SnapToArrangeGrid(C, true);
}

// Shows the error itself, so callers just return on false.
bool AnyComponentSelected()
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (IsPrimitiveSelected(C))
            return true;
    ShowNothingSelectedError();
    return false;
}

void RedrawSelectedComponents()
{
    for (TComponent* C : SelectedComponents()) {
        CallRedrawHook(&TRedrawHooks::EraseComponent, C);
        CallRedrawHook(&TRedrawHooks::DrawComponent, C);
    }
}

// Measures the free space between the outermost edges, shares it out as equal gaps and sets each
// box behind its predecessor. Boxes 0..100, 150..250 and 500..600 span 600 and fill 300, so Spread
// uses a gap of 150 and wants the second box to start at 250.
void ArrangeSelectedInRow(TArrangeAxis A, TRowMode Mode)
{
    // Every selected component takes part, however many there are.
    std::vector<TComponent*> List = SelectedComponents();
    // A single component has no gap, and Gaps would be zero in the division below.
    if (List.size() < 2) {
        RedrawSelectedComponents();
        return;
    }
    std::int64_t Smallest = BoardLimit, Largest = 0, Sum = 0;
    for (TComponent* C : List) {
        const TArrangeBox B = ArrangeBoxOf(C);
        Smallest = std::min<std::int64_t>(Smallest, Low(B, A));
        Largest = std::max<std::int64_t>(Largest, High(B, A));
        Sum += std::int64_t(High(B, A)) - Low(B, A);
    }
    // Equal low edges keep their board-list order.
    std::stable_sort(List.begin(), List.end(),
        [A](const TComponent* P, const TComponent* Q) { return Low(ArrangeBoxOf(P), A) < Low(ArrangeBoxOf(Q), A); });
    // The first component anchors the row and goes to the nearest grid value; the others are
    // snapped upwards.
    SnapToArrangeGrid(List.front(), false);
    const std::int64_t Spare = Largest - Smallest - Sum;
    const std::int64_t Gaps = std::int64_t(List.size()) - 1;
    std::int64_t Gap = Spare / Gaps;
    const TCoord G = Grid();
    switch (Mode) {
    case TRowMode::Spread:
        // Overlapping boxes make Spare negative; Spread then sets them edge to edge. The other two
        // modes do not clamp the gap.
        Gap = std::max<std::int64_t>(Gap, 0);
        break;
    case TRowMode::Expand:
        Gap += G;
        break;
    case TRowMode::Contract:
        if (A == TArrangeAxis::X)
            Gap = std::int64_t(Round(double(Spare) / Gaps));
        Gap -= G;
        break;
    }
    for (std::size_t I = 1; I < List.size(); ++I) {
        TComponent* C = List[I];
        // Reads the predecessor's box after its move and snap, so any grid correction carries on
        // along the row instead of eating into the next gap.
        const std::int64_t Wanted = std::int64_t(High(ArrangeBoxOf(List[I - 1]), A)) + Gap;
        const std::int64_t Shift = Wanted - Low(ArrangeBoxOf(C), A);
        if (A == TArrangeAxis::X)
            MoveAndSnap(C, Saturate(C->RefX + Shift), C->RefY);
        else
            MoveAndSnap(C, C->RefX, Saturate(C->RefY + Shift));
    }
    RedrawSelectedComponents();
}

// The master is snapped first and Target read afterwards, so the others follow its final position.
// They are snapped to the grid in turn, so their edges can end slightly off Target.
void AlignSelectedToMaster(TComponent* Master, TAlignEdge Edge)
{
    if (!Master)
        return;
    SnapToArrangeGrid(Master, false);
    const TCoord Target = EdgeValue(ArrangeBoxOf(Master), Edge);
    for (TComponent* C : SelectedComponents()) {
        if (C == Master)
            continue;
        const std::int64_t Shift = std::int64_t(Target) - EdgeValue(ArrangeBoxOf(C), Edge);
        if (IsXEdge(Edge))
            MoveAndSnap(C, Saturate(C->RefX + Shift), C->RefY);
        else
            MoveAndSnap(C, C->RefX, Saturate(C->RefY + Shift));
    }
    RedrawSelectedComponents();
}

void RunRowTool(const char* UndoName, TArrangeAxis Axis, TRowMode Mode)
{
    // The group is opened first because the tool's moves are recorded in it.
    BeginUndoGroup(UndoName);
    if (!AnyComponentSelected())
        return;
    BeginBusyCursor();
    MarkBoardModified();
    ArrangeSelectedInRow(Axis, Mode);
    EndBusyCursor();
}

void RunAlignTool(const char* UndoName, TAlignEdge Edge, TPickMaster PickMaster)
{
    BeginUndoGroup(UndoName);
    if (!AnyComponentSelected())
        return;
    // With no PickMaster or no master picked, the command ends before the board is marked
    // modified.
    TComponent* Master = PickMaster ? PickMaster() : nullptr;
    if (!Master)
        return;
    BeginBusyCursor();
    MarkBoardModified();
    AlignSelectedToMaster(Master, Edge);
    EndBusyCursor();
}

// Moves nothing: it answers where the reference point of C must stay for its clearance box to be
// level with that of M. For state 1 with MB.Y2 = 900, CB.Y2 = 700 and RefY = 600, Y is held at
// 800. A null or identical component, or an unknown state, holds neither axis.
TAlignHold AlignConstraint(const TComponent* C, const TComponent* M, int State)
{
    TAlignHold H;
    if (!C || !M || C == M)
        return H;
    const TArrangeBox CB = ArrangeBoxOf(C), MB = ArrangeBoxOf(M);
    H.X = C->RefX, H.Y = C->RefY;
    const auto HoldY = [&](std::int64_t D) { H.HoldY = true, H.Y = Saturate(C->RefY + D); };
    const auto HoldX = [&](std::int64_t D) { H.HoldX = true, H.X = Saturate(C->RefX + D); };
    switch (State) {
    case 1:
        HoldY(std::int64_t(MB.Y2) - CB.Y2);
        break;
    case 2:
        HoldY(std::int64_t(MB.Y1) - CB.Y1);
        break;
    case 3:
        HoldX(std::int64_t(MB.X1) - CB.X1);
        break;
    case 4:
        HoldX(std::int64_t(MB.X2) - CB.X2);
        break;
    case 5:
        HoldY(std::int64_t(Centre(MB.Y1, MB.Y2)) - Centre(CB.Y1, CB.Y2));
        break;
    case 6:
        HoldX(std::int64_t(Centre(MB.X1, MB.X2)) - Centre(CB.X1, CB.X2));
        break;
    default:
        break;
    }
    return H;
}
