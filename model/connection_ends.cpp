// Connection ends and the proposed track corner.
#include "model/connection_ends.h"

#include "model/board.h"
#include "model/primitive_access.h"
#include "model/settings_records.h"

#include <cmath>
#include <cstdlib>
#include <utility>

// Copies the two pads of a connection into one shared record, and works out where a track bends
// between its start point and the cursor. The three load functions are CopyConnectionEnds with
// fixed flags, and each successful load overwrites ConnectionEnds, so its values must be used
// before the next one. The corner code is independent of that record: it reads the start point
// from a TTrackCorner and writes the corner and arc back into it.
TConnectionEnds ConnectionEnds;

namespace {

void CopyPadSizes(
    const TPad* Pad, std::array<TCoord, LastSignalLayer + 1>& XSize, std::array<TCoord, LastSignalLayer + 1>& YSize)
{
    XSize[FirstLayer] = Pad->TopXSize;
    YSize[FirstLayer] = Pad->TopYSize;
    for (int L = FirstLayer + 1; L < LastSignalLayer; ++L) {
        XSize[static_cast<std::size_t>(L)] = Pad->MidXSize;
        YSize[static_cast<std::size_t>(L)] = Pad->MidYSize;
    }
    XSize[LastSignalLayer] = Pad->BottomXSize;
    YSize[LastSignalLayer] = Pad->BottomYSize;
}

// Grid points are counted from the origin: with origin 100 and grid 25, 190 is 3.6 steps, rounds
// to 4 and gives 200. A grid of zero or less leaves the coordinate as it is, which also avoids a
// division by zero.
TCoord SnapToGrid(TCoord C, TCoord Origin, double Grid)
{
    if (Grid <= 0.0)
        return C;
    const double Steps = std::round((static_cast<double>(C) - Origin) / Grid);
    return static_cast<TCoord>(std::llround(Origin + Steps * Grid));
}

} // namespace

bool CopyConnectionEnds(const TConnection* Conn, bool Order, bool Snap)
{
    if (!Conn || !Conn->Node1 || !Conn->Node2 || !Conn->Node1->Pad || !Conn->Node2->Pad)
        return false;
    const TPad* P1 = Conn->Node1->Pad;
    const TPad* P2 = Conn->Node2->Pad;
    TConnectionEnds& E = ConnectionEnds;
    // The net comes from the first node's pad, and the ordering below does not exchange it.
    E.Net = P1->Net;
    E.X1 = P1->X;
    E.Y1 = P1->Y;
    E.Layer1 = P1->Layer;
    CopyPadSizes(P1, E.End1XSize, E.End1YSize);
    E.X2 = P2->X;
    E.Y2 = P2->Y;
    E.Layer2 = P2->Layer;
    CopyPadSizes(P2, E.End2XSize, E.End2YSize);
    // Layers and sizes move together with their end. The test uses exact pad coordinates before
    // snapping, so a pair that only snapping would align keeps its node order, as does a diagonal
    // pair.
    if (Order && ((E.Y1 == E.Y2 && E.X2 < E.X1) || (E.X1 == E.X2 && E.Y2 < E.Y1))) {
        std::swap(E.X1, E.X2);
        std::swap(E.Y1, E.Y2);
        std::swap(E.Layer1, E.Layer2);
        std::swap(E.End1XSize, E.End2XSize);
        std::swap(E.End1YSize, E.End2YSize);
    }
    // Without a board or router setup the ends stay on the pad centres, and the call still
    // succeeds.
    if (Snap && CurrentBoard && CurrentBoard->RouterSetup) {
        const double Grid = CurrentBoard->RouterSetup->RoutingGrid;
        const TCoord OX = GetBoardOriginX();
        const TCoord OY = GetBoardOriginY();
        E.X1 = SnapToGrid(E.X1, OX, Grid);
        E.Y1 = SnapToGrid(E.Y1, OY, Grid);
        E.X2 = SnapToGrid(E.X2, OX, Grid);
        E.Y2 = SnapToGrid(E.Y2, OY, Grid);
    }
    return true;
}

bool LoadConnectionEnds(const TConnection* Conn)
{
    return CopyConnectionEnds(Conn, true, false);
}

bool LoadConnectionEndsUnordered(const TConnection* Conn)
{
    return CopyConnectionEnds(Conn, false, false);
}

bool LoadConnectionRouteEnds(const TConnection* Conn)
{
    return CopyConnectionEnds(Conn, true, true);
}

// A value outside the known modes also restarts at tm_Direct.
TTrackMode NextTrackMode(TTrackMode Mode)
{
    return Mode >= tm_Direct && Mode < tm_ArcCorner ? static_cast<TTrackMode>(Mode + 1) : tm_Direct;
}

// The slope from start to cursor selects the case. Below 0.5 or above 2 in size the corner is
// right-angled in the three bending modes; between those limits tm_Orthogonal keeps a right angle,
// while the diagonal and arc modes begin with a 45 degree leg.
void ComputeTrackCornerAt(TTrackMode Mode, TCoord CX, TCoord CY, TTrackCorner& K)
{
    K.ArcRadius = K.ArcCenterX = K.ArcCenterY = 0;
    K.ArcStartAngle = K.ArcEndAngle = 0;
    if (Mode == tm_Direct) {
        K.CornerX = CX;
        K.CornerY = CY;
        return;
    }
    // Differences in 64 bits: start and cursor may lie a whole board apart.
    const std::int64_t DX = static_cast<std::int64_t>(K.StartX) - CX;
    const std::int64_t DY = static_cast<std::int64_t>(K.StartY) - CY;
    // A vertical line has no slope; 99 sends it to the steep case, which starts at 2.
    const double S = DX == 0 ? 99.0 : static_cast<double>(DY) / static_cast<double>(DX);
    const bool Ortho = Mode == tm_Orthogonal;
    const auto Clamp = [](std::int64_t V) {
        return static_cast<TCoord>(V < INT32_MIN ? INT32_MIN : V > INT32_MAX ? INT32_MAX : V);
    };
    // The arc fields keep the zeros set above in this case, in tm_ArcCorner too.
    if (std::fabs(S) < 0.5) {
        K.CornerX = CX;
        K.CornerY = K.StartY;
        return;
    }
    // From (0, 0) to (100, 60) the slope is 0.6, and a diagonal leg reaches (60, 60) before a
    // horizontal one ends at the cursor. To (60, 100) the slope exceeds 1, and a vertical leg
    // follows the same corner.
    if (std::fabs(S) > 2.0) {
        K.CornerX = K.StartX;
        K.CornerY = CY;
    } else if (S >= 0.5 && S <= 1.0) {
        K.CornerX = Ortho ? K.StartX : Clamp(static_cast<std::int64_t>(K.StartX) + CY - K.StartY);
        K.CornerY = CY;
    } else if (S > 1.0) {
        K.CornerX = CX;
        K.CornerY = Ortho ? K.StartY : Clamp(static_cast<std::int64_t>(K.StartY) + CX - K.StartX);
    } else if (S >= -1.0) {
        K.CornerX = Ortho ? K.StartX
                          : Clamp(static_cast<std::int64_t>(K.StartX) - (static_cast<std::int64_t>(CY) - K.StartY));
        K.CornerY = CY;
    } else {
        K.CornerX = CX;
        K.CornerY = Ortho ? K.StartY
                          : Clamp(static_cast<std::int64_t>(K.StartY) - (static_cast<std::int64_t>(CX) - K.StartX));
    }
    if (Mode != tm_ArcCorner)
        return;
    const bool Left = K.CornerX < K.StartX;
    const bool Below = K.CornerY < K.StartY;
    // The quarter circle joins start and corner. From (0, 0) with corner (60, 60) and cursor (60,
    // 100), the centre is (0, 60) and the radius 60; the start lies at 270 degrees and the corner
    // at 360.
    if (K.CornerX == CX) {
        K.ArcCenterX = K.StartX;
        K.ArcCenterY = K.CornerY;
        K.ArcRadius = Clamp(std::llabs(static_cast<std::int64_t>(K.CornerX) - K.StartX));
        K.ArcStartAngle = Left ? (Below ? 90 : 180) : (Below ? 0 : 270);
    } else {
        K.ArcCenterX = K.CornerX;
        K.ArcCenterY = K.StartY;
        K.ArcRadius = Clamp(std::llabs(static_cast<std::int64_t>(K.CornerY) - K.StartY));
        K.ArcStartAngle = Left ? (Below ? 270 : 0) : (Below ? 180 : 90);
    }
    // The end is not wrapped, so it can be 360.
    K.ArcEndAngle = K.ArcStartAngle + 90;
}

// The start point in the session's TrackCorner must be set beforehand; without session settings
// nothing changes.
void ComputeTrackCorner()
{
    if (!SessionSettings)
        return;
    ComputeTrackCornerAt(
        SessionSettings->PlaceTrackMode, GetBoardViewCenterX(), GetBoardViewCenterY(), SessionSettings->TrackCorner);
}
