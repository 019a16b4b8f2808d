// The multiple-document frame over the toolkit's MDI area: frame, client and children.
#include "platform/mdi.h"

#include "platform/input.h"
#include "platform/native_window.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWindowStateChangeEvent>

#include <vector>

namespace {

// These stay empty until the setters below fill them, and their callers test them first, so frames
// and children work without any menu code installed. The menu code reaches this file only through
// them.
MenuAttachHook menuAttachHook;
MdiSetMenuHook mdiSetMenuHook;
MdiMaximizeHook mdiMaximizeHook;

// A null sub-window gives 0, the value for no window, so callers may pass on whatever the toolkit
// hands them, as when no child is active.
HWindow ChildOf(QMdiSubWindow* sub)
{
    return sub ? HandleFromWidget(sub->widget()) : 0;
}

// Close requests and state changes of an MDI child's sub-window.
class SubWindowFilter : public QObject {
public:
    // The parent is the sub-window itself, so the filter is deleted together with the object it
    // watches.
    SubWindowFilter(HWindow h, QObject* parent)
        : QObject(parent)
        , handle(h)
    {
    }
    HWindow handle;
    // The last state told to the maximise hook. State changes also arrive for minimising, and
    // going from normal to minimised compares false with false and tells the hook nothing.
    bool wasMaximized = false;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        // The record is looked up again for each event, because the handle may have lost its
        // record while the sub-window still receives events.
        NativeRecord* r = FindRecord(handle);
        if (!r || obj != r->sub)
            return false;
        // A close by the user is refused and turned into WM_CLOSE, so the window's own handling
        // decides. Once destroying is set the event passes, or the teardown would be refused too.
        if (e->type() == QEvent::Close) {
            if (r->destroying)
                return false;
            e->ignore();
            PostNativeMessage(handle, WM_CLOSE, 0, 0);
            return true;
        }
        if (e->type() == QEvent::WindowStateChange) {
            bool maximized = r->sub->isMaximized();
            if (maximized != wasMaximized) {
                wasMaximized = maximized;
                // The sub-window's parent window is the MDI client, and the client's parent is the
                // frame, whose bar the hook changes.
                HWindow client = r->parent;
                HWindow frame = GetParent(client);
                if (mdiMaximizeHook)
                    mdiMaximizeHook(frame, handle, maximized);
            }
            // Geometry is held back while a move made by the program is marked as running, and
            // until a first size has been reported.
            if (!r->moving && r->reportedSize)
                ReportGeometry(*r, false);
        }
        return false;
    }
};

// Sub-windows that map to no window handle are left out, so callers can use the results without
// checking. The order is the toolkit's; in stacking order the topmost comes last.
std::vector<QMdiSubWindow*> SubWindows(QMdiArea* area, QMdiArea::WindowOrder order)
{
    std::vector<QMdiSubWindow*> result;
    if (!area)
        return result;
    for (QMdiSubWindow* s : area->subWindowList(order))
        if (ChildOf(s))
            result.push_back(s);
    return result;
}

} // namespace

// A new hook replaces the old one, and an empty function switches the call off. The same holds for
// the two setters after this one.
void SetMenuAttachHook(MenuAttachHook hook)
{
    menuAttachHook = std::move(hook);
}

void SetMdiSetMenuHook(MdiSetMenuHook hook)
{
    mdiSetMenuHook = std::move(hook);
}

void SetMdiMaximizeHook(MdiMaximizeHook hook)
{
    mdiMaximizeHook = std::move(hook);
}

// The frame.

FrameWindow::FrameWindow(std::string title, HMenu menu)
    : Window(nullptr, std::move(title))
{
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;
    Attr.Menu = menu;
}

// The record must exist before this runs. The main window goes into it before the menu hook is
// called, since SetMenu looks up the frame's main window and refuses when there is none. The frame
// is top-level, so parentArea is not used.
QWidget* FrameWindow::MakeWidget(QWidget* parentArea)
{
    NativeRecord* r = FindRecord(Handle());
    auto* main = new QMainWindow(nullptr);
    r->main = main;
    r->outer = main;
    QWidget* area = MakeSurfaceWidget(*r, 0, nullptr, Qt::Widget);
    main->setCentralWidget(area);
    if (Attr.Menu && menuAttachHook)
        menuAttachHook(Handle(), Attr.Menu);
    return main;
}

MdiClient* FrameWindow::InitClientWindow()
{
    return new MdiClient(this);
}

void FrameWindow::SetupWindow()
{
    // InitClientWindow may be overridden and may return null. When creation fails, the object is
    // deleted and the pointer cleared, so the null tests in the other methods also cover this
    // case.
    client_ = InitClientWindow();
    if (client_ && !client_->Create()) {
        delete client_;
        client_ = nullptr;
    }
}

void FrameWindow::CascadeChildren()
{
    if (client_)
        MdiCascade(client_->Handle());
}

void FrameWindow::TileChildren()
{
    if (client_)
        MdiTile(client_->Handle());
}

void FrameWindow::ArrangeIcons()
{
    if (client_)
        MdiIconArrange(client_->Handle());
}

// Children are asked in Z order and the first refusal ends the walk, so those behind it are not
// asked. Handles without a Window object count as agreeing.
bool FrameWindow::CanClose()
{
    if (!client_ || !client_->Handle())
        return true;
    for (HWindow h = GetWindow(client_->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        Window* w = WindowFromHandle(h);
        if (w && !w->CanClose())
            return false;
    }
    return true;
}

bool FrameWindow::CloseChildren()
{
    if (!CanClose())
        return false;
    if (!client_ || !client_->Handle())
        return true;
    // The handles are collected first because destroying a child changes the sibling chain that
    // GetWindow walks.
    std::vector<HWindow> children;
    for (HWindow h = GetWindow(client_->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        children.push_back(h);
    for (HWindow h : children)
        DestroyWindow(h);
    return true;
}

void FrameWindow::DefaultProcessing(Message& msg)
{
    switch (msg.id) {
    case WM_SIZE:
        // The client fills the whole client area. The low word is the width and the high word the
        // height: 800 by 600 arrives as 0x02580320, giving 0x320 and 0x258. A frame that lays out
        // other children beside the client must handle WM_SIZE itself.
        if (client_ && client_->Handle())
            MoveWindow(client_->Handle(), 0, 0, LoWord(static_cast<WParam>(msg.lparam)),
                HiWord(static_cast<WParam>(msg.lparam)), true);
        break;
    case WM_COMMAND:
        // A command the frame does not know goes to the active document window.
        if (!RunCommand(LoWord(msg.wparam), msg) && client_ && client_->Handle()) {
            // The command is sent, not posted, so the child's answer becomes the frame's result.
            HWindow active = MdiGetActive(client_->Handle());
            if (active)
                msg.result = SendMessage(active, WM_COMMAND, msg.wparam, msg.lparam);
        }
        break;
    default:
        Window::DefaultProcessing(msg);
        break;
    }
}

// The MDI client.

MdiClient::MdiClient(Window* frame)
    : Window(frame)
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    Attr.X = 0;
    Attr.Y = 0;
}

QWidget* MdiClient::MakeWidget(QWidget* parentArea)
{
    NativeRecord* r = FindRecord(Handle());
    auto* area = new QMdiArea(parentArea);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setActivationOrder(QMdiArea::StackingOrder);
    // One widget serves as area, outer widget and client widget, as the client has no decoration
    // of its own.
    r->area = area;
    r->outer = area;
    r->client = area;
    // The last active child, shared with the slot and living as long as the connection. When A
    // gives way to B, A hears that it loses and B that it gains, both with the pair A, B; a
    // repeated signal for B is dropped. A child whose record is already gone gets no farewell.
    auto last = std::make_shared<HWindow>(0);
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [last](QMdiSubWindow* sub) {
        HWindow now = ChildOf(sub);
        HWindow before = *last;
        if (now == before)
            return;
        *last = now;
        if (before && FindRecord(before)) {
            PostNativeMessage(before, WM_MDIACTIVATE, before, static_cast<LParam>(now));
            PostNativeMessage(before, WM_ACTIVATE, WA_INACTIVE, static_cast<LParam>(now));
        }
        if (now) {
            PostNativeMessage(now, WM_MDIACTIVATE, before, static_cast<LParam>(now));
            PostNativeMessage(now, WM_ACTIVATE, WA_ACTIVE, static_cast<LParam>(before));
        }
    });
    return area;
}

HWindow MdiClient::GetActiveChild(bool* maximized) const
{
    QMdiArea* area = NativeMdiArea(Handle());
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (!sub && area) {
        // The toolkit has no active sub-window while its main window is inactive
        // (offscreen); the topmost child stands in.
        auto subs = SubWindows(area, QMdiArea::StackingOrder);
        if (!subs.empty())
            sub = subs.back();
    }
    // The flag is written on every path, and is false when there is no child.
    if (maximized)
        *maximized = sub && sub->isMaximized();
    return ChildOf(sub);
}

void MdiClient::DefaultProcessing(Message& msg)
{
    // Without an MDI area none of the messages below can be served, so everything falls to the
    // base class.
    QMdiArea* area = NativeMdiArea(Handle());
    if (!area) {
        Window::DefaultProcessing(msg);
        return;
    }
    // Only the messages that name a child carry its handle in wparam. WM_MDISETMENU, for one,
    // carries a menu there.
    auto child = static_cast<HWindow>(msg.wparam);
    switch (msg.id) {
    case WM_MDIACTIVATE:
        if (QMdiSubWindow* sub = NativeMdiSubWindow(child))
            area->setActiveSubWindow(sub);
        break;
    case WM_MDINEXT:
        if (msg.lparam)
            area->activatePreviousSubWindow();
        else
            area->activateNextSubWindow();
        break;
    case WM_MDIMAXIMIZE:
        ShowWindow(child, SW_MAXIMIZE);
        break;
    case WM_MDIRESTORE:
        ShowWindow(child, SW_RESTORE);
        break;
    case WM_MDIDESTROY:
        // This destroys the child at once without calling CanClose; a caller that wants the child
        // asked must do so first.
        DestroyWindow(child);
        break;
    case WM_MDICASCADE:
        area->cascadeSubWindows();
        break;
    case WM_MDITILE:
        area->tileSubWindows();
        break;
    case WM_MDIICONARRANGE: {
        // Icons go along the bottom edge, left to right in creation order.
        int x = 0;
        for (QMdiSubWindow* sub : SubWindows(area, QMdiArea::CreationOrder)) {
            if (!sub->isMinimized())
                continue;
            // Three icons 160 wide land at x 0, 160 and 320. Each y is taken from the icon's own
            // height, so their bottoms line up.
            QSize s = sub->size();
            sub->move(x, area->viewport()->height() - s.height());
            x += s.width();
        }
        break;
    }
    case WM_MDIGETACTIVE: {
        bool maximized = false;
        msg.result = static_cast<LResult>(GetActiveChild(&maximized));
        // A nonzero lparam must point to a bool that is still alive when this runs, so this
        // message is to be sent, not posted.
        if (msg.lparam)
            *reinterpret_cast<bool*>(msg.lparam) = maximized;
        break;
    }
    case WM_MDISETMENU:
        if (mdiSetMenuHook)
            mdiSetMenuHook(GetParent(Handle()), static_cast<HMenu>(msg.wparam), static_cast<HMenu>(msg.lparam));
        break;
    default:
        Window::DefaultProcessing(msg);
        break;
    }
}

// MDI children.

MdiChild::MdiChild(MdiClient* client, std::string title)
    : Window(client, std::move(title))
{
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW;
}

QWidget* MdiChild::MakeWidget(QWidget* parentArea)
{
    NativeRecord* r = FindRecord(Handle());
    QMdiArea* area = NativeMdiArea(r->parent);
    // A child can only live in an MDI area; under any other parent no widget is made.
    if (!area)
        return nullptr;
    QWidget* content = MakeSurfaceWidget(*r, Attr.Style, nullptr, Qt::Widget);
    auto* sub = new QMdiSubWindow;
    sub->setWidget(content);
    // Closing must not delete the sub-window, since the record keeps pointers to it and to its
    // content.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->setProperty("kdxHandle", static_cast<uint>(Handle()));
    if (r->cls.Icon)
        sub->setWindowIcon(NativeIcon(r->cls.Icon));
    area->addSubWindow(sub);
    // The filter ignores events until the record names this sub-window on the next line.
    sub->installEventFilter(new SubWindowFilter(Handle(), sub));
    r->sub = sub;
    r->outer = sub;
    return content;
}

void MdiChild::DefaultProcessing(Message& msg)
{
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    if (msg.id == WM_SYSCOMMAND && (msg.wparam & 0xFFF0) == SC_NEXTWINDOW) {
        MdiNext(GetParent(Handle()));
        return;
    }
    Window::DefaultProcessing(msg);
}

// Operations on handles.

HWindow MdiGetActive(HWindow client, bool* maximized)
{
    // A handle that is not an MDI client is answered with 0 and a cleared flag, so the caller's
    // variable is set either way.
    auto* c = dynamic_cast<MdiClient*>(WindowFromHandle(client));
    if (!c) {
        if (maximized)
            *maximized = false;
        return 0;
    }
    return c->GetActiveChild(maximized);
}

// Like the wrappers below, this sends a message instead of calling the area, so a client class
// that overrides DefaultProcessing sees it, and the work is done on return.
void MdiActivate(HWindow client, HWindow child)
{
    SendMessage(client, WM_MDIACTIVATE, child, 0);
}

void MdiNext(HWindow client, bool previous)
{
    SendMessage(client, WM_MDINEXT, 0, previous ? 1 : 0);
}

void MdiMaximize(HWindow client, HWindow child)
{
    SendMessage(client, WM_MDIMAXIMIZE, child, 0);
}

void MdiRestore(HWindow client, HWindow child)
{
    SendMessage(client, WM_MDIRESTORE, child, 0);
}

void MdiDestroy(HWindow client, HWindow child)
{
    SendMessage(client, WM_MDIDESTROY, child, 0);
}

void MdiCascade(HWindow client)
{
    SendMessage(client, WM_MDICASCADE, 0, 0);
}

void MdiTile(HWindow client, bool horizontal)
{
    SendMessage(client, WM_MDITILE, horizontal ? 1 : 0, 0);
}

void MdiIconArrange(HWindow client)
{
    SendMessage(client, WM_MDIICONARRANGE, 0, 0);
}

// True means the key is used up and the caller should not dispatch it as well.
bool TranslateMdiSysAccel(HWindow client, const Message& msg)
{
    if (msg.id != WM_KEYDOWN && msg.id != WM_SYSKEYDOWN)
        return false;
    // A key that is down reads as negative, so this lets through only Ctrl held without Alt.
    if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return false;
    HWindow active = MdiGetActive(client);
    if (!active)
        return false;
    auto vk = static_cast<int>(msg.wparam);
    if (vk == VK_F4) {
        // Posted as a system command, so the child closes by its usual path after this key message
        // is finished.
        PostMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    // Ctrl+Tab the toolkit's MDI area handles itself.
    if (vk == VK_F6) {
        MdiNext(client, GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    return false;
}
