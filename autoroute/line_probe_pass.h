// The line-probe pass: each connection routed by a fixed repertoire of route shapes on the current layer
// pair (straight runs, U-shaped offset runs, 45-degree jogs, then probe jogs, L, Z and U probes), the
// first that lays copper completing it. A pattern lays its route only when every piece of it is clear on
// the layer it is laid on; a failed pattern leaves the board as it was.
#pragma once

#include "autoroute/pass_driver.h"
#include "autoroute/probe_paths.h"
#include "model/model_types.h"

// The nine patterns in the order the pass tries them (the pass driver's table).
std::array<void (*)(), LineProbePatternCount> LineProbePatternTable();

// The two-point patterns, on the route ends record and the layer pair.
void TryStraightRunH();
void TryStraightRunV();
void TryOffsetRunH(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset);
void TryOffsetRunV(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Offset);
void TryDiagonalJogH();
void TryDiagonalJogV();

// The probe patterns.
void TryProbeJogH();
void TryProbeJogV();
void TryLProbes();
void TryZProbes();
void TryUProbes();

// The searches of the probe patterns: the junctions J1 (on end 1's probe) and J2 (on end 2's).
bool SearchJogH(TProbePath& P1, TProbePath& P2, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool SearchJogV(TProbePath& P1, TProbePath& P2, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool FindLCorner1(
    TProbePath& HPath, TProbePath& VPath, TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord& CX, TCoord& CY);
bool FindLCorner2(
    TProbePath& HPath, TProbePath& VPath, TCoord SX, TCoord SY, TCoord EX, TCoord EY, TCoord& CX, TCoord& CY);
bool SearchZH(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool SearchZV(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool SearchUEast(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool SearchUWest(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool SearchUNorth(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
bool SearchUSouth(TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord& J1X, TCoord& J1Y, TCoord& J2X, TCoord& J2Y);
