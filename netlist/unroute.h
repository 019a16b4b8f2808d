// Unrouting: the copper routed for a connection, a net, the connections on a component or the whole
// board taken off again, each removal recorded, and the connections marked unrouted and shown; the
// removal of a component from its nets; and the exact duplicate tracks, vias and arcs taken off the
// board around output and put back afterwards.
#pragma once

#include "model/primitives.h"

#include <unordered_set>

void UnrouteConnection(TConnection* Conn);
void UnrouteAndRedrawConnection(TConnection* Conn);
void UnrouteNet(TNet* Net);
void UnrouteComponent(TComponent* Comp);
// A walk callback over all components: unroutes the selected ones.
void UnrouteSelectedComponent(TComponent* Comp);
void UnrouteAll();
void TransferRoutedPrimitives(TConnection* OldConn, TConnection* NewConn);
void ForgetNetRoutes(TNet* Net);
void SwapConnectionEnds(TConnection* Conn);

// Takes components out of their nets: each pad's node, the connections that end on it and the nets
// left without nodes, every removal recorded. Finish then deletes the copper routed for those
// connections (unless an end is assigned to a plane) and clears, recorded, what the rest of the board
// still names of the nets and connections that left, in one walk of the board for all the components.
class TComponentNetRemoval {
public:
    void Remove(TComponent* Comp);
    void Finish();

private:
    std::unordered_set<const TComponent*> Leaving;
    std::unordered_set<const TNet*> GoneNets;
    std::unordered_set<const TConnection*> GoneConnections;
    std::unordered_set<const TConnection*> Unrouted;
};
// One component, finished at once.
void RemoveComponentFromNets(TComponent* Comp);
// Unlinks and records every component the test accepts, and takes it out of its nets.
void DeleteComponentsMatching(TFunctionRef<bool(TComponent*)> Test);

// With "Remove Duplicates" on: exact duplicates leave the board until RestoreDuplicatePrimitives. The
// board is marked busy in between, so no auto-backup writes it short of its duplicates.
void RemoveDuplicatePrimitives();
void RestoreDuplicatePrimitives();
// How many records are off the board now.
int RemovedDuplicateCount();
