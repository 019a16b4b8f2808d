// The line procedure variables and their headless default.
#include "graphics/line_procs.h"

bool ThinStrokes = false;
TLineProc StrokeLineProc = DrawNoLine;
TLineProc OutlineLineProc = DrawNoLine;

void DrawNoLine(TCoord, TCoord, TCoord, TCoord, TCoord) { }
