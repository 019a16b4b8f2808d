// The model's hook table into higher subsystems.
#include "model/model_hooks.h"

#include "services/services.h"

TModelHooks ModelHooks;

void ModelOutOfMemory()
{
    HandleOutOfMemory();
}

TColorRef ModelLayerColor(int Slot)
{
    if (ModelHooks.LayerColor)
        return ModelHooks.LayerColor(Slot);
    // Without the colour table: white, the ratsnest's usual colour.
    return MakeRgb(255, 255, 255);
}
