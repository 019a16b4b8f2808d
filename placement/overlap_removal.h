// Deterministic rework of a model placement: overlapping boxes pushed apart until they abut, then each
// component pulled into line with its nearest neighbour where that makes no new overlap.
#pragma once

#include "placement/annealer.h"

// Both work on the movable positions against the movable and locked boxes, keep the position order,
// and end with the groups re-linked and every sum recomputed.
void SeparateOverlaps(TAnnealer& A);
void CompactPlacement(TAnnealer& A);
// SeparateOverlaps, then CompactPlacement.
void OptimizePlacement(TAnnealer& A);
// Pairs of overlapping boxes among the movable and locked positions.
int CountOverlappingPairs(const TPlacementModel& Model);
