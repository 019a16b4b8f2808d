// The report format dialog.
#include "output/ui/report_format_dialog.h"

#include "model/session_settings.h"
#include "platform/controls.h"
#include "shell/main_frame.h"

namespace {
// CheckRadioButton clears the whole id range from first to last, so these two must stay the ends
// of one group.
constexpr int CsvRadio = 101;
constexpr int ColumnRadio = 102;
} // namespace

TReportFormatDialog::TReportFormatDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_REPORT")
{
}

void TReportFormatDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    CheckRadioButton(Handle(), CsvRadio, ColumnRadio, SessionSettings->CsvReports ? CsvRadio : ColumnRadio);
}

void TReportFormatDialog::Ok(Message& Msg)
{
    // Stored before the base class closes the dialog, while the button can still be read. Cancel
    // never gets here, so it leaves the setting alone.
    SessionSettings->CsvReports = IsDlgButtonChecked(Handle(), CsvRadio) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
}

bool AskReportFormat()
{
    // The dialog deletes itself when it closes.
    return RunModalDialog(new TReportFormatDialog(MainFrame)) == IDOK;
}
