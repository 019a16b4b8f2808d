// The message queue: message numbers, key codes, posting, sending, peeking,
// waiting and timers.
#pragma once

#include <cstdint>

#include "platform/handles.h"

struct Message {
    HWindow window = 0;
    std::uint32_t id = 0;
    WParam wparam = 0;
    LParam lparam = 0;
    // What a handler answers to SendMessage.
    LResult result = 0;
};

enum : std::uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_GETMINMAXINFO = 0x0024,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_KEYFIRST = 0x0100,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_DEADCHAR = 0x0103,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_SYSDEADCHAR = 0x0107,
    WM_KEYLAST = 0x0108,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENU = 0x0116,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_MOUSEFIRST = 0x0200,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOUSELAST = 0x020A,
    WM_MDICREATE = 0x0220,
    WM_MDIDESTROY = 0x0221,
    WM_MDIACTIVATE = 0x0222,
    WM_MDIRESTORE = 0x0223,
    WM_MDINEXT = 0x0224,
    WM_MDIMAXIMIZE = 0x0225,
    WM_MDITILE = 0x0226,
    WM_MDICASCADE = 0x0227,
    WM_MDIICONARRANGE = 0x0228,
    WM_MDIGETACTIVE = 0x0229,
    WM_MDISETMENU = 0x0230,
    WM_USER = 0x0400,
};

// WM_ACTIVATE wparam.
enum : WParam { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };

// WM_SIZE wparam.
enum : WParam { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

// WM_SYSCOMMAND wparam.
enum : WParam {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_NEXTWINDOW = 0xF040,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// Mouse message wparam: the buttons and keys held.
enum : WParam {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Scroll codes (WM_HSCROLL/WM_VSCROLL low word of wparam; the thumb position
// is the high word) and the two bars.
enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };

// Virtual-key codes; digits and letters are their ASCII upper-case codes.
enum : int {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_PRINT = 0x2A,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD1 = 0x61,
    VK_NUMPAD2 = 0x62,
    VK_NUMPAD3 = 0x63,
    VK_NUMPAD4 = 0x64,
    VK_NUMPAD5 = 0x65,
    VK_NUMPAD6 = 0x66,
    VK_NUMPAD7 = 0x67,
    VK_NUMPAD8 = 0x68,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
};

// PeekMessage removal flag.
enum : unsigned { PM_NOREMOVE = 0, PM_REMOVE = 1 };

// Appends to the queue. A window of 0 posts to the program (the message loop
// sees it with window 0). Answers false for a window that does not exist.
bool PostMessage(HWindow window, std::uint32_t id, WParam wparam = 0, LParam lparam = 0);
// Calls the window's handler at once and answers its result (0 for no window).
LResult SendMessage(HWindow window, std::uint32_t id, WParam wparam = 0, LParam lparam = 0);
// Waits for the next message that passes the filter (window 0 = any; idMin and
// idMax both 0 = any id) and removes it. Answers false on WM_QUIT, and when the
// filter's window does not exist (or is destroyed while waiting).
bool GetMessage(Message& msg, HWindow window = 0, std::uint32_t idMin = 0, std::uint32_t idMax = 0);
// Takes (PM_REMOVE) or only looks at (PM_NOREMOVE) the next message that passes
// the filter, without waiting. WM_PAINT and WM_TIMER come only when no other
// message passes; a paint stays pending until the window is validated.
bool PeekMessage(Message& msg, HWindow window, std::uint32_t idMin, std::uint32_t idMax, unsigned remove);
// The same without first taking in the window system's pending input: for a caller that looks at the
// queue several times in a row right after a PeekMessage.
bool PeekQueuedMessage(Message& msg, HWindow window, std::uint32_t idMin, std::uint32_t idMax, unsigned remove);
// Takes the first waiting message that wanted accepts, leaving every other one where it is in the
// queue; paint, timers and quit are not offered.
bool PeekMessageIf(Message& msg, bool (*wanted)(const Message& msg));
// Waits until a message is waiting (true) or timeoutMs has passed (false);
// a negative timeout waits without limit.
bool WaitMessage(int timeoutMs = -1);
// Hands a message to its window's handler; answers the handler's result.
LResult DispatchMessage(const Message& msg);
// For a key press that types a character, posts WM_CHAR (WM_SYSCHAR with Alt)
// with the character; the main loop translates, the command pumps do not.
bool TranslateMessage(const Message& msg);
void PostQuitMessage(int exitCode);
// The messages waiting in the queue (not counting paint and timers).
int PendingMessageCount();

// Timers arrive as WM_TIMER with the id in wparam. A second SetTimer with the
// same window and id restarts it. Answers the id, or 0 for a bad window or id.
unsigned SetTimer(HWindow window, unsigned id, unsigned periodMs);
bool KillTimer(HWindow window, unsigned id);

// The clock the queue runs on, in milliseconds since start-up.
std::uint32_t GetTickCount();
