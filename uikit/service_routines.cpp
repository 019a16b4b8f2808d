// The shell's small window-system services.
#include "uikit/service_routines.h"

#include "platform/cross_app_messages.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/resource_images.h"
#include "platform/window.h"
#include "services/file_helpers.h"
#include "services/string_table.h"
#include "uikit/frame_access.h"

namespace {

// Gathers the window-system calls that the shell and its commands share, working through the
// handles in frame_access.h. Status texts travel in two steps: the text is stored in one shared
// string, then a message names the pane and the status window fetches the text from here. Commands
// for the frame are posted or sent as WM_COMMAND, just as its menu would deliver them.
std::string SharedStatusText;

// The message carries only the pane number, so the text must be stored first. It is sent, not
// posted, because the next call for any pane overwrites the same string.
void SendStatusText(int Pane, const std::string& Text)
{
    SharedStatusText = Text.size() > 80 ? Text.substr(0, 80) : Text;
    if (StatusWindowHandle)
        SendMessage(StatusWindowHandle, WM_STATUS_TEXT, static_cast<WParam>(Pane), 0);
}

int StartupWidth = 0;
int StartupHeight = 0;

} // namespace

bool FlushMessages()
{
    Message Msg;
    // A guard against a handler that posts itself again forever.
    for (int Guard = 0; Guard < 100000 && PeekMessage(Msg, 0, 0, 0, PM_REMOVE); ++Guard) {
        if (Msg.id == WM_QUIT) {
            // The quit message is already off the queue, so it is posted again with its exit code
            // for the main loop to find. The loop must stop here, or it would fetch that same
            // message again.
            PostQuitMessage(static_cast<int>(Msg.wparam));
            break;
        }
        DispatchMessage(Msg);
    }
    return true;
}

HCursor GetCursorByKind(int Kind)
{
    switch (Kind) {
    case 0:
        return ArrowCursor;
    case 1:
    case 2:
        return Cross90Cursor;
    case 3:
        return Cross45Cursor;
    case 4:
        return WaitCursor;
    }
    return 0;
}

void RefreshStatusBar()
{
    if (StatusWindowHandle)
        SendMessage(StatusWindowHandle, WM_STATUS_LAYER, 1, 0);
}

void SendStatusText1(const std::string& Text)
{
    SendStatusText(1, Text);
}
void SendStatusText2(const std::string& Text)
{
    SendStatusText(2, Text);
}
void SendStatusText3(const std::string& Text)
{
    SendStatusText(3, Text);
}
std::string GetSharedStatusText()
{
    return SharedStatusText;
}

int PickFromPopupMenuAtMouse(const std::string& MenuName)
{
    Point Mouse;
    GetCursorPos(Mouse);
    HMenu Menu = LoadMenuResource(MenuName);
    if (!Menu)
        return 0;
    int Choice = 0;
    if (HMenu Popup = GetSubMenu(Menu, 0)) {
        // TPM_RETURNCMD makes the call return the chosen command instead of sending it to the
        // frame, so it can be sorted by range here.
        int Command = TrackPopupMenu(Popup, TPM_LEFTALIGN | TPM_RETURNCMD, Mouse.x, Mouse.y, FrameWindowHandle);
        // Command 9901 gives 1 and 9940 gives 40. Any other command goes to the frame, and the
        // caller gets 0, as when the menu is dismissed.
        if (Command >= 9901 && Command <= 9940)
            Choice = Command - 9900;
        else if (Command > 0 && FrameWindowHandle)
            PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Command), 0);
    }
    // The popup is part of Menu and goes with it, so it is not destroyed apart.
    DestroyMenu(Menu);
    return Choice;
}

std::string LoadMenuItemTextFromResource(const std::string& MenuName, int N)
{
    std::string Text = FindPopupMenuItemText(MenuName, N);
    std::string Plain;
    for (char C : Text)
        if (C != '&')
            Plain += C;
    return Plain;
}

void SetBoardWindowsEnabled(bool Enable)
{
    if (!MdiClientHandle)
        return;
    for (HWindow Child = GetWindow(MdiClientHandle, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT))
        EnableWindow(Child, Enable);
}

void DisableBoardWindows()
{
    SetBoardWindowsEnabled(false);
}
void EnableBoardWindows()
{
    SetBoardWindowsEnabled(true);
}

void RestoreFrameMenu()
{
    if (!FrameWindowHandle)
        return;
    if (IsIconic(FrameWindowHandle))
        ShowWindow(FrameWindowHandle, SW_RESTORE);
    SetFocus(FrameWindowHandle);
    if (HMenu Bar = GetMenu(FrameWindowHandle)) {
        for (unsigned Position = 0; Position <= 20; ++Position)
            EnableMenuItem(Bar, Position, MF_BYPOSITION | MF_ENABLED);
        // Changing the state of the items does not redraw the bar, so this does.
        DrawMenuBar(FrameWindowHandle);
    }
    SetFocus(FrameWindowHandle);
}

void DisableDialogWindow(HWindow Dialog)
{
    EnableWindow(Dialog, false);
}

void EnableDialogWindow(HWindow Dialog)
{
    // Enabled first, because a disabled window cannot take the keyboard focus.
    EnableWindow(Dialog, true);
    SetFocus(Dialog);
}

// Returns before the frame has handled the command; use SendCommand when the work must be done on
// return.
void PostCommand(int Id)
{
    if (FrameWindowHandle)
        PostMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Id), 0);
}

void SendCommand(int Id)
{
    if (FrameWindowHandle)
        SendMessage(FrameWindowHandle, WM_COMMAND, static_cast<WParam>(Id), 0);
}

// Posted, so a busy window does not hold up the caller. A is widened with its sign: -1 arrives as
// an LParam of -1.
void BroadcastCrossProbe(std::int16_t A, WParam B)
{
    // Every top-level window of the program but the frame, which must not probe itself.
    for (HWindow W = GetWindow(FrameWindowHandle, GW_HWNDFIRST); W; W = GetWindow(W, GW_HWNDNEXT))
        if (W != FrameWindowHandle && !GetParent(W))
            PostMessage(W, WM_KESTRA_PROBE, B, static_cast<LParam>(A));
    // The companion programs of the same user hear it through the peer link.
    BroadcastPeerMessage(WM_KESTRA_PROBE, B, static_cast<LParam>(A));
}

std::string GetCrossProbeFileName()
{
    // Beside the message endpoints, where no other user can plant or read the names; the settings
    // directory only when no private directory can be had.
    std::string Private = GetPeerDirectoryPath();
    return FindFileNoCase(Private.empty() ? GetWindowsDirectoryPath() : Private, "KestCom.$$$");
}

void ShowStartupPicture()
{
    Size Picture = GetBitmapResourceSize("STARTUP");
    StartupWidth = Picture.cx;
    StartupHeight = Picture.cy;
    if (StartupWidth > 0)
        ShowSplashBitmap("STARTUP");
}

void DrawStartupPicture(HDc Dc)
{
    HGdiObj Bitmap = LoadBitmapResource("STARTUP");
    if (!Bitmap)
        return;
    Size Picture = GetBitmapResourceSize("STARTUP");
    StartupWidth = Picture.cx;
    StartupHeight = Picture.cy;
    HDc Memory = CreateCompatibleDC(Dc);
    if (Memory) {
        HGdiObj Old = SelectObject(Memory, Bitmap);
        BitBlt(Dc, 0, 0, StartupWidth, StartupHeight, Memory, 0, 0, SRCCOPY);
        // The bitmap must be out of the memory context before it is deleted below, so the old
        // object goes back first.
        SelectObject(Memory, Old);
        DeleteDC(Memory);
    }
    DeleteObject(Bitmap);
}

void HideStartupPicture()
{
    if (IsSplashBitmapShown())
        HideSplashBitmap();
}

bool IsEnterOrEscapeKey(int Code)
{
    return Code == 13 || Code == 27;
}
