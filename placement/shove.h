// Shove: the components that overlap a picked one are pushed just clear of it, the smaller overlap
// first, and push their own neighbours in the next wave, up to the shove depth.
#pragma once

#include "model/primitives.h"
#include "services/function_ref.h"

// A uniform random number in [0, 1): it picks the side when two centres coincide.
using TShoveRandom = TFunctionRef<double()>;

constexpr int ShoveDepthMin = 1;
constexpr int ShoveDepthMax = 1'000;
// Tries on each side of a blocked push position, in grid steps.
constexpr int ShoveSlideSteps = 10;

// Whether a box of W x H centred on (CX, CY) may not take a pushed component: beyond the board's
// stored extents, on a keep-out fill, on a locked component or on a pusher.
bool IsShoveSpotBlocked(TCoord CX, TCoord CY, TCoord W, TCoord H);
// Pushes Pushed clear of Pusher; true when every position tried was blocked, and Pushed stayed.
bool PushAway(TComponent* Pusher, TComponent* Pushed, TShoveRandom Random);
// One shove of Depth waves (1..1,000) from Comp, recorded in the open undo group. Locked components
// are never pushed; they only block. Esc (through the abort poll) stops it after the current push,
// and the abort flag is cleared afterwards.
void ShoveFrom(TComponent* Comp, int Depth, TShoveRandom Random);
// Opens the group "Shove " + the designator and shoves under the busy cursor.
void ShoveComponentRecorded(TComponent* Comp, int Depth, TShoveRandom Random);
