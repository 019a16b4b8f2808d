// The application hooks' procedures.
#include "shell/app_hooks.h"

#include "edit/undo_groups.h"
#include "files/file_services.h"
#include "model/component_ownership.h"
#include "model/undo_journal.h"
#include "services/services.h"
#include "shell/main_frame.h"
#include "uikit/command_dispatch.h"
#include "view/renderer.h"
#include "view/view_transform.h"

namespace {
constexpr int ZoomInCommand = 541;
constexpr int ZoomOutCommand = 540;
} // namespace

void PanAndRefresh()
{
    CenterViewOnCursor();
    RefreshBoardWindow();
}

void EmptyIdleProc() { }

void ZoomInByHook()
{
    DispatchCommand(MainFrame, ZoomInCommand);
}
void ZoomOutByHook()
{
    DispatchCommand(MainFrame, ZoomOutCommand);
}

void InstallApplicationHooks()
{
    SetRefreshHook(RefreshBoardWindow);
    SetPanRefreshHook(PanAndRefresh);
    SetStatusHook(UpdateStatusLine);
    SetZoomInHook(ZoomInByHook);
    SetZoomOutHook(ZoomOutByHook);
    SetIdleHook(EmptyIdleProc);
    InstallOwnershipHooks();
}

// The selection marks are set by the model itself; the recorders go to the undo journal.
void InstallOwnershipHooks()
{
    OwnershipHooks.FindLibraryComponent = FindLibraryComponent;
    OwnershipHooks.BeginUndoGroup = BeginUndoGroup;
    OwnershipHooks.RefreshBoardWindow = [] { CallHook(ApplicationHooks.RefreshHook); };
    // Recalculate Rotations records its selections and turns, so Undo puts the components back.
    OwnershipHooks.RecordSelection
        = [](int Kind, TRecordLinks* Object) { RecordSelection(static_cast<TUndoObjectKind>(Kind), Object); };
    OwnershipHooks.RecordDeselection
        = [](int Kind, TRecordLinks* Object) { RecordDeselection(static_cast<TUndoObjectKind>(Kind), Object); };
    OwnershipHooks.RecordComponentRotation
        = [](TComponent* C, double Old, double New) { RecordRotationAngleChange(uo_Component, C, New, Old); };
}
