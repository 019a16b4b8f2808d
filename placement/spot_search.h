// The cluster placer's search for free spots: the occupied rectangles, the window a box must stay in,
// the best free reference position for a box near a target, the targets themselves, and the snapping
// to the placement grid. Nothing here draws or records.
#pragma once

#include "model/primitives.h"

#include <deque>
#include <vector>

struct TPlacementRect {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// A box to be placed, as offsets of its corners from its reference point.
struct TBoxOffsets {
    TCoord DX1 = 0, DY1 = 0, DX2 = 0, DY2 = 0;
};

// Stands for "no value yet" in a target coordinate.
constexpr TCoord NoTarget = -999'990'000;
// Nets a target collects at most.
constexpr int TargetNetMax = 100;
// The centre line of a cluster being built, where its big component's centre lies.
constexpr TCoord ClusterCentreX = 5'000 * UnitsPerMil;
constexpr TCoord BesideBigReach = 4'000 * UnitsPerMil;

// What the searches read of the cluster placer's run.
struct TSpotSearch {
    // Rectangles of everything placed or fixed; the list grows as far as the board needs.
    std::vector<TPlacementRect> Occupied;
    TPlacementRect Window;
    // The locked components and the run's main list.
    std::deque<TComponent*> PreplacedList;
    std::deque<TComponent*> MainList;
    TNet* PowerNet1 = nullptr;
    TNet* PowerNet2 = nullptr;

    void AddOccupied(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) { Occupied.push_back({ X1, Y1, X2, Y2 }); }
    // A net that is neither nil nor one of the two power nets.
    bool IsLocalSignalNet(const TNet* Net) const { return Net && Net != PowerNet1 && Net != PowerNet2; }

    // Inside the window and cutting into no occupied rectangle (touching is allowed).
    bool IsSpotFree(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) const;
    // The same without the window.
    bool IsSpotClear(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2) const;

    // The average of the pads, on Comp's local signal nets, of the locked components and of the placed
    // big ones; TX and TY stay when there is nothing to average.
    void ConnectionTarget(const TComponent* Comp, TCoord& TX, TCoord& TY) const;
    // Where Small's nets meet Big's pads, each later pad weighing as much as the earlier ones together.
    void PadAverageTarget(const TComponent* Big, const TComponent* Small, TCoord& TX, TCoord& TY) const;
    // The best free reference position for the box near (TX, TY): beside the locked big components
    // first (unless SkipPreplaced), else beside, at the corners of and along the occupied rectangles.
    // False, with X and Y unchanged, when none is free.
    bool FindFreeSpot(TCoord& X, TCoord& Y, TCoord TX, TCoord TY, const TBoxOffsets& Box, bool SkipPreplaced) const;
    // The clear position nearest the cluster's centre line, within the window's height.
    bool FindSpotBesideBig(TCoord& X, TCoord& Y, TCoord TX, TCoord TY, const TBoxOffsets& Box) const;
};

// The placement grid, g: SnapUp goes one cell past the top of a cell's upper half.
TCoord SnapUpToPlacementGrid(TCoord V);
TCoord SnapToPlacementGrid(TCoord V);
TCoord SnapNearerToPlacementGrid(TCoord V);

void ComponentCentre(const TComponent* Comp, TCoord& X, TCoord& Y);
// The box of the component's primitives grown on every side by half its clearance.
void MakeClearanceBox(TComponent* Comp);
TBoxOffsets BoxOffsetsOf(const TComponent* Comp);
