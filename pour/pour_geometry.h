// The pour's small geometry toolkit: the keep-away distance of pour copper from each kind of
// obstacle, one keep-away test per kind, and the crossings of tracks and arcs, all on reals.
#pragma once

#include "model/geometry.h"
#include "model/primitives.h"

#include <cstdint>

using TObstacleKind = std::uint8_t;
constexpr TObstacleKind ok_Track = 0;
constexpr TObstacleKind ok_Pad = 1;
constexpr TObstacleKind ok_Fill = 2;
constexpr TObstacleKind ok_Arc = 3;
constexpr TObstacleKind ok_Text = 4;
constexpr TObstacleKind ok_Via = 5;

// Half the router setup's track width (the polygon's during a pour), the track clearance and the
// clearance of Kind.
TCoord PourObstacleOffset(TObstacleKind Kind);

// True when pour copper whose centre line passes through the point would come too near (inclusive).
bool IsPointNearTrack(double PX, double PY, const TTrack* Track);
bool IsPointNearVia(double PX, double PY, const TVia* Via);
bool IsPointNearFill(double PX, double PY, const TFill* Fill);
bool IsPointNearPad(double PX, double PY, const TPad* Pad, int Layer);
bool IsPointNearRoundPad(double PX, double PY, const TPad* Pad, int Layer);
bool IsPointNearRectPad(double PX, double PY, const TPad* Pad, int Layer);
bool IsPointNearArc(double PX, double PY, const TArc* Arc);

// Count is set first (0, 1 or 2); only the outputs up to Count are written.
void TrackArcCrossingAngles(const TArc* Arc, const TTrack* Track, double& Angle1, double& Angle2, std::int16_t& Count);
void ArcArcCrossingAngles(const TArc* ArcA, const TArc* ArcB, double& Angle1, double& Angle2, std::int16_t& Count);
void TrackArcCrossingPoints(const TArc* Arc, const TTrack* Track, TRealPoint& P1, TRealPoint& P2, std::int16_t& Count);
// Axis-parallel centre lines are lengthened by half the width at both ends first, so that a track
// ending against the side of another meets it.
void TrackTrackCrossing(const TTrack* TrackA, const TTrack* TrackB, TRealPoint& Point, bool& Found);

bool ArePointsWithin(double AX, double AY, double BX, double BY, double D);
bool IsPointInPourBox(double PX, double PY, double AX, double AY, double BX, double BY);
bool RealsNearlyEqual(double A, double B);
// Inclusive; a range whose end is not above its start wraps through 0 (equal ends cover every angle).
bool IsAngleInRange(double Angle, double StartAngle, double EndAngle);
void PointOnArcAtAngle(TCoord CenterX, TCoord CenterY, double Angle, TCoord Radius, double& X, double& Y);
TArcGeometry ArcGeometryOf(const TArc* Arc);
// Within Tolerance of the arc's curve between its angles.
bool IsPointOnArcCurve(double PX, double PY, const TArc* Arc, double Tolerance);
