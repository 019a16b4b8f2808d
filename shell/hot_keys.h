// The letter hot keys that open popups at the pointer and the current-setting keys.
#pragma once

#include "view/value_popups.h"

#include <string>

// Popup Position of the current menu bar at the pointer, with the overlays set aside.
void ShowMenuBarPopup(int Position);
// A named popup of commands at the pointer; the command chosen runs as an ordinary command.
void ShowNamedPopup(const std::string& MenuName);

// Installs the letter keys (284-308), the current-setting keys (329, 365-368, 388, 389, 465) and
// the zoom popup command (548) in the command table.
void RegisterHotKeyCommands();
