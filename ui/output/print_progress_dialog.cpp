// The print and pen-plot progress window.
#include "ui/output/print_progress_dialog.h"

#include "output/print/print_progress.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/frame_access.h"

// Shows the progress of a print or plot job in a modeless window and carries a Cancel back to the
// job. Opening the window stores its handle here, and the text, count and close hooks test that
// handle, so they do nothing while no window is open.
HWindow PrintProgressWindow = 0;

namespace {

constexpr int FirstCounterText = Dlg::PrintCancel::N0;

} // namespace

TPrintCancelDialog::TPrintCancelDialog(Window* Parent)
    : TBaseDialog(Parent, "PRINT_CANCEL")
{
}

void TPrintCancelDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    SetDlgItemText(Handle(), Dlg::PrintCancel::Static101, "");
    SetDlgItemText(Handle(), Dlg::PrintCancel::Static102, "");
    for (int I = 0; I < 6; ++I)
        SetDlgItemText(Handle(), FirstCounterText + I, "0");
    PrintProgressWindow = Handle();
}

// The window stays until the job closes it; the job notices the flag at its next primitive.
void TPrintCancelDialog::Cancel(Message&)
{
    if (ConfirmAbort())
        AbortRequested = true;
}

void InstallPrintProgressWindow()
{
    PrintProgressHooks.Open = [] {
        auto* Dialog = new TPrintCancelDialog(MainFrameWindow());
        if (!Dialog->Create()) {
            // Set-up may already have stored a handle when creation fails, so it is cleared.
            PrintProgressWindow = 0;
            return false;
        }
        // Paints the window at once, as a busy job may not get to its messages for a while.
        UpdateWindow(Dialog->Handle());
        return true;
    };
    PrintProgressHooks.Close = [] {
        if (PrintProgressWindow)
            DestroyWindow(PrintProgressWindow);
        // Zeroed so that later counts or a second close do not reach a destroyed window.
        PrintProgressWindow = 0;
    };
    PrintProgressHooks.ShowText = [](int Id, const std::string& Text) {
        if (PrintProgressWindow)
            SetDlgItemText(PrintProgressWindow, Id, Text);
    };
    // The counter texts have consecutive ids: counter 2 goes to the first id plus 2.
    PrintProgressHooks.ShowCount = [](int Counter, std::int32_t Count) {
        if (PrintProgressWindow)
            SetDlgItemText(PrintProgressWindow, FirstCounterText + Counter, std::to_string(Count));
    };
}
