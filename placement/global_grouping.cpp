// Global grouping and group layout.
#include "placement/global_grouping.h"

#include "model/board.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "placement/component_classes.h"
#include "placement/placement_settings.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr TCoord GroupStep = 10'000 * UnitsPerMil;
constexpr TCoord GroupRowStart = 10'000 * UnitsPerMil;
constexpr TCoord GroupRowLimit = 90'000 * UnitsPerMil;
constexpr TCoord GroupColumnLimit = 80'000 * UnitsPerMil;
constexpr TCoord GroupWrapGap = 5'000 * UnitsPerMil;
constexpr TCoord GroupWrapRow = 20'000 * UnitsPerMil;
constexpr int Landscape = 1;
constexpr int Portrait = 2;

// State shared by the grouping passes: the board's components captured once in list order, the
// size cap, the last tight group number, and the lattice point where the next group is laid out.
struct TGroupingRun {
    std::vector<TComponent*> Components;
    int MaxGroupSize = 3;
    int GroupCounter = 0;
    TCoord GroupX = 0, GroupY = 0, GroupYLimit = 0;
};

void ShowPhase(const char* Title, const std::string& Item = {})
{
    SetStatusMessage(Item.empty() ? std::string(Title) : std::string(Title) + " " + Item);
}

std::string DesignatorOf(const TComponent* C)
{
    return ReadStringText(C->DesignatorString);
}

TPad* NextPad(const TPad* P)
{
    return static_cast<TPad*>(P->Next);
}

// Group 0 means ungrouped and counts as empty, so a part that has not yet founded a group passes
// the size cap.
int GroupSize(const TGroupingRun& Run, int Group)
{
    if (Group == 0)
        return 0;
    int N = 0;
    for (const TComponent* C : Run.Components)
        N += C->PlacerGroup == Group;
    return N;
}

// For each free, unlocked big part S, counts the signal nets it shares with other free big parts
// and takes the strongly tied ones into its group. Index words serve as scratch marks: on a net,
// already counted for S; on a component, already counted for the current net.
void FindTightGroups(TGroupingRun& Run)
{
    for (TComponent* C : Run.Components)
        C->Index = 0;
    struct TNeighbour {
        TComponent* Comp;
        int Shared;
    };
    for (TComponent* S : Run.Components) {
        if (IsComponentLocked(S) || !IsBigComponent(S) || S->PlacerGroup != 0)
            continue;
        ShowPhase("Finding Tight Connective Groups :", DesignatorOf(S));
        const int Ps = CountSignalPads(S);
        std::vector<TNeighbour> List;
        // Clears the marks that an earlier S may have left on these nets; without this a net
        // shared with that part would be skipped here.
        for (TPad* P = S->PadList; P; P = NextPad(P))
            if (P->Net)
                P->Net->Index = 0;
        for (TPad* P = S->PadList; P && List.size() < MaxNeighbours; P = NextPad(P)) {
            if (!IsSignalPad(P) || P->Net->Index != 0)
                continue;
            P->Net->Index = 1;
            // The component marks are cleared again for each net, so a neighbour gains one per
            // shared net however many of its pins are on it.
            for (TNode* N = P->Net->NodeList; N; N = static_cast<TNode*>(N->Next))
                if (N->Component && N->Component != S)
                    N->Component->Index = 0;
            for (TNode* N = P->Net->NodeList; N && List.size() < MaxNeighbours; N = static_cast<TNode*>(N->Next)) {
                TComponent* G = N->Component;
                if (!G || G == S || G->Index != 0 || G->PlacerGroup != 0 || !IsBigComponent(G) || IsComponentLocked(G))
                    continue;
                G->Index = 1;
                auto Found = std::find_if(List.begin(), List.end(), [G](const TNeighbour& E) { return E.Comp == G; });
                if (Found != List.end())
                    ++Found->Shared;
                else
                    List.push_back({ G, 1 });
            }
        }
        for (const TNeighbour& E : List) {
            // A neighbour must share more than 70% of the smaller signal pad count. With 24 and 10
            // pads T is 7, so 8 shared nets are needed; with a single signal pad T is 1 and the
            // one net is not enough.
            const int T = static_cast<int>(std::lround(std::min(Ps, CountSignalPads(E.Comp)) * 0.7));
            if (T < 1 || E.Shared <= T || GroupSize(Run, S->PlacerGroup) >= Run.MaxGroupSize)
                continue;
            // The number is drawn only when a first neighbour qualifies, so a part without one
            // stays at 0. S counts towards the cap: with a cap of 3 it takes two neighbours, in
            // the order they were found.
            if (S->PlacerGroup == 0)
                S->PlacerGroup = static_cast<std::int16_t>(++Run.GroupCounter);
            E.Comp->PlacerGroup = S->PlacerGroup;
        }
    }
}

// Walks from X's signal pads to the nodes of their nets. A pin of Y counts once for each pad X has
// on that net, so two X pads and one Y pin on the same net give 2.
int CountSharedPins(const TComponent* X, const TComponent* Y)
{
    int N = 0;
    for (const TPad* P = X->PadList; P; P = NextPad(P))
        if (IsSignalPad(P))
            for (const TNode* Node = P->Net->NodeList; Node; Node = static_cast<const TNode*>(Node->Next))
                N += Node->Component == Y;
    return N;
}

int NextFreeGroupNumber(const TGroupingRun& Run)
{
    int Max = 0;
    for (const TComponent* C : Run.Components)
        Max = std::max<int>(Max, C->PlacerGroup);
    return Max + 1;
}

// Each unlocked big part, in list order, claims up to MaxHungSmalls free small parts. A small part
// taken by one big part is no longer free for the next, so list order decides between equal
// claims.
void HangSmallsOnBigs(TGroupingRun& Run)
{
    for (TComponent* X : Run.Components) {
        if (IsComponentLocked(X) || !IsBigComponent(X))
            continue;
        ShowPhase("Add Small Comps To Big Comps :", DesignatorOf(X));
        bool Fresh = false;
        if (X->PlacerGroup == 0) {
            // Given provisionally, because the small parts copy the number as they join; it is
            // taken back below if none does.
            X->PlacerGroup = static_cast<std::int16_t>(NextFreeGroupNumber(Run));
            Fresh = true;
        }
        int Joined = 0;
        for (TComponent* Y : Run.Components) {
            if (Joined >= MaxHungSmalls)
                break;
            if (IsBigComponent(Y) || IsComponentLocked(Y) || IsBypassCapacitor(Y) || Y->PlacerGroup != 0)
                continue;
            const int C = CountSharedPins(X, Y);
            // At least half of the small part's signal pads must be matched: with 3 signal pads
            // one shared pin fails (2 < 3) and two pass (4 >= 3).
            if (C > 0 && 2 * C >= CountSignalPads(Y)) {
                Y->PlacerGroup = X->PlacerGroup;
                ++Joined;
            }
        }
        // Only a number handed out in this pass is withdrawn; a big part from a tight group keeps
        // its group even when no small part joined.
        if (Joined == 0 && Fresh)
            X->PlacerGroup = 0;
    }
}

TCoord OnBoard(TCoord V)
{
    return std::clamp<TCoord>(V, 0, BoardLimit);
}

// The layout runs right of the board, which may already reach the coordinate limit: every box is kept
// inside the board's coordinate range.
void MoveTo(TComponent* C, TCoord RefX, TCoord RefY)
{
    // The bounds are the distances from the reference point to the box edges. If the reference
    // lies 30 right of X1, RefX may not go below 30, which keeps the left edge at 0 or more.
    const TCoord X
        = std::clamp<std::int64_t>(RefX, std::int64_t(C->RefX) - C->X1, std::int64_t(BoardLimit) - (C->X2 - C->RefX));
    const TCoord Y
        = std::clamp<std::int64_t>(RefY, std::int64_t(C->RefY) - C->Y1, std::int64_t(BoardLimit) - (C->Y2 - C->RefY));
    MoveComponentBy(C, X - C->RefX, Y - C->RefY);
}

// Stacks the small parts downward from Top in columns beside the row of big parts, first on the
// left, then on the right, and so on, each new column further out than the last one on its side.
void PlaceGroupSmalls(const std::vector<TComponent*>& Smalls, TCoord Left, TCoord Right, TCoord Top, TCoord H)
{
    const TCoord Gap = GetPlacementSetup()->SmallComponentClearance;
    std::int64_t S = 0;
    for (std::size_t I = 0; I < Smalls.size(); ++I)
        S += std::max(ComponentWidth(Smalls[I]), ComponentHeight(Smalls[I])) + (I ? Gap : 0);
    // S is the length of all parts laid end to end along their longer sides. If that exceeds two
    // columns of height H, the parts are turned landscape so that each takes less height.
    const int Orientation = S > 2 * std::int64_t(H) ? Landscape : Portrait;
    for (TComponent* M : Smalls)
        TurnComponent(M, false, Orientation);
    bool LeftSide = true;
    // The extents start at the opposite ends of the range, so that the first part of a column sets
    // them.
    TCoord LeftExtent = BoardLimit, RightExtent = 0, Y = Top;
    for (std::size_t I = 0; I < Smalls.size(); ++I) {
        TComponent* M = Smalls[I];
        const TCoord W = ComponentWidth(M), Hm = ComponentHeight(M);
        TCoord RefX = 0;
        if (LeftSide) {
            if (Left - W < LeftExtent)
                LeftExtent = Left - W - Gap;
            // The left side rounds down and the right side rounds up, so snapping moves a part
            // away from the big ones and does not eat into the gap.
            RefX = RoundDownToPlacementGrid(Left - Gap - (M->X2 - M->RefX));
        } else {
            if (Right + W > RightExtent)
                RightExtent = Right + W + Gap;
            RefX = RoundUpToPlacementGrid(Right + Gap + (M->RefX - M->X1));
        }
        const TCoord RefY = RoundDownToPlacementGrid(Y - (M->Y2 - M->RefY));
        MoveTo(M, RefX, RefY);
        Y -= Hm + Gap;
        // Looks ahead to the next part and changes sides when it would reach height H. With H 100,
        // gap 10 and parts 40 high, the second part ends at 90 and stays, while the third would
        // reach 140 and opens the other side. A part taller than H still gets a column of its own.
        if (I + 1 < Smalls.size() && (Top - Y) + ComponentHeight(Smalls[I + 1]) >= H) {
            if (LeftSide) {
                Left = LeftExtent;
                LeftExtent = BoardLimit;
            } else {
                Right = RightExtent;
                RightExtent = 0;
            }
            LeftSide = !LeftSide;
            Y = Top;
        }
    }
}

void PlaceGroup(TGroupingRun& Run, int Group)
{
    std::vector<TComponent*> Bigs, Smalls;
    for (TComponent* C : Run.Components)
        if (C->PlacerGroup == Group) {
            // Marks the member as handled, including one beyond MaxGroupMembers that is not laid
            // out, so that PlaceGroups does not start the same group again from another big part.
            C->Index = 1;
            std::vector<TComponent*>& List = IsBigComponent(C) ? Bigs : Smalls;
            if (List.size() < MaxGroupMembers)
                List.push_back(C);
        }
    TCoord H = 0;
    for (TComponent* B : Bigs) {
        // Turned before measuring, because the turn changes the height that H collects and the
        // offsets used for the row below.
        TurnComponent(B, false, Portrait);
        H = std::max(H, ComponentHeight(B));
    }
    const TCoord Gap = GetPlacementSetup()->LargeComponentClearance;
    TCoord Edge = Run.GroupX;
    for (TComponent* B : Bigs) {
        // The big parts stand in one row from GroupX to the right, each starting a clearance
        // beyond the right edge of the one before, with their top edges at about GroupY.
        const TCoord RefX = RoundUpToPlacementGrid(Edge + Gap + (B->RefX - B->X1));
        const TCoord RefY = RoundUpToPlacementGrid(Run.GroupY + (B->RefY - B->Y2));
        Edge = RefX + (B->X2 - B->RefX);
        MoveTo(B, RefX, RefY);
    }
    // The top edge is read after the move, so the small parts line up with where the first big
    // part really landed.
    if (!Bigs.empty())
        PlaceGroupSmalls(Smalls, Run.GroupX, Edge, Bigs.front()->Y2, H);
}

// Steps through a lattice of starting points, column by column. Locked parts are left alone here
// because neither grouping pass gives them a group number.
void PlaceGroups(TGroupingRun& Run)
{
    UpdateBoardExtents();
    // Taken before any group moves, so a later wrap still starts from the original right edge.
    const TCoord BoardRight = GetBoardExtentX2();
    Run.GroupX = OnBoard(BoardRight + GroupStep);
    Run.GroupY = GroupRowStart;
    Run.GroupYLimit = GroupRowLimit;
    for (TComponent* C : Run.Components)
        C->Index = 0;
    for (TComponent* C : Run.Components) {
        if (!IsBigComponent(C) || C->PlacerGroup == 0 || C->Index != 0)
            continue;
        std::string Name = DesignatorOf(C);
        Name.resize(std::max<std::size_t>(Name.size(), 8), ' ');
        ShowPhase("Placing Tight Connective Group :", Name);
        PlaceGroup(Run, C->PlacerGroup);
        Run.GroupY += GroupStep;
        // Rows run from 10,000 to 90,000 mil, so a column holds nine groups. Past the column limit
        // the lattice starts over 5,000 mil right of the board at row 20,000, offset from the
        // first column.
        if (Run.GroupY > Run.GroupYLimit) {
            if (Run.GroupX < GroupColumnLimit) {
                Run.GroupX += GroupStep;
                Run.GroupY = GroupRowStart;
            } else {
                Run.GroupX = OnBoard(BoardRight + GroupWrapGap);
                Run.GroupY = GroupWrapRow;
                Run.GroupYLimit = GroupRowLimit;
            }
        }
    }
}

} // namespace

// Eight percent of the count, rounded and clamped: 25 parts give 2, raised to 3; 50 give 4; 100 or
// more give 8. The by-pass test rests on the power-net lists, so these must be built first.
int ComputeMaxGroupSize()
{
    int N = 0;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        N += !IsBypassCapacitor(C);
    return std::clamp(static_cast<int>(std::lround(N * 8 / 100.0)), 3, 8);
}

// The division truncates toward zero: with grid 25, 57 gives 50 and -57 gives -50. The grid must
// not be 0.
TCoord RoundDownToPlacementGrid(TCoord V)
{
    const TCoord G = PlacementGridOfBoard();
    return (V / G) * G;
}

TCoord RoundUpToPlacementGrid(TCoord V)
{
    const TCoord G = PlacementGridOfBoard();
    // For a negative V the truncated value is already at or above V and the loop does not run; 57
    // with grid 25 steps once, from 50 to 75.
    TCoord R = (V / G) * G;
    while (R < V)
        R += G;
    return R;
}

void MoveComponentBy(TComponent* Comp, TCoord Dx, TCoord Dy)
{
    if (!Comp || (Dx == 0 && Dy == 0))
        return;
    CallRedrawHook(&TRedrawHooks::EraseComponent, Comp);
    // The journal receives the shift as a move from 0 to (Dx, Dy), not as absolute positions.
    RecordMove(uo_Component, Comp, Dx, 0, Dy, 0);
    // The transform settings are shared and outlast the call, so all three are set each time; a
    // rotation left by TurnComponent would otherwise turn this part too.
    SetTransformOffset(Dx, Dy);
    SetTransformCenter(0, 0);
    SetTransformRotation(0.0, false);
    TransformComponent(Comp);
    CallRedrawHook(&TRedrawHooks::DrawComponent, Comp);
}

void TurnComponent(TComponent* Comp, bool Keep, int Orientation)
{
    if (!Comp || Keep)
        return;
    const TCoord W = ComponentWidth(Comp), H = ComponentHeight(Comp);
    // A square part, or one already in the wanted orientation, returns before anything is
    // recorded.
    if (W == H || (Orientation == Landscape && W >= H) || (Orientation == Portrait && H >= W))
        return;
    SetTransformOffset(0, 0);
    SetTransformCenter(Comp->RefX, Comp->RefY);
    SetTransformRotation(90.0, false);
    RecordRotation(uo_Component, Comp, 90.0, 0.0, false, false);
    TransformComponent(Comp);
}

void ClearComponentGroups()
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        C->PlacerGroup = 0;
}

// The order matters: the power-net lists come before the predicates that use them, old group
// numbers are cleared before the passes that treat a non-zero number as taken, and tight groups
// form before small parts are hung on them.
void GroupComponents()
{
    TGroupingRun Run;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        Run.Components.push_back(C);
        C->Index = 0;
    }
    BuildPowerNetLists();
    ShowPhase("Finding Power Nets :");
    Run.MaxGroupSize = ComputeMaxGroupSize();
    ClearComponentGroups();
    ShowPhase("Finding Tight Connective Groups :");
    FindTightGroups(Run);
    ShowPhase("Add Small Comps To Big Comps :");
    HangSmallsOnBigs(Run);
    ShowPhase("Placing Tight Connective Group :");
    PlaceGroups(Run);
    ClearStatusMessage();
    UpdateStatusLine();
}
