// The report format dialog.
#include "ui/output/report_format_dialog.h"

#include "model/session_settings.h"
#include "platform/controls.h"
#include "resources/dialog_ids.h"
#include "uikit/frame_access.h"

namespace {
// Asks for the report format with two radio buttons standing for SessionSettings->CsvReports,
// which is read when the dialog opens and written back only in Ok.
constexpr int CsvRadio = Dlg::SetupReport::CSVFormat;
constexpr int ColumnRadio = Dlg::SetupReport::KestraFormat;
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
    // Stored before the base class handles OK, while the radio buttons are certain to exist.
    SessionSettings->CsvReports = IsDlgButtonChecked(Handle(), CsvRadio) == BST_CHECKED ? 1 : 0;
    TBaseDialog::Ok(Msg);
}

bool AskReportFormat()
{
    // The dialog deletes itself when it closes.
    return RunModalDialog(new TReportFormatDialog(MainFrameWindow())) == IDOK;
}
