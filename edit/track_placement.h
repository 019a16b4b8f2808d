// Interactive track placement: legs from the start point to the corner that the track mode proposes,
// fixed one click at a time, with vias on a layer change, vias and pads on request, back-steps that
// take legs back, the length laid so far, and for a connection being routed its target end.
#pragma once

#include "model/primitives.h"

// Lays tracks from the corner state's start point; Conn nil for free tracks. True when anything was
// placed. OwnGroup false: what it places joins the caller's open undo group.
bool PlaceTrackLoop(TConnection* Conn, bool OwnGroup = true);

// The completion key's router: routes the rest of an unrouted connection from its first end, recorded
// for undo (the route commands fill it; null: the key does nothing).
extern void (*RouteRestOfConnection)(TConnection* Conn);

// Moves one end of Conn to the point on Layer and records the move: a virtual pad already at that end
// is moved (its move and layer change recorded), otherwise the new end link is recorded.
void MoveConnectionEndWithUndo(TConnection* Conn, TNet* Net, TLayer Layer, TCoord X, TCoord Y, bool FirstEnd);

// Edit/Place/Track (248): repeated start points, each followed by the loop.
void PlaceTracksCommand();

// No multi-layer pad with a hole lies within Reach of (X, Y).
bool NeedsViaAt(TCoord X, TCoord Y, TCoord Reach);
// Dynamic Reconnect: Conn's far end moves to the node of its net nearest the cursor.
void RetargetConnectionEnd(TConnection* Conn, TCoord& TargetX, TCoord& TargetY);

void RegisterTrackPlacementCommands();
