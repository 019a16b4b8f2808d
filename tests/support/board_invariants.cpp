// The whole-board invariant check: walks every container by its raw links (never through the walks under
// test), so a cycle, a one-way link or a freed record shows as a fault rather than a hang.
#include "tests/support/board_invariants.h"

#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/spatial_index.h"

#include <cstdlib>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace {

// Checks one board in phases. CollectContainers walks the lists and records the addresses it
// meets; the later phases look pointers up in those sets to tell a reference to a record on the
// board from a stale one. It must therefore run first. Faults pile up in one vector, and Seen is
// shared by the walks, so a checker serves for a single run.
class TChecker {
public:
    TChecker(const TBoard* B, const TInvariantOptions& O)
        : Board(B)
        , Options(O)
    {
    }

    std::vector<std::string> Run();

private:
    // Joins the parts into one message. Once MaxFaults messages are held, further ones are dropped
    // without a sign.
    template <class... A>
    void Fault(A&&... Parts)
    {
        if (Faults.size() >= Options.MaxFaults)
            return;
        std::ostringstream O;
        (O << ... << Parts);
        Faults.push_back(O.str());
    }

    // Walks one list by its links: the head has no predecessor, every Next's Prev points back, no record
    // is met twice (in this list or any other). Answers the records in order.
    template <class T>
    std::vector<T*> Links(const std::string& Name, T* Head)
    {
        std::vector<T*> Records;
        if (Head && Head->Prev)
            Fault(Name, ": head has a previous record");
        const TRecordLinks* Before = nullptr;
        for (TRecordLinks* R = Head; R; R = R->Next) {
            // Before is null at the head, so a head with a previous record is reported here a
            // second time.
            if (R->Prev != Before)
                Fault(Name, ": record ", Records.size(), " links back to the wrong record");
            // Each pass adds a new address, so a cycle ends the walk. For A, B, C and back to B,
            // this answers A, B and C and reports record 3; what lies beyond a repeat is not
            // visited.
            if (!Seen.insert(R).second) {
                Fault(Name, ": record ", Records.size(), " met twice (a cycle or a record in two lists)");
                break;
            }
            Records.push_back(static_cast<T*>(R));
            Before = R;
        }
        return Records;
    }

    void CheckFreeTrack(const std::string& Name, TTrack* T, TTrackListKind Kind, int Bucket, int Layer);
    void CollectContainers();
    void CheckReferences();
    void CheckNets();
    void CheckSpatialIndex();
    void CheckStoredBoxes();

    // Compares the address without reading the record, so it can be asked about a pointer to a
    // freed one.
    bool Alive(const void* P) const { return Seen.count(P) != 0; }
    bool IsNet(const TNet* N) const { return Nets.count(N) != 0; }

    const TBoard* Board;
    TInvariantOptions Options;
    std::vector<std::string> Faults;
    // Addresses of the records met in any list. Sharing it across lists is what reveals a record
    // linked into two of them.
    std::unordered_set<const void*> Seen;
    std::unordered_set<const TNet*> Nets;
    std::unordered_set<const TComponent*> Components;
    std::unordered_set<const TPolygon*> Polygons;
    std::unordered_set<const TPad*> Pads;
    // Every primitive with its kind for the index, and whether a full build indexes it.
    std::unordered_map<const TPrimitive*, TSpatialKind> Kinds;
    // The subset of Kinds that must have a leaf after a full build.
    std::unordered_map<const TPrimitive*, TSpatialKind> Indexable;
    // The vectors keep the order of the walks for the loops of later phases; the sets above answer
    // membership.
    std::vector<TPrimitive*> Primitives;
    std::vector<TComponent*> ComponentOrder;
    std::vector<TPolygon*> PolygonOrder;
    std::vector<TNet*> NetOrder;
};

// Gives names such as "ArcLists[3]".
std::string LayerName(const char* Kind, int Layer)
{
    return std::string(Kind) + "[" + std::to_string(Layer) + "]";
}

// A full build indexes layers 1..16, 28 and 34, and every via.
bool IndexedLayer(int Layer)
{
    return IsSignalLayer(Layer) || Layer == KeepOutLayer || Layer == MultiLayer;
}

// Kind, Bucket and Layer say where the track was found; Bucket is -1 for the overflow lists. The
// function works out from the track's own geometry where it belongs and compares the two.
void TChecker::CheckFreeTrack(const std::string& Name, TTrack* T, TTrackListKind Kind, int Bucket, int Layer)
{
    if (T->Component)
        Fault(Name, ": free list holds a track owned by a component");
    if (T->Layer != Layer)
        Fault(Name, ": track on layer ", T->Layer);
    // The end with the smaller X comes first, and for equal X the one with the smaller Y:
    // (5,9)-(5,3) is a fault.
    if (T->X1 > T->X2 || (T->X1 == T->X2 && T->Y1 > T->Y2))
        Fault(Name, ": free track's ends are not ordered");
    if (T->X1 == T->X2 && T->Y1 == T->Y2)
        Fault(Name, ": zero-length track in a list");
    // The list its present geometry files it under: window walks and picks look only there.
    const std::int64_t AX1 = std::llabs(T->X1), AY1 = std::llabs(T->Y1);
    const std::int64_t AX2 = std::llabs(T->X2), AY2 = std::llabs(T->Y2);
    const std::int32_t BX = CoordToBucket(T->X1), BY = CoordToBucket(T->Y1);
    // Overflow is the answer unless a test below succeeds, so tracks on layers other than signal
    // layers stay there.
    TTrackListKind Want = tl_Overflow;
    int WantBucket = -1;
    // The order of the tests matters, as a track that fails one goes on to the next. A short
    // vertical track too wide for the vertical table can still count as diagonal if it meets that
    // table's limits.
    if (IsSignalLayer(T->Layer)) {
        if (AX1 == AX2 && T->Width <= MaxBucketedTrackWidth && BX < TrackBucketCount)
            Want = tl_Vertical, WantBucket = BX;
        else if (AY1 == AY2 && T->Width <= MaxBucketedTrackWidth && BY < TrackBucketCount)
            Want = tl_Horizontal, WantBucket = BY;
        else if (std::llabs(AX2 - AX1) <= MaxDiagonalTrackSpan && std::llabs(AY2 - AY1) <= MaxDiagonalTrackSpan
            && T->Width <= MaxDiagonalTrackWidth && BX < TrackBucketCount)
            Want = tl_Diagonal, WantBucket = BX;
    }
    // Overflow lists have no buckets, so for them the kind alone decides.
    if (Want != Kind || (Kind != tl_Overflow && WantBucket != Bucket))
        Fault(Name, ": track (", T->X1, ",", T->Y1, ")-(", T->X2, ",", T->Y2, ") width ", T->Width,
            " belongs in list kind ", int(Want), " bucket ", WantBucket);
}

// Walks every container once and fills the sets, maps and vectors that the later phases use. Free
// lists come first, then the components with their sublists, then the nets.
void TChecker::CollectContainers()
{
    // Enters one free primitive. Layer 0 means that the layer is not compared, as with vias, whose
    // buckets are not split by layer. R's type differs from call to call, hence the generic
    // lambda.
    const auto Free = [&](auto* R, const std::string& Name, int Layer, TSpatialKind Kind) {
        if (R->Component)
            Fault(Name, ": free list holds a record owned by a component");
        if (Layer && R->Layer != Layer)
            Fault(Name, ": record on layer ", R->Layer);
        Primitives.push_back(R);
        Kinds[R] = Kind;
        if (Kind == sx_Via || IndexedLayer(R->Layer))
            Indexable[R] = Kind;
    };
    if (Board->GatheredTracks || Board->GatheredVias || Board->RouteConnections)
        Fault("a gathering chain is not empty between commands");
    for (int B = 0; B < TrackBucketCount; ++B) {
        for (TVia* V : Links("via bucket " + std::to_string(B), Board->ViaBuckets[B])) {
            Free(V, "via bucket " + std::to_string(B), 0, sx_Via);
            // Vias have no overflow list, so the bucket number is clamped and each via belongs in
            // one of the buckets.
            if (ClampedBucket(V->X) != B)
                Fault("via bucket ", B, ": via at X ", V->X, " belongs in bucket ", ClampedBucket(V->X));
        }
        const std::pair<TTrackTable*, TTrackListKind> Tables[] = { { Board->HorizontalTrackTable, tl_Horizontal },
            { Board->VerticalTrackTable, tl_Vertical }, { Board->DiagonalTrackTable, tl_Diagonal } };
        for (const auto& [Table, Kind] : Tables) {
            // A table may be absent; its tracks are then simply not there to walk.
            if (!Table)
                continue;
            for (int L = FirstLayer; L <= LastSignalLayer; ++L) {
                const std::string Name = "track table " + std::to_string(int(Kind)) + " bucket " + std::to_string(B)
                    + " layer " + std::to_string(L);
                for (TTrack* T : Links(Name, (*Table)[B][L])) {
                    // Free and CheckFreeTrack both look at owner and layer, so a single misplaced
                    // track can yield more than one fault.
                    Free(T, Name, L, sx_Track);
                    CheckFreeTrack(Name, T, Kind, B, L);
                }
            }
        }
    }
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        for (TTrack* T : Links(LayerName("TrackLists", L), Board->TrackLists[L])) {
            Free(T, LayerName("TrackLists", L), L, sx_Track);
            CheckFreeTrack(LayerName("TrackLists", L), T, tl_Overflow, -1, L);
        }
        for (TArc* A : Links(LayerName("ArcLists", L), Board->ArcLists[L]))
            Free(A, LayerName("ArcLists", L), L, sx_Arc);
        for (TFill* F : Links(LayerName("FillLists", L), Board->FillLists[L])) {
            Free(F, LayerName("FillLists", L), L, sx_Fill);
            // The order of the corners is required of free fills; the fills of components are not
            // tested for it.
            if (F->X1 > F->X2 || F->Y1 > F->Y2)
                Fault(LayerName("FillLists", L), ": free fill's corners are not ordered");
        }
        for (TStringPrim* S : Links(LayerName("StringLists", L), Board->StringLists[L]))
            Free(S, LayerName("StringLists", L), L, sx_String);
        for (TPad* P : Links(LayerName("PadLists", L), Board->PadLists[L])) {
            Free(P, LayerName("PadLists", L), L, sx_Pad);
            Pads.insert(P);
        }
        // Polygons are kept apart from Primitives: they are not entered in Kinds, so no leaf of
        // the index is expected for them.
        for (TPolygon* P : Links(LayerName("PolygonLists", L), Board->PolygonLists[L])) {
            if (P->Layer != L)
                Fault(LayerName("PolygonLists", L), ": polygon on layer ", P->Layer);
            Polygons.insert(P);
            PolygonOrder.push_back(P);
        }
    }
    // The list of components is walked to its end first, so sublists are opened once for each
    // component reached, even if the list has a cycle.
    for (TComponent* C : Links("ComponentList", Board->ComponentList)) {
        Components.insert(C);
        ComponentOrder.push_back(C);
    }
    for (TComponent* C : ComponentOrder) {
        const std::string Name = "component " + (C->DesignatorString ? C->DesignatorString->Text : std::string("?"));
        // The counterpart of Free for a component's sublists: the owner must be C, and the layer
        // is not compared because a sublist mixes layers.
        const auto Owned = [&](auto* R, const char* Kind, TSpatialKind Spatial) {
            if (R->Component != C)
                Fault(Name, ": ", Kind, " sublist holds a record whose owner is another");
            Primitives.push_back(R);
            Kinds[R] = Spatial;
            if (Spatial == sx_Via || IndexedLayer(R->Layer))
                Indexable[R] = Spatial;
        };
        for (TTrack* T : Links(Name + " tracks", C->TrackList))
            Owned(T, "track", sx_Track);
        for (TArc* A : Links(Name + " arcs", C->ArcList))
            Owned(A, "arc", sx_Arc);
        for (TFill* F : Links(Name + " fills", C->FillList))
            Owned(F, "fill", sx_Fill);
        for (TVia* V : Links(Name + " vias", C->ViaList))
            Owned(V, "via", sx_Via);
        for (TStringPrim* S : Links(Name + " strings", C->StringList))
            Owned(S, "string", sx_String);
        for (TPad* P : Links(Name + " pads", C->PadList)) {
            Owned(P, "pad", sx_Pad);
            Pads.insert(P);
        }
        // These two strings are in no sublist, so just their owner is checked, and either may be
        // null. They do not enter Primitives, and later checks pass them by.
        for (TStringPrim* S : { C->DesignatorString, C->CommentString })
            if (S && S->Component != C)
                Fault(Name, ": designator or comment string names another owner");
    }
    for (TNet* N : Links("NetList", Board->NetList)) {
        Nets.insert(N);
        NetOrder.push_back(N);
    }
}

void TChecker::CheckReferences()
{
    static const char* const KindNames[] = { "pad", "via", "track", "fill", "string", "arc" };
    for (TPrimitive* P : Primitives) {
        // The names must follow the values of TSpatialKind, halved: a kind of 4 picks entry 2,
        // "track".
        const char* Kind = KindNames[Kinds[P] / 2];
        // The net is looked up by address and not read, so a pointer to a deleted net is reported
        // rather than followed.
        if (P->Net && !IsNet(P->Net))
            Fault("a ", Kind, "'s net is not in the net list");
        if (P->Component && !Components.count(P->Component))
            Fault("a ", Kind, "'s component is not in the component list");
    }
    const auto CheckPolygon = [&](const TPolygon* Owner, const char* Kind) {
        if (Owner && !Polygons.count(Owner))
            Fault("a ", Kind, "'s polygon is not in the polygon lists");
    };
    // Tracks, arcs and fills are the kinds whose polygon is checked; the kind stored at collection
    // tells which cast is right.
    for (const auto& [P, Kind] : Kinds) {
        if (Kind == sx_Track)
            CheckPolygon(static_cast<const TTrack*>(P)->Polygon, "track");
        else if (Kind == sx_Arc)
            CheckPolygon(static_cast<const TArc*>(P)->Polygon, "arc");
        else if (Kind == sx_Fill)
            CheckPolygon(static_cast<const TFill*>(P)->Polygon, "fill");
    }
    for (const TPolygon* P : PolygonOrder)
        if (P->Net && !IsNet(P->Net))
            Fault("a polygon's net is not in the net list");
}

// First walks each net's nodes and connections and maps them to their net. The loops over copper
// and virtual pads come afterwards because they may refer to a node or connection of any net, so
// the maps must be complete.
void TChecker::CheckNets()
{
    std::unordered_map<const TNode*, const TNet*> NetOfNode;
    std::unordered_map<const TConnection*, const TNet*> NetOfConnection;
    std::unordered_set<const TPad*> NodePads;
    for (TNet* N : NetOrder) {
        const std::string Name = "net " + N->Name;
        // Filled before the connections are walked, as their ends are looked up in it.
        std::unordered_set<const TNode*> Nodes;
        for (TNode* Node : Links(Name + " nodes", N->NodeList)) {
            Nodes.insert(Node);
            NetOfNode[Node] = N;
            NodePads.insert(Node->Pad);
            // A null pad and then an unknown one are ruled out before the pad is read; continue
            // skips the checks that would follow the pointer.
            if (!Node->Pad) {
                Fault(Name, ": a node has no pad");
                continue;
            }
            if (!Pads.count(Node->Pad)) {
                Fault(Name, ": a node's pad is not on the board");
                continue;
            }
            if (Node->Pad->Net != N)
                Fault(Name, ": a node's pad is in net ", Node->Pad->Net ? Node->Pad->Net->Name : std::string("(none)"));
            // A node without a component passes here if its pad has none either. A virtual pad is
            // exempt from the ownership test, since its node may carry the component of the node
            // it stands for.
            if (Node->Component && !Components.count(Node->Component))
                Fault(Name, ": a node's component is not on the board");
            else if (!IsPadVirtual(Node->Pad) && Node->Pad->Component != Node->Component)
                Fault(Name, ": a node's component does not own its pad");
        }
        for (TConnection* C : Links(Name + " connections", N->ConnectionList)) {
            NetOfConnection[C] = N;
            // Null is not in Nodes, so a connection that lacks an end is reported as well.
            if (!Nodes.count(C->Node1) || !Nodes.count(C->Node2))
                Fault(Name, ": a connection's end is not a node of the net");
        }
        // Either may be null; when set, it must be one of this net's nodes.
        if ((N->SourceNode && !Nodes.count(N->SourceNode)) || (N->TerminalNode && !Nodes.count(N->TerminalNode)))
            Fault(Name, ": its source or terminal node is not a node of the net");
    }
    // Copper routed for a connection names it by its number in the copper's own net, and a file numbers
    // only the connections with both ends: any other reads back as another connection or none.
    for (const TPrimitive* R : Primitives) {
        // Stays null for kinds that have no route connection, and these are skipped below.
        const TConnection* C = nullptr;
        const char* Kind = nullptr;
        if (Kinds[R] == sx_Track)
            C = static_cast<const TTrack*>(R)->RouteConnection, Kind = "a track";
        else if (Kinds[R] == sx_Arc)
            C = static_cast<const TArc*>(R)->RouteConnection, Kind = "an arc";
        else if (Kinds[R] == sx_Via)
            C = static_cast<const TVia*>(R)->RouteConnection, Kind = "a via";
        if (!C)
            continue;
        const std::string Where = " (layer " + std::to_string(R->Layer) + (R->Component ? ", a component's)" : ")");
        // The order is deliberate: the connection must be found in a net's list before its ends
        // are read. Copper with no net but with a connection fails the second test. At most one of
        // the three faults is given for each primitive.
        const auto It = NetOfConnection.find(C);
        if (It == NetOfConnection.end())
            Fault(Kind, "'s route connection is in no net's list", Where);
        else if (It->second != R->Net)
            Fault(Kind, "'s route connection is one of net ", It->second->Name, Where);
        else if (!C->Node1 || !C->Node2)
            Fault(Kind, "'s route connection has a missing end", Where);
    }
    // A virtual pad is a connection's end: a node of its net ends there, and the node it stands for is one of
    // that net's too (a file names it by its number in the pad's net).
    for (const TPrimitive* R : Primitives) {
        // Null for anything but a pad, so the cast is made for pads alone.
        const auto* P = Kinds[R] == sx_Pad ? static_cast<const TPad*>(R) : nullptr;
        if (!P || !IsPadVirtual(P))
            continue;
        if (!NodePads.count(P))
            Fault("a virtual pad is the pad of no node");
        // A virtual pad that stands for no node is accepted.
        if (P->VirtualNode) {
            const auto It = NetOfNode.find(P->VirtualNode);
            if (It == NetOfNode.end())
                Fault("a virtual pad stands for a node of no net");
            else if (It->second != P->Net)
                Fault("a virtual pad stands for a node of net ", It->second->Name);
        }
    }
}

// Walks the tree of each layer, counting leaves by primitive, and then compares the counts with
// what was collected. An index that is absent or not built has nothing to check.
void TChecker::CheckSpatialIndex()
{
    TSpatialIndex* Index = GetCurrentSpatialIndex();
    if (!Index || !IsSpatialIndexBuilt())
        return;
    std::unordered_map<const TPrimitive*, int> Leaves;
    // A std::function because the lambda calls itself; the recursion goes as deep as the tree.
    std::function<void(TSpatialNode*, TSpatialNode*, int)> Visit = [&](TSpatialNode* N, TSpatialNode* Parent,
                                                                       int Layer) {
        if (!N)
            return;
        if (N->Parent != Parent)
            Fault("spatial index layer ", Layer, ": a node's parent link is wrong");
        if (N->Flags & sf_Leaf) {
            ++Leaves[N->Prim];
            // The primitive's layer is read below, so its address has to be known first. A null
            // primitive is caught here too.
            if (!Alive(N->Prim)) {
                Fault("spatial index layer ", Layer, ": a leaf names a primitive no longer on the board");
                return;
            }
            const auto It = Kinds.find(N->Prim);
            // Vias are indexed under MultiLayer whatever their own layer says; other primitives go
            // under their own layer.
            const int Own = It != Kinds.end() && It->second == sx_Via ? MultiLayer : N->Prim->Layer;
            if (Own != Layer)
                Fault("spatial index layer ", Layer, ": a leaf of a primitive on layer ", Own);
            return;
        }
        // A search that skips a branch by its box would miss a child sticking out of it. Touching
        // edges are allowed, and a missing child is no fault.
        for (TSpatialNode* Child : { N->Left, N->Right })
            if (Child
                && (Child->XMin < N->XMin || Child->YMin < N->YMin || Child->XMax > N->XMax || Child->YMax > N->YMax))
                Fault("spatial index layer ", Layer, ": a branch box does not hold its child");
        Visit(N->Left, N, Layer);
        Visit(N->Right, N, Layer);
    };
    // A root has no parent, hence the null.
    for (int L = FirstLayer; L <= LastLayer; ++L)
        Visit(Index->Roots[L], nullptr, L);
    for (const auto& [P, Count] : Leaves)
        if (Count > 1)
            Fault("spatial index: a primitive has ", Count, " leaves");
    // Unless a full build is promised, a primitive without a leaf is acceptable and the check ends
    // here.
    if (!Options.FullSpatialIndex)
        return;
    for (const auto& [P, Kind] : Indexable)
        if (!Leaves.count(P))
            Fault("spatial index: a primitive on layer ", P->Layer, " has no leaf");
}

// Compares stored boxes with the geometry they stand for. Components and polygons need a box that
// holds their parts and may be larger; a string's extent must match exactly.
void TChecker::CheckStoredBoxes()
{
    // The accumulator is shared scratch; put it back as found.
    const bool SavedFound = ExtentsFound;
    const TCoord SX1 = ExtentsMinX, SY1 = ExtentsMinY, SX2 = ExtentsMaxX, SY2 = ExtentsMaxY;
    const auto SavedInUse = LayerInUse;
    const auto SavedPairs = DrillPairUsed;
    const bool SavedPadSeen = PadSeen;
    for (TComponent* C : ComponentOrder) {
        // The accumulator is emptied for each component, or one component's box would be tested
        // against the primitives of those before it.
        ResetExtents();
        ForEachPrimitiveOfComponent(C, ArcExtents, FillExtents, PadExtents, StringExtents, TrackExtents, ViaExtents);
        // ExtentsFound is false for a component that has no extent to measure, and then its box is
        // not judged.
        if (ExtentsFound && (ExtentsMinX < C->X1 || ExtentsMinY < C->Y1 || ExtentsMaxX > C->X2 || ExtentsMaxY > C->Y2))
            Fault("component ", C->DesignatorString ? C->DesignatorString->Text : std::string("?"), ": box (", C->X1,
                ",", C->Y1, ")-(", C->X2, ",", C->Y2, ") does not hold its primitives (", ExtentsMinX, ",", ExtentsMinY,
                ")-(", ExtentsMaxX, ",", ExtentsMaxY, ")");
    }
    ExtentsFound = SavedFound;
    ExtentsMinX = SX1, ExtentsMinY = SY1, ExtentsMaxX = SX2, ExtentsMaxY = SY2;
    LayerInUse = SavedInUse;
    DrillPairUsed = SavedPairs;
    PadSeen = SavedPadSeen;
    for (const TPolygon* P : PolygonOrder) {
        // VertexCount is itself a valid index, so a count of 2 checks vertices 0 to 2; the minimum
        // keeps a damaged count inside the array.
        const int Last = std::min<int>(P->VertexCount, PolygonMaxVertices - 1);
        for (int I = 0; I <= Last; ++I) {
            const TVertex& V = P->Vertices[I];
            if (V.X < P->X1 || V.X > P->X2 || V.Y < P->Y1 || V.Y > P->Y2) {
                Fault("a polygon's box does not hold its vertex ", I);
                // One fault per polygon is enough.
                break;
            }
        }
    }
    for (TPrimitive* P : Primitives) {
        if (Kinds[P] != sx_String)
            continue;
        // The extent is recomputed on a copy, so the check leaves the board's string as it was.
        TStringPrim Copy = *static_cast<TStringPrim*>(P);
        ComputeStringExtents(&Copy);
        const auto* S = static_cast<TStringPrim*>(P);
        if (Copy.X1 != S->X1 || Copy.Y1 != S->Y1 || Copy.X2 != S->X2 || Copy.Y2 != S->Y2)
            Fault("string \"", S->Text, "\": stored extent is not that of its text");
    }
}

// Runs the phases and answers their faults. A null board gives an empty list, the same answer as a
// board without faults.
std::vector<std::string> TChecker::Run()
{
    if (!Board)
        return {};
    // The walks of the component boxes act on the current board.
    TBoard* Saved = CurrentBoard;
    // CurrentBoard is a global pointer; it is changed for the length of the run and put back
    // before returning.
    CurrentBoard = const_cast<TBoard*>(Board);
    CollectContainers();
    CheckReferences();
    CheckNets();
    // The spatial index belongs to the current board, so it is compared just when the caller's
    // current board is the one being checked.
    if (Board == Saved)
        CheckSpatialIndex();
    // Recomputing boxes goes through the ordinary walks, which trust the links; it is therefore
    // left out once any fault has been found.
    if (Options.CheckStoredBoxes && Faults.empty())
        CheckStoredBoxes();
    CurrentBoard = Saved;
    return Faults;
}

} // namespace

// A new checker for each call, so nothing seen on one board carries over to the next.
std::vector<std::string> CheckBoardInvariants(const TBoard* Board, const TInvariantOptions& Options)
{
    return TChecker(Board, Options).Run();
}

// Makes each list finite by cutting it before the first record already met, in that list or an
// earlier one. Answers whether anything was cut. Next links and heads are changed; Prev links are
// left as they are.
bool CutListCycles(TBoard* Board)
{
    if (!Board)
        return false;
    std::unordered_set<const TRecordLinks*> Seen;
    bool Cut = false;
    // Head is taken by reference so that a list can be emptied through it.
    const auto Walk = [&](auto*& Head) {
        TRecordLinks* Before = nullptr;
        for (TRecordLinks* R = Head; R; Before = R, R = R->Next)
            if (!Seen.insert(R).second) {
                // With A, B, C and back to B, Before is C, and cutting its Next leaves A, B, C.
                // With no Before, the head itself is already in another list, so this list becomes
                // empty.
                if (Before)
                    Before->Next = nullptr;
                else
                    Head = nullptr;
                Cut = true;
                // What follows was reached before, so there is nothing new to walk.
                break;
            }
    };
    for (int B = 0; B < TrackBucketCount; ++B) {
        Walk(Board->ViaBuckets[B]);
        for (TTrackTable* Table : { Board->HorizontalTrackTable, Board->VerticalTrackTable, Board->DiagonalTrackTable })
            if (Table)
                for (int L = FirstLayer; L <= LastSignalLayer; ++L)
                    Walk((*Table)[B][L]);
    }
    for (int L = FirstLayer; L <= LastLayer; ++L) {
        Walk(Board->TrackLists[L]);
        Walk(Board->ArcLists[L]);
        Walk(Board->FillLists[L]);
        Walk(Board->StringLists[L]);
        Walk(Board->PadLists[L]);
        Walk(Board->PolygonLists[L]);
    }
    // Must come before the loop below, which follows the same links and would not end on a cycle.
    Walk(Board->ComponentList);
    for (auto* C = Board->ComponentList; C; C = static_cast<TComponent*>(C->Next)) {
        Walk(C->TrackList);
        Walk(C->ArcList);
        Walk(C->FillList);
        Walk(C->ViaList);
        Walk(C->StringList);
        Walk(C->PadList);
    }
    // As with the components, the list is made finite before it is followed to the nodes and
    // connections.
    Walk(Board->NetList);
    for (auto* N = Board->NetList; N; N = static_cast<TNet*>(N->Next)) {
        Walk(N->NodeList);
        Walk(N->ConnectionList);
    }
    return Cut;
}

// One fault per line, each ended by a newline; no faults give an empty string.
std::string DescribeBoardFaults(const std::vector<std::string>& Faults)
{
    std::string All;
    for (const std::string& F : Faults)
        All += F + '\n';
    return All;
}
