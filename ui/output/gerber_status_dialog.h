// The photoplot status window (GERBER_STATUS, modeless): the file, plot and aperture being written and
// the counts of the current plot; Cancel asks to stop the run.
#pragma once

#include "platform/handles.h"
#include "uikit/dialog_base.h"

// The open status window, 0 when none.
extern HWindow GerberStatusWindow;

class TGerberStatusDialog : public TBaseDialog {
public:
    explicit TGerberStatusDialog(Window* Parent);
    void SetupWindow() override;
    void Cancel(Message& Msg) override;
};

// Fills the status hooks of the photoplot engine with this window.
void InstallGerberStatusWindow();
