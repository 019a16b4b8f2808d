// The staged board of the readers: resolving the numbers records refer by, handing the records to the
// board in the file's order, and freeing what a failed read leaves.
#include "files/staged_board.h"

#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"

#include <algorithm>

namespace {

// Puts held records on the board in reading order: the lists insert at their head, so the last one read
// goes in first. A record no list takes is freed; Then runs on each one that went in.
template <class T>
void HandOverHeld(std::vector<T*>& Held, bool (*Insert)(T*), void (*Free)(T*), void (*Then)(T*) = nullptr)
{
    for (auto It = Held.rbegin(); It != Held.rend(); ++It) {
        if (Insert(*It)) {
            if (Then)
                Then(*It);
        } else {
            Free(*It);
        }
    }
    Held.clear();
}

// Same for a component's sublist, which always takes its records.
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

template <class T>
void LinkInOrder(const std::vector<T*>& Records, T*& Head)
{
    Head = nullptr;
    TRecordLinks* Prev = nullptr;
    for (T* R : Records) {
        if (!R)
            continue;
        R->Prev = Prev;
        R->Next = nullptr;
        if (Prev)
            Prev->Next = R;
        else
            Head = R;
        Prev = R;
    }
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
    // Records are pushed at list heads, so each list is filled from its last record to keep the file's order.
    for (auto It = Components.rbegin(); It != Components.rend(); ++It) {
        TComponent* C = It->Record;
        for (auto R = It->Arcs.rbegin(); R != It->Arcs.rend(); ++R) {
            InsertComponentArc(*R, C);
            UpdateArcEndPoints(*R);
        }
        It->Arcs.clear();
        HandOverOwned(It->Fills, C, InsertComponentFill);
        HandOverOwned(It->Pads, C, InsertComponentPad);
        HandOverOwned(It->Strings, C, InsertComponentString);
        HandOverOwned(It->Tracks, C, InsertComponentTrack);
        HandOverOwned(It->Vias, C, InsertComponentVia);
        for (TStringPrim* S : { C->DesignatorString, C->CommentString })
            if (S)
                S->Component = C;
        if (!InsertComponent(C))
            FreeComponentWithContents(C);
    }
    Components.clear();
}

void TStagedBoard::HandOver()
{
    HandOverComponents();
    for (auto It = Polygons.rbegin(); It != Polygons.rend(); ++It) {
        // The edge arcs of the vertices are arcs of their own, with end points derived like any other.
        for (TPrimitive* Edge : (*It)->Poured)
            if (Edge)
                UpdateArcEndPoints(static_cast<TArc*>(Edge));
        if (!InsertPolygon(*It))
            FreePolygon(*It);
    }
    Polygons.clear();
    HandOverHeld(Strings, InsertString, FreeString);
    HandOverHeld(Tracks, InsertTrack, FreeTrack);
    HandOverHeld(Fills, InsertFill, FreeFill);
    HandOverHeld(Arcs, InsertArc, FreeArc, UpdateArcEndPoints);
    HandOverHeld(Vias, InsertVia, FreeVia);
    for (auto It = HeldFreePads.rbegin(); It != HeldFreePads.rend(); ++It) {
        TPad* P = *It;
        // A virtual pad without a net stands for nothing; one that a node still names is kept.
        const bool Orphan = P->TopShape == ShapeVirtual && !P->Net && !PadsOfNodes.count(P);
        if (Orphan || !InsertPad(P))
            FreePad(P);
    }
    HeldFreePads.clear();
    for (auto It = Nets.rbegin(); It != Nets.rend(); ++It) {
        TNet* N = It->Record;
        LinkInOrder(It->Nodes, N->NodeList);
        LinkInOrder(It->Connections, N->ConnectionList);
        N->SourceNode = AtNumber(It->Nodes, It->Source);
        N->TerminalNode = AtNumber(It->Nodes, It->Terminal);
        InsertNet(N);
    }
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
