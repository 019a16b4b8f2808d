// The connected-layer masks of pads and vias, found through the spatial index and the exact overlap tests
// of the clearance kernel with every clearance at zero (touching is connected).
#include "output/walk/connection_check.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/primitive_access.h"
#include "model/spatial_index.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "services/services.h"

namespace {

constexpr std::uint16_t LayerBit(int Layer)
{
    return static_cast<std::uint16_t>(1u << (Layer - 1));
}

constexpr std::uint16_t TopAndBottom = LayerBit(TopLayer) | LayerBit(BottomLayer);

// Adds the layer of every mid-layer track, fill, string or arc that overlaps the shape.
void MarkShape(TPrimitive* Owner, const TClearanceShape& Shape)
{
    if (Shape.Layer == TopLayer || Shape.Layer == BottomLayer)
        return;
    THitNode* Hits = nullptr;
    FindShapeNeighbours(Shape, false, false, Hits);
    for (THitNode* H = Hits; H && !AbortRequested; H = H->Next) {
        TPrimitive* P = H->Leaf->Prim;
        // Only one bit per mid layer: top, bottom and the multi-layer never add a bit.
        if (!P || P->Layer < 2 || P->Layer > 15)
            continue;
        bool Touches = false;
        switch (GetSpatialLeafKind(H->Leaf)) {
        case sx_Track:
            Touches = TrackOverlapsShape(static_cast<TTrack*>(P), Shape);
            break;
        case sx_Fill:
            Touches = FillOverlapsShape(static_cast<TFill*>(P), Shape);
            break;
        case sx_String:
            Touches = StringOverlapsShape(static_cast<TStringPrim*>(P), Shape);
            break;
        case sx_Arc:
            Touches = ArcOverlapsShape(static_cast<TArc*>(P), Shape);
            break;
        default:
            break; // pads and vias do not connect each other
        }
        if (Touches)
            Owner->LayerMask |= LayerBit(P->Layer);
    }
    ReleaseHitList(Hits);
}

} // namespace

void MarkPadConnections(TPad* Pad)
{
    Pad->LayerMask = TopAndBottom;
    TClearanceShape Shape;
    if (Pad->Layer != MultiLayer) {
        BuildPadShape(Pad, Shape, Pad->Layer);
        MarkShape(Pad, Shape);
        return;
    }
    if (IsPadStackUniform(Pad)) {
        BuildPadShape(Pad, Shape, MultiLayer);
        MarkShape(Pad, Shape);
        return;
    }
    for (int L = 2; L <= 15 && !AbortRequested; ++L) {
        BuildPadShape(Pad, Shape, L);
        MarkShape(Pad, Shape);
    }
}

void MarkViaConnections(TVia* Via)
{
    Via->LayerMask = static_cast<std::uint16_t>(LayerBit(GetViaStartLayer(Via)) | LayerBit(GetViaEndLayer(Via)));
    if (Via->LayerPair != 0)
        return;
    TClearanceShape Shape;
    BuildViaShape(Via, Shape);
    MarkShape(Via, Shape);
}

void CheckInternalConnections()
{
    if (!CurrentBoard)
        return;
    // Another index (the online check's) may be current: keep it aside and put it back afterwards.
    TSpatialIndex* Kept = GetCurrentSpatialIndex();
    const bool KeptBuilt = IsSpatialIndexBuilt();
    SetCurrentSpatialIndex(nullptr);
    const TClearanceTable KeptRules = ClearanceTable;
    ZeroClearanceRules();
    if (BuildSpatialIndex(false, 0, 0, 0, 0)) {
        std::int32_t Total = 0;
        ForEachPad([&](TPad*) { ++Total; });
        ForEachComponentPad([&](TPad*) { ++Total; });
        ForEachVia([&](TVia*) { ++Total; });
        ForEachComponentVia([&](TVia*) { ++Total; });
        BeginProgress("Checking Internal Pad and Via Connections", false);
        SetProgressTotal(Total);
        TNet* KeptNet = GetCurrentNet();
        SetCurrentNet(nullptr);
        const auto Pad = [](TPad* P) {
            MarkPadConnections(P);
            StepProgress();
        };
        const auto Via = [](TVia* V) {
            MarkViaConnections(V);
            StepProgress();
        };
        ForEachPad(Pad);
        ForEachComponentPad(Pad);
        ForEachVia(Via);
        ForEachComponentVia(Via);
        SetCurrentNet(KeptNet);
        EndProgress();
        FreeSpatialIndex();
    } else {
        FreeSpatialIndex();
    }
    ClearanceTable = KeptRules;
    SetCurrentSpatialIndex(Kept);
    SetSpatialIndexBuilt(KeptBuilt);
}
