// The binary board reader: the main sequence of sections, the view and options blocks, the resolution of
// record numbers into references, and the hand-over to the board once the whole file has read cleanly.
#include "files/binary_board_reader.h"

#include "files/binary_format.h"
#include "files/binary_reader_state.h"
#include "files/board_file_format.h"
#include "files/board_options_layout.h"
#include "files/board_scaling.h"
#include "model/board.h"
#include "model/component_ownership.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/load_support.h"
#include "model/primitive_access.h"
#include "model/status_word.h"
#include "services/confirmations.h"
#include "services/file_helpers.h"
#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

void TBinaryReader::ReadViewBlock()
{
    TBoardViewState& V = View;
    V = CurrentBoard->View;
    V.OriginX = ReadCoordinate();
    V.OriginY = ReadCoordinate();
    V.ViewCenterX = ReadCoordinate();
    V.ViewCenterY = ReadCoordinate();
    V.ScrollBarsShown = ReadFlag();
    V.SnapGridImperial = ReadByte();
    if (Version >= bv_200)
        V.ImperialUnits = ReadByte();
    V.VisibleGrid2Imperial = ReadByte();
    V.VisibleGrid1Imperial = ReadByte();
    if (Version == bv_110) {
        V.VisibleGrid2 = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.VisibleGrid1 = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.ComponentGrid = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        V.SnapGrid = double(static_cast<std::int16_t>(ReadWord())) * OneMil;
        // The origin and the view centre are in mils too: they are scaled with the rest of the board.
        V.OriginX = SaturatedScale(V.OriginX, OneMil);
        V.OriginY = SaturatedScale(V.OriginY, OneMil);
        V.ViewCenterX = SaturatedScale(V.ViewCenterX, OneMil);
        V.ViewCenterY = SaturatedScale(V.ViewCenterY, OneMil);
    } else {
        V.VisibleGrid2 = ReadReal();
        V.VisibleGrid1 = ReadReal();
        V.ComponentGrid = ReadReal();
        V.SnapGrid = ReadReal();
    }
    const std::int32_t Layer = static_cast<std::int16_t>(ReadWord());
    V.Zoom = ReadReal();
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        V.Visible[I] = ReadFlag();
    if (Version >= bv_240) {
        V.EcoLogging = ReadFlag();
        V.EcoFileName = ReadString();
    } else {
        V.EcoLogging = 1;
        V.EcoFileName = SetFileExtension(FileName, "ECO");
    }
    if (Failed())
        return;
    // A current layer out of range is the clamp's to repair (it becomes 32), not damage.
    std::int64_t Current = Layer;
    ApplyValueRule(vr_Layer, Current);
    V.CurrentLayer = static_cast<TLayer>(Current);
    HaveView = true;
}

namespace {

class TOptionsReader final : public TOptionsVisitor {
public:
    TOptionsReader(std::function<std::uint16_t()> Word, std::function<std::int32_t()> Long,
        std::function<double()> Real, std::function<std::string()> Text)
        : ReadWordItem(std::move(Word))
        , ReadLongItem(std::move(Long))
        , ReadRealItem(std::move(Real))
        , ReadTextItem(std::move(Text))
    {
    }
    void Byte(std::uint8_t& F) override { F = static_cast<std::uint8_t>(ReadWordItem() & 0xFF); }
    void Word(std::int16_t& F) override { F = static_cast<std::int16_t>(ReadWordItem()); }
    void Long(std::int32_t& F) override { F = ReadLongItem(); }
    void Real(double& F) override { F = ReadRealItem(); }
    void Text(std::string& F, std::size_t Max) override { F = ReadTextItem().substr(0, Max); }
    void Color(TColorRef& F) override
    {
        const int R = ReadWordItem() & 0xFF, G = ReadWordItem() & 0xFF, B = ReadWordItem() & 0xFF;
        F = MakeRgb(R, G, B);
    }

private:
    std::function<std::uint16_t()> ReadWordItem;
    std::function<std::int32_t()> ReadLongItem;
    std::function<double()> ReadRealItem;
    std::function<std::string()> ReadTextItem;
};

} // namespace

void TBinaryReader::ReadOptionsBlock()
{
    TOptionsReader Reader([this] { return ReadWord(); }, [this] { return ReadLong(); }, [this] { return ReadReal(); },
        [this] { return ReadString(); });
    // Read into copies, so a damaged block leaves the board's records alone.
    TBoard Copy;
    TArtworkOptions Artwork = *CurrentBoard->ArtworkOptions;
    TGerberOptions Gerber = *CurrentBoard->GerberOptions;
    TPrintPlotOptions PrintPlot = *CurrentBoard->PrintPlotOptions;
    TPlacementSetup Placement = *CurrentBoard->PlacementSetup;
    TDesignRules Rules = *CurrentBoard->DesignRules;
    TPolygonSetup Polygon = *CurrentBoard->PolygonSetup;
    TRouterSetup Router = *CurrentBoard->RouterSetup;
    TShapeRouterSetup ShapeRouter = *CurrentBoard->ShapeRouterSetup;
    Copy.ArtworkOptions = &Artwork;
    Copy.GerberOptions = &Gerber;
    Copy.PrintPlotOptions = &PrintPlot;
    Copy.PlacementSetup = &Placement;
    Copy.DesignRules = &Rules;
    Copy.PolygonSetup = &Polygon;
    Copy.RouterSetup = &Router;
    Copy.ShapeRouterSetup = &ShapeRouter;
    VisitBoardOptions(Copy, Reader);
    if (!Failed()) {
        OptionsRead = true;
        ReadArtwork = Artwork;
        ReadGerber = Gerber;
        ReadPrintPlot = PrintPlot;
        ReadPlacement = Placement;
        ReadRules = Rules;
        ReadPolygonSetup = Polygon;
        ReadRouter = Router;
        ReadShapeRouter = ShapeRouter;
    }
}

bool TBinaryReader::Read(bool& ViewRestored)
{
    ViewRestored = false;
    DiscardReadRepairs();
    ResetPollState();
    if (!Start())
        return false;
    ReadString();
    std::int64_t Total = 0;
    bool CountsValid = true;
    for (int I = 0; I < 10; ++I) {
        const std::int32_t Count = ReadLong();
        CountsValid = CountsValid && Count >= 0;
        Total += Count > 0 ? Count : 0;
    }
    BeginProgress("Loading " + FileName + BinaryVersionLabel(Version), false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::int64_t>(Total, INT32_MAX)));
    const TTarget Free { &Tracks, &Arcs, &Fills, &Vias, &HeldFreePads, &Strings, false };
    while (!EndSeen && !Failed()) {
        const TItemKind Next = NextItemKind();
        if (Next == TItemKind::End)
            break;
        if (Next != TItemKind::String) {
            Corrupt();
            break;
        }
        const std::string Tag = ReadString();
        if (Tag == "G") {
            ReadSection(TBinaryRecordKind::Polygon, [&] { ReadPolygon(); });
            if (Polygons.size() > std::size_t(MaxRecordNumber))
                Corrupt();
        } else if (Tag == "N") {
            ReadNet();
        } else if (Tag == "M") {
            ReadComponent();
        } else if (Tag == "D") {
            ReadViewBlock();
        } else if (Tag == "O") {
            ReadOptionsBlock();
        } else {
            ReadTaggedSection(Tag, Free);
        }
    }
    if (!Failed() && !EndSeen)
        Corrupt();
    if (!Failed()) {
        Resolve();
        HandOver();
        ViewRestored = HaveView;
    }
    ClearIOResult();
    EndProgress();
    return HandedOver;
}

void TBinaryReader::Resolve()
{
    auto NetOf = [&](std::uint16_t Number) -> TReadNet* {
        return Number >= 1 && Number <= Nets.size() ? &Nets[Number - 1u] : nullptr;
    };
    auto ConnectionOf
        = [&](TReadNet* N, std::uint16_t Number) { return N ? AtNumber(N->Connections, Number) : nullptr; };
    auto PolygonOf = [&](std::uint16_t Number) { return AtNumber(Polygons, Number); };
    for (const TPendingRefs& R : Pending) {
        TReadNet* N = NetOf(R.Net);
        TNet* Net = N ? N->Record : nullptr;
        switch (R.Kind) {
        case TBinaryRecordKind::Track: {
            auto* T = static_cast<TTrack*>(R.Record);
            T->Net = Net;
            T->RouteConnection = ConnectionOf(N, R.Connection);
            T->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TBinaryRecordKind::Arc: {
            auto* A = static_cast<TArc*>(R.Record);
            A->Net = Net;
            A->RouteConnection = ConnectionOf(N, R.Connection);
            A->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TBinaryRecordKind::Fill: {
            auto* F = static_cast<TFill*>(R.Record);
            F->Net = Net;
            F->Polygon = PolygonOf(R.Polygon);
            break;
        }
        case TBinaryRecordKind::Via: {
            auto* V = static_cast<TVia*>(R.Record);
            V->Net = Net;
            V->RouteConnection = ConnectionOf(N, R.Connection);
            break;
        }
        case TBinaryRecordKind::Pad: {
            auto* P = static_cast<TPad*>(R.Record);
            P->Net = Net;
            if (P->TopShape == ShapeVirtual)
                P->VirtualNode = N && R.Node <= std::uint32_t(MaxRecordNumber) ? AtNumber(N->Nodes, R.Node) : nullptr;
            break;
        }
        case TBinaryRecordKind::String:
            break;
        case TBinaryRecordKind::Polygon:
            R.Record->Net = Net;
            break;
        }
    }
    // A node of a virtual pad belongs to the component of the node that the pad stands for.
    for (TReadNet& N : Nets)
        for (TNode* Node : N.Nodes)
            if (Node && Node->Pad && Node->Pad->TopShape == ShapeVirtual && Node->Pad->VirtualNode)
                Node->Component = Node->Pad->VirtualNode->Component;
}

void TBinaryReader::HandOver()
{
    TBoard* Board = CurrentBoard;
    // Records are pushed at list heads, so each list is filled from its last record to keep the file's order.
    for (auto It = Components.rbegin(); It != Components.rend(); ++It) {
        TComponent* C = It->Record;
        for (auto R = It->Arcs.rbegin(); R != It->Arcs.rend(); ++R) {
            InsertComponentArc(*R, C);
            UpdateArcEndPoints(*R);
        }
        for (auto R = It->Fills.rbegin(); R != It->Fills.rend(); ++R)
            InsertComponentFill(*R, C);
        for (auto R = It->Pads.rbegin(); R != It->Pads.rend(); ++R)
            InsertComponentPad(*R, C);
        for (auto R = It->Strings.rbegin(); R != It->Strings.rend(); ++R)
            InsertComponentString(*R, C);
        for (auto R = It->Tracks.rbegin(); R != It->Tracks.rend(); ++R)
            InsertComponentTrack(*R, C);
        for (auto R = It->Vias.rbegin(); R != It->Vias.rend(); ++R)
            InsertComponentVia(*R, C);
        for (TStringPrim* S : { C->DesignatorString, C->CommentString })
            if (S)
                S->Component = C;
        InsertComponent(C);
    }
    Components.clear();
    for (auto It = Polygons.rbegin(); It != Polygons.rend(); ++It) {
        TPolygon* G = *It;
        // The edge arcs of the vertices are arcs of their own, with end points derived like any other.
        for (int I = 0; I <= G->VertexCount && I < PolygonMaxVertices; ++I)
            if (TPrimitive* Edge = G->Poured[static_cast<std::size_t>(I)])
                UpdateArcEndPoints(static_cast<TArc*>(Edge));
        if (!InsertPolygon(G))
            FreePolygon(G);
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
        if (Version >= bv_210) {
            N->SourceNode = AtNumber(It->Nodes, It->Source);
            N->TerminalNode = AtNumber(It->Nodes, It->Terminal);
        } else {
            // The older files name no ends: the first two nodes of the list as it was built head first, that is
            // the last two of the file.
            std::vector<TNode*> Kept;
            for (TNode* Node : It->Nodes)
                if (Node)
                    Kept.push_back(Node);
            N->SourceNode = Kept.empty() ? nullptr : Kept.back();
            N->TerminalNode = Kept.size() < 2 ? nullptr : Kept[Kept.size() - 2];
        }
        InsertNet(N);
    }
    Nets.clear();
    if (HaveView)
        Board->View = View;
    if (OptionsRead) {
        *Board->ArtworkOptions = ReadArtwork;
        *Board->GerberOptions = ReadGerber;
        *Board->PrintPlotOptions = ReadPrintPlot;
        *Board->PlacementSetup = ReadPlacement;
        *Board->DesignRules = ReadRules;
        *Board->PolygonSetup = ReadPolygonSetup;
        *Board->RouterSetup = ReadRouter;
        *Board->ShapeRouterSetup = ReadShapeRouter;
    }
    HandedOver = true;
    RebuildOwnerLinks();
    if (Version == bv_110)
        ScaleBoard(double(OneMil));
    Board->Modified = Board->ModifiedSinceBackup = 0;
}

void TReadRecords::AddNode(TReadNet& RN, TPad* Pad, TComponent* Owner)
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

void TReadRecords::Discard()
{
    for (TReadComponent& RC : Components) {
        for (TArc* A : RC.Arcs)
            FreeArc(A);
        for (TFill* F : RC.Fills)
            FreeFill(F);
        for (TPad* P : RC.Pads)
            FreePad(P);
        for (TStringPrim* S : RC.Strings)
            FreeString(S);
        for (TTrack* T : RC.Tracks)
            FreeTrack(T);
        for (TVia* V : RC.Vias)
            FreeVia(V);
        FreeComponentWithContents(RC.Record);
    }
    for (TPolygon* G : Polygons)
        FreePolygon(G);
    for (TStringPrim* S : Strings)
        FreeString(S);
    for (TTrack* T : Tracks)
        FreeTrack(T);
    for (TFill* F : Fills)
        FreeFill(F);
    for (TArc* A : Arcs)
        FreeArc(A);
    for (TVia* V : Vias)
        FreeVia(V);
    for (TPad* P : HeldFreePads)
        FreePad(P);
    for (TReadNet& N : Nets) {
        for (TNode* Node : N.Nodes)
            FreeNode(Node);
        for (TConnection* C : N.Connections)
            FreeConnection(C);
        delete N.Record;
    }
    Components.clear();
    Polygons.clear();
    Strings.clear();
    Tracks.clear();
    Fills.clear();
    Arcs.clear();
    Vias.clear();
    HeldFreePads.clear();
    Nets.clear();
}

bool ReadBinaryBoardBytes(std::string_view Bytes, int VersionIndex, const std::string& FileName, bool& ViewRestored)
{
    ViewRestored = false;
    if (!CurrentBoard || VersionIndex < 0 || VersionIndex >= BinaryVersionCount) {
        AbortRequested = true;
        return false;
    }
    TBinaryReader Reader(Bytes, VersionIndex, FileName);
    return Reader.Read(ViewRestored);
}

bool ReadBinaryBoard(const std::string& FileName, int VersionIndex, bool& ViewRestored)
{
    ViewRestored = false;
    std::string Bytes;
    if (!ReadBoardFileBytes(FileName, MaxBoardFileBytes, Bytes))
        return false;
    return ReadBinaryBoardBytes(Bytes, VersionIndex, FileName, ViewRestored);
}
