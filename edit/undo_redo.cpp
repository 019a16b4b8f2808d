// Undo and Redo: each change of a group is performed in the sense its replay needs, with the object
// erased before and redrawn after.
#include "edit/undo_redo.h"

#include "model/angles.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/placement_snapshot.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "model/track_window_index.h"
#include "netlist/eco_log.h"
#include "resources/command_ids.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "view/redraw.h"
#include "view/zoom_pan.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

// Replays one undo group against the board, in either direction, and moves it from one journal
// list to the other. UndoLastCommand and RedoLastCommand pass the two list heads to ReplayHead,
// which walks the group and hands each change to ApplyUndoChange with a flag for its sense. That
// function picks a helper by change kind and object kind, and takes the object off the screen
// before a field changes and draws it again afterwards. While the walk runs, Relink gathers free
// primitives whose list may no longer fit, and they are refiled together at the end.
TUndoReplayHooks UndoReplayHooks;

namespace {

// Adds a recorded difference to a field of any width; the field wraps at its own width.
template <class T>
void AddDelta(T& Field, std::int32_t Delta)
{
    // The sum is made in unsigned 32-bit arithmetic, where overflow is defined, and then cut to
    // the field's width. Undo therefore stays exact even across a wrap: a byte field at 250 plus
    // 10 becomes 260 and is stored as 4, and adding -10 gives -6, which is stored as 250 again.
    Field = static_cast<T>(
        static_cast<std::uint32_t>(static_cast<std::int32_t>(Field)) + static_cast<std::uint32_t>(Delta));
}

// Gives the delta for the wanted direction. The negation goes through unsigned because the lowest
// 32-bit value has no positive counterpart; it maps to itself, which is still its inverse under
// the wrapping addition of AddDelta.
std::int32_t Signed(std::int32_t Delta, bool Inverse)
{
    return Inverse ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(Delta)) : Delta;
}

// Free primitives whose position bucket or layer list no longer fits them after a change; they go back
// into their lists once the whole group has run, when their ends are in the order the board keeps them
// (re-inserting a track half way through a group could exchange its ends under later changes).
std::unordered_map<TRecordLinks*, TUndoObjectKind>* Relink = nullptr;

// Called after a position has changed. The kind is tested before the cast because the primitive
// kinds are those up to uo_Arc, and other records may not be read as a TPrimitive. Primitives
// owned by a component are passed over, and with Relink null, outside a group replay, nothing is
// noted.
void NoteMoved(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    if (!Relink || Kind > uo_Arc || static_cast<TPrimitive*>(Obj)->Component)
        return;
    // Only tracks and vias sit in position buckets; the others move lists only with their layer.
    if (Kind == uo_Track || Kind == uo_Via)
        (*Relink)[Obj] = Kind;
}

// Unlike NoteMoved this takes every primitive kind up to uo_Arc, since a layer change moves pads,
// strings, fills and arcs to another list too. The map is keyed by object, so one that both moves
// and changes layer in a group is refiled once.
void NoteLayerChanged(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    if (Relink && Kind <= uo_Arc && !static_cast<TPrimitive*>(Obj)->Component)
        (*Relink)[Obj] = Kind;
}

// An object that leaves the board must be dropped from the map, or RelinkAll would put the deleted
// record back into a list. If a later change of the same group moves it after a new insertion, it
// is noted afresh.
void NoteUnlinked(TRecordLinks* Obj)
{
    if (Relink)
        Relink->erase(Obj);
}

// Requires Relink to be set, so it has to run before ReplayHead clears the pointer. The map gives
// its entries in no particular order, so the refiling of one object must not depend on that of
// another.
void RelinkAll()
{
    for (auto& [Obj, Kind] : *Relink) {
        switch (Kind) {
        case uo_Pad:
            ReinsertPad(static_cast<TPad*>(Obj));
            break;
        case uo_Track:
            ReinsertTrack(static_cast<TTrack*>(Obj));
            break;
        case uo_Via:
            ReinsertVia(static_cast<TVia*>(Obj));
            break;
        case uo_String:
            ReinsertString(static_cast<TStringPrim*>(Obj));
            break;
        case uo_Fill:
            ReinsertFill(static_cast<TFill*>(Obj));
            break;
        case uo_Arc:
            ReinsertArc(static_cast<TArc*>(Obj));
            break;
        default:
            break;
        }
    }
}

// The component, its two texts and every primitive it owns.
template <class Proc>
void ForEachOwnedPrimitive(TComponent* C, Proc&& Visit)
{
    // The two texts are visited through the component's own pointers, then left out of the string
    // callback below, so a text that also stands in the component's primitive list is visited
    // once. The comparison here does the same for a component whose two pointers name one string.
    if (C->DesignatorString)
        Visit(static_cast<TPrimitive*>(C->DesignatorString));
    if (C->CommentString && C->CommentString != C->DesignatorString)
        Visit(static_cast<TPrimitive*>(C->CommentString));
    ForEachPrimitiveOfComponent(
        C, [&](TArc* P) { Visit(P); }, [&](TFill* P) { Visit(P); }, [&](TPad* P) { Visit(P); },
        [&](TStringPrim* P) {
            if (P != C->DesignatorString && P != C->CommentString)
                Visit(P);
        },
        [&](TTrack* P) { Visit(P); }, [&](TVia* P) { Visit(P); });
}

// The shown, unrouted connections with an end on the component.
template <class Proc>
void ForEachRatsnestOfComponent(TComponent* C, Proc&& Visit)
{
    // Connections that are hidden or already routed have no line on the screen, so erasing or
    // drawing them along with the component would leave a wrong image.
    ForEachConnectionOfComponent(C, [&](TConnection* Conn) {
        if (IsConnectionShown(Conn) && !IsConnectionRouted(Conn))
            Visit(Conn);
    });
}

// Walks the connection list of the node's net and visits those with the node at either end; a node
// without a net visits nothing. The link to the next connection is read after Visit returns, so
// Visit may draw or erase but must not unlink the connection.
template <class Proc>
void ForEachConnectionOfNode(TNode* Node, Proc&& Visit)
{
    TNet* Net = GetNodeNet(Node);
    if (!Net)
        return;
    for (TConnection* C = Net->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
        if (C->Node1 == Node || C->Node2 == Node)
            Visit(C);
}

// The first connection of the board, in net order, that ends on the pad.
TConnection* FirstConnectionOfPad(TPad* Pad)
{
    // Searches the connections of all nets in turn, so the cost grows with the whole board;
    // MoveObject pays it once for each pad move replayed.
    if (!CurrentBoard)
        return nullptr;
    for (TNet* N = CurrentBoard->NetList; N; N = static_cast<TNet*>(N->Next))
        for (TConnection* C = N->ConnectionList; C; C = static_cast<TConnection*>(C->Next))
            if (GetConnectionPad1(C) == Pad || GetConnectionPad2(C) == Pad)
                return C;
    return nullptr;
}

// Shared by both directions of a connection end change; the callers differ in the node they pass.
// The line is erased while the connection still has its old end, because after the assignment the
// place of the old line can no longer be worked out from it.
void SetConnectionEnd(TConnectionEndLink& Link, TNode* Node)
{
    if (!Link.Conn)
        return;
    EraseConnection(Link.Conn);
    (Link.FirstEnd ? Link.Conn->Node1 : Link.Conn->Node2) = Node;
    DrawConnection(Link.Conn);
}

// Puts a record back into the board's lists, for the redo of an insertion and the undo of a
// deletion alike. It does not draw; ApplyUndoChange shows the object afterwards, except that a
// connection end redraws its own line in SetConnectionEnd.
void InsertObject(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    // A fresh insertion files the record where its present fields say.
    NoteUnlinked(Obj);
    switch (Kind) {
    case uo_Pad:
        InsertPad(static_cast<TPad*>(Obj));
        break;
    case uo_Track:
        InsertTrack(static_cast<TTrack*>(Obj));
        break;
    case uo_Via:
        InsertVia(static_cast<TVia*>(Obj));
        break;
    case uo_String:
        InsertString(static_cast<TStringPrim*>(Obj));
        break;
    case uo_Fill:
        InsertFill(static_cast<TFill*>(Obj));
        break;
    case uo_Arc:
        InsertArc(static_cast<TArc*>(Obj));
        break;
    case uo_Component: {
        auto* C = static_cast<TComponent*>(Obj);
        InsertComponent(C);
        // A part that comes back through replay is entered in the change log like a newly added
        // one, with the designator and pattern it has at this moment.
        LogEcoAddPart(GetComponentDesignator(C), GetComponentPattern(C));
        break;
    }
    case uo_Connection:
        InsertConnection(static_cast<TConnection*>(Obj));
        break;
    case uo_Node:
        InsertNode(static_cast<TNode*>(Obj));
        break;
    case uo_Net:
        InsertNet(static_cast<TNet*>(Obj));
        break;
    case uo_Polygon:
        InsertPolygon(static_cast<TPolygon*>(Obj));
        break;
    case uo_ConnectionEnd: {
        auto& Link = *static_cast<TConnectionEndLink*>(Obj);
        SetConnectionEnd(Link, Link.Node);
        break;
    }
    default:
        break;
    }
}

// Counterpart of InsertObject: takes the record out of the lists but does not free it, because the
// journal still points to it and a later replay may insert the same record again. The caller hides
// the object first, while its links are still whole.
void UnlinkObject(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    switch (Kind) {
    case uo_Pad:
        UnlinkPad(static_cast<TPad*>(Obj));
        break;
    case uo_Track:
        UnlinkTrack(static_cast<TTrack*>(Obj));
        break;
    case uo_Via:
        UnlinkVia(static_cast<TVia*>(Obj));
        break;
    case uo_String:
        UnlinkString(static_cast<TStringPrim*>(Obj));
        break;
    case uo_Fill:
        UnlinkFill(static_cast<TFill*>(Obj));
        break;
    case uo_Arc:
        UnlinkArc(static_cast<TArc*>(Obj));
        break;
    case uo_Component:
        UnlinkComponent(static_cast<TComponent*>(Obj));
        break;
    case uo_Connection:
        UnlinkConnection(static_cast<TConnection*>(Obj));
        break;
    case uo_Node:
        UnlinkNode(static_cast<TNode*>(Obj));
        break;
    case uo_Net:
        UnlinkNet(static_cast<TNet*>(Obj));
        break;
    case uo_Polygon:
        UnlinkPolygon(static_cast<TPolygon*>(Obj));
        break;
    case uo_ConnectionEnd: {
        auto& Link = *static_cast<TConnectionEndLink*>(Obj);
        // Taking a link back gives the connection the virtual node of the recorded pad instead of
        // Link.Node, so the two directions of this change set different ends.
        SetConnectionEnd(Link, GetVirtualPadNode(Link.Pad));
        break;
    }
    default:
        break;
    }
    NoteUnlinked(Obj);
}

// Shifts every stored coordinate of the object by the same amount, so its shape is kept. Values
// derived from the coordinates are either shifted too, like the extents of strings and polygons,
// or worked out again, like the end points of an arc.
void MoveObject(TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t DX, std::int32_t DY)
{
    switch (Kind) {
    case uo_Pad: {
        auto* P = static_cast<TPad*>(Obj);
        // HideUndoObject and ShowUndoObject skip virtual pads, so for such a pad the connection
        // line is what has to follow on the screen. The line is hidden at the old position and
        // shown once both coordinates are changed.
        TConnection* Conn = FirstConnectionOfPad(P);
        if (Conn)
            HideConnection(Conn);
        AddDelta(P->X, DX);
        AddDelta(P->Y, DY);
        if (Conn)
            ShowConnection(Conn);
        break;
    }
    case uo_Track: {
        auto* T = static_cast<TTrack*>(Obj);
        AddDelta(T->X1, DX);
        AddDelta(T->Y1, DY);
        AddDelta(T->X2, DX);
        AddDelta(T->Y2, DY);
        break;
    }
    case uo_Via: {
        auto* V = static_cast<TVia*>(Obj);
        AddDelta(V->X, DX);
        AddDelta(V->Y, DY);
        break;
    }
    case uo_String: {
        auto* S = static_cast<TStringPrim*>(Obj);
        AddDelta(S->X, DX);
        AddDelta(S->Y, DY);
        AddDelta(S->X1, DX);
        AddDelta(S->Y1, DY);
        AddDelta(S->X2, DX);
        AddDelta(S->Y2, DY);
        break;
    }
    case uo_Fill: {
        auto* F = static_cast<TFill*>(Obj);
        AddDelta(F->X1, DX);
        AddDelta(F->Y1, DY);
        AddDelta(F->X2, DX);
        AddDelta(F->Y2, DY);
        break;
    }
    case uo_Arc: {
        auto* A = static_cast<TArc*>(Obj);
        AddDelta(A->CenterX, DX);
        AddDelta(A->CenterY, DY);
        UpdateArcEndPoints(A);
        break;
    }
    case uo_Component: {
        auto* C = static_cast<TComponent*>(Obj);
        // The new reference point is worked out in local copies and handed to MoveComponentTo.
        // Writing RefX and RefY directly would make the component look as if it had already
        // arrived, with its primitives left behind.
        TCoord X = C->RefX, Y = C->RefY;
        AddDelta(X, DX);
        AddDelta(Y, DY);
        MoveComponentTo(C, X, Y);
        break;
    }
    case uo_Polygon: {
        auto* P = static_cast<TPolygon*>(Obj);
        // The slot at index VertexCount is shifted as well, so a polygon with VertexCount 4 has
        // vertices 0 to 4 moved. The limit keeps the loop inside the array when VertexCount
        // reaches PolygonMaxVertices.
        const int Last = std::min<int>(P->VertexCount, PolygonMaxVertices - 1);
        for (int I = 0; I <= Last; ++I) {
            AddDelta(P->Vertices[I].X, DX);
            AddDelta(P->Vertices[I].Y, DY);
        }
        AddDelta(P->X1, DX);
        AddDelta(P->Y1, DY);
        AddDelta(P->X2, DX);
        AddDelta(P->Y2, DY);
        break;
    }
    default:
        break;
    }
    NoteMoved(Kind, Obj);
}

// Moves one of the two points of a track, string or fill and leaves the other in place. First
// selects X1 and Y1 over X2 and Y2; for other kinds the pointers stay null and nothing happens.
void MovePoint(TUndoObjectKind Kind, TRecordLinks* Obj, bool First, std::int32_t DX, std::int32_t DY)
{
    TCoord *X = nullptr, *Y = nullptr;
    if (Kind == uo_Track) {
        auto* T = static_cast<TTrack*>(Obj);
        X = First ? &T->X1 : &T->X2, Y = First ? &T->Y1 : &T->Y2;
    } else if (Kind == uo_String) {
        auto* S = static_cast<TStringPrim*>(Obj);
        X = First ? &S->X1 : &S->X2, Y = First ? &S->Y1 : &S->Y2;
    } else if (Kind == uo_Fill) {
        auto* F = static_cast<TFill*>(Obj);
        X = First ? &F->X1 : &F->X2, Y = First ? &F->Y1 : &F->Y2;
    }
    if (!X)
        return;
    AddDelta(*X, DX);
    AddDelta(*Y, DY);
    NoteMoved(Kind, Obj);
}

// Turns an object by Angle, with an optional mirror. A string only has its stored angle and mirror
// flag changed and its extents measured again. The other kinds go through the shared transform
// state, which must be complete, with offset, rotation, order and centre set, before the Transform
// call reads it.
void RotateObject(TUndoObjectKind Kind, TRecordLinks* Obj, double Angle, bool Mirror)
{
    if (Kind == uo_String) {
        auto* S = static_cast<TStringPrim*>(Obj);
        S->Rotation += Angle;
        NormalizeAngle(S->Rotation);
        if (Mirror)
            S->Mirrored = S->Mirrored ? 0 : 1;
        UpdateStringExtents(S);
        return;
    }
    SetTransformOffset(0, 0);
    SetTransformRotation(Angle, Mirror);
    SetTransformOrder(false);
    switch (Kind) {
    case uo_Pad: {
        auto* P = static_cast<TPad*>(Obj);
        SetTransformCenter(P->X, P->Y);
        TransformPad(P);
        break;
    }
    case uo_Track: {
        auto* T = static_cast<TTrack*>(Obj);
        // The first end is the centre of the turn and so stays where it is, which gives the replay
        // in the other direction the same centre. The second end moves, so the track may belong in
        // another position bucket.
        SetTransformCenter(T->X1, T->Y1);
        TransformTrack(T);
        NoteMoved(Kind, Obj);
        break;
    }
    case uo_Fill: {
        // About the fill's centre, not its first corner: the corners are put in order again after the
        // turn, so the first corner would be another point for the replay in the other direction.
        auto* F = static_cast<TFill*>(Obj);
        SetTransformCenter(static_cast<TCoord>((std::int64_t(F->X1) + F->X2) / 2),
            static_cast<TCoord>((std::int64_t(F->Y1) + F->Y2) / 2));
        TransformFill(F);
        break;
    }
    case uo_Arc: {
        auto* A = static_cast<TArc*>(Obj);
        SetTransformCenter(A->CenterX, A->CenterY);
        TransformArc(A);
        break;
    }
    case uo_Component: {
        auto* C = static_cast<TComponent*>(Obj);
        // Each side is halved before the addition, so that the sum of two large coordinates cannot
        // leave the range of the type. The box is measured again after the turn because it no
        // longer fits the turned primitives.
        SetTransformCenter(C->X1 / 2 + C->X2 / 2, C->Y1 / 2 + C->Y2 / 2);
        TransformComponent(C);
        UpdateComponentExtents(C);
        break;
    }
    default:
        break;
    }
}

// Integer fields by change kind and object kind; nil where the kind names no field of the object.
void ApplyDelta(TUndoChangeKind ChangeKind, TUndoObjectKind Kind, TRecordLinks* Obj, std::int32_t D)
{
    // Each pointer is set for a single object kind, so at most one of them is non-null and the
    // order of the tests in the cases below makes no difference. A change kind that does not apply
    // to the object falls through all tests and changes nothing.
    auto* Pad = Kind == uo_Pad ? static_cast<TPad*>(Obj) : nullptr;
    auto* Via = Kind == uo_Via ? static_cast<TVia*>(Obj) : nullptr;
    auto* Str = Kind == uo_String ? static_cast<TStringPrim*>(Obj) : nullptr;
    auto* Net = Kind == uo_Net ? static_cast<TNet*>(Obj) : nullptr;
    auto* Track = Kind == uo_Track ? static_cast<TTrack*>(Obj) : nullptr;
    auto* Arc = Kind == uo_Arc ? static_cast<TArc*>(Obj) : nullptr;
    // One change kind can stand for unrelated fields, depending on the object: uc_HoleChanged
    // alters the hole of a pad or via but the priority of a net, and uc_TopYSizeChanged alters the
    // font of a string. Whoever records such a change has to use the same pairing, or replay will
    // alter another field.
    switch (ChangeKind) {
    case uc_SizeChanged:
        if (Arc) {
            AddDelta(Arc->Radius, D);
            UpdateArcEndPoints(Arc);
        } else if (Via) {
            AddDelta(Via->Diameter, D);
        } else if (Str) {
            AddDelta(Str->Height, D);
            UpdateStringExtents(Str);
        } else if (Net) {
            AddDelta(Net->ViaDiameter, D);
        }
        break;
    case uc_WidthChanged:
        if (Track) {
            // The width chooses a free track's list (a wide one is not bucketed).
            AddDelta(Track->Width, D);
            // Refiling follows the addition because the list is chosen by the new width. It is
            // done at once and does not wait for RelinkAll.
            RefileTrack(Track);
            NoteTrackListChange();
        } else if (Via)
            AddDelta(Via->Diameter, D);
        else if (Str)
            AddDelta(Str->LineWidth, D);
        else if (Arc)
            AddDelta(Arc->Width, D);
        else if (Net)
            AddDelta(Net->TrackWidth, D);
        break;
    case uc_TopXSizeChanged:
        if (Pad)
            AddDelta(Pad->TopXSize, D);
        break;
    case uc_TopYSizeChanged:
        if (Pad) {
            AddDelta(Pad->TopYSize, D);
        } else if (Str) {
            AddDelta(Str->Font, D);
            UpdateStringExtents(Str);
        }
        break;
    case uc_MidXSizeChanged:
        if (Pad)
            AddDelta(Pad->MidXSize, D);
        break;
    case uc_MidYSizeChanged:
        if (Pad)
            AddDelta(Pad->MidYSize, D);
        break;
    case uc_BottomXSizeChanged:
        if (Pad)
            AddDelta(Pad->BottomXSize, D);
        break;
    case uc_BottomYSizeChanged:
        if (Pad)
            AddDelta(Pad->BottomYSize, D);
        break;
    case uc_LayerChanged:
        if (Via) {
            // The delta is applied to a copy of the pair code, which is then split into its start
            // and end layers for the setter. The via is thus changed through one call with both
            // layers and not by writing the code into it.
            TLayerPairCode Code = Via->LayerPair;
            AddDelta(Code, D);
            SetViaLayerPairFromLayers(Via, GetPairStartLayer(Code), GetPairEndLayer(Code));
        } else if (Kind == uo_Component) {
            // The recorded amount plays no part here: a component has two sides, so the same flip
            // serves undo and redo.
            FlipComponent(static_cast<TComponent*>(Obj));
        } else if (Net) {
            // Recording is switched off so that what the hooks change is not written to the
            // journal while it is being replayed. The net is released while Layer still names the
            // old plane and connected after Layer names the new one; MultiLayer stands for no
            // plane, so the hook on that side is skipped.
            RecordingSwitch = false;
            if (Net->Layer != MultiLayer && UndoReplayHooks.ReleaseNetFromPlane)
                UndoReplayHooks.ReleaseNetFromPlane(Net);
            AddDelta(Net->Layer, D);
            if (Net->Layer != MultiLayer && UndoReplayHooks.ApplyNetPlaneConnection)
                UndoReplayHooks.ApplyNetPlaneConnection(Net);
        } else if (Kind <= uo_Arc) {
            // Vias, components and nets have been dealt with above, so what arrives here are
            // primitives with a plain layer field. Those that are free are noted for refiling in
            // the list of their new layer.
            AddDelta(static_cast<TPrimitive*>(Obj)->Layer, D);
            NoteLayerChanged(Kind, Obj);
        }
        break;
    case uc_HoleChanged:
        if (Pad)
            AddDelta(Pad->HoleSize, D);
        else if (Via)
            AddDelta(Via->HoleSize, D);
        else if (Net)
            AddDelta(Net->Priority, D);
        break;
    case uc_TopologyChanged:
        if (Via)
            AddDelta(Via->HoleSize, D);
        else if (Net)
            AddDelta(Net->Topology, D);
        break;
    case uc_TopShapeChanged:
        if (Pad)
            AddDelta(Pad->TopShape, D);
        break;
    case uc_MidShapeChanged:
        if (Pad)
            AddDelta(Pad->MidShape, D);
        break;
    case uc_BottomShapeChanged:
        if (Pad)
            AddDelta(Pad->BottomShape, D);
        break;
    case uc_PlaneConnectionChanged:
        if (Pad) {
            AddDelta(Pad->PlaneConnection, D);
        } else if (Net) {
            RecordingSwitch = false;
            // The layer is kept in a local and written back after the release, so the net is
            // joined to the same plane again whatever the hook left in Net->Layer. The new
            // connection style must be in place before the second hook runs.
            const TLayer Layer = Net->Layer;
            if (Layer != MultiLayer && UndoReplayHooks.ReleaseNetFromPlane)
                UndoReplayHooks.ReleaseNetFromPlane(Net);
            Net->Layer = Layer;
            AddDelta(Net->PlaneConnection, D);
            if (Layer != MultiLayer && UndoReplayHooks.ApplyNetPlaneConnection)
                UndoReplayHooks.ApplyNetPlaneConnection(Net);
        }
        break;
    case uc_MaskExpansionChanged:
        if (Pad)
            AddDelta(Pad->SolderMaskExpansion, D);
        else if (Via)
            AddDelta(Via->SolderMaskExpansion, D);
        break;
    case uc_PasteExpansionChanged:
        if (Pad)
            AddDelta(Pad->PasteMaskExpansion, D);
        break;
    case uc_PlaneClearanceChanged:
        if (Pad)
            AddDelta(Pad->PlaneClearance, D);
        else if (Via)
            AddDelta(Via->PlaneClearance, D);
        else if (Net)
            AddDelta(Net->Color, D);
        break;
    case uc_ReliefWidthChanged:
        if (Pad)
            AddDelta(Pad->ReliefWidth, D);
        break;
    case uc_ReliefGapChanged:
        if (Pad)
            AddDelta(Pad->ReliefGap, D);
        break;
    case uc_ReliefEntriesChanged:
        if (Pad)
            AddDelta(Pad->ReliefEntries, D);
        else if (Net)
            AddDelta(Net->Class, D);
        break;
    default:
        break;
    }
}

std::string* TextOf(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    switch (Kind) {
    case uo_Pad:
        return &static_cast<TPad*>(Obj)->Designator;
    case uo_String:
        return &static_cast<TStringPrim*>(Obj)->Text;
    case uo_Net:
        return &static_cast<TNet*>(Obj)->Name;
    default:
        return nullptr;
    }
}

void ReplaceText(TUndoChange& Change, bool Inverse)
{
    // The text a change produced is not needed until the change is undone, so it is read from the
    // object then. If a change made "U1" into "U7", undo saves "U7" in NewText and writes "U1",
    // and redo writes "U7". A forward replay with no saved text leaves the object as it is.
    std::string* Text = TextOf(Change.ObjectKind, Change.Obj);
    if (!Text || !Change.Payload)
        return;
    TUndoPayload& P = *Change.Payload;
    if (Inverse) {
        // The object holds the text the change made; kept for the redo.
        P.NewText = *Text;
        P.NewTextKnown = true;
        *Text = P.OldText;
    } else if (P.NewTextKnown) {
        *Text = P.NewText;
    }
    if (Change.ObjectKind == uo_String)
        UpdateStringExtents(static_cast<TStringPrim*>(Change.Obj));
}

void SelectWithOwned(TUndoObjectKind Kind, TRecordLinks* Obj, bool Select)
{
    const auto Mark = [Select](TPrimitive* P) {
        if (Select)
            SelectPrimitive(P);
        else
            DeselectPrimitive(P);
    };
    if (Kind == uo_Component) {
        auto* C = static_cast<TComponent*>(Obj);
        Mark(C);
        ForEachOwnedPrimitive(C, Mark);
    } else if (Kind <= uo_Arc || Kind == uo_Polygon) {
        Mark(static_cast<TPrimitive*>(Obj));
    }
}

void ReplaySelectionTransform(const TTransform& T, bool Inverse)
{
    // The inverse has to run the steps backwards as well as negate them. Take an offset of (100,
    // 0) applied first and then a turn of 90 degrees about the origin: (10, 0) goes to (110, 0)
    // and on to (0, 110). Turning back first gives (110, 0), and the offset of -100 then gives
    // (10, 0). In the old order the point would end at (110, 100).
    SetTransformOrder(Inverse ? !T.TranslateFirst : T.TranslateFirst != 0);
    SetTransformCenter(T.CenterX, T.CenterY);
    SetTransformOffset(Inverse ? -T.OffsetX : T.OffsetX, Inverse ? -T.OffsetY : T.OffsetY);
    SetTransformRotation(Inverse ? -T.Angle : T.Angle, T.Mirror != 0);
    MarkBoardModified();
    BeginBusyCursor();
    // No object list is passed: the transform works on whatever is selected now. The selection
    // therefore has to be the one the recorded change acted on, which replaying the journal in
    // sequence provides.
    HideSelection();
    RecordingSwitch = false;
    TransformSelection();
    RecordingSwitch = false;
    ShowSelection();
    EndBusyCursor();
    // The order flag is shared transform state, so it is put back to false for the next user of
    // the transform.
    SetTransformOrder(false);
}

// The objects go back to the very places they had, which the inverse transform would round.
void ReplaySelectionPlacement(const TPlacementSnapshot& Placement)
{
    MarkBoardModified();
    BeginBusyCursor();
    HideSelection();
    RestorePlacement(Placement);
    ShowSelection();
    EndBusyCursor();
}

} // namespace

// Takes the object's image off the screen and must run before the object's fields change, because
// the image is found from those fields. Virtual pads are skipped, and a component takes its
// visible unrouted connection lines with it. Kinds without a case, such as a connection end, do
// nothing here.
void HideUndoObject(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    if (!Obj)
        return;
    switch (Kind) {
    case uo_Pad:
        if (!IsPadVirtual(static_cast<TPad*>(Obj)))
            HidePad(static_cast<TPad*>(Obj));
        break;
    case uo_Track:
        HideTrack(static_cast<TTrack*>(Obj));
        break;
    case uo_Via:
        HideVia(static_cast<TVia*>(Obj));
        break;
    case uo_String:
        HideString(static_cast<TStringPrim*>(Obj));
        break;
    case uo_Fill:
        HideFill(static_cast<TFill*>(Obj));
        break;
    case uo_Arc:
        HideArc(static_cast<TArc*>(Obj));
        break;
    case uo_Component: {
        auto* C = static_cast<TComponent*>(Obj);
        HideComponent(C);
        ForEachRatsnestOfComponent(C, EraseConnection);
        break;
    }
    case uo_Connection:
        HideConnection(static_cast<TConnection*>(Obj));
        break;
    case uo_Node:
        ForEachConnectionOfNode(static_cast<TNode*>(Obj), EraseConnection);
        break;
    default:
        break;
    }
}

// Mirror image of HideUndoObject, run after the change, so the same kinds and the same connection
// lines must be handled in both. A kind added to one and not to the other would leave stale or
// absent images.
void ShowUndoObject(TUndoObjectKind Kind, TRecordLinks* Obj)
{
    if (!Obj)
        return;
    switch (Kind) {
    case uo_Pad:
        if (!IsPadVirtual(static_cast<TPad*>(Obj)))
            ShowPad(static_cast<TPad*>(Obj));
        break;
    case uo_Track:
        ShowTrack(static_cast<TTrack*>(Obj));
        break;
    case uo_Via:
        ShowVia(static_cast<TVia*>(Obj));
        break;
    case uo_String:
        ShowString(static_cast<TStringPrim*>(Obj));
        break;
    case uo_Fill:
        ShowFill(static_cast<TFill*>(Obj));
        break;
    case uo_Arc:
        ShowArc(static_cast<TArc*>(Obj));
        break;
    case uo_Component: {
        auto* C = static_cast<TComponent*>(Obj);
        ShowComponent(C);
        ForEachRatsnestOfComponent(C, DrawConnection);
        break;
    }
    case uo_Connection:
        ShowConnection(static_cast<TConnection*>(Obj));
        break;
    case uo_Node:
        ForEachConnectionOfNode(static_cast<TNode*>(Obj), DrawConnection);
        break;
    default:
        break;
    }
}

// Performs one change forwards or, with Inverse set, backwards. The first switch holds the kinds
// that do their own drawing and return; those in the second switch run between a common hide and
// show. Kinds that come in pairs are turned into their opposite at the start, so undoing an
// insertion runs the deletion branch, while kinds that carry values look at Inverse to pick the
// old or the new one.
void ApplyUndoChange(TUndoChange& Change, bool Inverse)
{
    TRecordLinks* Obj = Change.Obj;
    const TUndoObjectKind Kind = Change.ObjectKind;
    const TUndoChangeKind ChangeKind = Inverse ? OppositeUndoChangeKind(Change.ChangeKind) : Change.ChangeKind;
    // A change to the whole selection has no single object, so it is the one kind let through with
    // a null pointer. The selection branches below return before they would use it.
    if (!Obj && Kind != uo_Selection)
        return;
    switch (ChangeKind) {
    case uc_Inserted:
        InsertObject(Kind, Obj);
        ShowUndoObject(Kind, Obj);
        return;
    case uc_Deleted:
        HideUndoObject(Kind, Obj);
        UnlinkObject(Kind, Obj);
        return;
    case uc_Selected:
        if (Kind == uo_Selection)
            return;
        SelectWithOwned(Kind, Obj, true);
        ShowUndoObject(Kind, Obj);
        return;
    case uc_Deselected:
        if (Kind == uo_Selection)
            return;
        HideUndoObject(Kind, Obj);
        SelectWithOwned(Kind, Obj, false);
        ShowUndoObject(Kind, Obj);
        return;
    case uc_MarkerSet:
        if (Kind <= uo_Component || Kind == uo_Polygon)
            SetPrimitiveDrcError(static_cast<TPrimitive*>(Obj));
        ShowUndoObject(Kind, Obj);
        return;
    case uc_CommentShownToggled:
    case uc_DesignatorShownToggled: {
        if (Kind != uo_Component)
            return;
        auto* C = static_cast<TComponent*>(Obj);
        const bool Comment = ChangeKind == uc_CommentShownToggled;
        std::uint8_t& Flag = Comment ? C->CommentShown : C->DesignatorShown;
        TStringPrim* Text = Comment ? C->CommentString : C->DesignatorString;
        // A toggle is its own inverse, so Inverse is not consulted. With a zero Mask the flag
        // stays as it is, but the text is still shown or hidden to agree with it.
        if (Change.Mask)
            Flag = Flag ? 0 : 1;
        if (Text) {
            if (Flag)
                ShowString(Text);
            else
                HideString(Text);
        }
        return;
    }
    case uc_RoutedByChanged:
        // For this kind DX and DY are not a distance: DX holds the new value and DY the old one,
        // and the chosen value replaces the field instead of being added to it.
        if (Kind == uo_Connection)
            static_cast<TConnection*>(Obj)->RoutedBy = static_cast<TRoutedBy>(Inverse ? Change.DY : Change.DX);
        return;
    case uc_ConnectionFlagsSet:
        if (Kind == uo_Connection) {
            auto* C = static_cast<TConnection*>(Obj);
            const auto Flags = static_cast<std::uint8_t>(Inverse ? Change.DY : Change.DX);
            // The routed bit is taken from the connection as it is now and the other bits from the
            // record. The routed state has a change kind of its own, uc_FlagsToggled, and
            // restoring it here too could upset that one's toggle.
            C->Flags = static_cast<std::uint8_t>((C->Flags & cf_Routed) | (Flags & ~cf_Routed));
        }
        return;
    case uc_FlagByteToggled:
        if (Change.Mask)
            static_cast<TPrimitive*>(Obj)->Unlocked = static_cast<TPrimitive*>(Obj)->Unlocked ? 0 : 1;
        return;
    case uc_FlagsToggled: {
        if (Kind != uo_Connection || !Change.Mask)
            return;
        auto* C = static_cast<TConnection*>(Obj);
        // The direction follows from the connection's present state and not from Inverse, so
        // replays alternate between routed and unrouted. This is right as long as the changes are
        // replayed in sequence.
        if (IsConnectionRouted(C)) {
            MarkConnectionUnrouted(C);
            SetConnectionShown(C);
            DrawConnection(C);
        } else {
            // The line is erased while the connection counts as unrouted and shown, the state in
            // which lines are drawn. After that it is marked routed, with its own RoutedBy value
            // passed back in, and its shown flag is cleared.
            MarkConnectionUnrouted(C);
            SetConnectionShown(C);
            EraseConnection(C);
            MarkConnectionRouted(C, C->RoutedBy);
            ClearConnectionShown(C);
        }
        return;
    }
    default:
        break;
    }
    // From here on the object is hidden with its old values, changed by one branch below, and
    // shown with its new values after the switch.
    HideUndoObject(Kind, Obj);
    switch (ChangeKind) {
    case uc_Moved:
        MoveObject(Kind, Obj, Signed(Change.DX, Inverse), Signed(Change.DY, Inverse));
        break;
    case uc_FirstPointMoved:
    case uc_SecondPointMoved:
        MovePoint(Kind, Obj, ChangeKind == uc_FirstPointMoved, Signed(Change.DX, Inverse), Signed(Change.DY, Inverse));
        break;
    case uc_Rotated: {
        // A turn and a mirror together are their own inverse; a string's values only add up.
        const bool SelfInverse = Change.Mask && Kind != uo_String;
        // A mirror followed by a turn is a reflection, and doing it twice returns to the start.
        // Mirroring X and turning by 90 degrees takes (1, 0) to (0, -1), and the same step takes
        // (0, -1) back to (1, 0), whereas -90 would give (-1, 0). A string's angle is a plain sum,
        // so its undo needs the negated angle even with a mirror.
        RotateObject(Kind, Obj, Inverse && !SelfInverse ? -Change.AngleDelta : Change.AngleDelta, Change.Mask != 0);
        break;
    }
    case uc_StartAngleChanged:
        if (Kind == uo_Arc) {
            // Angles are restored from stored old and new values, so repeated undo and redo cannot
            // gather rounding errors as adding and subtracting a difference would.
            static_cast<TArc*>(Obj)->StartAngle = Inverse ? Change.OldAngle : Change.NewAngle;
            UpdateArcEndPoints(static_cast<TArc*>(Obj));
        } else if (Kind == uo_Component) {
            static_cast<TComponent*>(Obj)->Rotation = Inverse ? Change.OldAngle : Change.NewAngle;
        }
        break;
    case uc_EndAngleChanged:
        if (Kind == uo_Arc) {
            static_cast<TArc*>(Obj)->EndAngle = Inverse ? Change.OldAngle : Change.NewAngle;
            UpdateArcEndPoints(static_cast<TArc*>(Obj));
        }
        break;
    case uc_XSwapped:
    case uc_YSwapped: {
        // An exchange is its own inverse, so both directions run the same swap. A connection has
        // no X or Y pair; for it uc_XSwapped exchanges the two end nodes and uc_YSwapped does
        // nothing.
        const bool X = ChangeKind == uc_XSwapped;
        if (Kind == uo_Track) {
            auto* T = static_cast<TTrack*>(Obj);
            X ? std::swap(T->X1, T->X2) : std::swap(T->Y1, T->Y2);
        } else if (Kind == uo_String) {
            auto* S = static_cast<TStringPrim*>(Obj);
            X ? std::swap(S->X1, S->X2) : std::swap(S->Y1, S->Y2);
        } else if (Kind == uo_Fill) {
            auto* F = static_cast<TFill*>(Obj);
            X ? std::swap(F->X1, F->X2) : std::swap(F->Y1, F->Y2);
        } else if (Kind == uo_Connection && X) {
            auto* C = static_cast<TConnection*>(Obj);
            std::swap(C->Node1, C->Node2);
        }
        break;
    }
    case uc_Transformed:
        if (Change.Payload && Kind == uo_Selection) {
            const TUndoPayload& P = *Change.Payload;
            // Snapshots are preferred, but both must exist, since one serves undo and the other
            // redo. Using a snapshot one way and the computed transform the other way could leave
            // the objects slightly off.
            if (P.PlacedBefore && P.PlacedAfter)
                ReplaySelectionPlacement(Inverse ? *P.PlacedBefore : *P.PlacedAfter);
            else
                ReplaySelectionTransform(P.Transform, Inverse);
        }
        break;
    case uc_TextReplaced:
        ReplaceText(Change, Inverse);
        break;
    case uc_NodeComponentChanged:
        if (Kind == uo_Node)
            static_cast<TNode*>(Obj)->Component = static_cast<TComponent*>(Inverse ? Change.OldRef : Change.NewRef);
        break;
    case uc_NodePadChanged:
        if (Kind == uo_Node)
            static_cast<TNode*>(Obj)->Pad = static_cast<TPad*>(Inverse ? Change.OldRef : Change.NewRef);
        break;
    case uc_NetChanged: {
        auto* Net = static_cast<TNet*>(Inverse ? Change.OldRef : Change.NewRef);
        if (Kind <= uo_Component || Kind == uo_Polygon || Kind == uo_FlagsOnly)
            static_cast<TPrimitive*>(Obj)->Net = Net;
        break;
    }
    case uc_PolygonStateSwapped:
        // The payload holds the other state; each replay, either way, exchanges the two.
        if (Kind == uo_Polygon && Change.Payload && Change.Payload->PolygonState)
            SwapPolygonState(*static_cast<TPolygon*>(Obj), *Change.Payload->PolygonState);
        break;
    case uc_RouteConnectionChanged: {
        auto* Conn = static_cast<TConnection*>(Inverse ? Change.OldRef : Change.NewRef);
        if (Kind == uo_Track)
            static_cast<TTrack*>(Obj)->RouteConnection = Conn;
        else if (Kind == uo_Via)
            static_cast<TVia*>(Obj)->RouteConnection = Conn;
        else if (Kind == uo_Arc)
            static_cast<TArc*>(Obj)->RouteConnection = Conn;
        break;
    }
    case uc_Node1Changed:
    case uc_Node2Changed: {
        auto* Node = static_cast<TNode*>(Inverse ? Change.OldRef : Change.NewRef);
        const bool First = ChangeKind == uc_Node1Changed;
        if (Kind == uo_Connection)
            (First ? static_cast<TConnection*>(Obj)->Node1 : static_cast<TConnection*>(Obj)->Node2) = Node;
        else if (Kind == uo_Net)
            (First ? static_cast<TNet*>(Obj)->SourceNode : static_cast<TNet*>(Obj)->TerminalNode) = Node;
        break;
    }
    case uc_MarkerCleared:
        // Clearing a marker sits in this switch because the marked image must be taken away before
        // the flag goes, while setting one, above, just draws over the object.
        if (Kind <= uo_Component || Kind == uo_Polygon)
            ClearPrimitiveDrcError(static_cast<TPrimitive*>(Obj));
        break;
    default:
        ApplyDelta(ChangeKind, Kind, Obj, Signed(Change.DX, Inverse));
        break;
    }
    ShowUndoObject(Kind, Obj);
}

namespace {

// Source and Target are references to the list heads, so popping and pushing here changes the
// board's own lists. Groups without changes are deleted on the way, so that a single Undo reaches
// a real change; BreakTrackAtBoardCursor, for example, opens a group and BreakTrack then opens
// another above it. When nothing is left it beeps and returns false.
bool ReplayHead(TUndoGroup*& Source, TUndoGroup*& Target)
{
    while (Source && IsUndoGroupEmpty(Source)) {
        TUndoGroup* Empty = Source;
        Source = Empty->Next;
        delete Empty;
    }
    if (!Source) {
        Beep();
        return false;
    }
    TUndoGroup* Group = Source;
    BeginBusyCursor();
    BeginProgress("Undo Redo", true);
    SetProgressTotal(static_cast<std::int32_t>(UndoGroupChangeCount(Group)));
    std::unordered_map<TRecordLinks*, TUndoObjectKind> Moved;
    // Relink points to a local map, so it must be set to null again before this function returns.
    Relink = &Moved;
    // A component's box holds its primitives: the owners of those whose width or size the group changes are
    // measured again, as the change dialog measures them (other changes leave the box as it was).
    std::unordered_set<TComponent*> Owners;
    ForEachUndoStepChange(Group, [&Owners](TUndoChange& C, bool Inverse) {
        StepProgress();
        ApplyUndoChange(C, Inverse);
        // Only owners of pads up to arcs are gathered, and the set holds each owner once: a group
        // that widens ten tracks of one component measures its box a single time, after all ten
        // have their new width.
        const bool Measured = C.ChangeKind == uc_SizeChanged || C.ChangeKind == uc_WidthChanged;
        if (Measured && C.Obj && C.ObjectKind >= uo_Pad && C.ObjectKind <= uo_Arc)
            if (TComponent* Owner = static_cast<TPrimitive*>(C.Obj)->Component)
                Owners.insert(Owner);
    });
    // The group's ends are states the board has had, so the re-insertion keeps every end in place.
    RelinkAll();
    for (TComponent* Owner : Owners)
        UpdateComponentExtents(Owner);
    Relink = nullptr;
    RecordingSwitch = false;
    // The flag records that the next replay of this group runs the other way, and no direction is
    // passed in from outside. It goes with the group when BeginUndoGroup puts undone groups back
    // on the undo list, so a later Undo of such a group performs its changes again.
    Group->Inverted = !Group->Inverted;
    // The group's Next must be read into Source before it is overwritten with the head of the
    // target list, or the rest of the source list would be lost.
    Source = Group->Next;
    Group->Next = Target;
    Target = Group;
    EndProgress();
    EndBusyCursor();
    return true;
}

} // namespace

// The board counts as modified only if a group was replayed; a request that ends in a beep leaves
// that state alone.
void UndoRedoStep(TUndoGroup*& Source, TUndoGroup*& Target)
{
    if (ReplayHead(Source, Target))
        MarkBoardModified();
}

void UndoLastCommand()
{
    if (!CurrentBoard) {
        Beep();
        return;
    }
    // Undo and Redo are the same step with the two lists exchanged. What a replay does to the
    // objects depends on the group's own Inverted flag.
    UndoRedoStep(CurrentBoard->UndoList, CurrentBoard->RedoList);
}

void RedoLastCommand()
{
    if (!CurrentBoard) {
        Beep();
        return;
    }
    UndoRedoStep(CurrentBoard->RedoList, CurrentBoard->UndoList);
}

void RegisterUndoCommands()
{
    SetCommandHandler(Cmd::EditUndo, [](TMainFrame*) { UndoLastCommand(); });
    SetCommandHandler(Cmd::EditRedo, [](TMainFrame*) { RedoLastCommand(); });
    // Also fills a hook, through which transform code can ask for a zoom to the board's extents
    // without calling the view directly.
    TransformHooks.ZoomToBoardExtents = ZoomToBoardExtents;
}
