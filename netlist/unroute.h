// Unrouting: the copper routed for a connection, a net, the connections on a component or the whole
// board taken off again, each removal recorded, and the connections marked unrouted and shown; the
// removal of a component from its nets; and the exact duplicate tracks, vias and arcs taken off the
// board around output and put back afterwards.
#pragma once

#include "model/primitives.h"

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

// Takes the component's pads out of their nets, with the connections that end on it (their copper
// unrouted first unless an end connects to a plane) and the nets left without connections; every
// removal is recorded.
void RemoveComponentFromNets(TComponent* Comp);
// Unlinks and records every component the test accepts, and takes it out of its nets.
void DeleteComponentsMatching(TFunctionRef<bool(TComponent*)> Test);

// With "Remove Duplicates" on: exact duplicates leave the board until RestoreDuplicatePrimitives. The
// board is marked busy in between, so no auto-backup writes it short of its duplicates.
void RemoveDuplicatePrimitives();
void RestoreDuplicatePrimitives();
// How many records are off the board now.
int RemovedDuplicateCount();
