// Selection: the per-kind select, deselect and toggle routines that record in the undo journal, and
// the commands that select and de-select by area, layer, kind, hole size and pick.
#pragma once

#include "edit/point_input.h"
#include "model/primitives.h"

#include <cstdint>

// The area of the last area selection; corners ordered, Layer 34 for every layer.
struct TSelectArea {
    TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::int16_t Layer = MultiLayer;
    bool Inside = true;
};
extern TSelectArea SelectAreaState;
// The hole size the last Select Hole Size asked for.
extern TCoord HoleSizeToSelect;

// With "Extend Selection" off and Shift up, the selection is cleared first, without a record.
void ClearSelectionFirst();

// Guarded: nothing when the object is hidden or already in the wanted state; redrawn.
void SelectVisibleTrack(TTrack* T);
void SelectVisiblePad(TPad* P);
void SelectVisibleVia(TVia* V);
void SelectVisibleFill(TFill* F);
void SelectVisibleArc(TArc* A);
void SelectVisibleString(TStringPrim* S);
void DeselectVisibleTrack(TTrack* T);
void DeselectVisiblePad(TPad* P);
void DeselectVisibleVia(TVia* V);
void DeselectVisibleFill(TFill* F);
void DeselectVisibleArc(TArc* A);
void DeselectVisibleString(TStringPrim* S);
// Recorded only: no hidden test, no redraw.
void SelectTrackWithUndo(TTrack* T);
void SelectPadWithUndo(TPad* P);
void SelectViaWithUndo(TVia* V);
void SelectFillWithUndo(TFill* F);
void SelectArcWithUndo(TArc* A);
void SelectStringWithUndo(TStringPrim* S);
void SelectPolygonWithUndo(TPolygon* P);
void DeselectTrackWithUndo(TTrack* T);
void DeselectPadWithUndo(TPad* P);
void DeselectViaWithUndo(TVia* V);
void DeselectFillWithUndo(TFill* F);
void DeselectArcWithUndo(TArc* A);
void DeselectStringWithUndo(TStringPrim* S);
void DeselectPolygonWithUndo(TPolygon* P);
void SelectVisiblePolygon(TPolygon* P);
void DeselectVisiblePolygon(TPolygon* P);
void SelectPolygonOnLayer(TPolygon* P);
void DeselectPolygonOnLayer(TPolygon* P);
void SelectViaOnLayer(TVia* V);
void DeselectViaOnLayer(TVia* V);
void ToggleTrack(TTrack* T);
void TogglePad(TPad* P);
void ToggleVia(TVia* V);
void ToggleFill(TFill* F);
void ToggleArc(TArc* A);
void ToggleString(TStringPrim* S);

void SelectComponentWithPrimitives(TComponent* Comp);
void DeselectComponentWithPrimitives(TComponent* Comp);
void ToggleComponent(TComponent* Comp);
void SelectPolygonWithPours(TPolygon* Poly);
void DeselectPolygonWithPours(TPolygon* Poly);
// The object of the kind that the last pick found.
void ToggleItemOfKind(TPickKind Kind);

// Corners in any order; Layer 34 for every layer.
void SelectArea(std::int16_t Layer, TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, bool Select);
void SelectFreePrimitives();
void DeselectFreePrimitives();

void SelectFreePrimsCommand();
void DeselectFreePrimsCommand();
void SelectInsideAreaCommand();
void SelectOutsideAreaCommand();
void DeselectInsideAreaCommand();
void DeselectOutsideAreaCommand();
void SelectAllCommand();
void DeselectAllCommand();
void SelectLayerCommand();
void DeselectLayerCommand();
void SelectHoleSizeCommand();
// The item at (LastPickX, LastPickY).
void SelectItemCommand();
void ToggleArcsCommand();
void ToggleComponentsCommand();
void ToggleFillsCommand();
void TogglePadsCommand();
void TogglePolygonsCommand();
void ToggleStringsCommand();
void ToggleTracksCommand();
void ToggleViasCommand();

void RegisterSelectionCommands();
