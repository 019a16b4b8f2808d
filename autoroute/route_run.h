// The service layer under every autorouter pass: the routing run's state, its opening and closing, the
// creation of router copper, the clearance tests of candidate copper, the routing-grid snaps and the
// message pump that keeps the editor alive during a run.
#pragma once

#include "model/connection_ends.h"
#include "model/primitives.h"
#include "model/settings_records.h"
#include "services/date_time.h"

#include <array>
#include <cstdint>

// A connection completed by a pass gets the pass id as its routed-by code; 0 is the manual code.
using TRoutePass = std::int16_t;
constexpr TRoutePass rp_None = 0;
constexpr TRoutePass rp_PreRoute = 1;
constexpr TRoutePass rp_SmdStringer = 2;
constexpr TRoutePass rp_Memory = 3;
constexpr TRoutePass rp_LineProbe = 4;
constexpr TRoutePass rp_Maze = 5;
constexpr TRoutePass rp_Smoothing = 6;
constexpr TRoutePass rp_Miter = 7;
// There is no pass 8.
constexpr TRoutePass rp_SmdFanOut = 9;

// Layer directions of TRouterSetup::LayerDirection.
constexpr TLayerDirection ld_NotUsed = 0;
constexpr TLayerDirection ld_Horizontal = 1;
constexpr TLayerDirection ld_Vertical = 2;
constexpr TLayerDirection ld_NoPreference = 3;

// Valid from BeginRouteRun to EndRouteRun and read by every pass. The width and via size of new router
// copper are the clearance kernel's RouteTrackWidth and RouteViaSize (SetCurrentNet sets them per net).
struct TRouteRunState {
    TRoutePass RoutePassId = rp_None;
    // Repetition inside a pass (maze, smoothing, miter), shown by the status window.
    std::int16_t RoutePassRepeat = 0;
    // The layer pair of the pattern and maze passes; layer vias join these two.
    TLayer HorizontalRouteLayer = 1, VerticalRouteLayer = 16;
    // The scope filter: only connections with an end on this component, of this net, or with an end on a
    // route-marked component.
    TComponent* RouteScopeComponent = nullptr;
    TNet* RouteScopeNet = nullptr;
    bool RouteScopeSelected = false;
    // Per signal layer 1..16 the other layer of its blind/buried pair, else 0; element 0 unused.
    std::array<std::int16_t, 17> BlindViaPartner {};
    // Set by CreateRouterTrack; a pass clears it before a connection and tests it afterwards.
    bool RouteTrackLaid = false;
    // Reach of the line probes.
    TCoord ProbeLimit = 0;
    std::int32_t PassRoutedCount = 0, PassFailedCount = 0;
    std::int32_t PassArcCount = 0, PassPadCount = 0, PassTrackCount = 0, PassViaCount = 0;
    std::int32_t TotalArcCount = 0, TotalPadCount = 0, TotalTrackCount = 0, TotalViaCount = 0;
    std::int32_t TotalConnectionCount = 0, RoutedConnectionCount = 0;
    TTimeOfDay RouteStartTime, PassStartTime;
    TCalendarDate RouteStartDate, PassStartDate;
};

extern TRouteRunState RouteRunState;

// The routing grid in whole board units, Round(RoutingGrid), kept beside the grid by whoever changes it.
inline std::int32_t& RouteGridStep = RouterModuleState.RoutingGridUnits;

// What the editor fills at start-up; null entries do nothing, so a run works headless.
struct TRouterHooks {
    // The pump of a routing run; empty: the abort poll (PollAbort) of the services.
    void (*PumpMessages)() = nullptr;
    // The route status window: open, refresh when open, stop its timer, close.
    void (*OpenStatus)() = nullptr;
    void (*RefreshStatus)() = nullptr;
    void (*StopStatusTimer)() = nullptr;
    void (*CloseStatus)() = nullptr;
    // Every board window but the current one disabled around a run, and enabled again.
    void (*DisableBoardWindows)() = nullptr;
    void (*EnableBoardWindows)() = nullptr;
    // The frame restored, focused and its menu bar enabled.
    void (*RestoreFrameMenu)() = nullptr;
};
extern TRouterHooks RouterHooks;

// The run state and the hooks as start-up leaves them (tests call it around each case).
void ResetRouteRunState();

// A run holds the board from BeginRouteRun to EndRouteRun, and the pass driver for its whole length: while
// it is held, closing a board window or the frame, and the hot keys that could change or free the board,
// are refused by the editor (Esc and the status window's Cancel still work).
void HoldRouteRun();
void ReleaseRouteRun();
bool IsRouteRunActive();

void BeginRouteRun(bool ShowStatus);
void EndRouteRun(bool CloseStatus);
void UpdateRouteStatus();
void CountRouteConnections();
void PumpRouterMessages();
// True when the board has nets; otherwise "No Nets Loaded".
bool CheckNetsLoaded();

bool IsConnectionInRouteScope(const TConnection* Conn);
bool IsNetInRouteScope(const TNet* Net);
bool IsRouteScoped();
void ClearRouteScope();

// Router copper: drawn, on the kernel's current net (and connection and polygon where the kind has them),
// recorded while UndoRecording is on, in the spatial index when one is built, counted.
void CreateRouterTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer);
void CreateRouterVia(TCoord X, TCoord Y, TLayer LayerA, TLayer LayerB);
void CreateRouteLayerVia(TCoord X, TCoord Y);
void CreateRouterPad(TCoord X, TCoord Y, std::uint8_t PlaneConnection);
// Nil when the board refused the arc.
TArc* CreateRouterArc(TCoord CX, TCoord CY, TCoord Radius, double StartAngle, double EndAngle, TLayer Layer);

// True when the candidate keeps every clearance.
bool IsRouteSegmentClear(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer, bool ReuseCandidates);
bool IsViaSpotClear(TCoord X, TCoord Y, TLayer LayerA, TLayer LayerB);
bool IsRouteViaClear(TCoord X, TCoord Y);
bool IsRouteArcClear(
    TCoord CX, TCoord CY, TCoord Radius, double StartAngle, double EndAngle, TLayer Layer, bool ReuseCandidates);
// Equal layers stay; an adjacent odd-even pair is ordered; any other pair becomes the multi-layer.
void NormalizeViaLayers(TLayer& A, TLayer& B);

// RouteTrackWidth / 2 + track clearance + the other class's clearance - 1.
TCoord PadClearanceDistance();
TCoord TrackClearanceDistance();
TCoord ViaClearanceDistance();
TCoord ArcClearanceDistance();
TCoord FillClearanceDistance();
TCoord TextClearanceDistance();

// On the absolute grid through 0.
bool IsOnRouteGrid(TCoord X);
TCoord SnapUpToRouteGrid(TCoord X);
TCoord SnapDownToRouteGrid(TCoord X);
// On the grid through the board origin; the nearer line, the upper one on a tie.
TCoord SnapUpToRouteGridX(TCoord X);
TCoord SnapDownToRouteGridX(TCoord X);
TCoord SnapToRouteGridX(TCoord X);
TCoord SnapUpToRouteGridY(TCoord Y);
TCoord SnapDownToRouteGridY(TCoord Y);
TCoord SnapToRouteGridY(TCoord Y);

// Exchanges the two ends of the route ends record (ConnectionEnds) field by field.
void SwapRouteEnds();
std::int32_t ManhattanDistance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
std::int32_t LesserLongint(std::int32_t A, std::int32_t B);
std::int32_t GreaterLongint(std::int32_t A, std::int32_t B);
