// Interactive track placement: legs from the start point to the corner that the track mode proposes,
// fixed one click at a time, with vias on a layer change, vias and pads on request, back-steps that
// take legs back, the length laid so far, and for a connection being routed its target end.
#pragma once

#include "model/primitives.h"

// Lays tracks from the corner state's start point; Conn nil for free tracks. True when anything was
// placed.
bool PlaceTrackLoop(TConnection* Conn);

// Edit/Place/Track (248): repeated start points, each followed by the loop.
void PlaceTracksCommand();

// No multi-layer pad with a hole lies within Reach of (X, Y).
bool NeedsViaAt(TCoord X, TCoord Y, TCoord Reach);
// Dynamic Reconnect: Conn's far end moves to the node of its net nearest the cursor.
void RetargetConnectionEnd(TConnection* Conn, TCoord& TargetX, TCoord& TargetY);

void RegisterTrackPlacementCommands();
