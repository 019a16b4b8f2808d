// The first pass of a run: finds which pads of each net existing copper already joins, marks those
// connections routed, gives the copper the net it touches, and rebuilds each net's connections into
// routed chains inside each copper island and unrouted links between the islands.
#pragma once

#include "model/primitives.h"

#include <cstdint>

void PreRouterPass();
void PreRouteNet(TNet* Net);
// Clears the net of every track, arc, fill and via (only the scope net's when a net is scoped).
void ClearCopperNets();
std::int32_t HalfManhattanDistance(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
