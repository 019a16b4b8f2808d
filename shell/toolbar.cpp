// Least form of the toolbar until its buttons land: a strip of one button row's height that the
// frame enables, disables and lays out.
#include "shell/toolbar.h"

#include "platform/gdi.h"
#include "shell/main_frame.h"

namespace {
// One row of 24-pixel buttons with 3 pixels around them, inside the window border.
int StripHeight()
{
    return 2 * GetSystemMetrics(SM_CYBORDER) + 2 * 3 + 24 - 1;
}
} // namespace

TToolBar::TToolBar(Window* Parent, const std::string& Title)
    : Window(Parent, Title)
{
    Rect ParentClient;
    GetClientRect(Parent->Handle(), ParentClient);
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPSIBLINGS;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = ParentClient.Width();
    Attr.H = StripHeight();
}

void TToolBar::GetWindowClass(WindowClass& Class)
{
    Window::GetWindowClass(Class);
    Class.Background = GetStockObject(LTGRAY_BRUSH);
}

void TToolBar::SetupWindow()
{
    Window::SetupWindow();
    ToolbarWindowHandle = Handle();
}

int ToolbarHeight()
{
    if (!IsToolbarShown())
        return 0;
    Rect R;
    return GetWindowRect(ToolbarWindowHandle, R) ? R.Height() : 0;
}

void EnableToolbar()
{
    if (ToolbarWindowHandle)
        EnableWindow(ToolbarWindowHandle, true);
}

void DisableToolbar()
{
    if (ToolbarWindowHandle)
        EnableWindow(ToolbarWindowHandle, false);
}

void ResetToolbar() { }
