/*
 * Keeps the global lists a polygon pour works on and moves their pieces to the board or back to
 * memory. ResetPourState opens a pour and EndPourState closes it; in between, a collector walks
 * the board and hangs flagged primitives on ObstacleList through AddObstacle. Finished tracks and
 * arcs leave through the commit functions, which stamp them with the current net and polygon.
 * ReleasePourWork frees the copies and obstacle nodes, so whatever still reads them has to run
 * before it.
 */
#include "pour/pour_state.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/status_walks.h"
#include "services/services.h"

#include <cmath>

std::vector<TOutlinePoint> PolygonPoints;
std::vector<TArc*> PolygonEdgeArcs;
TNet* PourNet = nullptr;
bool PourInProgress = false;

TPourObstacle* ObstacleList = nullptr;
TTrack* HorizontalHatchTracks = nullptr;
TTrack* VerticalHatchTracks = nullptr;
TTrack* BoundaryTracks = nullptr;
TArc* BoundaryArcs = nullptr;
TTrack* OutlineTracks = nullptr;
TArc* OutlineArcs = nullptr;
TTrack* ConnectionTracks = nullptr;

TTrack* OutlineTrackCopies = nullptr;
TArc* OutlineArcCopies = nullptr;
TTrack* ObstacleTrackCopies = nullptr;
TArc* ObstacleArcCopies = nullptr;
TVia* ObstacleViaCopies = nullptr;
TPad* ObstaclePadCopies = nullptr;
TFill* ObstacleFillCopies = nullptr;
TStringPrim* ObstacleStringCopies = nullptr;

TBoxGrid* ObstacleIndex = nullptr;
TBoxGrid* OutlineIndex = nullptr;

namespace {

// Reads Next before the delete, since the record is gone afterwards. List is taken by reference
// and ends nil, so freeing the same chain twice does nothing the second time.
template <typename T>
void FreeChain(T*& List)
{
    while (List) {
        T* Next = static_cast<T*>(List->Next);
        delete List;
        List = Next;
    }
}

template <typename T>
std::int32_t ChainLength(const T* List)
{
    std::int32_t N = 0;
    for (; List; List = static_cast<const T*>(List->Next))
        ++N;
    return N;
}

// Pops records off Source one by one and makes each the new head, keeping Prev valid in both
// directions. With Source 1, 2, 3 and Target 9 the result runs 3, 2, 1, 9. An empty Source returns
// Target unchanged.
template <typename T>
T* PrependChain(T* Target, T*& Source)
{
    while (Source) {
        T* R = Source;
        Source = static_cast<T*>(R->Next);
        R->Prev = nullptr;
        R->Next = Target;
        if (Target)
            Target->Prev = R;
        Target = R;
    }
    return Target;
}

// Deletes only the nodes; the primitives they point to belong to the board and stay.
void FreeObstacleNodes()
{
    while (ObstacleList) {
        TPourObstacle* Next = ObstacleList->Next;
        delete ObstacleList;
        ObstacleList = Next;
    }
}

void CollectObstacles(bool Selected)
{
    // Starts a fresh list without freeing nodes that still hang here, so an earlier list has to be
    // released first.
    ObstacleList = nullptr;
    auto Take = [&](TPrimitive* P, TPourObstacleKind Kind) {
        if (Selected ? IsPrimitiveSelected(P) : IsPrimitiveVisited(P))
            AddObstacle(P, Kind);
    };
    ForEachTrack([&](TTrack* P) { Take(P, po_Track); });
    ForEachVia([&](TVia* P) { Take(P, po_Via); });
    ForEachArc([&](TArc* P) { Take(P, po_Arc); });
    ForEachString([&](TStringPrim* P) { Take(P, po_String); });
    ForEachFill([&](TFill* P) { Take(P, po_Fill); });
    ForEachPad([&](TPad* P) { Take(P, po_Pad); });
    // Primitives owned by components are reached through their component. They are added last and
    // so stand at the head of the list.
    ForEachComponent([&](TComponent* C) {
        ForEachPrimitiveOfComponent(
            C, [&](TArc* P) { Take(P, po_Arc); }, [&](TFill* P) { Take(P, po_Fill); },
            [&](TPad* P) { Take(P, po_Pad); }, [&](TStringPrim* P) { Take(P, po_String); },
            [&](TTrack* P) { Take(P, po_Track); }, [&](TVia* P) { Take(P, po_Via); });
    });
}

} // namespace

void LoadPolygonOutline(const TPolygon* Polygon)
{
    PolygonPoints.clear();
    PolygonEdgeArcs.clear();
    if (!Polygon)
        return;
    // The loop includes Count, so a polygon with VertexCount 4 yields five points, indices 0 to 4.
    // The cap keeps the last index at PolygonMaxVertices - 1.
    const int Count = std::min<int>(Polygon->VertexCount, PolygonMaxVertices - 1);
    for (int I = 0; I <= Count; ++I) {
        PolygonPoints.push_back({ Polygon->Vertices[std::size_t(I)].X, Polygon->Vertices[std::size_t(I)].Y });
        // Entry 0 gets a nil placeholder so that both vectors share one index.
        PolygonEdgeArcs.push_back(I ? static_cast<TArc*>(Polygon->VertexArcs[std::size_t(I)]) : nullptr);
    }
}

void ResetPourState()
{
    ObstacleList = nullptr;
    OutlineTracks = nullptr;
    OutlineArcs = nullptr;
    OutlineTrackCopies = ObstacleTrackCopies = nullptr;
    OutlineArcCopies = ObstacleArcCopies = nullptr;
    ObstacleViaCopies = nullptr;
    ObstaclePadCopies = nullptr;
    ObstacleFillCopies = nullptr;
    ObstacleStringCopies = nullptr;
    SetCurrentNet(nullptr);
    PourInProgress = true;
    // Stays on until EndPourState, so each reset needs its matching end.
    NoNetConflictsAll = true;
}

void EndPourState()
{
    PourInProgress = false;
    NoNetConflictsAll = false;
}

// The new node goes to the head, so the list runs in reverse order of adding. When memory runs out
// the list is left as it was.
bool AddObstacle(TPrimitive* Primitive, TPourObstacleKind Kind)
{
    auto* Node = new (std::nothrow) TPourObstacle { ObstacleList, Primitive, Kind };
    if (!Node) {
        HandleOutOfMemory();
        return false;
    }
    ObstacleList = Node;
    return true;
}

std::int32_t ObstacleCount()
{
    std::int32_t N = 0;
    for (const TPourObstacle* O = ObstacleList; O; O = O->Next)
        ++N;
    return N;
}

void SelectObstacles()
{
    for (TPourObstacle* O = ObstacleList; O; O = O->Next)
        SelectPrimitive(O->Primitive);
}

void DeselectObstacles()
{
    for (TPourObstacle* O = ObstacleList; O; O = O->Next)
        DeselectPrimitive(O->Primitive);
}

void CollectVisitedObstacles()
{
    CollectObstacles(false);
}

void CollectSelectedObstacles()
{
    CollectObstacles(true);
}

void TakeSelectionAsObstacles()
{
    ClearAllVisitedFlags();
    CollectSelectedObstacles();
}

// Takes over the track: on a failed insertion it is freed and nothing is recorded. Its links are
// cleared too, so a caller walking a list must read Next before the call.
void CommitPourTrack(TTrack* Track)
{
    Track->Net = GetCurrentNet();
    Track->RouteConnection = nullptr;
    Track->Polygon = GetCurrentPolygon();
    Track->Next = Track->Prev = nullptr;
    if (InsertTrack(Track))
        RecordInsertion(uo_Track, Track);
    else
        FreeTrack(Track);
}

void CommitPourArc(TArc* Arc)
{
    Arc->Net = GetCurrentNet();
    Arc->RouteConnection = nullptr;
    Arc->Polygon = GetCurrentPolygon();
    Arc->Next = Arc->Prev = nullptr;
    if (InsertArc(Arc))
        RecordInsertion(uo_Arc, Arc);
    else
        FreeArc(Arc);
}

// Leaves Next and Prev alone, unlike CommitPourTrack, because the conversion still walks the
// tracks as a list and copies net and polygon from them to its fills.
void AdoptHatchTrack(TTrack* Track)
{
    Track->Net = GetCurrentNet();
    Track->RouteConnection = nullptr;
    Track->Polygon = GetCurrentPolygon();
}

void ReleasePourWork(TTrack*& Connection, TTrack*& Horizontal, TTrack*& Vertical)
{
    FreeChain(OutlineTrackCopies);
    FreeChain(OutlineArcCopies);
    FreeChain(ObstacleTrackCopies);
    FreeChain(ObstacleArcCopies);
    FreeChain(ObstacleViaCopies);
    FreeChain(ObstaclePadCopies);
    FreeChain(ObstacleFillCopies);
    FreeChain(ObstacleStringCopies);
    FreeObstacleNodes();
    // Without an abort these lists are left intact for the caller.
    if (AbortRequested) {
        FreeChain(OutlineTracks);
        FreeChain(OutlineArcs);
        FreeChain(Connection);
        FreeChain(Horizontal);
        FreeChain(Vertical);
    }
}

std::int32_t ListLength(const TTrack* List)
{
    return ChainLength(List);
}

std::int32_t ListLength(const TArc* List)
{
    return ChainLength(List);
}

TTrack* PrependTrackList(TTrack* Target, TTrack*& Source)
{
    return PrependChain(Target, Source);
}

TArc* PrependArcList(TArc* Target, TArc*& Source)
{
    return PrependChain(Target, Source);
}

void FreeTrackList(TTrack*& List)
{
    FreeChain(List);
}

void FreeArcList(TArc*& List)
{
    FreeChain(List);
}

// Must be alive while code reads the width or grid from the router setup. The destructor restores
// both on every way out of the scope, and nested objects unwind in reverse order.
TLentRouterSetup::TLentRouterSetup(TCoord TrackWidth, TCoord GridSize)
{
    TRouterSetup* R = GetRouterSetup();
    SavedWidth = R->TrackWidth;
    SavedGrid = R->RoutingGrid;
    R->TrackWidth = TrackWidth;
    R->RoutingGrid = double(GridSize);
}

TLentRouterSetup::~TLentRouterSetup()
{
    TRouterSetup* R = GetRouterSetup();
    R->TrackWidth = SavedWidth;
    R->RoutingGrid = SavedGrid;
}
