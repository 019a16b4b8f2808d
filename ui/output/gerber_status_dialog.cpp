// The photoplot status window.
#include "ui/output/gerber_status_dialog.h"

#include "output/gerber/status_window.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/frame_access.h"

#include <array>
#include <cstdint>
#include <string>

HWindow GerberStatusWindow = 0;

namespace {

constexpr int FirstCounterText = Dlg::GerberStatus::N0;

// The counts reach the window's texts a few times a second: setting a text for every count the engine
// shows would cost the run more than writing its files.
constexpr unsigned CounterTimer = 1, CounterRefreshMs = 100;
std::array<std::int32_t, 6> PendingCounts {};
std::array<bool, 6> CountPending {};

void ShowPendingCounts()
{
    for (std::size_t C = 0; C < PendingCounts.size(); ++C)
        if (CountPending[C] && GerberStatusWindow) {
            CountPending[C] = false;
            SetDlgItemText(
                GerberStatusWindow, FirstCounterText + static_cast<int>(C), std::to_string(PendingCounts[C]));
        }
}

} // namespace

TGerberStatusDialog::TGerberStatusDialog(Window* Parent)
    : TBaseDialog(Parent, "GERBER_STATUS")
{
    Bind(WM_TIMER, [](Message&) { ShowPendingCounts(); });
}

void TGerberStatusDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    for (int Id : { 101, 102, 103 })
        SetDlgItemText(Handle(), Id, "");
    GerberStatusWindow = Handle();
    CountPending.fill(false);
    SetTimer(Handle(), CounterTimer, CounterRefreshMs);
}

// The window stays until the run closes it; the run notices the flag after its current walk.
void TGerberStatusDialog::Cancel(Message&)
{
    if (ConfirmAbort())
        AbortRequested = true;
}

void InstallGerberStatusWindow()
{
    GerberStatusHooks.Open = [] {
        auto* Dialog = new TGerberStatusDialog(MainFrameWindow());
        if (!Dialog->Create()) {
            GerberStatusWindow = 0;
            return false;
        }
        UpdateWindow(Dialog->Handle());
        return true;
    };
    GerberStatusHooks.Close = [] {
        if (GerberStatusWindow) {
            KillTimer(GerberStatusWindow, CounterTimer);
            DestroyWindow(GerberStatusWindow);
        }
        GerberStatusWindow = 0;
    };
    GerberStatusHooks.ShowText = [](int Id, const std::string& Text) {
        if (GerberStatusWindow)
            SetDlgItemText(GerberStatusWindow, Id, Text);
    };
    GerberStatusHooks.ShowCount = [](int Counter, std::int32_t Count) {
        if (Counter >= 0 && Counter < static_cast<int>(PendingCounts.size())) {
            PendingCounts[static_cast<std::size_t>(Counter)] = Count;
            CountPending[static_cast<std::size_t>(Counter)] = true;
        }
    };
}
