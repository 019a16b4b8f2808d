// Accelerator tables from resources/menus: keys and characters that become commands.
#pragma once

#include <string>

#include "platform/handles.h"
#include "platform/messages.h"

// 0 when the table does not exist.
HAccel LoadAcceleratorTable(const std::string& name);
bool DestroyAcceleratorTable(HAccel table);
// A key-down (WM_KEYDOWN / WM_SYSKEYDOWN, by virtual key and the Shift, Ctrl and
// Alt state) or a character (WM_CHAR, by code) that matches an entry is sent to
// window as WM_COMMAND with the command in wparam (high word 1, lparam 0); true
// when it matched. Only the main loop calls it (through ProcessAppMsg), so keys
// that the pick loop and the dialogs read for themselves stay keys.
bool TranslateAccelerator(HWindow window, HAccel table, Message& msg);
// Makes the application object's ProcessAppMsg translate through TranslateAccelerator;
// loading the first table does it.
void InstallAcceleratorHook();
