// Small window-system services the shell and the commands share: flushing the
// queue, cursors by kind, the status bar texts, popup choices, greying the board
// windows, posting commands, the cross-probe broadcast and the start-up picture.
#pragma once

#include "platform/handles.h"
#include "platform/messages.h"

#include <cstdint>
#include <string>

// Puts the shared status text into pane WParam (1 coordinate, 2 message, 3 progress).
constexpr std::uint32_t WM_STATUS_TEXT = WM_USER + 2;
// WParam 1: shows the current layer in the combo box and the swatch.
constexpr std::uint32_t WM_STATUS_LAYER = WM_USER + 3;

// Hands every pending message straight to its window (no translation, no
// accelerators); answers true.
bool FlushMessages();
// 0 arrow, 1 and 2 "Cross90", 3 "Cross45", 4 hourglass; 0 for any other kind.
HCursor GetCursorByKind(int Kind);
// The status window shows the current layer (WM_USER+3, 1).
void RefreshStatusBar();
// The shared status text (80 characters) into pane 1, 2 or 3 (WM_USER+2).
void SendStatusText1(const std::string& Text);
void SendStatusText2(const std::string& Text);
void SendStatusText3(const std::string& Text);
// What the status window reads when told to show a pane's text.
std::string GetSharedStatusText();
// The named popup menu at the mouse: the chosen item's index 1..40 (its command
// 9900 + n), or 0. Any other command chosen is posted to the frame.
int PickFromPopupMenuAtMouse(const std::string& MenuName);
// Item N (1-based, by position) of the named menu's first popup, without "&".
std::string LoadMenuItemTextFromResource(const std::string& MenuName, int N);
void SetBoardWindowsEnabled(bool Enable);
void DisableBoardWindows();
void EnableBoardWindows();
void RestoreFrameMenu();
void DisableDialogWindow(HWindow Dialog);
void EnableDialogWindow(HWindow Dialog);
void PostCommand(int Id);
void SendCommand(int Id);
// Message 0x30D7 to every top-level window: wParam B, lParam A sign-extended.
void BroadcastCrossProbe(std::int16_t A, WParam B);
// The cross-probe scratch file "KestCom.$$$" in the private per-user directory of the peer link.
std::string GetCrossProbeFileName();
void ShowStartupPicture();
void DrawStartupPicture(HDc Dc);
void HideStartupPicture();
bool IsEnterOrEscapeKey(int Code);
