// Route loop removal after a hand-drawn path: the copper at the path's two ends is lifted off the
// board, the old side of a loop that the path closed with the connection's older copper (the copper
// marked ps_RouteMark) is found by tracing and deleted, and what is left is put back; and the division
// of a track at a point.
#pragma once

#include "model/primitives.h"

#include <vector>

// What one end of the path lifted: the connection's old copper (marked) and everything else there.
struct TLiftedCopper {
    std::vector<TTrack*> MarkedTracks, OtherTracks;
    std::vector<TArc*> MarkedArcs, OtherArcs;
    std::vector<TVia*> MarkedVias, OtherVias;
};

// The path runs from RouteStartX/Y of the session settings to the track placement's anchor
// (TrackCorner.StartX/Y). Index 0 of each list is its head.
extern TLiftedCopper EndLiftedCopper;
extern TLiftedCopper StartLiftedCopper;

// Forgets the lifted lists (nothing is inserted or freed).
void ClearLiftedLists();
// With Loop Removal on: lifts the copper at the end point, divides the old track there, makes
// StartLayer current again and lifts the copper at the start point.
void LiftLoopEnds(TLayer StartLayer);
// Deletes the old copper that the path made redundant, each deletion recorded; Layer is the layer on
// which the path ended.
void RemoveRouteLoop(TConnection* Conn, TLayer Layer);
// Puts everything still lifted back on the board.
void RestoreLiftedCopper();

// Moves (X, Y) onto the track (straight across for a vertical or horizontal track, vertically onto a
// slanted one) and divides the track there: the new piece, recorded and marked ps_RouteMark, runs
// from the track's old first point to the point, and the track from the point on. Nil, with the
// track whole, at one of its ends or when no copy can be made.
TTrack* DivideTrackAtPoint(TTrack* Track, TCoord& X, TCoord& Y);
