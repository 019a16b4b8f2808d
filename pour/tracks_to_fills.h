// Tracks to fills: horizontal and vertical tracks become rectangular fills, cut where shorter
// neighbours begin and end so that their edges line up on the polygon grid, and merged into as few
// rectangles as the shared edges allow. The fills are inserted and recorded in the open undo group.
#pragma once

#include "model/primitives.h"

// The tracks are read and left as they are; each fill takes its track's layer, net and polygon.
void ConvertHorizontalTracksToFills(const TTrack* TrackList);
void ConvertVerticalTracksToFills(const TTrack* TrackList);

// The polygon grid's skips: an off-grid coordinate moves past the next grid line to the one after it
// (up) or to the second line below (down).
TCoord SkipGridUp(TCoord A, TCoord Grid);
TCoord SkipGridDown(TCoord A, TCoord Grid);

// The selected horizontal, then the selected vertical tracks of the board become fills, in the
// group "Tracks to Fills"; an abort puts the tracks of the stage back.
void TracksToFillsCommand();
