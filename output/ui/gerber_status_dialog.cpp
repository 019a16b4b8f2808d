// The photoplot status window.
#include "output/ui/gerber_status_dialog.h"

#include "output/gerber/status_window.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "shell/main_frame.h"

namespace {

// Counter numbers are offsets from this control id: counter 0 writes to control 201, counter 3 to
// 204.
constexpr int FirstCounterText = 201;
// Zero means no status window is up. The hooks test it, so a run without a window can still call
// them.
HWindow StatusHandle = 0;

} // namespace

TGerberStatusDialog::TGerberStatusDialog(Window* Parent)
    : TBaseDialog(Parent, "GERBER_STATUS")
{
}

// The handle is published here, once the controls exist, so the hooks can write to them from then
// on.
void TGerberStatusDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    for (int Id : { 101, 102, 103 })
        SetDlgItemText(Handle(), Id, "");
    StatusHandle = Handle();
}

// The window stays until the run closes it; the run notices the flag after its current walk.
void TGerberStatusDialog::Cancel(Message&)
{
    // The base Cancel is not called, so a confirmed answer changes nothing but the flag.
    if (ConfirmAbort())
        AbortRequested = true;
}

void InstallGerberStatusWindow()
{
    GerberStatusHooks.Open = [] {
        auto* Dialog = new TGerberStatusDialog(MainFrame);
        if (!Dialog->Create()) {
            StatusHandle = 0;
            return false;
        }
        // Paints the window before the run starts, without waiting for the message loop.
        UpdateWindow(Dialog->Handle());
        return true;
    };
    GerberStatusHooks.Close = [] {
        // Zeroing the handle afterwards makes a second Close harmless.
        if (StatusHandle)
            DestroyWindow(StatusHandle);
        StatusHandle = 0;
    };
    GerberStatusHooks.ShowText = [](int Id, const std::string& Text) {
        if (StatusHandle)
            SetDlgItemText(StatusHandle, Id, Text);
    };
    GerberStatusHooks.ShowCount = [](int Counter, std::int32_t Count) {
        if (StatusHandle)
            SetDlgItemText(StatusHandle, FirstCounterText + Counter, std::to_string(Count));
    };
}
