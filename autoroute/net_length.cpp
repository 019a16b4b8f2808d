// The routed length of a net.
#include "autoroute/net_length.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/geometry.h"
#include "model/units.h"
#include "services/services.h"

#include <cmath>
#include <numbers>

// Adds up a net's straight track lengths and arc lengths in board units and rounds once after
// conversion; a null net or no board gives 0.
std::int32_t GetNetRoutedLength(const TNet* Net)
{
    if (!Net || !CurrentBoard)
        return 0;
    double Units = 0;
    const bool Aborted = AbortRequested;
    // Cleared for both walks and restored afterwards, so a pending abort neither affects the sum
    // nor gets lost.
    AbortRequested = false;
    ForEachTrack([&](TTrack* T) {
        if (T->Net == Net)
            Units += PointDistance(T->X1, T->Y1, T->X2, T->Y2);
    });
    ForEachArc([&](TArc* A) {
        if (A->Net != Net)
            return;
        double Sweep = A->EndAngle - A->StartAngle;
        // An arc from 350 to 20 degrees gives -330, corrected to 30.
        if (Sweep < 0)
            Sweep += 360;
        Units += Sweep * std::numbers::pi / 180.0 * A->Radius;
    });
    AbortRequested = Aborted;
    return static_cast<std::int32_t>(
        std::lround(IsBoardImperialUnits() ? UnitsToMilExact(Units) : UnitsToMmExact(Units)));
}
