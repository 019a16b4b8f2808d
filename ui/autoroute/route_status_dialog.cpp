// The route status window.
#include "ui/autoroute/route_status_dialog.h"

#include "autoroute/route_run.h"
#include "autoroute/route_status_text.h"
#include "model/board.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "services/services.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

#include <string>

// Shows a running routing pass in a modeless window and gives the router the functions that drive
// it. InstallRouteStatusWindow puts these functions in RouterHooks. Opening creates the dialog,
// whose SetupWindow fills the texts, starts the timer and stores the handle here; the refresh,
// stop and close hooks then find the window through that handle. The timer and the refresh hook
// both end in RefreshRouteStatus, which reads RouteRunState. Cancel answers only by setting
// AbortRequested.
HWindow RouteStatusHandle = 0;

namespace {

namespace Ids = Dlg::RouteStatus;
constexpr int TotalText = Ids::Total, RoutedText = Ids::RoutedThisPass, FailedText = Ids::FailedThisPass;
constexpr int ArcsText = Ids::Arcs, TracksText = Ids::Tracks, ViasText = Ids::Vias;
constexpr int PassText = Ids::RouterPass, ElapsedText = Ids::ElapsedTime;
constexpr unsigned RefreshTimer = 0, RefreshMs = 1000;

// Reads the control's text back first, because setting even the same text repaints the control and
// makes it flicker.
void SetIfChanged(HWindow D, int Id, const std::string& Text)
{
    if (GetDlgItemText(D, Id) != Text)
        SetDlgItemText(D, Id, Text);
}

void OpenRouteStatus()
{
    auto* Dialog = new TRouteStatusDialog(MainFrameWindow());
    if (!Dialog->Create()) {
        RouteStatusHandle = 0;
        return;
    }
    // Paints at once; otherwise the window would stay blank until the run next handles messages.
    UpdateWindow(Dialog->Handle());
}

void CloseRouteStatus()
{
    if (RouteStatusHandle)
        DestroyWindow(RouteStatusHandle);
    RouteStatusHandle = 0;
}

void StopRouteStatusTimer()
{
    if (RouteStatusHandle)
        KillTimer(RouteStatusHandle, RefreshTimer);
}

} // namespace

TRouteStatusDialog::TRouteStatusDialog(Window* Parent)
    : TBaseDialog(Parent, "ROUTE_STATUS")
{
    Bind(WM_TIMER, [this](Message&) { RefreshRouteStatus(Handle()); });
}

TRouteStatusDialog::~TRouteStatusDialog()
{
    // The comparison keeps the handle of another status window that has since taken this one's
    // place.
    if (RouteStatusHandle == Handle())
        RouteStatusHandle = 0;
}

void TRouteStatusDialog::SetupWindow()
{
    // Not the base's set-up, which hands every queued message on: opening as a run starts, it would run
    // a waiting click, command or close inside the run.
    Dialog::SetupWindow();
    // Handle() is passed because RouteStatusHandle is still unset here; without this call the
    // texts would wait for the first tick, a second later.
    RefreshRouteStatus(Handle());
    // A timer the system refuses leaves only the refreshes the run asks for.
    SetTimer(Handle(), RefreshTimer, RefreshMs);
    RouteStatusHandle = Handle();
}

void TRouteStatusDialog::Cancel(Message&)
{
    const HWindow D = Handle();
    // Disabled while the question is open, so that a second Cancel cannot ask it again. Answering
    // no leaves AbortRequested as it was.
    EnableWindow(D, false);
    if (ConfirmAbort())
        AbortRequested = true;
    EnableWindow(D, true);
    SetFocus(D);
}

void RefreshRouteStatus(HWindow D)
{
    if (!D)
        return;
    const TRouteRunState& S = RouteRunState;
    // Written without comparing, since the time moves on with nearly every tick.
    SetDlgItemText(D, ElapsedText, RouteStatusElapsedText());
    SetIfChanged(D, TotalText, RouteStatusTotalText());
    std::string Pass;
    // When there is no pass text to show, the one already in the window stays.
    if (RouteStatusPassText(Pass))
        SetIfChanged(D, PassText, Pass);
    SetIfChanged(D, RoutedText, std::to_string(S.PassRoutedCount));
    SetIfChanged(D, FailedText, std::to_string(S.PassFailedCount));
    SetIfChanged(D, ArcsText, std::to_string(S.TotalArcCount));
    SetIfChanged(D, TracksText, std::to_string(S.TotalTrackCount));
    SetIfChanged(D, ViasText, std::to_string(S.TotalViaCount));
}

void InstallRouteStatusWindow()
{
    RouterHooks.OpenStatus = OpenRouteStatus;
    // The handle is read at each call, so this hook can be installed before a window exists; with
    // 0 the refresh returns at once.
    RouterHooks.RefreshStatus = [] { RefreshRouteStatus(RouteStatusHandle); };
    RouterHooks.StopStatusTimer = StopRouteStatusTimer;
    RouterHooks.CloseStatus = CloseRouteStatus;
    // The current board's window stays enabled, so that it still repaints.
    RouterHooks.DisableBoardWindows = [] {
        DisableBoardWindows();
        if (const HWindow Board = static_cast<HWindow>(GetBoardWindow()); Board && IsWindow(Board))
            EnableWindow(Board, true);
    };
    RouterHooks.EnableBoardWindows = EnableBoardWindows;
    RouterHooks.RestoreFrameMenu = RestoreFrameMenu;
}
