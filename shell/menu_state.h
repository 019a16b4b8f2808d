// Menu state: greying by what the current board holds, the Undo and Redo texts, Paste, the check
// marks of the current settings, and the help line of the highlighted item.
#pragma once

#include "platform/handles.h"
#include "platform/messages.h"

class TMainFrame;

void UpdateMenuEnabling(HMenu Menu);
void UncheckSettingItems(HMenu Menu);
void UpdateMenuChecks(HMenu Menu);
// The frame's WM_INITMENU (WParam the menu being opened) and WM_MENUSELECT.
void FrameInitMenu(TMainFrame* Frame, Message& Msg);
void FrameMenuSelect(TMainFrame* Frame, Message& Msg);
// The check-mark item of a zoom in pixels per unit: one of 477..488, or 476 for any other value.
int ZoomSelectItem(double Zoom);

// Binds the two handlers on the frame; its constructor calls it.
void InstallMenuStateHandlers(TMainFrame* Frame);
