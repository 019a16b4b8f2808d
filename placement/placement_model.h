// The global placer's compact copy of the board: the placement region, keep-out rectangles, every
// component as a box with its pins and every net as a list of pins, with the operations the annealer,
// the overlap removal and the write-back share.
#pragma once

#include "model/model_types.h"
#include "placement/component_classes.h"

#include <cstdint>
#include <string>
#include <vector>

struct TComponent;

struct TKeepOutRect {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TPlacementPin {
    TCoord X = 0, Y = 0;
    std::string Designator;
    // Model net number; 0 for no net, a by-pass net or a net without nodes.
    int Net = 0;
    // Component number: the component's place in the board's list, from 1.
    int Component = 0;
};

struct TPlacementComponent {
    TPlacementClass Class = pc_Small;
    int QuarterTurns = 0;
    int RingNext = 0, RingPrev = 0;
    TCoord GroupWidth = 0, GroupHeight = 0;
    TCoord GroupCenterX = 0, GroupCenterY = 0;
    bool Visited = false;
    int Group = 0;
    std::string Designator;
    TLayer Layer = 1;
    bool AllSmd = false;
    TCoord RefX = 0, RefY = 0;
    TCoord Width = 0, Height = 0;
    TCoord CenterX = 0, CenterY = 0;
    bool Movable = true;
    bool ChainVisited = false;
    std::vector<TPlacementPin> Pins;
    // The board component this entry stands for; the write-back finds it by this, not by its name.
    TComponent* Source = nullptr;
};

struct TPlacementNet {
    std::uint8_t Dirty = 0, Pending = 0;
    // Tree order; each points into its component's Pins, which never reallocate after the build.
    std::vector<TPlacementPin*> Pins;
    // For each pin of Pins the index (from 0) of its tree partner.
    std::vector<int> Partner;
    std::vector<TPlacementPin*> NodePins;
    double Length = 0.0;
};

constexpr TCoord CongestionCellSize = 2'560'000;
constexpr TCoord OccupancyCellSize = 640'000;

// A grid of cells 0..Cols by 0..Rows.
struct TCellGrid {
    int Cols = 0, Rows = 0;
    std::vector<std::int32_t> Cells;
    void Reset(int C, int R)
    {
        Cols = C, Rows = R;
        Cells.assign(static_cast<std::size_t>(C + 1) * static_cast<std::size_t>(R + 1), 0);
    }
    std::int32_t& At(int Col, int Row)
    {
        return Cells[static_cast<std::size_t>(Col) * static_cast<std::size_t>(Rows + 1)
            + static_cast<std::size_t>(Row)];
    }
};

// Moved, never copied: the nets point into the components' pins.
struct TPlacementModel {
    TPlacementModel() = default;
    TPlacementModel(const TPlacementModel&) = delete;
    TPlacementModel& operator=(const TPlacementModel&) = delete;
    TPlacementModel(TPlacementModel&&) = default;
    TPlacementModel& operator=(TPlacementModel&&) = default;

    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TCoord Width = 0, Height = 0;
    std::vector<TKeepOutRect> KeepOuts;
    // By net number 1..NetCount; element 0 is unused.
    std::vector<TPlacementNet> Nets;
    int NetCount = 0;
    int ComponentCount = 0, LockedCount = 0, MovableCount = 0, BypassCount = 0;
    // By component number 1..ComponentCount; element 0 is unused. Never reordered.
    std::vector<TPlacementComponent> Entries;
    // Order[Position] = component number; positions 1..N movable, then locked, then by-pass capacitors.
    std::vector<int> Order;
    std::vector<int> SavedOrder;
    TCoord CapMax = 0, CapMin = 0;
    TCellGrid Congestion;
    TCellGrid TopOccupancy, BottomOccupancy;
    bool Built = false;

    TPlacementComponent& At(int Position)
    {
        return Entries[static_cast<std::size_t>(Order[static_cast<std::size_t>(Position)])];
    }
    const TPlacementComponent& At(int Position) const
    {
        return Entries[static_cast<std::size_t>(Order[static_cast<std::size_t>(Position)])];
    }
    // Positions 1..Last() are the movable and locked ones.
    int LastPlaced() const { return ComponentCount - BypassCount; }
};

constexpr int bc_Region = 1;
constexpr int bc_KeepOuts = 2;
constexpr int bc_Locked = 4;
constexpr int bc_All = bc_Region | bc_KeepOuts | bc_Locked;

// The keep-out layer's extents, else the board's extents.
void ComputePlacementRegion(TPlacementModel& Model);
// Builds the model from the current board inside the region already set; false (with the model
// released) when memory ran out, in which case AbortRequested is set.
bool BuildPlacementModel(TPlacementModel& Model);
// Copies every component's class (ClassifyComponents) into the model.
void ClassifyModelComponents(TPlacementModel& Model);
void PrepareModelOrder(TPlacementModel& Model);
void LinkPlacementGroups(TPlacementModel& Model);
void PlaceBypassCapacitors(TPlacementModel& Model);
void MoveComponent(TPlacementModel& Model, int Position, TCoord X, TCoord Y);
void RotateQuarterTurns(TPlacementModel& Model, int Position, int Q);
bool BoxConflicts(const TPlacementModel& Model, TCoord X, TCoord Y, TCoord W, TCoord H, int Kind);
bool ModelBoxesOverlap(const TPlacementModel& Model, int A, int B);
void ReleasePlacementModel(TPlacementModel& Model);
