// The probe paths of the line-probe pass: the polylines that probe walks lay out on one layer, the
// questions the patterns ask of them (where they cross a line or each other, where two meet, whether two
// close points join without a via), and the plan that turns the useful parts of the paths into copper.
#pragma once

#include "model/model_types.h"

#include <array>
#include <cstdint>

// A probe path's segment: X1 <= X2, and Y1 <= Y2 when vertical; a 45-degree step may run either way.
struct TProbeSegment {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool IsHorizontal() const { return Y1 == Y2; }
    bool IsVertical() const { return X1 == X2; }
    bool IsRising() const { return X2 - X1 == Y2 - Y1; }
    bool IsFalling() const { return X2 - X1 == Y1 - Y2; }
};

constexpr int ProbePathCapacity = 100;

struct TProbePath {
    // Segments[0 .. Count - 1] in walk order.
    std::array<TProbeSegment, ProbePathCapacity> Segments {};
    std::int16_t Count = 0;
    TLayer Layer = 1;
    void Clear() { Count = 0; }
    bool Empty() const { return Count == 0; }
    TProbeSegment& Last() { return Segments[static_cast<std::size_t>(Count - 1)]; }
    const TProbeSegment& At(int I) const { return Segments[static_cast<std::size_t>(I)]; }
};

// The queries answer this when they find nothing; board coordinates are never negative.
constexpr TCoord NoProbePoint = -1;

// The paths of the patterns, made once: Z and U patterns use ZPaths, the L patterns LPaths[0..1] and the
// probe jogs LPaths[0..1] (horizontal) and LPaths[2..3] (vertical).
extern std::array<TProbePath, 4> ZPaths;
extern std::array<TProbePath, 4> LPaths;

// Ignored on a full path.
void AppendProbeSegment(TProbePath& Path, TCoord Xa, TCoord Ya, TCoord Xb, TCoord Yb);
TCoord PathYAtX(const TProbePath& Path, TCoord X);
TCoord PathXAtY(const TProbePath& Path, TCoord Y);
TCoord PathMaxY(const TProbePath& Path);
TCoord PathMinY(const TProbePath& Path);
TCoord PathMaxX(const TProbePath& Path);

// Where the path walked along X (A) and the path walked along Y (B) cross; the last pair that meets wins.
bool FindPathCrossing(const TProbePath& A, const TProbePath& B, TCoord& X, TCoord& Y);
enum class TOverlapEnd { Low, High };
// Where two paths first run together along one horizontal (vertical) line, at the low or high end of the
// overlap, else where they share an end point.
bool FindHorizontalMeeting(const TProbePath& A, const TProbePath& B, TOverlapEnd End, TCoord& X, TCoord& Y);
bool FindVerticalMeeting(const TProbePath& A, const TProbePath& B, TOverlapEnd End, TCoord& X, TCoord& Y);

// An object at A and a via at B too close for a via between them (their extents share a grid cell along
// both axes), with the straight segment between them clear on both route layers.
bool IsShortJoinClear(
    TCoord AX, TCoord AY, TCoord BX, TCoord BY, TCoord ASizeX, TCoord ASizeY, TCoord BSizeX, TCoord BSizeY);
bool AreLayersCompatible(TLayer RouteLayer, TLayer EndLayer);

// Replaces BPath by one tested straight segment from (X, Y) to APath, moving J to where it meets APath.
void ShortcutToPath(const TProbePath& APath, TProbePath& BPath, TCoord X, TCoord Y, TCoord& JX, TCoord& JY);
// Replaces a walked leg by a straight drop from (CX, CY) to P1 where that and its via are clear.
void StraightenVerticalLeg(
    const TProbePath& P1, TProbePath& Leg, TCoord CX, TCoord CY, TCoord& JX, TCoord& JY, TLayer Layer);
void StraightenHorizontalLeg(
    const TProbePath& P1, TProbePath& Leg, TCoord CX, TCoord CY, TCoord& JX, TCoord& JY, TLayer Layer);

// A route is planned piece by piece and laid only when every piece passes its clearance test on the layer
// it will be laid on, so a pattern either lays its whole route or nothing.
void BeginProbePlan();
void PlanProbeTrack(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TLayer Layer);
void PlanProbeVia(TCoord X, TCoord Y);
// The part of Path from its start point S to the junction J, on Layer.
void EmitProbePath(const TProbePath& Path, TCoord SX, TCoord SY, TCoord JX, TCoord JY, TLayer Layer);
// Tests the plan and lays it; false (nothing laid) when a piece is blocked or the plan has no copper.
bool LayProbePlan();
// The Z and U routes: P1 from end 1 to J1, P2 from end 2 to J2, the leg J1 to J2, with their vias.
bool EmitThreePieceRoute(
    TProbePath& P1, TProbePath& P2, TProbePath& Leg, TCoord J1X, TCoord J1Y, TCoord J2X, TCoord J2Y);
