// The route status window (ROUTE_STATUS, modeless) of a full routing run: the routed share, the running
// pass, this pass's routed and failed connections, the copper added and the elapsed time, refreshed on
// demand and once a second; Cancel asks to stop the run.
#pragma once

#include "platform/handles.h"
#include "uikit/dialog_base.h"

// The open window's handle, 0 when closed.
extern HWindow RouteStatusHandle;

class TRouteStatusDialog : public TBaseDialog {
public:
    explicit TRouteStatusDialog(Window* Parent);
    ~TRouteStatusDialog() override;
    void SetupWindow() override;
    // Cancel (and Esc, which the run's pump hands to the abort question) stops the run after
    // "Confirm Abort Process"; the window stays until the run closes it.
    void Cancel(Message& Msg) override;
};

// Rewrites the texts that changed.
void RefreshRouteStatus(HWindow Dialog);
// Fills the run's status and window hooks (autoroute/route_run.h) with this window and the board windows.
void InstallRouteStatusWindow();
