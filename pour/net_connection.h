// The pour's late phases for a plane with a net: spokes from the net's pads into the pour, and the
// removal of pour copper that no touching copper joins to a pad of the net.
#pragma once

#include "model/primitives.h"
#include "pour/box_grid.h"

// Up to four axis spokes from every pad of Net in the obstacle list whose centre lies in the outline,
// each kept only when its outer end lies inside and it comes near no copper of another net.
TTrack* ConnectPadsToNet(TLayer Layer, TNet* Net, const TBoxGrid* Obstacles);
// Horizontal, Vertical, OutlineTracks and OutlineArcs keep only what touching copper (spokes included)
// joins to a pad of Net in the obstacle list; the spokes all stay. False when the phase's index could
// not be built (the lists are then left whole).
bool DropDeadCopper(TTrack*& Connection, TTrack*& Horizontal, TTrack*& Vertical, TTrack*& Outline, TArc*& Arcs,
    TLayer Layer, TNet* Net);
TTrack* KeepSelectedTracks(TTrack* List);
TArc* KeepSelectedArcs(TArc* List);
