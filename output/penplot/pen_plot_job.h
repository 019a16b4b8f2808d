// The pen plot from start to end: composite (one sheet, each layer with its pen) or final artwork (one
// sheet per enabled plot, each primitive with the pen that best fits its width). The board is moved to
// a fixed margin from the plotter origin, marked with its pens, walked once per pen, and put back
// exactly as it was however the plot ends.
#pragma once

#include "model/model_types.h"

#include <string>

// What the job asks of the frame beyond the board window (which it reaches through PrintJobHooks, as
// the print job does); a null entry does nothing.
struct TPenPlotJobHooks {
    // The plot file's name; false when the prompt is cancelled.
    bool (*PromptPlotFileName)(std::string& Name) = nullptr;
};
extern TPenPlotJobHooks PenPlotJobHooks;

// The pen for a primitive of Width in a final plot: the thickest pen no wider than it, else the
// thinnest; 0 when no pen has a thickness.
int PenForWidth(TCoord Width);
// LayerPen of the layer when it names a pen 1..8, else -1.
int LayerPenOf(int Layer);
void AssignPensByWidth();
void AssignPensByLayer();

// Commands 222 (composite) and 223 (final artwork).
void RunPenPlot(bool Composite);
