// The pre-router pass.
#include "autoroute/pre_router.h"

#include "autoroute/route_run.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "netlist/status_walks.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The pads one trace reached, as the nodes taken out of the net's list: Nodes.front() is the head.
struct TIsland {
    std::vector<TNode*> Nodes;
};

// Newest island last; freed at the start of each net.
std::vector<TIsland> IslandList;

constexpr std::int32_t NoPairYet = 1'999'980'000;

void UnlinkNetNode(TNet* Net, TNode* Node)
{
    if (Node->Prev)
        Node->Prev->Next = Node->Next;
    else if (Net->NodeList == Node)
        Net->NodeList = static_cast<TNode*>(Node->Next);
    if (Node->Next)
        Node->Next->Prev = Node->Prev;
    Node->Next = Node->Prev = nullptr;
}

void PushNetNode(TNet* Net, TNode* Node)
{
    Node->Prev = nullptr;
    Node->Next = Net->NodeList;
    if (Net->NodeList)
        Net->NodeList->Prev = Node;
    Net->NodeList = Node;
}

void HideLine(TConnection* C)
{
    if (!IsConnectionShown(C))
        return;
    if (!IsConnectionRouted(C))
        CallRedrawHook(&TRedrawHooks::HideConnection, C);
    ClearConnectionShown(C);
}

void ShowLine(TConnection* C)
{
    SetConnectionShown(C);
    CallRedrawHook(&TRedrawHooks::ShowConnection, C);
}

// Hands out the net's connections in list order. A net may hold fewer connections than its chains and
// links need; leaving a link out would split the net with no ratsnest between its parts, so the missing
// connections are made.
class TConnectionFeed {
public:
    explicit TConnectionFeed(TNet* Net)
        : Net(Net)
        , Next(Net->ConnectionList)
    {
    }
    TConnection* Take()
    {
        if (Next) {
            TConnection* C = Next;
            Next = static_cast<TConnection*>(Next->Next);
            return C;
        }
        TConnection* Made = NewConnection();
        if (!Made)
            return nullptr;
        // Appended, so the walk order of the connections already handed out stays as it was.
        TConnection* Last = Net->ConnectionList;
        while (Last && Last->Next)
            Last = static_cast<TConnection*>(Last->Next);
        if (Last) {
            Last->Next = Made;
            Made->Prev = Last;
        } else {
            Net->ConnectionList = Made;
        }
        MadeHere.push_back(Made);
        return Made;
    }
    // A recorded run records the new ends of a connection handed out, and a connection made here once
    // it has its ends: the replay files a connection by its first end's net.
    void SetEnds(TConnection* C, TNode* Node1, TNode* Node2)
    {
        const bool New = std::find(MadeHere.begin(), MadeHere.end(), C) != MadeHere.end();
        if (UndoRecording && !New) {
            RecordEndNodeChange(uo_Connection, C, Node1, C->Node1, true);
            RecordEndNodeChange(uo_Connection, C, Node2, C->Node2, false);
        }
        C->Node1 = Node1;
        C->Node2 = Node2;
        if (UndoRecording && New)
            RecordInsertion(uo_Connection, C);
    }

private:
    TNet* Net;
    TConnection* Next;
    std::vector<TConnection*> MadeHere;
};

// A recorded run keeps what it forgets for Undo.
template <class T>
void ForgetRouteConnection(TUndoObjectKind Kind, T* P)
{
    if (UndoRecording)
        RecordRouteConnectionChange(Kind, P, nullptr, P->RouteConnection);
    P->RouteConnection = nullptr;
}

void ForgetNetRouteConnections(TNet* Net)
{
    const auto Track = [Net](TTrack* T) {
        if (T->Net == Net && !T->Polygon)
            ForgetRouteConnection(uo_Track, T);
    };
    const auto Arc = [Net](TArc* A) {
        if (A->Net == Net && !A->Polygon)
            ForgetRouteConnection(uo_Arc, A);
    };
    const auto Via = [Net](TVia* V) {
        if (V->Net == Net)
            ForgetRouteConnection(uo_Via, V);
    };
    ForEachTrack(Track);
    ForEachComponentTrack(Track);
    ForEachArc(Arc);
    ForEachComponentArc(Arc);
    ForEachViaAnyLayer(Via);
    ForEachComponentVia(Via);
}

// Reuses the net's connections from its head as the routed chains of each island, newest island first;
// the connection after the last one taken becomes the first link.
void ChainIslandConnections(TNet* Net, TConnectionFeed& Feed)
{
    for (auto I = IslandList.rbegin(); I != IslandList.rend(); ++I) {
        for (std::size_t K = 0; K + 1 < I->Nodes.size(); ++K) {
            TConnection* C = Feed.Take();
            if (!C)
                return;
            HideLine(C);
            Feed.SetEnds(C, I->Nodes[K], I->Nodes[K + 1]);
            MarkConnectionRoutedWithUndo(C, static_cast<TRoutedBy>(rp_None));
        }
    }
    ForgetNetRouteConnections(Net);
}

std::int32_t NodeDistance(const TNode* A, const TNode* B)
{
    const TPad* PA = GetNodeRealPad(A);
    const TPad* PB = GetNodeRealPad(B);
    if (!PA || !PB)
        return NoPairYet;
    return HalfManhattanDistance(PA->X, PA->Y, PB->X, PB->Y);
}

void ReturnIsland(TNet* Net, const TIsland& Island)
{
    for (TNode* N : Island.Nodes)
        PushNetNode(Net, N);
}

void LinkIslands(TNet* Net, TConnectionFeed& Feed)
{
    auto I = IslandList.rbegin();
    ReturnIsland(Net, *I);
    for (++I; I != IslandList.rend(); ++I) {
        TNode* Near = nullptr;
        TNode* Far = nullptr;
        std::int32_t Best = NoPairYet;
        for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
            for (TNode* M : I->Nodes) {
                const std::int32_t D = NodeDistance(N, M);
                if (D < Best) {
                    Best = D;
                    Near = N;
                    Far = M;
                }
            }
        if (!Near && Net->NodeList && !I->Nodes.empty()) {
            Near = Net->NodeList;
            Far = I->Nodes.front();
        }
        if (Near) {
            if (TConnection* C = Feed.Take()) {
                Feed.SetEnds(C, Near, Far);
                MarkConnectionUnroutedWithUndo(C);
                ShowLine(C);
            }
        }
        ReturnIsland(Net, *I);
    }
}

void RelinkNetConnections(TNet* Net)
{
    if (IslandList.empty())
        return;
    if (IslandList.size() == 1 && !Net->NodeList) {
        ReturnIsland(Net, IslandList.front());
        return;
    }
    TConnectionFeed Feed(Net);
    ChainIslandConnections(Net, Feed);
    LinkIslands(Net, Feed);
}

// Both real ends reached by the trace just made, and not by an earlier one.
bool IsInNewIsland(const TPad* P)
{
    return P && IsPadSelected(P) && !IsPadVisited(P);
}

void TraceIsland(TNet* Net, TNode* Start)
{
    TRouteRunState& S = RouteRunState;
    IslandList.emplace_back();
    TIsland& Island = IslandList.back();
    TPad* StartPad = GetNodeRealPad(Start);
    SelectConnectedCopperFromPad(StartPad);
    // The start node must join its island even when the trace cannot reach its own pad, or the walk
    // would find it again for ever.
    SelectPad(StartPad);
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
        if (IsConnectionRouted(C) || !IsInNewIsland(GetConnectionRealPad1(C))
            || !IsInNewIsland(GetConnectionRealPad2(C)))
            continue;
        HideLine(C);
        MarkConnectionRoutedWithUndo(C, static_cast<TRoutedBy>(rp_PreRoute));
        ++S.RoutedConnectionCount;
        ++S.PassRoutedCount;
        UpdateRouteStatus();
    }
    TNode* N = Net->NodeList;
    while (N) {
        TNode* Following = static_cast<TNode*>(N->Next);
        TPad* P = GetNodeRealPad(N);
        if (IsInNewIsland(P)) {
            UnlinkNetNode(Net, N);
            Island.Nodes.insert(Island.Nodes.begin(), N);
            MarkPadVisited(P);
            CallRedrawHook(&TRedrawHooks::ShowPad, P);
        }
        N = Following;
    }
}

} // namespace

std::int32_t HalfManhattanDistance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return static_cast<std::int32_t>(std::llabs(std::int64_t(X2) - X1) / 2 + std::llabs(std::int64_t(Y2) - Y1) / 2);
}

void ClearCopperNets()
{
    TNet* Scope = RouteRunState.RouteScopeNet;
    // A recorded run keeps the nets for Undo; the trace records the nets it gives.
    const auto Clear = [Scope](TUndoObjectKind Kind, TPrimitive* P) {
        if (Scope && P->Net != Scope)
            return;
        if (UndoRecording)
            RecordNetChange(Kind, P, nullptr, P->Net);
        P->Net = nullptr;
    };
    const auto Track = [&](TTrack* T) { Clear(uo_Track, T); };
    const auto Arc = [&](TArc* A) { Clear(uo_Arc, A); };
    const auto Fill = [&](TFill* F) { Clear(uo_Fill, F); };
    const auto Via = [&](TVia* V) { Clear(uo_Via, V); };
    ForEachTrack(Track);
    ForEachComponentTrack(Track);
    ForEachArc(Arc);
    ForEachComponentArc(Arc);
    ForEachFill(Fill);
    ForEachComponentFill(Fill);
    ForEachViaAnyLayer(Via);
    ForEachComponentVia(Via);
}

void PreRouteNet(TNet* Net)
{
    TRouteRunState& S = RouteRunState;
    if (!Net || (S.RouteScopeNet && S.RouteScopeNet != Net))
        return;
    ZeroClearanceRules();
    // A recorded run keeps the ends for Undo, as the maze's rip-up does.
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        if (UndoRecording)
            RemoveVirtualConnectionEndsWithUndo(C);
        else
            RemoveVirtualConnectionEnds(C);
    for (TNode* N = Net->NodeList; N;) {
        TNode* Following = static_cast<TNode*>(N->Next);
        if (IsPadVirtual(N->Pad))
            UnlinkNetNode(Net, N);
        N = Following;
    }
    SetNetAssignMode();
    SetCurrentNet(Net);
    IslandList.clear();
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        MarkConnectionUnroutedWithUndo(C);

    TNode* N = Net->NodeList;
    while (N && !AbortRequested) {
        const TPad* P = GetNodeRealPad(N);
        if (!P || IsPadSelected(P)) {
            N = static_cast<TNode*>(N->Next);
            continue;
        }
        TraceIsland(Net, N);
        PumpRouterMessages();
        N = Net->NodeList;
    }

    RelinkNetConnections(Net);
    IslandList.clear();
    SetCurrentNet(nullptr);
    ClearNetAssignMode();
}

void PreRouterPass()
{
    TRouteRunState& S = RouteRunState;
    ReindexTracksAndVias();
    ClearSelectionFlags();
    ClearPadViaVisitedFlags();
    ClearCopperNets();
    S.PassRoutedCount = 0;
    S.RoutedConnectionCount = 0;
    ForEachNet(PreRouteNet);
    const auto Clean = [](TPad* P) {
        if (!IsPadSelected(P) && !IsPadVisited(P))
            return;
        CallRedrawHook(&TRedrawHooks::HidePad, P);
        ClearStatusBits(P, ps_Selected | ps_Visited);
        CallRedrawHook(&TRedrawHooks::ShowPad, P);
    };
    // The net walk stops on an abort; the pads' marks must still go.
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    ForEachPad(Clean);
    ForEachComponentPad(Clean);
    AbortRequested = Aborted;
    ClearSelectionFlags();
}
