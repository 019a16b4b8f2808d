// The external router's set-up (SETUP_CCT): its passes, limits, grids, sorting, command sets and
// executable, kept in the board's TShapeRouterSetup (the default record while no board is open).
#pragma once

#include "uikit/dialog_base.h"

class TShapeRouterDialog : public TBaseDialog {
public:
    explicit TShapeRouterDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
    // "&Edit Do File": the command sets and the executable are stored at once, so the do-list dialog
    // offers the commands as the boxes show them; they stay stored even if this dialog is cancelled.
    void EditDoList(Message& Msg);
};

// What the set-up reaches that is built elsewhere: the do-list dialog over the process-wide do list.
struct TShapeRouterDialogHooks {
    void (*RunDoListDialog)(Window* Parent) = nullptr; // none: "&Edit Do File" is disabled
};
extern TShapeRouterDialogHooks ShapeRouterDialogHooks;

// Runs the set-up modally over Parent (the internal router's set-up opens it from its "&Shape Based"
// button); true for OK.
bool RunShapeRouterSetup(Window* Parent);
