// Travel ordering of a job's output: each sorter takes one kind of the board's free primitives out of the
// board in a greedy nearest-neighbour order from the board origin, so vector plotters travel little.
#pragma once

#include "model/model_types.h"
#include "model/primitives.h"

// Each answers the head of the ordered list (null when there is nothing, or on abort) and leaves the
// primitives out of the board. Tracks and vias run in picking order; pads, fills, strings, arcs and
// components from the last picked back to the first. On abort every primitive taken goes back into the
// board and AbortRequested stays set.
TTrack* SortTracksForPlot(int Layer);
TVia* SortViasForPlot();
TPad* SortPadsForPlot(int Layer);
TFill* SortFillsForPlot(int Layer);
TStringPrim* SortStringsForPlot(int Layer);
TArc* SortArcsForPlot(int Layer);
TComponent* SortComponentsForPlot();
