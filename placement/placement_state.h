// The placement tools' process-wide values: the alignment's reference component, which the pick loop
// reads, and the shove depth, which the settings file keeps.
#pragma once

#include <cstdint>

struct TComponent;

// The component the designer picked as the reference of a running alignment; nil otherwise.
extern TComponent* AlignMasterComponent;

// The waves of a shove, 1..1,000; "[Place Shove Depth]" in the settings file.
extern std::int16_t ShoveDepth;
