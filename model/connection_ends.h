// A connection's two end points with their layers and pad sizes, in one shared record that track placement,
// the connection pick, the ratsnest and the router read; and the corner that track placement proposes
// between the start point and the cursor for the current track mode.
#pragma once

#include "model/primitives.h"
#include "model/session_settings.h"

#include <array>
#include <cstdint>

struct TConnectionEnds {
    TNet* Net = nullptr;
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    TLayer Layer1 = 0, Layer2 = 0;
    // Per signal layer: 1 the pad's top size, 2..15 its mid-layer size, 16 its bottom size; element 0 unused.
    std::array<TCoord, LastSignalLayer + 1> End1XSize {}, End2XSize {}, End1YSize {}, End2YSize {};
};

extern TConnectionEnds ConnectionEnds;

using TTrackMode = std::int16_t;
constexpr TTrackMode tm_Direct = 1;
constexpr TTrackMode tm_Orthogonal = 2;
constexpr TTrackMode tm_Diagonal = 3;
constexpr TTrackMode tm_ArcCorner = 4;

// Fills ConnectionEnds from the connection's two pads. Order puts a horizontal or vertical pair left to right
// or bottom to top; Snap puts the ends on the routing grid. False, record untouched, when a node or pad is
// missing.
bool CopyConnectionEnds(const TConnection* Conn, bool Order, bool Snap);
bool LoadConnectionEnds(const TConnection* Conn);
bool LoadConnectionEndsUnordered(const TConnection* Conn);
bool LoadConnectionRouteEnds(const TConnection* Conn);

// The mode after Mode when Space steps it: 1, 2, 3, 4, then 1 again.
TTrackMode NextTrackMode(TTrackMode Mode);
// The corner from Corner's start point towards the cursor (CX, CY) in Mode: fills Corner's corner and arc.
void ComputeTrackCornerAt(TTrackMode Mode, TCoord CX, TCoord CY, TTrackCorner& Corner);
// The same for the session's track mode and corner, towards the board cursor.
void ComputeTrackCorner();
