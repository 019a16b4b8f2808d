// The photoplot's six plot procedures and the painting they share: each is called once per primitive in
// every D-code pass and writes only what uses CurrentDCode, painting shapes that have no aperture of their
// own with a smaller one.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

#include <string>

extern TCoord ChordStep;

void PlotTrack(TTrack* T);
void PlotArcPrimitive(TArc* A);
void PlotFill(TFill* F);
void PlotString(TStringPrim* S);
void PlotPad(TPad* P);
void PlotVia(TVia* V);
// The one D-code pass in which PlotPad or PlotVia can still write a record that found no shape to cache
// in the plot's first pass (the drill plots' records, pads without size on the plot's layer): 0 when it
// may write in any pass, -1 when in none.
int PassOfUncachedPad(const TPad* P);
int PassOfUncachedVia(const TVia* V);

// Set by PlotPad and PlotVia when the record just handed to them is, in this plot, one flash at its
// place with its shape entry's aperture (PlottedFlashEntry) in each pass of that entry's D-codes.
extern bool PlottedAsFlash;
extern int PlottedFlashEntry;
// What PlotPad and PlotVia write for such a record in one of those passes, without looking at it again.
void FlashPlottedPad(TPad* P, TCoord X, TCoord Y, int Entry);
void FlashPlottedVia(TVia* V, TCoord X, TCoord Y, int Entry);

// "Failed To Match ..." once per run, then AbortRequested.
void ReportMatchFailure(const std::string& What, TCoord XSize, TCoord YSize, int Shape);
void PaintStroke(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width);
void PaintArc(TCoord CX, TCoord CY, TCoord R, TCoord Width, double Start, double End);
void PaintRectangle(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
void PlotArc(TCoord CX, TCoord CY, TCoord R, double Start, double End);
void PaintRelief(TCoord X, TCoord Y, TCoord Size, TCoord Gap, TCoord Width, int Entries);
void PaintOctagon(TCoord X, TCoord Y, TCoord XS, TCoord YS);
