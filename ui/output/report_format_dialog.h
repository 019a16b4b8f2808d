// The report format question (SETUP_REPORT): comma-separated for spreadsheets or columns for reading.
#pragma once

#include "uikit/dialog_base.h"

class TReportFormatDialog : public TBaseDialog {
public:
    explicit TReportFormatDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

// Runs the dialog; true for OK, with the choice stored in the session settings.
bool AskReportFormat();
