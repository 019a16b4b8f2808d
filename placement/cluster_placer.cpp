// The cluster placer's run, its first phases and the layout of clusters and groups.
#include "placement/cluster_placer.h"

#include "placement/component_classes.h"
#include "placement/component_grid.h"
#include "placement/recorded_turns.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "services/confirmations.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>

namespace {

// Takes the board's components into a run's lists, sorts them into locked parts, capacitors, small
// parts and tight groups, and builds clusters around big components before the final placement.
// The phases share scratch fields: a component's Index holds its count of local signal pads, a
// net's Index and a component's PlacerMark are visit marks, and the selected and visited status
// bits mean placed and failed. Clearance boxes and power nets must be ready before the sorting,
// and groups before small parts are hung. MoveClusterBy then shifts a big component together with
// its capacitor and hung parts.
constexpr double TightShare = 0.7;
constexpr int TightSeedPads = 8;

// Callers add and subtract in 64 bits and cut the result here, so a sum beyond the coordinate
// range stops at its end instead of wrapping round to the opposite sign.
TCoord Saturate(std::int64_t V)
{
    return static_cast<TCoord>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

void ShowPhase(const char* Title)
{
    SetStatusMessage(Title);
    UpdateStatusLine();
}

void Erase(TComponent* C)
{
    CallRedrawHook(&TRedrawHooks::EraseComponent, C);
}

template <class Visit>
void ForEachPad(const TComponent* C, Visit&& V)
{
    for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
        V(P);
}

// Counts pads, not nets: two pads on the same local net add two.
int LocalSignalPads(const TLocalPlacement& Run, const TComponent* C)
{
    int N = 0;
    ForEachPad(C, [&](const TPad* P) { N += Run.Search.IsLocalSignalNet(P->Net) ? 1 : 0; });
    return N;
}

// The walk goes on after a match, so of several nets with the same name the last in the board's
// list wins. Null means that no net has exactly this name.
TNet* NetNamed(const std::string& Name)
{
    TNet* Found = nullptr;
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        if (N->Name == Name)
            Found = N;
    return Found;
}

bool IsLocalBypassCap(const TLocalPlacement& Run, const TComponent* C)
{
    if (CountComponentPads(C) != 2)
        return false;
    const TPlacementSetup& S = *GetPlacementSetup();
    // X1 to Y2 hold the clearance box, so both limits are widened by the clearance setting.
    // Comparing the longer and the shorter side makes the test independent of how the part is
    // turned.
    const std::int64_t W = std::int64_t(C->X2) - C->X1, H = std::int64_t(C->Y2) - C->Y1;
    if (std::max(W, H) > 500 * UnitsPerMil + std::int64_t(S.SmallComponentClearance)
        || std::min(W, H) > 200 * UnitsPerMil + std::int64_t(S.SmallComponentClearance))
        return false;
    const TNet* A = C->PadList->Net;
    const TNet* B = static_cast<TPad*>(C->PadList->Next)->Net;
    const TNet* P1 = Run.Search.PowerNet1;
    const TNet* P2 = Run.Search.PowerNet2;
    // Two unconnected pads qualify, one connected pad alone does not. Requiring A and B also keeps
    // a power net that was not found, and so is null, from matching an unconnected pad.
    return (!A && !B) || (A && B && ((A == P1 && B == P2) || (A == P2 && B == P1)));
}

// Takes the components that pass Test out of List, in order, onto the front of To.
template <class Test>
void MoveMatching(TComponentList& List, TComponentList& To, Test&& Passes)
{
    TComponentList Keep;
    // Pushing to the front reverses the moved components: if A and C of A, B, C pass and To is
    // empty, To becomes C, A. What stays in List keeps its order.
    for (TComponent* C : List)
        if (Passes(C))
            To.push_front(C);
        else
            Keep.push_back(C);
    List.swap(Keep);
}

// Each ungrouped component with at least eight local signal pads acts as a seed and draws in big
// neighbours that share enough nets with it. A neighbour that has joined is skipped as a later
// seed, so groups never chain or merge.
void FindLocalTightGroups(TLocalPlacement& Run)
{
    int Count = 0;
    for (TComponent* S : Run.Main()) {
        if (Count >= LocalGroupMax)
            break;
        if (S->Index < TightSeedPads || S->PlacerGroup != 0 || IsComponentLocked(S))
            continue;
        // The neighbours with the number of distinct local nets each shares with the seed.
        std::vector<std::pair<TComponent*, int>> Neighbours;
        // Net Index serves as a visited mark. It is cleared on all the seed's nets before the
        // counting pass, so a net that reaches several of the seed's pads is counted once.
        ForEachPad(S, [](TPad* P) {
            if (P->Net)
                P->Net->Index = 0;
        });
        ForEachPad(S, [&](TPad* P) {
            if (!Run.Search.IsLocalSignalNet(P->Net) || P->Net->Index)
                return;
            P->Net->Index = 1;
            // The marks are cleared anew for each net, so a neighbour with several pads on this
            // net gains one, yet can gain again on the next net.
            for (TNode* N = P->Net->NodeList; N; N = static_cast<TNode*>(N->Next))
                if (N->Component)
                    N->Component->PlacerMark = 0;
            for (TNode* N = P->Net->NodeList; N; N = static_cast<TNode*>(N->Next)) {
                TComponent* G = N->Component;
                // Net nodes also lead to components outside Main, such as locked or small ones, so
                // these have to be filtered out here.
                if (!G || G == S || G->PlacerMark || G->PlacerGroup || !IsBigComponent(G) || IsComponentLocked(G))
                    continue;
                G->PlacerMark = 1;
                auto It
                    = std::find_if(Neighbours.begin(), Neighbours.end(), [G](const auto& E) { return E.first == G; });
                // Once the list is full, new neighbours are ignored, but those already in it go on
                // counting.
                if (It != Neighbours.end())
                    ++It->second;
                else if (Neighbours.size() < std::size_t(NeighbourMax))
                    Neighbours.push_back({ G, 1 });
            }
        });
        for (const auto& [G, K] : Neighbours) {
            // The smaller pad count sets the bar, and the shared nets must exceed it. With 20 pads
            // on the seed and 10 on the neighbour, T is 7, so eight shared nets are needed.
            const int T = Round(std::min(S->Index, G->Index) * TightShare);
            if (T >= 1 && K > T) {
                // A number is drawn only when the first neighbour qualifies. A seed without
                // partners stays in group 0, and the numbers run from 1 to Count without gaps.
                if (S->PlacerGroup == 0)
                    S->PlacerGroup = static_cast<std::int16_t>(++Count);
                G->PlacerGroup = S->PlacerGroup;
            }
        }
    }
    Run.Groups.assign(Count + 1, {});
    TComponentList Keep;
    // Members are pushed to the front, so a group starts with the member that came last in Main,
    // which need not be the seed.
    for (TComponent* C : Run.Main())
        if (C->PlacerGroup > 0 && C->PlacerGroup <= Count)
            Run.Groups[C->PlacerGroup].push_front(C);
        else
            Keep.push_back(C);
    Run.Main().swap(Keep);
}

// Each small part goes to the first big component that qualifies and leaves Small at once, so it
// hangs on one owner at most. Main is served before the groups.
void HangLocalSmalls(TLocalPlacement& Run)
{
    const auto Hang = [&](TComponent* X) {
        Run.Hung[X].clear();
        TComponentList Keep;
        for (TComponent* Y : Run.Small) {
            // Counts pairs of pads, one from X and one from Y, on the same local net; two pads of
            // X that meet one pad of Y give two pairs.
            int Pairs = 0;
            ForEachPad(X, [&](const TPad* P) {
                if (!Run.Search.IsLocalSignalNet(P->Net))
                    return;
                for (TNode* N = P->Net->NodeList; N; N = static_cast<TNode*>(N->Next))
                    Pairs += N->Component == Y ? 1 : 0;
            });
            // Twice the pairs must reach the part's local pad count: with three pads, one pair
            // fails (2 < 3) and two pass (4 >= 3). Pairs > 0 keeps out parts with no local pads,
            // for which 0 >= 0 would hold.
            if (Pairs > 0 && 2 * Pairs >= Y->Index)
                Run.Hung[X].push_front(Y);
            else
                Keep.push_back(Y);
        }
        Run.Small.swap(Keep);
    };
    for (TComponent* X : Run.Main())
        Hang(X);
    for (std::size_t G = 1; G < Run.Groups.size(); ++G)
        for (TComponent* X : Run.Groups[G])
            Hang(X);
}

void EraseAllConnections()
{
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            CallRedrawHook(&TRedrawHooks::HideConnection, C);
}

void MoveRecorded(TComponent* C, std::int64_t X, std::int64_t Y)
{
    MoveComponentRecorded(C, Saturate(X), Saturate(Y));
}

// Puts X with its centre near ClusterCentreX and its lower edge near zero, then fits the hung
// parts around it one at a time, each avoiding those before it. X's box must be current before the
// capacitor, the window and the occupied list are derived from it.
void BuildCluster(TLocalPlacement& Run, TComponent* X)
{
    TSpotSearch& S = Run.Search;
    S.Occupied.clear();
    TComponentList& Smalls = Run.Hung[X];
    // Up to four hung parts stand in portrait; from five on they lie in landscape.
    for (TComponent* M : Smalls)
        TurnToOrientation(M, false, Smalls.size() <= 4 ? 2 : 1);
    TCoord CX = 0, CY = 0;
    ComponentCentre(X, CX, CY);
    MoveRecorded(X, SnapUpToPlacementGrid(Saturate(ClusterCentreX - (std::int64_t(CX) - X->RefX))),
        SnapUpToPlacementGrid(Saturate(std::int64_t(X->RefY) - X->Y1)));
    MakeClearanceBox(X);
    if (TComponent* Cap = Run.CapOf(X)) {
        PlaceCapAbove(Run, X);
        // Stretching the top edge over the capacitor makes the window and the occupied rectangle
        // below include its height.
        X->Y2 = std::max(X->Y2, Cap->Y2);
    }
    S.Window.Y1 = X->Y1, S.Window.Y2 = X->Y2;
    S.AddOccupied(X->X1, X->Y1, X->X2, X->Y2);
    TComponentList Failed;
    for (TComponent* M : Smalls) {
        TCoord TX = NoTarget, TY = NoTarget;
        S.PadAverageTarget(X, M, TX, TY);
        // The averaged height only chooses a side: above half of the window's top edge the target
        // becomes the top edge, otherwise, or without a target, the bottom. With a top at 1000,
        // 600 gives 1000 and 400 gives the bottom edge.
        TY = TY != NoTarget && Round(S.Window.Y2 / 2.0) < TY ? S.Window.Y2 : S.Window.Y1;
        // Top is where M's upper edge would lie if M stood on the window's bottom, after snapping.
        // A part taller than the window raises it, and the raised window stays for the parts that
        // follow.
        const std::int64_t Top = std::int64_t(SnapUpToPlacementGrid(S.Window.Y1))
            + SnapUpToPlacementGrid(Saturate(std::int64_t(M->RefY) - M->Y1)) + (std::int64_t(M->Y2) - M->RefY);
        if (Top > S.Window.Y2)
            S.Window.Y2 = Saturate(Top);
        // This replaces TY as well, so a part without a target aims at the centre of X rather than
        // at an edge.
        if (TX == NoTarget)
            ComponentCentre(X, TX, TY);
        TCoord SX = M->RefX, SY = M->RefY;
        if (S.FindSpotBesideBig(SX, SY, TX, TY, BoxOffsetsOf(M))) {
            MoveRecorded(M, SX, SY);
            // The box has to be remade after the move and before AddOccupied, or the list would
            // hold the part's old place.
            MakeClearanceBox(M);
            S.AddOccupied(M->X1, M->Y1, M->X2, M->Y2);
            SetPlaced(M, true);
        } else {
            SetFailed(M, true);
            Failed.push_back(M);
        }
    }
    // Parts that found no spot are taken off only now, because erasing inside the loop above would
    // invalidate its iteration. They go to Main to be placed on their own.
    for (TComponent* M : Failed) {
        Smalls.erase(std::find(Smalls.begin(), Smalls.end(), M));
        Run.Main().push_front(M);
    }
}

void LayOutClusters(TLocalPlacement& Run)
{
    // A copy is walked because BuildCluster can push failed parts onto Main, which would
    // invalidate iterators into it.
    const TComponentList Heads = Run.Main();
    for (TComponent* X : Heads)
        if (Run.HasHung(X)) {
            BuildCluster(Run, X);
            // Every cluster is built at the same place and lifted by the same amount. Clusters may
            // therefore lie over one another here; only the positions within each one matter.
            MoveClusterBy(Run, X, 0, ClusterLift);
        }
}

// Lines the members up from left to right, then shifts the whole group so that its first member's
// reference point lands on the staging point. The group must not be empty.
void LayOutGroupRow(TLocalPlacement& Run, const TComponentList& Group)
{
    std::int64_t X = GroupRowStart, RowY = GroupRowStart;
    const std::int64_t Width = std::int64_t(Run.Area.X2) - Run.Area.X1;
    for (TComponent* M : Group) {
        std::int64_t RefX = SnapUpToPlacementGrid(Saturate(X + M->RefX - M->X1));
        // Wraps when the right edge would pass the outline's width: with a start of 1000 and a
        // width of 4000, an edge at 5200 wraps. A member wider than the outline still goes at the
        // row's start.
        if (RefX + (std::int64_t(M->X2) - M->RefX) - GroupRowStart > Width) {
            RefX = SnapUpToPlacementGrid(Saturate(GroupRowStart + std::int64_t(M->RefX) - M->X1));
            RowY += std::int64_t(M->RefY) - M->Y1;
        }
        const std::int64_t RefY = SnapUpToPlacementGrid(Saturate(RowY));
        X = RefX + (std::int64_t(M->X2) - M->RefX);
        MoveClusterBy(Run, M, RefX - M->RefX, RefY - M->RefY);
        // The capacitor is set after the move because its place is derived from the owner's box.
        if (Run.CapOf(M) && !Run.HasHung(M))
            PlaceCapAbove(Run, M);
    }
    TComponent* First = Group.front();
    MoveGroupBy(Run, Group, std::int64_t(StagingX) - First->RefX, std::int64_t(StagingY) - First->RefY);
}

bool PrepareLocalPlacement(TLocalPlacement& Run)
{
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    // This check comes before the undo group is opened, so a board without an outline leaves no
    // open group behind.
    if (!GetKeepOutExtents(X1, Y1, X2, Y2)) {
        ShowNoKeepoutOutline();
        return false;
    }
    Run.Area = { X1, Y1, X2, Y2 };
    Run.UseGrouping = GetPlacementSetup()->UseGrouping != 0;
    BeginUndoGroup("Local Placement");
    return true;
}

void LocalPlacementFirstPhases(TLocalPlacement& Run)
{
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        MakeClearanceBox(C);
        SetPlaced(C, false), SetFailed(C, false);
        C->PlacerHungList = nullptr, C->PlacerHost = nullptr, C->PlacerGroup = 0;
        Run.All.push_back(C);
        Run.Main().push_back(C);
    }
    // From here a walk of the board's list finds no components, though net nodes still lead to
    // them. All keeps the full set in its original order.
    SetBoardComponentList(nullptr);
    ShowPhase("Finding Power Nets :");
    const TPlacementSetup& S = *GetPlacementSetup();
    // The power nets must be known before capacitors are recognised by them.
    Run.Search.PowerNet1 = NetNamed(S.BypassNet1);
    Run.Search.PowerNet2 = NetNamed(S.BypassNet2);
    for (TComponent* C : Run.All)
        C->Index = static_cast<std::int16_t>(std::min(LocalSignalPads(Run, C), 32'767));
    ShowPhase("Finding Pre-placed Components :");
    SortOutFixedAndFailed(Run);
    for (TComponent* C : Run.Preplaced())
        Erase(C);
    // Locked parts have already left Main, while capacitors and small parts are still in it, so
    // Total is the number of components to place.
    Run.Total = static_cast<int>(Run.Main().size());
    Run.Placed = 0;
    MoveMatching(Run.Main(), Run.Caps, [&](TComponent* C) { return IsLocalBypassCap(Run, C); });
    for (TComponent* C : Run.Caps) {
        Erase(C);
        TurnToOrientation(C, false, 1);
    }
    ShowPhase("Finding Bypass Caps :");
    if (Run.UseGrouping) {
        MoveMatching(Run.Main(), Run.Small, [](TComponent* C) { return !IsBigComponent(C); });
        for (TComponent* C : Run.Small)
            Erase(C);
    }
    // Every big component qualifies for a capacitor while any are left.
    for (TComponent* C : Run.Main()) {
        if (Run.Caps.empty())
            break;
        // Without grouping Main still holds small components, hence the test. Capacitors are dealt
        // out before the groups are formed, while future group members are still in Main to
        // receive one.
        if (IsBigComponent(C)) {
            Run.Cap[C] = Run.Caps.front();
            Run.Caps.pop_front();
        }
    }
    while (!Run.Caps.empty()) {
        Run.Small.push_front(Run.Caps.front());
        Run.Caps.pop_front();
    }
    if (Run.UseGrouping) {
        ShowPhase("Finding Tight Connective Groups :");
        FindLocalTightGroups(Run);
        ShowPhase("Add Small Comps To Big Comps :");
        for (std::size_t G = 1; G < Run.Groups.size(); ++G)
            for (TComponent* C : Run.Groups[G])
                Erase(C);
        HangLocalSmalls(Run);
        ShowPhase("Relative Placing Smalls :");
        for (TComponent* C : Run.Main())
            Erase(C);
        EraseAllConnections();
        for (TComponent* C : Run.Main())
            TurnToOrientation(C, false, 2);
        for (std::size_t G = 1; G < Run.Groups.size(); ++G)
            for (TComponent* C : Run.Groups[G])
                TurnToOrientation(C, false, 2);
        for (TComponent* C : Run.Small)
            TurnToOrientation(C, false, 2);
        ShowPhase("Placing Tight Connective Group :");
        LayOutClusters(Run);
        for (std::size_t G = 1; G < Run.Groups.size(); ++G)
            if (!Run.Groups[G].empty())
                LayOutGroupRow(Run, Run.Groups[G]);
    } else {
        // With only the unused element 0, the loops that start at group 1 have nothing to do.
        Run.Groups.assign(1, {});
        for (TComponent* C : Run.Main())
            Erase(C);
        EraseAllConnections();
    }
}

} // namespace

TComponent* TLocalPlacement::CapOf(TComponent* C) const
{
    // A lookup with find leaves the map unchanged, where indexing would add an empty entry for
    // each component asked about.
    const auto It = Cap.find(C);
    return It == Cap.end() ? nullptr : It->second;
}

bool TLocalPlacement::HasHung(TComponent* C) const
{
    const auto It = Hung.find(C);
    // An entry alone proves nothing, since hanging creates one for every big component, so the
    // list must hold something too.
    return It != Hung.end() && !It->second.empty();
}

bool IsPlaced(const TComponent* C)
{
    return IsPrimitiveSelected(C);
}
bool IsFailed(const TComponent* C)
{
    return TestStatusBits(C, ps_Visited);
}
// Placed is kept in the selection bit, so a run overwrites whatever selection the components had.
void SetPlaced(TComponent* C, bool On)
{
    On ? SetStatusBits(C, ps_Selected) : ClearStatusBits(C, ps_Selected);
}
void SetFailed(TComponent* C, bool On)
{
    On ? SetStatusBits(C, ps_Visited) : ClearStatusBits(C, ps_Visited);
}

void TurnToOrientation(TComponent* C, bool Keep, int Orientation)
{
    if (!C || Keep)
        return;
    const std::int64_t W = std::int64_t(C->X2) - C->X1, H = std::int64_t(C->Y2) - C->Y1;
    if ((Orientation == 1 && W < H) || (Orientation == 2 && W > H)) {
        // True when the reference point lies right of the box's middle; a point exactly in the
        // middle takes the 270 degree turn. Square boxes never get here.
        const bool RightHeavy = std::int64_t(C->RefX) - C->X1 > std::int64_t(C->X2) - C->RefX;
        TurnComponentAboutReferenceRecorded(C, RightHeavy ? 90 : 270);
        MakeClearanceBox(C);
    }
}

// Keeping the shifted box instead of remaking it preserves any growth over a capacitor or hung
// parts. A zero shift returns early and records no move.
void MoveClusterBy(TLocalPlacement& Run, TComponent* C, std::int64_t DX, std::int64_t DY)
{
    if (DX == 0 && DY == 0)
        return;
    const auto Move = [&](TComponent* M) {
        // The clearance box moves with the component; only the primitives' transform recomputes it.
        const TCoord X1 = M->X1, Y1 = M->Y1, X2 = M->X2, Y2 = M->Y2;
        MoveRecorded(M, M->RefX + DX, M->RefY + DY);
        M->X1 = Saturate(X1 + DX), M->Y1 = Saturate(Y1 + DY), M->X2 = Saturate(X2 + DX), M->Y2 = Saturate(Y2 + DY);
    };
    if (TComponent* Cap = Run.CapOf(C))
        Move(Cap);
    if (Run.HasHung(C))
        for (TComponent* S : Run.Hung[C])
            Move(S);
    Move(C);
}

void MoveGroupBy(TLocalPlacement& Run, const TComponentList& Group, std::int64_t DX, std::int64_t DY)
{
    for (TComponent* M : Group)
        MoveClusterBy(Run, M, DX, DY);
}

// Only the stored box of C grows; nothing moves. Remaking C's clearance box afterwards would lose
// the growth.
void GrowClusterBox(TLocalPlacement& Run, TComponent* C)
{
    const auto Cover = [C](const TComponent* M) {
        C->X1 = std::min(C->X1, M->X1), C->Y1 = std::min(C->Y1, M->Y1);
        C->X2 = std::max(C->X2, M->X2), C->Y2 = std::max(C->Y2, M->Y2);
    };
    if (TComponent* Cap = Run.CapOf(C))
        Cover(Cap);
    if (Run.HasHung(C))
        for (TComponent* S : Run.Hung[C])
            Cover(S);
}

// The front member's box comes to stand for the whole group: members spanning 0 to 10 and 20 to 35
// give it 0 to 35.
void GrowGroupBox(TLocalPlacement& Run, const TComponentList& Group)
{
    if (Group.empty())
        return;
    TComponent* Head = Group.front();
    GrowClusterBox(Run, Head);
    for (TComponent* M : Group) {
        GrowClusterBox(Run, M);
        Head->X1 = std::min(Head->X1, M->X1), Head->Y1 = std::min(Head->Y1, M->Y1);
        Head->X2 = std::max(Head->X2, M->X2), Head->Y2 = std::max(Head->Y2, M->Y2);
    }
}

void PlaceCapAbove(TLocalPlacement& Run, TComponent* Owner)
{
    TComponent* Cap = Run.CapOf(Owner);
    if (!Cap)
        return;
    TCoord OX = 0, OY = 0, CX = 0, CY = 0;
    ComponentCentre(Owner, OX, OY);
    ComponentCentre(Cap, CX, CY);
    const TCoord X = SnapNearerToPlacementGrid(Saturate(std::int64_t(Cap->RefX) + OX - CX));
    // The capacitor's lower edge reaches half a clearance into the owner's box before snapping up:
    // with a top at 1000 and a clearance of 200 it starts at 900. The owner's box must not yet
    // include the capacitor, or each call would push it higher.
    const TCoord Y = SnapUpToPlacementGrid(Saturate(std::int64_t(Owner->Y2)
        - Round(GetPlacementSetup()->LargeComponentClearance / 2.0) + (std::int64_t(Cap->RefY) - Cap->Y1)));
    MoveComponentRecorded(Cap, X, Y);
    MakeClearanceBox(Cap);
}

void SortOutFixedAndFailed(TLocalPlacement& Run)
{
    const auto Sort = [&](TComponentList& List, bool FromFailed) {
        TComponentList Keep;
        for (TComponent* C : List)
            if (IsComponentLocked(C))
                Run.Preplaced().push_front(C);
            else if (!FromFailed && IsFailed(C))
                Run.Failed.push_front(C);
            else
                Keep.push_back(C);
        List.swap(Keep);
    };
    Sort(Run.Main(), false);
    for (std::size_t G = 1; G < Run.Groups.size(); ++G)
        Sort(Run.Groups[G], false);
    Sort(Run.Small, false);
    Sort(Run.Failed, true);
}

bool RunLocalPlacement()
{
    if (!CurrentBoard)
        return false;
    TLocalPlacement Run;
    if (!PrepareLocalPlacement(Run))
        return false;
    LocalPlacementFirstPhases(Run);
    PlaceAllClusters(Run);
    PlaceLeftovers(Run);
    if (Run.Placed < Run.Total)
        PlaceFailedOnTop(Run);
    // No path returns between the first phases and this call, because the board's component list
    // stays empty until the run gives its components back.
    FinishLocalPlacement(Run);
    return true;
}
