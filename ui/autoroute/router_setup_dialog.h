// The Setup Autorouter dialog (SETUP_ROUTER, modal): the current board's router settings, written back
// on OK only; "&Shape Based" opens the external router's set-up.
#pragma once

#include "uikit/dialog_base.h"

class TRouterSetupDialog : public TBaseDialog {
public:
    // ShapeRouterSetup runs the external router's set-up over the dialog (nil: the button is disabled).
    TRouterSetupDialog(Window* Parent, bool (*ShapeRouterSetup)(Window* Parent));
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    bool (*ShapeRouterSetup)(Window* Parent);
};

// Command 506.
void RunRouterSetupDialog(bool (*ShapeRouterSetup)(Window* Parent));
