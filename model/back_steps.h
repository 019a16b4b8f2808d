// The back-step stack of interactive track placement: each entry remembers where the placement can go
// back to and the primitive the step placed, which going back takes off the board (recorded for undo).
#pragma once

#include "model/primitives.h"

#include <cstdint>

using TBackStepKind = std::uint8_t;
constexpr TBackStepKind bs_Track = 0;
constexpr TBackStepKind bs_Via = 1;
constexpr TBackStepKind bs_Arc = 2;
constexpr TBackStepKind bs_Pad = 4;

// Newest first.
struct TBackStep : TRecordLinks {
    TBackStepKind Kind = bs_Track;
    TCoord X = 0, Y = 0;
    TLayer Layer = 0;
    TPrimitive* Prim = nullptr;
};

// Nothing is pushed when no memory is left.
void PushBackStep(TBackStep*& Stack, TBackStepKind Kind, TCoord X, TCoord Y, TLayer Layer, TPrimitive* Prim);
// The newest entry's point and layer; its primitive is erased, unlinked and its deletion recorded (the
// journal then owns it; with no group open it is freed). An empty stack changes nothing.
void PopBackStep(TBackStep*& Stack, TCoord& X, TCoord& Y, TLayer& Layer);
// Frees the entries, leaving their primitives alone.
void FreeBackSteps(TBackStep*& Stack);
