// The stroke fonts live below the GUI group, so the headless output writers draw text with them too.
#pragma once

#include "graphics/stroke_font.h"
