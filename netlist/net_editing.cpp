// Editing the netlist by hand: nodes, connections, reachability and pin swaps.
#include "netlist/net_editing.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/eco_log.h"
#include "netlist/net_topology.h"
#include "netlist/netlist_matching.h"
#include "netlist/unroute.h"
#include "services/services.h"

#include <cstdlib>
#include <vector>

namespace {

void RedrawPadWhenNetsShown(TPad* Pad)
{
    if (SessionSettings && SessionSettings->ShowPadNets)
        CallRedrawHook(&TRedrawHooks::ShowPad, Pad);
}

template <class T>
T* NextOf(T* Record)
{
    return static_cast<T*>(Record->Next);
}

// Unroutes the connection, flashes its line, and unlinks and records it. The line is shown only for the
// flash: the record keeps the shown mark the connection had, so Undo does not bring a hidden line back.
void UnrouteAndTakeOffConnection(TConnection* C)
{
    const bool WasShown = IsConnectionShown(C);
    CallRedrawHook(&TRedrawHooks::HideConnection, C);
    UnrouteAndRedrawConnection(C);
    // The unroute takes only signal-layer copper; a leg laid on another layer while routing it by hand
    // stays and must not name a connection that is gone.
    LetCopperGoOfConnections({ C });
    CallRedrawHook(&TRedrawHooks::HideConnection, C);
    SetConnectionFlag(C, cf_Shown, WasShown);
    UnlinkConnection(C);
    if (!RecordDeletion(uo_Connection, C))
        FreeConnection(C);
}

// Unroutes, erases, unlinks and records every connection of the net that ends on the node.
void RemoveNodeConnections(TNet* Net, TNode* Node)
{
    std::vector<TConnection*> Touching;
    for (TConnection* C = Net->ConnectionList; C; C = NextOf(C))
        if (C->Node1 == Node || C->Node2 == Node)
            Touching.push_back(C);
    for (TConnection* C : Touching)
        UnrouteAndTakeOffConnection(C);
}

// Pushes a new connection A-B on the net's list head, draws and records it.
TConnection* PushConnection(TNode* A, TNode* B)
{
    TConnection* C = NewConnection();
    if (!C)
        return nullptr;
    C->Node1 = A;
    C->Node2 = B;
    if (!InsertConnection(C)) {
        FreeConnection(C);
        return nullptr;
    }
    CallRedrawHook(&TRedrawHooks::ShowConnection, C);
    RecordInsertion(uo_Connection, C);
    return C;
}

// Visits, from the first node, every node pad the connections reach; the visited marks are left set.
void TraceReachedPads(TNet* Net)
{
    for (TNode* N = Net->NodeList; N; N = NextOf(N))
        if (TPad* P = GetNodeRealPad(N))
            ClearPrimitiveVisited(P);
    if (!Net->NodeList)
        return;
    std::vector<TPad*> Stack;
    if (TPad* First = GetNodeRealPad(Net->NodeList)) {
        MarkPrimitiveVisited(First);
        Stack.push_back(First);
    }
    while (!Stack.empty()) {
        TPad* Here = Stack.back();
        Stack.pop_back();
        for (TConnection* C = Net->ConnectionList; C; C = NextOf(C)) {
            TPad* P1 = GetNodeRealPad(C->Node1);
            TPad* P2 = GetNodeRealPad(C->Node2);
            TPad* Other = P1 == Here ? P2 : P2 == Here ? P1 : nullptr;
            if (Other && !IsPrimitiveVisited(Other)) {
                MarkPrimitiveVisited(Other);
                Stack.push_back(Other);
            }
        }
    }
}

void ClearReachedMarks(TNet* Net)
{
    for (TNode* N = Net->NodeList; N; N = NextOf(N))
        if (TPad* P = GetNodeRealPad(N))
            ClearPrimitiveVisited(P);
}

template <class Proc>
void ForEachSwappedNetConnection(TNet* NetA, TNet* NetB, Proc Visit)
{
    for (TNet* N : { NetA, NetB == NetA ? nullptr : NetB })
        if (N)
            for (TConnection* C = N->ConnectionList; C; C = NextOf(C))
                Visit(C);
}

void SetPadNetRecorded(TPad* Pad, TNet* Net)
{
    RecordNetChange(uo_Pad, Pad, Net, Pad->Net);
    Pad->Net = Net;
}

bool IsNodeListed(const TNet* Net, const TNode* Node)
{
    for (const TNode* N = Net->NodeList; N; N = static_cast<const TNode*>(N->Next))
        if (N == Node)
            return true;
    return false;
}

} // namespace

std::string PinName(const TComponent* Comp, const TPad* Pad)
{
    return GetComponentDesignator(Comp) + "-" + (Pad ? Pad->Designator : std::string());
}

TNode* FindRealNodeOfPad(TPad* Pad)
{
    if (!Pad || !Pad->Net)
        return nullptr;
    for (TNode* N = Pad->Net->NodeList; N; N = NextOf(N))
        if (N->Pad == Pad)
            return N;
    return FindNodeOfPad(Pad);
}

void ClearNetEndNodesWithUndo(TNet* Net, TNode* Node)
{
    if (!Net || !Node)
        return;
    if (Net->SourceNode == Node) {
        RecordEndNodeChange(uo_Net, Net, nullptr, Node, true);
        Net->SourceNode = nullptr;
    }
    if (Net->TerminalNode == Node) {
        RecordEndNodeChange(uo_Net, Net, nullptr, Node, false);
        Net->TerminalNode = nullptr;
    }
}

void RemoveNodeFromNet(TNode* Node)
{
    if (!Node || !Node->Pad)
        return;
    TNet* Net = Node->Pad->Net;
    TPad* Pad = Node->Pad;
    // The virtual ends that stand for the pad go with it: they would name a pad of no net.
    std::vector<TNode*> Going;
    if (Net && !IsPadVirtual(Pad))
        for (TNode* N = Net->NodeList; N; N = NextOf(N))
            if (N != Node && IsPadVirtual(N->Pad) && GetNodeRealPad(N) == Pad)
                Going.push_back(N);
    Going.push_back(Node);
    std::vector<TNode*> Unkept;
    for (TNode* N : Going) {
        if (Net) {
            RemoveNodeConnections(Net, N);
            // Unrouting a virtual end's line takes the end off, recorded: a second record would link it in twice.
            if (N != Node && !IsNodeListed(Net, N))
                continue;
            // Kept by the journal or freed below, the node is off the board: the net's ends must not name it.
            ClearNetEndNodesWithUndo(Net, N);
        }
        UnlinkNode(N);
        if (!RecordDeletion(uo_Node, N))
            Unkept.push_back(N);
    }
    // A virtual end alone leaves the real pad in its net.
    if (!IsPadVirtual(Pad)) {
        SetPadNetRecorded(Pad, nullptr);
        RedrawPadWhenNetsShown(Pad);
    }
    for (TNode* N : Unkept)
        FreeNode(N);
    RebuildAndRedrawNetConnections(Net);
    MarkBoardModified();
}

void AddPadToNet(TNet* Net, TPad* Pad, TComponent* Comp)
{
    if (!Net || !Pad || Pad->Net == Net)
        return;
    if (Pad->Net) {
        if (TNode* Old = FindRealNodeOfPad(Pad))
            RemoveNodeFromNet(Old);
    }
    SetPadNetRecorded(Pad, Net);
    RedrawPadWhenNetsShown(Pad);
    if (!Comp) {
        ShowStopMessage("Free Pads can't be added to a netlist");
        return;
    }
    TNode* Node = NewNode();
    if (!Node) {
        HandleOutOfMemory();
        return;
    }
    Node->Component = Comp;
    Node->Pad = Pad;
    TNode* First = Net->NodeList;
    InsertNode(Node);
    RecordInsertion(uo_Node, Node);
    if (First)
        PushConnection(Node, First);
    RebuildAndRedrawNetConnections(Net);
    MarkBoardModified();
}

TNode* FindOrAddNode(TNet* Net, TComponent* Comp, TPad* Pad)
{
    if (!Net || !Pad)
        return nullptr;
    for (TNode* N = Net->NodeList; N; N = NextOf(N))
        if (N->Component == Comp && GetNodeRealPad(N) == Pad)
            return N;
    TNode* Node = NewNode();
    if (!Node) {
        HandleOutOfMemory();
        return nullptr;
    }
    Node->Component = Comp;
    Node->Pad = Pad;
    SelectPad(Pad);
    // Recorded, so that Undo takes the pad out of the net together with its node.
    SetPadNetRecorded(Pad, Net);
    CallRedrawHook(&TRedrawHooks::ShowPad, Pad);
    InsertNode(Node);
    RecordInsertion(uo_Node, Node);
    return Node;
}

void DeleteConnection(TNet* Net, TConnection* Conn)
{
    if (!Net || !Conn)
        return;
    BeginUndoGroup("Delete Connections");
    UnrouteAndTakeOffConnection(Conn);
    RecordNetTopologyChange(uo_Net, Net, nt_Manual, Net->Topology);
    Net->Topology = nt_Manual;
    MarkBoardModified();
    MarkUnreachedPads(Net);
}

bool MarkUnreachedPads(TNet* Net)
{
    if (!Net)
        return false;
    TraceReachedPads(Net);
    bool Unreached = false;
    for (TNode* N = Net->NodeList; N; N = NextOf(N)) {
        TPad* P = GetNodeRealPad(N);
        if (!P)
            continue;
        CallRedrawHook(&TRedrawHooks::HidePad, P);
        if (IsPrimitiveVisited(P)) {
            ClearPrimitiveDrcError(P);
        } else {
            SetPrimitiveDrcError(P);
            Unreached = true;
        }
        CallRedrawHook(&TRedrawHooks::ShowPad, P);
    }
    ClearReachedMarks(Net);
    return Unreached;
}

void RejoinBrokenNet(TNet* Net)
{
    if (!Net)
        return;
    bool Added = false;
    for (;;) {
        TraceReachedPads(Net);
        TNode* Loose = nullptr;
        for (TNode* N = Net->NodeList; N && !Loose; N = NextOf(N))
            if (TPad* P = GetNodeRealPad(N); P && !IsPrimitiveVisited(P))
                Loose = N;
        if (!Loose)
            break;
        const TPad* From = GetNodeRealPad(Loose);
        TNode* Nearest = nullptr;
        long long Best = 0;
        for (TNode* N = Net->NodeList; N; N = NextOf(N)) {
            const TPad* P = GetNodeRealPad(N);
            if (!P || !IsPrimitiveVisited(P))
                continue;
            const long long D = std::llabs(static_cast<long long>(P->X) - From->X)
                + std::llabs(static_cast<long long>(P->Y) - From->Y);
            if (!Nearest || D < Best) {
                Nearest = N;
                Best = D;
            }
        }
        // Nothing reached at all (the first node has no pad): no anchor to join to.
        if (!Nearest || !PushConnection(Loose, Nearest))
            break;
        Added = true;
        MarkBoardModified();
    }
    for (TNode* N = Net->NodeList; N; N = NextOf(N))
        if (TPad* P = GetNodeRealPad(N); P && HasPrimitiveDrcError(P)) {
            CallRedrawHook(&TRedrawHooks::HidePad, P);
            ClearPrimitiveDrcError(P);
            CallRedrawHook(&TRedrawHooks::ShowPad, P);
        }
    ClearReachedMarks(Net);
    if (Added)
        ShowStopMessage("Broken net \"" + Net->Name + "\" was automatically rejoined");
}

TNet* AddNamedNet(const std::string& Name)
{
    if (Name.empty())
        return nullptr;
    for (TNet* N = GetBoardNetList(); N; N = NextOf(N))
        if (N->Name == Name) {
            Beep();
            ShowStopMessage("Net \"" + Name + "\" already exists!");
            return nullptr;
        }
    TNet* Net = AddNet();
    if (!Net) {
        HandleOutOfMemory();
        return nullptr;
    }
    Net->NodeList = nullptr;
    Net->ConnectionList = nullptr;
    Net->Name = Name.substr(0, NetNameMax);
    RecordInsertion(uo_Net, Net);
    MarkBoardModified();
    return Net;
}

TConnectionAdd AddConnectionBetween(TNet* Net, TComponent* FromComp, TPad* FromPad, TComponent* ToComp, TPad* ToPad)
{
    TNode* From = FindOrAddNode(Net, FromComp, FromPad);
    TNode* To = FindOrAddNode(Net, ToComp, ToPad);
    if (!From || !To || From == To)
        return TConnectionAdd::SameNode;
    const TPad* A = GetNodeRealPad(From);
    const TPad* B = GetNodeRealPad(To);
    for (TConnection* C = Net->ConnectionList; C; C = NextOf(C)) {
        const TPad* P1 = GetNodeRealPad(C->Node1);
        const TPad* P2 = GetNodeRealPad(C->Node2);
        if ((P1 == A && P2 == B) || (P1 == B && P2 == A)) {
            ShowStopMessage("That connection is already in the netlist");
            return TConnectionAdd::Duplicate;
        }
    }
    PushConnection(From, To);
    MarkBoardModified();
    RecordNetTopologyChange(uo_Net, Net, nt_Manual, Net->Topology);
    Net->Topology = nt_Manual;
    MarkUnreachedPads(Net);
    return TConnectionAdd::Added;
}

bool SwapPinNets(TPad* A, TComponent* CompA, TPad* B, TComponent* CompB)
{
    if (!A || !B || A == B)
        return false;
    TNet* NetA = A->Net;
    TNet* NetB = B->Net;
    // The pin's own node, not a virtual end standing for it: that end follows its real node by itself.
    TNode* NodeA = FindNodeInNet(NetA, A, CompA);
    if (!NodeA)
        NodeA = FindOrAddNode(NetA, CompA, A);
    TNode* NodeB = FindNodeInNet(NetB, B, CompB);
    if (!NodeB)
        NodeB = FindOrAddNode(NetB, CompB, B);
    if (NodeA == NodeB)
        return false;
    ForEachSwappedNetConnection(NetA, NetB, [](TConnection* C) { CallRedrawHook(&TRedrawHooks::HideConnection, C); });
    // A pad without a net has no node: its partner's node simply moves over to it.
    if (NodeA) {
        RecordNodePadChange(uo_Node, NodeA, B, NodeA->Pad);
        NodeA->Pad = B;
    }
    if (NodeB) {
        RecordNodePadChange(uo_Node, NodeB, A, NodeB->Pad);
        NodeB->Pad = A;
    }
    if (NodeA) {
        RecordNodeComponentChange(uo_Node, NodeA, CompB, NodeA->Component);
        NodeA->Component = CompB;
    }
    if (NodeB) {
        RecordNodeComponentChange(uo_Node, NodeB, CompA, NodeB->Component);
        NodeB->Component = CompA;
    }
    // A virtual end names the component of the node it stands for, as a board read back gives it.
    for (TNet* Net : { NetA, NetB })
        for (TNode* N = Net ? Net->NodeList : nullptr; N; N = NextOf(N)) {
            const TNode* Real = IsPadVirtual(N->Pad) ? N->Pad->VirtualNode : nullptr;
            if (Real && (Real == NodeA || Real == NodeB) && N->Component != Real->Component) {
                RecordNodeComponentChange(uo_Node, N, Real->Component, N->Component);
                N->Component = Real->Component;
            }
        }
    RecordNetChange(uo_Pad, A, NetB, NetA);
    if (NetA)
        LogEcoDeletePin(A, CompA, NetA);
    if (NetB)
        LogEcoNetPin(A, CompA, NetB);
    A->Net = NetB;
    RecordNetChange(uo_Pad, B, NetA, NetB);
    if (NetB)
        LogEcoDeletePin(B, CompB, NetB);
    if (NetA)
        LogEcoNetPin(B, CompB, NetA);
    B->Net = NetA;
    CallRedrawHook(&TRedrawHooks::ShowPad, A);
    CallRedrawHook(&TRedrawHooks::ShowPad, B);
    ForEachSwappedNetConnection(NetA, NetB, [](TConnection* C) { CallRedrawHook(&TRedrawHooks::ShowConnection, C); });
    MarkBoardModified();
    return true;
}
