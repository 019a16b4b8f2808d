// The seeded board generator.
#include "tests/support/board_generator.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/factory.h"
#include "model/status_word.h"

#include <random>
#include <vector>

namespace {

// Draws records from one random stream. Each draw moves the stream on, so the order and number of
// the calls are part of what a seed means: adding, removing or swapping a draw changes everything
// generated after it. The Make functions return records by value with no net, owner or list links
// chosen; GenerateBoard clones them and ties them together.
class TGenerator {
public:
    TGenerator(std::uint32_t Seed, int Span)
        : Random(Seed)
        , Span(Span)
    {
    }

    // Both ends are included and Low must not exceed High. The standard fixes the numbers mt19937
    // yields but leaves their mapping to a range to the library, so a seed's board can differ
    // between standard libraries.
    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); }
    // Chance(20) holds for draws 1 to 20 of 100; 0 never holds and 100 always does.
    bool Chance(int Percent) { return Int(1, 100) <= Percent; }
    TCoord Coord() { return Int(0, Span); }
    // 5,000 to 1,000,000 in steps of 5,000. It is never zero, which keeps boxes built from it from
    // collapsing.
    TCoord Size() { return Int(1, 200) * 5'000; }
    TLayer Layer() { return static_cast<TLayer>(Int(1, 34)); }
    TLayer SignalLayer() { return static_cast<TLayer>(Chance(50) ? 1 : 16); }

    // Called after the defaults are copied in, so that the choices made here are the ones that
    // stand.
    void Header(TPrimitive& P)
    {
        P.Unlocked = Chance(80) ? 1 : 0;
        if (Chance(10))
            SelectPrimitive(&P);
        if (Chance(5))
            SetPrimitiveDrcError(&P);
    }

    TTrack MakeTrack()
    {
        TTrack T;
        CopyTrackDefaults(&T);
        Header(T);
        T.Layer = Chance(90) ? SignalLayer() : Layer();
        T.X1 = Coord();
        T.Y1 = Coord();
        // Five equally likely forms: 0 horizontal, 1 vertical, 2 rising at 45 degrees, 3 falling
        // at 45 degrees, 4 a free slope to a random Y.
        const int Form = Int(0, 4);
        const TCoord D = Int(1, 2000) * 1000;
        // D is at least 1000, so the second end lies to the right of the first or, for a vertical
        // track, above it. That keeps the ends ordered and the length above zero. Form 3 from
        // (5,000,000, 7,000,000) with D = 1,000,000 ends at (6,000,000, 6,000,000).
        T.X2 = Form == 1 ? T.X1 : T.X1 + D;
        T.Y2 = Form == 0 ? T.Y1 : Form == 2 ? T.Y1 + D : Form == 3 ? T.Y1 - D : Form == 1 ? T.Y1 + D : Coord();
        T.Width = Size();
        T.PlacedMark = Chance(50) ? 1 : 0;
        T.Teardrop = Chance(10) ? 1 : 0;
        return T;
    }

    TArc MakeArc()
    {
        TArc A;
        CopyArcDefaults(&A);
        Header(A);
        A.Layer = Layer();
        A.CenterX = Coord();
        A.CenterY = Coord();
        A.Radius = Size();
        A.StartAngle = Int(0, 359);
        // The sweep is 1 to 359 degrees, so the end never equals the start. 300 + 100 = 400 wraps
        // to 40, while exactly 360 is kept as 360.
        A.EndAngle = A.StartAngle + Int(1, 359);
        if (A.EndAngle > 360)
            A.EndAngle -= 360;
        A.Width = Size();
        return A;
    }

    TFill MakeFill()
    {
        TFill F;
        CopyFillDefaults(&F);
        Header(F);
        F.Layer = Layer();
        F.X1 = Coord();
        F.Y1 = Coord();
        // Sizes are positive, so the second corner is beyond the first on both axes.
        F.X2 = F.X1 + Size();
        F.Y2 = F.Y1 + Size();
        return F;
    }

    TVia MakeVia(bool Free)
    {
        TVia V;
        CopyViaDefaults(&V);
        Header(V);
        V.X = Coord();
        V.Y = Coord();
        V.Diameter = Size();
        V.HoleSize = Size();
        // A free via is marked without a draw, because the short circuit skips Chance; a
        // component's via gets the mark half the time.
        V.PlacedMark = Free || Chance(50) ? 1 : 0;
        V.LayerPair = static_cast<TLayerPairCode>(Int(0, 8));
        V.SolderMaskExpansion = Size();
        V.PlaneClearance = Size();
        return V;
    }

    TPad MakePad(int Number)
    {
        TPad P;
        CopyPadDefaults(&P);
        Header(P);
        P.Layer = Chance(70) ? MultiLayer : SignalLayer();
        P.X = Coord();
        P.Y = Coord();
        P.TopXSize = Size();
        P.TopYSize = Size();
        P.MidXSize = Size();
        P.MidYSize = Size();
        P.BottomXSize = Size();
        P.BottomYSize = Size();
        P.HoleSize = Size();
        P.TopShape = static_cast<std::int16_t>(Int(1, 3));
        P.MidShape = static_cast<std::int16_t>(Int(1, 3));
        P.BottomShape = static_cast<std::int16_t>(Int(1, 3));
        P.PlaneConnection = static_cast<std::uint8_t>(Int(0, 12));
        // Keeps the designator to four digits at most: 12345 becomes "2345".
        P.Designator = std::to_string(Number % 10000);
        P.Rotation = Int(0, 7) * 45.0;
        P.SolderMaskExpansion = Size();
        P.PasteMaskExpansion = Size();
        P.ReliefWidth = Size();
        P.ReliefGap = Size();
        P.PlaneClearance = Size();
        P.ReliefEntries = static_cast<std::int16_t>(Int(2, 4));
        return P;
    }

    TStringPrim MakeString(const std::string& Text)
    {
        TStringPrim S;
        CopyStringDefaults(&S);
        Header(S);
        S.Layer = Chance(80) ? TopOverlayLayer : Layer();
        S.X = Coord();
        S.Y = Coord();
        // The box starts at the anchor and has a random size; nothing here measures Text.
        S.X1 = S.X;
        S.Y1 = S.Y;
        S.X2 = S.X + Size();
        S.Y2 = S.Y + Size();
        S.Height = Size();
        S.LineWidth = Size();
        S.Font = static_cast<std::int16_t>(Int(1, 3));
        S.Rotation = Int(0, 3) * 90.0;
        S.Mirrored = Chance(10) ? 1 : 0;
        S.Text = Text;
        return S;
    }

    std::mt19937 Random;
    int Span;
};

// A copy of R as it stands (the factory's New* would reset the header fields the generator chose).
template <class T>
T* Clone(const T& R)
{
    T* P = new T(R);
    // The copy must not claim neighbours in a list it has not joined. Other pointers are copied as
    // they are, and the caller hands the new record to a container or frees it.
    P->Next = P->Prev = nullptr;
    return P;
}

// Puts Record in front of the list and links both ways; an empty list just gets a new head. The
// list therefore runs in the reverse of the order of insertion.
template <class T>
void PushHead(T* Record, T*& Head)
{
    Record->Prev = nullptr;
    Record->Next = Head;
    if (Head)
        Head->Prev = Record;
    Head = Record;
}

} // namespace

// Splits Total by fixed shares. For 10,000 that is 312 components with about 12 primitives each,
// besides their designators and comments, and 6,550 free primitives. The divisions round down, so
// a Total below 32 gives no components, while the + 1 keeps at least one polygon and one net.
// Total * 55 has to fit an int, which limits Total to about 39 million.
TBoardShape BoardShapeOfSize(int Total)
{
    TBoardShape S;
    S.Components = Total / 32;
    S.PadsPerComponent = 8;
    S.FreeTracks = Total * 55 / 100;
    S.FreeArcs = Total / 40;
    S.FreeFills = Total / 100;
    S.FreeVias = Total / 20;
    S.FreePads = Total / 100;
    S.FreeStrings = Total / 100;
    S.Polygons = Total / 10000 + 1;
    S.Nets = Total / 50 + 1;
    return S;
}

// Builds in order of dependence: component and free pads first, then polygons, then nets over
// those pads, and last the free copper that refers to nets, connections and polygons.
void GenerateBoard(std::uint32_t Seed, const TBoardShape& Shape)
{
    TGenerator G(Seed, Shape.Span);
    // The pads that nets may draw their nodes from: those of the components and the free ones the
    // board accepted.
    std::vector<TPad*> AllPads;
    for (int I = 0; I < Shape.Components; ++I) {
        TComponent R;
        CopyComponentDefaults(&R);
        G.Header(R);
        R.Pattern = "PAT" + std::to_string(G.Int(0, 999));
        R.RefX = G.Coord();
        R.RefY = G.Coord();
        R.X1 = R.RefX;
        R.Y1 = R.RefY;
        R.X2 = R.RefX + G.Size();
        R.Y2 = R.RefY + G.Size();
        R.DesignatorShown = G.Chance(90) ? 1 : 0;
        R.CommentShown = G.Chance(50) ? 1 : 0;
        R.PrimitivesLocked = G.Chance(50) ? 1 : 0;
        R.Rotation = G.Int(0, 3) * 90.0;
        TComponent* C = AddComponent(R);
        C->DesignatorString = Clone(G.MakeString("U" + std::to_string(I + 1)));
        C->CommentString = Clone(G.MakeString("C" + std::to_string(G.Int(1, 99))));
        // These two strings hang from pointers of their own and do not pass through
        // InsertComponentString, so their owner is set by hand.
        C->DesignatorString->Component = C->CommentString->Component = C;
        C->Layer = C->DesignatorString->Layer == TopOverlayLayer ? TopLayer : C->Layer;
        for (int P = 0; P < Shape.PadsPerComponent; ++P) {
            TPad* Pad = Clone(G.MakePad(P + 1));
            InsertComponentPad(Pad, C);
            AllPads.push_back(Pad);
        }
        InsertComponentTrack(Clone(G.MakeTrack()), C);
        InsertComponentTrack(Clone(G.MakeTrack()), C);
        InsertComponentArc(Clone(G.MakeArc()), C);
        InsertComponentString(Clone(G.MakeString("REF")), C);
        if (G.Chance(20))
            InsertComponentFill(Clone(G.MakeFill()), C);
        if (G.Chance(20))
            InsertComponentVia(Clone(G.MakeVia(false)), C);
    }
    for (int I = 0; I < Shape.FreePads; ++I) {
        TPad* Pad = Clone(G.MakePad(I + 1));
        // A refused pad is freed and kept out of AllPads, so that no node can point to it.
        if (InsertPad(Pad))
            AllPads.push_back(Pad);
        else
            FreePad(Pad);
    }
    std::vector<TPolygon*> Polygons;
    for (int I = 0; I < Shape.Polygons; ++I) {
        TPolygon* P = nullptr;
        AllocPolygonRecord(P);
        P->Layer = G.SignalLayer();
        P->RemoveDeadCopper = G.Chance(50) ? 1 : 0;
        P->HatchHorizontal = 1;
        P->HatchVertical = G.Chance(50) ? 1 : 0;
        P->UseFills = G.Chance(30) ? 1 : 0;
        P->PourOverSameNet = G.Chance(50) ? 1 : 0;
        P->GridSize = G.Size();
        P->TrackWidth = G.Size();
        P->VertexCount = static_cast<std::int16_t>(G.Int(2, 12));
        // The loop includes VertexCount itself: a count of 2 fills vertices 0, 1 and 2.
        for (int V = 0; V <= P->VertexCount; ++V) {
            P->Vertices[static_cast<std::size_t>(V)] = { G.Coord(), G.Coord() };
            if (G.Chance(20))
                P->VertexArcs[static_cast<std::size_t>(V)] = Clone(G.MakeArc());
        }
        InsertPolygon(P);
        Polygons.push_back(P);
    }
    std::vector<TNet*> Nets;
    for (int I = 0; I < Shape.Nets; ++I) {
        TNet* N = AddNet();
        N->Name = "NET" + std::to_string(I + 1);
        N->TrackWidth = G.Size();
        N->ViaDiameter = G.Size();
        N->Topology = static_cast<TNetTopology>(G.Int(0, 7));
        N->Priority = static_cast<std::uint8_t>(G.Int(0, 4));
        N->Class = static_cast<std::int16_t>(G.Int(0, 5));
        N->Layer = G.Chance(80) ? MultiLayer : G.Layer();
        N->PlaneConnection = static_cast<std::uint8_t>(G.Int(0, 2));
        N->Color = MakeRgb(G.Int(0, 255), G.Int(0, 255), G.Int(0, 255));
        std::vector<TNode*> Nodes;
        // Without pads a net stays empty: no nodes, no connections, no source or terminal.
        const int NodeCount = AllPads.empty() ? 0 : G.Int(2, 6);
        for (int K = 0; K < NodeCount; ++K) {
            TNode* Node = NewNode();
            // The draw can return a pad already in use; its Net then names the last net that drew
            // it.
            Node->Pad = AllPads[static_cast<std::size_t>(G.Int(0, int(AllPads.size()) - 1))];
            Node->Component = Node->Pad->Component;
            Node->Pad->Net = N;
            PushHead(Node, N->NodeList);
            // Nodes keeps the order of drawing, which NodeList reverses; the chain of connections
            // and the two end nodes are taken from here.
            Nodes.push_back(Node);
        }
        // Now and then a connection end that stands on its own: a virtual pad for the net's first node.
        if (NodeCount >= 2 && G.Chance(20)) {
            // MakePad still makes its usual draws; the shape, name, layer and sizes are then
            // overwritten.
            TPad V = G.MakePad(0);
            V.TopShape = V.MidShape = V.BottomShape = ShapeVirtual;
            V.Designator.clear();
            V.Layer = TopLayer;
            V.TopXSize = V.TopYSize = V.MidXSize = V.MidYSize = V.BottomXSize = V.BottomYSize = V.HoleSize = 0;
            TPad* Virtual = Clone(V);
            Virtual->Net = N;
            Virtual->VirtualNode = Nodes.front();
            InsertPad(Virtual);
            TNode* Node = NewNode();
            Node->Pad = Virtual;
            Node->Component = Nodes.front()->Component;
            PushHead(Node, N->NodeList);
            // As the last entry, the virtual pad's node ends the chain below and becomes the
            // terminal node.
            Nodes.push_back(Node);
        }
        // Joins neighbours in a chain: four nodes give three connections, 1-2, 2-3 and 3-4.
        for (int K = 1; K < static_cast<int>(Nodes.size()); ++K) {
            TConnection* C = NewConnection();
            C->Node1 = Nodes[static_cast<std::size_t>(K - 1)];
            // Now and then a connection lost a node: it is not written, and the later ones keep their numbers.
            C->Node2 = G.Chance(15) ? nullptr : Nodes[static_cast<std::size_t>(K)];
            C->Flags = static_cast<std::uint8_t>(G.Int(0, 15));
            C->RoutedBy = static_cast<TRoutedBy>(G.Int(0, 3));
            PushHead(C, N->ConnectionList);
        }
        if (!Nodes.empty()) {
            N->SourceNode = Nodes.front();
            N->TerminalNode = Nodes.back();
        }
        Nets.push_back(N);
    }
    // Null for about three in ten primitives, or for every one when the board has no nets.
    auto RandomNet = [&]() -> TNet* {
        return Nets.empty() || G.Chance(30) ? nullptr : Nets[static_cast<std::size_t>(G.Int(0, int(Nets.size()) - 1))];
    };
    // Picks among the net's connections that have both ends, and answers null half the time. A
    // null net or one without such a connection gives null with no draw made.
    auto WrittenConnection = [&](TNet* N) -> TConnection* {
        std::vector<TConnection*> Written;
        for (TConnection* C = N ? N->ConnectionList : nullptr; C; C = static_cast<TConnection*>(C->Next))
            if (C->Node1 && C->Node2)
                Written.push_back(C);
        return Written.empty() || G.Chance(50) ? nullptr
                                               : Written[static_cast<std::size_t>(G.Int(0, int(Written.size()) - 1))];
    };
    for (int I = 0; I < Shape.FreeTracks; ++I) {
        TTrack* T = Clone(G.MakeTrack());
        T->Net = RandomNet();
        T->RouteConnection = WrittenConnection(T->Net);
        if (!Polygons.empty() && G.Chance(5))
            T->Polygon = Polygons[static_cast<std::size_t>(G.Int(0, int(Polygons.size()) - 1))];
        // An accepted track belongs to the board; a refused one is still ours to free. The loops
        // below follow the same rule.
        if (!InsertTrack(T))
            FreeTrack(T);
    }
    for (int I = 0; I < Shape.FreeArcs; ++I) {
        TArc* A = Clone(G.MakeArc());
        A->Net = RandomNet();
        A->RouteConnection = WrittenConnection(A->Net);
        if (!InsertArc(A))
            FreeArc(A);
    }
    for (int I = 0; I < Shape.FreeFills; ++I) {
        TFill* F = Clone(G.MakeFill());
        F->Net = RandomNet();
        if (!InsertFill(F))
            FreeFill(F);
    }
    for (int I = 0; I < Shape.FreeVias; ++I) {
        TVia* V = Clone(G.MakeVia(true));
        V->Net = RandomNet();
        V->RouteConnection = WrittenConnection(V->Net);
        if (!InsertVia(V))
            FreeVia(V);
    }
    for (int I = 0; I < Shape.FreeStrings; ++I) {
        TStringPrim* S = Clone(G.MakeString("TEXT " + std::to_string(I)));
        if (!InsertString(S))
            FreeString(S);
    }
    // The polygons were inserted before any net existed, so their nets are chosen now.
    for (TPolygon* P : Polygons)
        P->Net = RandomNet();
    TBoardViewState& V = CurrentBoard->View;
    V.OriginX = G.Coord();
    V.OriginY = G.Coord();
    V.ViewCenterX = G.Coord();
    V.ViewCenterY = G.Coord();
    V.SnapGrid = G.Int(1, 100) * 10'000.0;
    V.VisibleGrid1 = G.Int(1, 100) * 10'000.0;
    V.VisibleGrid2 = G.Int(1, 100) * 100'000.0;
    V.ComponentGrid = 0.1 * G.Int(1, 1000);
    V.Zoom = 0.0001 * G.Int(1, 100);
    V.CurrentLayer = G.SignalLayer();
    // Slots count from 1; slot 0 is left as it was.
    for (std::size_t I = 1; I <= LastDisplaySlot; ++I)
        V.Visible[I] = G.Chance(70) ? 1 : 0;
    V.EcoFileName = "BOARD.ECO";
}
