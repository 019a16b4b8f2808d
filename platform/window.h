// Windows: the window object with its handler table, and the functions on
// window handles (show, enable, focus, capture, geometry, invalidation, scroll bars).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/handles.h"
#include "platform/messages.h"

class QWidget;

// Window styles.
enum : std::uint32_t {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

// Window class styles.
enum : std::uint32_t { CS_VREDRAW = 0x0001, CS_HREDRAW = 0x0002, CS_DBLCLKS = 0x0008 };

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow codes.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_MAXIMIZE = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

// GetWindow relations; siblings run in Z order, topmost first.
enum : unsigned { GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5 };

// SetWindowPos / DeferWindowPos flags and insert-after values.
enum : unsigned {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
};
constexpr HWindow HWND_TOP = 0;
constexpr HWindow HWND_BOTTOM = 1;

// GetSystemMetrics indices.
enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXICON = 11,
    SM_CYICON = 12,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
    SM_CYMENU = 15,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
    SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37,
};

struct WindowAttr {
    std::uint32_t Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    std::uint32_t ExStyle = 0;
    int X = CW_USEDEFAULT;
    int Y = CW_USEDEFAULT;
    int W = CW_USEDEFAULT;
    int H = CW_USEDEFAULT;
    int Id = 0; // child id, reported in WM_COMMAND notifications
    HMenu Menu = 0;
};

// What a window class gives its windows.
struct WindowClass {
    std::uint32_t Style = 0; // CS_DBLCLKS for double clicks
    HCursor Cursor = 0; // 0: the arrow
    HIcon Icon = 0;
    HGdiObj Background = 0; // brush used to erase; 0: no erasing
};

struct PaintInfo {
    HDc Dc = 0;
    bool Erase = false;
    Rect Paint; // the invalid rectangle, in client pixels
};

// A window object. Create() makes the real window and then calls SetupWindow().
// Once created, the object belongs to its window: DestroyWindow (or the
// destruction of its parent) deletes it, after any of its handlers that are
// still running have returned. The destructor is the place for the system's Done.
class Window {
public:
    using Handler = std::function<void(Message&)>;

    explicit Window(Window* parent, std::string title = {});
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWindow Handle() const { return handle_; }
    Window* Parent() const { return parent_; }
    const std::string& Title() const { return title_; }

    WindowAttr Attr;

    // Makes the window (after the parent's) and runs SetupWindow; false on failure.
    bool Create();

    virtual void SetupWindow() { }
    virtual bool CanClose() { return true; }
    virtual void Paint(HDc dc, const PaintInfo& info) { }
    virtual std::string GetClassName() { return "KdxWindow"; }
    virtual void GetWindowClass(WindowClass& wc);

    // Runs the bound handler, or the command binding, or DefaultProcessing.
    virtual void WindowProc(Message& msg);
    // The framework's default for a message (paint, close, commands, ...).
    virtual void DefaultProcessing(Message& msg);
    // Asks CanClose, then destroys the window.
    virtual void CloseWindow();

    // The handler table: message id to member function or lambda.
    template <class T>
    void Bind(std::uint32_t id, void (T::*fn)(Message&))
    {
        handlers_[id] = [this, fn](Message& m) { (static_cast<T*>(this)->*fn)(m); };
    }
    void Bind(std::uint32_t id, Handler fn) { handlers_[id] = std::move(fn); }
    // WM_COMMAND with this id in the low word of wparam (menus, accelerators,
    // control notifications), when no WM_COMMAND handler took the message. A
    // control's notification code is the high word, its handle the lparam.
    template <class T>
    void BindCommand(int id, void (T::*fn)(Message&))
    {
        commands_[id] = [this, fn](Message& m) { (static_cast<T*>(this)->*fn)(m); };
    }
    void BindCommand(int id, Handler fn) { commands_[id] = std::move(fn); }
    bool HasCommand(int id) const { return commands_.count(id) != 0; }
    // Runs the command binding for id; false when there is none.
    bool RunCommand(int id, Message& msg);

protected:
    // Makes the real widget inside parentArea (null for a top-level window).
    // The default is a drawing surface with the scroll bars the style asks for;
    // dialogs and MDI windows make their own.
    virtual QWidget* MakeWidget(QWidget* parentArea);
    void SetTitleField(std::string title) { title_ = std::move(title); }

private:
    friend struct WindowAccess;
    HWindow handle_ = 0;
    Window* parent_ = nullptr;
    std::string title_;
    std::unordered_map<std::uint32_t, Handler> handlers_;
    std::unordered_map<int, Handler> commands_;
    int dispatchDepth_ = 0;
    bool deletePending_ = false;
};

Window* WindowFromHandle(HWindow h);
bool IsWindow(HWindow h);
// Destroys the window, its children first; the objects are deleted.
bool DestroyWindow(HWindow h);

bool ShowWindow(HWindow h, int cmd);
bool IsWindowVisible(HWindow h);
bool IsIconic(HWindow h);
bool IsZoomed(HWindow h);
bool EnableWindow(HWindow h, bool enable); // answers whether it was disabled
bool IsWindowEnabled(HWindow h);
HWindow SetFocus(HWindow h);
HWindow GetFocus();
HWindow GetActiveWindow();
HWindow SetActiveWindow(HWindow h);
bool BringWindowToTop(HWindow h);
HWindow SetCapture(HWindow h);
bool ReleaseCapture();
HWindow GetCapture();

bool GetClientRect(HWindow h, Rect& r);
// Screen coordinates of the whole window, frame and caption included.
bool GetWindowRect(HWindow h, Rect& r);
// x, y relative to the parent's client area (screen for a top-level window);
// w, h of the whole window.
bool MoveWindow(HWindow h, int x, int y, int w, int hgt, bool repaint = true);
bool SetWindowPos(HWindow h, HWindow insertAfter, int x, int y, int w, int hgt, unsigned flags);
using HDeferPos = std::uint32_t;
HDeferPos BeginDeferWindowPos(int count);
HDeferPos DeferWindowPos(HDeferPos batch, HWindow h, HWindow insertAfter, int x, int y, int w, int hgt, unsigned flags);
bool EndDeferWindowPos(HDeferPos batch);
bool ClientToScreen(HWindow h, Point& p);
bool ScreenToClient(HWindow h, Point& p);

bool SetWindowText(HWindow h, const std::string& text);
std::string GetWindowText(HWindow h);

// A null rect invalidates the whole client area.
bool InvalidateRect(HWindow h, const Rect* r, bool erase);
bool ValidateRect(HWindow h, const Rect* r);
// The bounding box of the invalid region; false when it is empty.
bool GetUpdateRect(HWindow h, Rect& r);
// Paints now when the window has an invalid region.
bool UpdateWindow(HWindow h);
// Moves the client pixels by dx, dy and invalidates only the strip uncovered.
bool ScrollWindow(HWindow h, int dx, int dy);

// The user's scrolling arrives as WM_HSCROLL / WM_VSCROLL with the SB_ code in
// the low word of wparam and the thumb position in the high word; the thumb
// moves only when the program sets it. A range of min == max hides the bar.
int SetScrollPos(HWindow h, int bar, int pos, bool redraw); // answers the old position
int GetScrollPos(HWindow h, int bar);
bool SetScrollRange(HWindow h, int bar, int minPos, int maxPos, bool redraw);
bool GetScrollRange(HWindow h, int bar, int& minPos, int& maxPos);
bool ShowScrollBar(HWindow h, int bar, bool show);

// Changes what the window's class gives: every window of that class name, and
// those made later. Each answers the value it replaces (the caller deletes an
// old brush).
HCursor SetClassCursor(HWindow h, HCursor cursor);
HGdiObj SetClassBackground(HWindow h, HGdiObj brush);

HWindow GetParent(HWindow h);
HWindow GetWindow(HWindow h, unsigned relation);
bool IsChild(HWindow parent, HWindow h);
// The id of a child window (WindowAttr::Id), and the child of a parent by id.
int GetDlgCtrlID(HWindow h);
HWindow GetDlgItem(HWindow parent, int id);

int GetSystemMetrics(int index);
