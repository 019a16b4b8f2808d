// What Tab does inside the place commands: the Tab procedures of point input, the template edit of
// each kind (its change dialog with "Tab Pops Dialog" on, else the popup of its main size), and the
// XOR drawing the rubber bands share.
#pragma once

#include "model/primitives.h"

// Track and arc point input: the track template's change dialog or the track-width popup.
void TrackOptionsProc();
// The measure start point: the snap-grid popup, with the overlay painters and the status message set
// aside meanwhile.
void SnapGridOptionsProc();

// Makes Layer current and visible.
void MakeLayerCurrentAndVisible(TLayer Layer);

// Paints in XOR mode in the colour of a layer or display slot, on the board window.
template <class F>
void PaintXorOnBoard(int ColorSlot, F Paint);

// Implementation detail of PaintXorOnBoard.
bool BeginXorPaint(int ColorSlot);
void EndXorPaint(bool Took);

template <class F>
void PaintXorOnBoard(int ColorSlot, F Paint)
{
    const bool Took = BeginXorPaint(ColorSlot);
    Paint();
    EndXorPaint(Took);
}
