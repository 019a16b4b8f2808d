// The clearance kernel: the context, the own-copper rule, the candidate tests and the search through
// the spatial index or the board's lists.
#include "netlist/clearance_kernel.h"

#include "model/area_cursor.h"
#include "model/geometry.h"
#include "model/model_hooks.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/shape_tests.h"
#include "model/status_word.h"
#include "netlist/clearance_shapes.h"
#include "netlist/connected_copper.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>

// Decides whether a probe shape comes too near to other primitives on the board, and reports which
// one it meets. Callers first set the current net and the switches below, which settle what counts
// as own copper. CheckShapeClearance then loads the rules, copies the shape into ProbeShape and
// searches through the spatial index if it is built, or else through the board's lists, stopping
// at the first conflict. ForEachShapeOffender takes the same path but visits each offender. Both
// run the same candidate tests, which read ProbeShape and leave their find in the Conflict
// variables and LastConflictShape.
TNet* CurrentNet = nullptr;
TConnection* CurrentConnection = nullptr;
TPolygon* CurrentPolygon = nullptr;
TCoord RouteTrackWidth = 0, RouteViaSize = 0;
// With no current net, nothing then counts as own copper, not even primitives that have no net
// themselves.
bool NoNetConflictsAll = false;
// Ownership goes by a primitive's Group against CheckedSubNet instead of by its net.
bool CompareBySubNet = false;
std::int16_t CheckedSubNet = 0;
bool IgnoreKeepOut = false;
// Pads on a single layer then conflict on overlap even when they are own copper, selected or on an
// ignored keep-out layer.
bool SmdPadsAlwaysConflict = false;
// Handed to the index search only; the search through the lists does not look at it.
bool SkipMarkedLeaves = false;
// One extra shape to keep clear of that is not a board primitive. CheckShapeClearance tests it
// before the board, and a zero Kind means there is none.
TClearanceShape ClearanceObstacle;
// The candidate tests take nothing but a primitive, so the probe reaches them through this copy.
// It has to be set before any of them runs.
TClearanceShape ProbeShape;

// Tells which pointer below belongs to the latest find. A test sets only its own pointer, so the
// others may still hold earlier finds, and a check that meets nothing clears none of them.
TConflictKind ConflictKind = ck_None;
TPad* ConflictPad = nullptr;
TTrack* ConflictTrack = nullptr;
TVia* ConflictVia = nullptr;
TFill* ConflictFill = nullptr;
TStringPrim* ConflictString = nullptr;
TArc* ConflictArc = nullptr;

namespace {

// The hits of the last index search, kept between calls so that a later check can reuse them.
THitNode* Candidates = nullptr;

bool OnCopperOrKeepOut(int Layer)
{
    return IsSignalLayer(Layer) || Layer == KeepOutLayer || Layer == MultiLayer;
}

bool KeepOutIgnored(const TPrimitive* P)
{
    return IgnoreKeepOut && P->Layer == KeepOutLayer;
}

bool PadConflicts(TPad* P)
{
    // Virtual pads are passed over before either rule below, so even SmdPadsAlwaysConflict does
    // not bring them in.
    if (IsPadVirtual(P))
        return false;
    // The first rule is the usual one; the second drops the own-copper, selection and keep-out
    // exemptions for pads that are not on MultiLayer. Both still require an overlap with the
    // probe.
    const bool Offends
        = (!IsOwnCopper(P) && !IsPrimitiveSelected(P) && !KeepOutIgnored(P) && PadOverlapsShape(P, ProbeShape))
        || (SmdPadsAlwaysConflict && P->Layer != MultiLayer && PadOverlapsShape(P, ProbeShape));
    if (!Offends)
        return false;
    ConflictPad = P;
    BuildPadShape(P, LastConflictShape, P->Layer);
    ConflictKind = ck_Pad;
    return true;
}

// Common conditions of tracks, arcs and fills.
bool MayOffend(const TPrimitive* P)
{
    return !IsOwnCopper(P) && OnCopperOrKeepOut(P->Layer) && !IsPrimitiveSelected(P) && !KeepOutIgnored(P);
}

bool TrackConflicts(TTrack* P)
{
    if (!MayOffend(P) || !TrackOverlapsShape(P, ProbeShape))
        return false;
    ConflictTrack = P;
    BuildTrackShape(P, LastConflictShape);
    ConflictKind = ck_Track;
    return true;
}

bool ArcConflicts(TArc* P)
{
    if (!MayOffend(P) || !ArcOverlapsShape(P, ProbeShape))
        return false;
    ConflictArc = P;
    BuildArcShape(P, LastConflictShape);
    ConflictKind = ck_Arc;
    return true;
}

bool FillConflicts(TFill* P)
{
    if (!MayOffend(P) || !FillOverlapsShape(P, ProbeShape))
        return false;
    ConflictFill = P;
    BuildFillClearedShape(P, LastConflictShape);
    ConflictKind = ck_Fill;
    return true;
}

bool ViaConflicts(TVia* P)
{
    if (IsOwnCopper(P) || IsPrimitiveSelected(P) || !ViaOverlapsShape(P, ProbeShape))
        return false;
    const int L = ProbeShape.Layer;
    // Overlap alone is not enough, as the via must also reach the probe's layer. A via from layer
    // 1 to 4 does not conflict with a probe on layer 6, whereas keep-out and multi-layer probes
    // skip this test.
    if (L != KeepOutLayer && L != MultiLayer && (L < GetViaStartLayer(P) || L > GetViaEndLayer(P)))
        return false;
    ConflictVia = P;
    BuildViaShape(P, LastConflictShape);
    ConflictKind = ck_Via;
    return true;
}

bool StringConflicts(TStringPrim* P)
{
    // Ownership is not asked here, so a string conflicts whatever the current net is.
    if (IsPrimitiveSelected(P) || KeepOutIgnored(P) || !OnCopperOrKeepOut(P->Layer)
        || !StringOverlapsShape(P, ProbeShape))
        return false;
    ConflictString = P;
    BuildStringShape(P, LastConflictShape);
    ConflictKind = ck_String;
    return true;
}

template <class T, class Test>
bool AnyInList(T* Head, Test Conflicts)
{
    // Stops at the first hit, so the Conflict variables describe exactly that primitive.
    for (T* P = Head; P; P = static_cast<T*>(P->Next))
        if (Conflicts(P))
            return true;
    return false;
}

// Own copper grown by its clearance reaches past the component's box; the largest class clearance
// covers it.
bool ComponentBoxNearProbe(TComponent* C)
{
    TCoord X1, Y1, X2, Y2;
    GetComponentCopperBox(C, X1, Y1, X2, Y2);
    // The margin is a double, so growing the box cannot overflow a 32-bit coordinate. With a
    // largest clearance of 100, a box from 1000 to 5000 is tested as 900 to 5100.
    const double M = std::max({ double(ClearanceTable.ComponentClearance), double(ClearanceTable.PadClearance),
        double(ClearanceTable.TrackClearance), double(ClearanceTable.FillClearance),
        double(ClearanceTable.ViaClearance), double(ClearanceTable.TextClearance) });
    return BoxesOverlap(
        X1 - M, Y1 - M, X2 + M, Y2 + M, ProbeShape.XMin, ProbeShape.YMin, ProbeShape.XMax, ProbeShape.YMax);
}

bool ComponentConflicts(TComponent* C)
{
    if (!ComponentBoxNearProbe(C))
        return false;
    // Pads are left out for a keep-out probe, as in the index and list searches.
    return (ProbeShape.Layer != KeepOutLayer && AnyInList(C->PadList, PadConflicts))
        || AnyInList(C->FillList, FillConflicts) || AnyInList(C->TrackList, TrackConflicts)
        || AnyInList(C->ViaList, ViaConflicts) || AnyInList(C->StringList, StringConflicts);
}

bool LeafConflicts(TSpatialNode* Leaf)
{
    switch (GetSpatialLeafKind(Leaf)) {
    case sx_Track:
        return TrackConflicts(static_cast<TTrack*>(Leaf->Prim));
    case sx_Via:
        return ViaConflicts(static_cast<TVia*>(Leaf->Prim));
    case sx_Arc:
        return ArcConflicts(static_cast<TArc*>(Leaf->Prim));
    case sx_Fill:
        return FillConflicts(static_cast<TFill*>(Leaf->Prim));
    case sx_String:
        return StringConflicts(static_cast<TStringPrim*>(Leaf->Prim));
    // Pad leaves end here on purpose: the callers test them in a separate pass, which a keep-out
    // probe skips.
    default:
        return false;
    }
}

bool CheckThroughIndex(const TClearanceShape& Shape, bool ReuseCandidates)
{
    // An aborted run answers false, as does a search that runs out of memory, so false can also
    // mean that nothing was tested.
    if (AbortRequested)
        return false;
    // On reuse no new search is made, so the kept candidates must come from a probe whose
    // neighbourhood covers this shape too.
    if (!ReuseCandidates) {
        ReleaseHitList(Candidates);
        if (!FindShapeNeighbours(Shape, SkipMarkedLeaves, true, Candidates)) {
            HandleOutOfMemory();
            ReleaseHitList(Candidates);
            return false;
        }
    }
    // Pads get a pass of their own before the rest, so when several kinds conflict the pad is the
    // one reported.
    if (Shape.Layer != KeepOutLayer)
        for (THitNode* H = Candidates; H; H = H->Next)
            if (GetSpatialLeafKind(H->Leaf) == sx_Pad && PadConflicts(static_cast<TPad*>(H->Leaf->Prim)))
                return true;
    for (THitNode* H = Candidates; H; H = H->Next)
        if (LeafConflicts(H->Leaf))
            return true;
    return false;
}

bool CheckThroughLists(const TClearanceShape& Shape)
{
    TAreaCursor Cursor;
    // Keep-out and multi-layer probes concern every signal layer, so the window spans FirstLayer
    // to LastSignalLayer; another probe searches its own layer alone.
    const bool AnyLayer = Shape.Layer == KeepOutLayer || Shape.Layer == MultiLayer;
    SetAreaCursorWindow(Cursor, Round(Shape.XMin), Round(Shape.YMin), Round(Shape.XMax), Round(Shape.YMax),
        AnyLayer ? FirstLayer : Shape.Layer, AnyLayer ? LastSignalLayer : Shape.Layer);
    if (Shape.Layer != KeepOutLayer) {
        // The conflict test serves as the search's filter, so a non-null Cursor.Pad is a pad that
        // conflicts. The searches below work the same way.
        FindPadInArea(Cursor, [](TRecordLinks* R) { return PadConflicts(static_cast<TPad*>(R)); });
        if (Cursor.Pad)
            return true;
    }
    // A component is accepted when one of its own primitives conflicts; that inner test has by
    // then recorded the primitive.
    FindFirstComponentInArea(Cursor, [](TRecordLinks* R) { return ComponentConflicts(static_cast<TComponent*>(R)); });
    if (Cursor.Component)
        return true;
    FindViaInArea(Cursor, [](TRecordLinks* R) { return ViaConflicts(static_cast<TVia*>(R)); });
    if (Cursor.Via)
        return true;
    FindTrackInArea(Cursor, [](TRecordLinks* R) { return TrackConflicts(static_cast<TTrack*>(R)); });
    if (Cursor.Track)
        return true;
    FindFillInArea(Cursor, [](TRecordLinks* R) { return FillConflicts(static_cast<TFill*>(R)); });
    if (Cursor.Fill)
        return true;
    FindArcInArea(Cursor, [](TRecordLinks* R) { return ArcConflicts(static_cast<TArc*>(R)); });
    if (Cursor.Arc)
        return true;
    FindStringInArea(Cursor, [](TRecordLinks* R) { return StringConflicts(static_cast<TStringPrim*>(R)); });
    return Cursor.Str != nullptr;
}

// Every component's own pads, fills, tracks, vias, strings and arcs that offend, when its box comes near:
// the area walk passes over a component's multi-layer and keep-out primitives on a one-layer probe.
void ComponentOffenders(TComponent* C, TFunctionRef<void()> Visit)
{
    if (!ComponentBoxNearProbe(C))
        return;
    // Unlike AnyInList this goes on after a hit. Visit runs straight after the test that
    // succeeded, while the Conflict variables still describe that primitive.
    const auto Each = [&](auto* Head, auto Conflicts) {
        for (auto* P = Head; P; P = static_cast<decltype(P)>(P->Next))
            if (Conflicts(P))
                Visit();
    };
    if (ProbeShape.Layer != KeepOutLayer)
        Each(C->PadList, PadConflicts);
    Each(C->FillList, FillConflicts);
    Each(C->TrackList, TrackConflicts);
    Each(C->ViaList, ViaConflicts);
    Each(C->StringList, StringConflicts);
    Each(C->ArcList, ArcConflicts);
}

void OffendersThroughIndex(const TClearanceShape& Shape, TFunctionRef<void()> Visit)
{
    if (AbortRequested)
        return;
    // A list of its own, so that the candidates kept for reuse by CheckShapeClearance stay as they
    // were.
    THitNode* Hits = nullptr;
    if (!FindShapeNeighbours(Shape, SkipMarkedLeaves, true, Hits)) {
        HandleOutOfMemory();
        ReleaseHitList(Hits);
        return;
    }
    if (Shape.Layer != KeepOutLayer)
        for (THitNode* H = Hits; H; H = H->Next)
            if (GetSpatialLeafKind(H->Leaf) == sx_Pad && PadConflicts(static_cast<TPad*>(H->Leaf->Prim)))
                Visit();
    for (THitNode* H = Hits; H; H = H->Next)
        if (LeafConflicts(H->Leaf))
            Visit();
    ReleaseHitList(Hits);
}

void OffendersThroughLists(const TClearanceShape& Shape, TFunctionRef<void()> Visit)
{
    // As the index holds no tree for it, a keep-out probe meets nothing; its pairs are found from the
    // copper's side, which does search the keep-out primitives.
    if (Shape.Layer == KeepOutLayer)
        return;
    TAreaCursor Cursor;
    const bool AnyLayer = Shape.Layer == KeepOutLayer || Shape.Layer == MultiLayer;
    SetAreaCursorWindow(Cursor, Round(Shape.XMin), Round(Shape.YMin), Round(Shape.XMax), Round(Shape.YMax),
        AnyLayer ? FirstLayer : Shape.Layer, AnyLayer ? LastSignalLayer : Shape.Layer);
    // Each search runs to its end: an offender is visited and the search goes on.
    const auto Through = [&](auto Conflicts) {
        return [&, Conflicts](TRecordLinks* R) {
            if (Conflicts(R))
                Visit();
            return false;
        };
    };
    FindPadInArea(Cursor, Through([](TRecordLinks* R) { return PadConflicts(static_cast<TPad*>(R)); }));
    // One component can hold several offenders, so the visits happen inside ComponentOffenders and
    // not once per component.
    FindFirstComponentInArea(Cursor, [&](TRecordLinks* R) {
        ComponentOffenders(static_cast<TComponent*>(R), Visit);
        return false;
    });
    FindViaInArea(Cursor, Through([](TRecordLinks* R) { return ViaConflicts(static_cast<TVia*>(R)); }));
    FindTrackInArea(Cursor, Through([](TRecordLinks* R) { return TrackConflicts(static_cast<TTrack*>(R)); }));
    FindFillInArea(Cursor, Through([](TRecordLinks* R) { return FillConflicts(static_cast<TFill*>(R)); }));
    FindArcInArea(Cursor, Through([](TRecordLinks* R) { return ArcConflicts(static_cast<TArc*>(R)); }));
    FindStringInArea(Cursor, Through([](TRecordLinks* R) { return StringConflicts(static_cast<TStringPrim*>(R)); }));
}

} // namespace

void InitClearanceKernel()
{
    CurrentNet = nullptr;
    CurrentConnection = nullptr;
    CurrentPolygon = nullptr;
    RouteTrackWidth = RouteViaSize = 0;
    NoNetConflictsAll = CompareBySubNet = IgnoreKeepOut = SmdPadsAlwaysConflict = SkipMarkedLeaves = false;
    CheckedSubNet = 0;
    ZeroClearanceRules();
    ResetClearanceObstacle();
    // Frees the hits of an earlier session before the kernel starts afresh.
    ReleaseHitList(Candidates);
    ConflictKind = ck_None;
    ConflictPad = nullptr, ConflictTrack = nullptr, ConflictVia = nullptr;
    ConflictFill = nullptr, ConflictString = nullptr, ConflictArc = nullptr;
    InitConnectedCopper();
    // Lets the model code reach the current net through its hooks without depending on this
    // kernel.
    ModelHooks.SetCurrentNet = SetCurrentNet;
    ModelHooks.GetCurrentNet = GetCurrentNet;
}

void SetCurrentNet(TNet* Net)
{
    CurrentNet = Net;
    const TRouterSetup* Router = GetRouterSetup();
    // Without a router setup the fallback sizes are 0.
    const TCoord RouterWidth = Router ? Router->TrackWidth : 0;
    const TCoord RouterVia = Router ? Router->ViaSize : 0;
    // A net's own size counts only from 10 units up, and anything smaller is taken as not set. A
    // net width of 0 with a router width of 100,000 gives 100,000; a net width of 80,000 is used
    // as it is.
    RouteTrackWidth = Net && Net->TrackWidth >= 10 ? Net->TrackWidth : RouterWidth;
    RouteViaSize = Net && Net->ViaDiameter >= 10 ? Net->ViaDiameter : RouterVia;
    // The old connection may belong to another net, so it does not survive a change of net.
    CurrentConnection = nullptr;
}

void SetCurrentConnection(TConnection* Conn)
{
    // The net goes first because SetCurrentNet clears the connection; in the opposite order the
    // new connection would be lost. A null connection clears both.
    SetCurrentNet(Conn ? GetNodeNet(Conn->Node1) : nullptr);
    CurrentConnection = Conn;
}

TNet* GetCurrentNet()
{
    return CurrentNet;
}

TConnection* GetCurrentConnection()
{
    return CurrentConnection;
}

void SetCurrentPolygon(TPolygon* Polygon)
{
    CurrentPolygon = Polygon;
}

TPolygon* GetCurrentPolygon()
{
    return CurrentPolygon;
}

void SetCheckedSubNet(std::int16_t Group)
{
    // Takes effect in IsOwnCopper only while CompareBySubNet is set.
    CheckedSubNet = Group;
}

void SetSkipMarkedLeaves()
{
    SkipMarkedLeaves = true;
}

void ClearSkipMarkedLeaves()
{
    SkipMarkedLeaves = false;
}

void SetClearanceObstacle(TCoord X, TCoord Y, TCoord Radius)
{
    // Starts from a blank shape so that no field of an earlier obstacle remains.
    ResetClearanceObstacle();
    ClearanceObstacle.Kind = sk_Circle;
    ClearanceObstacle.Layer = MultiLayer;
    ClearanceObstacle.Radius = Radius;
    ClearanceObstacle.X1 = X, ClearanceObstacle.Y1 = Y;
    // Widened to double before the radius is applied, so an obstacle near the end of the 32-bit
    // range cannot overflow. X = 1000 with a radius of 50 spans 950 to 1050.
    ClearanceObstacle.XMin = double(X) - Radius, ClearanceObstacle.YMin = double(Y) - Radius;
    ClearanceObstacle.XMax = double(X) + Radius, ClearanceObstacle.YMax = double(Y) + Radius;
}

void ResetClearanceObstacle()
{
    ClearanceObstacle = TClearanceShape {};
    ClearanceObstacle.Layer = TopOverlayLayer;
    ClearanceObstacle.X1 = ClearanceObstacle.Y1 = -1;
    ClearanceObstacle.XMin = ClearanceObstacle.YMin = ClearanceObstacle.XMax = ClearanceObstacle.YMax = -1;
}

bool IsOwnCopper(const TPrimitive* P)
{
    // Comes before the sub-net comparison and so overrides it as well.
    if (NoNetConflictsAll && !CurrentNet)
        return false;
    // With no current net, primitives without a net match the null pointer and count as own
    // copper, unless the test above has already answered.
    if (!CompareBySubNet)
        return P->Net == CurrentNet;
    // A negative CheckedSubNet matches nothing; without the guard, primitives whose Group is the
    // same negative number would pass as own copper.
    return CheckedSubNet >= 0 && P->Group == CheckedSubNet;
}

bool CheckShapeClearance(TClearanceShape& Shape, bool ReuseCandidates)
{
    // The rules must be in place before any overlap test, since the margin around components is
    // read from ClearanceTable.
    LoadClearanceRules();
    if (IgnoreKeepOut && Shape.Layer == KeepOutLayer)
        return false;
    ProbeShape = Shape;
    // A hit on the obstacle returns true without touching the Conflict variables, as there is no
    // primitive to name.
    if (ClearanceObstacle.Kind != 0 && ShapesTouch(Shape, ClearanceObstacle))
        return true;
    if (IsSpatialIndexBuilt())
        return CheckThroughIndex(Shape, ReuseCandidates);
    return CheckThroughLists(Shape);
}

void ForEachShapeOffender(TClearanceShape& Shape, TFunctionRef<void()> Visit)
{
    LoadClearanceRules();
    if (IgnoreKeepOut && Shape.Layer == KeepOutLayer)
        return;
    // The walk reads this shared probe until it ends, so Visit must not start another check or
    // walk: the remaining candidates would be tested against the wrong shape. ClearanceObstacle
    // plays no part here.
    ProbeShape = Shape;
    if (IsSpatialIndexBuilt())
        OffendersThroughIndex(Shape, Visit);
    else
        OffendersThroughLists(Shape, Visit);
}

THitNode* GetClearanceCandidates()
{
    // The list still belongs to the kernel, and the next index check without reuse releases it.
    return Candidates;
}

void ResetClearanceCandidates()
{
    // Forgets the list without releasing it. Nodes obtained through GetClearanceCandidates stay
    // valid, but the kernel will no longer free them, so that falls to whoever holds them.
    Candidates = nullptr;
}
