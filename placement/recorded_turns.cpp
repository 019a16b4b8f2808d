// Recorded flips and turns of a component.
#include "placement/recorded_turns.h"

#include "placement/component_grid.h"

#include "model/angles.h"
#include "model/edit_transform.h"
#include "model/extents.h"
#include "model/model_types.h"
#include "model/undo_journal.h"

namespace {

// Changes a component and writes the matching journal record. Turns go about the box centre; the
// variant about the reference point adds a recorded move.
TCoord BoxCentreX(const TComponent* C)
{
    // Halving before adding keeps large coordinates from overflowing; 3 and 5 give 1 + 2 = 3.
    return C->X1 / 2 + C->X2 / 2;
}
TCoord BoxCentreY(const TComponent* C)
{
    return C->Y1 / 2 + C->Y2 / 2;
}

} // namespace

void FlipComponentRecorded(TComponent* Comp)
{
    if (!Comp)
        return;
    // Read before the flip, which changes it.
    const TLayer Old = Comp->Layer;
    FlipComponent(Comp);
    RecordLayerChange(uo_Component, Comp, Old == BottomLayer ? TopLayer : BottomLayer, Old);
}

void TurnComponentRecorded(TComponent* Comp, double Angle)
{
    if (!Comp)
        return;
    NormalizeAngle(Angle);
    if (Angle == 0)
        return;
    SetTransformOffset(0, 0);
    SetTransformRotation(Angle, false);
    SetTransformOrder(false);
    SetTransformCenter(BoxCentreX(Comp), BoxCentreY(Comp));
    TransformComponent(Comp);
    UpdateComponentExtents(Comp);
    RecordRotation(uo_Component, Comp, Angle, 0, false, false);
}

void TurnComponentAboutReferenceRecorded(TComponent* Comp, double Angle)
{
    if (!Comp)
        return;
    // The turn about the box centre shifts these, so they are saved first.
    const TCoord X = Comp->RefX, Y = Comp->RefY;
    TurnComponentRecorded(Comp, Angle);
    MoveComponentRecorded(Comp, X, Y);
}
