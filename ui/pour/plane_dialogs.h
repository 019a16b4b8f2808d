// The polygon plane dialog on SETUP_BACKPLANE: Place Polygon Plane (its OK places a new plane) and the
// plane options of a repour (its Cancel drops the repour). Both edit the board's polygon setup.
#pragma once

#include "uikit/dialog_base.h"

class TPlaneDialog : public TBaseDialog {
public:
    TPlaneDialog(Window* Parent, bool Place);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    bool Place;
};

// Set by the plane options dialog: it did not end with OK.
extern bool PlaneOptionsCancelled;

// Commands 490 (the Place dialog) and 254 (the options dialog; false when cancelled).
void ExecutePlacePlaneDialog();
bool ExecutePlaneOptionsDialog();
