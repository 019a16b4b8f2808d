// Manual Route: connections routed by hand one after another. Each cycle picks a ratsnest line or a
// track of a connection, hands the drawing to the track placement, closes the path onto the target
// pad when it ends near it, re-targets the connection when the path ended on another pad of the net,
// and removes the loop the path may have closed with the connection's older copper. Each cycle is
// one undo step.
#pragma once

#include "model/primitives.h"

// Command 280.
void ManualRoute();
// One placement with its completion; true when the connection was completed onto its target.
bool RouteConnectionByHand(TNet* Net, TConnection* Conn);
// A multi-layer pad has its centre exactly at the point.
bool IsMultiLayerPadAt(TCoord X, TCoord Y);

// Installs the command and the track placement's completion key.
void RegisterManualRouteCommand();
