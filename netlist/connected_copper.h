// The connected-copper trace: selects every primitive electrically connected to a start shape,
// through touching copper, through-hole pads and the internal planes (split-plane regions kept
// apart), optionally stopping at pads and giving what it reaches the current net.
#pragma once

#include "model/clearance_shape.h"
#include "model/primitives.h"
#include "model/spatial_index.h"

#include <cstdint>

constexpr int PadStopShapeMax = 32;

// Whatever an accept hook keeps per candidate; the trace saves, restores and passes it.
struct TFloodHookState {
    std::int32_t Words[4] {};
};
using TFloodAcceptHook = void (*)(TSpatialNode* Leaf, TFloodHookState& State);

// Callers set the switches they need before a trace; it leaves them as they are.
extern std::int32_t FloodDepth;
extern std::int32_t FloodDepthLimit;
extern bool FloodDepthLimitOn;
extern bool FloodOverflow;
extern bool FloodFoundAny;
extern bool AssignNetMode;
extern bool AnyNetMode;
extern bool DrawReached;
extern bool FloodUsesLists;
extern TTrack* FloodTrackList;
extern TArc* FloodArcList;
extern TVia* FloodViaList;
extern bool PassThroughPads;
extern TClearanceShape PadStopShapes[PadStopShapeMax];
extern int PadStopShapeCount;
extern TFloodAcceptHook AcceptHook;
extern TSpatialNode* CurrentLeaf;
extern TFloodHookState HookState;
extern std::int16_t CurrentPlaneLayer;
extern TPolygon* StartRegion;
extern TPolygon* PadRegion;

void InitConnectedCopper();

// The primitive kind (co_...) of an index leaf of Kind; a text leaf is co_String.
int PrimitiveKindOfLeafKind(TSpatialKind Kind);

void SelectConnectedCopper(const TClearanceShape& Shape);
void SelectConnectedCopperAtPoint(TCoord X, TCoord Y, int Layer);
void SelectConnectedCopperFromPad(TPad* Pad);
// Around a batch of traces on a board that does not change in between and whose index only gains done
// marks (the batch rule check's net pass): what the traces gather about the board's drilled pads and
// planes is kept for the whole batch instead of for one trace.
void BeginTraceBatch();
void EndTraceBatch();
// Within a batch, a done mark taken off the index again near a pad: what the batch kept of the pad's
// neighbours is dropped, since it holds only while marks are added.
void ForgetKeptNeighboursOf(const TPad* Pad);
void SetNetAssignMode();
void ClearNetAssignMode();
// The trace keeps its levels on the heap, so no stack depth limits it; kept for the callers that ask.
bool HasFloodStack();

// The net of the innermost polygon containing the point on the internal plane that the pad plane
// code names (1, 2: layer 23; 4, 5: 24; 7, 8: 25; 10, 11: 26); nil when none. Leaves
// CurrentPlaneLayer set.
TNet* GetPlaneRegionNet(TCoord X, TCoord Y, int Code);
// The innermost of the plane layer's polygons that contain the point.
TPolygon* FindPlaneRegion(int PlaneLayer, TCoord X, TCoord Y);
// A via with a hole, or a pad with a hole not connected to the plane, lies exactly at the point.
bool IsPlanePointBlocked(TCoord X, TCoord Y, int PlaneLayer);

// Offers every selected, not yet expanded primitive to a new trace from its shape.
void ExpandSelectedCopper();
