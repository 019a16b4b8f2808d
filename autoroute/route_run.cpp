// The routing run, router copper, clearance tests, grid snaps and the message pump.
#include "autoroute/route_run.h"

#include "autoroute/copper_index.h"
#include "autoroute/router_debug_view.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/factory.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/connected_copper.h"
#include "netlist/status_walks.h"
#include "services/confirmations.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// Carries one routing run from BeginRouteRun to EndRouteRun and gives the passes their tools in
// between. A pass typically snaps a candidate to the grid, tests it with an Is...Clear function
// and then lays it with a CreateRouter... function, which takes net and connection from the
// clearance kernel and raises the counters. RouteRunState holds scope, layer pair, counts and
// clocks, while track width and via size live in the kernel's globals. The clearance tests also
// pump messages, which keeps the editor responsive during long searches.
TRouteRunState RouteRunState;
TRouterHooks RouterHooks;

namespace {

// A count and not a flag, because holds nest: a driver may hold the board around a BeginRouteRun
// that takes its own hold.
int HeldRuns = 0;

template <typename Hook>
void CallRouterHook(Hook TRouterHooks::*Entry)
{
    if (RouterHooks.*Entry)
        (RouterHooks.*Entry)();
}

double RoutingGrid()
{
    const TRouterSetup* R = GetRouterSetup();
    return R ? R->RoutingGrid : 0.0;
}

// Has no fallback, unlike the router setup readers: the design rules must exist before any
// clearance is computed.
TDesignRules& Rules()
{
    return *GetDesignRules();
}

void TakeStartTimes()
{
    TRouteRunState& S = RouteRunState;
    GetTimeOfDay(S.RouteStartTime);
    GetCalendarDate(S.RouteStartDate);
    S.PassStartTime = S.RouteStartTime;
    S.PassStartDate = S.RouteStartDate;
}

bool BlindBuriedViasOn()
{
    const TRouterSetup* R = GetRouterSetup();
    return R && R->BlindBuriedVias;
}

TCoord ViaHole()
{
    const TRouterSetup* R = GetRouterSetup();
    return R ? R->ViaHole : 0;
}

// Width 13, track clearance 10 and other clearance 8 give 6 + 10 + 7 = 23; the half width drops
// the odd unit. The sum is formed in 64 bits.
TCoord ClearanceDistance(TCoord Other)
{
    return SaturatingAdd(std::int64_t(RouteTrackWidth / 2) + Rules().TrackClearance, std::int64_t(Other) - 1);
}

// The grid's lines through Origin: G = Round(Trunc((X - Origin) / Grid) * Grid), moved one step when it
// lies on the wrong side of X. A grid that is not positive leaves the value alone.
TCoord SnapUp(TCoord X, TCoord Origin)
{
    const double Grid = RoutingGrid();
    if (!(Grid > 0.0))
        return X;
    const double V = double(X) - Origin;
    // Trunc goes toward zero, so only values above the origin can land too low. With grid 25 and
    // origin 0, 60 gives 50 and is moved to 75, while -60 gives -50 and stays.
    std::int64_t G = Round64(std::trunc(V / Grid) * Grid);
    if (double(G) < V)
        G = Round64(double(G) + Grid);
    return SaturateToInt32(double(G) + Origin);
}

TCoord SnapDown(TCoord X, TCoord Origin)
{
    const double Grid = RoutingGrid();
    if (!(Grid > 0.0))
        return X;
    const double V = double(X) - Origin;
    std::int64_t G = Round64(std::trunc(V / Grid) * Grid);
    // The mirror case: 60 stays at 50, while -60 first gives -50 and is moved to -75.
    if (double(G) > V)
        G = Round64(double(G) - Grid);
    return SaturateToInt32(double(G) + Origin);
}

TCoord SnapNearest(TCoord X, TCoord Origin)
{
    const TCoord Up = SnapUp(X, Origin);
    const TCoord Down = SnapDown(X, Origin);
    // Both distances are taken in 64 bits. On grid 10 the value 5 is 5 away from both lines, so
    // the strict comparison answers 10. Without a grid both lines equal X.
    return std::int64_t(X) - Down < std::int64_t(Up) - X ? Down : Up;
}

// The board's insert has already given the primitive its leaf in a routing run's index.
void FinishRouterPrimitive(TPrimitive* P, TUndoObjectKind Kind)
{
    if (UndoRecording)
        RecordInsertion(Kind, P);
    P->Index = 0;
}

bool TestViaLayer(TClearanceShape& Shape, TLayer Layer)
{
    Shape.Layer = static_cast<std::uint8_t>(Layer);
    // The kernel answers true for a conflict, hence the negation. Candidates are not reused from
    // one layer to the next.
    return !CheckShapeClearance(Shape, false);
}

} // namespace

void ResetRouteRunState()
{
    RouteRunState = TRouteRunState {};
    RouterHooks = TRouterHooks {};
    ResetRouterDebugView();
    HeldRuns = 0;
}

void HoldRouteRun()
{
    ++HeldRuns;
}

// A surplus release is ignored, so the count never goes below zero and a later hold still works.
void ReleaseRouteRun()
{
    if (HeldRuns > 0)
        --HeldRuns;
}

bool IsRouteRunActive()
{
    return HeldRuns > 0;
}

// Scope, layer pair and RoutePassRepeat are left as they are, so a scope set beforehand applies to
// the run. Without a router setup the track width and via size become 0.
void BeginRouteRun(bool ShowStatus)
{
    TRouteRunState& S = RouteRunState;
    // The hold comes first, so that the board is already held while it is reindexed and counted.
    HoldRouteRun();
    ReindexTracksAndVias();
    UpdateBoardExtents();
    S.RoutePassId = rp_None;
    S.PassRoutedCount = S.PassFailedCount = 0;
    S.PassArcCount = S.PassPadCount = S.PassTrackCount = S.PassViaCount = 0;
    S.TotalArcCount = S.TotalPadCount = S.TotalTrackCount = S.TotalViaCount = 0;
    const TRouterSetup* R = GetRouterSetup();
    RouteTrackWidth = R ? R->TrackWidth : 0;
    RouteViaSize = R ? R->ViaSize : 0;
    S.TotalConnectionCount = S.RoutedConnectionCount = 0;
    DeselectAll();
    ClearPadViaVisitedFlags();
    CountRouteConnections();
    FloodDepthLimit = 9999;
    // The clocks are set before the status window opens, since its elapsed time is measured from
    // RouteStartTime.
    TakeStartTimes();
    if (ShowStatus)
        CallRouterHook(&TRouterHooks::OpenStatus);
    if (R)
        for (int L = FirstLayer; L <= LastSignalLayer; ++L)
            if (R->LayerDirection[static_cast<std::size_t>(L)] != ld_NotUsed)
                SetLayerVisible(L, true);
}

void EndRouteRun(bool CloseStatus)
{
    CallRouterHook(&TRouterHooks::RestoreFrameMenu);
    CallRouterHook(&TRouterHooks::EnableBoardWindows);
    CallRouterHook(&TRouterHooks::StopStatusTimer);
    DeselectAll();
    if (CloseStatus)
        CallRouterHook(&TRouterHooks::CloseStatus);
    UpdateStatusLine();
    // Released last: the board stays held while the hooks and the status line are still at work.
    ReleaseRouteRun();
}

void UpdateRouteStatus()
{
    CallRouterHook(&TRouterHooks::RefreshStatus);
}

// Counts afresh from the board and does not add up the pass counters, so connections routed before
// the run are included.
void CountRouteConnections()
{
    TRouteRunState& S = RouteRunState;
    S.TotalConnectionCount = S.RoutedConnectionCount = 0;
    ForEachConnection([&](TConnection* C) {
        ++S.TotalConnectionCount;
        if (IsConnectionRouted(C))
            ++S.RoutedConnectionCount;
    });
}

void PumpRouterMessages()
{
    // Once an abort is requested no more messages are pumped. The clearance tests still answer
    // normally, so a pass has to look at AbortRequested itself.
    if (AbortRequested)
        return;
    // The shell's abort poll lets through only Esc, painting, timers and the modeless dialogs (the status
    // window and its Cancel): closing a window, a command or a hot key waits until the run is over.
    if (RouterHooks.PumpMessages)
        RouterHooks.PumpMessages();
    else
        PollAbort();
}

bool CheckNetsLoaded()
{
    if (HasBoardNets())
        return true;
    ShowNoNetsLoaded();
    return false;
}

bool IsConnectionInRouteScope(const TConnection* Conn)
{
    if (!Conn)
        return false;
    // A failed connection is in scope whatever the filters say, because this test comes before
    // them.
    if (IsConnectionFailed(Conn))
        return true;
    const TRouteRunState& S = RouteRunState;
    const TComponent* C1 = Conn->Node1 ? Conn->Node1->Component : nullptr;
    const TComponent* C2 = Conn->Node2 ? Conn->Node2->Component : nullptr;
    // The filters add up: with both a component and a net set, a connection needs an end on that
    // component and must belong to that net.
    if (S.RouteScopeComponent && C1 != S.RouteScopeComponent && C2 != S.RouteScopeComponent)
        return false;
    if (S.RouteScopeNet && GetConnectionNet(Conn) != S.RouteScopeNet)
        return false;
    if (S.RouteScopeSelected)
        return IsComponentRouteMarked(C1) || IsComponentRouteMarked(C2);
    return true;
}

// Looks at the net filter alone; a component or selection scope does not narrow the answer.
bool IsNetInRouteScope(const TNet* Net)
{
    return !RouteRunState.RouteScopeNet || RouteRunState.RouteScopeNet == Net;
}

bool IsRouteScoped()
{
    const TRouteRunState& S = RouteRunState;
    return S.RouteScopeComponent || S.RouteScopeNet || S.RouteScopeSelected;
}

void ClearRouteScope()
{
    RouteRunState.RouteScopeComponent = nullptr;
    RouteRunState.RouteScopeNet = nullptr;
    RouteRunState.RouteScopeSelected = false;
}

// Gives no result: the caller learns from RouteTrackLaid whether the leg was reached. A leg of no
// length sets the flag but adds no track and raises no counter.
void CreateRouterTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer)
{
    TRouteRunState& S = RouteRunState;
    // A leg of no length still tells the pass that it reached its point.
    if (X1 == X2 && Y1 == Y2) {
        S.RouteTrackLaid = true;
        return;
    }
    TTrack R;
    CopyTrackDefaults(&R);
    R.X1 = X1, R.Y1 = Y1, R.X2 = X2, R.Y2 = Y2;
    R.Width = RouteTrackWidth;
    R.Layer = Layer;
    TTrack* T = AddTrack(R);
    // A track the board refused is not copper laid: the pass must not mark its connection routed.
    if (!T)
        return;
    S.RouteTrackLaid = true;
    // These fields are set on the track the board returned, before it is drawn, recorded for undo
    // and noted as laid copper.
    T->Status = 0;
    T->PlacedMark = 0;
    T->Net = GetCurrentNet();
    T->RouteConnection = GetCurrentConnection();
    T->Polygon = GetCurrentPolygon();
    CallRedrawHook(&TRedrawHooks::ShowTrack, T);
    ++S.PassTrackCount;
    ++S.TotalTrackCount;
    FinishRouterPrimitive(T, uo_Track);
    NoteCopperLaid(T);
}

// The diameter is the kernel's RouteViaSize, while the hole comes from the router setup. A via the
// board refuses raises no counter, and RouteTrackLaid is not touched either way.
void CreateRouterVia(TCoord X, TCoord Y, TLayer LayerA, TLayer LayerB)
{
    TRouteRunState& S = RouteRunState;
    if (!BlindBuriedViasOn())
        LayerA = LayerB = MultiLayer;
    MarkBoardModified();
    TVia R;
    CopyViaDefaults(&R);
    R.X = X, R.Y = Y;
    R.Diameter = RouteViaSize;
    R.HoleSize = ViaHole();
    TVia* V = AddVia(R);
    if (!V)
        return;
    V->Status = 0;
    SetViaLayerPairFromLayers(V, LayerA, LayerB);
    V->PlacedMark = 0;
    V->Net = GetCurrentNet();
    V->RouteConnection = GetCurrentConnection();
    CallRedrawHook(&TRedrawHooks::ShowVia, V);
    ++S.PassViaCount;
    ++S.TotalViaCount;
    FinishRouterPrimitive(V, uo_Via);
    NoteCopperLaid(V);
}

// Uses the same layer pair that IsRouteViaClear tests, so the two belong together.
void CreateRouteLayerVia(TCoord X, TCoord Y)
{
    CreateRouterVia(X, Y, RouteRunState.HorizontalRouteLayer, RouteRunState.VerticalRouteLayer);
}

// Makes a round pad through all layers with the via's size and hole. It gets the current net but,
// unlike tracks, vias and arcs, no RouteConnection.
void CreateRouterPad(TCoord X, TCoord Y, std::uint8_t PlaneConnection)
{
    TRouteRunState& S = RouteRunState;
    MarkBoardModified();
    TPad R;
    CopyPadDefaults(&R);
    R.X = X, R.Y = Y;
    R.TopShape = R.MidShape = R.BottomShape = ShapeRound;
    R.TopXSize = R.TopYSize = R.MidXSize = R.MidYSize = R.BottomXSize = R.BottomYSize = RouteViaSize;
    R.HoleSize = ViaHole();
    R.Layer = MultiLayer;
    R.Designator = "0";
    R.PlaneConnection = PlaneConnection;
    TPad* P = AddPad(R);
    if (!P)
        return;
    P->Status = 0;
    P->Net = GetCurrentNet();
    CallRedrawHook(&TRedrawHooks::ShowPad, P);
    ++S.PassPadCount;
    ++S.TotalPadCount;
    FinishRouterPrimitive(P, uo_Pad);
}

TArc* CreateRouterArc(TCoord CX, TCoord CY, TCoord Radius, double StartAngle, double EndAngle, TLayer Layer)
{
    TRouteRunState& S = RouteRunState;
    MarkBoardModified();
    TArc R;
    CopyArcDefaults(&R);
    R.CenterX = CX, R.CenterY = CY, R.Radius = Radius;
    R.StartAngle = StartAngle, R.EndAngle = EndAngle;
    R.Layer = Layer;
    R.Width = RouteTrackWidth;
    TArc* A = AddArc(R);
    if (!A)
        return nullptr;
    // The end points follow from centre, radius and angles, so they are worked out before the arc
    // is drawn, recorded or noted.
    UpdateArcEndPoints(A);
    A->Status = 0;
    A->Net = GetCurrentNet();
    A->RouteConnection = GetCurrentConnection();
    A->Polygon = GetCurrentPolygon();
    CallRedrawHook(&TRedrawHooks::ShowArc, A);
    ++S.PassArcCount;
    ++S.TotalArcCount;
    FinishRouterPrimitive(A, uo_Arc);
    NoteCopperLaid(A);
    return A;
}

bool IsRouteSegmentClear(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer, bool ReuseCandidates)
{
    PumpRouterMessages();
    // The ends are ordered left to right, then bottom to top, so a segment gives the same shape
    // whichever way it was drawn.
    if (X1 > X2 || (X1 == X2 && Y1 > Y2)) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    TClearanceShape Shape;
    Shape.Kind = sk_Segment;
    Shape.Layer = static_cast<std::uint8_t>(Layer);
    // The shape carries half the track width plus the clearance, less 1: width 10 and clearance 8
    // give 5 + 8 - 1 = 12. The bounds below grow by the same radius.
    Shape.Radius = double(RouteTrackWidth / 2) + Rules().TrackClearance - 1;
    Shape.X1 = X1, Shape.Y1 = Y1, Shape.X2 = X2, Shape.Y2 = Y2;
    Shape.XMin = double(std::min(X1, X2)) - Shape.Radius;
    Shape.XMax = double(std::max(X1, X2)) + Shape.Radius;
    Shape.YMin = double(std::min(Y1, Y2)) - Shape.Radius;
    Shape.YMax = double(std::max(Y1, Y2)) + Shape.Radius;
    return !CheckShapeClearance(Shape, ReuseCandidates);
}

void NormalizeViaLayers(TLayer& A, TLayer& B)
{
    if (A == B)
        return;
    if (A > B)
        std::swap(A, B);
    // Layers 4 and 3 become 3 and 4. Layers 2 and 3 become the multi-layer because the lower one
    // is even, and so do 1 and 16 because they are not adjacent.
    if (!(B == A + 1 && A % 2 == 1 && B <= LastSignalLayer))
        A = B = MultiLayer;
}

bool IsViaSpotClear(TCoord X, TCoord Y, TLayer LayerA, TLayer LayerB)
{
    if (!BlindBuriedViasOn())
        LayerA = LayerB = MultiLayer;
    // Messages are pumped before SmdPadsAlwaysConflict is raised, so no handler runs with the
    // changed setting.
    PumpRouterMessages();
    TClearanceShape Shape;
    Shape.Kind = sk_Circle;
    Shape.Radius = double(RouteViaSize / 2) + Rules().ViaClearance;
    Shape.X1 = X, Shape.Y1 = Y;
    Shape.XMin = X - Shape.Radius, Shape.XMax = X + Shape.Radius;
    Shape.YMin = Y - Shape.Radius, Shape.YMax = Y + Shape.Radius;
    NormalizeViaLayers(LayerA, LayerB);
    // A via never lands on a surface-mount pad, not even one of its own net.
    const bool WasSmdTest = SmdPadsAlwaysConflict;
    // The flag is global to the kernel. Every path from here must reach the line that restores it,
    // so do not return early.
    SmdPadsAlwaysConflict = true;
    bool Clear = true;
    if (LayerA == LayerB)
        Clear = TestViaLayer(Shape, LayerA);
    else
        for (int L = LayerA; L <= LayerB && Clear; ++L)
            Clear = TestViaLayer(Shape, static_cast<TLayer>(L));
    SmdPadsAlwaysConflict = WasSmdTest;
    return Clear;
}

bool IsRouteViaClear(TCoord X, TCoord Y)
{
    return IsViaSpotClear(X, Y, RouteRunState.HorizontalRouteLayer, RouteRunState.VerticalRouteLayer);
}

// The shape's fields change meaning for an arc: Radius is the arc's own, HalfWidth holds half the
// track plus clearance, and X2 and Y2 carry the angles.
bool IsRouteArcClear(
    TCoord CX, TCoord CY, TCoord Radius, double StartAngle, double EndAngle, TLayer Layer, bool ReuseCandidates)
{
    PumpRouterMessages();
    TClearanceShape Shape;
    Shape.Kind = sk_Arc;
    Shape.Layer = static_cast<std::uint8_t>(Layer);
    Shape.Radius = Radius;
    Shape.HalfWidth = double(RouteTrackWidth / 2) + Rules().ArcClearance;
    Shape.X1 = CX, Shape.Y1 = CY;
    Shape.X2 = StartAngle, Shape.Y2 = EndAngle;
    // The bounds enclose the full circle whatever the angles. Centre 100, radius 50 and half width
    // 13 give 37 to 163.
    Shape.XMin = double(CX) - Radius - Shape.HalfWidth, Shape.XMax = double(CX) + Radius + Shape.HalfWidth;
    Shape.YMin = double(CY) - Radius - Shape.HalfWidth, Shape.YMax = double(CY) + Radius + Shape.HalfWidth;
    return !CheckShapeClearance(Shape, ReuseCandidates);
}

TCoord PadClearanceDistance()
{
    return ClearanceDistance(Rules().PadClearance);
}

TCoord TrackClearanceDistance()
{
    return ClearanceDistance(Rules().TrackClearance);
}

TCoord ViaClearanceDistance()
{
    return ClearanceDistance(Rules().ViaClearance);
}

TCoord ArcClearanceDistance()
{
    return ClearanceDistance(Rules().ArcClearance);
}

TCoord FillClearanceDistance()
{
    return ClearanceDistance(Rules().FillClearance);
}

TCoord TextClearanceDistance()
{
    return ClearanceDistance(Rules().TextClearance);
}

bool IsOnRouteGrid(TCoord X)
{
    const double Grid = RoutingGrid();
    if (!(Grid > 0.0))
        return true;
    const double Steps = double(X) / Grid;
    // The tolerance is a hundredth of a grid step, not a fixed distance: on grid 200 the value 201
    // is 1.005 steps and passes, on grid 25 the value 76 is 3.04 steps and fails.
    return std::fabs(double(Round64(Steps)) - Steps) < 0.01;
}

TCoord SnapUpToRouteGrid(TCoord X)
{
    return SnapUp(X, 0);
}

TCoord SnapDownToRouteGrid(TCoord X)
{
    return SnapDown(X, 0);
}

TCoord SnapUpToRouteGridX(TCoord X)
{
    return SnapUp(X, GetBoardOriginX());
}

TCoord SnapDownToRouteGridX(TCoord X)
{
    return SnapDown(X, GetBoardOriginX());
}

TCoord SnapToRouteGridX(TCoord X)
{
    return SnapNearest(X, GetBoardOriginX());
}

TCoord SnapUpToRouteGridY(TCoord Y)
{
    return SnapUp(Y, GetBoardOriginY());
}

TCoord SnapDownToRouteGridY(TCoord Y)
{
    return SnapDown(Y, GetBoardOriginY());
}

TCoord SnapToRouteGridY(TCoord Y)
{
    return SnapNearest(Y, GetBoardOriginY());
}

// A per-end field added to the record must be swapped here too, or the ends get mixed.
void SwapRouteEnds()
{
    TConnectionEnds& E = ConnectionEnds;
    std::swap(E.X1, E.X2);
    std::swap(E.Y1, E.Y2);
    std::swap(E.Layer1, E.Layer2);
    std::swap(E.End1XSize, E.End2XSize);
    std::swap(E.End1YSize, E.End2YSize);
}

// The differences are taken in 64 bits, since two 32-bit coordinates can lie further apart than 32
// bits hold.
std::int32_t ManhattanDistance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    return SaturatingAdd(std::llabs(std::int64_t(X2) - X1), std::llabs(std::int64_t(Y2) - Y1));
}

std::int32_t LesserLongint(std::int32_t A, std::int32_t B)
{
    return A < B ? A : B;
}

std::int32_t GreaterLongint(std::int32_t A, std::int32_t B)
{
    return A > B ? A : B;
}
