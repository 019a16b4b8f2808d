// Installing the shell's services into the hook tables.
#include "shell/shell_services.h"

#include "services/services.h"
#include "uikit/dialog_base.h"
#include "uikit/enter_value_dialog.h"
#include "uikit/feedback.h"
#include "uikit/file_name_dialog.h"
#include "uikit/name_list_dialog.h"
#include "uikit/progress.h"
#include "uikit/save_as_dialog.h"
#include "uikit/service_routines.h"
#include "view/pick_loop.h"
#include "view/status_line.h"

// Starts the progress meter, then fills a copy of the service hook table with the shell's own
// routines and installs the copy in one go. Code that calls through the hooks then gets real
// dialogs, progress, status text and cursors.
void InstallShellServices()
{
    InitProgressMeter();
    // Slots other units filled (the file services) are kept.
    TServiceHooks Hooks = GetServiceHooks();
    Hooks.RunMessage = RunMessageDialog;
    Hooks.RunMessageBox = RunCaptionedMessageBox;
    Hooks.LoadMenuItemText = LoadMenuItemTextFromResource;
    Hooks.PickFromPopupMenu = PickFromPopupMenuAtMouse;
    Hooks.BeginProgress = RunBeginProgress;
    Hooks.ChangeProgressTitle = RunChangeProgressTitle;
    Hooks.SetProgressTotal = RunSetProgressTotal;
    Hooks.GetProgressTotal = RunGetProgressTotal;
    Hooks.StepProgress = RunStepProgress;
    Hooks.EndProgress = RunEndProgress;
    Hooks.PollAbort = RunPollAbort;
    Hooks.HandleOutOfMemory = RunHandleOutOfMemory;
    Hooks.UpdateStatusLine = RunUpdateStatusLine;
    Hooks.BeginBusyCursor = RunBeginBusyCursor;
    Hooks.EndBusyCursor = RunEndBusyCursor;
    Hooks.Beep = RunBeep;
    // A refresh redraws the cursor only if it is already shown; without the test, a cursor that
    // was hidden on purpose would appear.
    Hooks.RefreshBoardCursor = [] {
        if (IsBoardCursorShown())
            ShowBoardCursor();
    };
    Hooks.EnterValue = RunEnterValue;
    Hooks.RunFileOpenDialog = RunFileOpenDialog;
    Hooks.RunSaveAsDialog = RunSaveAsDialog;
    Hooks.RunSaveBoardAs = RunSaveBoardAs;
    Hooks.RunNameList = RunNameListDialog;
    // The assignments above touch only the local copy, so no hook changes until this call.
    InstallServiceHooks(Hooks);
}
