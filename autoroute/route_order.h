// The order in which the passes route the board's connections: net priority, then the density under each
// connection, straight connections before slanted ones, position across the board, then a per-connection key.
#pragma once

#include "model/primitives.h"

#include <cstdint>

// Sorts a chain of connections and answers its new head; lists of fewer than two come back unchanged.
TConnection* SortRouteConnections(TConnection* List);
void ComputeRouteKey(TConnection* Conn);
// The list sort's comparison: A greater than B means A is routed after B.
bool CompareRouteOrder(TRecordLinks* A, TRecordLinks* B, std::uint8_t Mode);
