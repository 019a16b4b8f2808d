// Track edits that reshape copper in place: drag a track end with what ends there, break a track
// at the cursor, re-route it corner by corner, and un-route a track the router laid.
#pragma once

#include "model/primitives.h"

// Drags the end of PickCursor.Track nearer the cursor.
void DragTrackEnd();
// Splits the track at the cursor and drags the break point; true when accepted.
bool BreakTrack(TTrack* Track);
// Breaks again and again at the new corner until a break is cancelled.
void RerouteTrack(TTrack* Track);
// Removes a routed track and gives its connection the end back.
void UnrouteTrack(TTrack* Track);

// Drag Ends 184 and at the cursor 185; Break Tracks 49 and at the cursor 48; Re-Route 253 and at the
// cursor 252; Un-Route Track 536.
void RegisterTrackReshapeCommands();
// The Shift+Ctrl click: the track under the board cursor is broken there.
void BreakTrackAtBoardCursor();
