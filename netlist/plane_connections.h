// Nets carried by the internal planes: a net's pads connected to a plane (by relief or directly) or
// released from it, with its connections counted as routed through the plane.
//
// While RecordingSwitch is on each field these routines change is recorded as its own change (every
// pad's plane code, every connection's routed state, the net's layer and plane connection), so the
// replay sets those fields back one by one and never has to work the pad codes out again.
#pragma once

#include "model/primitives.h"

#include <cstdint>

// A pad plane code fitted to the pad: a multi-layer pad turns a plane's third code into its relief
// code, any other pad gets the plane's third code (assigned, not connected).
std::uint8_t AdjustPlaneCodeToPad(std::uint8_t Code, const TPad* Pad);
// Codes 1, 2, 4, 5, 7, 8, 10 and 11 connect a pad to a plane.
bool IsConnectingPlaneCode(std::uint8_t Code);

void ConnectNetToPlane(TNet* Net, std::uint8_t Code);
// ConnectNetToPlane with the code the net's Layer and PlaneConnection name; nothing for a net off
// the planes.
void ApplyNetPlaneConnection(TNet* Net);
// Every pad of the net off its plane, every connection unrouted and shown, the net on layer 34.
void ReleaseNetFromPlane(TNet* Net);

// While set, the rule-check markers that a second net on an unsplit plane gets are recorded.
extern bool RecordPlaneMarkers;
