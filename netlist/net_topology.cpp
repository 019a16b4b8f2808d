// Rebuilding a net's connections from its topology.
#include "netlist/net_topology.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/undo_journal.h"
#include "services/services.h"

#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace {

// Stands for "no usable distance": NodeDistance returns it when either node has no pad. The
// searches start from this value and accept only something strictly smaller, so a node without a
// pad never wins and the search keeps its initial choice.
constexpr std::int64_t FarAway = 1'999'980'000;

// Records that no open undo group took over; freed when the rebuild ends.
std::vector<TConnection*> UnownedConnections;
std::vector<TNode*> UnownedNodes;
std::vector<TPad*> UnownedPads;
// Inside RebuildNetConnections, which frees them once at its end.
bool Rebuilding = false;

TNode* NextNode(const TNode* N)
{
    return static_cast<TNode*>(N->Next);
}

std::vector<TNode*> NodesOf(const TNet* Net)
{
    std::vector<TNode*> Nodes;
    for (TNode* N = Net->NodeList; N; N = NextNode(N))
        Nodes.push_back(N);
    return Nodes;
}

// Relinks the net's node list in the given order, Prev links included.
void SetNodeOrder(TNet* Net, const std::vector<TNode*>& Nodes)
{
    TNode* Prev = nullptr;
    Net->NodeList = nullptr;
    for (TNode* N : Nodes) {
        N->Prev = Prev;
        N->Next = nullptr;
        if (Prev)
            Prev->Next = N;
        else
            Net->NodeList = N;
        Prev = N;
    }
}

// Compares addresses without following Node, so it can check whether a net's SourceNode or
// TerminalNode is still in the list before that pointer is used.
bool IsNodeOf(const TNet* Net, const TNode* Node)
{
    for (const TNode* N = Net->NodeList; N; N = NextNode(N))
        if (N == Node)
            return true;
    return false;
}

// Bookkeeping moves of the node list; they change no pin's net, so they write no ECO records.
void TakeNodeOut(TNet* Net, TNode* Node)
{
    std::vector<TNode*> Nodes = NodesOf(Net);
    std::erase(Nodes, Node);
    SetNodeOrder(Net, Nodes);
    Node->Next = Node->Prev = nullptr;
}

// Works whether or not Node is in the list at the moment: the erase prevents a second entry when
// it is, and does nothing when BuildDaisyChain puts back a node it took out.
void PutNodeFirst(TNet* Net, TNode* Node)
{
    std::vector<TNode*> Nodes = NodesOf(Net);
    std::erase(Nodes, Node);
    Nodes.insert(Nodes.begin(), Node);
    SetNodeOrder(Net, Nodes);
}

// Head is the list a builder is still assembling, not the net's own, so the net gets its
// connections only once the builder assigns the finished list. Both end nodes are set before the
// insertion is recorded.
TConnection* NewNetConnection(TConnection*& Head, TNode* From, TNode* To)
{
    TConnection* C = AddConnectionToList(Head);
    if (!C)
        return nullptr;
    C->Flags = 0;
    C->Node1 = From;
    C->Node2 = To;
    RecordInsertion(uo_Connection, C);
    return C;
}

// Unbiased is plain |DX| + |DY|, used to order the nodes; biased is the weighted measure the tree
// uses. Coordinates are widened before subtracting so that the difference cannot overflow.
std::int64_t NodeDistance(const TNode* A, const TNode* B, TNetTopology Topology, bool Biased)
{
    if (!A->Pad || !B->Pad)
        return FarAway;
    if (Biased)
        return BiasedDistance(Topology, A->Pad->X, A->Pad->Y, B->Pad->X, B->Pad->Y);
    return std::llabs(static_cast<std::int64_t>(B->Pad->X) - A->Pad->X)
        + std::llabs(static_cast<std::int64_t>(B->Pad->Y) - A->Pad->Y);
}

// Answers whether any node went.
bool RemoveVirtualNodes(TNet* Net)
{
    bool Removed = false;
    for (TNode* N = Net->NodeList; N;) {
        // Read before the node goes, because TakeNodeOut clears N->Next.
        TNode* Next = NextNode(N);
        if (IsPadVirtual(N->Pad)) {
            TPad* Virtual = N->Pad;
            // The node only stood in for a pin that stays in the net: no ECO record.
            TakeNodeOut(Net, N);
            // A node the journal does not take is only queued here, not freed: until
            // DiscardNetConnections runs, the net's old connections may still point at it.
            if (!RecordDeletion(uo_Node, N))
                UnownedNodes.push_back(N);
            // Its virtual pad would be left on the board with nothing to stand for.
            UnlinkPad(Virtual);
            if (!RecordDeletion(uo_Pad, Virtual))
                UnownedPads.push_back(Virtual);
            Removed = true;
        }
        N = Next;
    }
    return Removed;
}

void FreeUnowned()
{
    if (!UnownedConnections.empty()) {
        // Copper of a partly routed connection still names it; with no undo group to keep the record,
        // the copper lets go of it before it is freed.
        std::unordered_set<const TConnection*> Gone(UnownedConnections.begin(), UnownedConnections.end());
        auto LetGo = [&](auto* P) {
            if (P->RouteConnection && Gone.count(P->RouteConnection))
                P->RouteConnection = nullptr;
        };
        // A pending abort must not cut the walks short and leave copper naming freed records.
        const bool SavedAbort = AbortRequested;
        AbortRequested = false;
        ForEachTrack(LetGo);
        ForEachArc(LetGo);
        ForEachVia(LetGo);
        ForEachComponentTrack(LetGo);
        ForEachComponentArc(LetGo);
        ForEachComponentVia(LetGo);
        // The saved value is put back so that a pending abort still reaches the code that asked
        // for it.
        AbortRequested = SavedAbort;
    }
    for (TConnection* C : UnownedConnections)
        FreeConnection(C);
    for (TNode* N : UnownedNodes)
        FreeNode(N);
    for (TPad* P : UnownedPads)
        FreePad(P);
    // Emptied after freeing, or the next rebuild would free the same records again.
    UnownedConnections.clear();
    UnownedNodes.clear();
    UnownedPads.clear();
}

void ShowNetConnectionsNow(TNet* Net)
{
    SetNetConnectionsShown(Net);
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        CallRedrawHook(&TRedrawHooks::ShowConnection, C);
}

} // namespace

// The multiplication comes before the division because 3 / 4 alone is 0 in integers. With DX = 100
// and DY = 40, X bias gives 30 + 25 = 55, Y bias 10 + 75 = 85, and other topologies 10 + 25 = 35.
// Each term is rounded down separately.
std::int64_t BiasedDistance(TNetTopology Topology, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    const std::int64_t DX = std::llabs(static_cast<std::int64_t>(X2) - X1);
    const std::int64_t DY = std::llabs(static_cast<std::int64_t>(Y2) - Y1);
    switch (Topology) {
    case nt_XBias:
        return DY * 3 / 4 + DX / 4;
    case nt_YBias:
        return DY / 4 + DX * 3 / 4;
    default:
        return DY / 4 + DX / 4;
    }
}

void LetCopperGoOfConnections(const std::unordered_set<const TConnection*>& Gone)
{
    if (Gone.empty())
        return;
    // Builds one callback per object kind: the journal needs the kind beside the pointer, and the
    // same callback serves free copper and component copper.
    auto LetGo = [&](TUndoObjectKind Kind) {
        return [&Gone, Kind](auto* P) {
            if (P->RouteConnection && Gone.count(P->RouteConnection)) {
                // Recorded while the object still names its connection, since that old value is
                // what goes into the record.
                RecordRouteConnectionChange(Kind, P, nullptr, P->RouteConnection);
                P->RouteConnection = nullptr;
            }
        };
    };
    const bool SavedAbort = AbortRequested;
    AbortRequested = false;
    ForEachTrack(LetGo(uo_Track));
    ForEachArc(LetGo(uo_Arc));
    ForEachVia(LetGo(uo_Via));
    ForEachComponentTrack(LetGo(uo_Track));
    ForEachComponentArc(LetGo(uo_Arc));
    ForEachComponentVia(LetGo(uo_Via));
    AbortRequested = SavedAbort;
}

// Splits the old connections by owner. Those the journal accepts stay alive and their copper is
// released with undo records; the rest are queued for FreeUnowned, which releases their copper
// without records. During a rebuild the freeing waits for the end; a direct call frees at once.
void DiscardNetConnections(TNet* Net)
{
    if (!Net)
        return;
    std::unordered_set<const TConnection*> Kept;
    for (TConnection* C = Net->ConnectionList; C;) {
        TConnection* Next = static_cast<TConnection*>(C->Next);
        if (RecordDeletion(uo_Connection, C))
            Kept.insert(C);
        else
            UnownedConnections.push_back(C);
        C = Next;
    }
    Net->ConnectionList = nullptr;
    // The journal keeps these connections, but they are off the board: copper of a partly routed one lets
    // go of it, or a save would write the number of a connection that is not there.
    LetCopperGoOfConnections(Kept);
    if (!Rebuilding)
        FreeUnowned();
}

// The nodes keep their places in the list and their identity; only pad and component change hands.
// Anything that points at a node, such as a connection or the net's SourceNode, therefore refers
// to the other pin afterwards.
void SwapNodeContents(TNode* A, TNode* B)
{
    if (!A || !B || A == B)
        return;
    TPad* PadA = A->Pad;
    TComponent* CompA = A->Component;
    RecordNodePadChange(uo_Node, A, B->Pad, PadA);
    RecordNodeComponentChange(uo_Node, A, B->Component, CompA);
    A->Pad = B->Pad;
    A->Component = B->Component;
    // A already holds B's former pad by now, so B's new values come from the saved PadA and CompA.
    RecordNodePadChange(uo_Node, B, PadA, B->Pad);
    RecordNodeComponentChange(uo_Node, B, CompA, B->Component);
    B->Pad = PadA;
    B->Component = CompA;
}

// Greedy ordering: from each node in turn, the nearest of the later nodes is brought into the next
// place by swapping contents. Pads at X = 0, 50, 10, 30 on one line become 0, 10, 50, 30 after the
// first step and 0, 10, 30, 50 after the second. Distances are unbiased here, whatever the
// topology.
void OrderNodesNearestNeighbour(TNet* Net)
{
    if (!Net || !Net->NodeList)
        return;
    // Stop is the end node of a start-end chain: it is neither a candidate nor a swap target, so
    // it keeps its pin. Without a usable TerminalNode the last node in the list takes this part.
    // For other topologies it stays null and ordering runs to the end of the list.
    const TNode* Stop = nullptr;
    if (Net->Topology == nt_StartEndDaisyChain) {
        if (Net->TerminalNode && IsNodeOf(Net, Net->TerminalNode))
            Stop = Net->TerminalNode;
        else
            for (const TNode* N = Net->NodeList; N; N = NextNode(N))
                Stop = N;
    }
    // A source at the head keeps its pin, because swaps only touch nodes after Current.
    if (Net->SourceNode && IsNodeOf(Net, Net->SourceNode) && Net->SourceNode != Stop)
        PutNodeFirst(Net, Net->SourceNode);
    for (TNode* Current = Net->NodeList; Current && Current->Next && Current->Next != Stop;
         Current = NextNode(Current)) {
        TNode* Best = NextNode(Current);
        std::int64_t BestDistance = FarAway;
        for (TNode* N = NextNode(Current); N && N != Stop; N = NextNode(N)) {
            const std::int64_t D = NodeDistance(Current, N, Net->Topology, false);
            // The strict comparison leaves ties to the node earlier in the list. If no candidate
            // has a usable distance, Best remains the next node and the swap does nothing.
            if (D < BestDistance) {
                BestDistance = D;
                Best = N;
            }
        }
        SwapNodeContents(NextNode(Current), Best);
    }
}

// Each node, in list order, is connected to the nearest node already in the tree, so N nodes give
// N - 1 connections and no loops. If (0,0), (60,40) and (60,0) join in that order, X bias ties the
// third to the first (15 against 30), and Y bias ties it to the second (10 against 45). The result
// depends on the order, so RebuildNetConnections orders the nodes first.
void BuildBiasedTree(TNet* Net)
{
    if (!Net || !Net->NodeList)
        return;
    std::vector<TNode*> Pending = NodesOf(Net);
    // Newest first, as the nodes join.
    std::vector<TNode*> Tree { Pending.front() };
    DiscardNetConnections(Net);
    TConnection* NewList = nullptr;
    for (std::size_t I = 1; I < Pending.size(); ++I) {
        TNode* Node = Pending[I];
        TNode* Nearest = Tree.back();
        std::int64_t Best = FarAway;
        // Walk from the most recently joined node: ties go to it.
        for (auto It = Tree.rbegin(); It != Tree.rend(); ++It) {
            const std::int64_t D = NodeDistance(Node, *It, Net->Topology, true);
            if (D < Best) {
                Best = D;
                Nearest = *It;
            }
        }
        NewNetConnection(NewList, Node, Nearest);
        Tree.push_back(Node);
    }
    // Tree holds the nodes oldest first; reading it backwards leaves the net's node list with the
    // newest first.
    SetNodeOrder(Net, std::vector<TNode*>(Tree.rbegin(), Tree.rend()));
    Net->ConnectionList = NewList;
}

// The end nodes are taken out of the list so that the main loop chains only the nodes between
// them, and they are put back before the function ends. Without usable end nodes the list is
// chained as it stands: A, B, C gives A-B and B-C.
void BuildDaisyChain(TNet* Net)
{
    if (!Net)
        return;
    TNode* Source = Net->SourceNode && IsNodeOf(Net, Net->SourceNode) ? Net->SourceNode : nullptr;
    TNode* Terminal = Net->TerminalNode && IsNodeOf(Net, Net->TerminalNode) ? Net->TerminalNode : nullptr;
    if (Source)
        TakeNodeOut(Net, Source);
    // When one node is both source and terminal it is taken out, and later put back, only once.
    if (Terminal && Terminal != Source)
        TakeNodeOut(Net, Terminal);
    DiscardNetConnections(Net);
    TConnection* NewList = nullptr;
    for (TNode* N = Net->NodeList; N && N->Next; N = NextNode(N))
        NewNetConnection(NewList, N, NextNode(N));
    if (Terminal && Net->NodeList)
        NewNetConnection(NewList, Terminal, Net->NodeList);
    if (Source && Net->NodeList) {
        TNode* Last = Net->NodeList;
        while (Last->Next)
            Last = NextNode(Last);
        NewNetConnection(NewList, Source, Last);
    }
    // The list then starts with the terminal, followed by the source.
    if (Source)
        PutNodeFirst(Net, Source);
    if (Terminal && Terminal != Source)
        PutNodeFirst(Net, Terminal);
    Net->ConnectionList = NewList;
}

void BuildStarPoint(TNet* Net)
{
    if (!Net || !Net->NodeList)
        return;
    // A star needs a centre, so when SourceNode is none or is not in the list, the first node
    // becomes the source. The change is recorded before it is made, while the old source is still
    // at hand.
    if (!Net->SourceNode || !IsNodeOf(Net, Net->SourceNode)) {
        RecordEndNodeChange(uo_Net, Net, Net->NodeList, Net->SourceNode, true);
        SetNetSourceNode(Net, Net->NodeList);
    }
    TNode* Source = Net->SourceNode;
    DiscardNetConnections(Net);
    TConnection* NewList = nullptr;
    for (TNode* N = Net->NodeList; N; N = NextNode(N))
        if (N != Source)
            NewNetConnection(NewList, N, Source);
    Net->ConnectionList = NewList;
}

// Runs in a fixed order: leave if the net is manual or has a routed connection, note whether lines
// were shown, remove virtual nodes, let the topology's builder replace the connections, then free
// what the journal did not take. The early exits come before any change, so such a net stays
// exactly as it was.
void RebuildNetConnections(TNet* Net)
{
    if (!Net || Net->Topology == nt_Manual)
        return;
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        if (IsConnectionRouted(C))
            return;
    // The new connections start hidden; they are shown when the old ones were.
    const bool WasShown = HasNetShownConnection(Net);
    Rebuilding = true;
    const bool VirtualRemoved = RemoveVirtualNodes(Net);
    if (!Net->NodeList || !Net->NodeList->Next) {
        // Connections kept here would point at the nodes just removed.
        if (VirtualRemoved)
            DiscardNetConnections(Net);
    } else {
        MarkBoardModified();
        switch (Net->Topology) {
        case nt_DaisyChain:
            BuildDaisyChain(Net);
            break;
        case nt_StarPoint:
            BuildStarPoint(Net);
            break;
        case nt_MinDaisyChain:
        case nt_StartEndDaisyChain:
            OrderNodesNearestNeighbour(Net);
            BuildDaisyChain(Net);
            break;
        default:
            OrderNodesNearestNeighbour(Net);
            BuildBiasedTree(Net);
            break;
        }
        for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            MarkConnectionUnrouted(C);
    }
    // Freeing comes last, when the net's list no longer holds the old connections and nothing in
    // it leads to a removed node.
    Rebuilding = false;
    FreeUnowned();
    if (WasShown)
        ShowNetConnectionsNow(Net);
}

void RebuildAndRedrawNetConnections(TNet* Net)
{
    if (!Net)
        return;
    // Must come before the rebuild, which takes these connections off the net and may free them.
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        CallRedrawHook(&TRedrawHooks::HideConnection, C);
    RebuildNetConnections(Net);
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        CallRedrawHook(&TRedrawHooks::ShowConnection, C);
}
