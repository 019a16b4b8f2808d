// Special strings: a string whose whole text is a keyword such as ".DATE_PRINT" is drawn with the
// keyword's value on every output (and on screen when the designer asks for it).
#pragma once

#include "model/model_types.h"

#include <string>

// The photoplot file being written; empty until the first one, then the last one's name.
extern std::string CurrentPlotFileName;

void SetPlotFileName(const std::string& Name);
// Counts the board and keeps the nine count texts every string of the job then shows.
void RefreshSpecialStringCounts();
// Each takes the first 80 characters of Text and answers at most 80.
std::string ExpandSpecialStringForPlot(const std::string& Text, int PlotCode);
std::string ExpandSpecialStringForLayer(const std::string& Text, int Layer);
std::string ExpandSpecialStringForScreen(const std::string& Text, int Layer);
// The nets of a plane (Layer 23..26) or of no plane (a signal layer), ", " between them.
std::string GetNetNamesOnLayer(int Layer);
// The names the ".LAYER_NAME" keyword gives.
std::string PlotCodeName(int PlotCode);
std::string LayerName(int Layer);
