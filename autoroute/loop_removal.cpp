// Route loop removal and track division.
#include "autoroute/loop_removal.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/geometry.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/session_settings.h"
#include "model/shape_tests_arc.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/connected_copper.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

TLiftedCopper EndLiftedCopper;
TLiftedCopper StartLiftedCopper;

namespace {

// The copper held off the board while a loop is searched; the trace walks them as its own lists.
std::vector<TTrack*> WorkTracks;
std::vector<TArc*> WorkArcs;
std::vector<TVia*> WorkVias;

TConnection* LoopConnection = nullptr;
TLayer LoopLayer = TopLayer;

TCoord StartX()
{
    return SessionSettings->RouteStartX;
}
TCoord StartY()
{
    return SessionSettings->RouteStartY;
}
TCoord EndX()
{
    return SessionSettings->TrackCorner.StartX;
}
TCoord EndY()
{
    return SessionSettings->TrackCorner.StartY;
}

template <class T>
void PushHead(std::vector<T*>& List, T* P)
{
    List.insert(List.begin(), P);
}

template <class T>
void Remove(std::vector<T*>& List, T* P)
{
    List.erase(std::remove(List.begin(), List.end(), P), List.end());
}

bool TrackAt(const TTrack* T, TCoord X, TCoord Y)
{
    return PointNearSegment(double(X), double(Y), T->X1, T->Y1, T->X2, T->Y2, T->Width / 2.0);
}

bool ArcAt(const TArc* A, TCoord X, TCoord Y)
{
    TArcGeometry G;
    G.CenterX = A->CenterX, G.CenterY = A->CenterY, G.Radius = A->Radius;
    G.StartAngle = A->StartAngle, G.EndAngle = A->EndAngle;
    ComputeArcEndPoints(G);
    return PointNearArc(G, double(X), double(Y), A->Width / 2.0);
}

bool ViaAt(const TVia* V, TCoord X, TCoord Y, int Layer)
{
    const bool Spans = Layer == 0 || (Layer >= GetViaStartLayer(V) && Layer <= GetViaEndLayer(V));
    return Spans && PointDistance(double(X), double(Y), V->X, V->Y) <= V->Diameter / 2.0;
}

// The first board track at the point on the current layer, then (AnyLayer) on any signal layer; a
// track found on another layer makes its layer current. Lifting is only ever about copper that can be
// routed, so the other layers are not searched.
TTrack* FindTrackAt(TCoord X, TCoord Y, bool AnyLayer)
{
    TTrack* Found = nullptr;
    const auto Look = [&](TTrack* T) {
        if (!Found && !T->Component && TrackAt(T, X, Y))
            Found = T;
    };
    ForEachTrackOnLayer(Look, GetCurrentLayer());
    for (int L = TopLayer; AnyLayer && !Found && L <= BottomLayer; ++L)
        ForEachTrackOnLayer(Look, L);
    if (Found)
        SetCurrentLayer(Found->Layer);
    return Found;
}

TArc* FindArcAt(TCoord X, TCoord Y, bool AnyLayer)
{
    TArc* Found = nullptr;
    const auto Look = [&](TArc* A) {
        if (!Found && !A->Component && ArcAt(A, X, Y))
            Found = A;
    };
    ForEachArcOnLayer(Look, GetCurrentLayer());
    for (int L = TopLayer; AnyLayer && !Found && L <= BottomLayer; ++L)
        ForEachArcOnLayer(Look, L);
    if (Found)
        SetCurrentLayer(Found->Layer);
    return Found;
}

TVia* FindViaAt(TCoord X, TCoord Y, bool AnyLayer)
{
    TVia* Found = nullptr;
    const int Current = GetCurrentLayer();
    ForEachViaAnyLayer([&](TVia* V) {
        if (!Found && !V->Component && ViaAt(V, X, Y, Current))
            Found = V;
    });
    if (!Found && AnyLayer)
        ForEachViaAnyLayer([&](TVia* V) {
            if (!Found && !V->Component && ViaAt(V, X, Y, 0))
                Found = V;
        });
    return Found;
}

// Lifts everything of one kind at the point into the marked or the other list.
template <class T, class Finder, class Unlink>
void LiftKind(TCoord X, TCoord Y, Finder Find, Unlink UnlinkOne, std::vector<T*>& Marked, std::vector<T*>& Other,
    int& MarkedCount)
{
    bool First = true;
    for (T* P = Find(X, Y, First); P; P = Find(X, Y, First)) {
        First = false;
        // A record the board would not let go of is found again; the search stops there.
        if (std::find(Marked.begin(), Marked.end(), P) != Marked.end()
            || std::find(Other.begin(), Other.end(), P) != Other.end())
            break;
        UnlinkOne(P);
        if (TestStatusBits(P, ps_RouteMark)) {
            PushHead(Marked, P);
            ++MarkedCount;
        } else {
            PushHead(Other, P);
        }
    }
}

// True when a marked track was lifted.
bool LiftCopperAtPoint(TCoord X, TCoord Y, TLiftedCopper& Lists)
{
    if (!SessionSettings->LoopRemoval)
        return false;
    BeginBusyCursor();
    int Arcs = 0, Vias = 0, Tracks = 0;
    LiftKind<TArc>(X, Y, FindArcAt, UnlinkArc, Lists.MarkedArcs, Lists.OtherArcs, Arcs);
    LiftKind<TVia>(X, Y, FindViaAt, UnlinkVia, Lists.MarkedVias, Lists.OtherVias, Vias);
    LiftKind<TTrack>(X, Y, FindTrackAt, UnlinkTrack, Lists.MarkedTracks, Lists.OtherTracks, Tracks);
    EndBusyCursor();
    return Tracks > 0;
}

// The division, for a track on the board or one held off it (OnBoard false: the track and its new
// piece stay off the board).
TTrack* DivideTrack(TTrack* Track, TCoord& X, TCoord& Y, bool OnBoard)
{
    TTrack* Copy = AddTrack(*Track);
    if (!Copy)
        return nullptr;
    if (Track->X1 == Track->X2)
        X = Track->X1;
    else if (Track->Y1 == Track->Y2)
        Y = Track->Y1;
    else
        Y = static_cast<TCoord>(std::lround(
            Track->Y1 + (double(X) - Track->X1) * (double(Track->Y2) - Track->Y1) / (double(Track->X2) - Track->X1)));
    if ((X == Track->X1 && Y == Track->Y1) || (X == Track->X2 && Y == Track->Y2)) {
        UnlinkTrack(Copy);
        FreeTrack(Copy);
        return nullptr;
    }
    RecordFirstPointMove(uo_Track, Track, X, Track->X1, Y, Track->Y1);
    Track->X1 = X, Track->Y1 = Y;
    Copy->X2 = X, Copy->Y2 = Y;
    // Both changed their ends, so both are filed again by their new coordinates.
    if (OnBoard)
        RefileTrack(Track);
    RefileTrack(Copy);
    Copy->Status = ps_RouteMark;
    Copy->Net = Track->Net;
    Copy->RouteConnection = Track->RouteConnection;
    Copy->Polygon = Track->Polygon;
    RecordInsertion(uo_Track, Copy);
    return Copy;
}

void FreeRecord(TTrack* T)
{
    FreeTrack(T);
}
void FreeRecord(TArc* A)
{
    FreeArc(A);
}
void FreeRecord(TVia* V)
{
    FreeVia(V);
}

template <class T>
void DeleteLifted(T* P, TUndoObjectKind Kind)
{
    // A deletion the journal cannot keep would leave the record nowhere.
    if (!RecordDeletion(Kind, P))
        FreeRecord(P);
}

bool RemoveSpanningTrack(std::vector<TTrack*>& List)
{
    for (TTrack* T : List) {
        const bool Spans = PointNearSegment(EndX(), EndY(), T->X1, T->Y1, T->X2, T->Y2, T->Width)
            && PointNearSegment(StartX(), StartY(), T->X1, T->Y1, T->X2, T->Y2, T->Width);
        if (!Spans)
            continue;
        Remove(List, T);
        CallRedrawHook(&TRedrawHooks::HideTrack, T);
        DeleteLifted(T, uo_Track);
        return true;
    }
    return false;
}

void LiftMarkedCopper()
{
    WorkTracks.clear(), WorkArcs.clear(), WorkVias.clear();
    ForEachSignalTrack([](TTrack* T) {
        if (!T->Component && TestStatusBits(T, ps_RouteMark)) {
            UnlinkTrack(T);
            PushHead(WorkTracks, T);
        }
    });
    ForEachSignalArc([](TArc* A) {
        if (!A->Component && TestStatusBits(A, ps_RouteMark)) {
            UnlinkArc(A);
            PushHead(WorkArcs, A);
        }
    });
    ForEachViaAnyLayer([](TVia* V) {
        if (!V->Component && TestStatusBits(V, ps_RouteMark)) {
            UnlinkVia(V);
            PushHead(WorkVias, V);
        }
    });
}

template <class T>
void DeselectAllOf(const std::vector<T*>& List)
{
    for (T* P : List)
        DeselectPrimitive(P);
}

void ClearLoopTraceSelection()
{
    ForEachPad([](TPad* P) { DeselectPrimitive(P); });
    ForEachSignalFill([](TFill* F) { DeselectPrimitive(F); });
    ForEachSignalString([](TStringPrim* S) { DeselectPrimitive(S); });
    ForEachComponent([](TComponent* C) {
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            DeselectPrimitive(P);
        for (TFill* F = C->FillList; F; F = static_cast<TFill*>(F->Next))
            DeselectPrimitive(F);
        for (TStringPrim* S = C->StringList; S; S = static_cast<TStringPrim*>(S->Next))
            DeselectPrimitive(S);
    });
    DeselectAllOf(WorkTracks);
    DeselectAllOf(WorkArcs);
    DeselectAllOf(WorkVias);
}

// Chains a work list through the records' own links, as the trace walks it; Unchain clears them again
// so that no link of an off-board record points anywhere when it is inserted.
template <class T>
T* Chain(const std::vector<T*>& List)
{
    for (std::size_t I = 0; I < List.size(); ++I) {
        List[I]->Prev = I ? List[I - 1] : nullptr;
        List[I]->Next = I + 1 < List.size() ? List[I + 1] : nullptr;
    }
    return List.empty() ? nullptr : List.front();
}
template <class T>
void Unchain(const std::vector<T*>& List)
{
    for (T* P : List)
        P->Next = P->Prev = nullptr;
}

// One trace over the work lists, without drawing; AnyConnection off follows only the loop
// connection's copper. The trace passes through pads (and on into planes), so that copper meeting
// the target pad off the end point is reached as well.
void TraceWorkLists(TCoord X, TCoord Y, int Layer, bool AnyConnection)
{
    const bool Draw = DrawReached, Any = AnyNetMode, Lists = FloodUsesLists, Pass = PassThroughPads;
    TTrack* const Tracks = FloodTrackList;
    TArc* const Arcs = FloodArcList;
    TVia* const Vias = FloodViaList;
    DrawReached = false;
    AnyNetMode = AnyConnection;
    PassThroughPads = true;
    FloodUsesLists = true;
    FloodTrackList = Chain(WorkTracks);
    FloodArcList = Chain(WorkArcs);
    FloodViaList = Chain(WorkVias);
    SelectConnectedCopperAtPoint(X, Y, Layer);
    Unchain(WorkTracks), Unchain(WorkArcs), Unchain(WorkVias);
    FloodTrackList = Tracks, FloodArcList = Arcs, FloodViaList = Vias;
    DrawReached = Draw, AnyNetMode = Any, FloodUsesLists = Lists, PassThroughPads = Pass;
}

// Tries each lifted old piece at the end point: with it in the work lists, does a trace from it reach
// the given start piece? The piece that does gets the delete mark and stays in the work lists.
template <class T>
bool TraceFromEndPieces(std::vector<T*>& EndList, std::vector<T*>& Work, const TPrimitive* Given,
    void (*From)(const T*, TCoord&, TCoord&, int&))
{
    const std::vector<T*> Pieces = EndList;
    for (T* E : Pieces) {
        Remove(EndList, E);
        PushHead(Work, E);
        ClearLoopTraceSelection();
        TCoord X = 0, Y = 0;
        int Layer = 0;
        From(E, X, Y, Layer);
        TraceWorkLists(X, Y, Layer, true);
        if (IsPrimitiveSelected(Given)) {
            SetStatusBits(E, ps_WasDiagonal);
            return true;
        }
        Remove(Work, E);
        PushHead(EndList, E);
        DeselectPrimitive(E);
    }
    return false;
}

void TrackStart(const TTrack* T, TCoord& X, TCoord& Y, int& Layer)
{
    X = T->X1, Y = T->Y1, Layer = T->Layer;
}
void ArcStart(const TArc* A, TCoord& X, TCoord& Y, int& Layer)
{
    X = A->StartX, Y = A->StartY, Layer = A->Layer;
}
void ViaCentre(const TVia* V, TCoord& X, TCoord& Y, int& Layer)
{
    X = V->X, Y = V->Y, Layer = GetViaStartLayer(V);
}

bool TraceReachesLoopEnd(const TPrimitive* Given)
{
    ClearLoopTraceSelection();
    SetCurrentConnection(LoopConnection);
    TraceWorkLists(EndX(), EndY(), LoopLayer, false);
    if (IsPrimitiveSelected(Given))
        return true;
    return TraceFromEndPieces(EndLiftedCopper.MarkedTracks, WorkTracks, Given, TrackStart)
        || TraceFromEndPieces(EndLiftedCopper.MarkedArcs, WorkArcs, Given, ArcStart)
        || TraceFromEndPieces(EndLiftedCopper.MarkedVias, WorkVias, Given, ViaCentre);
}

// Tries each lifted old piece at the start point in turn; the one that the end reaches stays in the
// work lists.
template <class T>
bool FindLoopFromStartPieces(std::vector<T*>& StartList, std::vector<T*>& Work)
{
    const std::vector<T*> Pieces = StartList;
    for (T* S : Pieces) {
        ClearLoopTraceSelection();
        Remove(StartList, S);
        PushHead(Work, S);
        if (TraceReachesLoopEnd(S))
            return true;
        Remove(Work, S);
        PushHead(StartList, S);
    }
    return false;
}

template <class T>
void MarkLoopPieces(const std::vector<T*>& Work)
{
    for (T* P : Work)
        if (P->RouteConnection == LoopConnection && IsPrimitiveSelected(P) && TestStatusBits(P, ps_RouteMark))
            SetStatusBits(P, ps_WasDiagonal);
}

// What bears the delete mark is recorded as deleted and stays off the board; the rest goes back.
// Nothing deleted keeps its trace selection, so that Undo gives it back as it was.
template <class T, class Hide, class Insert>
void CommitWork(std::vector<T*>& Work, TUndoObjectKind Kind, Hide HideOne, Insert InsertOne)
{
    for (T* P : Work) {
        CallRedrawHook(HideOne, P);
        DeselectPrimitive(P);
        if (TestStatusBits(P, ps_WasDiagonal)) {
            ClearStatusBits(P, ps_WasDiagonal);
            DeleteLifted(P, Kind);
        } else {
            InsertOne(P);
        }
    }
    Work.clear();
}

void CommitLoopRemoval()
{
    CommitWork(WorkTracks, uo_Track, &TRedrawHooks::HideTrack, InsertTrack);
    CommitWork(WorkArcs, uo_Arc, &TRedrawHooks::HideArc, InsertArc);
    CommitWork(WorkVias, uo_Via, &TRedrawHooks::HideVia, InsertVia);
    EndBusyCursor();
}

template <class T, class Insert>
void InsertAll(std::vector<T*>& List, Insert InsertOne)
{
    for (T* P : List)
        InsertOne(P);
    List.clear();
}

void RestoreLists(TLiftedCopper& L)
{
    InsertAll(L.OtherTracks, InsertTrack);
    InsertAll(L.OtherArcs, InsertArc);
    InsertAll(L.OtherVias, InsertVia);
    InsertAll(L.MarkedTracks, InsertTrack);
    InsertAll(L.MarkedArcs, InsertArc);
    InsertAll(L.MarkedVias, InsertVia);
}

} // namespace

void ClearLiftedLists()
{
    EndLiftedCopper = TLiftedCopper {};
    StartLiftedCopper = TLiftedCopper {};
}

void LiftLoopEnds(TLayer StartLayer)
{
    if (!SessionSettings)
        return;
    LiftCopperAtPoint(EndX(), EndY(), EndLiftedCopper);
    std::vector<TTrack*>& EndMarked = EndLiftedCopper.MarkedTracks;
    if (!EndMarked.empty()) {
        TTrack* Piece = DivideTrack(
            EndMarked.front(), SessionSettings->TrackCorner.StartX, SessionSettings->TrackCorner.StartY, false);
        if (Piece) {
            UnlinkTrack(Piece);
            PushHead(EndMarked, Piece);
        }
    }
    SetCurrentLayer(StartLayer);
    LiftCopperAtPoint(StartX(), StartY(), StartLiftedCopper);
}

void RemoveRouteLoop(TConnection* Conn, TLayer Layer)
{
    if (!SessionSettings)
        return;
    if (RemoveSpanningTrack(EndLiftedCopper.MarkedTracks) || RemoveSpanningTrack(StartLiftedCopper.MarkedTracks))
        return;
    LoopConnection = Conn;
    LoopLayer = Layer;
    ForEachSignalTrack([](TTrack* T) { ClearStatusBits(T, ps_WasDiagonal); });
    ForEachSignalArc([](TArc* A) { ClearStatusBits(A, ps_WasDiagonal); });
    ForEachViaAnyLayer([](TVia* V) { ClearStatusBits(V, ps_WasDiagonal); });
    BeginBusyCursor();
    LiftMarkedCopper();
    const bool Found = FindLoopFromStartPieces(StartLiftedCopper.MarkedTracks, WorkTracks)
        || FindLoopFromStartPieces(StartLiftedCopper.MarkedVias, WorkVias)
        || FindLoopFromStartPieces(StartLiftedCopper.MarkedArcs, WorkArcs);
    if (Found) {
        MarkLoopPieces(WorkTracks);
        MarkLoopPieces(WorkArcs);
        MarkLoopPieces(WorkVias);
    }
    ClearLoopTraceSelection();
    CommitLoopRemoval();
}

void RestoreLiftedCopper()
{
    RestoreLists(EndLiftedCopper);
    RestoreLists(StartLiftedCopper);
}

TTrack* DivideTrackAtPoint(TTrack* Track, TCoord& X, TCoord& Y)
{
    return Track ? DivideTrack(Track, X, Y, true) : nullptr;
}
