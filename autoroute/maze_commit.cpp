// Rip-up and route commit.
#include "autoroute/maze_commit.h"

#include "autoroute/copper_index.h"
#include "autoroute/route_run.h"
#include "autoroute/router_debug_view.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

// Turns a finished maze path into tracks and vias, and takes routed connections off the board or
// puts them back. Ripped records are unlinked and held on the MazePass lists until they are
// restored by connection or discarded through the undo journal. The copper index and the run's
// counters are adjusted along with these moves. Painting goes through the shared
// MazeSearch.PaintCode, which the restore and net painting functions save and put back.
// PrepareNetCells opens a net's own cells for routing and MarkNetAsObstacle closes them again.
// Between StartNetWalks and StopNetWalks, net queries can use a snapshot instead of walking the
// board.
std::int16_t RippedCount = 0;

namespace {

// Board walks that must see every record even while an abort is pending: copper taken off the board
// has to go back whole.
struct TAbortHeld {
    bool Saved = AbortRequested;
    TAbortHeld() { AbortRequested = false; }
    // The OR keeps an abort that was raised while the walk ran; restoring Saved alone would lose
    // it.
    ~TAbortHeld() { AbortRequested = Saved || AbortRequested; }
};

// Overwrites Next, so the record must already be off its board list. The old head's Prev is not
// set, so these lists can be followed only through Next.
template <class T>
void Push(T*& Head, T* R)
{
    R->Next = Head;
    R->Prev = nullptr;
    Head = R;
}

bool OnGrid(TCoord X, TCoord Y)
{
    return IsOnRouteGrid(X) && IsOnRouteGrid(Y);
}

// Nodes without a pad and virtual pads are left out; a null net gives an empty list.
std::vector<TPad*> RealPadsOf(const TNet* Net)
{
    std::vector<TPad*> Pads;
    if (!Net)
        return Pads;
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        if (N->Pad && !IsPadVirtual(N->Pad))
            Pads.push_back(N->Pad);
    return Pads;
}

// Uses the net's own list when the copper index is on, otherwise filters the signal layers by net.
// The bodies passed in here only read or paint; copper that is to move is gathered into vectors
// first.
template <class F>
void ForEachNetTrack(const TNet* Net, F&& Body)
{
    if (IsCopperIndexOn()) {
        for (TTrack* T : NetCopper(Net).Tracks)
            Body(T);
        return;
    }
    for (int L = 1; L <= LastSignalLayer; ++L)
        ForEachTrackOnLayer(
            [&](TTrack* T) {
                if (T->Net == Net)
                    Body(T);
            },
            L);
}

template <class F>
void ForEachNetArc(const TNet* Net, F&& Body)
{
    if (IsCopperIndexOn()) {
        for (TArc* A : NetCopper(Net).Arcs)
            Body(A);
        return;
    }
    for (int L = 1; L <= LastSignalLayer; ++L)
        ForEachArcOnLayer(
            [&](TArc* A) {
                if (A->Net == Net)
                    Body(A);
            },
            L);
}

template <class F>
void ForEachNetVia(const TNet* Net, F&& Body)
{
    if (IsCopperIndexOn()) {
        for (TVia* V : NetCopper(Net).Vias)
            Body(V);
        return;
    }
    ForEachVia([&](TVia* V) {
        if (V->Net == Net)
            Body(V);
    });
    // The walk without the index needs this second pass to reach the vias held by components.
    ForEachComponentVia([&](TVia* V) {
        if (V->Net == Net)
            Body(V);
    });
}

void PaintVia(const TVia* V)
{
    RasteriseVia(V->X, V->Y, V->Diameter, GetViaStartLayer(V), GetViaEndLayer(V));
}

bool IsOnOwnMultiLayerPad(TCoord X, TCoord Y)
{
    // A quarter of the size to either side of the centre: a pad 60 wide accepts X up to 15 away.
    // The 64-bit difference cannot overflow.
    for (const TPad* P : RealPadsOf(GetCurrentNet()))
        if (P->Layer == MultiLayer && std::llabs(std::int64_t(X) - P->X) <= P->MidXSize / 4
            && std::llabs(std::int64_t(Y) - P->Y) <= P->MidYSize / 4)
            return true;
    return false;
}

// The test is a square, not a circle: with a diameter of 40, X and Y may each be up to 10 from the
// centre.
bool EndsOnVia(TCoord X, TCoord Y, const TVia* V)
{
    return std::llabs(std::int64_t(X) - V->X) <= V->Diameter / 4
        && std::llabs(std::int64_t(Y) - V->Y) <= V->Diameter / 4;
}

bool TrackEndsOnVia(const TTrack* T, const TVia* V)
{
    return T->Layer >= GetViaStartLayer(V) && T->Layer <= GetViaEndLayer(V)
        && (EndsOnVia(T->X1, T->Y1, V) || EndsOnVia(T->X2, T->Y2, V));
}

// A via of the current net already joins both layers at the point: a layer change there drills nothing new.
bool IsOnOwnVia(TCoord X, TCoord Y, int LayerA, int LayerB)
{
    bool Found = false;
    ForEachNetVia(GetCurrentNet(), [&](TVia* V) {
        // min and max make the direction of the change irrelevant: a via spanning layers 1 to 4
        // serves a change from 3 to 2 as well as from 2 to 3.
        Found = Found
            || (EndsOnVia(X, Y, V) && GetViaStartLayer(V) <= std::min(LayerA, LayerB)
                && GetViaEndLayer(V) >= std::max(LayerA, LayerB));
    });
    return Found;
}

// Another routed connection whose copper still ends on V, one that is not coming off now: the via stays
// on the board as its copper.
TConnection* ViaHeir(const TVia* V, const TConnection* Leaving, bool FailedLeave)
{
    // If a pending abort cut this walk short, a shared via could seem to have no heir and be
    // ripped from under another connection.
    const TAbortHeld Held;
    TConnection* Heir = nullptr;
    ForEachNetTrack(V->Net, [&](TTrack* T) {
        TConnection* R = T->RouteConnection;
        // Leaving names the one connection coming off. With FailedLeave, the connections marked
        // failed are leaving as well and cannot inherit. The first match wins.
        if (!Heir && R && R != Leaving && IsConnectionRouted(R) && !(FailedLeave && IsConnectionFailed(R))
            && TrackEndsOnVia(T, V))
            Heir = R;
    });
    return Heir;
}

void HandVia(TVia* V, TConnection* Heir)
{
    if (V->RouteConnection == Heir)
        return;
    // Copper is also looked up by connection, so the via is noted as taken under its old owner and
    // as laid under the new one. The journal entry likewise has to read the old owner before the
    // assignment.
    NoteCopperTaken(V);
    if (UndoRecording)
        RecordRouteConnectionChange(uo_Via, V, Heir, V->RouteConnection);
    V->RouteConnection = Heir;
    NoteCopperLaid(V);
}

bool IsPlaneConnected(const TPad* P)
{
    const std::uint8_t C = P ? P->PlaneConnection : 0;
    // True for 1, 2, 4, 5, 7, 8, 10 and 11; a null pad counts as 0 and is false.
    return C != 0 && C % 3 != 0 && C <= 12;
}

// Takes one record per call, so callers loop until it returns false. Records without an owner
// match whatever Conn is; a null Conn matches those alone.
template <class T>
bool TakeFromList(T*& Head, const TConnection* Conn, T*& Out)
{
    // Link points at the pointer that leads to the record, so the head and a middle record are
    // unlinked by the same assignment.
    for (T** Link = &Head; *Link; Link = reinterpret_cast<T**>(&(*Link)->Next)) {
        T* R = *Link;
        if (R->RouteConnection == Conn || R->RouteConnection == nullptr) {
            *Link = static_cast<T*>(R->Next);
            R->Next = nullptr;
            Out = R;
            return true;
        }
    }
    return false;
}

// Besides the rule of TakeFromList, a via also matches when a track in Back ends on it. Conn's
// tracks must therefore have been taken off the ripped list before the first call.
bool TakeViaFromList(const TConnection* Conn, const std::vector<TTrack*>& Back, TVia*& Out)
{
    for (TVia** Link = &MazePass.RippedVias; *Link; Link = reinterpret_cast<TVia**>(&(*Link)->Next)) {
        TVia* R = *Link;
        if (R->RouteConnection == Conn || R->RouteConnection == nullptr
            || (Conn && std::any_of(Back.begin(), Back.end(), [R](const TTrack* T) { return TrackEndsOnVia(T, R); }))) {
            *Link = static_cast<TVia*>(R->Next);
            R->Next = nullptr;
            Out = R;
            return true;
        }
    }
    return false;
}

// Looks for a different via of the net at the same spot whose span covers all of V's layers. The
// abort is held because a missed match would let a second via be laid there.
bool ViaStandsAt(const TVia* V)
{
    const TAbortHeld Held;
    bool Found = false;
    ForEachNetVia(V->Net, [&](TVia* O) {
        Found = Found
            || (O != V && EndsOnVia(V->X, V->Y, O) && GetViaStartLayer(O) <= GetViaStartLayer(V)
                && GetViaEndLayer(O) >= GetViaEndLayer(V));
    });
    return Found;
}

// Clears the site marks in the square around the via's block radius, with the bounds widened to
// whole cells: 10.4 to 15.2 covers cells 10 to 16.
void ClearViaSites(const TVia* V)
{
    const std::int32_t R = ViaBlockRadius(V->Diameter);
    const std::int32_t X1 = Trunc(ToCellUnits(double(V->X) - R)), Y1 = Trunc(ToCellUnits(double(V->Y) - R));
    const std::int32_t X2 = SaturateToInt32(CeilReal(ToCellUnits(double(V->X) + R)));
    const std::int32_t Y2 = SaturateToInt32(CeilReal(ToCellUnits(double(V->Y) + R)));
    for (std::int32_t Y = Y1; Y <= Y2; ++Y)
        for (std::int32_t X = X1; X <= X2; ++X)
            ClearViaSiteMark(X, Y);
}

// The -1 cancels the +1 that CommitPath or RestoreConnectionRouting added for the track. Unlinking
// must come before Push, which reuses the record's links.
void TakeTrack(TTrack* T)
{
    NoteCopperTaken(T);
    TRouteRunState& S = RouteRunState;
    AddTrackHugging(T->X1, T->Y1, T->X2, T->Y2, T->Layer, -1);
    CallRedrawHook(&TRedrawHooks::HideTrack, T);
    UnlinkTrack(T);
    Push(MazePass.RippedTracks, T);
    --S.PassTrackCount;
    --S.TotalTrackCount;
}

void TakeArc(TArc* A)
{
    NoteCopperTaken(A);
    TRouteRunState& S = RouteRunState;
    CallRedrawHook(&TRedrawHooks::HideArc, A);
    UnlinkArc(A);
    Push(MazePass.RippedArcs, A);
    --S.PassArcCount;
    --S.TotalArcCount;
}

// Also clears the via site marks around the spot, so that sites there can be judged anew.
void TakeVia(TVia* V)
{
    NoteCopperTaken(V);
    TRouteRunState& S = RouteRunState;
    ClearViaSites(V);
    CallRedrawHook(&TRedrawHooks::HideVia, V);
    UnlinkVia(V);
    Push(MazePass.RippedVias, V);
    --S.PassViaCount;
    --S.TotalViaCount;
}

struct TNetWalk {
    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TVia*> Vias;
    std::vector<TConnection*> Connections;
};
// A snapshot of plain pointers, valid from StartNetWalks to StopNetWalks. Taking or restoring
// copper does not update it, so whoever uses it has to test the records' present state.
struct TNetWalks {
    bool On = false;
    std::unordered_map<const TNet*, TNetWalk> ByNet;
} NetWalks;

// Uses find so that asking about an unknown net adds no entry; such a net gets the shared empty
// walk. The reference must not be kept past StopNetWalks, which clears the map.
const TNetWalk& NetWalkOf(const TNet* Net)
{
    static const TNetWalk None;
    const auto It = NetWalks.ByNet.find(Net);
    return It == NetWalks.ByNet.end() ? None : It->second;
}

// The copper of Conn on the signal layers, gathered before any of it moves.
void CollectConnectionCopper(const TConnection* Conn, std::vector<TTrack*>& Tracks, std::vector<TArc*>& Arcs,
    std::vector<TVia*>& Vias, bool FailedOrFree, const TNet* Net)
{
    // The lists are copied because the callers go on to take this copper, which is reported to the
    // index piece by piece.
    if (!FailedOrFree && IsCopperIndexOn()) {
        const TCopperLists& L = ConnectionCopper(Conn);
        Tracks = L.Tracks;
        Arcs = L.Arcs;
        Vias = L.Vias;
        return;
    }
    const TAbortHeld Held;
    // Two selections share this test. Normally a record must belong to Conn. With FailedOrFree,
    // Conn is ignored and the record must be unlocked copper of Net: owned copper counts if its
    // connection is failed, ownerless copper only if SmoothAny is set and the net's layer is
    // MultiLayer.
    auto Wanted = [&](const TPrimitive* P, TConnection* RC) {
        if (!FailedOrFree)
            return RC == Conn;
        if (P->Net != Net || !P->Unlocked)
            return false;
        if (RC)
            return IsConnectionFailed(RC);
        const TRouterSetup* Setup = GetRouterSetup();
        return Setup && Setup->SmoothAny && Net && Net->Layer == MultiLayer;
    };
    // Wanted runs on the snapshot at this point, so connections marked failed after StartNetWalks
    // are still picked up.
    if (FailedOrFree && NetWalks.On) {
        const TNetWalk& W = NetWalkOf(Net);
        for (TTrack* T : W.Tracks)
            if (Wanted(T, T->RouteConnection))
                Tracks.push_back(T);
        for (TArc* A : W.Arcs)
            if (Wanted(A, A->RouteConnection))
                Arcs.push_back(A);
        for (TVia* V : W.Vias)
            if (Wanted(V, V->RouteConnection))
                Vias.push_back(V);
        return;
    }
    for (int L = 1; L <= LastSignalLayer; ++L) {
        ForEachTrackOnLayer(
            [&](TTrack* T) {
                if (Wanted(T, T->RouteConnection))
                    Tracks.push_back(T);
            },
            L);
        ForEachArcOnLayer(
            [&](TArc* A) {
                if (Wanted(A, A->RouteConnection))
                    Arcs.push_back(A);
            },
            L);
    }
    ForEachVia([&](TVia* V) {
        if (Wanted(V, V->RouteConnection))
            Vias.push_back(V);
    });
}

// The primitive the last clearance test found in the way; nil for a kind the maze does not record.
TPrimitive* ConflictPrimitive()
{
    TPrimitive* Hit = nullptr;
    switch (ConflictKind) {
    case ck_Fill:
        Hit = ConflictFill;
        break;
    case ck_Pad:
        Hit = ConflictPad;
        break;
    case ck_Via:
        Hit = ConflictVia;
        break;
    case ck_Track:
        Hit = ConflictTrack;
        break;
    case ck_String:
        Hit = ConflictString;
        break;
    case ck_Arc:
        Hit = ConflictArc;
        break;
    default:
        break;
    }
    return Hit;
}

} // namespace

void RecordClearanceBlocker()
{
    TMazePassState& P = MazePass;
    if (P.BlockerCount >= MaxBlockers)
        return;
    // The conflict variables describe the latest clearance test, so this has to be called before
    // another test runs.
    TPrimitive* const Hit = ConflictPrimitive();
    if (!Hit)
        return;
    // The count is raised first, so entries start at index 1 and the last one sits at MaxBlockers.
    // Once the list is full, further blockers are dropped.
    ++P.BlockerCount;
    P.Blockers[static_cast<std::size_t>(P.BlockerCount)] = { ConflictKind, Hit };
}

// Tests all segments, then all layer changes, and only then lays anything, so a false result
// leaves the board as it was with at most one blocker recorded. The path is converted from cells
// to board coordinates in place, even on failure, so it must not be passed in a second time.
bool CommitPath(TPath& Path, int Count)
{
    for (int I = 0; I < Count; ++I) {
        TPathSegment& S = Path[static_cast<std::size_t>(I)];
        S.X1 = CellToCoord(S.X1);
        S.Y1 = CellToCoord(S.Y1);
        S.X2 = CellToCoord(S.X2);
        S.Y2 = CellToCoord(S.Y2);
    }
    for (int I = 0; I < Count; ++I) {
        const TPathSegment& S = Path[static_cast<std::size_t>(I)];
        if (!IsRouteSegmentClear(S.X1, S.Y1, S.X2, S.Y2, S.Layer, false)) {
            RecordClearanceBlocker();
            return false;
        }
    }
    // A via is needed where a segment starts on another layer than the one before it: layers 1, 1,
    // 2 need one, at the start of the third. An own multilayer pad or an own via already joins the
    // layers, so no free spot is asked for.
    for (int I = 1; I < Count; ++I) {
        const TPathSegment &S = Path[static_cast<std::size_t>(I)], &Prev = Path[static_cast<std::size_t>(I - 1)];
        if (S.Layer != Prev.Layer && !IsOnOwnMultiLayerPad(S.X1, S.Y1) && !IsOnOwnVia(S.X1, S.Y1, Prev.Layer, S.Layer)
            && !IsViaSpotClear(S.X1, S.Y1, Prev.Layer, S.Layer)) {
            RecordClearanceBlocker();
            return false;
        }
    }
    // This code stays set when the function returns.
    MazeSearch.PaintCode = cc_Obstacle;
    for (int I = 0; I < Count; ++I) {
        const TPathSegment& S = Path[static_cast<std::size_t>(I)];
        CreateRouterTrack(S.X1, S.Y1, S.X2, S.Y2, S.Layer);
        RasteriseTrack(S.X1, S.Y1, S.X2, S.Y2, RouteTrackWidth, S.Layer);
        // Counted once per track laid; TakeTrack subtracts the same amount.
        AddTrackHugging(S.X1, S.Y1, S.X2, S.Y2, S.Layer, 1);
    }
    for (int I = 1; I < Count; ++I) {
        const TPathSegment &S = Path[static_cast<std::size_t>(I)], &Prev = Path[static_cast<std::size_t>(I - 1)];
        // The net's own via there is shared: its owner's rip-up hands it on rather than taking it.
        if (S.Layer == Prev.Layer || IsOnOwnMultiLayerPad(S.X1, S.Y1) || IsOnOwnVia(S.X1, S.Y1, Prev.Layer, S.Layer))
            continue;
        CreateRouterVia(S.X1, S.Y1, Prev.Layer, S.Layer);
        RasteriseVia(S.X1, S.Y1, RouteViaSize, std::min(Prev.Layer, S.Layer), std::max(Prev.Layer, S.Layer));
    }
    return true;
}

// Moves all copper of Conn to the ripped lists and leaves it unrouted and marked failed. The
// routed-connection counters are not touched here: RipUpBlockersAt lowers them for the connections
// it rips.
void RipUpConnection(TConnection* Conn)
{
    if (!Conn)
        return;
    TConnection* Previous = GetCurrentConnection();
    TNet* PreviousNet = GetCurrentNet();
    SetCurrentConnection(Conn);
    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TVia*> Vias;
    CollectConnectionCopper(Conn, Tracks, Arcs, Vias, false, nullptr);
    for (TTrack* T : Tracks)
        TakeTrack(T);
    for (TArc* A : Arcs)
        TakeArc(A);
    // A via on which another routed connection still ends changes owner and stays; taking it would
    // break that connection.
    for (TVia* V : Vias)
        if (TConnection* Heir = ViaHeir(V, Conn, false))
            HandVia(V, Heir);
        else
            TakeVia(V);
    MarkConnectionUnroutedWithUndo(Conn);
    if (UndoRecording)
        RemoveVirtualConnectionEndsWithUndo(Conn);
    else
        RemoveVirtualConnectionEnds(Conn);
    MarkConnectionFailed(Conn);
    CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
    // The net may still have copper and pads on the board, so its cells are closed again before
    // the earlier connection becomes current.
    MarkNetAsObstacle(GetConnectionNet(Conn));
    // With no earlier connection, the net alone may have been current, so that is what gets
    // restored.
    if (Previous)
        SetCurrentConnection(Previous);
    else
        SetCurrentNet(PreviousNet);
}

// Frees one cell by ripping whatever blocks it, one connection at a time. The cell is tested as a
// zero-length segment on the given layer.
void RipUpBlockersAt(std::int32_t X, std::int32_t Y, int Layer)
{
    TRouteRunState& S = RouteRunState;
    RippedCount = 0;
    const TCoord BX = CellToCoord(X), BY = CellToCoord(Y);
    // Each step takes one connection off; a step that clears nothing would repeat for ever.
    for (int Guard = 0; Guard < 256 && !IsRouteSegmentClear(BX, BY, BX, BY, static_cast<TLayer>(Layer), false);
         ++Guard) {
        // Only a track or a via yields a connection to rip. A pad, fill, string or arc leaves
        // Blocker null, which ends the attempt below.
        TConnection* Blocker = nullptr;
        if (ConflictKind == ck_Track && ConflictTrack)
            Blocker = ConflictTrack->RouteConnection;
        else if (ConflictKind == ck_Via && ConflictVia)
            Blocker = ConflictVia->RouteConnection;
        MazePass.BlockerConnection = Blocker;
        if (DebugDraws(&TRouterDebugView::ShowExpansion))
            DebugDrawPrimitiveXor(ConflictKind, ConflictPrimitive());
        // Locked, hand-routed or plane copper is never taken off: give up and put back what was ripped.
        if (!Blocker || !CanRipUpConnection(Blocker)) {
            // The restore adds one to both counters per connection, so the rips are subtracted
            // first: after two rips, -2 and then +2 leave the totals unchanged.
            S.PassRoutedCount = static_cast<std::int32_t>(S.PassRoutedCount - RippedCount);
            S.RoutedConnectionCount = static_cast<std::int32_t>(S.RoutedConnectionCount - RippedCount);
            RippedCount = 0;
            RestoreRippedConnections();
            return;
        }
        UnmarkCurrentConnection();
        RipUpConnection(Blocker);
        ++RippedCount;
    }
    // Reached when the cell is clear or the guard has run out; the ripped connections stay on the
    // pending lists.
    S.PassRoutedCount -= RippedCount;
    S.RoutedConnectionCount -= RippedCount;
}

// Brings back Conn's ripped copper together with any ownerless pieces. Tracks go first because the
// via step needs them in Back. A null Conn restores ownerless pieces alone and changes no
// connection's state.
void RestoreConnectionRouting(TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    const std::int16_t Code = MazeSearch.PaintCode;
    // While rip-up marking is on, restored copper is painted as rippable rather than as a fixed
    // obstacle.
    MazeSearch.PaintCode = MazeBuild.RipUpMarking ? cc_Rippable : cc_Obstacle;
    std::vector<TTrack*> Back;
    for (TTrack* T = nullptr; TakeFromList(MazePass.RippedTracks, Conn, T);) {
        Back.push_back(T);
        RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, RouteTrackWidth, T->Layer);
        AddTrackHugging(T->X1, T->Y1, T->X2, T->Y2, T->Layer, 1);
        // The index is told only about a track that the board accepted.
        if (InsertTrack(T))
            NoteCopperLaid(T);
        CallRedrawHook(&TRedrawHooks::ShowTrack, T);
        ++S.PassTrackCount;
        ++S.TotalTrackCount;
    }
    for (TArc* A = nullptr; TakeFromList(MazePass.RippedArcs, Conn, A);) {
        PaintArcCells(A);
        if (InsertArc(A))
            NoteCopperLaid(A);
        CallRedrawHook(&TRedrawHooks::ShowArc, A);
        ++S.PassArcCount;
        ++S.TotalArcCount;
    }
    // A pending via another ripped connection owned comes back with Conn when Conn's copper ends on it;
    // one whose spot a via of the net holds again by now is not laid twice.
    for (TVia* V = nullptr; TakeViaFromList(Conn, Back, V);) {
        if (Conn && V->RouteConnection && V->RouteConnection != Conn) {
            if (UndoRecording)
                RecordRouteConnectionChange(uo_Via, V, Conn, V->RouteConnection);
            V->RouteConnection = Conn;
        }
        if (ViaStandsAt(V)) {
            // Once the journal has recorded the deletion the record must not be freed here;
            // without an entry nothing else would hold it.
            if (!(UndoRecording && RecordDeletion(uo_Via, V)))
                FreeVia(V);
            continue;
        }
        RasteriseVia(V->X, V->Y, RouteViaSize, GetViaStartLayer(V), GetViaEndLayer(V));
        if (InsertVia(V))
            NoteCopperLaid(V);
        CallRedrawHook(&TRedrawHooks::ShowVia, V);
        ++S.PassViaCount;
        ++S.TotalViaCount;
    }
    MazeSearch.PaintCode = Code;
    if (Conn) {
        ClearConnectionFailed(Conn);
        // The connection is booked to the pass now running, whichever pass routed it first.
        MarkConnectionRoutedWithUndo(Conn, static_cast<TRoutedBy>(S.RoutePassId));
        CallRedrawHook(&TRedrawHooks::HideConnection, Conn);
        ++S.PassRoutedCount;
        ++S.RoutedConnectionCount;
    }
    RippedCount = 0;
}

// Each round restores the connection that owns the first pending record. That record always
// matches its own owner, so the lists shrink every round and the guard is only an upper bound.
void RestoreRippedConnections()
{
    // The pending lists are walked directly, never through a board walk that an abort could cut short.
    for (int Guard = 0; Guard < 1'000'000 && HasRippedPrimitives(); ++Guard) {
        // Vias are looked at last, so those on which restored tracks end have already come back
        // with them.
        TConnection* Conn = MazePass.RippedTracks ? MazePass.RippedTracks->RouteConnection
            : MazePass.RippedArcs                 ? MazePass.RippedArcs->RouteConnection
                                                  : MazePass.RippedVias->RouteConnection;
        RestoreConnectionRouting(Conn);
    }
    RippedCount = 0;
}

bool HasRippedPrimitives()
{
    return MazePass.RippedTracks || MazePass.RippedArcs || MazePass.RippedVias;
}

// Ownerless vias count for any Conn, as they do when restoring. Vias that would come back only
// because one of Conn's tracks ends on them are not included.
int CountRippedVias(const TConnection* Conn)
{
    int N = 0;
    for (TVia* V = MazePass.RippedVias; V; V = static_cast<TVia*>(V->Next))
        if (V->RouteConnection == Conn || !V->RouteConnection)
            ++N;
    return N;
}

// Empties the ripped lists for good. A record goes to the journal when undo is recording and
// accepts it, otherwise it is freed; its link is cleared first so that it does not point into the
// list.
void DiscardRippedPrimitives()
{
    auto Discard = [](auto*& Head, TUndoObjectKind Kind, auto Free) {
        while (Head) {
            auto* R = Head;
            Head = static_cast<std::remove_reference_t<decltype(Head)>>(R->Next);
            R->Next = nullptr;
            if (!(UndoRecording && RecordDeletion(Kind, R)))
                Free(R);
        }
    };
    Discard(MazePass.RippedTracks, uo_Track, FreeTrack);
    Discard(MazePass.RippedArcs, uo_Arc, FreeArc);
    Discard(MazePass.RippedVias, uo_Via, FreeVia);
    RippedCount = 0;
}

// Decides from the connection's state, then the pass that routed it, then the locks on its copper.
// Null or unrouted connections are refused.
bool CanRipUpConnection(TConnection* Conn)
{
    if (!Conn || !IsConnectionRouted(Conn))
        return false;
    // During line-probe smoothing the routing pass alone decides; none of the later tests apply.
    if (MazePass.LineProbeSmoothing)
        return Conn->RoutedBy == rp_LineProbe;
    const TNet* Net = GetConnectionNet(Conn);
    // On a net assigned to a plane layer, a connection whose two pads both reach the plane is left
    // alone.
    if (Net && Net->Layer >= FirstPlaneLayer && Net->Layer <= LastPlaneLayer && Conn->Node1 && Conn->Node2
        && IsPlaneConnected(Conn->Node1->Pad) && IsPlaneConnected(Conn->Node2->Pad))
        return false;
    const TRoutedBy By = Conn->RoutedBy;
    const bool Routed
        = By == rp_PreRoute || By == rp_Memory || By == rp_LineProbe || By == rp_Maze || By == rp_Smoothing || By == 8;
    const TRouterSetup* Setup = GetRouterSetup();
    // SmoothAny also admits connections whose RoutedBy is none of the values listed above.
    if (!Routed && !(Setup && Setup->SmoothAny))
        return false;
    // Memory routes stay put until the late iterations.
    if (By == rp_Memory && !MazePass.LateIteration)
        return false;
    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TVia*> Vias;
    // One locked piece protects the whole connection. A connection with no copper passes.
    CollectConnectionCopper(Conn, Tracks, Arcs, Vias, false, nullptr);
    for (const TTrack* T : Tracks)
        if (!T->Unlocked)
            return false;
    for (const TArc* A : Arcs)
        if (!A->Unlocked)
            return false;
    for (const TVia* V : Vias)
        if (!V->Unlocked)
            return false;
    return true;
}

// Opens the net's own copper to the maze. All tracks and arcs are freed at full width before any
// centre line is painted; in a single loop, freeing one track could wipe the line of a neighbour
// that it touches.
void PrepareNetCells(TNet* Net)
{
    if (!Net)
        return;
    const std::int16_t Code = MazeSearch.PaintCode;
    const std::vector<TPad*> Pads = RealPadsOf(Net);
    MazeSearch.PaintCode = cc_Free;
    ForEachNetVia(Net, [](TVia* V) {
        if (OnGrid(V->X, V->Y))
            PaintVia(V);
    });
    for (TPad* P : Pads)
        ClearPadCells(P);
    MazeSearch.PaintCode = cc_Free;
    ForEachNetTrack(Net, [](TTrack* T) { RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, T->Width, T->Layer); });
    ForEachNetArc(Net, [](TArc* A) { RasteriseArc(A, A->Layer); });
    MazeSearch.PaintCode = cc_OwnCopper;
    // Width 0 leaves just the centre line as own copper, and only for tracks with both ends on the
    // grid.
    ForEachNetTrack(Net, [](TTrack* T) {
        if (OnGrid(T->X1, T->Y1) && OnGrid(T->X2, T->Y2))
            RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, 0, T->Layer);
    });
    // Vias come after the centre lines, so their area is freed first and then opened as a cross.
    // An off-grid via is freed and gets no cross.
    ForEachNetVia(Net, [](TVia* V) {
        MazeSearch.PaintCode = cc_Free;
        PaintVia(V);
        if (!OnGrid(V->X, V->Y))
            return;
        const int From = GetViaStartLayer(V), To = GetViaEndLayer(V);
        OpenViaCross(V->X, V->Y, V->Diameter, From, To);
        // Vias joining two adjacent layers get no centre mark: a span of 1 to 2 is skipped, 1 to 4
        // is marked.
        if (To != From + 1)
            MarkViaCentre(V->X, V->Y, From, To, cc_OwnViaCentre);
    });
    MazeSearch.PaintCode = cc_OwnCopper;
    for (TPad* P : Pads) {
        bool Turned = false;
        // Reduces the rotation to 0 up to 180, so 90, 270 and -90 all become 90 and swap the pad's
        // sizes. The tolerance absorbs floating-point error.
        double R = std::fmod(P->Rotation, 180.0);
        if (R < 0)
            R += 180.0;
        Turned = std::abs(R - 90.0) < 1e-9;
        const int First = P->Layer == MultiLayer ? 1 : P->Layer, Last = P->Layer == MultiLayer ? 16 : P->Layer;
        for (int L = First; L <= Last; ++L) {
            // Layers that are not signal layers or have no cell plane are passed over.
            if (!IsSignalLayer(L) || !CellMap.Planes[static_cast<std::size_t>(L)])
                continue;
            TCoord SX = GetPadXSizeOnLayer(P, L), SY = GetPadYSizeOnLayer(P, L);
            if (Turned)
                std::swap(SX, SY);
            OpenPadChannel(P->X, P->Y, SX, SY, L, P, Net);
        }
        // Written after the channels, so that opening them cannot overwrite the pad's centre.
        if (P->Layer == MultiLayer && OnGrid(P->X, P->Y))
            PutCell(Round(ToCellUnits(P->X)), Round(ToCellUnits(P->Y)), MultiLayer, cc_OwnPadCentre);
    }
    MazeSearch.PaintCode = Code;
}

// The counterpart of PrepareNetCells: paints the net's tracks, arcs, vias and pads at full size,
// as rippable while rip-up marking is on and as obstacles otherwise.
void MarkNetAsObstacle(TNet* Net)
{
    if (!Net)
        return;
    const std::int16_t Code = MazeSearch.PaintCode;
    MazeSearch.PaintCode = MazeBuild.RipUpMarking ? cc_Rippable : cc_Obstacle;
    ForEachNetTrack(Net, [](TTrack* T) { RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, T->Width, T->Layer); });
    ForEachNetArc(Net, [](TArc* A) { RasteriseArc(A, A->Layer); });
    ForEachNetVia(Net, [](TVia* V) { PaintVia(V); });
    for (TPad* P : RealPadsOf(Net))
        PaintPadCells(P);
    MazeSearch.PaintCode = Code;
}

// Sorts the signal copper and the route connections by net in one pass over the board, which saves
// a full walk per net later. An abort is held off because a partial snapshot would hide copper.
void StartNetWalks()
{
    NetWalks.ByNet.clear();
    const TAbortHeld Held;
    for (int L = 1; L <= LastSignalLayer; ++L) {
        ForEachTrackOnLayer([](TTrack* T) { NetWalks.ByNet[T->Net].Tracks.push_back(T); }, L);
        ForEachArcOnLayer([](TArc* A) { NetWalks.ByNet[A->Net].Arcs.push_back(A); }, L);
    }
    ForEachVia([](TVia* V) { NetWalks.ByNet[V->Net].Vias.push_back(V); });
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        NetWalks.ByNet[GetConnectionNet(C)].Connections.push_back(C);
    // Set last, so the snapshot is not used before it is complete.
    NetWalks.On = true;
}

void StopNetWalks()
{
    NetWalks.On = false;
    NetWalks.ByNet.clear();
}

// Returns a copy, so the caller can change the connections' state while looping over it.
std::vector<TConnection*> NetRouteConnections(const TNet* Net)
{
    if (NetWalks.On)
        return NetWalkOf(Net).Connections;
    std::vector<TConnection*> All;
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        if (GetConnectionNet(C) == Net)
            All.push_back(C);
    return All;
}

// Marks the rippable connections that Wanted accepts as failed, then takes the copper of all
// failed connections of the net in one sweep. A null Wanted accepts every rippable one.
// Connections that had failed earlier are swept up too.
void RipUpFailedNetCopper(TNet* Net, bool (*Wanted)(const TConnection*))
{
    if (!Net)
        return;
    const std::vector<TConnection*> Connections = NetRouteConnections(Net);
    for (TConnection* C : Connections)
        if (CanRipUpConnection(C) && (!Wanted || Wanted(C))) {
            MarkConnectionFailed(C);
            // CanRipUpConnection passes only routed connections, so one that is not routed is
            // never subtracted.
            --RouteRunState.RoutedConnectionCount;
        }
    std::vector<TTrack*> Tracks;
    std::vector<TArc*> Arcs;
    std::vector<TVia*> Vias;
    CollectConnectionCopper(nullptr, Tracks, Arcs, Vias, true, Net);
    const std::int16_t Code = MazeSearch.PaintCode;
    MazeSearch.PaintCode = cc_Free;
    for (TTrack* T : Tracks) {
        // Cells are freed while the record is still on the board, at the track's own width.
        RasteriseTrack(T->X1, T->Y1, T->X2, T->Y2, T->Width, T->Layer);
        TakeTrack(T);
    }
    for (TArc* A : Arcs) {
        RasteriseArc(A, A->Layer);
        TakeArc(A);
    }
    for (TVia* V : Vias) {
        // No single connection is leaving here, so the heir must be a routed connection that is
        // not marked failed.
        if (TConnection* Heir = ViaHeir(V, nullptr, true)) {
            HandVia(V, Heir);
            continue;
        }
        PaintVia(V);
        TakeVia(V);
    }
    MazeSearch.PaintCode = Code;
    // Unrouting waits until the copper is gone, because gathering it and choosing heirs both read
    // the failed marks. The mark is set again after the unrouting call, in the same order as in
    // RipUpConnection.
    for (TConnection* C : Connections)
        if (IsConnectionFailed(C)) {
            MarkConnectionUnroutedWithUndo(C);
            MarkConnectionFailed(C);
        }
}
