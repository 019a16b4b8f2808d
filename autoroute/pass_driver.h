// The autorouter's pass driver: one routing run over the current board with its preconditions, log,
// spatial index and route list, the enabled passes in their fixed order, and the result saved; the
// per-item steps of the stringer, fan-out and line-probe passes; the maze pass alone; and one connection
// routed by the line probe.
#pragma once

#include "autoroute/route_run.h"

#include <array>
#include <cstdint>

// A surface-mount pad handed to the stringer or the fan-out: its centre, its size on its layer, the box
// of its component, its layer, and for the stringer the relief code of its plane and the relief sizes.
struct TSmdPadSite {
    TCoord X = 0, Y = 0, XSize = 0, YSize = 0;
    TCoord BoxX1 = 0, BoxY1 = 0, BoxX2 = 0, BoxY2 = 0;
    TLayer Layer = 1;
    std::uint8_t ReliefCode = 0;
    TCoord ReliefWidth = 0, ReliefGap = 0;
};

constexpr int LineProbePatternCount = 9;

// The pass engines the driver runs. Each pass fills its entry when it is built; a pass whose entry is
// empty does not run and is logged as not used, whatever its switch says.
struct TRoutePassEngines {
    void (*PreRouter)() = nullptr;
    // True when it joined the pad to its plane.
    bool (*SmdStringer)(const TSmdPadSite& Site) = nullptr;
    void (*SmdFanOut)(const TSmdPadSite& Site, TPad* Pad, bool IsEnd1) = nullptr;
    void (*MemoryPass)() = nullptr;
    // The line-probe patterns in the order they are tried, up to the first empty entry; each works on
    // the route ends record and the current layer pair and lays copper through CreateRouterTrack.
    std::array<void (*)(), LineProbePatternCount> LineProbePatterns {};
    // The maze pass with its smoothing repetitions, which logs its own lines; StandAlone for the
    // maze-only command.
    void (*MazePass)(bool StandAlone) = nullptr;
    void (*MiterPass)() = nullptr;
    // The route list in routing order; empty: the list keeps its order.
    TConnection* (*SortRouteConnections)(TConnection* Head) = nullptr;
};

extern TRoutePassEngines RoutePassEngines;
// The engines built so far (what RoutePassEngines holds at start-up).
TRoutePassEngines BuiltRoutePassEngines();

// One full run with the current scope filter.
void RunAutorouterPasses();
// The maze pass only: no log, status window, spatial index or result file.
void RunMazePassAlone();
// One connection by the line-probe step in a run of its own, recorded for undo.
void RouteConnectionByLineProbe(TConnection* Conn);

bool HasRoutingLayer();
void FillBlindViaPartners();

// The pass steps.
void StringerComponentStep(TComponent* Comp);
void StringerPadStep(TPad* Pad);
void MarkPadPlaneConnectionsRouted(TPad* Pad);
void FanOutConnectionStep(TConnection* Conn);
void FanOutPadStep(TPad* Pad, TComponent* Comp, bool IsEnd1);
void LineProbeConnectionStep(TConnection* Conn);
void ProbeConnectionOnAllLayerPairs();
void TryProbeLayerPair(TLayer A, TLayer B);
