// The staged board of the readers: resolving the numbers records refer by, handing the records to the
// board in the order of their format, and freeing what a failed read leaves.
#include "files/staged_board.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/undo_journal.h"

#include <algorithm>

namespace {

// Runs Proc on each held record in the order that gives the lists their order: the lists insert at their
// head, so for the file's order the last one read goes in first.
template <class T, class F>
void InInsertionOrder(std::vector<T>& Held, bool NewestFirst, F&& Proc)
{
    if (NewestFirst) {
        for (T& R : Held)
            Proc(R);
    } else {
        for (auto It = Held.rbegin(); It != Held.rend(); ++It)
            Proc(*It);
    }
}

// Puts held records on the board. A record no list takes is freed and counted; Then runs on each one
// that went in.
template <class T>
void HandOverHeld(std::vector<T*>& Held, bool NewestFirst, bool (*Insert)(T*), void (*Free)(T*), std::size_t& Refused,
    void (*Then)(T*) = nullptr)
{
    InInsertionOrder(Held, NewestFirst, [&](T* R) {
        if (!Insert(R)) {
            Free(R);
            ++Refused;
        } else if (Then) {
            Then(R);
        }
    });
    Held.clear();
}

// Same for a component's sublist, in the file's order; it always takes its records. (The older readers
// link their components' sublists as they read them.)
template <class T>
void HandOverOwned(std::vector<T*>& Held, TComponent* Owner, bool (*Insert)(T*, TComponent*))
{
    for (auto It = Held.rbegin(); It != Held.rend(); ++It)
        Insert(*It, Owner);
    Held.clear();
}

template <class T>
void FreeAll(std::vector<T*>& Held, void (*Free)(T*))
{
    for (T* R : Held)
        Free(R);
    Held.clear();
}

// Links a net's nodes or connections into a list of their own; a nil entry only kept a record number.
template <class T>
void LinkInOrder(std::vector<T*>& Records, bool NewestFirst, T*& Head)
{
    Head = nullptr;
    InInsertionOrder(Records, NewestFirst, [&](T* R) {
        if (!R)
            return;
        R->Prev = nullptr;
        R->Next = Head;
        if (Head)
            Head->Prev = R;
        Head = R;
    });
}

} // namespace

TStagedOptions::TStagedOptions(const TBoard& From)
    : Artwork(*From.ArtworkOptions)
    , Gerber(*From.GerberOptions)
    , PrintPlot(*From.PrintPlotOptions)
    , Placement(*From.PlacementSetup)
    , Rules(*From.DesignRules)
    , Polygon(*From.PolygonSetup)
    , Router(*From.RouterSetup)
    , ShapeRouter(*From.ShapeRouterSetup)
{
}

TBoard TStagedOptions::Records()
{
    TBoard B;
    B.ArtworkOptions = &Artwork;
    B.GerberOptions = &Gerber;
    B.PrintPlotOptions = &PrintPlot;
    B.PlacementSetup = &Placement;
    B.DesignRules = &Rules;
    B.PolygonSetup = &Polygon;
    B.RouterSetup = &Router;
    B.ShapeRouterSetup = &ShapeRouter;
    return B;
}

void TStagedOptions::ApplyTo(TBoard& Board) const
{
    *Board.ArtworkOptions = Artwork;
    *Board.GerberOptions = Gerber;
    *Board.PrintPlotOptions = PrintPlot;
    *Board.PlacementSetup = Placement;
    *Board.DesignRules = Rules;
    *Board.PolygonSetup = Polygon;
    *Board.RouterSetup = Router;
    *Board.ShapeRouterSetup = ShapeRouter;
}

void TStagedBoard::Refer(TPrimitive* Record, TStagedKind Kind, std::uint32_t Net, std::uint32_t Connection,
    std::uint32_t Polygon, std::uint32_t Node)
{
    Pending.push_back(TStagedRefs { Record, Kind, Net, Connection, Polygon, Node });
}

void TStagedBoard::AddNode(TStagedNet& RN, TPad* Pad, TComponent* Owner)
{
    TNode* Node = nullptr;
    if (Pad && AllocNodeRecord(Node) && Node) {
        Node->Next = Node->Prev = nullptr;
        Node->Pad = Pad;
        Node->Component = Owner;
        PadsOfNodes.insert(Pad);
    }
    RN.Nodes.push_back(Node);
    if (Node)
        Node->Index = static_cast<std::int16_t>(std::min<std::size_t>(RN.Nodes.size(), 32767));
}

void TStagedBoard::Resolve()
{
    auto NetOf = [&](std::uint32_t Number) -> TStagedNet* {
        return Number >= 1 && Number <= Nets.size() ? &Nets[Number - 1u] : nullptr;
    };
    auto ConnectionOf
        = [&](TStagedNet* N, std::uint32_t Number) { return N ? AtNumber(N->Connections, Number) : nullptr; };
    auto PolygonOf = [&](std::uint32_t Number) { return AtNumber(Polygons, Number); };
    for (const TStagedRefs& R : Pending) {
        TStagedNet* N = NetOf(R.Net);
        TNet* Net = N ? N->Record : nullptr;
        switch (R.Kind) {
        case TStagedKind::Track: {
            auto* T = static_cast<TTrack*>(R.Record);
            T->Net = Net;
            T->RouteConnection = ConnectionOf(N, R.Connection);
            T->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TStagedKind::Arc: {
            auto* A = static_cast<TArc*>(R.Record);
            A->Net = Net;
            A->RouteConnection = ConnectionOf(N, R.Connection);
            A->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TStagedKind::Fill: {
            auto* F = static_cast<TFill*>(R.Record);
            F->Net = Net;
            F->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TStagedKind::Via: {
            auto* V = static_cast<TVia*>(R.Record);
            V->Net = Net;
            V->RouteConnection = ConnectionOf(N, R.Connection);
            break;
        }
        case TStagedKind::Pad: {
            auto* P = static_cast<TPad*>(R.Record);
            P->Net = Net;
            if (P->TopShape == ShapeVirtual)
                P->VirtualNode = N && R.Node <= std::uint32_t(MaxRecordNumber) ? AtNumber(N->Nodes, R.Node) : nullptr;
            break;
        }
        case TStagedKind::Polygon:
            R.Record->Net = Net;
            break;
        }
    }
    Pending.clear();
    // A node of a virtual pad belongs to the component of the node that the pad stands for.
    for (TStagedNet& N : Nets)
        for (TNode* Node : N.Nodes)
            if (Node && Node->Pad && Node->Pad->TopShape == ShapeVirtual && Node->Pad->VirtualNode)
                Node->Component = Node->Pad->VirtualNode->Component;
}

void TStagedBoard::HandOverComponents()
{
    InInsertionOrder(Components, NewestFirst, [&](TStagedComponent& RC) {
        TComponent* C = RC.Record;
        for (auto R = RC.Arcs.rbegin(); R != RC.Arcs.rend(); ++R) {
            InsertComponentArc(*R, C);
            UpdateArcEndPoints(*R);
        }
        RC.Arcs.clear();
        HandOverOwned(RC.Fills, C, InsertComponentFill);
        HandOverOwned(RC.Pads, C, InsertComponentPad);
        HandOverOwned(RC.Strings, C, InsertComponentString);
        HandOverOwned(RC.Tracks, C, InsertComponentTrack);
        HandOverOwned(RC.Vias, C, InsertComponentVia);
        for (TStringPrim* S : { C->DesignatorString, C->CommentString })
            if (S)
                S->Component = C;
        if (!(RecordUndo ? InsertComponentWithUndo(C) : InsertComponent(C)))
            FreeComponentWithContents(C);
    });
    Components.clear();
}

void TStagedBoard::HandOver()
{
    HandOverComponents();
    InInsertionOrder(Polygons, NewestFirst, [](TPolygon* G) {
        // The edge arcs of the vertices are arcs of their own, with end points derived like any other.
        for (TPrimitive* Edge : G->VertexArcs)
            if (Edge)
                UpdateArcEndPoints(static_cast<TArc*>(Edge));
        if (!InsertPolygon(G))
            FreePolygon(G);
    });
    Polygons.clear();
    const bool U = RecordUndo;
    HandOverHeld(Strings, NewestFirst, U ? InsertStringWithUndo : InsertString, FreeString, Refused);
    HandOverHeld(Tracks, NewestFirst, U ? InsertTrackWithUndo : InsertTrack, FreeTrack, Refused);
    HandOverHeld(Fills, NewestFirst, U ? InsertFillWithUndo : InsertFill, FreeFill, Refused);
    HandOverHeld(Arcs, NewestFirst, U ? InsertArcWithUndo : InsertArc, FreeArc, Refused, UpdateArcEndPoints);
    HandOverHeld(Vias, NewestFirst, U ? InsertViaWithUndo : InsertVia, FreeVia, Refused);
    InInsertionOrder(HeldFreePads, NewestFirst, [&](TPad* P) {
        // A virtual pad without a net stands for nothing; one that a node still names is kept.
        const bool Orphan = P->TopShape == ShapeVirtual && !P->Net && !PadsOfNodes.count(P);
        if (Orphan || !(U ? InsertPadWithUndo(P) : InsertPad(P))) {
            FreePad(P);
            Refused += Orphan ? 0 : 1;
        }
    });
    HeldFreePads.clear();
    InInsertionOrder(Nets, NewestFirst, [&](TStagedNet& RN) {
        TNet* N = RN.Record;
        LinkInOrder(RN.Nodes, NewestFirst, N->NodeList);
        LinkInOrder(RN.Connections, NewestFirst, N->ConnectionList);
        N->SourceNode = AtNumber(RN.Nodes, RN.Source);
        N->TerminalNode = AtNumber(RN.Nodes, RN.Terminal);
        InsertNet(N);
    });
    Nets.clear();
    PadsOfNodes.clear();
    if (View)
        CurrentBoard->View = *View;
    if (Options)
        Options->ApplyTo(*CurrentBoard);
    HandedOver = true;
}

void TStagedBoard::Discard()
{
    for (TStagedComponent& RC : Components) {
        FreeAll(RC.Arcs, FreeArc);
        FreeAll(RC.Fills, FreeFill);
        FreeAll(RC.Pads, FreePad);
        FreeAll(RC.Strings, FreeString);
        FreeAll(RC.Tracks, FreeTrack);
        FreeAll(RC.Vias, FreeVia);
        FreeComponentWithContents(RC.Record);
    }
    Components.clear();
    FreeAll(Polygons, FreePolygon);
    FreeAll(Strings, FreeString);
    FreeAll(Tracks, FreeTrack);
    FreeAll(Fills, FreeFill);
    FreeAll(Arcs, FreeArc);
    FreeAll(Vias, FreeVia);
    FreeAll(HeldFreePads, FreePad);
    for (TStagedNet& N : Nets) {
        FreeAll(N.Nodes, FreeNode);
        FreeAll(N.Connections, FreeConnection);
        delete N.Record;
    }
    Nets.clear();
    PadsOfNodes.clear();
    Pending.clear();
}
