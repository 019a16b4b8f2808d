// The editing transform: one centre, offset, angle and mirror that rotations, flips, component moves,
// selection transforms and board relocations set and then apply, in a forward form and in the inverse
// order that makes a recorded transform exactly reversible.
#pragma once

#include "model/primitives.h"

// Set every field you rely on before applying: the values stay between calls.
void SetTransformOffset(TCoord DX, TCoord DY);
void SetTransformCenter(TCoord X, TCoord Y);
void SetTransformRotation(double Angle, bool Mirror);
// False: forward form; true: inverse order. False at start-up.
void SetTransformOrder(bool TranslateFirst);
TCoord GetTransformOffsetX();
TCoord GetTransformOffsetY();
TCoord GetTransformCenterX();
TCoord GetTransformCenterY();
double GetTransformAngle();
bool GetTransformMirror();
bool GetTransformOrder();

// Forward: P := C + R(M(P - C)) + O. Inverse order: P := C + M(R(P + O - C)). With the offset and the
// angle negated and the order toggled, the second undoes the first.
void TransformPoint(TCoord& X, TCoord& Y);
// Brings Angle + the transform's angle into 0..360.
void AddTransformAngle(double& Angle);

// Per kind; none redraws, records or marks the board modified, and none re-indexes the containers.
void TransformTrack(TTrack* Track);
void TransformVia(TVia* Via);
void TransformPad(TPad* Pad);
void TransformArc(TArc* Arc);
void TransformFill(TFill* Fill);
void TransformString(TStringPrim* Str);
void TransformComponent(TComponent* Comp);
void TransformPolygon(TPolygon* Polygon);

// Every selected string, track, fill, arc, via, pad, component and polygon; tracks and vias are then
// re-indexed. While RecordingSwitch is on it opens "Rotate Selection" and records the transform; a free
// track the turn would bring to a point is then deleted with an undo record (left in place otherwise).
void TransformSelection();
// Every primitive of the board, with its origin, cursor and view corners.
void TransformBoard();
// Moves the whole board by (DX, DY) and marks it modified; with Redraw the view zooms to the extents.
void RelocateBoard(TCoord DX, TCoord DY, bool Redraw);
// Shifts the board by (-DX, -DY) so that its origin lies on a multiple of Grid and its lower-left
// extent about eleven grid steps from 0; RestoreBoardAlignment moves it back.
void AlignBoardToGrid(double Grid, double& DX, double& DY);
void RestoreBoardAlignment(double& DX, double& DY);

void MoveComponentTo(TComponent* Comp, TCoord X, TCoord Y);
// To the other side of the board, mirrored about (X, Y); the rotation value is kept.
void FlipComponentAbout(TComponent* Comp, TCoord X, TCoord Y);
// About the centre of its extent.
void FlipComponent(TComponent* Comp);
void FlipComponentAboutReference(TComponent* Comp);
inline void FlipComponentAtRef(TComponent* Comp)
{
    FlipComponentAboutReference(Comp);
}
void RotateComponentAbout(TComponent* Comp, double Angle, TCoord X, TCoord Y, bool Mirror);

// What the relocation needs of the view; null: nothing.
struct TTransformHooks {
    void (*ZoomToBoardExtents)() = nullptr;
};
extern TTransformHooks TransformHooks;
