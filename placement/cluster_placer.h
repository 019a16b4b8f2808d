// The cluster placer, the local mode of Auto Place: inside the keep-out outline it places the board's
// unlocked components group by group and cluster by cluster (a big component with its by-pass
// capacitor above it and the small components it mostly connects to around it), each at the free
// spot nearest to what it connects to; what fits nowhere goes to a strip above the board.
#pragma once

#include "placement/spot_search.h"

#include "model/primitives.h"

#include <deque>
#include <map>
#include <vector>

constexpr int LocalGroupMax = 100;
constexpr int NeighbourMax = 500;
constexpr int LockedLinkPadMax = 200;
constexpr TCoord StagingX = 5'000 * UnitsPerMil;
constexpr TCoord StagingY = 5'000 * UnitsPerMil;
constexpr TCoord ClusterLift = 5'000 * UnitsPerMil;
constexpr TCoord GroupRowStart = 1'000 * UnitsPerMil;
constexpr TCoord FailedStripTop = 30'000 * UnitsPerMil;

using TComponentList = std::deque<TComponent*>;

// One run's data. The board's own component list is empty while the run holds its components in
// these lists; the run gives every one of them back at its end.
struct TLocalPlacement {
    TSpotSearch Search; // the occupied list, the window, PreplacedList and MainList
    TPlacementRect Area; // the keep-out outline's box
    std::vector<TComponentList> Groups; // 1..n; element 0 unused
    TComponentList Failed, Small, Caps;
    std::map<TComponent*, TComponentList> Hung;
    std::map<TComponent*, TComponent*> Cap;
    std::vector<TComponent*> All; // every component at the start, for the relinking
    int Total = 0, Placed = 0;
    bool UseGrouping = true;

    TComponentList& Main() { return Search.MainList; }
    TComponentList& Preplaced() { return Search.PreplacedList; }
    TComponent* CapOf(TComponent* C) const;
    bool HasHung(TComponent* C) const;
};

// The whole run on the current board, in the undo group "Local Placement". False when the keep-out
// layer holds nothing ("No Outline On Keepout Layer" is shown and nothing changes).
bool RunLocalPlacement();

// Parts shared by the two halves of the run.
bool IsPlaced(const TComponent* C);
bool IsFailed(const TComponent* C);
void SetPlaced(TComponent* C, bool On);
void SetFailed(TComponent* C, bool On);
// Orientation 1 landscape, 2 portrait; a turn is about the reference point, recorded, and the
// clearance box is remade.
void TurnToOrientation(TComponent* C, bool Keep, int Orientation);
void MoveClusterBy(TLocalPlacement& Run, TComponent* C, std::int64_t DX, std::int64_t DY);
void MoveGroupBy(TLocalPlacement& Run, const TComponentList& Group, std::int64_t DX, std::int64_t DY);
void GrowClusterBox(TLocalPlacement& Run, TComponent* C);
void GrowGroupBox(TLocalPlacement& Run, const TComponentList& Group);
void PlaceCapAbove(TLocalPlacement& Run, TComponent* Owner);
void SortOutFixedAndFailed(TLocalPlacement& Run);
// The final placement and the finish.
void PlaceAllClusters(TLocalPlacement& Run);
void PlaceLeftovers(TLocalPlacement& Run);
void PlaceFailedOnTop(TLocalPlacement& Run);
void FinishLocalPlacement(TLocalPlacement& Run);
