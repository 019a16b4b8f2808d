// Escapes of surface-mount pads: the stringer joins a pad to its internal plane through a plane pad
// laid a short escape away; the fan-out takes a connection's surface-mount end out to a through via.
// Both try the candidate sites around the pad nearest first, toward the nearer side of the component.
#pragma once

#include "autoroute/pass_driver.h"

#include <vector>

struct TEscapeSite {
    TCoord X = 0, Y = 0;
    bool operator==(const TEscapeSite&) const = default;
};

// The sites in the order they are tried (36 for a pad).
std::vector<TEscapeSite> EscapeSiteOrder(const TSmdPadSite& Site);
void FanOutPad(const TSmdPadSite& Site, TPad* Pad, bool IsEnd1);
bool StringPadToPlane(const TSmdPadSite& Site);
// A free multi-layer pad with exactly this centre and plane connection.
bool FindPlanePadAt(TCoord X, TCoord Y, std::uint8_t PlaneCode);
