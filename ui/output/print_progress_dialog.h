// The print and pen-plot progress window (PRINT_CANCEL, modeless): page, plot or layer, and the
// primitives output; Cancel asks to stop the job.
#pragma once

#include "platform/handles.h"
#include "uikit/dialog_base.h"

class TPrintCancelDialog : public TBaseDialog {
public:
    explicit TPrintCancelDialog(Window* Parent);
    void SetupWindow() override;
    void Cancel(Message& Msg) override;
};

// The open window's handle, 0 when none: the print job hands the messages it pumps to it.
extern HWindow PrintProgressWindow;

// Fills PrintProgressHooks with this window. Safe to call more than once.
void InstallPrintProgressWindow();
