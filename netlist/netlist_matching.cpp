// Netlist matching and clearing.
#include "netlist/netlist_matching.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/net_topology.h"
#include "services/confirmations.h"
#include "services/services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Progress steps after the walk over the old nets, one for each StepProgress call that follows
// that loop. With 30 old nets the total is 42, so a re-net step added or removed below has to
// change the number too.
constexpr int RenetGroups = 12;

// An unordered pad pair, the key of a connection.
struct TPadPair {
    const TPad* A = nullptr;
    const TPad* B = nullptr;
    // The two pads are put in address order, so a connection from P to Q and one from Q to P give
    // the same key. std::less is used because the built-in < promises no order between pointers to
    // unrelated objects.
    TPadPair(const TPad* P, const TPad* Q)
        : A(std::less<const TPad*>()(P, Q) ? P : Q)
        , B(std::less<const TPad*>()(P, Q) ? Q : P)
    {
    }
    bool operator==(const TPadPair&) const = default;
};

struct TPadPairHash {
    std::size_t operator()(const TPadPair& K) const
    {
        // The mix depends on which pad comes first, which is harmless because the constructor has
        // already fixed the order.
        return std::hash<const void*>()(K.A) * 31 + std::hash<const void*>()(K.B);
    }
};

// Either side of the key may be null when an end has no real pad; callers test both before they
// use the key for a lookup.
TPadPair PairOf(const TConnection* C)
{
    return { GetConnectionRealPad1(C), GetConnectionRealPad2(C) };
}

// The new connections by pad pair. A search answers what a walk of the new nets in list order would meet
// first (within one net the last match of its list); nets are indexed again after each rebuild.
class TConnectionIndex {
public:
    // Numbers the nets 0, 1, 2 and so on in list order; these numbers later decide which net wins
    // a search. A net must have its number before Add runs, since Add reads it with operator[],
    // which would quietly give an unknown net number 0.
    explicit TConnectionIndex(TNet* NewNets)
    {
        int Order = 0;
        for (TNet* N = NewNets; N; N = static_cast<TNet*>(N->Next)) {
            NetOrder[N] = Order++;
            Add(N);
        }
    }

    // Has to follow every rebuild of a net's connection list, or Find would hand out connections
    // that are no longer in it. The old entries are removed by their stored keys alone, so the old
    // connection records are not read and may already be gone.
    void Reindex(TNet* Net)
    {
        auto It = NetOrder.find(Net);
        if (It == NetOrder.end())
            return;
        auto& Own = PerNet[It->second];
        for (auto& [Key, Conn] : Own) {
            auto Nets = NetsOfPair.find(Key);
            if (Nets != NetsOfPair.end()) {
                Nets->second.erase(It->second);
                if (Nets->second.empty())
                    NetsOfPair.erase(Nets);
            }
        }
        Own.clear();
        Add(Net);
    }

    TConnection* Find(const TPadPair& Key) const
    {
        auto Nets = NetsOfPair.find(Key);
        if (Nets == NetsOfPair.end() || Nets->second.empty())
            return nullptr;
        // The set is sorted, so its first element is the earliest net: a pair held by nets 2 and 5
        // is answered from net 2. Both at() calls find their entry because Add and Reindex change
        // the two maps together.
        return PerNet.at(*Nets->second.begin()).at(Key);
    }

private:
    void Add(TNet* Net)
    {
        const int Order = NetOrder[Net];
        auto& Own = PerNet[Order];
        for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            const TPadPair Key = PairOf(C);
            // A connection with a missing end has no usable key and stays out of the index, so it
            // can't be matched.
            if (!Key.A || !Key.B)
                continue;
            // Later entries of the list replace earlier ones: the last match wins within a net.
            Own[Key] = C;
            NetsOfPair[Key].insert(Order);
        }
    }

    // Position of each net in the board's list at construction; Reindex ignores a net that is not
    // in here.
    std::unordered_map<const TNet*, int> NetOrder;
    // For each net position, its connections by pad pair. The keys also tell Reindex what to take
    // out of NetsOfPair.
    std::unordered_map<int, std::unordered_map<TPadPair, TConnection*, TPadPairHash>> PerNet;
    // For each pad pair, the positions of the nets that connect it, lowest first.
    std::unordered_map<TPadPair, std::set<int>, TPadPairHash> NetsOfPair;
};

struct TMatchState {
    // The board's nets when matching starts, used to tell a pad that already carries a new net
    // from one that still names an old one.
    std::unordered_set<const TNet*> NewNets;
    // Old net to its successor, null when none of its pads reached a new net. Filled by
    // CarryOverNet and read when the primitives are re-netted.
    std::unordered_map<const TNet*, TNet*> NetMap;
    // Old connection to the new connection between the same pads, or null. The pointers are only
    // good once the live check in MatchNewNetlistToOld has run.
    std::unordered_map<const TConnection*, TConnection*> ConnectionMap;
    // Free routed copper by the connection it was routed for.
    std::unordered_map<const TConnection*, std::vector<TTrack*>> Tracks;
    std::unordered_map<const TConnection*, std::vector<TArc*>> Arcs;
    std::unordered_map<const TConnection*, std::vector<TVia*>> Vias;
};

TNet* NewNetOfPad(const TMatchState& S, const TPad* Pad)
{
    if (!Pad || !Pad->Net)
        return nullptr;
    return S.NewNets.count(Pad->Net) ? Pad->Net : nullptr;
}

// Nets are paired by their pads and not by name, so a renamed net is still recognised. The first
// node whose pad sits in a new net decides: if an old net was split, its settings go to the part
// holding that node, and two old nets that were merged both map to the same new one.
TNet* FindNewNetOfOldNet(const TMatchState& S, const TNet* Old)
{
    for (const TNode* N = Old->NodeList; N; N = static_cast<const TNode*>(N->Next))
        if (TNet* New = NewNetOfPad(S, GetNodeRealPad(N)))
            return New;
    return nullptr;
}

// Replaces the new net's connections by copies of the old ones, keeping only those whose two pads
// both ended up in New. An old connection A-B is dropped when B has moved to another net.
void CopyManualConnections(const TNet* Old, TNet* New)
{
    New->ConnectionList = nullptr;
    for (const TConnection* C = Old->ConnectionList; C; C = static_cast<const TConnection*>(C->Next)) {
        TPad* P1 = GetConnectionRealPad1(C);
        TPad* P2 = GetConnectionRealPad2(C);
        if (!P1 || !P2 || P1->Net != New || P2->Net != New)
            continue;
        TConnection* Copy = AddConnectionToList(New->ConnectionList);
        // Without a new record the copying stops; connections copied so far stay in the list.
        if (!Copy)
            return;
        Copy->RouteKey = C->RouteKey;
        Copy->Density = C->Density;
        Copy->Flags = C->Flags;
        Copy->RoutedBy = C->RoutedBy;
        // The old nodes belong to the old net, so the ends are looked up again through the pads.
        // Both pads are known to be in New here, which makes FindNodeOfPad search the right node
        // list.
        Copy->Node1 = FindNodeOfPad(P1);
        Copy->Node2 = FindNodeOfPad(P2);
    }
}

// Translates an old source or terminal node into the node of New with the same pad and component.
// Null means the pad has left the net, and the caller then keeps whatever end the new net already
// has.
TNode* CarriedEndNode(const TNode* OldEnd, TNet* New)
{
    if (!OldEnd)
        return nullptr;
    TPad* Pad = GetNodeRealPad(OldEnd);
    if (!Pad || Pad->Net != New)
        return nullptr;
    return FindNodeInNet(New, Pad, OldEnd->Component);
}

// Hands the old net's settings to its successor, then rebuilds the successor's connections. The
// topology is settled first because it decides whether manual connections are copied, and the
// rebuild comes after all settings.
void CarryOverNet(TMatchState& S, TConnectionIndex& Index, TNet* Old)
{
    TNet* New = FindNewNetOfOldNet(S, Old);
    // Recorded even when null, so primitives of a vanished net are mapped to no net.
    S.NetMap[Old] = New;
    if (!New)
        return;
    // Shortest is the default: a netlist that names it cannot be told from one that names none.
    if (New->Topology == nt_Shortest)
        New->Topology = Old->Topology;
    if (New->Topology == nt_Manual)
        CopyManualConnections(Old, New);
    if (TNode* Source = CarriedEndNode(Old->SourceNode, New))
        New->SourceNode = Source;
    if (TNode* Terminal = CarriedEndNode(Old->TerminalNode, New))
        New->TerminalNode = Terminal;
    // Zero stands for not set: a class, track width or via diameter that the new net already has
    // is kept. A new width of 0 takes the old net's width, while a new width of 20 stays 20.
    if (New->Class == 0)
        New->Class = Old->Class;
    // Layer, colour and plane connection are taken over whatever the new net holds. When two old
    // nets map to one new net, the later one in the old list decides them.
    New->Layer = Old->Layer;
    if (New->TrackWidth == 0)
        New->TrackWidth = Old->TrackWidth;
    if (New->ViaDiameter == 0)
        New->ViaDiameter = Old->ViaDiameter;
    New->Color = Old->Color;
    New->PlaneConnection = Old->PlaneConnection;
    RebuildNetConnections(New);
    // The index still points at the connections from before the rebuild.
    Index.Reindex(New);
}

// Takes each piece off the screen, then off the board, and only then offers it to the undo
// journal. When RecordDeletion returns true the journal keeps the record, so it may be freed only
// on false. The list is emptied afterwards because its pointers can no longer be relied on.
template <class T>
void DeleteRoutedCopper(
    std::vector<T*>& List, void (*Unlink)(T*), void (*Free)(T*), void (*TRedrawHooks::*Hide)(T*), TUndoObjectKind Kind)
{
    for (T* P : List) {
        if (RedrawHooks.*Hide)
            (RedrawHooks.*Hide)(P);
        Unlink(P);
        if (!RecordDeletion(Kind, P))
            Free(P);
    }
    List.clear();
}

// Finds the new connection between the same two pads and passes on the routed state. If there is
// none, the copper routed for the old connection may be deleted, depending on the setting.
void MatchOldConnection(TMatchState& S, const TConnectionIndex& Index, TConnection* Old)
{
    const TPadPair Key = PairOf(Old);
    TConnection* New = Key.A && Key.B ? Index.Find(Key) : nullptr;
    S.ConnectionMap[Old] = New;
    if (New) {
        if (IsConnectionRouted(Old))
            MarkConnectionRouted(New, Old->RoutedBy);
        return;
    }
    if (!SessionSettings->NetlistDeleteInvalidPrimitives)
        return;
    const TPad* P1 = GetConnectionRealPad1(Old);
    const TPad* P2 = GetConnectionRealPad2(Old);
    // The copper still joins pads of one net, so it stays although the direct connection is gone.
    // For example, old connections A-B and B-C may have become A-C and C-B: A-B has no match, yet
    // A and B still belong together.
    if (P1 && P2 && P1->Net && P1->Net == P2->Net)
        return;
    if (auto It = S.Tracks.find(Old); It != S.Tracks.end())
        DeleteRoutedCopper<TTrack>(It->second, UnlinkTrack, FreeTrack, &TRedrawHooks::HideTrack, uo_Track);
    if (auto It = S.Arcs.find(Old); It != S.Arcs.end())
        DeleteRoutedCopper<TArc>(It->second, UnlinkArc, FreeArc, &TRedrawHooks::HideArc, uo_Arc);
    if (auto It = S.Vias.find(Old); It != S.Vias.end())
        DeleteRoutedCopper<TVia>(It->second, UnlinkVia, FreeVia, &TRedrawHooks::HideVia, uo_Via);
}

// Collects first and deletes afterwards, since unlinking a component during the walk would disturb
// the Next chain being followed.
void DeleteComponentsNotInNetlist()
{
    std::vector<TComponent*> Doomed;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        if (!IsPrimitiveVisited(C))
            Doomed.push_back(C);
    for (TComponent* C : Doomed) {
        UnlinkComponent(C);
        if (!RecordDeletion(uo_Component, C))
            FreeComponentWithContents(C);
    }
}

// Only old nets are keys, so a new net passed in would come back as null. That is why the re-net
// walks leave out the component pads, which already carry their new nets.
TNet* MappedNet(const TMatchState& S, const TNet* Old)
{
    if (!Old)
        return nullptr;
    auto It = S.NetMap.find(Old);
    return It == S.NetMap.end() ? nullptr : It->second;
}

// A matched connection outranks the net map. If an old net was split into N1 and N2 and maps to
// N1, a track whose connection was found in N2 still gets N2; a track without a match falls back
// to N1.
template <class T>
void RenetRouted(const TMatchState& S, T* P)
{
    TConnection* New = nullptr;
    if (P->RouteConnection) {
        auto It = S.ConnectionMap.find(P->RouteConnection);
        New = It == S.ConnectionMap.end() ? nullptr : It->second;
    }
    P->RouteConnection = New;
    P->Net = New ? GetConnectionNet(New) : MappedNet(S, P->Net);
}

void RenetPlain(const TMatchState& S, TPrimitive* P)
{
    P->Net = MappedNet(S, P->Net);
}

} // namespace

// Compares the real pad behind each node, whereas FindNodeInNet compares the pad and component
// stored in the node itself.
TNode* FindNodeOfPad(TPad* Pad)
{
    if (!Pad || !Pad->Net)
        return nullptr;
    for (TNode* N = Pad->Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (GetNodeRealPad(N) == Pad)
            return N;
    return nullptr;
}

TNode* FindNodeInNet(TNet* Net, TPad* Pad, TComponent* Component)
{
    if (!Net)
        return nullptr;
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (N->Pad == Pad && N->Component == Component)
            return N;
    return nullptr;
}

void MatchNewNetlistToOld(TNet* OldNets)
{
    TMatchState S;
    int OldCount = 0;
    for (TNet* N = OldNets; N; N = static_cast<TNet*>(N->Next))
        ++OldCount;
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        S.NewNets.insert(N);
    // Walks stop on the abort flag; matching must run to its end.
    const bool SavedAbort = AbortRequested;
    AbortRequested = false;
    BeginProgress("Matching new netlist to old", true);
    SetProgressTotal(OldCount + RenetGroups);

    // Copper is grouped by its old connection before any matching, so MatchOldConnection can find
    // what to delete without walking the board for every connection.
    ForEachTrack([&](TTrack* T) {
        if (T->RouteConnection)
            S.Tracks[T->RouteConnection].push_back(T);
    });
    ForEachArc([&](TArc* A) {
        if (A->RouteConnection)
            S.Arcs[A->RouteConnection].push_back(A);
    });
    ForEachVia([&](TVia* V) {
        if (V->RouteConnection)
            S.Vias[V->RouteConnection].push_back(V);
    });

    TConnectionIndex Index(GetBoardNetList());
    for (TNet* Old = OldNets; Old; Old = static_cast<TNet*>(Old->Next)) {
        StepProgress();
        CarryOverNet(S, Index, Old);
        // Runs after the old net has been carried over, so the search sees its successor's rebuilt
        // connections.
        for (TConnection* C = Old->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            MatchOldConnection(S, Index, C);
    }

    // A connection matched into a net that a later carry-over rebuilt is gone: map it to none.
    std::unordered_set<const TConnection*> Live;
    // Example: a connection of the first old net is matched in new net B, then the second old net
    // is carried into B and rebuilds it. The map is compared by pointer value only, so a
    // connection that is gone is never read.
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            Live.insert(C);
    for (auto& [Old, New] : S.ConnectionMap)
        if (New && !Live.count(New))
            New = nullptr;

    if (SessionSettings->NetlistDeleteUnconnectedComps)
        DeleteComponentsNotInNetlist();
    StepProgress();

    auto Routed = [&](auto* P) { RenetRouted(S, P); };
    auto Plain = [&](TPrimitive* P) { RenetPlain(S, P); };
    ForEachComponentTrack(Routed);
    StepProgress();
    ForEachComponentVia(Routed);
    StepProgress();
    ForEachComponentArc(Routed);
    StepProgress();
    ForEachComponentString(Plain);
    StepProgress();
    ForEachComponentFill(Plain);
    StepProgress();
    ForEachTrack(Routed);
    ForEachVia(Routed);
    StepProgress();
    ForEachPad(Plain);
    StepProgress();
    ForEachArc(Routed);
    StepProgress();
    ForEachString(Plain);
    StepProgress();
    ForEachFill(Plain);
    StepProgress();
    ForEachPolygon(Plain);
    StepProgress();
    EndProgress();
    AbortRequested = SavedAbort;
}

namespace {

// Virtual connection-end pads, free and component-owned, detached from their nodes and unlinked.
void UnlinkVirtualPads(bool FreeOnesToo)
{
    // Gathered before anything is unlinked, because unlinking changes the lists being walked. A
    // null component marks a free pad, which needs a different unlink call.
    std::vector<std::pair<TPad*, TComponent*>> Virtual;
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (IsPadVirtual(P))
                Virtual.push_back({ P, C });
    if (FreeOnesToo)
        ForEachPad([&](TPad* P) {
            if (IsPadVirtual(P))
                Virtual.push_back({ P, nullptr });
        });
    for (auto [P, C] : Virtual) {
        SetVirtualPadNode(P, nullptr);
        if (C)
            UnlinkComponentPad(P, C);
        else
            UnlinkPad(P);
    }
}

} // namespace

void ClearNetlistReferences()
{
    auto Clear = [](TPrimitive* P) { P->Net = nullptr; };
    auto ClearRouted = [](auto* P) {
        P->Net = nullptr;
        P->RouteConnection = nullptr;
    };
    ForEachComponentTrack(ClearRouted);
    ForEachComponentVia(ClearRouted);
    ForEachComponentPad(Clear);
    ForEachComponentArc(ClearRouted);
    ForEachComponentString(Clear);
    ForEachComponentFill(Clear);
    ForEachTrack(ClearRouted);
    ForEachVia(ClearRouted);
    ForEachPad(Clear);
    UnlinkVirtualPads(true);
    ForEachArc(ClearRouted);
    ForEachString(Clear);
    ForEachFill(Clear);
    ForEachPolygon(Clear);
    ClearBoardNetList();
}

// Tracks, vias and other primitives keep their old nets here; MatchNewNetlistToOld needs those
// references to find the successors.
void ClearComponentPadNets()
{
    ForEachComponentPad([](TPad* P) { P->Net = nullptr; });
    UnlinkVirtualPads(false);
    ClearBoardNetList();
}

void NetlistClear()
{
    if (!ConfirmClearConnections())
        return;
    ClearNetlistReferences();
    MarkBoardModified();
    CallRedrawHook(&TRedrawHooks::RefreshBoardWindow);
}

// The same clearing as NetlistClear, but without the question, the modified mark or the window
// refresh.
void ClearDamagedNetlist()
{
    ClearNetlistReferences();
}
