// The line-procedure seam: stroke text and the outline painters draw every line through a procedure
// variable, so the screen, the printer and the artwork writers each put their own behind it.
#pragma once

#include "model/model_types.h"

using TLineProc = void (*)(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width);

// While set, the wide-line painters draw one-pixel lines.
extern bool ThinStrokes;
// The stroke text draws every stroke through StrokeLineProc; the artwork outputs install their own
// procedure while they write text and put the previous one back afterwards. Both draw nothing until
// the view (or an output job) installs a procedure.
extern TLineProc StrokeLineProc;
extern TLineProc OutlineLineProc;

// A procedure that draws nothing.
void DrawNoLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord Width);
