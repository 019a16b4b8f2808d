// The connected-copper trace. Each level of the trace (one probe shape and the candidates it finds)
// is a frame on an explicit stack, resumed where it left off after the levels it started have
// ended, so candidates are visited in the order of a depth-first recursion without using the
// machine stack; through-hole pads add frames that walk a pad's layers and the pads of a plane.
#include "netlist/connected_copper.h"

#include "model/area_cursor.h"
#include "model/board.h"
#include "model/geometry.h"
#include "model/point_in_polygon.h"
#include "model/primitive_access.h"
#include "model/shape_tests.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/clearance_shapes.h"
#include "netlist/copper_hooks.h"
#include "netlist/status_walks.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>
#include <vector>

std::int32_t FloodDepth = 0;
std::int32_t FloodDepthLimit = 9'999;
bool FloodDepthLimitOn = false;
bool FloodOverflow = false;
bool FloodFoundAny = false;
bool AssignNetMode = false;
bool AnyNetMode = true;
bool DrawReached = true;
bool FloodUsesLists = false;
TTrack* FloodTrackList = nullptr;
TArc* FloodArcList = nullptr;
TVia* FloodViaList = nullptr;
bool PassThroughPads = false;
TClearanceShape PadStopShapes[PadStopShapeMax];
int PadStopShapeCount = 0;
TFloodAcceptHook AcceptHook = nullptr;
TSpatialNode* CurrentLeaf = nullptr;
TFloodHookState HookState;
std::int16_t CurrentPlaneLayer = 0;
TPolygon* StartRegion = nullptr;
TPolygon* PadRegion = nullptr;

int PrimitiveKindOfLeafKind(TSpatialKind Kind)
{
    switch (Kind) {
    case sx_Pad:
        return co_Pad;
    case sx_Via:
        return co_Via;
    case sx_Track:
        return co_Track;
    case sx_Fill:
        return co_Fill;
    case sx_Arc:
        return co_Arc;
    default:
        return co_String;
    }
}

namespace {

std::uint8_t PlaneCodeA = 0, PlaneCodeB = 0;

enum class TFrameKind : std::uint8_t { Level, Shapes, Plane };

// Phases of a level without the index, in the order the lists are searched.
enum TListPhase : int { lp_Tracks, lp_Components, lp_Pads, lp_Fills, lp_Vias, lp_Arcs, lp_Done };
// A component's own lists, in the order they are searched.
enum TOwnPhase : int { op_Pads, op_Fills, op_Tracks, op_Vias, op_Arcs, op_Done };

struct TFrame {
    TFrameKind Kind = TFrameKind::Level;
    // Level: the probe of the level above, and where the candidate search stands.
    TClearanceShape SavedProbe;
    bool Indexed = false;
    THitNode* Hits = nullptr;
    THitNode* InWork = nullptr;
    TFloodHookState SavedHookState;
    TAreaCursor Cursor;
    int Phase = lp_Tracks;
    bool PhaseStarted = false;
    TRecordLinks* Item = nullptr;
    TComponent* Owner = nullptr;
    int OwnPhase = op_Done;
    TRecordLinks* OwnItem = nullptr;
    // Shapes: floods started in turn; a plane pad is shown once its floods are done.
    std::vector<TClearanceShape> Shapes;
    std::size_t NextShape = 0;
    TPad* ShowAfter = nullptr;
    // Plane: the plane state of the frame below, and the pad walk.
    std::int16_t SavedPlaneLayer = 0;
    TPolygon* SavedStartRegion = nullptr;
    std::uint8_t SavedCodeA = 0, SavedCodeB = 0;
    const std::vector<TPad*>* PlanePads = nullptr;
    std::size_t NextPlanePad = 0;
    // Level: the neighbours a batch kept for a pad's shape, walked in place of a search; Shapes: the pad
    // whose shapes they are, and the key under which a search's answer may be kept.
    const std::vector<TSpatialNode*>* KeptHits = nullptr;
    std::size_t NextKeptHit = 0;
    bool KeptInWork = false;
    const TPad* ShapesPad = nullptr;
    std::uint64_t KeepKey = 0;
    bool MayKeep = false;
};

// References into a deque stay valid while frames are pushed on top.
std::deque<TFrame> Frames;
// Leaves made for the pads reached through a plane, handed to the accept hook.
std::deque<TSpatialNode> PlaneLeaves;
std::chrono::steady_clock::time_point LastPoll {};

// The drilled primitives by position, gathered once per trace for the blocked-point test, which every
// pad reached through a plane asks (the board does not move while a trace runs).
struct THoleSite {
    const TPrimitive* Prim;
    bool Via;
};
std::unordered_map<std::uint64_t, std::vector<THoleSite>> HoleSites;
bool HoleSitesBuilt = false;
int TraceNesting = 0;

std::uint64_t SiteKey(TCoord X, TCoord Y)
{
    return (std::uint64_t(std::uint32_t(X)) << 32) | std::uint32_t(Y);
}

void GatherHoleSites()
{
    HoleSites.clear();
    const auto Via = [](TVia* V) {
        if (V->HoleSize > 0)
            HoleSites[SiteKey(V->X, V->Y)].push_back({ V, true });
    };
    const auto Pad = [](TPad* P) {
        if (P->HoleSize > 0)
            HoleSites[SiteKey(P->X, P->Y)].push_back({ P, false });
    };
    ForEachVia(Via);
    ForEachPad(Pad);
    for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next)) {
        for (TVia* V = C->ViaList; V; V = static_cast<TVia*>(V->Next))
            Via(V);
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            Pad(P);
    }
    HoleSitesBuilt = true;
}

// The pads each plane region connects, in the order of the plane walk (component pads, then the free
// pads layer by layer): the drilled pads of the region's plane whose centre lies in the region, clear of
// any blocking hole, and whose own innermost region is it and not hatched. None of that changes while
// traces run, so each region's list is gathered once, and a walk only asks which pads are selected.
std::map<std::pair<int, const TPolygon*>, std::vector<TPad*>> RegionPads;
std::unordered_map<int, std::vector<TPad*>> PlanePadLists;
bool PlaneListsBuilt = false;
// The plane regions already walked in this trace. Every pad a walk can connect is selected by it, and
// none is deselected while the trace runs, so a second walk of the same region reaches nothing new.
std::vector<std::pair<int, const TPolygon*>> WalkedRegions;

// While a batch runs on an unchanging board with the index's done marks only ever added: what the
// search under a reached pad's shape found (but strings, which the trace passes over). A later search
// there finds the same leaves in the same order, less those marked done since; a leaf is marked done
// only once reached, and a reached leaf is passed over, so the kept list serves in its place. A mark
// taken off again is told through ForgetKeptNeighboursOf.
bool BatchOn = false;
std::unordered_map<std::uint64_t, std::vector<TSpatialNode*>> PadNeighbours;
// A pad's kept neighbours of all its shapes together, once every shape's search is kept.
std::unordered_map<const TPad*, std::vector<const TSpatialNode*>> AllPadNeighbours;

void ClearPlaneLists()
{
    RegionPads.clear();
    PlanePadLists.clear();
    PlaneListsBuilt = false;
}

const std::vector<TPad*>& PlanePadsOf(int PlaneLayer)
{
    if (!PlaneListsBuilt) {
        PlanePadLists.clear();
        const auto Gather = [](TPad* P) {
            if (P->HoleSize > 0 && P->PlaneConnection >= 1 && P->PlaneConnection <= 12)
                PlanePadLists[FirstPlaneLayer + (P->PlaneConnection - 1) / 3].push_back(P);
        };
        for (TComponent* C = GetBoardComponentList(); C; C = static_cast<TComponent*>(C->Next))
            for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
                Gather(P);
        for (int Layer = FirstLayer; Layer <= LastLayer; ++Layer)
            for (TPad* P = GetBoardPadList(Layer); P; P = static_cast<TPad*>(P->Next))
                Gather(P);
        PlaneListsBuilt = true;
    }
    return PlanePadLists[PlaneLayer];
}

bool IsRegionHatched(const TPolygon* Region)
{
    return Region && (Region->HatchHorizontal || Region->HatchVertical);
}

const std::vector<TPad*>& PadsOfRegion(int PlaneLayer, TPolygon* Region)
{
    const auto Key = std::make_pair(PlaneLayer, static_cast<const TPolygon*>(Region));
    const auto Found = RegionPads.find(Key);
    if (Found != RegionPads.end())
        return Found->second;
    std::vector<TPad*>& Pads = RegionPads[Key];
    if (IsRegionHatched(Region))
        return Pads;
    for (TPad* P : PlanePadsOf(PlaneLayer)) {
        if (Region && !IsPointInPolygon(P->X, P->Y, Region))
            continue;
        if (IsPlanePointBlocked(P->X, P->Y, PlaneLayer))
            continue;
        if (FindPlaneRegion(PlaneLayer, P->X, P->Y) == Region)
            Pads.push_back(P);
    }
    return Pads;
}

std::uint64_t PadShapeKey(const TPad* P, std::size_t Shape)
{
    return (std::uint64_t(reinterpret_cast<std::uintptr_t>(P)) << 5) | Shape;
}

// A kept neighbour that any probe of the trace passes over: reached, and not multi-layer copper that is
// reached layer by layer.
bool IsPassedOver(const TSpatialNode* Leaf)
{
    const TSpatialKind Kind = GetSpatialLeafKind(Leaf);
    return IsPrimitiveSelected(Leaf->Prim) && (Kind == sx_Pad || Kind == sx_Via || Leaf->Prim->Layer != MultiLayer);
}

// A pad whose every shape's search is kept and found nothing but copper already reached (the pad itself
// among them): a trace reaching it goes no further.
bool IsKeptIsolated(const TPad* P)
{
    if (!BatchOn || !SkipMarkedLeaves || !IsSpatialIndexBuilt())
        return false;
    auto All = AllPadNeighbours.find(P);
    if (All == AllPadNeighbours.end()) {
        std::vector<const TSpatialNode*> Leaves;
        const std::size_t Shapes = P->Layer == MultiLayer && !IsPadStackUniform(P) ? LastSignalLayer : 1;
        for (std::size_t K = 0; K < Shapes; ++K) {
            const auto Kept = PadNeighbours.find(PadShapeKey(P, K));
            if (Kept == PadNeighbours.end())
                return false;
            for (const TSpatialNode* Leaf : Kept->second)
                if (Leaf->Prim != P)
                    Leaves.push_back(Leaf);
        }
        std::sort(Leaves.begin(), Leaves.end());
        Leaves.erase(std::unique(Leaves.begin(), Leaves.end()), Leaves.end());
        All = AllPadNeighbours.emplace(P, std::move(Leaves)).first;
    }
    return std::all_of(All->second.begin(), All->second.end(), IsPassedOver);
}

// Esc is looked for a few times a second, not on every level; the clock itself is read only now and then.
constexpr int LevelsPerClockRead = 64;
int LevelsSinceClockRead = 0;

void PollAbortNow()
{
    if (++LevelsSinceClockRead < LevelsPerClockRead)
        return;
    LevelsSinceClockRead = 0;
    const auto Now = std::chrono::steady_clock::now();
    if (Now - LastPoll < std::chrono::milliseconds(100))
        return;
    LastPoll = Now;
    PollAbort();
}

bool IsCopperLayer(int Layer)
{
    return IsSignalLayer(Layer) || Layer == MultiLayer;
}

// Probes off the signal layers count as every layer, so a multi-layer primitive is reached once.
std::uint16_t LayerBits(int Layer)
{
    return IsSignalLayer(Layer) ? static_cast<std::uint16_t>(1u << (Layer - 1)) : 0xFFFF;
}

bool MaskHasLayer(std::uint16_t Mask, int Layer)
{
    const std::uint16_t Bits = LayerBits(Layer);
    return (Mask & Bits) == Bits;
}

bool AlreadyReached(const TPrimitive* P)
{
    return IsPrimitiveSelected(P) && (P->Layer != MultiLayer || MaskHasLayer(P->LayerMask, ProbeShape.Layer));
}

int PlaneOfCode(int Code)
{
    if (Code < 1 || Code > 12)
        return 0;
    return FirstPlaneLayer + (Code - 1) / 3;
}

int PlaneOfConnectedCode(int Code)
{
    return Code >= 1 && Code <= 12 && Code % 3 != 0 ? PlaneOfCode(Code) : 0;
}

void AcceptReached()
{
    if (IsSpatialIndexBuilt() && AcceptHook)
        AcceptHook(CurrentLeaf, HookState);
}

TUndoObjectKind UndoKindOfCopper(int Kind)
{
    switch (Kind) {
    case co_Pad:
        return uo_Pad;
    case co_Via:
        return uo_Via;
    case co_Fill:
        return uo_Fill;
    case co_Arc:
        return uo_Arc;
    default:
        return uo_Track;
    }
}

// In a recorded route run (a scoped one) the nets given are recorded, so that Undo gives the old ones back.
void TakeCurrentNet(int Kind, TPrimitive* P, TConnection** Route)
{
    if (!AssignNetMode)
        return;
    const TUndoObjectKind UndoKind = UndoKindOfCopper(Kind);
    if (Kind == co_Pad) {
        if (!P->Net) {
            if (RecordingSwitch)
                RecordNetChange(UndoKind, P, CurrentNet, P->Net);
            P->Net = CurrentNet;
        }
        return;
    }
    if (RecordingSwitch)
        RecordNetChange(UndoKind, P, CurrentNet, P->Net);
    P->Net = CurrentNet;
    if (Route && *Route && GetConnectionNet(*Route) != CurrentNet) {
        if (RecordingSwitch)
            RecordRouteConnectionChange(UndoKind, P, nullptr, *Route);
        *Route = nullptr;
    }
}

void Mark(int Kind, TPrimitive* P, TConnection** Route = nullptr)
{
    if (P->Layer == MultiLayer && (Kind == co_Track || Kind == co_Fill || Kind == co_Arc)) {
        if (!IsPrimitiveSelected(P)) {
            P->Index = 0;
            P->LayerMask = 0;
        }
        P->LayerMask = static_cast<std::uint16_t>(P->LayerMask | LayerBits(ProbeShape.Layer));
    }
    SelectPrimitive(P);
    if (!IsSpatialIndexBuilt() && DrawReached)
        ShowCopper(Kind, P);
    TakeCurrentNet(Kind, P, Route);
    if (IsSelectionRecording())
        RecordCopperSelection(Kind, P);
}

void Reach(int Kind, TPrimitive* P, TConnection** Route = nullptr)
{
    FloodFoundAny = true;
    AcceptReached();
    Mark(Kind, P, Route);
}

bool PushLevel(const TClearanceShape& Shape, const TPad* Pad = nullptr, std::size_t ShapeNumber = 0)
{
    if (AbortRequested)
        return false;
    PollAbortNow();
    if (AbortRequested)
        return false;
    if (FloodDepthLimitOn && FloodDepth > FloodDepthLimit) {
        FloodOverflow = true;
        return false;
    }
    ++FloodDepth;
    TFrame& F = Frames.emplace_back();
    F.Kind = TFrameKind::Level;
    F.SavedProbe = ProbeShape;
    ProbeShape = Shape;
    if (IsSpatialIndexBuilt()) {
        F.Indexed = true;
        const bool Keepable = BatchOn && Pad && SkipMarkedLeaves;
        if (Keepable) {
            F.KeepKey = PadShapeKey(Pad, ShapeNumber);
            const auto Kept = PadNeighbours.find(F.KeepKey);
            if (Kept != PadNeighbours.end()) {
                F.KeptHits = &Kept->second;
                return true;
            }
        }
        if (!FindShapeNeighbours(Shape, SkipMarkedLeaves, false, F.Hits)) {
            HandleOutOfMemory();
            FloodOverflow = true;
        } else if (Keepable) {
            // Strings are never marked done, and a trace passes over them.
            std::vector<TSpatialNode*> Leaves;
            for (const THitNode* H = F.Hits; H; H = H->Next)
                if (GetSpatialLeafKind(H->Leaf) != sx_String)
                    Leaves.push_back(H->Leaf);
            PadNeighbours.emplace(F.KeepKey, std::move(Leaves));
        }
        return true;
    }
    const bool AnyLayer = Shape.Layer == KeepOutLayer || Shape.Layer == MultiLayer;
    SetAreaCursorWindow(F.Cursor, Round(Shape.XMin), Round(Shape.YMin), Round(Shape.XMax), Round(Shape.YMax),
        AnyLayer ? FirstLayer : Shape.Layer, AnyLayer ? LastLayer : Shape.Layer);
    return true;
}

void PopFrame()
{
    TFrame& F = Frames.back();
    switch (F.Kind) {
    case TFrameKind::Level:
        if (F.InWork || F.KeptInWork)
            HookState = F.SavedHookState;
        if (F.InWork)
            ReleaseHitList(F.InWork);
        ReleaseHitList(F.Hits);
        --FloodDepth;
        ProbeShape = F.SavedProbe;
        break;
    case TFrameKind::Shapes:
        if (F.ShowAfter && !IsSpatialIndexBuilt())
            ShowCopper(co_Pad, F.ShowAfter);
        break;
    case TFrameKind::Plane:
        CurrentPlaneLayer = F.SavedPlaneLayer;
        StartRegion = F.SavedStartRegion;
        PlaneCodeA = F.SavedCodeA, PlaneCodeB = F.SavedCodeB;
        break;
    }
    Frames.pop_back();
}

void PushShapes(std::vector<TClearanceShape> Shapes, TPad* ShowAfter, const TPad* Of = nullptr)
{
    TFrame& F = Frames.emplace_back();
    F.Kind = TFrameKind::Shapes;
    F.Shapes = std::move(Shapes);
    F.ShowAfter = ShowAfter;
    F.ShapesPad = Of;
}

// The shapes a reached pad floods on: a uniform multi-layer pad once on layer 34, another
// multi-layer pad on each signal layer, any other pad on its own layer.
std::vector<TClearanceShape> BuildPadFloodShapes(const TPad* P)
{
    std::vector<TClearanceShape> Shapes;
    TClearanceShape S;
    if (P->Layer == MultiLayer && !IsPadStackUniform(P)) {
        for (int L = FirstLayer; L <= LastSignalLayer; ++L) {
            BuildPadShape(P, S, L);
            Shapes.push_back(S);
        }
    } else {
        BuildPadShape(P, S, P->Layer);
        Shapes.push_back(S);
    }
    return Shapes;
}

// A batch's traces reach the pads of a plane again for every net that meets it, and a pad's shapes cost
// their trigonometry each time: they are kept while the pad's net number and the clearance stay the same.
struct TKeptPadShapes {
    std::int16_t Group;
    TCoord Clearance;
    std::vector<TClearanceShape> Shapes;
};
std::unordered_map<const TPad*, TKeptPadShapes> PadShapes;

std::vector<TClearanceShape> PadFloodShapes(const TPad* P)
{
    if (!BatchOn)
        return BuildPadFloodShapes(P);
    const auto Found = PadShapes.find(P);
    if (Found != PadShapes.end() && Found->second.Group == P->Group
        && Found->second.Clearance == ClearanceTable.PadClearance)
        return Found->second.Shapes;
    TKeptPadShapes& Kept = PadShapes[P];
    Kept = { P->Group, ClearanceTable.PadClearance, BuildPadFloodShapes(P) };
    return Kept.Shapes;
}

std::vector<TClearanceShape> ViaFloodShapes(const TVia* V)
{
    TClearanceShape S;
    BuildViaShape(V, S);
    if (!IsViaBlind(V))
        return { S };
    TClearanceShape Start = S, End = S;
    Start.Layer = static_cast<std::uint8_t>(GetViaStartLayer(V));
    End.Layer = static_cast<std::uint8_t>(GetViaEndLayer(V));
    return { Start, End };
}

void PushPlane(TCoord X, TCoord Y, std::uint8_t CodeA, std::uint8_t CodeB)
{
    const int PlaneLayer = PlaneOfCode(CodeA);
    if (!PlaneLayer || IsPlanePointBlocked(X, Y, PlaneLayer))
        return;
    TPolygon* Region = FindPlaneRegion(PlaneLayer, X, Y);
    const std::pair<int, const TPolygon*> Key { PlaneLayer, Region };
    if (std::find(WalkedRegions.begin(), WalkedRegions.end(), Key) != WalkedRegions.end())
        return;
    WalkedRegions.push_back(Key);
    TFrame& F = Frames.emplace_back();
    F.Kind = TFrameKind::Plane;
    F.SavedPlaneLayer = CurrentPlaneLayer;
    F.SavedStartRegion = StartRegion;
    F.SavedCodeA = PlaneCodeA, F.SavedCodeB = PlaneCodeB;
    F.PlanePads = &PadsOfRegion(PlaneLayer, Region);
    CurrentPlaneLayer = static_cast<std::int16_t>(PlaneLayer);
    StartRegion = Region;
    PlaneCodeA = CodeA, PlaneCodeB = CodeB;
}

bool TouchesPadStop(const TClearanceShape& Shape)
{
    for (int I = 0; I < PadStopShapeCount; ++I)
        if (ShapesTouch(Shape, PadStopShapes[I]))
            return true;
    return false;
}

void FloodTrack(TTrack* T)
{
    if (!IsCopperLayer(T->Layer) || (!AnyNetMode && T->RouteConnection != CurrentConnection) || AlreadyReached(T))
        return;
    if (!TrackOverlapsShape(T, ProbeShape))
        return;
    TClearanceShape Own;
    BuildTrackShape(T, Own);
    if (!PassThroughPads && TouchesPadStop(Own))
        return;
    if (T->Layer == MultiLayer)
        Own.Layer = ProbeShape.Layer;
    Reach(co_Track, T, &T->RouteConnection);
    PushLevel(Own);
}

void FloodArc(TArc* A)
{
    if (!IsCopperLayer(A->Layer) || (!AnyNetMode && A->RouteConnection != CurrentConnection) || AlreadyReached(A))
        return;
    if (!ArcOverlapsShape(A, ProbeShape))
        return;
    TClearanceShape Own;
    BuildArcShape(A, Own);
    if (A->Layer == MultiLayer)
        Own.Layer = ProbeShape.Layer;
    Reach(co_Arc, A, &A->RouteConnection);
    PushLevel(Own);
}

void FloodFill(TFill* F)
{
    if (!IsCopperLayer(F->Layer) || (!AnyNetMode && F->Net != CurrentNet) || AlreadyReached(F))
        return;
    if (!FillOverlapsShape(F, ProbeShape))
        return;
    TClearanceShape Own;
    BuildFillShape(F, Own);
    if (F->Layer == MultiLayer)
        Own.Layer = ProbeShape.Layer;
    Reach(co_Fill, F);
    PushLevel(Own);
}

void FloodVia(TVia* V)
{
    if (IsPrimitiveSelected(V) || (!AnyNetMode && V->RouteConnection != CurrentConnection))
        return;
    if (!ViaOverlapsShape(V, ProbeShape))
        return;
    Reach(co_Via, V, &V->RouteConnection);
    if (IsViaBlind(V))
        PushShapes(ViaFloodShapes(V), nullptr);
    else
        PushLevel(ViaFloodShapes(V).front());
}

void FloodPad(TPad* P)
{
    if (IsPadVirtual(P) || IsPrimitiveSelected(P) || !PadOverlapsShape(P, ProbeShape))
        return;
    Reach(co_Pad, P);
    if (!PassThroughPads) {
        if (PadStopShapeCount < PadStopShapeMax)
            PadStopShapes[PadStopShapeCount++] = LastConflictShape;
        return;
    }
    // The pad's own layers are followed after its plane, so the plane frame goes on top.
    if (!IsKeptIsolated(P))
        PushShapes(PadFloodShapes(P), nullptr, P);
    if ((P->Layer == MultiLayer || P->Layer == KeepOutLayer) && P->HoleSize > 0) {
        const int Plane = PlaneOfConnectedCode(P->PlaneConnection);
        if (Plane) {
            const auto First = static_cast<std::uint8_t>(3 * (Plane - FirstPlaneLayer) + 1);
            PushPlane(P->X, P->Y, First, static_cast<std::uint8_t>(First + 1));
        }
    }
}

// False when the pad was passed over.
bool FloodFromPlanePad(TPad* P)
{
    if (IsPadVirtual(P) || IsPrimitiveSelected(P) || (P->Layer != MultiLayer && P->Layer != KeepOutLayer)
        || (P->PlaneConnection != PlaneCodeA && P->PlaneConnection != PlaneCodeB))
        return false;
    FloodFoundAny = true;
    TSpatialNode& Leaf = PlaneLeaves.emplace_back();
    Leaf.Flags = static_cast<std::uint16_t>(sx_Pad | sf_Leaf);
    Leaf.Prim = P;
    Leaf.XMin = Leaf.XMax = P->X;
    Leaf.YMin = Leaf.YMax = P->Y;
    CurrentLeaf = &Leaf;
    AcceptReached();
    SelectPrimitive(P);
    TakeCurrentNet(co_Pad, P, nullptr);
    if (IsSelectionRecording())
        RecordCopperSelection(co_Pad, P);
    if (IsKeptIsolated(P)) {
        if (!IsSpatialIndexBuilt())
            ShowCopper(co_Pad, P);
    } else
        PushShapes(PadFloodShapes(P), P, P);
    return true;
}

void FloodComponentItem(int Phase, TRecordLinks* Item)
{
    switch (Phase) {
    case op_Pads:
        FloodPad(static_cast<TPad*>(Item));
        break;
    case op_Fills:
        FloodFill(static_cast<TFill*>(Item));
        break;
    case op_Tracks:
        FloodTrack(static_cast<TTrack*>(Item));
        break;
    case op_Vias:
        FloodVia(static_cast<TVia*>(Item));
        break;
    default:
        FloodArc(static_cast<TArc*>(Item));
        break;
    }
}

TRecordLinks* OwnListHead(const TComponent* C, int Phase)
{
    switch (Phase) {
    case op_Pads:
        return C->PadList;
    case op_Fills:
        return C->FillList;
    case op_Tracks:
        return C->TrackList;
    case op_Vias:
        return C->ViaList;
    default:
        return C->ArcList;
    }
}

// The next record of the level's current list phase, or nil when the phase is over.
TRecordLinks* NextInPhase(TFrame& F)
{
    const bool First = !F.PhaseStarted;
    F.PhaseStarted = true;
    TAreaCursor& C = F.Cursor;
    switch (F.Phase) {
    case lp_Tracks:
        if (FloodUsesLists)
            return F.Item = First ? FloodTrackList : (F.Item ? F.Item->Next : nullptr);
        First ? FirstTrackInArea(C) : NextTrackInArea(C);
        return C.Track;
    case lp_Components:
        First ? ResetAreaCursorComponents(C) : AdvanceAreaCursorComponent(C);
        return C.Component;
    case lp_Pads:
        First ? FirstPadInArea(C) : NextPadInArea(C);
        return C.Pad;
    case lp_Fills:
        First ? FirstFillInArea(C) : NextFillInArea(C);
        return C.Fill;
    case lp_Vias:
        if (FloodUsesLists)
            return F.Item = First ? FloodViaList : (F.Item ? F.Item->Next : nullptr);
        First ? FirstViaInArea(C) : NextViaInArea(C);
        return C.Via;
    default:
        if (FloodUsesLists)
            return F.Item = First ? FloodArcList : (F.Item ? F.Item->Next : nullptr);
        First ? FirstArcInArea(C) : NextArcInArea(C);
        return C.Arc;
    }
}

// The boxes covering each component's copper, gathered once per trace.
std::unordered_map<const TComponent*, TRealBox> ComponentBoxes;

bool ComponentBoxMeetsProbe(const TComponent* K)
{
    auto Found = ComponentBoxes.find(K);
    if (Found == ComponentBoxes.end()) {
        TCoord X1, Y1, X2, Y2;
        GetComponentCopperBox(K, X1, Y1, X2, Y2);
        Found = ComponentBoxes.emplace(K, TRealBox { double(X1), double(Y1), double(X2), double(Y2) }).first;
    }
    const TRealBox& B = Found->second;
    return BoxesOverlap(
        B.XMin, B.YMin, B.XMax, B.YMax, ProbeShape.XMin, ProbeShape.YMin, ProbeShape.XMax, ProbeShape.YMax);
}

// One candidate of a level without the index; false when the level has no more.
bool StepListLevel(TFrame& F)
{
    for (;;) {
        if (AbortRequested)
            return false;
        if (F.OwnPhase != op_Done) {
            F.OwnItem = F.OwnItem ? F.OwnItem->Next : OwnListHead(F.Owner, F.OwnPhase);
            if (!F.OwnItem) {
                ++F.OwnPhase;
                continue;
            }
            FloodComponentItem(F.OwnPhase, F.OwnItem);
            return true;
        }
        if (F.Phase == lp_Done)
            return false;
        TRecordLinks* R = NextInPhase(F);
        if (!R) {
            ++F.Phase;
            F.PhaseStarted = false;
            continue;
        }
        switch (F.Phase) {
        case lp_Tracks:
            FloodTrack(static_cast<TTrack*>(R));
            return true;
        case lp_Components: {
            auto* K = static_cast<TComponent*>(R);
            if (ComponentBoxMeetsProbe(K)) {
                F.Owner = K;
                F.OwnPhase = op_Pads;
                F.OwnItem = nullptr;
            }
            continue;
        }
        case lp_Pads:
            FloodPad(static_cast<TPad*>(R));
            return true;
        case lp_Fills:
            FloodFill(static_cast<TFill*>(R));
            return true;
        case lp_Vias:
            FloodVia(static_cast<TVia*>(R));
            return true;
        default:
            FloodArc(static_cast<TArc*>(R));
            return true;
        }
    }
}

bool StepIndexedLevel(TFrame& F)
{
    if (F.InWork || F.KeptInWork)
        HookState = F.SavedHookState;
    if (F.InWork)
        ReleaseHitList(F.InWork);
    F.KeptInWork = false;
    TSpatialNode* Leaf = nullptr;
    if (F.KeptHits) {
        if (AbortRequested || F.NextKeptHit >= F.KeptHits->size())
            return false;
        Leaf = (*F.KeptHits)[F.NextKeptHit++];
        F.KeptInWork = true;
    } else {
        if (AbortRequested || !F.Hits)
            return false;
        THitNode* Hit = F.Hits;
        F.Hits = Hit->Next;
        Hit->Next = nullptr;
        F.InWork = Hit;
        Leaf = Hit->Leaf;
    }
    F.SavedHookState = HookState;
    CurrentLeaf = Leaf;
    TPrimitive* P = Leaf->Prim;
    switch (GetSpatialLeafKind(Leaf)) {
    case sx_Track:
        FloodTrack(static_cast<TTrack*>(P));
        break;
    case sx_Pad:
        FloodPad(static_cast<TPad*>(P));
        break;
    case sx_Via:
        FloodVia(static_cast<TVia*>(P));
        break;
    case sx_Arc:
        FloodArc(static_cast<TArc*>(P));
        break;
    case sx_Fill:
        FloodFill(static_cast<TFill*>(P));
        break;
    default:
        break;
    }
    return true;
}

bool StepPlane(TFrame& F)
{
    if (AbortRequested || !F.PlanePads || F.NextPlanePad >= F.PlanePads->size())
        return false;
    TPad* P = (*F.PlanePads)[F.NextPlanePad++];
    // The rest of the connection test holds for every pad of the region's list.
    if (IsPrimitiveSelected(P))
        return true;
    PadRegion = StartRegion;
    if (!FloodFromPlanePad(P) && !IsSpatialIndexBuilt())
        ShowCopper(co_Pad, P);
    return true;
}

bool StepShapes(TFrame& F)
{
    if (F.NextShape >= F.Shapes.size())
        return false;
    const std::size_t Number = F.NextShape++;
    const TClearanceShape Shape = F.Shapes[Number];
    PushLevel(Shape, F.ShapesPad, Number);
    return true;
}

// Runs the frames above Base until they have all ended.
void RunFrames(std::size_t Base)
{
    while (Frames.size() > Base) {
        TFrame& F = Frames.back();
        bool More = false;
        switch (F.Kind) {
        case TFrameKind::Level:
            More = F.Indexed ? StepIndexedLevel(F) : StepListLevel(F);
            break;
        case TFrameKind::Shapes:
            More = StepShapes(F);
            break;
        case TFrameKind::Plane:
            More = StepPlane(F);
            break;
        }
        // A step that started new frames left F below them; it resumes once they are done.
        if (!More)
            PopFrame();
    }
}

void FloodFromShapes(std::vector<TClearanceShape> Shapes)
{
    const std::size_t Base = Frames.size();
    PushShapes(std::move(Shapes), nullptr);
    RunFrames(Base);
}

// The expansion step of one selected, not yet expanded primitive.
void ExpandFrom(int Kind, TPrimitive* P)
{
    if (!IsPrimitiveSelected(P) || TestStatusBits(P, ps_ClearanceChecked) || AbortRequested)
        return;
    if ((Kind == co_Track || Kind == co_Fill || Kind == co_Arc) && !IsSignalLayer(P->Layer))
        return;
    FloodOverflow = false;
    TClearanceShape S;
    switch (Kind) {
    case co_Pad:
        FloodFromShapes(PadFloodShapes(static_cast<TPad*>(P)));
        break;
    case co_Track:
        BuildTrackShape(static_cast<TTrack*>(P), S);
        FloodFromShapes({ S });
        break;
    case co_Fill:
        BuildFillShape(static_cast<TFill*>(P), S);
        FloodFromShapes({ S });
        break;
    case co_Arc:
        BuildArcShape(static_cast<TArc*>(P), S);
        FloodFromShapes({ S });
        break;
    default:
        FloodFromShapes(ViaFloodShapes(static_cast<TVia*>(P)));
        break;
    }
    SetStatusBits(P, ps_ClearanceChecked);
}

int KindOfLeaf(const TSpatialNode* Leaf)
{
    return PrimitiveKindOfLeafKind(GetSpatialLeafKind(Leaf));
}

} // namespace

void InitConnectedCopper()
{
    Frames.clear();
    PlaneLeaves.clear();
    FloodDepth = 0;
    FloodDepthLimit = 9'999;
    FloodDepthLimitOn = false;
    FloodOverflow = false;
    FloodFoundAny = false;
    AssignNetMode = false;
    AnyNetMode = true;
    DrawReached = true;
    FloodUsesLists = false;
    FloodTrackList = nullptr;
    FloodArcList = nullptr;
    FloodViaList = nullptr;
    PassThroughPads = false;
    PadStopShapeCount = 0;
    AcceptHook = nullptr;
    CurrentLeaf = nullptr;
    HookState = {};
    CurrentPlaneLayer = 0;
    StartRegion = PadRegion = nullptr;
    PlaneCodeA = PlaneCodeB = 0;
}

void SelectConnectedCopper(const TClearanceShape& Shape)
{
    if (!IsSpatialIndexBuilt())
        ZeroClearanceRules();
    PadStopShapeCount = 0;
    FloodDepth = 0;
    FloodOverflow = false;
    PlaneLeaves.clear();
    LastPoll = std::chrono::steady_clock::now();
    if (!TraceNesting++) {
        HoleSitesBuilt = false;
        ClearPlaneLists();
    }
    WalkedRegions.clear();
    const std::size_t Base = Frames.size();
    PushLevel(Shape);
    RunFrames(Base);
    if (FloodOverflow && !FloodDepthLimitOn) {
        ClearExpandedMarks();
        do {
            FloodFoundAny = false;
            ExpandSelectedCopper();
        } while (FloodFoundAny && !AbortRequested);
    }
    if (!--TraceNesting) {
        ComponentBoxes.clear();
        HoleSites.clear();
        HoleSitesBuilt = false;
        ClearPlaneLists();
    }
}

void SelectConnectedCopperAtPoint(TCoord X, TCoord Y, int Layer)
{
    TClearanceShape S;
    S.Kind = sk_Rectangle;
    S.Layer = static_cast<std::uint8_t>(Layer);
    S.X1 = S.XMin = double(X) - 4;
    S.Y1 = S.YMin = double(Y) - 4;
    S.X2 = S.XMax = double(X) + 4;
    S.Y2 = S.YMax = double(Y) + 4;
    SelectConnectedCopper(S);
}

void SelectConnectedCopperFromPad(TPad* Pad)
{
    if (!Pad)
        return;
    // The trace zeroes the clearances itself, but only after the start shape is built: a table left
    // loaded by an earlier check would grow the start pad and join copper that only comes near it.
    if (!IsSpatialIndexBuilt())
        ZeroClearanceRules();
    TClearanceShape S;
    BuildPadShape(Pad, S, Pad->Layer);
    SelectConnectedCopper(S);
}

void BeginTraceBatch()
{
    if (!TraceNesting++) {
        HoleSitesBuilt = false;
        ClearPlaneLists();
    }
    BatchOn = true;
    PadNeighbours.clear();
    AllPadNeighbours.clear();
    PadShapes.clear();
}

void EndTraceBatch()
{
    BatchOn = false;
    PadNeighbours.clear();
    AllPadNeighbours.clear();
    PadShapes.clear();
    if (!--TraceNesting) {
        ComponentBoxes.clear();
        HoleSites.clear();
        HoleSitesBuilt = false;
        ClearPlaneLists();
    }
}

void ForgetKeptNeighboursOf(const TPad* Pad)
{
    AllPadNeighbours.erase(Pad);
    for (std::size_t K = 0; K < LastSignalLayer; ++K)
        PadNeighbours.erase(PadShapeKey(Pad, K));
}

void SetNetAssignMode()
{
    AssignNetMode = true;
}

void ClearNetAssignMode()
{
    AssignNetMode = false;
}

bool HasFloodStack()
{
    return true;
}

TPolygon* FindPlaneRegion(int PlaneLayer, TCoord X, TCoord Y)
{
    if (!CurrentBoard || !IsBoardLayer(PlaneLayer))
        return nullptr;
    TPolygon* Choice = nullptr;
    for (TPolygon* P = GetBoardPolygonList(PlaneLayer); P; P = static_cast<TPolygon*>(P->Next)) {
        if (!IsPointInPolygon(X, Y, P))
            continue;
        if (!Choice || (P->VertexCount >= 1 && IsPointInPolygon(P->Vertices[1].X, P->Vertices[1].Y, Choice)))
            Choice = P;
    }
    return Choice;
}

TNet* GetPlaneRegionNet(TCoord X, TCoord Y, int Code)
{
    const int Plane = PlaneOfConnectedCode(Code);
    if (!Plane)
        return nullptr;
    CurrentPlaneLayer = static_cast<std::int16_t>(Plane);
    TPolygon* Region = FindPlaneRegion(Plane, X, Y);
    return Region ? Region->Net : nullptr;
}

bool IsPlanePointBlocked(TCoord X, TCoord Y, int PlaneLayer)
{
    if (!CurrentBoard)
        return false;
    if (!TraceNesting || !HoleSitesBuilt)
        GatherHoleSites();
    const auto Site = HoleSites.find(SiteKey(X, Y));
    bool Blocked = false;
    if (Site != HoleSites.end())
        for (const THoleSite& H : Site->second) {
            if (H.Via) {
                Blocked = true;
            } else {
                const auto* Pad = static_cast<const TPad*>(H.Prim);
                const TComponent* C = Pad->Component;
                // A component's pads count only while the component's box holds the point.
                const bool Counted = !C
                    || (X >= std::min(C->X1, C->X2) && X <= std::max(C->X1, C->X2) && Y >= std::min(C->Y1, C->Y2)
                        && Y <= std::max(C->Y1, C->Y2));
                Blocked = Counted && PlaneOfConnectedCode(Pad->PlaneConnection) != PlaneLayer;
            }
            if (Blocked)
                break;
        }
    if (!TraceNesting)
        HoleSitesBuilt = false;
    return Blocked;
}

void ExpandSelectedCopper()
{
    if (!CurrentBoard)
        return;
    if (IsSpatialIndexBuilt()) {
        std::vector<TSpatialNode*> Leaves;
        ForEachSpatialLeaf([&](TSpatialNode* Leaf) { Leaves.push_back(Leaf); });
        for (TSpatialNode* Leaf : Leaves)
            if (KindOfLeaf(Leaf) != co_String)
                ExpandFrom(KindOfLeaf(Leaf), Leaf->Prim);
        return;
    }
    for (TComponent* C = GetBoardComponentList(); C && !AbortRequested; C = static_cast<TComponent*>(C->Next)) {
        for (TArc* A = C->ArcList; A; A = static_cast<TArc*>(A->Next))
            ExpandFrom(co_Arc, A);
        for (TFill* F = C->FillList; F; F = static_cast<TFill*>(F->Next))
            ExpandFrom(co_Fill, F);
        for (TPad* P = C->PadList; P; P = static_cast<TPad*>(P->Next))
            ExpandFrom(co_Pad, P);
        for (TTrack* T = C->TrackList; T; T = static_cast<TTrack*>(T->Next))
            ExpandFrom(co_Track, T);
        for (TVia* V = C->ViaList; V; V = static_cast<TVia*>(V->Next))
            ExpandFrom(co_Via, V);
    }
    ForEachPad([](TPad* P) { ExpandFrom(co_Pad, P); });
    ForEachTrack([](TTrack* T) { ExpandFrom(co_Track, T); });
    ForEachFill([](TFill* F) { ExpandFrom(co_Fill, F); });
    ForEachArc([](TArc* A) { ExpandFrom(co_Arc, A); });
    ForEachVia([](TVia* V) { ExpandFrom(co_Via, V); });
}
