// The application hooks' procedures.
#include "shell/app_hooks.h"

#include "edit/undo_groups.h"
#include "files/file_services.h"
#include "model/component_ownership.h"
#include "services/services.h"
#include "shell/command_dispatch.h"
#include "shell/main_frame.h"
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

// The entries the editing subsystem fills for itself (the recorders, the selection marks) are left alone.
void InstallOwnershipHooks()
{
    OwnershipHooks.FindLibraryComponent = FindLibraryComponent;
    OwnershipHooks.BeginUndoGroup = BeginUndoGroup;
    OwnershipHooks.RefreshBoardWindow = [] { CallHook(ApplicationHooks.RefreshHook); };
}
