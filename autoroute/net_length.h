// The routed length of a net: its free tracks end to end and its free arcs along the arc.
#pragma once

#include "model/primitives.h"

#include <cstdint>

// Whole mil on a board shown in mil, whole mm on a board shown in mm.
std::int32_t GetNetRoutedLength(const TNet* Net);
