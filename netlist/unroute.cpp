// Unrouting and duplicate removal.
#include "netlist/unroute.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/delete_matching.h"
#include "model/primitive_access.h"
#include "model/record_gather.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/net_editing.h"
#include "netlist/online_drc.h"
#include "services/services.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

TTrack* RemovedTracks = nullptr;
TVia* RemovedVias = nullptr;
TArc* RemovedArcs = nullptr;
bool DuplicatesOff = false;
std::uint8_t BusyBefore = 0;

bool IsFree(const TPrimitive* P)
{
    return !P->Component;
}

// Shows the connection's line; a line that was hidden is recorded, so Undo hides it again (the routed-state
// record gives back only the marks of a connection that was routed).
void ShowConnectionRecorded(TConnection* Conn)
{
    if ((Conn->Flags & cf_Shown) == 0)
        RecordConnectionFlagsSet(Conn, static_cast<std::uint8_t>(Conn->Flags | cf_Shown), Conn->Flags);
    Conn->Flags |= cf_Shown;
    CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
}

// Records the routed-flag change, marks the connection unrouted and takes its virtual ends off.
void MarkUnroutedAndShow(TConnection* Conn)
{
    // The routed-state record keeps the flags of a routed connection that showed its line, for Undo.
    RecordRoutedStateChange(Conn, false, 0);
    MarkConnectionUnrouted(Conn);
    RemoveVirtualConnectionEndsWithUndo(Conn);
    ShowConnectionRecorded(Conn);
}

void DeleteRoutedFor(TFunctionRef<bool(TConnection*)> Routed)
{
    DeleteTracksMatching([&](TTrack* T) {
        if (!IsSignalLayer(T->Layer) || !T->RouteConnection || !Routed(T->RouteConnection))
            return false;
        CallRedrawHook(&TRedrawHooks::HideTrack, T);
        return true;
    });
    // A via that connections share (a router lays one via per spot) stays for a routed connection whose
    // tracks still end on it; only the tracks left after the deletion above are asked.
    bool AnyVia = false;
    ForEachViaAnyLayer([&](TVia* V) { AnyVia = AnyVia || (V->RouteConnection && Routed(V->RouteConnection)); });
    std::unordered_multimap<std::uint64_t, TTrack*> Ends;
    const auto Key = [](TCoord X, TCoord Y) { return (std::uint64_t(std::uint32_t(X)) << 32) | std::uint32_t(Y); };
    if (AnyVia)
        ForEachTrack([&](TTrack* T) {
            TConnection* C = T->RouteConnection;
            if (IsSignalLayer(T->Layer) && C && IsConnectionRouted(C) && !Routed(C)) {
                Ends.emplace(Key(T->X1, T->Y1), T);
                Ends.emplace(Key(T->X2, T->Y2), T);
            }
        });
    DeleteViasMatching([&](TVia* V) {
        if (!V->RouteConnection || !Routed(V->RouteConnection))
            return false;
        const auto [From, To] = Ends.equal_range(Key(V->X, V->Y));
        for (auto It = From; It != To; ++It) {
            const TTrack* T = It->second;
            if (T->Net == V->Net && T->Layer >= GetViaStartLayer(V) && T->Layer <= GetViaEndLayer(V)) {
                RecordRouteConnectionChange(uo_Via, V, T->RouteConnection, V->RouteConnection);
                V->RouteConnection = T->RouteConnection;
                return false;
            }
        }
        CallRedrawHook(&TRedrawHooks::HideVia, V);
        return true;
    });
    DeleteArcsMatching([&](TArc* A) {
        if (!IsSignalLayer(A->Layer) || !A->RouteConnection || !Routed(A->RouteConnection))
            return false;
        CallRedrawHook(&TRedrawHooks::HideArc, A);
        return true;
    });
}

// The virtual ends of the connections an unroute then marks unrouted: those take their ends off with the
// ends' nodes and links, so the free pads deleted before them leave these out. A pad deleted twice in one
// group would be linked back twice by Undo (its list a cycle) and freed twice with the journal.
void AddVirtualEnds(const TConnection* C, std::unordered_set<const TPad*>& Ends)
{
    for (const TNode* N : { C->Node1, C->Node2 })
        if (N && IsPadVirtual(N->Pad))
            Ends.insert(N->Pad);
}

// The plane's third code: assigned to the plane without a connection.
std::uint8_t ThirdPlaneCode(std::uint8_t Code)
{
    return Code == 0 ? 0 : static_cast<std::uint8_t>(((Code - 1) / 3) * 3 + 3);
}

void ClearSurfacePadPlaneConnections(TFunctionRef<bool(TPad*)> Accept)
{
    ForEachComponent([&](TComponent* C) {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            if (P->Layer != MultiLayer && P->PlaneConnection != 0 && Accept(P)) {
                const std::uint8_t New = ThirdPlaneCode(P->PlaneConnection);
                RecordPlaneConnectionChange(uo_Pad, P, New, P->PlaneConnection);
                P->PlaneConnection = New;
            }
    });
}

bool OnPlane(const TPad* P)
{
    return P && P->PlaneConnection % 3 != 0;
}

bool IsNetOnBoard(const TNet* Net)
{
    TNet* Head = GetBoardNetList();
    if (Net == Head)
        return true;
    // An unlinked net has no predecessor; only a linked one is looked for.
    if (!Net || !Net->Prev)
        return false;
    for (TNet* N = Head; N; N = static_cast<TNet*>(N->Next))
        if (N == Net)
            return true;
    return false;
}

} // namespace

void UnrouteConnection(TConnection* Conn)
{
    if (!Conn)
        return;
    DeleteRoutedFor([Conn](TConnection* C) { return C == Conn; });
    RecordRoutedStateChange(Conn, false, 0);
    MarkConnectionUnrouted(Conn);
    RemoveVirtualConnectionEndsWithUndo(Conn);
}

void UnrouteAndRedrawConnection(TConnection* Conn)
{
    if (!Conn)
        return;
    UnrouteConnection(Conn);
    RunOnlineDrc();
    ShowConnectionRecorded(Conn);
}

void UnrouteNet(TNet* Net)
{
    BeginUndoGroup(("Unroute " + (Net ? Net->Name : std::string())).substr(0, UndoGroupNameMax));
    if (!Net)
        return;
    DeleteTracksMatching([Net](TTrack* T) {
        if (T->Net != Net || !IsFree(T) || T->Polygon || !IsSignalLayer(T->Layer))
            return false;
        CallRedrawHook(&TRedrawHooks::HideTrack, T);
        return true;
    });
    DeleteArcsMatching([Net](TArc* A) {
        if (A->Net != Net || !IsFree(A) || A->Polygon)
            return false;
        CallRedrawHook(&TRedrawHooks::HideArc, A);
        return true;
    });
    DeleteViasMatching([Net](TVia* V) {
        if (V->Net != Net)
            return false;
        CallRedrawHook(&TRedrawHooks::HideVia, V);
        return true;
    });
    std::unordered_set<const TPad*> Ends;
    ForEachConnectionInList([&](TConnection* C) { AddVirtualEnds(C, Ends); }, Net->ConnectionList);
    DeletePadsMatching([Net, &Ends](TPad* P) {
        if (P->Net != Net || !IsFree(P) || Ends.count(P))
            return false;
        CallRedrawHook(&TRedrawHooks::HidePad, P);
        return true;
    });
    RunOnlineDrc();
    for (auto* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        MarkUnroutedAndShow(C);
    ClearSurfacePadPlaneConnections([Net](TPad* P) { return P->Net == Net; });
    MarkBoardModified();
}

void UnrouteComponent(TComponent* Comp)
{
    BeginUndoGroup(("Unroute Connections on " + GetComponentDesignator(Comp)).substr(0, UndoGroupNameMax));
    if (!Comp)
        return;
    DeleteRoutedFor([Comp](TConnection* C) { return IsConnectionOnComponent(C, Comp); });
    RunOnlineDrc();
    ForEachConnection([Comp](TConnection* C) {
        if (IsConnectionOnComponent(C, Comp))
            MarkUnroutedAndShow(C);
    });
    MarkBoardModified();
}

void UnrouteSelectedComponent(TComponent* Comp)
{
    BeginUndoGroup("Unroute Selected Components");
    if (Comp && IsPrimitiveSelected(Comp))
        UnrouteComponent(Comp);
}

void UnrouteAll()
{
    DeleteTracksMatching([](TTrack* T) {
        if (!T->Net || !IsFree(T) || T->Polygon || !IsSignalLayer(T->Layer))
            return false;
        CallRedrawHook(&TRedrawHooks::HideTrack, T);
        return true;
    });
    DeleteArcsMatching([](TArc* A) {
        if (!A->Net || !IsFree(A) || A->Polygon)
            return false;
        CallRedrawHook(&TRedrawHooks::HideArc, A);
        return true;
    });
    DeleteViasMatching([](TVia* V) {
        if (!V->Net)
            return false;
        CallRedrawHook(&TRedrawHooks::HideVia, V);
        return true;
    });
    std::unordered_set<const TPad*> Ends;
    ForEachConnection([&](TConnection* C) { AddVirtualEnds(C, Ends); });
    DeletePadsMatching([&Ends](TPad* P) {
        if (!P->Net || !IsFree(P) || Ends.count(P))
            return false;
        CallRedrawHook(&TRedrawHooks::HidePad, P);
        return true;
    });
    ClearSurfacePadPlaneConnections([](TPad*) { return true; });
    ForEachConnection([](TConnection* C) {
        TPad* P1 = GetNodeRealPad(C->Node1);
        TPad* P2 = GetNodeRealPad(C->Node2);
        if (!OnPlane(P1) || !OnPlane(P2)) {
            MarkUnroutedAndShow(C);
            return;
        }
        // Both ends reach a plane: the plane routes it. Erased while it is still a ratsnest line; the
        // ends go first and recorded, since marking it routed would drop them unrecorded.
        CallRedrawHook(&TRedrawHooks::HideConnection, C);
        RemoveVirtualConnectionEndsWithUndo(C);
        RecordRoutedStateChange(C, true, 0);
        MarkConnectionRouted(C, 0);
        C->Flags &= static_cast<std::uint8_t>(~cf_Shown);
    });
    MarkBoardModified();
}

void TransferRoutedPrimitives(TConnection* OldConn, TConnection* NewConn)
{
    if (!OldConn)
        return;
    ForEachTrack([&](TTrack* T) {
        if (T->RouteConnection == OldConn && IsSignalLayer(T->Layer))
            T->RouteConnection = NewConn;
    });
    ForEachViaAnyLayer([&](TVia* V) {
        if (V->RouteConnection == OldConn)
            V->RouteConnection = NewConn;
    });
    ForEachArc([&](TArc* A) {
        if (A->RouteConnection == OldConn)
            A->RouteConnection = NewConn;
    });
}

void ForgetNetRoutes(TNet* Net)
{
    if (!Net)
        return;
    ForEachTrack([&](TTrack* T) {
        if (T->Net == Net && !T->Polygon && IsSignalLayer(T->Layer))
            T->RouteConnection = nullptr;
    });
    ForEachArc([&](TArc* A) {
        if (A->Net == Net && !A->Polygon && IsSignalLayer(A->Layer))
            A->RouteConnection = nullptr;
    });
    ForEachViaAnyLayer([&](TVia* V) {
        if (V->Net == Net)
            V->RouteConnection = nullptr;
    });
}

void SwapConnectionEnds(TConnection* Conn)
{
    if (Conn)
        std::swap(Conn->Node1, Conn->Node2);
}

void TComponentNetRemoval::Remove(TComponent* Comp)
{
    if (!Comp)
        return;
    Leaving.insert(Comp);
    std::vector<TNet*> Nets;
    for (TPad* P = Comp->PadList; P; P = static_cast<TPad*>(P->Next))
        if (P->Net && std::find(Nets.begin(), Nets.end(), P->Net) == Nets.end())
            Nets.push_back(P->Net);
    auto OnComp = [Comp](const TNode* N) { return N && N->Component == Comp; };
    auto PlaneAssigned = [](const TPad* P) { return P && P->PlaneConnection != 0 && P->PlaneConnection % 3 == 0; };
    for (TNet* Net : Nets) {
        for (auto* C = Net->ConnectionList; C;) {
            auto* Next = static_cast<TConnection*>(C->Next);
            if (OnComp(C->Node1) || OnComp(C->Node2)) {
                // The connection leaves the board whole: Undo brings it back with the flags it had.
                const std::uint8_t Flags = C->Flags;
                CallRedrawHook(&TRedrawHooks::HideConnection, C);
                C->Flags = Flags;
                TPad* P1 = C->Node1 ? C->Node1->Pad : nullptr;
                TPad* P2 = C->Node2 ? C->Node2->Pad : nullptr;
                const bool Routed = IsConnectionRouted(C) || IsPadVirtual(P1) || IsPadVirtual(P2);
                // Its copper goes in Finish, in one walk for every connection that leaves. Its virtual ends
                // go now, copper kept for a plane or not: the pins they stand for leave below.
                if (Routed && !PlaneAssigned(P1) && !PlaneAssigned(P2))
                    Unrouted.insert(C);
                RemoveVirtualConnectionEndsWithUndo(C);
                UnlinkConnection(C);
                RecordDeletion(uo_Connection, C);
                GoneConnections.insert(C);
            }
            C = Next;
        }
        for (TNode* N = Net->NodeList; N;) {
            auto* Next = static_cast<TNode*>(N->Next);
            if (N->Component == Comp) {
                ClearNetEndNodesWithUndo(Net, N);
                UnlinkNode(N);
                RecordDeletion(uo_Node, N);
            }
            N = Next;
        }
        // A net stays while other components' pins are in it. A net that the removal of an earlier
        // component already took (a pad may name a net it has no node in) is not taken, nor recorded,
        // again: Undo would put it into the list twice.
        if (!Net->NodeList && !GoneNets.count(Net) && IsNetOnBoard(Net)) {
            UnlinkNet(Net);
            RecordDeletion(uo_Net, Net);
            GoneNets.insert(Net);
        }
    }
}

// The copper of the connections that left goes, unless it stays for a plane. Then every record left on
// the board that still names a net or a connection that left gets none, recorded: a
// record in the journal may be freed while the board lives, and a save must not write its number. The
// leaving components' own primitives keep theirs, since they go into the journal with them.
void TComponentNetRemoval::Finish()
{
    if (GoneNets.empty() && GoneConnections.empty())
        return;
    const auto ClearNet = [this](TUndoObjectKind Kind, TPrimitive* P) {
        if (P->Net && GoneNets.count(P->Net)) {
            RecordNetChange(Kind, P, nullptr, P->Net);
            P->Net = nullptr;
        }
    };
    const auto ClearRoute = [this](TUndoObjectKind Kind, TRecordLinks* P, TConnection*& Route) {
        if (Route && GoneConnections.count(Route)) {
            RecordRouteConnectionChange(Kind, P, nullptr, Route);
            Route = nullptr;
        }
    };
    // The walks must not stop half-way on a pending abort and leave references behind.
    const bool Abort = AbortRequested;
    AbortRequested = false;
    if (!Unrouted.empty())
        DeleteRoutedFor([this](TConnection* R) { return Unrouted.count(R) != 0; });
    const auto Track = [&](TTrack* T) {
        ClearNet(uo_Track, T);
        ClearRoute(uo_Track, T, T->RouteConnection);
    };
    const auto Via = [&](TVia* V) {
        ClearNet(uo_Via, V);
        ClearRoute(uo_Via, V, V->RouteConnection);
    };
    const auto Pad = [&](TPad* P) { ClearNet(uo_Pad, P); };
    const auto Arc = [&](TArc* A) {
        ClearNet(uo_Arc, A);
        ClearRoute(uo_Arc, A, A->RouteConnection);
    };
    const auto Fill = [&](TFill* F) { ClearNet(uo_Fill, F); };
    const auto String = [&](TStringPrim* S) { ClearNet(uo_String, S); };
    ForEachTrack(Track);
    ForEachViaAnyLayer(Via);
    ForEachPad(Pad);
    ForEachArc(Arc);
    ForEachFill(Fill);
    ForEachString(String);
    ForEachPolygon([&](TPolygon* G) { ClearNet(uo_Polygon, G); });
    ForEachComponent([&](TComponent* C) {
        if (!Leaving.count(C))
            ForEachPrimitiveOfComponent(C, Arc, Fill, Pad, String, Track, Via);
    });
    AbortRequested = Abort;
    GoneNets.clear();
    GoneConnections.clear();
    Unrouted.clear();
}

void RemoveComponentFromNets(TComponent* Comp)
{
    TComponentNetRemoval Removal;
    Removal.Remove(Comp);
    Removal.Finish();
}

void DeleteComponentsMatching(TFunctionRef<bool(TComponent*)> Test)
{
    TComponentNetRemoval Removal;
    ForEachComponent([&](TComponent* Comp) {
        if (Test(Comp)) {
            UnlinkComponent(Comp);
            RecordDeletion(uo_Component, Comp);
            Removal.Remove(Comp);
        }
    });
    Removal.Finish();
}

namespace {

template <class T>
void Push(T*& List, T* R)
{
    R->Prev = nullptr;
    R->Next = List;
    List = R;
}

bool SameTrack(const TTrack* A, const TTrack* B)
{
    return A->X1 == B->X1 && A->Y1 == B->Y1 && A->X2 == B->X2 && A->Y2 == B->Y2 && A->Width == B->Width
        && A->Layer == B->Layer;
}
bool SameVia(const TVia* A, const TVia* B)
{
    return A->X == B->X && A->Y == B->Y && A->Diameter == B->Diameter && A->HoleSize == B->HoleSize
        && GetViaStartLayer(A) == GetViaStartLayer(B) && GetViaEndLayer(A) == GetViaEndLayer(B);
}
bool SameArc(const TArc* A, const TArc* B)
{
    return A->CenterX == B->CenterX && A->CenterY == B->CenterY && A->Radius == B->Radius && A->Width == B->Width
        && A->StartAngle == B->StartAngle && A->EndAngle == B->EndAngle && A->Layer == B->Layer;
}

std::uint64_t Mix(std::uint64_t H, std::int64_t V)
{
    H ^= static_cast<std::uint64_t>(V) + 0x9e3779b97f4a7c15ULL + (H << 6) + (H >> 2);
    return H;
}
std::uint64_t HashTrack(const TTrack* T)
{
    return Mix(Mix(Mix(Mix(Mix(Mix(0, T->X1), T->Y1), T->X2), T->Y2), T->Width), T->Layer);
}
std::uint64_t HashVia(const TVia* V)
{
    return Mix(Mix(Mix(Mix(0, V->X), V->Y), V->Diameter), V->HoleSize);
}
// Angles stay out of the hash: equal angles may differ in their bits (0 and -0).
std::uint64_t HashArc(const TArc* A)
{
    return Mix(Mix(Mix(Mix(Mix(0, A->CenterX), A->CenterY), A->Radius), A->Width), A->Layer);
}

struct TListEntry {
    std::uint64_t Hash;
    std::uint32_t Index;
    TRecordLinks* Record;
};
struct TDuplicate {
    std::uint32_t First, Index;
    TRecordLinks* Record;
};
// Kept across the lists of one removal so each list reuses the same storage.
struct TDuplicateScratch {
    std::vector<TListEntry> Entries;
    std::vector<TDuplicate> Duplicates;
};

// For each record, the later ones of its list that duplicate it leave the board: grouped by the first
// record they duplicate, in list order, as a pairwise walk would take them. Sorting by a hash keeps a
// long bucket of hatch pieces from costing the square of its length.
// The lists' records are gathered first (their misses overlap); List is the next list's range there.
struct TGatheredLists {
    std::vector<TRecordLinks*> Records;
    std::vector<std::uint32_t> Ends;
    std::size_t List = 0;
};

template <class T>
void TreatList(TDuplicateScratch& Scratch, TGatheredLists& Lists, std::uint64_t (*HashOf)(const T*),
    bool (*Same)(const T*, const T*), void (*Unlink)(T*), T*& Removed)
{
    std::vector<TListEntry>& Entries = Scratch.Entries;
    std::vector<TDuplicate>& Duplicates = Scratch.Duplicates;
    Entries.clear();
    Duplicates.clear();
    const std::size_t Begin = Lists.List == 0 ? 0 : Lists.Ends[Lists.List - 1], End = Lists.Ends[Lists.List];
    ++Lists.List;
    StepProgress();
    // No list of fewer than two records holds a duplicate.
    if (End - Begin < 2)
        return;
    std::uint32_t Index = 0;
    for (std::size_t I = Begin; I < End; ++I) {
        FetchRecordAhead(Lists.Records, I);
        Entries.push_back({ HashOf(static_cast<const T*>(Lists.Records[I])), Index++, Lists.Records[I] });
    }
    std::sort(Entries.begin(), Entries.end(), [](const TListEntry& A, const TListEntry& B) {
        return A.Hash != B.Hash ? A.Hash < B.Hash : A.Index < B.Index;
    });
    for (std::size_t Run = 0; Run < Entries.size();) {
        std::size_t End = Run + 1;
        while (End < Entries.size() && Entries[End].Hash == Entries[Run].Hash)
            ++End;
        for (std::size_t I = Run; I + 1 < End; ++I) {
            if (!Entries[I].Record)
                continue;
            const T* First = static_cast<const T*>(Entries[I].Record);
            for (std::size_t J = I + 1; J < End; ++J)
                if (Entries[J].Record && Same(First, static_cast<const T*>(Entries[J].Record))) {
                    Duplicates.push_back({ Entries[I].Index, Entries[J].Index, Entries[J].Record });
                    Entries[J].Record = nullptr;
                }
        }
        Run = End;
    }
    std::sort(Duplicates.begin(), Duplicates.end(), [](const TDuplicate& A, const TDuplicate& B) {
        return A.First != B.First ? A.First < B.First : A.Index < B.Index;
    });
    for (const TDuplicate& D : Duplicates) {
        T* Later = static_cast<T*>(D.Record);
        Unlink(Later);
        Push(Removed, Later);
    }
}

template <class T>
void ReinsertAll(T*& List, bool (*Insert)(T*))
{
    while (List) {
        T* R = List;
        List = static_cast<T*>(R->Next);
        R->Next = R->Prev = nullptr;
        Insert(R);
    }
}

} // namespace

void RemoveDuplicatePrimitives()
{
    if (!SessionSettings || !SessionSettings->RemoveDuplicatesOnOutput || !CurrentBoard || DuplicatesOff)
        return;
    // Until they are back the board is short of them: no auto-backup may write it meanwhile.
    BusyBefore = CurrentBoard->Busy;
    SetBoardBusy();
    DuplicatesOff = true;
    BeginProgress("Removing duplicate primitives", true);
    SetProgressTotal(LastSignalLayer * TrackBucketCount * 3 + 2 * LastLayer + TrackBucketCount);
    RemovedTracks = nullptr;
    RemovedVias = nullptr;
    RemovedArcs = nullptr;
    TDuplicateScratch Scratch;
    // Every list in the order it is treated; a duplicate's unlinking changes only its own list.
    std::vector<TRecordLinks*> Heads;
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        if (IsSignalLayer(L))
            for (int B = 0; B < TrackBucketCount; ++B) {
                Heads.push_back(GetHorizontalTrackList(B, L));
                Heads.push_back(GetVerticalTrackList(B, L));
                Heads.push_back(GetDiagonalTrackList(B, L));
            }
        Heads.push_back(GetBoardTrackList(L));
        Heads.push_back(GetBoardArcList(L));
    }
    for (int B = 0; B < TrackBucketCount; ++B)
        Heads.push_back(GetBoardViaList(B));
    TGatheredLists Lists;
    GatherListRecords(Heads, Lists.Records, &Lists.Ends);
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        if (IsSignalLayer(L))
            for (int B = 0; B < TrackBucketCount; ++B) {
                if (AbortRequested) {
                    Lists.List += 3;
                    continue;
                }
                TreatList(Scratch, Lists, HashTrack, SameTrack, UnlinkTrack, RemovedTracks);
                TreatList(Scratch, Lists, HashTrack, SameTrack, UnlinkTrack, RemovedTracks);
                TreatList(Scratch, Lists, HashTrack, SameTrack, UnlinkTrack, RemovedTracks);
            }
        TreatList(Scratch, Lists, HashTrack, SameTrack, UnlinkTrack, RemovedTracks);
        TreatList(Scratch, Lists, HashArc, SameArc, UnlinkArc, RemovedArcs);
    }
    for (int B = 0; B < TrackBucketCount && !AbortRequested; ++B)
        TreatList(Scratch, Lists, HashVia, SameVia, UnlinkVia, RemovedVias);
    EndProgress();
}

void RestoreDuplicatePrimitives()
{
    AbortRequested = false;
    if (!DuplicatesOff)
        return;
    BeginProgress("Restoring duplicate primitives", true);
    SetProgressTotal(4);
    ReinsertAll(RemovedTracks, InsertTrack);
    StepProgress();
    ReinsertAll(RemovedArcs, InsertArc);
    StepProgress();
    ReinsertAll(RemovedVias, InsertVia);
    StepProgress();
    DuplicatesOff = false;
    if (CurrentBoard)
        CurrentBoard->Busy = BusyBefore;
    StepProgress();
    EndProgress();
}

int RemovedDuplicateCount()
{
    int N = 0;
    for (TRecordLinks* R = RemovedTracks; R; R = R->Next)
        ++N;
    for (TRecordLinks* R = RemovedVias; R; R = R->Next)
        ++N;
    for (TRecordLinks* R = RemovedArcs; R; R = R->Next)
        ++N;
    return N;
}
