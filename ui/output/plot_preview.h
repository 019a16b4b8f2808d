// The board window as the preview of a run that draws each primitive it writes at its output place:
// the view set to the area given, cleared, and one context on the window for the whole run, so the
// drawing lands in the window's back buffer. The run's polls for Esc let messages through a few times a
// second, not once per primitive, and each time the screen shows what was drawn since. When the run
// ends the view comes back as it was and the board is drawn again.
#pragma once

#include "model/model_types.h"
#include "platform/handles.h"
#include "ui/output/poll_by_time.h"

class TPlotPreview {
public:
    TPlotPreview(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2);
    ~TPlotPreview();
    TPlotPreview(const TPlotPreview&) = delete;
    TPlotPreview& operator=(const TPlotPreview&) = delete;

private:
    TCoord ViewX1, ViewY1, ViewX2, ViewY2, CenterX, CenterY;
    double Zoom;
    HWindow Window = 0;
    HDc Context = 0; // the context taken for the run, 0 when one was there already
    TPollByTime PollNowAndThen;
};
