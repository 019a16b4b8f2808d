// The toolbar strip across the top of the frame's client area.
#pragma once

#include "platform/window.h"

#include <string>

class TToolBar : public Window {
public:
    TToolBar(Window* Parent, const std::string& Title);
    void GetWindowClass(WindowClass& Class) override;
    void SetupWindow() override;
};

// The strip's height while it is shown, else 0.
int ToolbarHeight();
void EnableToolbar();
void DisableToolbar();
// Shows every button released.
void ResetToolbar();
