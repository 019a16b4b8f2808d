// Clearance shapes of the board's primitives: the table of clearances by object class that grows
// them, one builder per primitive kind, and the per-kind tests whether a primitive overlaps a shape.
#pragma once

#include "model/clearance_shape.h"
#include "model/primitives.h"
#include "services/function_ref.h"

#include <cstdint>

// Clearances in board units, each one unit below the design rule so that objects exactly at the
// set clearance pass; never negative.
struct TClearanceTable {
    TCoord ComponentClearance = 0;
    TCoord ArcClearance = 0;
    TCoord FillClearance = 0;
    TCoord PadClearance = 0;
    TCoord TrackClearance = 0;
    TCoord TextClearance = 0;
    TCoord ViaClearance = 0;
};
extern TClearanceTable ClearanceTable;

// Built by the overlap tests for the primitive they test; undefined between calls.
extern TClearanceShape ScratchShape;
// The shape of the last offender found (the pad test and the clearance kernel write it).
extern TClearanceShape LastConflictShape;

// From the current board's design rules and placement setup.
void LoadClearanceRules();
// Every entry 0: shapes built afterwards are bare copper outlines, touching means connected.
void ZeroClearanceRules();

// Equal layers, or either the keep-out or the multi-layer.
bool LayersMeet(int LayerA, int LayerB);

void BuildPadShape(const TPad* Pad, TClearanceShape& Shape, int Layer);
void BuildViaShape(const TVia* Via, TClearanceShape& Shape);
void BuildTrackShape(const TTrack* Track, TClearanceShape& Shape);
void BuildArcShape(const TArc* Arc, TClearanceShape& Shape);
// Both fill forms order the fill record's corners in place first.
void BuildFillShape(TFill* Fill, TClearanceShape& Shape);
void BuildFillClearedShape(TFill* Fill, TClearanceShape& Shape);
void BuildStringShape(const TStringPrim* Str, TClearanceShape& Shape);

// A multi-layer pad whose top, mid and bottom shapes and sizes are all equal: one shape on layer 34
// stands for all its layers.
bool IsPadStackUniform(const TPad* Pad);

// The shapes the rule checks take of a pad: a uniform multi-layer stack once on the multi-layer, another
// multi-layer pad layer by layer, any other pad on its own layer. Visit answers true to stop there; the
// answer is whether one did.
bool ForEachPadShape(const TPad* Pad, TFunctionRef<bool(TClearanceShape&)> Visit);
// Of a via: once on its layers, a blind or buried one on its start and then its end layer.
bool ForEachViaShape(const TVia* Via, TFunctionRef<bool(TClearanceShape&)> Visit);

// The component's stored box widened to cover all its own primitives: the stored box leaves out the
// corners of turned pads and holes wider than the copper, which the list searches must not miss.
void GetComponentCopperBox(const TComponent* C, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2);

// True when the primitive's grown shape touches Shape; each settles the layer question first.
bool PadOverlapsShape(const TPad* Pad, TClearanceShape Shape);
bool ViaOverlapsShape(const TVia* Via, TClearanceShape Shape);
bool TrackOverlapsShape(const TTrack* Track, TClearanceShape Shape);
bool ArcOverlapsShape(const TArc* Arc, TClearanceShape Shape);
bool FillOverlapsShape(TFill* Fill, TClearanceShape Shape);
bool StringOverlapsShape(const TStringPrim* Str, TClearanceShape Shape);
