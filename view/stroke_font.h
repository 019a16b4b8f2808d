// The stroke fonts live below the editor, so the headless output writers draw text with them too.
#pragma once

#include "graphics/stroke_font.h"
