// Pour clipping: every hatch, boundary and surround piece is cut where it crosses an outline piece,
// and each resulting piece survives or is dropped by a keep-away test of its ends and middle against
// the obstacles. Two indexes on the pour layer serve it: outline pieces and obstacles.
#pragma once

#include "model/primitives.h"
#include "pour/box_grid.h"

#include <cstdint>

// Mode 0 keeps pieces wherever they lie; mode 1 also drops a piece whose middle lies outside the polygon.
constexpr int cm_Anywhere = 0;
constexpr int cm_InsideOnly = 1;

// A grid that AddAll fills, under the progress "Preparing Data"; nil after an abort or without memory.
TBoxGrid* BuildPourIndex(std::int32_t Total, TFunctionRef<void(TBoxGrid&)> AddAll);
void FreePourIndex(TBoxGrid*& Index);
// Over copies of OutlineTracks and OutlineArcs.
TBoxGrid* BuildOutlineIndex(TLayer Layer);
// Over copies, on the pour layer, of the obstacles and of every other copper the pour must keep
// clear of near the polygon's box (X1..Y2): a piece that comes near foreign copper without a
// surround is dropped rather than kept. Own is the net exempt with PourOverSameNet (nil: none).
TBoxGrid* BuildObstacleIndex(TLayer Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TNet* Own);

void PourTrackList(int Mode, TTrack*& List, const TBoxGrid* Outline, const TBoxGrid* Obstacles);
void PourArcList(int Mode, TArc*& List, const TBoxGrid* Outline, const TBoxGrid* Obstacles);
TTrack* SplitAndClipTrack(int Mode, const TTrack* Track, const TBoxGrid* Outline, const TBoxGrid* Obstacles);
TArc* SplitAndClipArc(int Mode, TArc* Arc, const TBoxGrid* Outline, const TBoxGrid* Obstacles);
// Against the obstacle index; copper of Net (when given) is exempt.
TTrack* ClipTrackPieces(TNet* Net, int Mode, TTrack* Pieces, const TBoxGrid* Obstacles);
TArc* ClipArcPieces(int Mode, TArc* Pieces, const TBoxGrid* Obstacles);
bool TracksShareEndPoint(const TTrack* A, const TTrack* B);
