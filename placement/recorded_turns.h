// Flips and turns of a component in the terms the undo journal replays them: about the centre of its
// box, with any shift recorded as a move of the reference point, so that Undo puts it back.
#pragma once

#include "model/primitives.h"

// To the other side of the board, about the centre of its box.
void FlipComponentRecorded(TComponent* Comp);
// By Angle degrees about the centre of its box, without mirroring.
void TurnComponentRecorded(TComponent* Comp, double Angle);
// By Angle degrees as about the reference point: the turn about the box centre, then the move that
// puts the reference point back.
void TurnComponentAboutReferenceRecorded(TComponent* Comp, double Angle);
