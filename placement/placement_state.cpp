// The placement tools' process-wide values.
#include "placement/placement_state.h"

TComponent* AlignMasterComponent = nullptr;
std::int16_t ShoveDepth = 2;
