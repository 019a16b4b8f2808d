// A traced path laid as router tracks and vias once every piece passes its clearance test; routed
// connections taken off the board into pending lists and put back or deleted; and the cell map readied for
// the net being routed and painted back as an obstacle afterwards.
#pragma once

#include "autoroute/maze_search.h"
#include "model/primitives.h"

#include <cstdint>
#include <vector>

extern std::int16_t RippedCount;

bool CommitPath(TPath& Path, int Count);
void RecordClearanceBlocker();
void RipUpConnection(TConnection* Conn);
// Rips up the connections in the way at one cell until it is clear; gives up and puts back what it took
// when something in the way may not be ripped up.
void RipUpBlockersAt(std::int32_t X, std::int32_t Y, int Layer);
void RestoreConnectionRouting(TConnection* Conn);
void RestoreRippedConnections();
void DiscardRippedPrimitives();
bool HasRippedPrimitives();
// Pending vias routed for Conn or for no connection.
int CountRippedVias(const TConnection* Conn);
bool CanRipUpConnection(TConnection* Conn);
void PrepareNetCells(TNet* Net);
void MarkNetAsObstacle(TNet* Net);
// Only the connections that Wanted accepts, when it is given.
void RipUpFailedNetCopper(TNet* Net, bool (*Wanted)(const TConnection*) = nullptr);

// Every net's signal-layer copper in board-walk order and its gathered route connections in list order,
// taken once for a smoothing pass: smoothing a net changes only that net's copper, so a later net's lists
// are still what a walk of the board would give, without walking the board once per net.
void StartNetWalks();
void StopNetWalks();
// The net's gathered route connections in list order.
std::vector<TConnection*> NetRouteConnections(const TNet* Net);
