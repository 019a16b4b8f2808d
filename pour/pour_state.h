// The pour's work area and list state: the outline being poured, the obstacle list, the lists of
// pieces the phases hand on, the copies behind the two indexes, and the commit and release of the
// pieces. One pour runs at a time.
#pragma once

#include "model/primitives.h"
#include "pour/box_grid.h"

#include <cstdint>
#include <vector>

using TPourObstacleKind = std::uint8_t;
constexpr TPourObstacleKind po_Track = 1;
constexpr TPourObstacleKind po_Pad = 2;
constexpr TPourObstacleKind po_Fill = 3;
constexpr TPourObstacleKind po_Arc = 4;
constexpr TPourObstacleKind po_String = 5;
constexpr TPourObstacleKind po_Via = 6;

struct TPourObstacle {
    TPourObstacle* Next = nullptr;
    TPrimitive* Primitive = nullptr;
    TPourObstacleKind Kind = 0;
};

struct TOutlinePoint {
    TCoord X = 0, Y = 0;
};

// The outline being poured: PolygonPoints[i] is vertex i (the last repeats the first), and
// PolygonEdgeArcs[i] the arc of the edge that ends at point i (nil: straight; entry 0 unused).
extern std::vector<TOutlinePoint> PolygonPoints;
extern std::vector<TArc*> PolygonEdgeArcs;
extern TNet* PourNet;
// Set from the start of a polygon command to its end; the clearance kernel then takes copper
// without a net as foreign.
extern bool PourInProgress;

extern TPourObstacle* ObstacleList;
extern TTrack* HorizontalHatchTracks;
extern TTrack* VerticalHatchTracks;
extern TTrack* BoundaryTracks;
extern TArc* BoundaryArcs;
extern TTrack* OutlineTracks;
extern TArc* OutlineArcs;
extern TTrack* ConnectionTracks;

extern TTrack* OutlineTrackCopies;
extern TArc* OutlineArcCopies;
extern TTrack* ObstacleTrackCopies;
extern TArc* ObstacleArcCopies;
extern TVia* ObstacleViaCopies;
extern TPad* ObstaclePadCopies;
extern TFill* ObstacleFillCopies;
extern TStringPrim* ObstacleStringCopies;

extern TBoxGrid* ObstacleIndex;
extern TBoxGrid* OutlineIndex;

// The outline of a polygon record into the work area.
void LoadPolygonOutline(const TPolygon* Polygon);

// Every list and copy list empty (what an earlier pour left is the caller's), no current net, and
// PourInProgress set.
void ResetPourState();
// Clears PourInProgress and the kernel switch it holds.
void EndPourState();

bool AddObstacle(TPrimitive* Primitive, TPourObstacleKind Kind);
std::int32_t ObstacleCount();
void SelectObstacles();
void DeselectObstacles();
// Every board primitive, free or owned by a component, whose visited (selected) flag is set.
void CollectVisitedObstacles();
void CollectSelectedObstacles();
void TakeSelectionAsObstacles();

// Pieces to the board: the current net and polygon, no route connection, recorded in the open group.
void CommitPourTrack(TTrack* Track);
void CommitPourArc(TArc* Arc);
// Given the current net and polygon but left off the board (the fill conversion consumes it).
void AdoptHatchTrack(TTrack* Track);

// Frees the copies and the obstacle nodes; after an abort also the outline lists and the three lists given.
void ReleasePourWork(TTrack*& Connection, TTrack*& Horizontal, TTrack*& Vertical);

std::int32_t ListLength(const TTrack* List);
std::int32_t ListLength(const TArc* List);
// Moves every record of Source to the head of Target (Source's order reversed); Source ends empty.
TTrack* PrependTrackList(TTrack* Target, TTrack*& Source);
TArc* PrependArcList(TArc* Target, TArc*& Source);
void FreeTrackList(TTrack*& List);
void FreeArcList(TArc*& List);

// Lends the router setup's track width and grid to the polygon for the life of the object.
class TLentRouterSetup {
public:
    TLentRouterSetup(TCoord TrackWidth, TCoord GridSize);
    ~TLentRouterSetup();
    TLentRouterSetup(const TLentRouterSetup&) = delete;
    TLentRouterSetup& operator=(const TLentRouterSetup&) = delete;

private:
    TCoord SavedWidth;
    double SavedGrid;
};
