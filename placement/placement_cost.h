// The global placer's four-term cost: connection length (CL), congestion (DN), overlap (OL) and the
// distance of components from a coarse lattice (IR), held as running sums that a move updates from the
// moved components and their nets alone.
#pragma once

#include "placement/placement_model.h"

#include <cstdint>

constexpr double LengthWeight = 6e-06;
constexpr double CongestionWeight = 0.4;
// One overlapping box over one occupancy cell; the full recomputation and the moves use the same unit.
constexpr double OverlapUnit = 4'096.0;

struct TPlacementCosts {
    double LengthSum = 0.0;
    std::int64_t CongestionSum = 0;
    double OverlapSum = 0.0;
    double OffGridSum = 0.0;
    double OverlapWeight = 0.01;
    double OffGridWeight = 3e-05;
    std::int32_t LatticePitch = 5'000'000;

    double Cl() const { return LengthWeight * LengthSum; }
    double Dn() const { return CongestionWeight * double(CongestionSum); }
    double Ol() const { return OverlapWeight * OverlapSum; }
    double Ir() const { return OffGridWeight * OffGridSum; }
};

double PlacementCost(const TPlacementCosts& Costs);
void RecomputePlacementCosts(TPlacementModel& Model, TPlacementCosts& Costs);
void NetTreeLength(TPlacementNet& Net);
double OffGridDistance(const TPlacementComponent& C, std::int32_t Pitch);

// Around a move of one component: MarkComponentNets, RemoveComponentCost, the move, AddComponentCost,
// UnmarkComponentNets.
void MarkComponentNets(TPlacementModel& Model, int Position);
void UnmarkComponentNets(TPlacementModel& Model, int Position);
void RemoveComponentCost(TPlacementModel& Model, TPlacementCosts& Costs, int Position);
void AddComponentCost(TPlacementModel& Model, TPlacementCosts& Costs, int Position);

// The group moves of the annealer; each keeps the sums current.
void MoveGroupTo(TPlacementModel& Model, TPlacementCosts& Costs, int A, TCoord X, TCoord Y);
void SwapGroups(TPlacementModel& Model, TPlacementCosts& Costs, int A, int B);
void RotateGroup(TPlacementModel& Model, TPlacementCosts& Costs, int A, int Q);
