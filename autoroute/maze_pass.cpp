// The maze pass driver and the smoothing pass.
#include "autoroute/maze_pass.h"

#include "autoroute/copper_index.h"
#include "autoroute/maze_commit.h"
#include "autoroute/maze_ripup_tree.h"
#include "autoroute/route_log.h"
#include "autoroute/route_run.h"
#include "autoroute/router_debug_view.h"
#include "model/board.h"
#include "model/containers.h"
#include "model/extents.h"
#include "model/primitive_access.h"
#include "model/redraw_hooks.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "netlist/status_walks.h"
#include "services/rounding.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

// Drives the grid autorouter over a board's connections, by list or by interactive picks, and then
// re-routes finished nets to improve them. RunMazeRouter numbers the nets and connections,
// allocates the cell map and runs the passes; each pass loads its saved costs, rebuilds the map
// and sends connections through RouteConnectionMaze. That method snaps both pads to the grid,
// searches from one end and then the other, and may rip up what blocks the way. Results travel
// through shared state: RouteTrackLaid says whether copper was laid, AbortRequested stops the
// work, and RipUpNesting tells nested attempts from the outermost one. SetPassCostParameters must
// come before the pass that uses its costs.
TConnection* (*MazePickConnection)() = nullptr;

namespace {

// Multiplies the search budget of a final attempt outside smoothing; RouteConnectionAttempts
// applies it.
constexpr std::int64_t FinalBudgetFactor = 2;

// One end of the connection being routed: the pad, its centre moved onto the routing grid in board
// units, and the layer the search starts or ends on. Pad also serves as the key by which
// RouteConnectionAttempts tells the two ends apart.
struct TMazeEnd {
    const TPad* Pad = nullptr;
    TCoord X = 0, Y = 0;
    int Layer = 0;
};

// Recursion depth of RouteWithFailedRetry. RouteFromList sets it back to 0 for each connection it
// starts.
int FailedRetryDepth = 0;
// Remembers an abort during smoothing while AbortRequested is lowered, so that the rest of the net
// can still be put back.
bool SmoothingStopped = false;
TMazeEnd SourceEnd, TargetEnd;

// Falls back to a default-constructed setup when the board has none, so callers can read the
// fields without a null test.
const TRouterSetup& Setup()
{
    static const TRouterSetup None {};
    const TRouterSetup* S = GetRouterSetup();
    return S ? *S : None;
}

TNet* NetOf(const TConnection* Conn)
{
    return GetConnectionNet(Conn);
}

// Repaints the connection's copper in the cell map with the given code. RipUpMarking is put back
// afterwards, but PaintCode keeps the new value.
void PaintConnectionAs(TConnection* Conn, TCellCode Code, bool Marking)
{
    const bool Saved = MazeBuild.RipUpMarking;
    MazeBuild.RipUpMarking = Marking;
    MazeSearch.PaintCode = Code;
    MarkConnectionCopper(Conn);
    MazeBuild.RipUpMarking = Saved;
}

bool AnyUnroutedInScope()
{
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        if (!IsConnectionRouted(C) && IsConnectionInRouteScope(C))
            return true;
    return false;
}

bool AnyRoutedByLineProbe()
{
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        if (IsConnectionRouted(C) && C->RoutedBy == rp_LineProbe)
            return true;
    return false;
}

// The routed point of an end: its pad centre moved onto the routing grid, reached from the centre by a
// short clear track when the centre is off the grid.
bool SnapEnd(const TPad* Pad, TMazeEnd& End)
{
    End.Pad = Pad;
    End.X = SnapToRoutingGrid(Pad->X);
    End.Y = SnapToRoutingGrid(Pad->Y);
    // A pad on all layers lets the search use any layer at this end; other pads fix it to their
    // own.
    End.Layer = Pad->Layer == MultiLayer ? AnyMazeLayer : Pad->Layer;
    if (End.X == Pad->X && End.Y == Pad->Y)
        return true;
    if (Pad->Layer != MultiLayer)
        return IsRouteSegmentClear(Pad->X, Pad->Y, End.X, End.Y, Pad->Layer, false);
    // For a multi-layer pad, one usable layer with a clear stub from the centre to the grid point
    // is enough.
    for (int L = 1; L <= LastSignalLayer; ++L)
        if (IsUsableLayer(L) && IsRouteSegmentClear(Pad->X, Pad->Y, End.X, End.Y, static_cast<TLayer>(L), false))
            return true;
    return false;
}

// Closes an attempt opened by RouteConnectionMaze. Only the outermost attempt, at nesting 1,
// records success or failure, so a nested retry of the same connection is not counted twice. At
// any depth the net's cells go back to being an obstacle and the nesting count drops by one.
void FinishConnectionAttempt(TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    if (MazeCells.RipUpNesting == 1) {
        if (S.RouteTrackLaid) {
            ClearConnectionFailed(Conn);
            MarkConnectionRoutedWithUndo(Conn, static_cast<TRoutedBy>(S.RoutePassId));
            ++S.PassRoutedCount;
            ++S.RoutedConnectionCount;
            CallRedrawHook(&TRedrawHooks::HideConnection, Conn);
        } else {
            ++S.PassFailedCount;
            CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
        }
        UpdateRouteStatus();
    }
    MarkNetAsObstacle(NetOf(Conn));
    --MazeCells.RipUpNesting;
}

// Decides whether another search round is worthwhile. The count starts at 0 against a last value
// of -1, so the first round passes; a round that raises it to 1 allows another, while one that
// leaves it unchanged ends the loop. More than 4 blockers or blocker paints also ends it.
bool RetryTestPasses()
{
    TMazePassState& P = MazePass;
    if (P.BlockerCount > 4 || P.BlockerPaintCount > 4 || P.BlockerCount == P.LastBlockerCount)
        return false;
    P.LastBlockerCount = P.BlockerCount;
    return true;
}

// Routes one connection, then retries the connections marked failed, recursively. While those are
// retried, this connection's copper is painted as an obstacle rather than as rippable, so that a
// retry does not undo it.
void RouteWithFailedRetry(TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    PumpRouterMessages();
    if (AbortRequested)
        return;
    ++FailedRetryDepth;
    if (!IsConnectionRouted(Conn)) {
        S.RouteTrackLaid = false;
        RouteConnectionMaze(Conn);
        // The retries below overwrite RouteTrackLaid, so this connection's own result is kept here
        // and put back at the end for the caller.
        const bool Laid = S.RouteTrackLaid;
        if (!AbortRequested)
            PaintConnectionAs(Conn, cc_Obstacle, false);
        for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next)) {
            if (C == Conn || !IsConnectionFailed(C))
                continue;
            // The flag is cleared before the retry so that deeper levels, which walk the same
            // list, do not pick this connection up again. After an abort the walk goes on clearing
            // flags but routes nothing more.
            ClearConnectionFailed(C);
            MarkConnectionUnroutedWithUndo(C);
            if (AbortRequested)
                continue;
            S.RouteTrackLaid = false;
            // The first call runs at depth 1, so nested calls reach depth 4 at most; at that depth
            // failed flags are cleared without another retry.
            if (FailedRetryDepth < 4) {
                RouteWithFailedRetry(C);
                if (S.RouteTrackLaid && !IsConnectionRouted(C))
                    MarkConnectionRoutedWithUndo(C, static_cast<TRoutedBy>(S.RoutePassId));
            }
        }
        if (!AbortRequested)
            PaintConnectionAs(Conn, cc_Rippable, true);
        S.RouteTrackLaid = Laid;
    }
    --FailedRetryDepth;
}

void RouteFromList(TConnection* Conn)
{
    if (AbortRequested)
        return;
    RouteRunState.RoutePassId = rp_Maze;
    if (!IsConnectionRouted(Conn) && IsConnectionInRouteScope(Conn)) {
        FailedRetryDepth = 0;
        RouteWithFailedRetry(Conn);
    }
}

// Used after an interactive pick: holds Conn's copper as an obstacle while failed connections are
// tried again, then does the same around each of those, down to depth 4. An abort leaves the loop
// by break, so the copper is still repainted as rippable.
void RetryFailedAround(TConnection* Conn, int Depth)
{
    PaintConnectionAs(Conn, cc_Obstacle, false);
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next)) {
        PollAbort();
        if (AbortRequested)
            break;
        if (!IsConnectionFailed(C))
            continue;
        RouteFromList(C);
        if (Depth < 4)
            RetryFailedAround(C, Depth + 1);
    }
    PaintConnectionAs(Conn, cc_Rippable, false);
}

// A re-route may use no more vias than the route it replaces, so one whose route has no more vias than its
// ends need (none, or one between pads on two different single layers) has nothing to gain and is left as
// it is: the search that would find it again is most of what smoothing costs.
bool HasAvoidableVia(const TConnection* Conn)
{
    const std::size_t Vias = ConnectionCopper(Conn).Vias.size();
    if (Vias == 0)
        return false;
    const TPad* A = Conn->Node1 ? Conn->Node1->Pad : nullptr;
    const TPad* B = Conn->Node2 ? Conn->Node2->Pad : nullptr;
    // A virtual pad does not justify a via here, so a single via on a route with a virtual end
    // counts as avoidable.
    const bool NeedsOne = A && B && !IsPadVirtual(A) && !IsPadVirtual(B) && A->Layer != MultiLayer
        && B->Layer != MultiLayer && A->Layer != B->Layer;
    return Vias > (NeedsOne ? 1u : 0u);
}

// Makes a saved cost set the active one and derives the via costs from its base value. A base of
// 100 gives a via cost of 100 and a paired via cost of 75.
void UseCostSet(const TMazeCostParameters& Set)
{
    MazeTables.Costs = Set;
    MazeTables.Costs.ViaCost = Set.BaseViaCost;
    MazeTables.Costs.PairedViaCost = static_cast<std::int16_t>(Set.BaseViaCost - Set.BaseViaCost / 4);
}

void SmoothNets()
{
    TRouteRunState& S = RouteRunState;
    S.PassRoutedCount = S.PassFailedCount = 0;
    // SmoothNet reads the failed flag as "ripped up for smoothing", so flags left by earlier
    // routing must go first.
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        ClearConnectionFailed(C);
    StartNetWalks();
    if (S.RouteScopeNet) {
        SmoothNet(S.RouteScopeNet);
    } else {
        for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
            SmoothNet(N);
    }
    StopNetWalks();
}

} // namespace

// Returns the pass state to its defaults. The pick callback is dropped too, so it has to be set
// after this call for an interactive run.
void ResetMazePassState()
{
    MazeCells = TMazeConnectionCells {};
    FailedRetryDepth = 0;
    SmoothingStopped = false;
    SourceEnd = TargetEnd = TMazeEnd {};
    SearchBudgetLimit = FinalSearchBudgetLimit = UnlimitedSearch;
    MazePickConnection = nullptr;
    StopCopperIndex();
}

// Computes the costs for a pass and stores them in the saved set of its kind; they take effect
// when the pass starts and loads that set. The reuse, late-iteration and hugging settings take
// effect at once.
void SetPassCostParameters(int PassId, int Repeat)
{
    const TRouterSetup& R = Setup();
    const TMazeCostParameters Set = MazeCostsForPass(PassId, Repeat);
    if (PassId == rp_Smoothing)
        MazeTables.SavedSmoothCosts = Set;
    else
        MazeTables.SavedMazeCosts = Set;
    MazePass.ReuseBonus = ReuseBonusForPass(PassId, Repeat, R.SmoothPasses);
    const bool Smoothing = PassId == rp_Smoothing && Repeat >= 1;
    // Integer halves and quarters of the pass count set the thresholds: with 4 smoothing passes,
    // passes 3 and 4 are late and passes 2 to 4 also try unrouted connections. Repeat 0, used for
    // the smoothing before the maze passes, turns both off.
    MazePass.LateIteration = Smoothing && R.SmoothPasses / 2 < Repeat;
    MazePass.RerouteUnrouted = Smoothing && R.SmoothPasses / 4 < Repeat;
    const TRouteRunState& S = RouteRunState;
    MazeBuild.HuggingMode = S.RoutedConnectionCount < S.TotalConnectionCount ? R.HuggingBefore : R.HuggingAfter;
    MazePass.HuggingFactor = 7;
    MazePass.HuggingBase = 2;
}

// Turns the track and via sizes, with clearance on both sides, into whole cells for the connection
// being routed. Without design rules the clearance is taken as zero.
void ComputeCellClearances()
{
    const TDesignRules* Rules = GetDesignRules();
    const double Grid = CellMapGrid();
    const double TrackClearance = Rules ? Rules->TrackClearance : 0, ViaClearance = Rules ? Rules->ViaClearance : 0;
    // Rounding up keeps the full clearance. On a grid of 25, a width of 10 with clearance 10 needs
    // 30, which is 2 cells with a halo of 1; with clearance 7 it needs 24, which is 1 cell with no
    // halo.
    MazeCells.TrackCells = SaturateToInt32(std::ceil((2 * TrackClearance + RouteTrackWidth) / Grid));
    MazeCells.TrackHalo = MazeCells.TrackCells / 2;
    MazeCells.WideTrack = MazeCells.TrackCells > 1;
    MazeCells.ViaCells = SaturateToInt32(std::ceil((2 * ViaClearance + RouteViaSize) / Grid));
    MazeCells.ViaHalo = MazeCells.ViaCells / 2;
    // A via counts as wide from 4 cells up, where the halo reaches 2; at 3 cells the halo is 1.
    MazeCells.WideVia = MazeCells.ViaCells > 3;
    SetConnectionViaCost(MazeCells.WideTrack, Grid);
}

// Picks a first and a second layer for horizontal and for vertical runs, with 0 meaning none.
// Horizontal layers are sought from layer 16 downwards and vertical ones from layer 1 upwards; a
// layer with the wanted direction wins over one without preference.
void ChoosePreferredLayers()
{
    TMazePassState& P = MazePass;
    P.HorizontalLayer = P.VerticalLayer = P.SecondHorizontalLayer = P.SecondVerticalLayer = 0;
    const auto& Dir = Setup().LayerDirection;
    int Usable = 0;
    for (int L = 1; L <= LastSignalLayer; ++L)
        Usable += Dir[static_cast<std::size_t>(L)] != ld_NotUsed ? 1 : 0;
    // With fewer than three usable layers no preference is set, and all four values stay 0.
    if (Usable < 3)
        return;
    auto Highest = [&](int Below, TLayerDirection Want) {
        for (int L = Below - 1; L >= 1; --L)
            if (Dir[static_cast<std::size_t>(L)] == Want)
                return L;
        return 0;
    };
    auto Lowest = [&](int Above, TLayerDirection Want) {
        for (int L = Above + 1; L <= LastSignalLayer; ++L)
            if (Dir[static_cast<std::size_t>(L)] == Want)
                return L;
        return 0;
    };
    auto Or = [](int A, int B) { return A ? A : B; };
    P.HorizontalLayer = static_cast<std::int16_t>(Or(Highest(17, ld_Horizontal), Highest(17, ld_NoPreference)));
    P.VerticalLayer = static_cast<std::int16_t>(Or(Lowest(0, ld_Vertical), Lowest(0, ld_NoPreference)));
    if (P.HorizontalLayer)
        P.SecondHorizontalLayer = static_cast<std::int16_t>(
            Or(Highest(P.HorizontalLayer, ld_Horizontal), Highest(P.HorizontalLayer, ld_NoPreference)));
    if (P.VerticalLayer)
        P.SecondVerticalLayer = static_cast<std::int16_t>(
            Or(Lowest(P.VerticalLayer, ld_Vertical), Lowest(P.VerticalLayer, ld_NoPreference)));
    // When the first choice is an inner layer and the second has the same direction setting, the
    // two trade places. If layers 2 and 3 are the horizontal ones, the downward search finds 3 and
    // then 2, and the swap makes 2 the first choice. Layers 1 and 16 keep their place.
    auto Inner = [](int L) { return L != 1 && L != 16; };
    if (Inner(P.HorizontalLayer) && P.SecondHorizontalLayer
        && Dir[static_cast<std::size_t>(P.SecondHorizontalLayer)] == Dir[static_cast<std::size_t>(P.HorizontalLayer)])
        std::swap(P.HorizontalLayer, P.SecondHorizontalLayer);
    if (Inner(P.VerticalLayer) && P.SecondVerticalLayer
        && Dir[static_cast<std::size_t>(P.SecondVerticalLayer)] == Dir[static_cast<std::size_t>(P.VerticalLayer)])
        std::swap(P.VerticalLayer, P.SecondVerticalLayer);
}

// Counts the cells held by something other than the current net in a square of 31 by 31 cells
// around the pad, over the usable layers and clipped to the map. RouteConnectionMaze compares the
// two pads by it to choose the source.
int CountOccupiedAround(const TPad* Pad)
{
    if (!Pad)
        return 0;
    const std::int32_t CX = Round(ToCellUnits(Pad->X)), CY = Round(ToCellUnits(Pad->Y));
    int Count = 0;
    for (int L = 1; L <= LastSignalLayer; ++L) {
        if (!IsUsableLayer(L))
            continue;
        for (std::int32_t Y = std::max(CY - 15, 1); Y <= std::min(CY + 15, CellMap.YMaxCell); ++Y)
            for (std::int32_t X = std::max(CX - 15, 1); X <= std::min(CX + 15, CellMap.XMaxCell); ++X) {
                const TCellCode C = GetCell(X, Y, L);
                Count += C != cc_Free && C != cc_OwnCopper && C != cc_OwnViaCentre && C != cc_OwnPadCentre;
            }
    }
    return Count;
}

// Rebuilds the cost tables and the cell map from the board, so each pass starts without the cell
// marks of the one before. Both passes load their costs and set RipUpMarking before calling it.
void PrepareMazePass()
{
    SetMazeGrid(CellMapGrid());
    BuildMazeCostTables();
    ClearCellMap();
    if (DebugDraws(&TRouterDebugView::ShowCellMapBeforeBuild))
        DebugDrawVisibleCellMap();
    BuildCellMap();
    if (DebugDraws(&TRouterDebugView::ShowCellMapAfterBuild))
        DebugDrawVisibleCellMap();
}

// Searches and lays in rounds in one direction until a track is laid, the user aborts or skips, or
// RetryTestPasses refuses another round. Both pads must already have been loaded by SnapEnd. The
// outcome is left in RouteTrackLaid and the search state.
void RouteConnectionAttempts(const TPad* Source, const TPad* Target, TConnection* Conn, bool FinalAttempt)
{
    TMazeSearchState& M = MazeSearch;
    TMazePassState& P = MazePass;
    TRouteRunState& S = RouteRunState;
    // Matching by pad lets the caller swap source and target for the reverse search without
    // snapping the ends again.
    const TMazeEnd& From = Source == SourceEnd.Pad ? SourceEnd : TargetEnd;
    const TMazeEnd& To = Source == SourceEnd.Pad ? TargetEnd : SourceEnd;
    M.SourceX = Round(ToCellUnits(From.X));
    M.SourceY = Round(ToCellUnits(From.Y));
    M.SourceLayer = From.Layer;
    M.TargetX = Round(ToCellUnits(To.X));
    M.TargetY = Round(ToCellUnits(To.Y));
    M.TargetLayer = static_cast<std::int16_t>(To.Layer);
    if (M.State != ms_SkippedByUser)
        M.State = ms_Searching;
    P.BlockerCount = 0;
    // No real count equals -1, so the first call of RetryTestPasses passes.
    P.LastBlockerCount = -1;
    P.BlockerPaintCount = 0;
    S.RouteTrackLaid = false;
    SearchBudgetLimit = SearchBudget(Source->X, Source->Y, Target->X, Target->Y);
    // A final attempt that found no way within twice the budget floods the whole map for nothing (on the
    // reference boards every final attempt that succeeds does so within the budget): after a rip-up the
    // ripped routes go back. A smoothing re-route that fails only keeps the old route, so it gets the
    // budget alone: the few that need more than that cost as much as all the others together.
    const std::int64_t Factor = S.RoutePassId == rp_Smoothing ? 1 : FinalBudgetFactor;
    // The product is formed in 64 bits and then capped, so doubling a limit near the 32-bit
    // maximum cannot overflow.
    FinalSearchBudgetLimit
        = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(SearchBudgetLimit) * Factor, UnlimitedSearch));
    TNet* Net = NetOf(Conn);
    bool TestFailed = false;
    static TPath Path;
    while (!AbortRequested && !S.RouteTrackLaid && M.State != ms_SkippedByUser) {
        if (!RetryTestPasses()) {
            TestFailed = true;
            break;
        }
        // The tree is emptied for the forward search alone; the reverse search, mode 1, adds to
        // what the forward one found, and the choice of a rip-up cell draws on both.
        if (MazeCells.SearchMode == 0 && MazeBuild.RipUpMarking)
            ResetRipUpTree();
        PrepareNetCells(Net);
        PaintBlockers();
        SearchTouched = TTouchedCells {};
        if (DebugDraws(&TRouterDebugView::ShowCellMapPerSearch))
            DebugDrawVisibleCellMap();
        RunMazeSearch(FinalAttempt);
        if (AbortRequested) {
            ClearSearchMarks();
            break;
        }
        int Count = 0;
        if (M.Found && TracePathBack(Path, Count)) {
            CallRedrawHook(&TRedrawHooks::HideConnection, Conn);
            // The marks are cleared only after the path has been traced back through them, and
            // before the path is laid. If laying fails, the loop goes round and RetryTestPasses
            // decides whether to search again.
            ClearSearchMarks();
            if (!CommitPath(Path, Count))
                CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
        } else {
            ClearSearchMarks();
        }
    }
    // A skip by the user is not overwritten. The exhausted state keeps RouteConnectionMaze from
    // going on to the rip-up step.
    if (M.State == ms_Searching && TestFailed)
        M.State = ms_RetriesExhausted;
    RestoreRepeatedBlockers();
}

// Routes one connection. With RipUpMarking off it makes a single final attempt; with it on it
// searches forwards, then from the other end, and then rips up the blockers at one chosen cell and
// tries again. It can call itself for the same connection, with RipUpNesting counting the levels.
void RouteConnectionMaze(TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    if (AbortRequested || !Conn || !Conn->Node1 || !Conn->Node2 || !Conn->Node1->Pad || !Conn->Node2->Pad)
        return;
    // A connection taken from the list: the debug view draws as its master switch says, and a skip of the
    // one before is forgotten.
    if (MazeCells.RipUpNesting == 0) {
        RouterDebugView.DebugDrawing = RouterDebugView.DebugViewEnabled;
        MazeSearch.State = ms_Searching;
    }
    ++MazeCells.RipUpNesting;
    S.RouteTrackLaid = false;
    const TPad* A = Conn->Node1->Pad;
    const TPad* B = Conn->Node2->Pad;
    const TPad* Source;
    // If just one pad is virtual, the search starts there. Otherwise it starts at the pad with
    // more foreign cells around it, and at the second pad on a tie.
    if (IsPadVirtual(A) != IsPadVirtual(B))
        Source = IsPadVirtual(A) ? A : B;
    else
        Source = CountOccupiedAround(A) > CountOccupiedAround(B) ? A : B;
    const TPad* Target = Source == A ? B : A;
    SetCurrentConnection(Conn);
    ComputeCellClearances();
    CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
    // An end that cannot reach the grid makes the attempt fail before any search; finishing it
    // still counts the failure and lowers the nesting.
    if (!SnapEnd(Source, SourceEnd) || !SnapEnd(Target, TargetEnd)) {
        FinishConnectionAttempt(Conn);
        return;
    }
    if (DebugDraws(&TRouterDebugView::ZoomToConnection))
        DebugZoomToConnection();
    MazeSearch.MaxVias = MazeSearch.ViasAllowed ? MazeTables.Costs.MaxVias : 0;
    // An aborted or skipped attempt bypasses FinishConnectionAttempt, so the nesting count is put
    // back from this value.
    const std::int16_t NestingBefore = static_cast<std::int16_t>(MazeCells.RipUpNesting - 1);
    // A skip that comes while a found path is laid keeps that route.
    auto Ended
        = [&] { return AbortRequested || (MazeSearch.State == ms_SkippedByUser && !RouteRunState.RouteTrackLaid); };
    if (!MazeBuild.RipUpMarking) {
        RouteConnectionAttempts(Source, Target, Conn, true);
    } else {
        MazeCells.SearchMode = 0;
        RouteConnectionAttempts(Source, Target, Conn, false);
        if (!Ended() && !S.RouteTrackLaid) {
            MazeCells.SearchMode = 1;
            RouteConnectionAttempts(Target, Source, Conn, false);
        }
        if (!(MazeSearch.State == ms_RetriesExhausted || Ended() || S.RouteTrackLaid)) {
            std::int32_t X = 0, Y = 0;
            std::int16_t Layer = 0;
            const bool Confirmed = TakeCheapestConfirmed(X, Y, Layer);
            bool Nearest = false;
            // With no confirmed candidate, the one nearest the target's cell is taken instead.
            if (!Confirmed) {
                X = Round(ToCellUnits(Target->X));
                Y = Round(ToCellUnits(Target->Y));
                Nearest = NearestCandidate(X, Y, Layer);
            }
            // The nesting limit bounds the recursion below, since each level may rip up and start
            // again.
            if ((Confirmed || Nearest) && MazeCells.RipUpNesting < 10) {
                MazeCells.SearchMode = 2;
                RipUpBlockersAt(X, Y, Layer);
                // Ripping up works on other connections, so this one is made current again before
                // its search.
                SetCurrentConnection(Conn);
                S.RouteTrackLaid = false;
                // A confirmed cell leads to one final attempt in the same direction. A merely
                // nearest one starts the whole process again, as more blockers may remain.
                if (Confirmed) {
                    RouteConnectionAttempts(Source, Target, Conn, true);
                } else {
                    MazeCells.SearchMode = 0;
                    // The nested attempt snaps its own ends; this attempt's ends are loaded again after it.
                    RouteConnectionMaze(Conn);
                    SnapEnd(Source, SourceEnd);
                    SnapEnd(Target, TargetEnd);
                }
                // The ripped routes stay pending until the result is known: a laid track lets them
                // be deleted, a failure puts them back.
                if (S.RouteTrackLaid)
                    DiscardRippedPrimitives();
                else
                    RestoreRippedConnections();
            }
            SetCurrentConnection(Conn);
            FinishConnectionAttempt(Conn);
            return;
        }
    }
    if (Ended()) {
        S.RouteTrackLaid = false;
        MazeCells.RipUpNesting = NestingBefore;
        return;
    }
    FinishConnectionAttempt(Conn);
}

void RunMazePass(bool Interactive)
{
    TRouteRunState& S = RouteRunState;
    UseCostSet(MazeTables.SavedMazeCosts);
    S.RoutePassId = rp_Maze;
    MazeBuild.RipUpMarking = true;
    PrepareMazePass();
    if (!Interactive) {
        for (TConnection* C = GetBoardRouteConnections(); C && !AbortRequested;) {
            // The successor is read before routing, so the walk does not depend on C's link
            // afterwards.
            TConnection* Next = static_cast<TConnection*>(C->Next);
            RouteFromList(C);
            C = Next;
        }
        return;
    }
    while (MazePickConnection) {
        TConnection* Conn = MazePickConnection();
        // Cleared for each pick, so that aborting one connection does not end the interactive
        // session; a null pick does.
        AbortRequested = false;
        if (!Conn)
            break;
        BeginBusyCursor();
        CallRedrawHook(&TRedrawHooks::HideConnection, Conn);
        // With old flags cleared, the retries below cover just the connections that fail through
        // the work on this pick.
        for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
            ClearConnectionFailed(C);
        PollAbort();
        RouteFromList(Conn);
        PollAbort();
        RetryFailedAround(Conn, 1);
        PollAbort();
        EndBusyCursor();
        if (!IsConnectionRouted(Conn)) {
            CallRedrawHook(&TRedrawHooks::ShowConnection, Conn);
            Beep();
        }
    }
}

void RunSmoothingPass()
{
    UseCostSet(MazeTables.SavedSmoothCosts);
    // Smoothing must not push other routes aside, so RouteConnectionMaze takes its single-attempt
    // branch.
    MazeBuild.RipUpMarking = false;
    RouteRunState.RoutePassId = rp_Smoothing;
    PrepareMazePass();
    SmoothNets();
}

// Takes chosen routes of the net off the board, re-routes them one by one, and puts the old route
// back where the new attempt lays nothing. The failed flag marks a connection whose old route is
// pending.
void SmoothNet(TNet* Net)
{
    TRouteRunState& S = RouteRunState;
    if (AbortRequested || !Net)
        return;
    const std::vector<TConnection*> Connections = NetRouteConnections(Net);
    if (S.RouteScopeComponent || S.RouteScopeSelected) {
        for (TConnection* C : Connections) {
            if (!IsConnectionInRouteScope(C) || !CanRipUpConnection(C))
                continue;
            // The cells are freed while the copper is still on the board, because the painting
            // follows that copper.
            PaintConnectionAs(C, cc_Free, MazeBuild.RipUpMarking);
            RipUpConnection(C);
            MarkConnectionFailed(C);
            // A successful re-route counts the connection again, so it must leave the total here.
            --S.RoutedConnectionCount;
            UpdateRouteStatus();
        }
    } else if (MazePass.LineProbeSmoothing) {
        RipUpFailedNetCopper(Net);
    } else if (std::any_of(Connections.begin(), Connections.end(), HasAvoidableVia)) {
        RipUpFailedNetCopper(Net, HasAvoidableVia);
    }
    for (TConnection* C : Connections) {
        PumpRouterMessages();
        if (SmoothingStopped || AbortRequested) {
            // After a stop the loop still visits the remaining connections, so that those already
            // ripped up get their old routes back.
            if (IsConnectionFailed(C))
                RestoreConnectionRouting(C);
            continue;
        }
        S.RoutePassId = rp_Smoothing;
        if (!IsConnectionInRouteScope(C))
            continue;
        const bool Failed = IsConnectionFailed(C);
        // A connection that was not ripped up is counted as routed and left alone, unless this
        // pass also tries unrouted ones.
        if (!Failed && !(MazePass.RerouteUnrouted && !IsConnectionRouted(C))) {
            ++S.PassRoutedCount;
            continue;
        }
        SetCurrentConnection(C);
        S.RouteTrackLaid = false;
        // A re-route may use no more vias than the route it replaces.
        MazeTables.Costs.MaxVias = Failed && !MazePass.LineProbeSmoothing
            ? static_cast<std::int16_t>(CountRippedVias(C))
            : MazeTables.SavedSmoothCosts.MaxVias;
        RouteConnectionMaze(C);
        // The abort is moved into SmoothingStopped so that restoring the remaining routes runs
        // with AbortRequested down.
        if (AbortRequested) {
            SmoothingStopped = true;
            AbortRequested = false;
        }
        if (!S.RouteTrackLaid) {
            if (Failed)
                RestoreConnectionRouting(C);
            else
                MarkConnectionUnroutedWithUndo(C);
        }
    }
    // Old routes are deleted only after the loop, since the via limits and the restores above draw
    // on the pending lists.
    DiscardRippedPrimitives();
    // Raised again so that later nets and passes stop as well.
    if (SmoothingStopped)
        AbortRequested = true;
}

// Runs the whole job. Interactive mode runs one maze pass on picked connections; otherwise an
// optional smoothing of line-probe routes comes first, then the maze passes and the smoothing
// passes.
void RunMazeRouter(bool Interactive)
{
    TRouteRunState& S = RouteRunState;
    const TRouterSetup& R = Setup();
    AbortRequested = false;
    SmoothingStopped = false;
    // The debug view starts off; its key turns it on while the router works.
    RouterDebugView.DebugViewEnabled = RouterDebugView.DebugDrawing = false;
    std::int16_t Number = 0;
    for (TNet* N = GetBoardNetList(); N; N = static_cast<TNet*>(N->Next))
        N->Index = ++Number;
    Number = 0;
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        C->Index = ++Number;
    RouteGridStep = Round(R.RoutingGrid);
    SetMazeGrid(CellMapGrid());
    CellMap.HuggingPlanesOn = R.HuggingBefore != 0 || R.HuggingAfter != 0;
    UpdateBoardExtents();
    // The extents are refreshed first because they size the map, with 10 spare cells in each
    // direction: an extent at cell 400 asks for 410. If allocation fails, the run ends before the
    // copper index is started.
    if (!AllocateCellMap(CoordToCell(GetBoardExtentX2()) + 10, CoordToCell(GetBoardExtentY2()) + 10))
        return;
    MazeCells.RipUpNesting = 0;
    StartCopperIndex();
    ChoosePreferredLayers();
    S.RoutePassId = rp_None;
    DeselectAll();
    MazeSearch.ViasAllowed = R.ViaMode != ViaModeNone;
    SetViaTargetLayers();
    if (Interactive) {
        S.RoutePassRepeat = 1;
        if (!AbortRequested) {
            SetPassCostParameters(rp_Maze, 0);
            RunMazePass(true);
        }
    } else {
        S.RoutePassRepeat = 0;
        if (R.MazePass && !AbortRequested && S.RoutedConnectionCount < S.TotalConnectionCount) {
            // This call sets the hugging mode that is tested just below, so it has to come first.
            SetPassCostParameters(rp_Smoothing, 0);
            MazePass.LineProbeSmoothing = 1;
            if (MazeBuild.HuggingMode != 0 && AnyRoutedByLineProbe())
                RunSmoothingPass();
            MazePass.LineProbeSmoothing = 0;
            LogPassLine();
        }
        for (int I = 1; I <= R.MazePasses; ++I) {
            S.RoutePassRepeat = static_cast<std::int16_t>(I);
            // Checked before each pass, so the remaining maze passes do nothing once the scope is
            // fully routed.
            if (R.MazePass && !AbortRequested && AnyUnroutedInScope()) {
                SetPassCostParameters(rp_Maze, I);
                RunMazePass(false);
                LogPassLine();
            }
        }
        for (int I = 1; I <= R.SmoothPasses; ++I) {
            S.RoutePassRepeat = static_cast<std::int16_t>(I);
            if (R.SmoothPass && !AbortRequested) {
                SetPassCostParameters(rp_Smoothing, I);
                RunSmoothingPass();
                LogPassLine();
            }
        }
    }
    // The run ends with no current connection, rip-up marking off, and the index and map released,
    // including after an abort.
    SetCurrentConnection(nullptr);
    MazeBuild.RipUpMarking = false;
    StopCopperIndex();
    FreeCellMap();
}
