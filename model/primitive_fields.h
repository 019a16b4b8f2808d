// Field accessors of the primitive records (tracks, vias, pads, arcs, fills, strings) and of the links of any
// record: every getter tolerates a missing record, every setter ignores one.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"
#include "model/record_fields.h"

#include <cstdint>
#include <string>

// Links of any record.
inline TRecordLinks* GetNextRecord(const TRecordLinks* R)
{
    // Null means either no record or the end of the list, so a walk can use the result as its stop
    // condition. The link is handed out as non-const even from a const record.
    return R ? R->Next : nullptr;
}
inline TRecordLinks* GetPrevRecord(const TRecordLinks* R)
{
    return R ? R->Prev : nullptr;
}
inline void SetNextRecord(TRecordLinks* R, TRecordLinks* Next)
{
    // Sets one direction only. Linking B after A also takes SetPrevRecord(B, A); otherwise a
    // backward walk follows a different list from a forward one.
    if (R)
        R->Next = Next;
}
inline void SetPrevRecord(TRecordLinks* R, TRecordLinks* Prev)
{
    // The counterpart of SetNextRecord; the record passed as Prev is not changed. Null marks R as
    // the first of its list.
    if (R)
        R->Prev = Prev;
}
std::int32_t CountList(const TRecordLinks* Head);

// TTrack
inline TTrack* GetTrackNext(const TTrack* R)
{
    // The link is stored as TRecordLinks and cast down without a runtime check. This holds only
    // while a track list contains nothing but tracks; a record of another kind linked in would be
    // read with the wrong layout.
    return R ? static_cast<TTrack*>(R->Next) : nullptr;
}
inline TTrack* GetTrackPrev(const TTrack* R)
{
    return R ? static_cast<TTrack*>(R->Prev) : nullptr;
}
inline void SetTrackNext(TTrack* R, TTrack* Next)
{
    // The typed parameter lets the compiler reject a record of another kind, which SetNextRecord
    // would accept. The back link of Next has to be set separately.
    if (R)
        R->Next = Next;
}
inline void SetTrackPrev(TTrack* R, TTrack* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceTrack(TTrack*& P)
{
    // Steps the caller's own pointer and leaves it null after the last track; a further call keeps
    // it null. A loop that frees the current track has to fetch the next one first, because the
    // step reads the record.
    P = GetTrackNext(P);
}
inline void RetreatTrack(TTrack*& P)
{
    // Passing the first track leaves the pointer null, not at the head, so the position is lost
    // unless the caller kept it.
    P = GetTrackPrev(P);
}
inline std::int16_t GetTrackIndex(const TTrack* R)
{
    return R ? R->Index : 0;
}
inline void SetTrackIndex(TTrack* R, std::int16_t Index)
{
    // Stores the number without renumbering neighbours or checking for duplicates.
    if (R)
        R->Index = Index;
}
inline TLayer GetTrackLayer(const TTrack* R)
{
    // 0 for a missing track, unlike GetPrimitiveLayer, which answers TopOverlayLayer for the same
    // null.
    return R ? R->Layer : 0;
}
inline void SetTrackLayer(TTrack* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetTrackNet(const TTrack* R)
{
    return R ? R->Net : nullptr;
}
inline void SetTrackNet(TTrack* R, TNet* Net)
{
    // Affects this track only; touching tracks and its RouteConnection keep what they had, so a
    // caller changing nets has to keep them in step.
    if (R)
        R->Net = Net;
}
inline TComponent* GetTrackComponent(const TTrack* R)
{
    return R ? R->Component : nullptr;
}
inline void SetTrackComponent(TTrack* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadTrack(const TTrack* R, TTrack& Buffer)
{
    // Buffer keeps its former contents when R is null, so a caller that cannot rule out null
    // should initialise it first.
    if (R)
        Buffer = *R;
}
// Assigns the whole record. Unless TTrack defines its own assignment, Next, Prev and Index come
// along with the geometry, so writing back a buffer read before the list changed would restore
// outdated links.
inline void WriteTrack(TTrack* R, const TTrack& Value)
{
    if (R)
        *R = Value;
}
inline TCoord GetTrackX1(const TTrack* R)
{
    // 0 is also an ordinary coordinate, so the result does not show whether the track exists.
    return R ? R->X1 : 0;
}
inline void SetTrackX1(TTrack* R, TCoord Value)
{
    // The ends are stored without ordering: X1 may be larger than X2. Moving one end can change
    // the answers of the horizontal, vertical and diagonal tests, which compute from the
    // coordinates on every call.
    if (R)
        R->X1 = Value;
}
inline TCoord GetTrackY1(const TTrack* R)
{
    return R ? R->Y1 : 0;
}
inline void SetTrackY1(TTrack* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetTrackX2(const TTrack* R)
{
    return R ? R->X2 : 0;
}
inline void SetTrackX2(TTrack* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetTrackY2(const TTrack* R)
{
    return R ? R->Y2 : 0;
}
inline void SetTrackY2(TTrack* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TCoord GetTrackWidth(const TTrack* R)
{
    return R ? R->Width : 0;
}
inline void SetTrackWidth(TTrack* R, TCoord Value)
{
    // The width is stored as given; neither a zero nor a negative value is refused here.
    if (R)
        R->Width = Value;
}
inline TConnection* GetTrackRouteConnection(const TTrack* R)
{
    return R ? R->RouteConnection : nullptr;
}
inline void SetTrackRouteConnection(TTrack* R, TConnection* Value)
{
    // A plain pointer with no ownership taken here. IsTrackOfConnection compares this address, so
    // it should be set to null before the connection it names is freed.
    if (R)
        R->RouteConnection = Value;
}
inline TPolygon* GetTrackPolygon(const TTrack* R)
{
    // Null means that the track names no polygon, or that there is no track.
    return R ? R->Polygon : nullptr;
}
inline void SetTrackPolygon(TTrack* R, TPolygon* Value)
{
    if (R)
        R->Polygon = Value;
}
inline std::uint8_t GetTrackPlacedMark(const TTrack* R)
{
    return R ? R->PlacedMark : 0;
}
inline void SetTrackPlacedMark(TTrack* R, std::uint8_t Value)
{
    // Stores the byte unchanged, while the one-argument overload leaves the choice of value to its
    // own body.
    if (R)
        R->PlacedMark = Value;
}
inline std::uint8_t GetTrackTeardrop(const TTrack* R)
{
    return R ? R->Teardrop : 0;
}
inline void SetTrackTeardrop(TTrack* R, std::uint8_t Value)
{
    // Changes the mark alone; the ends and width of the track stay as they are.
    if (R)
        R->Teardrop = Value;
}

// TVia
inline TVia* GetViaNext(const TVia* R)
{
    // The same unchecked downcast as for tracks: the list must hold vias only. A null link stays
    // null through the cast.
    return R ? static_cast<TVia*>(R->Next) : nullptr;
}
inline TVia* GetViaPrev(const TVia* R)
{
    return R ? static_cast<TVia*>(R->Prev) : nullptr;
}
inline void SetViaNext(TVia* R, TVia* Next)
{
    // One-sided, so inserting a via between two others takes four calls: next and previous for the
    // new via, next of the one before and previous of the one after.
    if (R)
        R->Next = Next;
}
inline void SetViaPrev(TVia* R, TVia* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceVia(TVia*& P)
{
    // Accepts a null pointer and leaves it null, so an empty list needs no special case in a loop.
    P = GetViaNext(P);
}
inline void RetreatVia(TVia*& P)
{
    P = GetViaPrev(P);
}
inline std::int16_t GetViaIndex(const TVia* R)
{
    return R ? R->Index : 0;
}
inline void SetViaIndex(TVia* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetViaLayer(const TVia* R)
{
    // Reads the header layer. The layers a blind via joins are held separately in its LayerPair
    // code.
    return R ? R->Layer : 0;
}
inline void SetViaLayer(TVia* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetViaNet(const TVia* R)
{
    return R ? R->Net : nullptr;
}
inline void SetViaNet(TVia* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetViaComponent(const TVia* R)
{
    return R ? R->Component : nullptr;
}
inline void SetViaComponent(TVia* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadVia(const TVia* R, TVia& Buffer)
{
    // A null R leaves Buffer untouched. After a successful read, GetViaRecordLayerPair can take
    // the pair code from the buffer.
    if (R)
        Buffer = *R;
}
inline void WriteVia(TVia* R, const TVia& Value)
{
    // Links and index are overwritten too unless TVia has its own assignment, so a via still in a
    // list needs a Value carrying the current links.
    if (R)
        *R = Value;
}
inline TCoord GetViaX(const TVia* R)
{
    return R ? R->X : 0;
}
inline void SetViaX(TVia* R, TCoord Value)
{
    if (R)
        R->X = Value;
}
inline TCoord GetViaY(const TVia* R)
{
    return R ? R->Y : 0;
}
inline void SetViaY(TVia* R, TCoord Value)
{
    if (R)
        R->Y = Value;
}
inline TCoord GetViaDiameter(const TVia* R)
{
    return R ? R->Diameter : 0;
}
inline void SetViaDiameter(TVia* R, TCoord Value)
{
    // Not compared with the hole: setting a diameter below HoleSize is accepted, so callers
    // changing either field have to keep the two consistent.
    if (R)
        R->Diameter = Value;
}
inline TCoord GetViaHoleSize(const TVia* R)
{
    return R ? R->HoleSize : 0;
}
inline void SetViaHoleSize(TVia* R, TCoord Value)
{
    if (R)
        R->HoleSize = Value;
}
inline std::uint8_t GetViaPlacedMark(const TVia* R)
{
    return R ? R->PlacedMark : 0;
}
inline void SetViaPlacedMark(TVia* R, std::uint8_t Value)
{
    // Takes any byte; the overload with one argument takes no value from the caller.
    if (R)
        R->PlacedMark = Value;
}
inline TLayerPairCode GetViaLayerPair(const TVia* R)
{
    // The fallback 0 agrees with IsViaBlind, which treats both a missing via and code 0 as not
    // blind.
    return R ? R->LayerPair : 0;
}
inline void SetViaLayerPair(TVia* R, TLayerPairCode Value)
{
    // Expects a finished pair code and stores it unchecked. A layer number is not a pair code; the
    // setters that start from layers are SetViaLayerPairFromLayer and SetViaLayerPairFromLayers.
    if (R)
        R->LayerPair = Value;
}
inline TConnection* GetViaRouteConnection(const TVia* R)
{
    return R ? R->RouteConnection : nullptr;
}
inline void SetViaRouteConnection(TVia* R, TConnection* Value)
{
    // Links the via to the connection in one direction; the connection itself is not updated.
    if (R)
        R->RouteConnection = Value;
}
inline TCoord GetViaSolderMaskExpansion(const TVia* R)
{
    return R ? R->SolderMaskExpansion : 0;
}
inline void SetViaSolderMaskExpansion(TVia* R, TCoord Value)
{
    // Kept per via and stored with its sign, so a negative expansion is not refused here.
    if (R)
        R->SolderMaskExpansion = Value;
}
inline TCoord GetViaPlaneClearance(const TVia* R)
{
    return R ? R->PlaneClearance : 0;
}
inline void SetViaPlaneClearance(TVia* R, TCoord Value)
{
    if (R)
        R->PlaneClearance = Value;
}

// TPad
inline TPad* GetPadNext(const TPad* R)
{
    // Valid only for lists made up of pads, because the cast trusts the link. Virtual pads are
    // TPad records as well and pass through it unharmed.
    return R ? static_cast<TPad*>(R->Next) : nullptr;
}
inline TPad* GetPadPrev(const TPad* R)
{
    return R ? static_cast<TPad*>(R->Prev) : nullptr;
}
inline void SetPadNext(TPad* R, TPad* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetPadPrev(TPad* R, TPad* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvancePad(TPad*& P)
{
    // Same stepping rule as AdvanceTrack: read what is needed from the pad before the call, since
    // P no longer refers to it afterwards.
    P = GetPadNext(P);
}
inline void RetreatPad(TPad*& P)
{
    P = GetPadPrev(P);
}
inline std::int16_t GetPadIndex(const TPad* R)
{
    return R ? R->Index : 0;
}
inline void SetPadIndex(TPad* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetPadLayer(const TPad* R)
{
    return R ? R->Layer : 0;
}
inline void SetPadLayer(TPad* R, TLayer Layer)
{
    // Sets the header layer only; the top, middle and bottom sizes and shapes are not moved or
    // exchanged.
    if (R)
        R->Layer = Layer;
}
inline TNet* GetPadNet(const TPad* R)
{
    return R ? R->Net : nullptr;
}
inline void SetPadNet(TPad* R, TNet* Net)
{
    // Nodes and connections that refer to this pad are not updated.
    if (R)
        R->Net = Net;
}
inline TComponent* GetPadComponent(const TPad* R)
{
    return R ? R->Component : nullptr;
}
inline void SetPadComponent(TPad* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadPad(const TPad* R, TPad& Buffer)
{
    // Check R before relying on Buffer, since nothing in the result tells whether a copy took
    // place.
    if (R)
        Buffer = *R;
}
inline void WritePad(TPad* R, const TPad& Value)
{
    // Replaces shapes, sizes, hole and rotation in one step and bypasses the individual setters,
    // so Value must already hold a rotation within the range SetPadRotation keeps.
    if (R)
        *R = Value;
}
inline TCoord GetPadX(const TPad* R)
{
    return R ? R->X : 0;
}
inline void SetPadX(TPad* R, TCoord Value)
{
    // The position is stored on its own; values derived from it, such as the pad's axis or
    // corners, have to be asked for again after a move.
    if (R)
        R->X = Value;
}
inline TCoord GetPadY(const TPad* R)
{
    return R ? R->Y : 0;
}
inline void SetPadY(TPad* R, TCoord Value)
{
    if (R)
        R->Y = Value;
}
inline TCoord GetPadTopXSize(const TPad* R)
{
    // The raw size of the top level, regardless of the layer the pad is on. GetPadXSizeOnLayer is
    // the accessor that takes a layer.
    return R ? R->TopXSize : 0;
}
inline void SetPadTopXSize(TPad* R, TCoord Value)
{
    // The three levels have separate sizes: giving the top 60 leaves the middle and bottom at
    // their former values, so a uniform pad needs all three set.
    if (R)
        R->TopXSize = Value;
}
inline TCoord GetPadTopYSize(const TPad* R)
{
    return R ? R->TopYSize : 0;
}
inline void SetPadTopYSize(TPad* R, TCoord Value)
{
    if (R)
        R->TopYSize = Value;
}
inline TCoord GetPadMidXSize(const TPad* R)
{
    return R ? R->MidXSize : 0;
}
inline void SetPadMidXSize(TPad* R, TCoord Value)
{
    // X and Y are independent as well; changing one alone alters the proportions of the pad on
    // this level.
    if (R)
        R->MidXSize = Value;
}
inline TCoord GetPadMidYSize(const TPad* R)
{
    return R ? R->MidYSize : 0;
}
inline void SetPadMidYSize(TPad* R, TCoord Value)
{
    if (R)
        R->MidYSize = Value;
}
inline TCoord GetPadBottomXSize(const TPad* R)
{
    return R ? R->BottomXSize : 0;
}
inline void SetPadBottomXSize(TPad* R, TCoord Value)
{
    if (R)
        R->BottomXSize = Value;
}
inline TCoord GetPadBottomYSize(const TPad* R)
{
    return R ? R->BottomYSize : 0;
}
inline void SetPadBottomYSize(TPad* R, TCoord Value)
{
    if (R)
        R->BottomYSize = Value;
}
inline TCoord GetPadHoleSize(const TPad* R)
{
    return R ? R->HoleSize : 0;
}
inline void SetPadHoleSize(TPad* R, TCoord Value)
{
    // No check against the pad sizes is made, so a hole larger than the pad is stored as given.
    if (R)
        R->HoleSize = Value;
}
inline std::uint8_t GetPadPlaneConnection(const TPad* R)
{
    // The raw byte; 0 for a missing pad cannot be told from a stored 0.
    return R ? R->PlaneConnection : 0;
}
inline void SetPadPlaneConnection(TPad* R, std::uint8_t Value)
{
    if (R)
        R->PlaneConnection = Value;
}
inline TCoord GetPadSolderMaskExpansion(const TPad* R)
{
    return R ? R->SolderMaskExpansion : 0;
}
inline void SetPadSolderMaskExpansion(TPad* R, TCoord Value)
{
    if (R)
        R->SolderMaskExpansion = Value;
}
inline TCoord GetPadPasteMaskExpansion(const TPad* R)
{
    return R ? R->PasteMaskExpansion : 0;
}
inline void SetPadPasteMaskExpansion(TPad* R, TCoord Value)
{
    if (R)
        R->PasteMaskExpansion = Value;
}
inline TCoord GetPadReliefWidth(const TPad* R)
{
    return R ? R->ReliefWidth : 0;
}
inline void SetPadReliefWidth(TPad* R, TCoord Value)
{
    // Width, gap and number of entries are three separate fields, and changing one does not adjust
    // the others.
    if (R)
        R->ReliefWidth = Value;
}
inline TCoord GetPadReliefGap(const TPad* R)
{
    return R ? R->ReliefGap : 0;
}
inline void SetPadReliefGap(TPad* R, TCoord Value)
{
    if (R)
        R->ReliefGap = Value;
}
inline TCoord GetPadPlaneClearance(const TPad* R)
{
    return R ? R->PlaneClearance : 0;
}
inline void SetPadPlaneClearance(TPad* R, TCoord Value)
{
    if (R)
        R->PlaneClearance = Value;
}
inline std::int16_t GetPadReliefEntries(const TPad* R)
{
    return R ? R->ReliefEntries : 0;
}
inline void SetPadReliefEntries(TPad* R, std::int16_t Value)
{
    // A signed 16-bit count: a wider argument is narrowed at the call, before this check runs, so
    // range checks belong in the caller.
    if (R)
        R->ReliefEntries = Value;
}

// TArc
inline TArc* GetArcNext(const TArc* R)
{
    // The cast relies on arc lists holding arcs alone.
    return R ? static_cast<TArc*>(R->Next) : nullptr;
}
inline TArc* GetArcPrev(const TArc* R)
{
    return R ? static_cast<TArc*>(R->Prev) : nullptr;
}
inline void SetArcNext(TArc* R, TArc* Next)
{
    // The old neighbour keeps its Prev link to this arc until the caller changes it.
    if (R)
        R->Next = Next;
}
inline void SetArcPrev(TArc* R, TArc* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceArc(TArc*& P)
{
    P = GetArcNext(P);
}
inline void RetreatArc(TArc*& P)
{
    P = GetArcPrev(P);
}
inline std::int16_t GetArcIndex(const TArc* R)
{
    return R ? R->Index : 0;
}
inline void SetArcIndex(TArc* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetArcLayer(const TArc* R)
{
    return R ? R->Layer : 0;
}
inline void SetArcLayer(TArc* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetArcNet(const TArc* R)
{
    return R ? R->Net : nullptr;
}
inline void SetArcNet(TArc* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetArcComponent(const TArc* R)
{
    return R ? R->Component : nullptr;
}
inline void SetArcComponent(TArc* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadArc(const TArc* R, TArc& Buffer)
{
    // Copies angles and stored end points together, so the buffer is as consistent as the record
    // was.
    if (R)
        Buffer = *R;
}
inline void WriteArc(TArc* R, const TArc& Value)
{
    // Neither reduces the angles nor recomputes the end points; Value has to bring both in
    // agreement.
    if (R)
        *R = Value;
}
inline TCoord GetArcCenterX(const TArc* R)
{
    return R ? R->CenterX : 0;
}
inline void SetArcCenterX(TArc* R, TCoord Value)
{
    // Moves the centre only. StartX, StartY, EndX and EndY are stored fields and keep their old
    // positions until they are set again or UpdateArcEndPoints is called.
    if (R)
        R->CenterX = Value;
}
inline TCoord GetArcCenterY(const TArc* R)
{
    return R ? R->CenterY : 0;
}
inline void SetArcCenterY(TArc* R, TCoord Value)
{
    if (R)
        R->CenterY = Value;
}
inline TCoord GetArcRadius(const TArc* R)
{
    return R ? R->Radius : 0;
}
inline void SetArcRadius(TArc* R, TCoord Value)
{
    // As with the centre, the stored end points still belong to the old radius after this call.
    if (R)
        R->Radius = Value;
}
inline TCoord GetArcStartX(const TArc* R)
{
    // Returns the stored point without computing it from centre, radius and angle, so it is only
    // as current as the last update.
    return R ? R->StartX : 0;
}
inline void SetArcStartX(TArc* R, TCoord Value)
{
    // Leaves StartAngle alone, so writing a point off the arc makes the two descriptions of the
    // start disagree.
    if (R)
        R->StartX = Value;
}
inline TCoord GetArcStartY(const TArc* R)
{
    return R ? R->StartY : 0;
}
inline void SetArcStartY(TArc* R, TCoord Value)
{
    if (R)
        R->StartY = Value;
}
inline TCoord GetArcEndX(const TArc* R)
{
    return R ? R->EndX : 0;
}
inline void SetArcEndX(TArc* R, TCoord Value)
{
    if (R)
        R->EndX = Value;
}
inline TCoord GetArcEndY(const TArc* R)
{
    return R ? R->EndY : 0;
}
inline void SetArcEndY(TArc* R, TCoord Value)
{
    if (R)
        R->EndY = Value;
}
inline TCoord GetArcWidth(const TArc* R)
{
    return R ? R->Width : 0;
}
inline void SetArcWidth(TArc* R, TCoord Value)
{
    if (R)
        R->Width = Value;
}
inline TConnection* GetArcRouteConnection(const TArc* R)
{
    return R ? R->RouteConnection : nullptr;
}
inline void SetArcRouteConnection(TArc* R, TConnection* Value)
{
    // Null detaches the arc; IsArcOfConnection then answers false for any connection.
    if (R)
        R->RouteConnection = Value;
}
inline TPolygon* GetArcPolygon(const TArc* R)
{
    return R ? R->Polygon : nullptr;
}
inline void SetArcPolygon(TArc* R, TPolygon* Value)
{
    // The polygon receives no notice, and the arc stays in whatever list it is linked into.
    if (R)
        R->Polygon = Value;
}

// TFill
inline TFill* GetFillNext(const TFill* R)
{
    // Null at the end of the list or for a missing fill; otherwise the linked record is taken to
    // be a fill.
    return R ? static_cast<TFill*>(R->Next) : nullptr;
}
inline TFill* GetFillPrev(const TFill* R)
{
    return R ? static_cast<TFill*>(R->Prev) : nullptr;
}
inline void SetFillNext(TFill* R, TFill* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetFillPrev(TFill* R, TFill* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceFill(TFill*& P)
{
    // Because the pointer is passed by reference, a caller that still needs the list head should
    // step a copy.
    P = GetFillNext(P);
}
inline void RetreatFill(TFill*& P)
{
    P = GetFillPrev(P);
}
inline std::int16_t GetFillIndex(const TFill* R)
{
    return R ? R->Index : 0;
}
inline void SetFillIndex(TFill* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetFillLayer(const TFill* R)
{
    return R ? R->Layer : 0;
}
inline void SetFillLayer(TFill* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetFillNet(const TFill* R)
{
    return R ? R->Net : nullptr;
}
inline void SetFillNet(TFill* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetFillComponent(const TFill* R)
{
    return R ? R->Component : nullptr;
}
inline void SetFillComponent(TFill* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadFill(const TFill* R, TFill& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteFill(TFill* R, const TFill& Value)
{
    // The corners are taken as they stand in Value, without the ordering that SetFillCorners
    // applies.
    if (R)
        *R = Value;
}
inline TCoord GetFillX1(const TFill* R)
{
    return R ? R->X1 : 0;
}
inline void SetFillX1(TFill* R, TCoord Value)
{
    // Stores one coordinate and does not reorder. With X1 10 and X2 50, setting X1 to 60 leaves X1
    // above X2; SetFillCorners takes all four values and keeps X1 <= X2 and Y1 <= Y2.
    if (R)
        R->X1 = Value;
}
inline TCoord GetFillY1(const TFill* R)
{
    return R ? R->Y1 : 0;
}
inline void SetFillY1(TFill* R, TCoord Value)
{
    // To shift a fill upwards past its own height with single setters, Y1 exceeds Y2 until Y2 is
    // set too, so nothing should read the fill in between.
    if (R)
        R->Y1 = Value;
}
inline TCoord GetFillX2(const TFill* R)
{
    return R ? R->X2 : 0;
}
inline void SetFillX2(TFill* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetFillY2(const TFill* R)
{
    return R ? R->Y2 : 0;
}
inline void SetFillY2(TFill* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TPolygon* GetFillPolygon(const TFill* R)
{
    return R ? R->Polygon : nullptr;
}
inline void SetFillPolygon(TFill* R, TPolygon* Value)
{
    // Null separates the fill from its polygon without changing its corners.
    if (R)
        R->Polygon = Value;
}

// TStringPrim
inline TStringPrim* GetStringNext(const TStringPrim* R)
{
    // Follows the record link, not the characters of the text; the cast expects a list of strings
    // only.
    return R ? static_cast<TStringPrim*>(R->Next) : nullptr;
}
inline TStringPrim* GetStringPrev(const TStringPrim* R)
{
    return R ? static_cast<TStringPrim*>(R->Prev) : nullptr;
}
inline void SetStringNext(TStringPrim* R, TStringPrim* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetStringPrev(TStringPrim* R, TStringPrim* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceString(TStringPrim*& P)
{
    // A null result ends the walk, and calling again on null is harmless.
    P = GetStringNext(P);
}
inline void RetreatString(TStringPrim*& P)
{
    P = GetStringPrev(P);
}
inline std::int16_t GetStringIndex(const TStringPrim* R)
{
    return R ? R->Index : 0;
}
inline void SetStringIndex(TStringPrim* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetStringLayer(const TStringPrim* R)
{
    return R ? R->Layer : 0;
}
inline void SetStringLayer(TStringPrim* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetStringNet(const TStringPrim* R)
{
    return R ? R->Net : nullptr;
}
inline void SetStringNet(TStringPrim* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetStringComponent(const TStringPrim* R)
{
    return R ? R->Component : nullptr;
}
inline void SetStringComponent(TStringPrim* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
inline void ReadString(const TStringPrim* R, TStringPrim& Buffer)
{
    // Copies the record, not just its characters; ReadStringText is the accessor for the text.
    // Buffer is unchanged when R is null.
    if (R)
        Buffer = *R;
}
inline void WriteString(TStringPrim* R, const TStringPrim& Value)
{
    // Assigns font, rotation and text fields directly, so the checks of SetStringFont,
    // SetStringRotation and WriteStringText do not run.
    if (R)
        *R = Value;
}
inline TCoord GetStringX1(const TStringPrim* R)
{
    return R ? R->X1 : 0;
}
inline void SetStringX1(TStringPrim* R, TCoord Value)
{
    // X1 to Y2 are stored apart from the position X and Y, and setting one group does not shift
    // the other. Moving a string by 100 means adding 100 to X1, X2 and X alike.
    if (R)
        R->X1 = Value;
}
inline TCoord GetStringY1(const TStringPrim* R)
{
    return R ? R->Y1 : 0;
}
inline void SetStringY1(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetStringX2(const TStringPrim* R)
{
    return R ? R->X2 : 0;
}
inline void SetStringX2(TStringPrim* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetStringY2(const TStringPrim* R)
{
    return R ? R->Y2 : 0;
}
inline void SetStringY2(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TCoord GetStringX(const TStringPrim* R)
{
    return R ? R->X : 0;
}
inline void SetStringX(TStringPrim* R, TCoord Value)
{
    // Changes the position field alone; X1 and X2 still describe the old place until they are set
    // as well.
    if (R)
        R->X = Value;
}
inline TCoord GetStringY(const TStringPrim* R)
{
    return R ? R->Y : 0;
}
inline void SetStringY(TStringPrim* R, TCoord Value)
{
    if (R)
        R->Y = Value;
}
inline TCoord GetStringHeight(const TStringPrim* R)
{
    return R ? R->Height : 0;
}
inline void SetStringHeight(TStringPrim* R, TCoord Value)
{
    // Text height and line width are independent, and the stored X1 to Y2 are not recomputed for
    // the new height.
    if (R)
        R->Height = Value;
}
inline std::uint8_t GetStringMirrored(const TStringPrim* R)
{
    // Returns the byte as stored, which may be other than 0 or 1; IsStringMirrored is the form for
    // a condition.
    return R ? R->Mirrored : 0;
}
inline void SetStringMirrored(TStringPrim* R, std::uint8_t Value)
{
    // Any non-zero byte counts as mirrored. The coordinates and the rotation are not reflected by
    // this call.
    if (R)
        R->Mirrored = Value;
}
inline TCoord GetStringLineWidth(const TStringPrim* R)
{
    return R ? R->LineWidth : 0;
}
inline void SetStringLineWidth(TStringPrim* R, TCoord Value)
{
    // Leaves Height as it was, so scaling a string in proportion takes both setters.
    if (R)
        R->LineWidth = Value;
}
