// Menus from resources/menus over the toolkit's menu bar and popups: greying and
// check marks by position or command, item texts, the MDI menu switch with its
// window list, popups at the pointer, and WM_INITMENU / WM_MENUSELECT.
#pragma once

#include <string>

#include "platform/handles.h"

// Flags of the menu calls, with their classic numbers.
enum : unsigned {
    MF_BYCOMMAND = 0x0000,
    MF_ENABLED = 0x0000,
    MF_UNCHECKED = 0x0000,
    MF_STRING = 0x0000,
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_MENUBARBREAK = 0x0020,
    MF_MENUBREAK = 0x0040,
    MF_SEPARATOR = 0x0800,
    MF_BYPOSITION = 0x0400,
    MF_SYSMENU = 0x2000,
    MF_MOUSESELECT = 0x8000,
};
// TrackPopupMenu flags: TPM_RETURNCMD answers the chosen command instead of
// posting it.
enum : unsigned { TPM_LEFTALIGN = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_RETURNCMD = 0x0100 };
// The first command of the window list that the MDI menu switch keeps in the
// Window popup; choosing item n activates child n.
enum : int { IDM_FIRSTCHILD = 0xFF00 };

// Menu resource 1, 2, ... or a named popup menu ("POPUP_TRACK"); 0 when missing.
HMenu LoadMenuResource(int id);
HMenu LoadMenuResource(const std::string& name);
HMenu CreateMenu(); // an empty menu bar
HMenu CreatePopupMenu();
// Destroys the menu and its popups; a bar shown by a frame is taken off first.
bool DestroyMenu(HMenu menu);
bool IsMenu(HMenu menu);

// Shows menu as the frame's menu bar (0 takes the bar away).
bool SetMenu(HWindow frame, HMenu menu);
HMenu GetMenu(HWindow frame);
bool DrawMenuBar(HWindow frame);
// The MDI menu switch (WM_MDISETMENU): the frame shows menu, and windowMenu (a
// popup of it, or 0) lists the MDI children after its own items.
bool MdiSetMenu(HWindow frame, HMenu menu, HMenu windowMenu);
// Makes a frame's menu, WM_MDISETMENU and maximising a child reach this code;
// loading or creating the first menu does it.
void InstallMenuHooks();

int GetMenuItemCount(HMenu menu); // -1 for a bad menu
HMenu GetSubMenu(HMenu menu, int position);
// The command of the item at position (-1 for a popup or a bad position, 0 for a separator).
int GetMenuItemID(HMenu menu, int position);
// By command (MF_BYCOMMAND, searched through the popups) or position
// (MF_BYPOSITION); answer the previous state, or -1 when there is no such item.
int EnableMenuItem(HMenu menu, unsigned item, unsigned flags);
int CheckMenuItem(HMenu menu, unsigned item, unsigned flags);
// MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR of the item; -1 when missing.
int GetMenuState(HMenu menu, unsigned item, unsigned flags);
// The item's text with its '&' and "\t" accelerator part; "" when missing.
std::string GetMenuString(HMenu menu, unsigned item, unsigned flags);
// Replaces the item's text (and command, unless flags hold MF_POPUP).
bool ModifyMenu(HMenu menu, unsigned item, unsigned flags, int newCommand, const std::string& text);
bool SetMenuItemText(HMenu menu, unsigned item, unsigned flags, const std::string& text);
bool AppendMenu(HMenu menu, unsigned flags, int commandOrPopup, const std::string& text);
bool InsertMenu(HMenu menu, unsigned position, unsigned flags, int commandOrPopup, const std::string& text);
bool DeleteMenu(HMenu menu, unsigned item, unsigned flags);

// Shows a popup at screen point x, y and runs our loop until it closes. The
// chosen command is posted to owner as WM_COMMAND (answers true), or with
// TPM_RETURNCMD answered (0 when dismissed).
int TrackPopupMenu(HMenu popup, unsigned flags, int x, int y, HWindow owner);
// Tests: a person's click on the item at position of the frame's menu bar, delivered to the toolkit's
// own bar, so a greyed title is refused as the designer sees it. Answers whether the item's popup
// opened; an opened popup is closed again.
bool SimulateMenuBarClick(HWindow frame, int position);

// The system popup of a window (the one the maximised MDI child puts at menu
// bar position 0); its items send WM_SYSCOMMAND to the window.
HMenu GetSystemMenu(HWindow window);
