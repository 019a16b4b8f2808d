// The cluster placer's second half: groups and clusters placed one by one at the free spot nearest to
// what they connect to, what does not fit retried in smaller pieces or put above the board, and every
// component given back to the board.
#include "placement/cluster_placer.h"

#include "placement/component_classes.h"
#include "placement/component_grid.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"
#include "netlist/net_topology.h"
#include "services/services.h"

#include <algorithm>
#include <set>

namespace {

void ShowCount(const TLocalPlacement& Run, const char* Title)
{
    SetStatusMessage(std::string(Title) + "   " + std::to_string(Run.Placed) + "/" + std::to_string(Run.Total));
    UpdateStatusLine();
}

// HasHung is asked before Hung is indexed, here and in the functions below, so components without
// hung parts are never looked up in it.
void DrawCluster(TLocalPlacement& Run, TComponent* C)
{
    if (TComponent* Cap = Run.CapOf(C))
        CallRedrawHook(&TRedrawHooks::DrawComponent, Cap);
    if (Run.HasHung(C))
        for (TComponent* S : Run.Hung[C])
            CallRedrawHook(&TRedrawHooks::DrawComponent, S);
    CallRedrawHook(&TRedrawHooks::DrawComponent, C);
}

// Placed and failed flags take a component out of the choice, and this is what lets the main loop
// in PlaceAllClusters run dry.
bool IsCandidate(const TComponent* C)
{
    return !IsComponentLocked(C) && !IsPlaced(C) && !IsFailed(C);
}

void Occupy(TLocalPlacement& Run, const TComponent* C)
{
    Run.Search.AddOccupied(C->X1, C->Y1, C->X2, C->Y2);
}

// Component and capacitor are entered as one joint rectangle, which also blocks the space between
// them, while hung parts get one each. A component with a capacitor and three hung parts adds five
// to Placed.
void RecordPlacedCluster(TLocalPlacement& Run, TComponent* C)
{
    if (TComponent* Cap = Run.CapOf(C)) {
        MakeClearanceBox(C);
        Run.Search.AddOccupied(
            std::min(C->X1, Cap->X1), std::min(C->Y1, Cap->Y1), std::max(C->X2, Cap->X2), std::max(C->Y2, Cap->Y2));
        ++Run.Placed;
    } else {
        Occupy(Run, C);
    }
    ++Run.Placed;
    if (Run.HasHung(C))
        for (TComponent* S : Run.Hung[C]) {
            Occupy(Run, S);
            ++Run.Placed;
        }
    ShowCount(Run, "Final Placement :");
}

// Every part of the cluster is flagged, because capacitor and hung parts may later stand in the
// main list on their own and must not be placed again.
void MarkClusterPlaced(TLocalPlacement& Run, TComponent* C)
{
    SetPlaced(C, true);
    if (TComponent* Cap = Run.CapOf(C))
        SetPlaced(Cap, true);
    if (Run.HasHung(C))
        for (TComponent* S : Run.Hung[C])
            SetPlaced(S, true);
}

// The whole cluster shares the flag, which PlaceFailedOnTop uses later to find what is left.
void MarkClusterFailed(TLocalPlacement& Run, TComponent* C)
{
    SetFailed(C, true);
    if (TComponent* Cap = Run.CapOf(C))
        SetFailed(Cap, true);
    if (Run.HasHung(C))
        for (TComponent* S : Run.Hung[C])
            SetFailed(S, true);
}

// The number of pairs of one of its first pads on a local net and a node of that net on a locked part.
int LockedLinks(const TLocalPlacement& Run, const TComponent* C)
{
    // Only pads on local signal nets use up the LockedLinkPadMax allowance. Two pads on nets with
    // three and one nodes on locked parts give 4; two pads on the same net count its nodes twice.
    int Links = 0, Pads = 0;
    for (const TPad* P = C->PadList; P && Pads < LockedLinkPadMax; P = static_cast<const TPad*>(P->Next)) {
        if (!Run.Search.IsLocalSignalNet(P->Net))
            continue;
        ++Pads;
        for (const TNode* N = P->Net->NodeList; N; N = static_cast<const TNode*>(N->Next))
            Links += N->Component && IsComponentLocked(N->Component) ? 1 : 0;
    }
    return Links;
}

// Three passes in falling priority: clusters with hung parts, then big components, then the rest.
// Within a pass the most links to locked parts win, and a tie keeps the one nearer the front of
// the main list. Null means no candidate is left.
TComponent* ChooseNextCluster(TLocalPlacement& Run)
{
    const auto Best = [&](auto&& Counts) {
        TComponent* Chosen = nullptr;
        // Starts below zero so that a candidate without links can still be chosen.
        int Key = -1;
        for (TComponent* C : Run.Main())
            if (IsCandidate(C) && Counts(C)) {
                const int K = LockedLinks(Run, C);
                if (K > Key)
                    Key = K, Chosen = C;
            }
        return Chosen;
    };
    if (TComponent* C = Best([&](TComponent* C) { return Run.HasHung(C); }))
        return C;
    if (TComponent* C = Best([](TComponent* C) { return IsBigComponent(C); }))
        return C;
    return Best([](TComponent*) { return true; });
}

void ToFrontOfMain(TLocalPlacement& Run, TComponent* C)
{
    Run.Main().push_front(C);
}

// Moves the cluster (or the whole group) so that E's reference point lands on the spot.
void PlaceAtSpot(TLocalPlacement& Run, TComponent* E, const TComponentList* Group, TCoord X, TCoord Y)
{
    // One offset, taken from E, serves the whole group, so its members keep their places relative
    // to each other.
    const std::int64_t DX = std::int64_t(X) - E->RefX, DY = std::int64_t(Y) - E->RefY;
    if (Group) {
        MoveGroupBy(Run, *Group, DX, DY);
        for (TComponent* M : *Group) {
            DrawCluster(Run, M);
            GrowClusterBox(Run, M);
        }
        GrowGroupBox(Run, *Group);
        for (TComponent* M : *Group) {
            RecordPlacedCluster(Run, M);
            MarkClusterPlaced(Run, M);
        }
    } else {
        MoveClusterBy(Run, E, DX, DY);
        DrawCluster(Run, E);
        GrowClusterBox(Run, E);
        RecordPlacedCluster(Run, E);
        MarkClusterPlaced(Run, E);
    }
}

// X and Y go in as the present reference point and come out as the found one. The search uses the
// box offsets of E, so its cluster or group box must be up to date before the call.
bool FindSpotFor(TLocalPlacement& Run, TComponent* E, TCoord& X, TCoord& Y, bool SkipPreplaced)
{
    TCoord TX = NoTarget, TY = NoTarget;
    Run.Search.ConnectionTarget(E, TX, TY);
    // Without a target on both axes the search aims at the board origin.
    if (TX == NoTarget || TY == NoTarget)
        TX = TY = 0;
    X = E->RefX, Y = E->RefY;
    return Run.Search.FindFreeSpot(X, Y, TX, TY, BoxOffsetsOf(E), SkipPreplaced);
}

// Dissolves each cluster into the main list. Hung is cleared before the box is grown again, so the
// box no longer covers the released parts. Placed and failed flags are kept for the passes that
// follow.
void ReleaseToMain(TLocalPlacement& Run, TComponentList& From)
{
    for (TComponent* C : From) {
        if (Run.HasHung(C)) {
            for (TComponent* S : Run.Hung[C])
                ToFrontOfMain(Run, S);
            Run.Hung[C].clear();
        }
        GrowClusterBox(Run, C);
        ToFrontOfMain(Run, C);
    }
    From.clear();
}

} // namespace

void PlaceAllClusters(TLocalPlacement& Run)
{
    TSpotSearch& S = Run.Search;
    for (TComponent* C : Run.Preplaced())
        CallRedrawHook(&TRedrawHooks::DrawComponent, C);
    ShowCount(Run, "Final Placement :");
    S.Window = Run.Area;
    S.Occupied.clear();
    const TPlacementRect& A = Run.Area;
    // Zero-size rectangles at the corners, so the occupied list has entries even without fills or
    // preplaced components.
    for (const auto& [X, Y] : { std::pair { A.X1, A.Y1 }, { A.X2, A.Y1 }, { A.X1, A.Y2 }, { A.X2, A.Y2 } })
        S.AddOccupied(X, Y, X, Y);
    for (TLayer L : { TopLayer, KeepOutLayer, MultiLayer })
        for (TFill* F = GetBoardFillList(L); F; F = static_cast<TFill*>(F->Next))
            S.AddOccupied(F->X1, F->Y1, F->X2, F->Y2);
    for (TComponent* C : Run.Preplaced())
        Occupy(Run, C);
    // Flags left from an earlier pass would hide the component from IsCandidate. The capacitor is
    // put in place before the box is grown, so that the box covers it.
    const auto Prepare = [&](TComponent* C) {
        SetPlaced(C, false), SetFailed(C, false);
        if (Run.CapOf(C) && !Run.HasHung(C))
            PlaceCapAbove(Run, C);
        GrowClusterBox(Run, C);
    };
    for (TComponent* C : Run.Main())
        Prepare(C);
    // Real groups start at index 1; a NextGroup of 0 below means that no group is left.
    for (std::size_t G = 1; G < Run.Groups.size(); ++G) {
        for (TComponent* C : Run.Groups[G])
            Prepare(C);
        GrowGroupBox(Run, Run.Groups[G]);
    }
    while (!Run.Small.empty()) {
        TComponent* C = Run.Small.front();
        Run.Small.pop_front();
        MakeClearanceBox(C);
        ToFrontOfMain(Run, C);
    }
    // Groups go from the last formed to the first; a group that fails loses its last member and is
    // tried again.
    std::size_t NextGroup = Run.Groups.size() - 1;
    // Each turn places something, breaks off a piece or marks a failure, so the loop ends. A group
    // of three that never fits is tried with three, two and one members, its members joining the
    // main list one by one. A lone cluster first gives up its hung parts, then its capacitor, and
    // fails only when bare.
    for (;;) {
        while (NextGroup > 0 && Run.Groups[NextGroup].empty())
            --NextGroup;
        TComponentList* Group = NextGroup > 0 ? &Run.Groups[NextGroup] : nullptr;
        TComponent* E = Group ? Group->front() : ChooseNextCluster(Run);
        if (!E)
            break;
        TCoord X = 0, Y = 0;
        if (FindSpotFor(Run, E, X, Y, false)) {
            PlaceAtSpot(Run, E, Group, X, Y);
            if (Group)
                --NextGroup;
        } else if (Group) {
            TComponent* Last = Group->back();
            Group->pop_back();
            ToFrontOfMain(Run, Last);
            // The boxes were grown for the larger group; they are made afresh before growing, or
            // the space of the lost member would still be asked for.
            for (TComponent* M : *Group)
                MakeClearanceBox(M);
            GrowGroupBox(Run, *Group);
        } else if (Run.HasHung(E)) {
            for (TComponent* M : Run.Hung[E]) {
                MakeClearanceBox(M);
                // Clears the placed flag so that each hung part can be chosen as a component of
                // its own.
                SetPlaced(M, false);
                ToFrontOfMain(Run, M);
            }
            Run.Hung[E].clear();
            MakeClearanceBox(E);
            GrowClusterBox(Run, E);
        } else if (TComponent* Cap = Run.CapOf(E)) {
            // Once the entry is gone CapOf finds nothing, so the next failure of E reaches the
            // last branch.
            Run.Cap.erase(E);
            ToFrontOfMain(Run, Cap);
            MakeClearanceBox(E);
        } else {
            MarkClusterFailed(Run, E);
        }
        SortOutFixedAndFailed(Run);
    }
    // The later passes walk only the main list, so failed and preplaced components must be back in
    // it first.
    ReleaseToMain(Run, Run.Failed);
    ReleaseToMain(Run, Run.Preplaced());
}

void PlaceLeftovers(TLocalPlacement& Run)
{
    const TComponentList Main = Run.Main();
    for (TComponent* C : Main) {
        if (!IsCandidate(C))
            continue;
        // Turned before the search, since the box offsets depend on the orientation. If no spot is
        // found the component gets orientation 2 and is not marked as failed.
        TurnToOrientation(C, false, 1);
        TCoord X = 0, Y = 0;
        if (FindSpotFor(Run, C, X, Y, true))
            PlaceAtSpot(Run, C, nullptr, X, Y);
        else
            TurnToOrientation(C, false, 2);
    }
}

void PlaceFailedOnTop(TLocalPlacement& Run)
{
    SetStatusMessage("Putting Un-placed Comps On Top :");
    UpdateStatusLine();
    TSpotSearch& S = Run.Search;
    // The window is the strip above the area, from its top edge to FailedStripTop. The search aims
    // at the area's upper left corner, so the parts gather from there.
    S.Window = { Run.Area.X1, Run.Area.Y2, Run.Area.X2, FailedStripTop };
    S.Occupied.clear();
    S.AddOccupied(Run.Area.X1, Run.Area.Y2, Run.Area.X1, Run.Area.Y2);
    const TComponentList Main = Run.Main();
    for (TComponent* C : Main) {
        if (IsComponentLocked(C) || !IsFailed(C))
            continue;
        TCoord X = C->RefX, Y = C->RefY;
        if (S.FindFreeSpot(X, Y, Run.Area.X1, Run.Area.Y2, BoxOffsetsOf(C), false)) {
            MoveClusterBy(Run, C, std::int64_t(X) - C->RefX, std::int64_t(Y) - C->RefY);
            DrawCluster(Run, C);
            // Entered at once so that the next failed part does not land on this one. A part
            // without a spot stays where it is.
            Occupy(Run, C);
        }
    }
}

void FinishLocalPlacement(TLocalPlacement& Run)
{
    // The board's list in the order of the lists, each cluster as capacitor, smalls, component; every
    // component of the run comes back exactly once, whichever list last held it.
    std::vector<TComponent*> Order;
    std::set<TComponent*> Seen;
    // The first appearance fixes a component's place in the order; later ones are ignored, as is
    // null.
    const auto Emit = [&](TComponent* C) {
        if (C && Seen.insert(C).second)
            Order.push_back(C);
    };
    const auto EmitCluster = [&](TComponent* C) {
        Emit(Run.CapOf(C));
        if (Run.HasHung(C))
            for (TComponent* S : Run.Hung[C])
                Emit(S);
        Emit(C);
    };
    const auto EmitList = [&](const TComponentList& L) {
        for (TComponent* C : L)
            EmitCluster(C);
    };
    EmitList(Run.Main());
    for (std::size_t G = 1; G < Run.Groups.size(); ++G)
        EmitList(Run.Groups[G]);
    EmitList(Run.Small);
    EmitList(Run.Failed);
    EmitList(Run.Preplaced());
    // Catches components that no list holds any more.
    for (TComponent* C : Run.All)
        Emit(C);
    // Numbers from 1 to the last group index are taken, so clusters with hung parts outside a
    // group continue from the list's size: with four entries the first gets 4.
    std::int16_t NextGroup = static_cast<std::int16_t>(Run.Groups.size());
    for (TComponent* C : Run.Main())
        if (C->PlacerGroup == 0 && Run.HasHung(C)) {
            C->PlacerGroup = NextGroup;
            for (TComponent* S : Run.Hung[C])
                S->PlacerGroup = NextGroup;
            ++NextGroup;
        }
    // The board's list is rebuilt from Order alone, so a component missing from every list of the
    // run would drop off the board. The backward walk relies on InsertComponent adding at the
    // head.
    SetBoardComponentList(nullptr);
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        TComponent* C = *It;
        // The old links still point into the former list and must be cleared before insertion.
        C->Next = C->Prev = nullptr;
        C->PlacerHungList = nullptr, C->PlacerHost = nullptr;
        SetPlaced(C, false), SetFailed(C, false);
        // Boxes were widened for clearance and clusters during the search; the component's real
        // extents are restored here.
        UpdateComponentExtents(C);
        InsertComponent(C);
    }
    ClearStatusMessage();
    UpdateStatusLine();
    // Connections are rebuilt only after all components have their final positions and are back in
    // the list.
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        RebuildAndRedrawNetConnections(N);
    if (!IsUndoGroupEmpty(GetBoardUndoList()))
        MarkBoardModified();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}
