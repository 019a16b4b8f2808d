// The pass driver and the per-item pass steps.
#include "autoroute/pass_driver.h"

#include "autoroute/line_probe_pass.h"
#include "autoroute/maze_pass.h"
#include "autoroute/memory_pass.h"
#include "autoroute/miter_pass.h"
#include "autoroute/pre_router.h"
#include "autoroute/route_log.h"
#include "autoroute/route_order.h"
#include "autoroute/smd_escape.h"
#include "files/board_file_format.h"
#include "files/file_services.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/containers.h"
#include "model/edit_transform.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/spatial_index.h"
#include "model/status_word.h"
#include "model/undo_journal.h"
#include "model/units.h"
#include "netlist/clearance_kernel.h"
#include "netlist/connected_copper.h"
#include "netlist/status_walks.h"
#include "services/confirmations.h"
#include "services/services.h"

#include <tuple>
#include <unordered_map>
#include <utility>

// Runs the autorouter's passes over the current board through a table of function pointers, so a
// pass whose entry is empty is logged as not used. A full run lets the pre-router and stringer
// work on the nets' own connections, then gathers the connections into one route list for the
// later passes and finally hands them back to their nets. Driver, steps and engines share
// RouteRunState, which holds the pass id, counts, scope, layer pair and the flag that copper was
// laid. The global AbortRequested stops passes and list walks, so the driver puts it aside while
// it cleans up.
TRoutePassEngines BuiltRoutePassEngines()
{
    TRoutePassEngines E;
    E.PreRouter = PreRouterPass;
    E.MiterPass = RunMiterPass;
    E.MemoryPass = RunMemoryPass;
    E.SmdStringer = StringPadToPlane;
    E.SmdFanOut = FanOutPad;
    E.SortRouteConnections = SortRouteConnections;
    E.LineProbePatterns = LineProbePatternTable();
    E.MazePass = RunMazeRouter;
    return E;
}

// Filled during static initialisation, which calls LineProbePatternTable(); that function must not
// depend on globals of other source files being ready yet.
TRoutePassEngines RoutePassEngines = BuiltRoutePassEngines();

namespace {

// Stands for any of the pass switches named at a step.
bool AnyOn(std::initializer_list<std::uint8_t> Switches)
{
    for (std::uint8_t S : Switches)
        if (S)
            return true;
    return false;
}

bool LineProbeBuilt()
{
    // The first entry is enough to test, because TryProbeLayerPair stops at the first empty one.
    return RoutePassEngines.LineProbePatterns[0] != nullptr;
}

// The plane connection codes that join a pad to its plane: relief or direct, not none and not "Tagged".
bool JoinsPlane(std::uint8_t Code)
{
    // Codes 1, 2, 4 and 5 pass, for example, while 3, 6, 9 and 12 are refused as multiples of
    // three and 0 by the range test.
    return Code >= 1 && Code <= 12 && Code % 3 != 0;
}

void EraseRatsnestOf(TConnection* List)
{
    ForEachConnectionInList(
        [](TConnection* C) {
            if (IsConnectionShown(C))
                CallRedrawHook(&TRedrawHooks::HideConnection, C);
        },
        List);
}

// The passes set and clear the shown, tried and failed marks without records, and the routed flag's replay
// sets the shown mark its own way: the marks kept as they are when the run starts and when it ends, so that
// Undo comes back to the first and Redo to the second.
void KeepListFlagsForUndo(TConnection* List)
{
    if (!UndoRecording)
        return;
    // Every one, an abort pending or not: a run stopped before its passes still ends by recording them all.
    for (TConnection* C = List; C; C = static_cast<TConnection*>(C->Next))
        RecordConnectionFlagsSet(C, C->Flags, C->Flags);
}
// The same snapshot for a single connection, taken before and after its step; a null Conn is
// passed over.
void KeepConnectionFlagsForUndo(TConnection* Conn)
{
    if (UndoRecording && Conn)
        RecordConnectionFlagsSet(Conn, Conn->Flags, Conn->Flags);
}

void DrawRatsnestOf(TConnection* List)
{
    ForEachConnectionInList([](TConnection* C) { CallRedrawHook(&TRedrawHooks::ShowConnection, C); }, List);
}

// Whether the copper the last trace selected from Pad reaches an internal plane: some other selected
// through-hole pad joins its plane.
bool TraceReachedPlane(const TPad* Pad)
{
    // Only the selection marks are read, so marks left by an earlier trace would count as reached.
    // StringerPadStep clears them after each pad it traces.
    bool Reached = false;
    const auto Test = [&](TPad* P) {
        if (P != Pad && IsPrimitiveSelected(P) && P->Layer == MultiLayer && JoinsPlane(P->PlaneConnection))
            Reached = true;
    };
    ForEachComponentPad(Test);
    ForEachPad(Test);
    return Reached;
}

TSmdPadSite SiteOf(const TPad* Pad, const TComponent* Comp)
{
    // Without a component the box stays all zero. The relief fields keep their zero defaults here;
    // StringerPadStep fills them in, and the fan-out passes them on as they are.
    TSmdPadSite S;
    S.X = Pad->X, S.Y = Pad->Y;
    S.XSize = GetPadXSizeOnLayer(Pad, Pad->Layer);
    S.YSize = GetPadYSizeOnLayer(Pad, Pad->Layer);
    if (Comp)
        S.BoxX1 = Comp->X1, S.BoxY1 = Comp->Y1, S.BoxX2 = Comp->X2, S.BoxY2 = Comp->Y2;
    S.Layer = Pad->Layer;
    return S;
}

// The component whose pads are being walked, since the pad walk hands StringerPadStep nothing but
// the pad. It is null outside that walk, and the step then falls back on Pad->Component.
const TComponent* StringerComponent = nullptr;

// Runs a pass when its switch is on, its engine is built and no abort is pending; otherwise logs it as not
// used.
template <class F>
void RunPass(TRoutePass Id, bool Runs, F&& Body)
{
    if (Runs && !AbortRequested) {
        // The id is set before the body runs because steps read it: LineProbeConnectionStep stores
        // it as the pass that routed the connection.
        RouteRunState.RoutePassId = Id;
        UpdateRouteStatus();
        Body();
        LogPassLine();
    } else {
        LogPassNotUsed(Id);
    }
}

void CallRouterHookSlot(void (*Hook)())
{
    if (Hook)
        Hook();
}

} // namespace

bool HasRoutingLayer()
{
    const TRouterSetup* R = GetRouterSetup();
    // A missing setup counts as no routing layer, so RunAutorouterPasses may dereference
    // GetRouterSetup() once this test has passed.
    if (!R)
        return false;
    for (int L = FirstLayer; L <= LastSignalLayer; ++L)
        if (R->LayerDirection[static_cast<std::size_t>(L)] != ld_NotUsed)
            return true;
    return false;
}

void FillBlindViaPartners()
{
    const TRouterSetup* R = GetRouterSetup();
    for (int L = FirstLayer; L <= LastSignalLayer; ++L) {
        // Odd layers pair upwards and even ones downwards: 3 gives 4 and 4 gives 3. A stored 0
        // means no partner. Only the partner's direction is tested, so with 3 in use and 4 not, 3
        // gets 0 but 4 still gets 3; TryProbeLayerPair then refuses that pair by the direction of
        // layer 4.
        const int Partner = L % 2 == 1 ? L + 1 : L - 1;
        const bool Paired
            = R && R->BlindBuriedVias && R->LayerDirection[static_cast<std::size_t>(Partner)] != ld_NotUsed;
        RouteRunState.BlindViaPartner[static_cast<std::size_t>(L)] = static_cast<std::int16_t>(Paired ? Partner : 0);
    }
}

void RunAutorouterPasses()
{
    TRouteRunState& S = RouteRunState;
    // The previous run may have left its abort set as it ended, and RunPass would then skip every
    // pass.
    AbortRequested = false;
    if (!OpenRouteLog())
        return;
    if (!CheckNetsLoaded())
        return;
    if (!HasRoutingLayer()) {
        // Stopping without a word left the designer guessing why nothing happened.
        ShowErrorText("No Layer Is Set For Routing");
        return;
    }
    TRouterSetup& Setup = *GetRouterSetup();
    // From here down to ReleaseRouteRun there is no early return. One added in between would leave
    // the run held and the board windows disabled.
    HoldRouteRun();
    CallRouterHookSlot(RouterHooks.DisableBoardWindows);
    double Dx = 0, Dy = 0;
    BeginRouteRun(true);
    S.RoutePassRepeat = 0;
    FillBlindViaPartners();
    const TRoutePassEngines& E = RoutePassEngines;
    if (!IsRouteScoped()
        && AnyOn({ Setup.PreRouter, Setup.SmdStringer, Setup.SmdFanOut, Setup.MemoryPass, Setup.LineProbe }))
        BuildSpatialIndex(true, 0, 0, 0, 0);

    RunPass(rp_PreRoute, Setup.PreRouter && E.PreRouter, [&] { E.PreRouter(); });
    RunPass(rp_SmdStringer, Setup.SmdStringer && E.SmdStringer, [] { ForEachComponent(StringerComponentStep); });

    // The pre-router and the stringer have to come before the gathering, since both look for
    // connections in each net's own ConnectionList, which is empty while the route list holds
    // them.
    const bool Gathered = AnyOn(
        { Setup.MemoryPass, Setup.LineProbe, Setup.MazePass, Setup.SmoothPass, Setup.SmdFanOut, Setup.MiterCorners });
    // While the connections sit in the route list the nets hold none, so no backup may write the board.
    const bool WasBusy = IsBoardBusy();
    if (Gathered) {
        SetBoardBusy();
        GatherRouteConnections();
        EraseRatsnestOf(GetBoardRouteConnections());
        KeepListFlagsForUndo(GetBoardRouteConnections());
    }

    RunPass(rp_SmdFanOut, Setup.SmdFanOut && E.SmdFanOut,
        [] { ForEachConnectionInList(FanOutConnectionStep, GetBoardRouteConnections()); });

    if (Setup.MemoryPass && E.MemoryPass && !AbortRequested) {
        // The depth limit is switched on for the memory pass alone, which is why this pass does
        // not go through RunPass. Afterwards it is off and its value is left at 9999.
        FloodDepthLimit = 1;
        FloodDepthLimitOn = true;
        S.RoutePassId = rp_Memory;
        UpdateRouteStatus();
        E.MemoryPass();
        FloodDepthLimitOn = false;
        LogPassLine();
        FloodDepthLimit = 9999;
        // The line probe adds to these counts, so it has to start from zero.
        S.PassRoutedCount = S.PassFailedCount = 0;
        DeselectAll();
    } else {
        LogPassNotUsed(rp_Memory);
    }
    UpdateRouteStatus();

    // The sort's keys are the run's scratch, which no undo record holds: each connection gets back its own.
    // The list walks stop at a pending abort, which the sort does not: the keys are taken by a plain walk.
    std::unordered_map<TConnection*, std::pair<std::int16_t, std::int16_t>> SortKeys;
    if (AnyOn({ Setup.LineProbe, Setup.MazePass, Setup.SmoothPass }) && E.SortRouteConnections) {
        for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
            SortKeys[C] = { C->RouteKey, C->Density };
        // Sorting can change which connection comes first, so the list has to be set from the
        // returned head.
        SetBoardRouteConnections(E.SortRouteConnections(GetBoardRouteConnections()));
    }

    RunPass(rp_LineProbe, Setup.LineProbe && LineProbeBuilt(),
        [] { ForEachConnectionInList(LineProbeConnectionStep, GetBoardRouteConnections()); });

    // This index served the passes before the maze. It goes before AlignBoardToGrid moves the
    // board, and the maze step builds its own afterwards.
    if (IsSpatialIndexBuilt())
        FreeSpatialIndex();

    // Either switch starts the maze engine, as smoothing is part of it. RunPass is not used
    // because the board must be aligned first and the engine logs its own lines. Dx and Dy receive
    // the shift, to be undone after the run.
    if ((Setup.MazePass || Setup.SmoothPass) && E.MazePass && !AbortRequested) {
        AlignBoardToGrid(Setup.RoutingGrid, Dx, Dy);
        // Built after the board moved onto the grid: the maze's clearance tests search it instead of
        // walking the board's lists, and it follows the copper the maze lays, rips up and restores.
        if (!IsRouteScoped())
            BuildSpatialIndex(true, 0, 0, 0, 0);
        // The maze clears a pending abort as it starts: one asked for while the index was built stops here.
        if (!AbortRequested) {
            S.RoutePassId = rp_Maze;
            E.MazePass(false);
        }
        if (IsSpatialIndexBuilt())
            FreeSpatialIndex();
    } else {
        LogPassNotUsed(rp_Maze);
    }

    RunPass(rp_Miter, Setup.MiterCorners && E.MiterPass, [&] { E.MiterPass(); });

    // Kept and cleared so that the clean-up runs to its end: the list walks below stop at a
    // pending abort, which would leave sort keys unrestored and ratsnest lines undrawn.
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    if (Gathered) {
        // Keys, marks and ratsnest are put right while the connections still sit in one list;
        // DistributeRouteConnections empties it.
        ForEachConnectionInList(
            [&](TConnection* C) {
                if (const auto It = SortKeys.find(C); It != SortKeys.end())
                    std::tie(C->RouteKey, C->Density) = It->second;
            },
            GetBoardRouteConnections());
        KeepListFlagsForUndo(GetBoardRouteConnections());
        DrawRatsnestOf(GetBoardRouteConnections());
        DistributeRouteConnections();
        // A board that was already busy when the run began stays busy for whoever marked it.
        if (!WasBusy)
            ClearBoardBusy();
    }
    LogRouteTotals();
    EndRouteRun(true);
    MarkBoardModified();
    // The shift is undone before the save below, so the result file holds the board in its own
    // position rather than on the grid.
    if (Dx != 0 || Dy != 0)
        RestoreBoardAlignment(Dx, Dy);
    if (!Aborted) {
        if (!IsRouteScoped() && !Setup.OutputFileName.empty()) {
            const std::string Name = Setup.OutputFileName;
            // Only a result that is on disk becomes the board's file.
            if (SaveBoardFile(Name, bsf_Binary)) {
                SetBoardTitle(BoardFileNameFor(Name));
                ClearBoardModified();
            }
            AbortRequested = false;
        }
        ShowAutoRouterFinished();
    }
    S.RoutePassRepeat = 0;
    CallRouterHookSlot(RouterHooks.EnableBoardWindows);
    ReleaseRouteRun();
    // The abort is handed back last, so the caller can tell a stopped run from a finished one.
    AbortRequested = Aborted;
}

void RunMazePassAlone()
{
    TRouteRunState& S = RouteRunState;
    AbortRequested = false;
    if (!CheckNetsLoaded())
        return;
    if (!HasRoutingLayer()) {
        ShowErrorText("No Layer Is Set For Routing");
        return;
    }
    HoldRouteRun();
    CallRouterHookSlot(RouterHooks.DisableBoardWindows);
    double Dx = 0, Dy = 0;
    BeginRouteRun(false);
    S.RoutePassRepeat = 0;
    FillBlindViaPartners();
    // Unlike the full run, this one does not gather or sort connections or record their marks
    // itself. With no engine built, the run opens and closes without routing.
    if (RoutePassEngines.MazePass) {
        AlignBoardToGrid(GetRouterSetup()->RoutingGrid, Dx, Dy);
        S.RoutePassId = rp_Maze;
        RoutePassEngines.MazePass(true);
    }
    const bool Aborted = AbortRequested;
    AbortRequested = false;
    EndRouteRun(false);
    MarkBoardModified();
    if (Dx != 0 || Dy != 0)
        RestoreBoardAlignment(Dx, Dy);
    S.RoutePassRepeat = 0;
    CallRouterHookSlot(RouterHooks.EnableBoardWindows);
    ReleaseRouteRun();
    AbortRequested = Aborted;
}

void RouteConnectionByLineProbe(TConnection* Conn)
{
    BeginRouteRun(false);
    RouteRunState.RouteTrackLaid = false;
    UpdateRouteStatus();
    // Recording covers just this step and the two snapshots around it; it is off afterwards,
    // whatever it was before.
    UndoRecording = true;
    KeepConnectionFlagsForUndo(Conn);
    LineProbeConnectionStep(Conn);
    KeepConnectionFlagsForUndo(Conn);
    UndoRecording = false;
    UpdateRouteStatus();
    EndRouteRun(false);
}

void StringerComponentStep(TComponent* Comp)
{
    const TRouteRunState& S = RouteRunState;
    // A null scope component means no such limit. The selected scope is a separate filter, and a
    // component must pass both.
    if (S.RouteScopeComponent && S.RouteScopeComponent != Comp)
        return;
    if (S.RouteScopeSelected && !IsComponentRouteMarked(Comp))
        return;
    StringerComponent = Comp;
    ForEachPadInList(StringerPadStep, Comp->PadList);
    StringerComponent = nullptr;
}

void StringerPadStep(TPad* Pad)
{
    // Stringer and fan-out share out the real surface-mount pads by PlaneConnection: non-zero
    // comes here, zero goes to FanOutPadStep.
    if (!RoutePassEngines.SmdStringer || IsPadVirtual(Pad) || Pad->Layer == MultiLayer || Pad->PlaneConnection == 0)
        return;
    if (RouteRunState.RouteScopeNet && Pad->Net != RouteRunState.RouteScopeNet)
        return;
    SelectConnectedCopperFromPad(Pad);
    if (!TraceReachedPlane(Pad)) {
        // Codes 1-3 give 1, 4-6 give 4, 7-9 give 7, 10-12 give 10.
        const std::uint8_t Relief = static_cast<std::uint8_t>((Pad->PlaneConnection - 1) / 3 * 3 + 1);
        SetCurrentNet(Pad->Net);
        TSmdPadSite Site = SiteOf(Pad, StringerComponent ? StringerComponent : Pad->Component);
        Site.ReliefCode = Relief;
        Site.ReliefWidth = Pad->ReliefWidth;
        Site.ReliefGap = Pad->ReliefGap;
        if (RoutePassEngines.SmdStringer(Site)) {
            // The new code must be stored before the marking. A pad with code 6 becomes (6 - 1) /
            // 3 * 3 + 1 = 4, which JoinsPlane accepts; left at 6, none of its connections would be
            // marked.
            Pad->PlaneConnection = Relief;
            MarkPadPlaneConnectionsRouted(Pad);
        }
    }
    ClearSelectionFlags();
}

void MarkPadPlaneConnectionsRouted(TPad* Pad)
{
    if (!Pad || !Pad->Net)
        return;
    ForEachConnectionInList(
        [&](TConnection* C) {
            if (GetConnectionPad1(C) != Pad && GetConnectionPad2(C) != Pad)
                return;
            // Two pads that both join their plane are connected through it, so the line between
            // them is done. If the other end has no such code, the connection stays for the later
            // passes.
            const TPad* R1 = GetConnectionRealPad1(C);
            const TPad* R2 = GetConnectionRealPad2(C);
            if (R1 && R2 && JoinsPlane(R1->PlaneConnection) && JoinsPlane(R2->PlaneConnection))
                MarkConnectionRouted(C, rp_SmdStringer);
        },
        Pad->Net->ConnectionList);
}

void FanOutConnectionStep(TConnection* Conn)
{
    if (!IsConnectionInRouteScope(Conn) || IsConnectionRouted(Conn))
        return;
    // A pad that ends several unrouted connections is handed over once for each of them, so the
    // engine can meet the same pad again.
    SetCurrentConnection(Conn);
    if (Conn->Node1)
        FanOutPadStep(Conn->Node1->Pad, Conn->Node1->Component, true);
    if (Conn->Node2)
        FanOutPadStep(Conn->Node2->Pad, Conn->Node2->Component, false);
}

void FanOutPadStep(TPad* Pad, TComponent* Comp, bool IsEnd1)
{
    const TRouteRunState& S = RouteRunState;
    if (!RoutePassEngines.SmdFanOut || !Pad || IsPadVirtual(Pad) || Pad->Layer == MultiLayer
        || Pad->PlaneConnection != 0 || !Pad->Net)
        return;
    if (S.RouteScopeNet && Pad->Net != S.RouteScopeNet)
        return;
    // Scope is tested again for each pad, so under a component scope only the end on that
    // component is fanned out.
    if ((S.RouteScopeComponent && Comp != S.RouteScopeComponent)
        || (S.RouteScopeSelected && !IsComponentRouteMarked(Comp)))
        return;
    RoutePassEngines.SmdFanOut(SiteOf(Pad, Comp), Pad, IsEnd1);
}

void LineProbeConnectionStep(TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    AutoBackupIfDue();
    if (!IsConnectionInRouteScope(Conn))
        return;
    // Cleared before the early return below, so a skipped connection does not look as if copper
    // had just been laid for it.
    S.RouteTrackLaid = false;
    if (IsConnectionRouted(Conn) || !LoadConnectionRouteEnds(Conn))
        return;
    if (IsConnectionShown(Conn))
        CallRedrawHook(&TRedrawHooks::HideConnection, Conn);
    SetCurrentConnection(Conn);
    ProbeConnectionOnAllLayerPairs();
    // Laid copper is the only sign of success, as the patterns return nothing. On failure a
    // connection that was shown gets its ratsnest line back.
    if (S.RouteTrackLaid) {
        MarkConnectionRoutedWithUndo(Conn, static_cast<TRoutedBy>(S.RoutePassId));
        ++S.PassRoutedCount;
        ++S.RoutedConnectionCount;
        UpdateRouteStatus();
    } else {
        ++S.PassFailedCount;
        if (IsConnectionShown(Conn))
            CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
    }
    SetCurrentConnection(nullptr);
    SetCurrentNet(nullptr);
}

void ProbeConnectionOnAllLayerPairs()
{
    TRouteRunState& S = RouteRunState;
    S.ProbeLimit = MilToUnits(500);
    S.RouteTrackLaid = false;
    const auto Done = [&] { return S.RouteTrackLaid || AbortRequested; };
    // Blind via pairs are tried first, and the second loop leaves them out so none is tried twice.
    // If layers 1 and 2 are partners, B = 2 tries A = 1 here and skips it below. Without blind
    // vias every partner is 0, so this loop tries nothing and the second covers all pairs.
    for (int B = LastSignalLayer; B >= FirstLayer && !Done(); --B)
        if (const int Partner = S.BlindViaPartner[static_cast<std::size_t>(B)])
            TryProbeLayerPair(static_cast<TLayer>(Partner), static_cast<TLayer>(B));
    for (int B = LastSignalLayer; B >= FirstLayer && !Done(); --B)
        for (int A = FirstLayer; A <= LastSignalLayer && !Done(); ++A)
            if (A != S.BlindViaPartner[static_cast<std::size_t>(B)])
                TryProbeLayerPair(static_cast<TLayer>(A), static_cast<TLayer>(B));
}

void TryProbeLayerPair(TLayer A, TLayer B)
{
    const TRouterSetup* R = GetRouterSetup();
    if (!R || A < FirstLayer || A > LastSignalLayer || B < FirstLayer || B > LastSignalLayer)
        return;
    const TLayerDirection DA = R->LayerDirection[static_cast<std::size_t>(A)];
    const TLayerDirection DB = R->LayerDirection[static_cast<std::size_t>(B)];
    // A carries the vertical tracks and B the horizontal ones. The same layer may serve as both,
    // but only when its direction is no preference, since it has to pass both tests.
    if (!(DB == ld_Horizontal || DB == ld_NoPreference) || !(DA == ld_Vertical || DA == ld_NoPreference))
        return;
    TRouteRunState& S = RouteRunState;
    S.VerticalRouteLayer = A;
    S.HorizontalRouteLayer = B;
    // Patterns run in table order until one lays copper, so an earlier pattern wins over a later
    // one that would also fit.
    for (void (*Pattern)() : RoutePassEngines.LineProbePatterns) {
        if (!Pattern || S.RouteTrackLaid)
            break;
        Pattern();
    }
}
