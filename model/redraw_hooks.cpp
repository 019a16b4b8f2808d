// The table of the view's redraw operations for the engines.
#include "model/redraw_hooks.h"

TRedrawHooks RedrawHooks;
