#include "pour/net_connection.h"

#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/status_word.h"
#include "netlist/clearance_shapes.h"
#include "pour/hatch_generator.h"
#include "pour/pour_clipping.h"
#include "pour/pour_state.h"
#include "services/services.h"

#include <vector>

namespace {

void Unselect(TTrack* List)
{
    for (; List; List = static_cast<TTrack*>(List->Next))
        DeselectPrimitive(List);
}

bool Touches(TSpatialNode* Leaf, const TClearanceShape& S)
{
    if (GetSpatialLeafKind(Leaf) == sx_Track)
        return TrackOverlapsShape(static_cast<TTrack*>(Leaf->Prim), S);
    if (GetSpatialLeafKind(Leaf) == sx_Arc)
        return ArcOverlapsShape(static_cast<TArc*>(Leaf->Prim), S);
    return false;
}

// Selects every piece of the current index that touching copper joins to the start shape.
void SelectTouchingPieces(const TClearanceShape& Start)
{
    std::vector<TClearanceShape> Pending { Start };
    while (!Pending.empty() && !AbortRequested) {
        const TClearanceShape S = Pending.back();
        Pending.pop_back();
        THitNode* Hits = nullptr;
        FindShapeNeighbours(S, false, false, Hits);
        for (THitNode* H = Hits; H; H = H->Next) {
            TPrimitive* P = H->Leaf->Prim;
            if (IsPrimitiveSelected(P) || !Touches(H->Leaf, S))
                continue;
            SelectPrimitive(P);
            TClearanceShape Next;
            if (GetSpatialLeafKind(H->Leaf) == sx_Track)
                BuildTrackShape(static_cast<TTrack*>(P), Next);
            else
                BuildArcShape(static_cast<TArc*>(P), Next);
            Pending.push_back(Next);
        }
        ReleaseHitList(Hits);
    }
}

} // namespace

TTrack* ConnectPadsToNet(TLayer Layer, TNet* Net, TSpatialIndex* Obstacles)
{
    const TDesignRules* R = GetDesignRules();
    const TCoord L = GetRouterSetup()->TrackWidth / 2 + R->TrackClearance + R->PadClearance;
    BeginProgress("Connecting to net " + (Net ? Net->Name : std::string()), false);
    SetProgressTotal(ObstacleCount());
    TTrack* Spokes = nullptr;
    for (TPourObstacle* O = ObstacleList; O && !AbortRequested; O = O->Next) {
        StepProgress();
        if (O->Kind != po_Pad)
            continue;
        const auto* Pad = static_cast<TPad*>(O->Primitive);
        if (Pad->Net != Net || Pad->Layer == KeepOutLayer || !IsPointInOutline(Pad->X, Pad->Y))
            continue;
        const TCoord X = Pad->X, Y = Pad->Y;
        const TCoord DX = GetPadXExtentOnLayer(Pad, Layer) / 2 + L;
        const TCoord DY = GetPadYExtentOnLayer(Pad, Layer) / 2 + L;
        if (IsPointInOutline(X + DX, Y))
            AddHatchTrack(X, Y, X + DX, Y, Layer, Spokes);
        if (IsPointInOutline(X - DX, Y))
            AddHatchTrack(X - DX, Y, X, Y, Layer, Spokes);
        if (IsPointInOutline(X, Y + DY))
            AddHatchTrack(X, Y, X, Y + DY, Layer, Spokes);
        if (IsPointInOutline(X, Y - DY))
            AddHatchTrack(X, Y - DY, X, Y, Layer, Spokes);
    }
    SetCurrentSpatialIndex(Obstacles);
    TTrack* Kept = ClipTrackPieces(Net, cm_Anywhere, Spokes);
    EndProgress();
    return Kept;
}

bool DropDeadCopper(
    TTrack*& Connection, TTrack*& Horizontal, TTrack*& Vertical, TTrack*& Outline, TArc*& Arcs, TLayer Layer, TNet* Net)
{
    Unselect(Horizontal);
    Unselect(Vertical);
    Unselect(Outline);
    Unselect(Connection);
    for (TArc* A = Arcs; A; A = static_cast<TArc*>(A->Next))
        DeselectPrimitive(A);
    TTrack* Tracks[20] = { Horizontal, Vertical, Outline, Connection };
    TArc* ArcLists[20] = { Arcs };
    TVia* Vias[20] = {};
    TFill* Fills[20] = {};
    TStringPrim* Strings[20] = {};
    TPad* Pads[20] = {};
    const std::int32_t Total = ListLength(Horizontal) + ListLength(Vertical) + ListLength(Outline)
        + ListLength(Connection) + ListLength(Arcs);
    TSpatialIndex* Saved = GetCurrentSpatialIndex();
    TSpatialIndex* Index = BuildSpatialIndexFor(
        Tracks, ArcLists, Vias, Fills, Strings, Pads, 4, 1, 0, 0, 0, 0, Total, static_cast<std::int16_t>(Layer), false);
    if (!Index) {
        SetCurrentSpatialIndex(Saved);
        return false;
    }
    SetCurrentSpatialIndex(Index);
    BeginProgress("Removing dead copper from net " + (Net ? Net->Name : std::string()), false);
    SetProgressTotal(Total - ListLength(Connection) + ObstacleCount());
    // Touching is joining: bare copper outlines.
    ZeroClearanceRules();
    for (TPourObstacle* O = ObstacleList; O && !AbortRequested; O = O->Next) {
        StepProgress();
        if (O->Kind != po_Pad || O->Primitive->Net != Net)
            continue;
        TClearanceShape S;
        BuildPadShape(static_cast<TPad*>(O->Primitive), S, Layer);
        SelectTouchingPieces(S);
    }
    Horizontal = KeepSelectedTracks(Horizontal);
    Vertical = KeepSelectedTracks(Vertical);
    Outline = KeepSelectedTracks(Outline);
    Arcs = KeepSelectedArcs(Arcs);
    EndProgress();
    FreeSpatialIndexOf(Index);
    SetCurrentSpatialIndex(Saved);
    return true;
}

TTrack* KeepSelectedTracks(TTrack* List)
{
    TTrack* Out = nullptr;
    while (List) {
        TTrack* T = List;
        List = static_cast<TTrack*>(T->Next);
        if (IsPrimitiveSelected(T)) {
            StepProgress();
            DeselectPrimitive(T);
            T->Status |= ps_Visited;
            T->Prev = nullptr;
            T->Next = Out;
            if (Out)
                Out->Prev = T;
            Out = T;
        } else {
            delete T;
        }
    }
    return Out;
}

TArc* KeepSelectedArcs(TArc* List)
{
    TArc* Out = nullptr;
    while (List) {
        TArc* A = List;
        List = static_cast<TArc*>(A->Next);
        if (IsPrimitiveSelected(A) && !AbortRequested) {
            DeselectPrimitive(A);
            A->Prev = nullptr;
            A->Next = Out;
            if (Out)
                Out->Prev = A;
            Out = A;
        } else {
            delete A;
        }
    }
    return Out;
}
