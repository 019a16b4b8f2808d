// Field accessors of components, polygons, nets, nodes and connections: every getter tolerates a missing
// record, every setter ignores one.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <cstdint>

// TComponent
inline TComponent* GetComponentNext(const TComponent* R)
{
    // The cast is unchecked and holds only while a component's links lead to components. Null
    // means either no record or the end of the list.
    return R ? static_cast<TComponent*>(R->Next) : nullptr;
}
inline TComponent* GetComponentPrev(const TComponent* R)
{
    return R ? static_cast<TComponent*>(R->Prev) : nullptr;
}
// Writes one direction only. Putting B between A and C takes four calls: A's Next and B's Prev,
// then B's Next and C's Prev. At either end the call on the null neighbour does nothing, but the
// list head still has to be updated separately.
inline void SetComponentNext(TComponent* R, TComponent* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetComponentPrev(TComponent* R, TComponent* Prev)
{
    if (R)
        R->Prev = Prev;
}
// Changes the caller's pointer, which becomes null after the last record and stays null on further
// calls. It reads Next from the current record, so advance before freeing that record.
inline void AdvanceComponent(TComponent*& P)
{
    P = GetComponentNext(P);
}
// Stepping back from the first record gives null, not the first record again, so the position is
// lost.
inline void RetreatComponent(TComponent*& P)
{
    P = GetComponentPrev(P);
}
// Zero is also the Index of a fresh record, so it does not prove that the record is missing.
inline std::int16_t GetComponentIndex(const TComponent* R)
{
    return R ? R->Index : 0;
}
// Neighbours are not renumbered; after an insertion or removal the caller must renumber the rest
// of the list.
inline void SetComponentIndex(TComponent* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
// Zero marks a missing record here; a freshly built component carries layer 1.
inline TLayer GetComponentLayer(const TComponent* R)
{
    return R ? R->Layer : 0;
}
inline TNet* GetComponentNet(const TComponent* R)
{
    return R ? R->Net : nullptr;
}
// Sets the component's own Net only; the pads and tracks in its lists keep theirs.
inline void SetComponentNet(TComponent* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
// With no record the buffer keeps its earlier contents, so initialise it first if the source may
// be null. The copy carries Next, Prev and the list heads, which still point at the live records.
inline void ReadComponent(const TComponent* R, TComponent& Buffer)
{
    if (R)
        Buffer = *R;
}
// Overwrites the whole record, links and Index included. Start from ReadComponent on the same
// record, change the copy and write it back; writing a newly built value would set Next and Prev
// to null and cut the list here.
inline void WriteComponent(TComponent* R, const TComponent& Value)
{
    if (R)
        *R = Value;
}
inline TStringPrim* GetComponentDesignatorString(const TComponent* R)
{
    return R ? R->DesignatorString : nullptr;
}
// Swaps the pointer only: the old string is neither freed nor unlinked, and the new string's
// Component is not set.
inline void SetComponentDesignatorString(TComponent* R, TStringPrim* Value)
{
    if (R)
        R->DesignatorString = Value;
}
inline TStringPrim* GetComponentCommentString(const TComponent* R)
{
    return R ? R->CommentString : nullptr;
}
inline void SetComponentCommentString(TComponent* R, TStringPrim* Value)
{
    if (R)
        R->CommentString = Value;
}
inline std::uint8_t GetComponentDesignatorShown(const TComponent* R)
{
    return R ? R->DesignatorShown : 0;
}
// The byte is stored as given, so a 2 reads back as 2; test for nonzero rather than for 1.
inline void SetComponentDesignatorShown(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->DesignatorShown = Value;
}
inline std::uint8_t GetComponentCommentShown(const TComponent* R)
{
    return R ? R->CommentShown : 0;
}
inline void SetComponentCommentShown(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->CommentShown = Value;
}
inline TCoord GetComponentRefX(const TComponent* R)
{
    return R ? R->RefX : 0;
}
// Moves the reference point alone. With RefX changed from 100 to 150, a pad at X 120 stays at 120
// and the box X1 to X2 is unchanged, so a real move has to shift those too.
inline void SetComponentRefX(TComponent* R, TCoord Value)
{
    if (R)
        R->RefX = Value;
}
inline TCoord GetComponentRefY(const TComponent* R)
{
    return R ? R->RefY : 0;
}
inline void SetComponentRefY(TComponent* R, TCoord Value)
{
    if (R)
        R->RefY = Value;
}
inline TCoord GetComponentX1(const TComponent* R)
{
    return R ? R->X1 : 0;
}
// The corners are not put in order, so X1 may end up above X2 if the caller does not sort them.
inline void SetComponentX1(TComponent* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetComponentY1(const TComponent* R)
{
    return R ? R->Y1 : 0;
}
inline void SetComponentY1(TComponent* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetComponentX2(const TComponent* R)
{
    return R ? R->X2 : 0;
}
inline void SetComponentX2(TComponent* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetComponentY2(const TComponent* R)
{
    return R ? R->Y2 : 0;
}
inline void SetComponentY2(TComponent* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
inline TStringPrim* GetComponentStringList(const TComponent* R)
{
    return R ? R->StringList : nullptr;
}
// Replaces the list head only. The old chain is lost unless the caller still holds it, and the new
// head's Prev is left as it was.
inline void SetComponentStringList(TComponent* R, TStringPrim* Value)
{
    if (R)
        R->StringList = Value;
}
inline TTrack* GetComponentTrackList(const TComponent* R)
{
    return R ? R->TrackList : nullptr;
}
inline void SetComponentTrackList(TComponent* R, TTrack* Value)
{
    if (R)
        R->TrackList = Value;
}
inline TArc* GetComponentArcList(const TComponent* R)
{
    return R ? R->ArcList : nullptr;
}
inline void SetComponentArcList(TComponent* R, TArc* Value)
{
    if (R)
        R->ArcList = Value;
}
inline TFill* GetComponentFillList(const TComponent* R)
{
    return R ? R->FillList : nullptr;
}
inline void SetComponentFillList(TComponent* R, TFill* Value)
{
    if (R)
        R->FillList = Value;
}
inline TVia* GetComponentViaList(const TComponent* R)
{
    return R ? R->ViaList : nullptr;
}
inline void SetComponentViaList(TComponent* R, TVia* Value)
{
    if (R)
        R->ViaList = Value;
}
inline TPad* GetComponentPadList(const TComponent* R)
{
    return R ? R->PadList : nullptr;
}
// The pads themselves are not touched: their Component pointers and any nodes that refer to them
// must be updated separately.
inline void SetComponentPadList(TComponent* R, TPad* Value)
{
    if (R)
        R->PadList = Value;
}
inline std::uint8_t GetComponentLockedFlag(const TComponent* R)
{
    return R ? R->LockedFlag : 0;
}
inline void SetComponentLockedFlag(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->LockedFlag = Value;
}
inline TComponent* GetComponentPlacerHungList(const TComponent* R)
{
    return R ? R->PlacerHungList : nullptr;
}
// Sets one side of the relation; the PlacerHost of each hung component is written through its own
// setter.
inline void SetComponentPlacerHungList(TComponent* R, TComponent* Value)
{
    if (R)
        R->PlacerHungList = Value;
}
inline TComponent* GetComponentPlacerHost(const TComponent* R)
{
    return R ? R->PlacerHost : nullptr;
}
inline void SetComponentPlacerHost(TComponent* R, TComponent* Value)
{
    if (R)
        R->PlacerHost = Value;
}
inline std::int16_t GetComponentPlacerGroup(const TComponent* R)
{
    return R ? R->PlacerGroup : 0;
}
inline void SetComponentPlacerGroup(TComponent* R, std::int16_t Value)
{
    if (R)
        R->PlacerGroup = Value;
}
inline std::int16_t GetComponentPlacerMark(const TComponent* R)
{
    return R ? R->PlacerMark : 0;
}
inline void SetComponentPlacerMark(TComponent* R, std::int16_t Value)
{
    if (R)
        R->PlacerMark = Value;
}
// A missing component reads as 0, yet a new one starts at 1, so null looks like a component whose
// primitives are not locked.
inline std::uint8_t GetComponentPrimitivesLocked(const TComponent* R)
{
    return R ? R->PrimitivesLocked : 0;
}
inline void SetComponentPrimitivesLocked(TComponent* R, std::uint8_t Value)
{
    if (R)
        R->PrimitivesLocked = Value;
}

// TPolygon
inline TPolygon* GetPolygonNext(const TPolygon* R)
{
    // The same unchecked cast as for components, so a polygon's links must lead to polygons only.
    return R ? static_cast<TPolygon*>(R->Next) : nullptr;
}
inline TPolygon* GetPolygonPrev(const TPolygon* R)
{
    return R ? static_cast<TPolygon*>(R->Prev) : nullptr;
}
inline void SetPolygonNext(TPolygon* R, TPolygon* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetPolygonPrev(TPolygon* R, TPolygon* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvancePolygon(TPolygon*& P)
{
    P = GetPolygonNext(P);
}
inline void RetreatPolygon(TPolygon*& P)
{
    P = GetPolygonPrev(P);
}
inline std::int16_t GetPolygonIndex(const TPolygon* R)
{
    return R ? R->Index : 0;
}
inline void SetPolygonIndex(TPolygon* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline TLayer GetPolygonLayer(const TPolygon* R)
{
    return R ? R->Layer : 0;
}
// LayerMask is not recalculated, so a caller that relies on the mask must set it as well.
inline void SetPolygonLayer(TPolygon* R, TLayer Layer)
{
    if (R)
        R->Layer = Layer;
}
inline TNet* GetPolygonNet(const TPolygon* R)
{
    return R ? R->Net : nullptr;
}
inline void SetPolygonNet(TPolygon* R, TNet* Net)
{
    if (R)
        R->Net = Net;
}
inline TComponent* GetPolygonComponent(const TPolygon* R)
{
    return R ? R->Component : nullptr;
}
// Only the back pointer changes; TComponent has no polygon list to keep in step.
inline void SetPolygonComponent(TPolygon* R, TComponent* C)
{
    if (R)
        R->Component = C;
}
// Copies both 501-entry arrays whatever the vertex count, so even a four-corner polygon costs a
// full copy. Prefer the single-field getters in loops. The VertexArcs pointers are shared, not
// duplicated.
inline void ReadPolygon(const TPolygon* R, TPolygon& Buffer)
{
    if (R)
        Buffer = *R;
}
// Count, vertices and arcs are replaced together and so stay consistent with each other, but the
// links are replaced too, so the value should come from ReadPolygon on this record.
inline void WritePolygon(TPolygon* R, const TPolygon& Value)
{
    if (R)
        *R = Value;
}
inline std::uint8_t GetPolygonRemoveDeadCopper(const TPolygon* R)
{
    return R ? R->RemoveDeadCopper : 0;
}
inline void SetPolygonRemoveDeadCopper(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->RemoveDeadCopper = Value;
}
inline std::uint8_t GetPolygonUseOctagons(const TPolygon* R)
{
    return R ? R->UseOctagons : 0;
}
inline void SetPolygonUseOctagons(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->UseOctagons = Value;
}
inline std::uint8_t GetPolygonUseFills(const TPolygon* R)
{
    return R ? R->UseFills : 0;
}
inline void SetPolygonUseFills(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->UseFills = Value;
}
inline std::uint8_t GetPolygonPourOverSameNet(const TPolygon* R)
{
    return R ? R->PourOverSameNet : 0;
}
inline void SetPolygonPourOverSameNet(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->PourOverSameNet = Value;
}
inline std::uint8_t GetPolygonHatchHorizontal(const TPolygon* R)
{
    return R ? R->HatchHorizontal : 0;
}
// Independent of the vertical flag: both, either or neither can be set.
inline void SetPolygonHatchHorizontal(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->HatchHorizontal = Value;
}
inline std::uint8_t GetPolygonHatchVertical(const TPolygon* R)
{
    return R ? R->HatchVertical : 0;
}
inline void SetPolygonHatchVertical(TPolygon* R, std::uint8_t Value)
{
    if (R)
        R->HatchVertical = Value;
}
inline TCoord GetPolygonGridSize(const TPolygon* R)
{
    return R ? R->GridSize : 0;
}
// Stored without a check, so zero or a negative size is accepted; code that divides by it or steps
// by it must guard itself.
inline void SetPolygonGridSize(TPolygon* R, TCoord Value)
{
    if (R)
        R->GridSize = Value;
}
inline TCoord GetPolygonTrackWidth(const TPolygon* R)
{
    return R ? R->TrackWidth : 0;
}
inline void SetPolygonTrackWidth(TPolygon* R, TCoord Value)
{
    if (R)
        R->TrackWidth = Value;
}
inline TCoord GetPolygonX1(const TPolygon* R)
{
    return R ? R->X1 : 0;
}
// The box is stored, not derived from Vertices, so editing a corner means updating these four
// values as well.
inline void SetPolygonX1(TPolygon* R, TCoord Value)
{
    if (R)
        R->X1 = Value;
}
inline TCoord GetPolygonY1(const TPolygon* R)
{
    return R ? R->Y1 : 0;
}
inline void SetPolygonY1(TPolygon* R, TCoord Value)
{
    if (R)
        R->Y1 = Value;
}
inline TCoord GetPolygonX2(const TPolygon* R)
{
    return R ? R->X2 : 0;
}
inline void SetPolygonX2(TPolygon* R, TCoord Value)
{
    if (R)
        R->X2 = Value;
}
inline TCoord GetPolygonY2(const TPolygon* R)
{
    return R ? R->Y2 : 0;
}
inline void SetPolygonY2(TPolygon* R, TCoord Value)
{
    if (R)
        R->Y2 = Value;
}
// A missing polygon counts zero vertices, so a loop up to this count simply does not run.
inline std::int16_t GetPolygonVertexCount(const TPolygon* R)
{
    return R ? R->VertexCount : 0;
}
// Changes the count without touching the arrays. Raising it from 4 to 6 exposes entries 4 and 5
// with whatever they last held, so fill them first. The value must stay within 0 to 501, or
// readers run past the arrays.
inline void SetPolygonVertexCount(TPolygon* R, std::int16_t Value)
{
    if (R)
        R->VertexCount = Value;
}

// TNet
inline TNet* GetNetNext(const TNet* R)
{
    return R ? static_cast<TNet*>(R->Next) : nullptr;
}
inline TNet* GetNetPrev(const TNet* R)
{
    return R ? static_cast<TNet*>(R->Prev) : nullptr;
}
inline void SetNetNext(TNet* R, TNet* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetNetPrev(TNet* R, TNet* Prev)
{
    if (R)
        R->Prev = Prev;
}
// Moves along the nets only; the nodes and connections of each net have their own chains.
inline void AdvanceNet(TNet*& P)
{
    P = GetNetNext(P);
}
inline void RetreatNet(TNet*& P)
{
    P = GetNetPrev(P);
}
inline std::int16_t GetNetIndex(const TNet* R)
{
    return R ? R->Index : 0;
}
inline void SetNetIndex(TNet* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
// The buffer's node and connection lists are the live net's own lists, so nothing reached through
// the copy may be freed as if it were a duplicate.
inline void ReadNet(const TNet* R, TNet& Buffer)
{
    if (R)
        Buffer = *R;
}
// Replaces the list heads, the source and terminal nodes and the links along with the settings.
// Writing an old copy after nodes were added or removed would bring back outdated heads.
inline void WriteNet(TNet* R, const TNet& Value)
{
    if (R)
        *R = Value;
}
inline TNode* GetNetNodeList(const TNet* R)
{
    return R ? R->NodeList : nullptr;
}
// SourceNode and TerminalNode are left alone and may still point into the previous list.
inline void SetNetNodeList(TNet* R, TNode* Value)
{
    if (R)
        R->NodeList = Value;
}
inline TConnection* GetNetConnectionList(const TNet* R)
{
    return R ? R->ConnectionList : nullptr;
}
inline void SetNetConnectionList(TNet* R, TConnection* Value)
{
    if (R)
        R->ConnectionList = Value;
}
// Zero is also what a new net holds, so it can mean no net or no width set.
inline TCoord GetNetTrackWidth(const TNet* R)
{
    return R ? R->TrackWidth : 0;
}
inline void SetNetTrackWidth(TNet* R, TCoord Value)
{
    if (R)
        R->TrackWidth = Value;
}
inline TCoord GetNetViaDiameter(const TNet* R)
{
    return R ? R->ViaDiameter : 0;
}
inline void SetNetViaDiameter(TNet* R, TCoord Value)
{
    if (R)
        R->ViaDiameter = Value;
}
inline TNode* GetNetSourceNode(const TNet* R)
{
    return R ? R->SourceNode : nullptr;
}
// Does not check that the node is in this net's NodeList; null clears the choice.
inline void SetNetSourceNode(TNet* R, TNode* Value)
{
    if (R)
        R->SourceNode = Value;
}
inline TNode* GetNetTerminalNode(const TNet* R)
{
    return R ? R->TerminalNode : nullptr;
}
inline void SetNetTerminalNode(TNet* R, TNode* Value)
{
    if (R)
        R->TerminalNode = Value;
}
inline std::int16_t GetNetClass(const TNet* R)
{
    return R ? R->Class : 0;
}
inline void SetNetClass(TNet* R, std::int16_t Value)
{
    if (R)
        R->Class = Value;
}
inline std::uint8_t GetNetPlaneConnection(const TNet* R)
{
    return R ? R->PlaneConnection : 0;
}
inline void SetNetPlaneConnection(TNet* R, std::uint8_t Value)
{
    if (R)
        R->PlaneConnection = Value;
}

// TNode
inline TNode* GetNodeNext(const TNode* R)
{
    return R ? static_cast<TNode*>(R->Next) : nullptr;
}
inline TNode* GetNodePrev(const TNode* R)
{
    return R ? static_cast<TNode*>(R->Prev) : nullptr;
}
inline void SetNodeNext(TNode* R, TNode* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetNodePrev(TNode* R, TNode* Prev)
{
    if (R)
        R->Prev = Prev;
}
// Read the next node before deleting the current one, since the step goes through the current
// record.
inline void AdvanceNode(TNode*& P)
{
    P = GetNodeNext(P);
}
inline void RetreatNode(TNode*& P)
{
    P = GetNodePrev(P);
}
inline std::int16_t GetNodeIndex(const TNode* R)
{
    return R ? R->Index : 0;
}
inline void SetNodeIndex(TNode* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
inline void ReadNode(const TNode* R, TNode& Buffer)
{
    if (R)
        Buffer = *R;
}
// Replaces the links as well as the component and pad, so the value must carry this node's own
// Next and Prev.
inline void WriteNode(TNode* R, const TNode& Value)
{
    if (R)
        *R = Value;
}
inline TComponent* GetNodeComponent(const TNode* R)
{
    return R ? R->Component : nullptr;
}
// Component and Pad are set apart and never compared. When a node moves to another part, change
// both, or it names one component and a pad of another.
inline void SetNodeComponent(TNode* R, TComponent* Value)
{
    if (R)
        R->Component = Value;
}
inline TPad* GetNodePad(const TNode* R)
{
    return R ? R->Pad : nullptr;
}
inline void SetNodePad(TNode* R, TPad* Value)
{
    if (R)
        R->Pad = Value;
}

// TConnection
inline TConnection* GetConnectionNext(const TConnection* R)
{
    // Follows the net's list of connections, not the path from node to node.
    return R ? static_cast<TConnection*>(R->Next) : nullptr;
}
inline TConnection* GetConnectionPrev(const TConnection* R)
{
    return R ? static_cast<TConnection*>(R->Prev) : nullptr;
}
inline void SetConnectionNext(TConnection* R, TConnection* Next)
{
    if (R)
        R->Next = Next;
}
inline void SetConnectionPrev(TConnection* R, TConnection* Prev)
{
    if (R)
        R->Prev = Prev;
}
inline void AdvanceConnection(TConnection*& P)
{
    P = GetConnectionNext(P);
}
inline void RetreatConnection(TConnection*& P)
{
    P = GetConnectionPrev(P);
}
inline std::int16_t GetConnectionIndex(const TConnection* R)
{
    return R ? R->Index : 0;
}
inline void SetConnectionIndex(TConnection* R, std::int16_t Index)
{
    if (R)
        R->Index = Index;
}
// The copied Node1 and Node2 still refer to the net's own nodes, so the buffer is valid only as
// long as they are.
inline void ReadConnection(const TConnection* R, TConnection& Buffer)
{
    if (R)
        Buffer = *R;
}
inline void WriteConnection(TConnection* R, const TConnection& Value)
{
    if (R)
        *R = Value;
}
inline TNode* GetConnectionNode1(const TConnection* R)
{
    return R ? R->Node1 : nullptr;
}
// Accepts null or the same node as Node2; code that needs two distinct ends must check for that.
inline void SetConnectionNode1(TConnection* R, TNode* Value)
{
    if (R)
        R->Node1 = Value;
}
inline TNode* GetConnectionNode2(const TConnection* R)
{
    return R ? R->Node2 : nullptr;
}
inline void SetConnectionNode2(TConnection* R, TNode* Value)
{
    if (R)
        R->Node2 = Value;
}
inline std::uint8_t GetConnectionFlags(const TConnection* R)
{
    return R ? R->Flags : 0;
}
// Replaces the whole byte. To add a flag, combine it with the current value: 0x01 | cf_Failed
// gives 0x05, whereas storing cf_Failed alone gives 0x04 and loses cf_Routed. To drop one, mask it
// out with & ~.
inline void SetConnectionFlags(TConnection* R, std::uint8_t Value)
{
    if (R)
        R->Flags = Value;
}
inline TRoutedBy GetConnectionRoutedBy(const TConnection* R)
{
    return R ? R->RoutedBy : 0;
}
// Leaves cf_Routed in Flags unchanged, so the two must be updated together when a route is made or
// removed.
inline void SetConnectionRoutedBy(TConnection* R, TRoutedBy Value)
{
    if (R)
        R->RoutedBy = Value;
}
