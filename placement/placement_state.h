// The placement tools' value that the pick loop reads: the alignment's reference component.
#pragma once

struct TComponent;

// The component the designer picked as the reference of a running alignment; nil otherwise.
extern TComponent* AlignMasterComponent;
