// The memory pass.
#include "autoroute/memory_pass.h"

#include "autoroute/probe_paths.h"
#include "autoroute/route_run.h"
#include "model/board.h"
#include "model/connection_ends.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"
#include "model/undo_journal.h"
#include "netlist/clearance_kernel.h"
#include "services/services.h"

#include <cmath>
#include <cstdlib>

namespace {

// The connections taken out of the route list while one orientation is worked.
TConnection* MemorySideList = nullptr;
// The side on which detours are tried first.
std::int32_t MemoryDirection = 1;
// The seed's ends along the line, and the detour offset the family is on.
TCoord MemorySeed1 = 0, MemorySeed2 = 0;
std::int32_t MemoryOffset = 0;

// One orientation's view of the board: U runs along the line, V across it.
struct TAxis {
    bool Vertical;
    TLayer Layer() const { return Vertical ? RouteRunState.VerticalRouteLayer : RouteRunState.HorizontalRouteLayer; }
    TCoord U1() const { return Vertical ? ConnectionEnds.Y1 : ConnectionEnds.X1; }
    TCoord U2() const { return Vertical ? ConnectionEnds.Y2 : ConnectionEnds.X2; }
    TCoord V1() const { return Vertical ? ConnectionEnds.X1 : ConnectionEnds.Y1; }
    TCoord V2() const { return Vertical ? ConnectionEnds.X2 : ConnectionEnds.Y2; }
    TCoord SnapU(TCoord U) const { return Vertical ? SnapToRouteGridY(U) : SnapToRouteGridX(U); }
    TCoord SnapV(TCoord V) const { return Vertical ? SnapToRouteGridX(V) : SnapToRouteGridY(V); }
    TCoord SnapUpU(TCoord U) const { return Vertical ? SnapUpToRouteGridY(U) : SnapUpToRouteGridX(U); }
    TCoord SnapDownU(TCoord U) const { return Vertical ? SnapDownToRouteGridY(U) : SnapDownToRouteGridX(U); }
    // The pad size across the line.
    TCoord AcrossSize(bool End1) const
    {
        const auto L = static_cast<std::size_t>(Layer());
        if (Vertical)
            return End1 ? ConnectionEnds.End1XSize[L] : ConnectionEnds.End2XSize[L];
        return End1 ? ConnectionEnds.End1YSize[L] : ConnectionEnds.End2YSize[L];
    }
    bool Clear(TCoord UA, TCoord VA, TCoord UB, TCoord VB) const
    {
        return Vertical ? IsRouteSegmentClear(VA, UA, VB, UB, Layer(), false)
                        : IsRouteSegmentClear(UA, VA, UB, VB, Layer(), false);
    }
    void Plan(TCoord UA, TCoord VA, TCoord UB, TCoord VB) const
    {
        if (Vertical)
            PlanProbeTrack(VA, UA, VB, UB, Layer());
        else
            PlanProbeTrack(UA, VA, UB, VB, Layer());
    }
    void Lay(TCoord UA, TCoord VA, TCoord UB, TCoord VB) const
    {
        if (Vertical)
            CreateRouterTrack(VA, UA, VB, UB, Layer());
        else
            CreateRouterTrack(UA, VA, UB, VB, Layer());
    }
    // Halfway between a pad and an end; the vertical half rounds (a half to even) where the horizontal one
    // truncates.
    TCoord Halfway(TCoord PadU, TCoord EndU) const
    {
        if (Vertical)
            return static_cast<TCoord>(std::nearbyint(PadU / 2.0) + std::nearbyint(EndU / 2.0));
        return PadU / 2 + EndU / 2;
    }
    bool EndLayersFit() const
    {
        const auto Fits = [this](TLayer L) { return L == MultiLayer || L == Layer(); };
        return Fits(ConnectionEnds.Layer1) && Fits(ConnectionEnds.Layer2);
    }
};

void PushFront(TConnection*& Head, TConnection* C)
{
    C->Prev = nullptr;
    C->Next = Head;
    if (Head)
        Head->Prev = C;
    Head = C;
}

void MergeMemorySideList()
{
    TConnection* Route = GetBoardRouteConnections();
    for (TConnection* C = MemorySideList; C;) {
        TConnection* Next = static_cast<TConnection*>(C->Next);
        PushFront(Route, C);
        C = Next;
    }
    MemorySideList = nullptr;
    SetBoardRouteConnections(Route);
}

// Keeps in the route list the connections whose end pads share the coordinate across the line.
void SplitConnections(bool Vertical)
{
    TConnection* Kept = nullptr;
    for (TConnection* C = GetBoardRouteConnections(); C;) {
        TConnection* Next = static_cast<TConnection*>(C->Next);
        const TPad* P1 = GetConnectionPad1(C);
        const TPad* P2 = GetConnectionPad2(C);
        const bool OnLine = P1 && P2 && (Vertical ? P1->X == P2->X : P1->Y == P2->Y);
        PushFront(OnLine ? Kept : MemorySideList, C);
        C = Next;
    }
    SetBoardRouteConnections(Kept);
}

void SplitHorizontalConnections()
{
    SplitConnections(false);
}

void SplitVerticalConnections()
{
    MergeMemorySideList();
    SplitConnections(true);
}

// The five-piece jump around a pad: out at 45 degrees at JogStart, along at Offset, back at JogEnd; every
// piece is tested before any is laid.
bool LayMemoryDetour(const TAxis& A, TCoord U1, TCoord V1, TCoord U2, TCoord JogStart, TCoord JogEnd, TCoord Offset)
{
    const TCoord M = std::abs(Offset);
    if (JogEnd - JogStart < 2 * M || U2 < JogEnd + M)
        return false;
    const TCoord Out = V1 + Offset;
    BeginProbePlan();
    A.Plan(U1, V1, JogStart, V1);
    A.Plan(JogStart + M, Out, JogEnd, Out);
    A.Plan(JogEnd + M, V1, U2, V1);
    A.Plan(JogStart, V1, JogStart + M, Out);
    A.Plan(JogEnd, Out, JogEnd + M, V1);
    return LayProbePlan();
}

void LayMemoryTrack(const TAxis& A, TCoord U1, TCoord V1, TCoord U2, TCoord V2, TCoord Offset)
{
    RouteRunState.RouteTrackLaid = false;
    U1 = A.SnapU(U1), U2 = A.SnapU(U2);
    V1 = A.SnapV(V1), V2 = A.SnapV(V2);
    // The detour is worked from the lower end.
    if (U1 > U2)
        std::swap(U1, U2), std::swap(V1, V2);
    if (A.Clear(U1, V1, U2, V2)) {
        A.Lay(U1, V1, U2, V2);
        return;
    }
    // Only a pad in the way is jumped.
    if (ConflictKind != ck_Pad || !ConflictPad)
        return;
    const TCoord PadU = A.Vertical ? ConflictPad->Y : ConflictPad->X;
    if (LayMemoryDetour(A, U1, V1, U2, A.SnapDownU(A.Halfway(PadU, U1)), A.SnapDownU(A.Halfway(PadU, U2)), Offset))
        return;
    const TCoord M = std::abs(Offset);
    if (U2 - U1 >= 6 * M)
        LayMemoryDetour(A, U1, V1, U2, A.SnapUpU(U1 + 2 * M), A.SnapDownU(U2 - 2 * M), Offset);
}

void RouteMemoryConnection(const TAxis& A, std::int32_t Offset, TConnection* Conn)
{
    TRouteRunState& S = RouteRunState;
    if (!IsConnectionInRouteScope(Conn))
        return;
    S.RouteTrackLaid = false;
    if (!IsConnectionRouted(Conn))
        LayMemoryTrack(A, A.U1(), A.V1(), A.U2(), A.V2(), Offset);
    if (!S.RouteTrackLaid)
        return;
    MarkConnectionRoutedWithUndo(Conn, static_cast<TRoutedBy>(rp_Memory));
    ++S.PassRoutedCount;
    ++S.RoutedConnectionCount;
    UpdateRouteStatus();
}

// The connection's ends loaded, on one line across A, on layers A may use.
bool LoadsOnLine(const TAxis& A, const TConnection* C)
{
    return LoadConnectionRouteEnds(C) && A.V1() == A.V2() && A.EndLayersFit();
}

void RouteMemoryFamily(const TAxis& A, TCoord Seed1, TCoord Seed2, std::int32_t Offset)
{
    if (Seed1 == Seed2)
        return;
    MemorySeed1 = Seed1, MemorySeed2 = Seed2, MemoryOffset = Offset;
    const std::int64_t Span = std::llabs(std::int64_t(MemorySeed2) - MemorySeed1);
    for (TConnection* C = GetBoardRouteConnections(); C && !AbortRequested; C = static_cast<TConnection*>(C->Next)) {
        if (!IsConnectionInRouteScope(C) || IsConnectionRouted(C) || IsConnectionMemoryTried(C))
            continue;
        if (!LoadsOnLine(A, C) || std::llabs(std::int64_t(A.U2()) - A.U1()) != Span)
            continue;
        SetCurrentConnection(C);
        const std::int64_t D = std::llabs(std::int64_t(MemorySeed1) - A.U1());
        if (D % Span == 0) {
            RouteMemoryConnection(A, MemoryOffset, C);
            if (!RouteRunState.RouteTrackLaid) {
                MemoryOffset = -MemoryOffset;
                // The ends record is the one this connection loaded; the first try did not change it.
                RouteMemoryConnection(A, MemoryOffset, C);
                if (!RouteRunState.RouteTrackLaid)
                    MemoryOffset = -MemoryOffset;
            }
            SetConnectionMemoryTried(C);
        }
        SetCurrentConnection(nullptr);
    }
}

void MemorySweep(const TAxis& A)
{
    for (TConnection* C = GetBoardRouteConnections(); C; C = static_cast<TConnection*>(C->Next))
        ClearConnectionMemoryTried(C);
    for (TConnection* C = GetBoardRouteConnections(); C && !AbortRequested; C = static_cast<TConnection*>(C->Next)) {
        if (!IsConnectionInRouteScope(C) || IsConnectionRouted(C) || IsConnectionMemoryTried(C))
            continue;
        if (!LoadsOnLine(A, C))
            continue;
        SetCurrentConnection(C);
        // Far enough from the pads' centre line for a track to pass them with pad clearance.
        const TCoord Size = std::max(A.AcrossSize(true), A.AcrossSize(false));
        const std::int32_t Offset = MemoryDirection
            * SnapUpToRouteGrid(static_cast<TCoord>(std::lround((Size + 1) / 2.0)) + PadClearanceDistance());
        SetCurrentConnection(nullptr);
        RouteMemoryFamily(A, A.U1(), A.U2(), Offset);
    }
}

// Both sweeps on every layer of the orientation; false after an abort.
bool SweepLayers(bool Vertical)
{
    const TRouterSetup& R = *GetRouterSetup();
    const TLayerDirection Wanted = Vertical ? ld_Vertical : ld_Horizontal;
    for (TLayer L = FirstLayer; L <= LastSignalLayer; ++L) {
        const TLayerDirection D = R.LayerDirection[static_cast<std::size_t>(L)];
        if (D != Wanted && D != ld_NoPreference)
            continue;
        (Vertical ? RouteRunState.VerticalRouteLayer : RouteRunState.HorizontalRouteLayer) = L;
        for (const std::int32_t Direction : { 1, -1 }) {
            MemoryDirection = Direction;
            MemorySweep(TAxis { Vertical });
            if (AbortRequested)
                return false;
        }
    }
    return true;
}

} // namespace

void LayMemoryTrackH(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset)
{
    LayMemoryTrack(TAxis { false }, X1, Y1, X2, Y2, Offset);
}

void LayMemoryTrackV(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset)
{
    LayMemoryTrack(TAxis { true }, Y1, X1, Y2, X2, Offset);
}

void RunMemoryPass()
{
    MemorySideList = nullptr;
    SplitHorizontalConnections();
    if (SweepLayers(false)) {
        SplitVerticalConnections();
        SweepLayers(true);
    }
    MergeMemorySideList();
}
