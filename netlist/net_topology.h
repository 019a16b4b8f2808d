// A net's connections (its from-to pairs, drawn as the ratsnest and routed by the autorouter) derived from
// its nodes and its topology: a weighted nearest-attachment tree, a daisy chain in three variants, a star
// around the source node, or nothing for a manual net. Every change goes into the open undo group.
#pragma once

#include "model/primitives.h"

#include <cstdint>
#include <unordered_set>

// Rebuilds the net's connection list by its topology; a manual net, or one with a routed connection, is
// left alone.
void RebuildNetConnections(TNet* Net);
// The same, with the old ratsnest lines erased first and the new ones drawn after.
void RebuildAndRedrawNetConnections(TNet* Net);

// The steps, each on one net.
void OrderNodesNearestNeighbour(TNet* Net);
void BuildBiasedTree(TNet* Net);
void BuildDaisyChain(TNet* Net);
void BuildStarPoint(TNet* Net);
void DiscardNetConnections(TNet* Net);
// Every track, arc and via (free or a component's) routed for one of these connections, which are leaving
// the board, names none, each change recorded.
void LetCopperGoOfConnections(const std::unordered_set<const TConnection*>& Gone);
void SwapNodeContents(TNode* A, TNode* B);
// The distance the tree minimises: X bias makes vertical distance three times as costly as horizontal,
// Y bias the opposite. In 64 bits: three times a board's height does not fit in 32.
std::int64_t BiasedDistance(TNetTopology Topology, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
