// Obstacle surrounds: a closed ring of tracks and arcs around every obstacle's copper at the
// keep-clear distance. The clipping cuts the hatch where it crosses a ring, and the ring pieces
// themselves are poured as the copper edge around the obstacle.
#pragma once

#include "pour/pour_state.h"

// Mode 0 during a pour, 1 for the keep-clear outlines of Convert Selected Outline.
constexpr int sm_Pour = 0;
constexpr int sm_Outline = 1;

// The distance from an obstacle's copper edge to the centre line of its surround.
TCoord SurroundOffset(TPourObstacleKind Kind);

// Every obstacle of ObstacleList gets its surround in OutlineTracks and OutlineArcs (both set empty
// first). A string leaves the list; the tracks standing for its text take its place.
void PrepareOutlinePieces(int Mode, TLayer Layer);

// Start < End: one arc; Start > End: Start to 360 and 0 to End; equal: nothing.
void AddSurroundArc(TCoord CX, TCoord CY, TCoord R, double Start, double End, TLayer Layer);
// The sides of the box's octagon (corners cut by Cut) within the range of directions; End not above
// Start wraps, so equal ends give the whole octagon.
void AddOctagonSides(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Cut, double Start, double End, TLayer Layer);

void AddTrackSurround(int Mode, const TTrack* Track, TLayer Layer);
void AddPadSurround(int Mode, const TPad* Pad, TLayer Layer);
void AddViaSurround(int Mode, const TVia* Via, TLayer Layer);
void AddFillSurround(const TFill* Fill, TLayer Layer);
void AddArcSurround(const TArc* Arc, TLayer Layer);
void AddStringSurround(const TStringPrim* Str, TLayer Layer);

// The tracks that stand for strings' texts in the obstacle index; freed with the pour's work.
extern TTrack* StringStandInTracks;
