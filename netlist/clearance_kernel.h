// The clearance kernel: whether a grown shape comes too close to copper that is not its own, the
// first offender found, and the context (current net, connection, polygon, own-copper switches, an
// extra obstacle) that the rule checks, the router and the pour share.
#pragma once

#include "model/clearance_shape.h"
#include "model/primitives.h"
#include "model/spatial_index.h"
#include "services/function_ref.h"

#include <cstdint>

using TConflictKind = std::uint8_t;
constexpr TConflictKind ck_None = 0;
constexpr TConflictKind ck_Fill = 2;
constexpr TConflictKind ck_Pad = 3;
constexpr TConflictKind ck_Via = 4;
constexpr TConflictKind ck_Track = 5;
constexpr TConflictKind ck_String = 6;
constexpr TConflictKind ck_Arc = 7;

// Context: a caller sets what it needs, calls, and restores what it changed.
extern TNet* CurrentNet;
extern TConnection* CurrentConnection;
extern TPolygon* CurrentPolygon;
extern TCoord RouteTrackWidth, RouteViaSize;
// With CurrentNet nil, every candidate offends.
extern bool NoNetConflictsAll;
// Own copper by Group (CheckedSubNet) instead of by net.
extern bool CompareBySubNet;
extern std::int16_t CheckedSubNet;
// Keep-out probes pass at once and keep-out candidates never offend.
extern bool IgnoreKeepOut;
// A pad off the multi-layer offends whenever it overlaps, even own or selected.
extern bool SmdPadsAlwaysConflict;
// Index searches pass over leaves marked done.
extern bool SkipMarkedLeaves;
// Tested before the board; Kind 0 is none.
extern TClearanceShape ClearanceObstacle;
// The shape under test.
extern TClearanceShape ProbeShape;

// The last offender (kept by a search that finds none or hits only the obstacle).
extern TConflictKind ConflictKind;
extern TPad* ConflictPad;
extern TTrack* ConflictTrack;
extern TVia* ConflictVia;
extern TFill* ConflictFill;
extern TStringPrim* ConflictString;
extern TArc* ConflictArc;

// Start-up state of the kernel and of the connected-copper trace.
void InitClearanceKernel();

void SetCurrentNet(TNet* Net);
void SetCurrentConnection(TConnection* Conn);
TNet* GetCurrentNet();
TConnection* GetCurrentConnection();
void SetCurrentPolygon(TPolygon* Polygon);
TPolygon* GetCurrentPolygon();
void SetCheckedSubNet(std::int16_t Group);
void SetSkipMarkedLeaves();
void ClearSkipMarkedLeaves();
void SetClearanceObstacle(TCoord X, TCoord Y, TCoord Radius);
void ResetClearanceObstacle();

// The exemption of pads, vias, tracks, arcs and fills (strings have no net and are never own copper).
bool IsOwnCopper(const TPrimitive* P);

// True when Shape touches an offender. Candidates are grown by the design rules whatever the caller's
// clearance table was. With the spatial index, ReuseCandidates tests the list of the last search again.
bool CheckShapeClearance(TClearanceShape& Shape, bool ReuseCandidates);
// Every offender of Shape, each handed to Visit with ConflictKind, its pointer and LastConflictShape set:
// pads first, then the other kinds, as CheckShapeClearance meets them. The obstacle is not tested and
// Candidates is left as it was; an offender may come twice (a component's own copper without the index).
// A keep-out probe meets nothing, with the index or without.
void ForEachShapeOffender(TClearanceShape& Shape, TFunctionRef<void()> Visit);
// The hit list of the last index search. After Reset the caller owns the list (ReleaseHitList).
THitNode* GetClearanceCandidates();
void ResetClearanceCandidates();
