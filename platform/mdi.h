// The multiple-document frame: the frame window, the MDI client over the
// toolkit's MDI area, and MDI child windows.
#pragma once

#include <functional>
#include <string>

#include "platform/window.h"

class MdiClient;

// Top-level window with a menu-bar slot; its client area holds the MDI client
// and whatever children the program lays out beside it.
class FrameWindow : public Window {
public:
    FrameWindow(std::string title, HMenu menu);
    MdiClient* ClientWindow() const { return client_; }
    // Makes the MDI client object; SetupWindow creates it.
    virtual MdiClient* InitClientWindow();
    // The Window menu's Cascade, Tile and Arrange Icons.
    virtual void CascadeChildren();
    virtual void TileChildren();
    virtual void ArrangeIcons();
    // Asks every child whether it may close; closes all when each agrees.
    virtual bool CloseChildren();
    bool CanClose() override;
    void SetupWindow() override;
    void DefaultProcessing(Message& msg) override;

protected:
    QWidget* MakeWidget(QWidget* parentArea) override;

private:
    MdiClient* client_ = nullptr;
};

// The MDI client: its children are the MDI child windows, in Z order. When the
// active child changes, both children hear WM_MDIACTIVATE (wparam the child
// losing, lparam the child gaining) and WM_ACTIVATE (WA_ACTIVE or WA_INACTIVE).
// The toolkit's close button on a child posts WM_CLOSE to it.
class MdiClient : public Window {
public:
    explicit MdiClient(Window* frame);
    // The active child (the topmost), and whether it is maximised.
    HWindow GetActiveChild(bool* maximized = nullptr) const;
    void DefaultProcessing(Message& msg) override;

protected:
    QWidget* MakeWidget(QWidget* parentArea) override;
};

// A document window inside the MDI client, with caption, icon and the
// minimised and maximised states.
class MdiChild : public Window {
public:
    MdiChild(MdiClient* client, std::string title);
    void DefaultProcessing(Message& msg) override;

protected:
    QWidget* MakeWidget(QWidget* parentArea) override;
};

// The MDI client's operations on handles.
HWindow MdiGetActive(HWindow client, bool* maximized = nullptr);
void MdiActivate(HWindow client, HWindow child);
void MdiNext(HWindow client, bool previous = false);
void MdiMaximize(HWindow client, HWindow child);
void MdiRestore(HWindow client, HWindow child);
void MdiDestroy(HWindow client, HWindow child);
void MdiCascade(HWindow client);
void MdiTile(HWindow client, bool horizontal = false);
void MdiIconArrange(HWindow client);
// Ctrl+F4 closes the active child, Ctrl+F6 activates the next one (Ctrl+Tab
// is the MDI area's own).
bool TranslateMdiSysAccel(HWindow client, const Message& msg);

// The menu code installs these: attaching a window's menu when it is created,
// WM_MDISETMENU (frame, the new bar, its Window popup), and the switch between a
// maximised child (its system popup at bar position 0) and a restored one.
using MenuAttachHook = std::function<void(HWindow window, HMenu menu)>;
using MdiSetMenuHook = std::function<void(HWindow frame, HMenu menu, HMenu windowMenu)>;
using MdiMaximizeHook = std::function<void(HWindow frame, HWindow child, bool maximized)>;
void SetMenuAttachHook(MenuAttachHook hook);
void SetMdiSetMenuHook(MdiSetMenuHook hook);
void SetMdiMaximizeHook(MdiMaximizeHook hook);
