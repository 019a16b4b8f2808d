// Manual Route.
#include "ui/autoroute/manual_route.h"

#include "autoroute/loop_removal.h"
#include "autoroute/pass_driver.h"
#include "autoroute/route_run.h"
#include "edit/place_commands.h"
#include "edit/point_input.h"
#include "edit/track_placement.h"
#include "files/component_instancing.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/session_settings.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/online_drc.h"
#include "netlist/unroute.h"
#include "resources/command_ids.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/pick_loop.h"
#include "view/redraw.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr TRoutedBy rb_Manual = 0;

TConnection* ManualConnection = nullptr;
TNet* ManualNet = nullptr;
TLayer StartLayer = TopLayer;
TLayer PlacedLayer = TopLayer;
TConnection* SameEndsConnection = nullptr;

TTrackCorner& Anchor()
{
    return SessionSettings->TrackCorner;
}

bool IsRoutedForManual(const TConnection* C)
{
    return C == ManualConnection;
}

template <class Proc>
void ForEachConnectionCopper(Proc&& Visit)
{
    ForEachSignalTrack([&](TTrack* T) {
        if (IsRoutedForManual(T->RouteConnection))
            Visit(T, &ShowTrack, &EraseTrack, &DrawTrack);
    });
    ForEachSignalArc([&](TArc* A) {
        if (IsRoutedForManual(A->RouteConnection))
            Visit(A, &ShowArc, &EraseArc, &DrawArc);
    });
    ForEachViaAnyLayer([&](TVia* V) {
        if (IsRoutedForManual(V->RouteConnection))
            Visit(V, &ShowVia, &EraseVia, &DrawVia);
    });
}

void HighlightConnectionCopper()
{
    ForEachConnectionCopper([](auto* P, auto, auto, auto Draw) {
        SelectPrimitive(P);
        Draw(P);
    });
}

void RedrawConnectionCopper()
{
    ForEachConnectionCopper([](auto* P, auto Show, auto Erase, auto) {
        SelectPrimitive(P);
        Erase(P);
        DeselectPrimitive(P);
        Show(P);
    });
}

// Exactly the connection's copper of its net bears the route mark afterwards.
void MarkOldConnectionCopper(TConnection* Conn)
{
    BeginBusyCursor();
    ManualConnection = Conn;
    TPad* First = Conn && Conn->Node1 ? Conn->Node1->Pad : nullptr;
    ManualNet = First ? First->Net : GetCurrentNet();
    const auto Mark = [](TPrimitive* P, const TConnection* Routed) {
        if (Routed == ManualConnection && P->Net == ManualNet)
            SetStatusBits(P, ps_RouteMark);
        else
            ClearStatusBits(P, ps_RouteMark);
    };
    ForEachSignalTrack([&](TTrack* T) { Mark(T, T->RouteConnection); });
    ForEachSignalArc([&](TArc* A) { Mark(A, A->RouteConnection); });
    ForEachViaAnyLayer([&](TVia* V) { Mark(V, V->RouteConnection); });
    EndBusyCursor();
}

void ClearRealPadVisits(TNet* Net)
{
    for (TNode* N = Net->NodeList; N; N = static_cast<TNode*>(N->Next))
        ClearStatusBits(GetNodeRealPad(N), ps_Visited);
}

// A depth-first walk over the net's connections taken as edges between real pads. The walk keeps its
// own stack, so a long chain of connections cannot exhaust the machine's.
void MarkReachablePads(TNet* Net, TNode* Node)
{
    std::vector<TNode*> Stack { Node };
    while (!Stack.empty()) {
        TNode* At = Stack.back();
        Stack.pop_back();
        TPad* Pad = GetNodeRealPad(At);
        if (!Pad || IsPrimitiveVisited(Pad))
            continue;
        SetStatusBits(Pad, ps_Visited);
        for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next)) {
            TPad* P1 = GetNodeRealPad(C->Node1);
            TPad* P2 = GetNodeRealPad(C->Node2);
            if (P1 == Pad && P2 && !IsPrimitiveVisited(P2))
                Stack.push_back(C->Node2);
            else if (P2 == Pad && P1 && !IsPrimitiveVisited(P1))
                Stack.push_back(C->Node1);
        }
    }
}

bool FindConnectionWithSameEnds(TConnection* List, TConnection* Conn)
{
    TPad* A = GetNodeRealPad(Conn->Node1);
    TPad* B = GetNodeRealPad(Conn->Node2);
    for (TConnection* C = List; C; C = static_cast<TConnection*>(C->Next)) {
        TPad* P1 = GetNodeRealPad(C->Node1);
        TPad* P2 = GetNodeRealPad(C->Node2);
        if ((P1 == A && P2 == B) || (P1 == B && P2 == A)) {
            SameEndsConnection = C;
            return true;
        }
    }
    SameEndsConnection = nullptr;
    return false;
}

// The copper routed for From becomes routed for To, each change recorded so that Undo gives it back.
void TransferRoutedCopper(TConnection* From, TConnection* To)
{
    const auto Move = [&](TUndoObjectKind Kind, auto* P) {
        if (P->RouteConnection != From)
            return;
        RecordRouteConnectionChange(Kind, P, To, From);
        P->RouteConnection = To;
    };
    ForEachSignalTrack([&](TTrack* T) { Move(uo_Track, T); });
    ForEachViaAnyLayer([&](TVia* V) { Move(uo_Via, V); });
    ForEachSignalArc([&](TArc* A) { Move(uo_Arc, A); });
}

// The path ended on another pad of the net: Conn now runs there, a connection that duplicates it
// goes, and the old target gets a connection of its own when nothing else joins it any more.
void Retarget(TNet* Net, TConnection* Conn, TNode* SavedNode, TCoord& TargetX, TCoord& TargetY)
{
    RecordConnectionNodeChange(uo_Connection, Conn, Conn->Node2, SavedNode, false);
    UnlinkConnection(Conn);
    if (FindConnectionWithSameEnds(Net->ConnectionList, Conn)) {
        TConnection* D = SameEndsConnection;
        if (SessionSettings->LoopRemoval)
            UnrouteConnection(D);
        else
            TransferRoutedCopper(D, Conn);
        if (IsConnectionShown(D))
            EraseConnection(D);
        UnlinkConnection(D);
        RecordDeletion(uo_Connection, D);
    }
    InsertConnection(Conn);
    if (TPad* New = GetNodeRealPad(Conn->Node2)) {
        TargetX = New->X;
        TargetY = New->Y;
    }
    ClearRealPadVisits(Net);
    MarkReachablePads(Net, Conn->Node2);
    TPad* Old = GetNodeRealPad(SavedNode);
    if (Old && !IsPrimitiveVisited(Old)) {
        TConnection* Link = AddConnectionToList(Net->ConnectionList);
        if (Link) {
            Link->Node1 = Conn->Node2;
            Link->Node2 = SavedNode;
            Link->Flags = cf_Shown;
            DrawConnection(Link);
            RecordInsertion(uo_Connection, Link);
            MarkBoardModified();
            RecordNetTopologyChange(uo_Net, Net, nt_Manual, Net->Topology);
            Net->Topology = nt_Manual;
        }
    }
    ClearRealPadVisits(Net);
}

// The closing track from the end point to the target, and a via there when the target lies on another
// layer; what cannot be made is skipped.
void CloseOntoTarget(TNet* Net, TConnection* Conn, TCoord TargetX, TCoord TargetY, TLayer TargetLayer)
{
    const TTrackCorner& A = Anchor();
    if (TTrack* T = AddTrackFromTemplate(A.StartX, A.StartY, TargetX, TargetY)) {
        RecordInsertion(uo_Track, T);
        T->Status = 0;
        T->Net = Net;
        T->RouteConnection = Conn;
        DrawTrack(T);
        LastPlacedKind = PlacedTrackKind;
        LastPlacedObject = T;
    }
    if (TargetLayer != MultiLayer && TargetLayer != GetCurrentLayer()) {
        if (TVia* V = AddViaFromTemplate(TargetX, TargetY)) {
            RecordInsertion(uo_Via, V);
            V->Status = 0;
            V->Net = Net;
            V->RouteConnection = Conn;
            DrawVia(V);
            LastPlacedKind = PlacedViaKind;
            LastPlacedObject = V;
        }
    }
}

// The completion key of the track placement: the rest by the line-probe patterns, in a run of its own,
// recorded into the cycle's group.
void RouteRestByLineProbe(TConnection* Conn)
{
    const bool Recording = UndoRecording;
    RouteRunState.RouteScopeNet = nullptr;
    RouteRunState.RouteScopeComponent = nullptr;
    BeginBusyCursor();
    RouteConnectionByLineProbe(Conn);
    EndBusyCursor();
    UndoRecording = Recording;
}

// A picked track: divided at the pick point; a routed connection's nearer end moves there. False when
// the cycle ends here (a free track).
bool PrepareFromTrack(TNet*& Net, TConnection*& Conn)
{
    FindTrackAtPick();
    TTrack* T = PickCursor.Track;
    if (!T) {
        Beep();
        return false;
    }
    Net = T->Net;
    Conn = T->RouteConnection;
    DivideTrackAtPoint(T, LastPickX, LastPickY);
    SetCurrentLayer(T->Layer);
    MarkBoardModified();
    ManualConnection = Conn;
    if (!Conn)
        return false;
    HighlightConnectionCopper();
    if (IsConnectionRouted(Conn) && Conn->Node1 && Conn->Node1->Pad && Conn->Node2 && Conn->Node2->Pad) {
        const TLayer Layer = IsMultiLayerPadAt(LastPickX, LastPickY) ? MultiLayer : GetCurrentLayer();
        const TPad* P1 = Conn->Node1->Pad;
        const TPad* P2 = Conn->Node2->Pad;
        const double D1 = PointDistance(LastPickX, LastPickY, P1->X, P1->Y);
        const double D2 = PointDistance(LastPickX, LastPickY, P2->X, P2->Y);
        // Recorded, so that Undo puts the connection's end back with the rest of the cycle.
        MoveConnectionEndWithUndo(Conn, Net, Layer, LastPickX, LastPickY, D1 <= D2);
    }
    return true;
}

void MarkRoutedAsBefore(TConnection* Conn, bool WasRouted)
{
    if (WasRouted) {
        // Marking it routed drops the virtual end the pick gave it: recorded, so that Redo drops it too.
        RemoveVirtualConnectionEndsWithUndo(Conn);
        if (!IsConnectionRouted(Conn) || Conn->RoutedBy != rb_Manual)
            RecordRoutedStateChange(Conn, true, rb_Manual);
        MarkConnectionRouted(Conn, rb_Manual);
        EraseConnection(Conn);
    } else {
        if (IsConnectionRouted(Conn))
            RecordRoutedStateChange(Conn, false, 0);
        MarkConnectionUnrouted(Conn);
        DrawConnection(Conn);
    }
}

void RouteCycle(TNet* Net, TConnection* Conn)
{
    bool WasRouted = IsConnectionRouted(Conn);
    MarkOldConnectionCopper(Conn);
    SetCurrentConnection(Conn);
    if (!LoadConnectionEndsUnordered(Conn)) {
        Beep();
        return;
    }
    if (!Net)
        Net = GetConnectionNet(Conn);
    const double DA = PointDistance(GetBoardViewCenterX(), GetBoardViewCenterY(), ConnectionEnds.X1, ConnectionEnds.Y1);
    const double DB = PointDistance(GetBoardViewCenterX(), GetBoardViewCenterY(), ConnectionEnds.X2, ConnectionEnds.Y2);
    if (DA > DB) {
        RecordConnectionEndsSwap(uo_Connection, Conn);
        SwapConnectionEnds(Conn);
        LoadConnectionEndsUnordered(Conn);
    }
    SessionSettings->RouteStartX = ConnectionEnds.X1;
    SessionSettings->RouteStartY = ConnectionEnds.Y1;
    EraseConnection(Conn);
    TSessionSettings& S = *SessionSettings;
    const TCoord Width = S.TrackWidth, Via = S.ViaSize, Hole = S.ViaHoleSize;
    S.TrackWidth = RouteTrackWidth;
    S.ViaSize = RouteViaSize;
    S.ViaHoleSize = GetRouterSetup()->ViaHole;
    UndoRecording = true;
    if (Conn->Node1 && Conn->Node1->Pad && Conn->Node1->Pad->Layer != MultiLayer)
        SetCurrentLayer(Conn->Node1->Pad->Layer);
    StartLayer = GetCurrentLayer();
    const std::uint8_t Reconnect = S.DynamicReconnect;
    if (Reconnect && WasRouted)
        S.DynamicReconnect = 0;
    if (RouteConnectionByHand(Net, Conn)) {
        EraseConnection(Conn);
        MarkConnectionRoutedWithUndo(Conn, rb_Manual);
        WasRouted = true;
    } else {
        MarkRoutedAsBefore(Conn, WasRouted);
    }
    S.DynamicReconnect = Reconnect;
    ClearLiftedLists();
    if (S.RouteStartX != Anchor().StartX || S.RouteStartY != Anchor().StartY) {
        LiftLoopEnds(StartLayer);
        RemoveRouteLoop(Conn, PlacedLayer);
        MarkRoutedAsBefore(Conn, WasRouted);
    }
    RestoreLiftedCopper();
    ManualConnection = Conn;
    RedrawConnectionCopper();
    // The cycle marks the connection routed with its line still shown, and the routed flag's replay hides
    // the line: the marks as the cycle leaves them are kept, so that Redo comes back to them.
    RecordConnectionFlagsSet(Conn, Conn->Flags, Conn->Flags);
    UndoRecording = false;
    S.TrackWidth = Width;
    S.ViaSize = Via;
    S.ViaHoleSize = Hole;
    RunOnlineDrc();
}

} // namespace

bool IsMultiLayerPadAt(TCoord X, TCoord Y)
{
    bool Found = false;
    const auto Test = [&](TPad* P) { Found = Found || (P->Layer == MultiLayer && P->X == X && P->Y == Y); };
    ForEachComponent([&](TComponent* C) {
        for (TPad* P = C->PadList; P && !Found; P = static_cast<TPad*>(P->Next))
            Test(P);
    });
    if (!Found)
        ForEachPad(Test);
    return Found;
}

bool RouteConnectionByHand(TNet* Net, TConnection* Conn)
{
    TTrackCorner& A = Anchor();
    A.StartX = ConnectionEnds.X1;
    A.StartY = ConnectionEnds.Y1;
    TCoord TargetX = ConnectionEnds.X2, TargetY = ConnectionEnds.Y2;
    TLayer TargetLayer = ConnectionEnds.Layer2;
    MoveCursorTo(A.StartX, A.StartY);
    TNode* SavedNode = Conn->Node2;
    const bool RoutedBefore = IsConnectionRouted(Conn);
    // The whole cycle is one undo step, so the placement records into the cycle's group.
    if (!PlaceTrackLoop(Conn, false)) {
        Conn->Node2 = SavedNode;
        return false;
    }
    TNode* const Followed = Conn->Node2;
    if (Followed != SavedNode && Followed && Followed->Pad && SavedNode && IsPadVirtual(SavedNode->Pad)
        && GetNodeRealPad(Followed) == GetNodeRealPad(SavedNode) && !IsConnectionRouted(Conn)) {
        // The line followed the cursor from the virtual end to the pad it stands for: the same pad, so the
        // connection keeps its end (a node left to no connection would stay on the board, and Undo could
        // not give the end back); the path is closed on that pad when it reaches it.
        Conn->Node2 = SavedNode;
        TargetX = Followed->Pad->X;
        TargetY = Followed->Pad->Y;
        TargetLayer = Followed->Pad->Layer;
    }
    if (SessionSettings->DynamicReconnect && Net && GetNodeRealPad(Conn->Node2) != GetNodeRealPad(SavedNode)) {
        Retarget(Net, Conn, SavedNode, TargetX, TargetY);
        if (const TPad* New = GetNodeRealPad(Conn->Node2))
            TargetLayer = New->Layer;
    }
    PlacedLayer = GetCurrentLayer();
    // The completion key may have routed it already.
    if (!RoutedBefore && IsConnectionRouted(Conn))
        return true;
    const std::int64_t W = SessionSettings->TrackWidth;
    if (std::llabs(std::int64_t(A.StartX) - TargetX) <= W && std::llabs(std::int64_t(A.StartY) - TargetY) <= W) {
        CloseOntoTarget(Net ? Net : GetCurrentNet(), Conn, TargetX, TargetY, TargetLayer);
        return true;
    }
    // Partly routed: the connection now begins at the end of the path.
    MoveConnectionEndWithUndo(Conn, Net, GetCurrentLayer(), A.StartX, A.StartY, true);
    return false;
}

void ManualRoute()
{
    if (!SessionSettings)
        return;
    for (;;) {
        TNet* Net = nullptr;
        TConnection* Conn = nullptr;
        if (!PickConnection(Net, Conn)) {
            SetCurrentNet(nullptr);
            return;
        }
        BeginUndoGroup("Route Manual");
        if ((!Net || !Conn) && !PrepareFromTrack(Net, Conn))
            continue;
        RouteCycle(Net, Conn);
    }
}

void RegisterManualRouteCommand()
{
    RouteRestOfConnection = RouteRestByLineProbe;
    SetCommandHandler(Cmd::AutoManualRoute, [](TMainFrame*) { ManualRoute(); });
}
