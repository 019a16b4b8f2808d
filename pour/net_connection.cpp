/*
 * Joins the poured copper of a plane to the pads of its net and later deletes what stays
 * unconnected. Spokes are laid from the matching pads and clipped first. Then the hatch lines,
 * outline pieces and spokes go into one index, and a flood from the net's pads marks what touching
 * copper reaches. The mark is the record's selected flag, so it has to be cleared before the flood
 * starts. Both phases read the shared obstacle list and design rules, and the spokes also need the
 * edge table of the last BuildHatchLists.
 */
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

// Into the phase's index, each record's selected flag cleared on the way: the lists are long and
// scattered in memory, so they are walked once here. Answers how many records there were.
template <typename T>
std::int32_t AddUnselected(TBoxGrid& Index, T* List, TSpatialKind Kind, TLayer Layer)
{
    std::int32_t N = 0;
    for (; List; List = static_cast<T*>(List->Next), ++N) {
        DeselectPrimitive(List);
        // A piece on another layer is counted but not indexed, so the flood cannot select it.
        if (List->Layer == Layer)
            Index.Add(List, Kind);
    }
    return N;
}

// Only tracks and arcs can touch. SelectTouchingPieces relies on this when it casts whatever is
// not a track to an arc.
bool Touches(const TGridItem& Item, const TClearanceShape& S)
{
    if (Item.Kind == sx_Track)
        return TrackOverlapsShape(static_cast<const TTrack*>(Item.Prim), S);
    if (Item.Kind == sx_Arc)
        return ArcOverlapsShape(static_cast<const TArc*>(Item.Prim), S);
    return false;
}

// Selects every piece of the index that touching copper joins to the start shape. Selected says by
// the pieces' Ids which are selected already, so that a piece's record is not read again for that.
void SelectTouchingPieces(const TBoxGrid& Index, std::vector<char>& Selected, const TClearanceShape& Start)
{
    // A stack of shapes whose neighbours are still to be looked up: a pad reaches a spoke, the
    // spoke a ring, the ring the hatch lines ending on it. A piece is marked before it is pushed,
    // so it is pushed at most once and closed loops of copper end.
    std::vector<TClearanceShape> Pending { Start };
    while (!Pending.empty() && !AbortRequested) {
        // A copy, because the push inside the callback may move the vector's storage while S is
        // still in use.
        const TClearanceShape S = Pending.back();
        Pending.pop_back();
        Index.ForEachNear(S, [&](const TGridItem& Item) {
            TPrimitive* P = Item.Prim;
            if (Selected[Item.Id] || !Touches(Item, S))
                return true;
            Selected[Item.Id] = 1;
            SelectPrimitive(P);
            TClearanceShape Next;
            if (Item.Kind == sx_Track)
                BuildTrackShape(static_cast<TTrack*>(P), Next);
            else
                BuildArcShape(static_cast<TArc*>(P), Next);
            Pending.push_back(Next);
            return true;
        });
    }
}

} // namespace

TTrack* ConnectPadsToNet(TLayer Layer, TNet* Net, const TBoxGrid* Obstacles)
{
    const TDesignRules* R = GetDesignRules();
    // With a pad 6000 wide, a track width of 1000 and both clearances 1000, L is 2500 and a spoke
    // ends 5500 from the centre. The ring of an unrotated pad lies at 5600, SurroundMargin further
    // out, so the spoke's end overlaps the ring's copper.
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
        // Each direction is tested alone, so a pad near the border can lose one spoke and keep the
        // others.
        if (IsPointInOutline(X + DX, Y))
            AddHatchTrack(X, Y, X + DX, Y, Layer, Spokes);
        if (IsPointInOutline(X - DX, Y))
            AddHatchTrack(X - DX, Y, X, Y, Layer, Spokes);
        if (IsPointInOutline(X, Y + DY))
            AddHatchTrack(X, Y, X, Y + DY, Layer, Spokes);
        if (IsPointInOutline(X, Y - DY))
            AddHatchTrack(X, Y - DY, X, Y, Layer, Spokes);
    }
    TTrack* Kept = ClipTrackPieces(Net, cm_Anywhere, Spokes, Obstacles);
    EndProgress();
    return Kept;
}

// The four filtered lists are relinked, so the caller's heads are replaced and pointers to dropped
// pieces go stale. Spokes carry the flood from pad to ring but are not filtered themselves.
bool DropDeadCopper(
    TTrack*& Connection, TTrack*& Horizontal, TTrack*& Vertical, TTrack*& Outline, TArc*& Arcs, TLayer Layer, TNet* Net)
{
    // The pour's own pieces only: board copper does not join them.
    std::int32_t Pieces = 0;
    TBoxGrid* Index = BuildPourIndex(0, [&](TBoxGrid& Into) {
        Pieces = AddUnselected(Into, Arcs, sx_Arc, Layer);
        for (TTrack* List : { Horizontal, Vertical, Outline })
            Pieces += AddUnselected(Into, List, sx_Track, Layer);
        AddUnselected(Into, Connection, sx_Track, Layer);
    });
    if (!Index)
        return false;
    BeginProgress("Removing dead copper from net " + (Net ? Net->Name : std::string()), false);
    SetProgressTotal(Pieces + ObstacleCount());
    // Touching is joining: bare copper outlines.
    ZeroClearanceRules();
    std::vector<char> Selected(Index->Size(), 0);
    // Selected is carried from pad to pad, so copper reached from one pad is not walked again from
    // the next. An abort leaves the marking part done, and tracks not yet marked are deleted
    // below.
    for (TPourObstacle* O = ObstacleList; O && !AbortRequested; O = O->Next) {
        StepProgress();
        if (O->Kind != po_Pad || O->Primitive->Net != Net)
            continue;
        TClearanceShape S;
        BuildPadShape(static_cast<TPad*>(O->Primitive), S, Layer);
        SelectTouchingPieces(*Index, Selected, S);
    }
    Horizontal = KeepSelectedTracks(Horizontal);
    Vertical = KeepSelectedTracks(Vertical);
    Outline = KeepSelectedTracks(Outline);
    Arcs = KeepSelectedArcs(Arcs);
    EndProgress();
    FreePourIndex(Index);
    return true;
}

// Relinks the same records, which turns their order round: A, B, C with B unselected comes back as
// C, A. An empty list gives null.
TTrack* KeepSelectedTracks(TTrack* List)
{
    TTrack* Out = nullptr;
    while (List) {
        TTrack* T = List;
        // Read before the record is relinked or deleted.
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

// Works like KeepSelectedTracks but leaves Status alone, and once AbortRequested is set it deletes
// the remaining arcs, selected or not.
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
