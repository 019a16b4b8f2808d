// Input: toolkit events turned into messages, key and button state, the
// pointer kept virtually as well as really, cursors, icons, capture and the beep.
#include "platform/input.h"

#include "platform/native_window.h"
#include "resources/resource_files.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QWheelEvent>

#include <array>
#include <map>
#include <sstream>

namespace {

// Turns Qt events into queued window messages and keeps the key, pointer, capture, cursor and icon
// state behind them. ConvertInput is the entry: it hands mouse and key events to ConvertMouse and
// ConvertKey, which update the shared key table before they post a message. TranslateMessage later
// looks up the text stored with a key press and queues the character message. The Simulate
// functions build Qt events and send them to a window's client widget, as the toolkit would. All
// of this is file-wide state without locks, so calls belong on the GUI thread.
std::array<std::uint16_t, 256> keyState {};
// The text of each key's latest press, by virtual key; the queued key message has no room for it,
// so TranslateMessage fetches it from here.
std::array<std::string, 256> keyText {};
// The position reported to callers. lastRealPointer is where the real pointer stood when this was
// recorded, so a later difference means that it has moved. If SetCursorPos(100, 100) leaves the
// real pointer at (40, 40), GetCursorPos gives (100, 100) until the real one leaves (40, 40).
QPoint virtualPointer;
QPoint lastRealPointer;
bool pointerKnown = false;
// The window that gets the mouse messages. It can be set without a Qt grab, because SetCapture
// grabs only for a visible client.
HWindow captureWindow = 0;
// The widget holding Qt's mouse grab; it turns null if the widget is destroyed, so a dead widget
// is not asked to release.
QPointer<QWidget> grabbingWidget;
// Entries are not removed, so a handle stays valid for the whole run. Handles count from 1, which
// keeps 0 free for "none".
std::map<HCursor, QCursor> cursors;
std::map<std::string, HCursor> namedCursors;
std::map<int, HCursor> systemCursors;
HCursor nextCursor = 1;
HCursor currentCursor = 0;
std::map<HIcon, QIcon> icons;
std::map<std::string, HIcon> namedIcons;
HIcon nextIcon = 1;
int beeps = 0;
// The buttons held through SimulateMouse; later simulated mouse and wheel events carry them as
// their button state.
Qt::MouseButtons simulatedButtons;
// The modifier keys held through SimulateKey.
Qt::KeyboardModifiers simulatedModifiers;

HCursor AddCursor(const QCursor& c)
{
    HCursor h = nextCursor++;
    cursors[h] = c;
    return h;
}

WParam MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WParam w = 0;
    if (buttons & Qt::LeftButton)
        w |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        w |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        w |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        w |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        w |= MK_CONTROL;
    return w;
}

// Buttons live in the same table as keys, so GetKeyState(VK_LBUTTON) works like a query for a key.
void TrackButtons(Qt::MouseButtons buttons)
{
    SetKeyDown(VK_LBUTTON, buttons & Qt::LeftButton);
    SetKeyDown(VK_RBUTTON, buttons & Qt::RightButton);
    SetKeyDown(VK_MBUTTON, buttons & Qt::MiddleButton);
}

Qt::KeyboardModifiers HeldModifiers()
{
    return simulatedModifiers;
}

// Records the pointer, modifiers and buttons first, then picks the target window and its
// coordinates, then the message. True means that the event was posted or merged into the queue;
// false means that no message stands for it.
bool ConvertMouse(HWindow h, QWidget* w, QMouseEvent* me)
{
    QPoint global = me->globalPosition().toPoint();
    TrackPointer(global);
    TrackModifiers(me->modifiers());
    TrackButtons(me->buttons());
    HWindow target = h;
    QPoint p = me->position().toPoint();
    NativeRecord* r = FindRecord(h);
    // Under capture another window's event goes to the capturing one, in that window's client
    // coordinates. r changes as well, so the double-click style and the focus below are those of
    // the target. If the capturing window has no client, the event stays with h.
    if (captureWindow && captureWindow != h) {
        if (NativeRecord* c = FindRecord(captureWindow); c && c->client) {
            target = captureWindow;
            p = c->client->mapFromGlobal(global);
            r = c;
        }
    } else if (r && r->client && w != r->client) {
        // The event came through a widget other than the client, so its local position has another
        // origin; going through global coordinates corrects that.
        p = r->client->mapFromGlobal(global);
    }
    bool dbl = r && (r->cls.Style & CS_DBLCLKS);
    std::uint32_t id = 0;
    switch (me->type()) {
    case QEvent::MouseMove:
        id = WM_MOUSEMOVE;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Without CS_DBLCLKS the second click is an ordinary press.
        bool twice = me->type() == QEvent::MouseButtonDblClick && dbl;
        if (me->button() == Qt::LeftButton)
            id = twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (me->button() == Qt::RightButton)
            id = twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else if (me->button() == Qt::MiddleButton)
            id = twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (me->button() == Qt::LeftButton)
            id = WM_LBUTTONUP;
        else if (me->button() == Qt::RightButton)
            id = WM_RBUTTONUP;
        else if (me->button() == Qt::MiddleButton)
            id = WM_MBUTTONUP;
        break;
    default:
        break;
    }
    // Other buttons, such as the side ones, have no message here.
    if (id == 0)
        return false;
    // Qt's button set already reflects the change: a left press carries MK_LBUTTON, and the
    // release that ends it does not.
    WParam keys = MouseKeys(me->buttons(), me->modifiers());
    // Each coordinate keeps 16 bits, so a negative one survives if read as signed: x = -5 is
    // stored as 0xFFFB, and SignedLoWord gives -5 again.
    LParam where = MakeLParam(p.x(), p.y());
    if (me->type() == QEvent::MouseButtonDblClick) {
        // The toolkit reports a second press and then the double click; the
        // classic queue has one message for it: the double click where the
        // class asks for them, the press otherwise.
        std::uint32_t press = id == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN
            : id == WM_RBUTTONDBLCLK                 ? WM_RBUTTONDOWN
            : id == WM_MBUTTONDBLCLK                 ? WM_MBUTTONDOWN
                                                     : id;
        Message* last = LastQueuedMessage();
        // Merges only when window, button and position all agree. A queued WM_LBUTTONDOWN at (10,
        // 20) followed by a double click there becomes WM_LBUTTONDBLCLK, or stays a press if the
        // class lacks the style. When the press has already been taken from the queue, the code
        // goes on and posts a message of its own.
        if (last && last->window == target && last->id == press && last->lparam == where) {
            if (dbl)
                last->id = id;
            return true;
        }
    }
    if (id == WM_LBUTTONDOWN || id == WM_RBUTTONDOWN || id == WM_MBUTTONDOWN) {
        // A click gives the clicked window the keyboard, as the classic system does.
        if (r && r->client && r->client->focusPolicy() != Qt::NoFocus && !r->client->hasFocus())
            r->client->setFocus(Qt::MouseFocusReason);
    }
    PostNativeMessage(target, id, keys, where);
    return true;
}

// Updates the key table and posts one key message. The modifiers are tracked before the test for
// an unknown key, so that even a key without a code brings them up to date.
bool ConvertKey(HWindow h, QKeyEvent* ke)
{
    int vk = QtKeyToVk(ke->key(), ke->modifiers());
    TrackModifiers(ke->modifiers());
    if (vk == 0)
        return false;
    bool down = ke->type() == QEvent::KeyPress;
    // A held key repeats as presses alone, as the classic queue has it; the
    // toolkit's release between repeats is not a release.
    if (!down && ke->isAutoRepeat())
        return true;
    // Must be read before SetKeyDown overwrites it; it feeds bit 30 below.
    bool wasDown = (keyState[static_cast<std::size_t>(vk)] & 0x8000) != 0;
    // Stored on a press only: a release would replace the text while the press may still wait in
    // the queue for TranslateMessage.
    if (down)
        SetKeyText(vk, ke->text().toStdString());
    SetKeyDown(vk, down);
    bool alt = (ke->modifiers() & Qt::AltModifier) || vk == VK_MENU;
    // Alt combinations and F10 go out as system keys, which later yield WM_SYSCHAR instead of
    // WM_CHAR.
    bool sys = alt || vk == VK_F10;
    std::uint32_t id = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The low word is a repeat count of 1, bits 16 to 23 hold the scan code, bit 29 is Alt, bit 30
    // says the key was already down and bit 31 marks a release. With scan code 0x1E, a first press
    // gives 0x001E0001 and its release 0xC01E0001.
    std::uint32_t lp = 1u;
    lp |= (static_cast<std::uint32_t>(ke->nativeScanCode()) & 0xFFu) << 16;
    if (alt)
        lp |= 1u << 29;
    if (!down || wasDown || ke->isAutoRepeat())
        lp |= 1u << 30;
    if (!down)
        lp |= 1u << 31;
    // Going through a signed 32-bit value extends bit 31, so a release gives a negative parameter
    // on 64-bit systems too.
    PostNativeMessage(h, id, static_cast<WParam>(vk), static_cast<LParam>(static_cast<std::int32_t>(lp)));
    return true;
}

// The way back from QtKeyToVk, for simulated keys. mods goes in as the held modifiers and may come
// back with the keypad flag added; text receives what the key would type. Returns 0 for a code it
// does not know.
int VkToQtKey(int vk, Qt::KeyboardModifiers& mods, QString& text)
{
    bool shift = mods & Qt::ShiftModifier;
    bool ctrl = mods & Qt::ControlModifier;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter types a control character, so Ctrl+C gives 3; otherwise 'A' (65)
        // becomes 'a' (97) unless Shift is held.
        text = ctrl ? QString(QChar(vk - 'A' + 1)) : QString(QChar(shift ? vk : vk + 32));
        return Qt::Key_A + (vk - 'A');
    }
    if (vk >= '0' && vk <= '9') {
        text = ctrl ? QString() : QString(QChar(vk));
        return Qt::Key_0 + (vk - '0');
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        // Qt uses the same key codes for both sets of digits; without this flag QtKeyToVk would
        // turn numeric keypad 5 back into the plain digit '5'.
        mods |= Qt::KeypadModifier;
        text = QString(QChar('0' + vk - VK_NUMPAD0));
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    struct Pair {
        int vk;
        int key;
        const char* text;
        // Set for keys that need the keypad modifier to be told from the main block. Without it
        // VK_MULTIPLY would come back from QtKeyToVk as '8'.
        bool keypad;
    };
    static const Pair table[] = {
        { VK_ESCAPE, Qt::Key_Escape, "\x1b", false },
        { VK_SPACE, Qt::Key_Space, " ", false },
        { VK_RETURN, Qt::Key_Return, "\r", false },
        { VK_TAB, Qt::Key_Tab, "\t", false },
        { VK_BACK, Qt::Key_Backspace, "\b", false },
        { VK_PRIOR, Qt::Key_PageUp, "", false },
        { VK_NEXT, Qt::Key_PageDown, "", false },
        { VK_END, Qt::Key_End, "", false },
        { VK_HOME, Qt::Key_Home, "", false },
        { VK_LEFT, Qt::Key_Left, "", false },
        { VK_UP, Qt::Key_Up, "", false },
        { VK_RIGHT, Qt::Key_Right, "", false },
        { VK_DOWN, Qt::Key_Down, "", false },
        { VK_INSERT, Qt::Key_Insert, "", false },
        { VK_DELETE, Qt::Key_Delete, "\x7f", false },
        { VK_SHIFT, Qt::Key_Shift, "", false },
        { VK_CONTROL, Qt::Key_Control, "", false },
        { VK_MENU, Qt::Key_Alt, "", false },
        { VK_PAUSE, Qt::Key_Pause, "", false },
        { VK_CAPITAL, Qt::Key_CapsLock, "", false },
        { VK_NUMLOCK, Qt::Key_NumLock, "", false },
        { VK_SCROLL, Qt::Key_ScrollLock, "", false },
        { VK_MULTIPLY, Qt::Key_Asterisk, "*", true },
        { VK_ADD, Qt::Key_Plus, "+", true },
        { VK_SUBTRACT, Qt::Key_Minus, "-", true },
        { VK_DIVIDE, Qt::Key_Slash, "/", true },
        { VK_DECIMAL, Qt::Key_Period, ".", true },
    };
    for (const auto& p : table) {
        if (p.vk == vk) {
            if (p.keypad)
                mods |= Qt::KeypadModifier;
            text = QString::fromLatin1(p.text);
            return p.key;
        }
    }
    return 0;
}

} // namespace

// Key codes.

int QtKeyToVk(int key, Qt::KeyboardModifiers mods)
{
    // Tells apart keys that share a Qt code: Key_7 becomes VK_NUMPAD7 with the flag and '7'
    // without it.
    bool keypad = mods & Qt::KeypadModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the Shift is found in the modifiers.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_ScrollLock:
        return VK_SCROLL;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Clear:
        return VK_CLEAR;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_Asterisk:
        // A virtual key names the key, not the character: on a US keyboard the asterisk is
        // Shift+8.
        return keypad ? static_cast<int>(VK_MULTIPLY) : static_cast<int>('8');
    case Qt::Key_Plus:
        // The same code as Key_Equal below, since a US keyboard has both characters on one key.
        return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Period:
        return keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Equal:
        return 0xBB;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Semicolon:
        return 0xBA;
    case Qt::Key_BracketLeft:
        return 0xDB;
    case Qt::Key_BracketRight:
        return 0xDD;
    case Qt::Key_Backslash:
        return 0xDC;
    case Qt::Key_Apostrophe:
        return 0xDE;
    case Qt::Key_QuoteLeft:
        return 0xC0;
    default:
        // 0 is no key; ConvertKey then posts nothing.
        return 0;
    }
}

// Bit 15 of an entry says that the key is held, and bit 0 flips at each new press, which gives the
// on/off state of lock keys. From 0, a press gives 0x8001, release 0x0001, the next press 0x8000
// and its release 0 again.
void SetKeyDown(int vk, bool down)
{
    if (vk <= 0 || vk > 255)
        return;
    auto& s = keyState[static_cast<std::size_t>(vk)];
    bool was = (s & 0x8000) != 0;
    // Only a change from up to down flips the toggle, so the repeats of a held key leave it alone.
    if (down && !was)
        s ^= 1;
    s = static_cast<std::uint16_t>(down ? (s | 0x8000) : (s & ~0x8000));
}

std::string KeyText(int vk)
{
    return vk > 0 && vk < 256 ? keyText[static_cast<std::size_t>(vk)] : std::string();
}

void SetKeyText(int vk, const std::string& text)
{
    if (vk > 0 && vk < 256)
        keyText[static_cast<std::size_t>(vk)] = text;
}

// Events carry the full set of modifiers, so a Shift release that went to another program is made
// up for by the next event seen here.
void TrackModifiers(Qt::KeyboardModifiers mods)
{
    SetKeyDown(VK_SHIFT, mods & Qt::ShiftModifier);
    SetKeyDown(VK_CONTROL, mods & Qt::ControlModifier);
    SetKeyDown(VK_MENU, mods & Qt::AltModifier);
}

void ReleaseHeldInput()
{
    // Only the held bits are cleared; the toggle bits and the stored key texts stay.
    for (auto& S : keyState)
        S = static_cast<std::uint16_t>(S & ~0x8000);
    simulatedButtons = Qt::NoButton;
    simulatedModifiers = Qt::NoModifier;
    // Nor is the pointer where the last one left it.
    QCursor::setPos(0, 0);
    // Read back instead of assumed, because a platform may refuse to move the pointer. With
    // pointerKnown false, the next GetCursorPos starts from the real position.
    virtualPointer = lastRealPointer = QCursor::pos();
    pointerKnown = false;
}

std::int16_t GetKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    // 0x8000 is the sign bit, so a held key reads as negative: 0x8001 becomes -32767. Callers can
    // test for "held" with < 0.
    return static_cast<std::int16_t>(keyState[static_cast<std::size_t>(vk)]);
}

// Reads the same event-driven table as GetKeyState, not the hardware, and drops the toggle bit.
std::int16_t GetAsyncKeyState(int vk)
{
    return static_cast<std::int16_t>(GetKeyState(vk) & static_cast<std::int16_t>(0x8000));
}

// Turns a key press into a character message that keeps the key's lparam. Returns true only when
// such a message was queued.
bool TranslateMessage(const Message& msg)
{
    if (msg.id != WM_KEYDOWN && msg.id != WM_SYSKEYDOWN)
        return false;
    auto vk = static_cast<int>(msg.wparam);
    std::string text = KeyText(vk);
    QString q = QString::fromStdString(text);
    unsigned code = 0;
    // Only the first UTF-16 unit of the text is used. When the toolkit gave no text, a letter with
    // Ctrl held still yields its control code: Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (!q.isEmpty())
        code = q.at(0).unicode();
    else if ((GetKeyState(VK_CONTROL) < 0) && vk >= 'A' && vk <= 'Z')
        code = static_cast<unsigned>(vk - 'A' + 1);
    // Delete types nothing, whatever character the toolkit gives it.
    if (code == 0 || vk == VK_DELETE)
        return false;
    // The character comes next, before anything queued after the key.
    PostNativeMessageFront(msg.window, msg.id == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, code, msg.lparam);
    return true;
}

// Conversion of toolkit events.

bool ConvertInput(HWindow h, QWidget* w, QEvent* e)
{
    // The result says whether the event is used up here. Focus and enter events return false even
    // after their work is done, which leaves the toolkit's own handling in place.
    switch (e->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return ConvertMouse(h, w, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QPoint global = we->globalPosition().toPoint();
        TrackPointer(global);
        int delta = we->angleDelta().y();
        // A purely horizontal scroll has no vertical part; it is used up without a message.
        if (delta == 0)
            return true;
        // Unlike the other mouse messages, this one carries screen coordinates and goes to h even
        // under capture. The high half of wparam is the signed delta: -120 is stored as 0xFF88.
        PostNativeMessage(h, WM_MOUSEWHEEL,
            MakeWParam(static_cast<int>(MouseKeys(we->buttons(), we->modifiers())), delta),
            MakeLParam(global.x(), global.y()));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return ConvertKey(h, static_cast<QKeyEvent*>(e));
    case QEvent::ShortcutOverride: {
        // Our windows take every key themselves; the accelerator table is the
        // message loop's business. Alt with a letter is left to the menu bar's
        // mnemonics, and reaches us as a key when no menu title takes it.
        auto mods = static_cast<QKeyEvent*>(e)->modifiers();
        // Alt together with Ctrl is kept as a key, since AltGr can arrive as that pair and is used
        // to type characters.
        if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier))
            return false;
        e->accept();
        return true;
    }
    case QEvent::FocusIn: {
        HWindow previous = NoteFocus(h);
        // wparam names the window that had the focus before, or 0 when that was h itself.
        PostNativeMessage(h, WM_SETFOCUS, previous == h ? 0 : previous, 0);
        return false;
    }
    case QEvent::FocusOut:
        PostNativeMessage(h, WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::Enter:
        // Entering a window brings back its class cursor, replacing one that SetCursor left on the
        // client.
        if (NativeRecord* r = FindRecord(h))
            ApplyCursor(*r);
        return false;
    default:
        return false;
    }
}

// The pointer.

void TrackPointer(const QPoint& global)
{
    // The event's own position and the real pointer are stored separately. After a simulated event
    // they can differ, and the simulated position then stands until the real pointer moves.
    virtualPointer = global;
    lastRealPointer = QCursor::pos();
    pointerKnown = true;
}

bool GetCursorPos(Point& p)
{
    QPoint real = QCursor::pos();
    // The real pointer wins once it has moved; until then what was set stands.
    if (!pointerKnown || real != lastRealPointer) {
        virtualPointer = real;
        lastRealPointer = real;
        pointerKnown = true;
    }
    p = Point { virtualPointer.x(), virtualPointer.y() };
    return true;
}

bool SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    virtualPointer = QPoint(x, y);
    // Read after setPos, or GetCursorPos would take the program's own move for one made by the
    // user.
    lastRealPointer = QCursor::pos();
    pointerKnown = true;
    return true;
}

// Capture.

HWindow SetCapture(HWindow h)
{
    HWindow previous = captureWindow;
    NativeRecord* r = FindRecord(h);
    // A window that is unknown or has no client leaves the present capture as it was.
    if (!r || !r->client)
        return previous;
    if (grabbingWidget && grabbingWidget != r->client)
        grabbingWidget->releaseMouse();
    captureWindow = h;
    // Qt can grab the mouse only for a visible widget. A hidden window still becomes
    // captureWindow, so ConvertMouse redirects to it the events that arrive at our other windows.
    if (r->client->isVisible()) {
        r->client->grabMouse();
        grabbingWidget = r->client;
    }
    return previous;
}

bool ReleaseCapture()
{
    if (grabbingWidget)
        grabbingWidget->releaseMouse();
    grabbingWidget = nullptr;
    captureWindow = 0;
    return true;
}

HWindow GetCapture()
{
    // A handle whose window is gone counts as no capture.
    return FindRecord(captureWindow) ? captureWindow : 0;
}

HWindow CaptureWindow()
{
    return GetCapture();
}

// Ends the capture, with its Qt grab, only if h holds it; another window's capture goes on.
void ForgetWindowInput(HWindow h)
{
    if (captureWindow == h)
        ReleaseCapture();
}

// Cursors and icons.

QCursor NativeCursor(HCursor c)
{
    auto it = cursors.find(c);
    // An unknown handle, 0 included, shows the arrow. SetCursor tests for 0 itself, because there
    // it means a hidden pointer.
    return it == cursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

HCursor LoadCursor(int systemId)
{
    // Each system cursor is created once, so asking again gives the same handle.
    auto found = systemCursors.find(systemId);
    if (found != systemCursors.end())
        return found->second;
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (systemId) {
    case IDC_ARROW:
        shape = Qt::ArrowCursor;
        break;
    case IDC_IBEAM:
        shape = Qt::IBeamCursor;
        break;
    case IDC_WAIT:
        shape = Qt::WaitCursor;
        break;
    case IDC_CROSS:
        shape = Qt::CrossCursor;
        break;
    case IDC_UPARROW:
        shape = Qt::UpArrowCursor;
        break;
    case IDC_SIZEALL:
        shape = Qt::SizeAllCursor;
        break;
    case IDC_SIZENWSE:
        // Qt's forward diagonal runs from top left to bottom right, which is north-west to
        // south-east.
        shape = Qt::SizeFDiagCursor;
        break;
    case IDC_SIZENESW:
        shape = Qt::SizeBDiagCursor;
        break;
    case IDC_SIZEWE:
        shape = Qt::SizeHorCursor;
        break;
    case IDC_SIZENS:
        shape = Qt::SizeVerCursor;
        break;
    case IDC_NO:
        shape = Qt::ForbiddenCursor;
        break;
    default:
        return 0;
    }
    HCursor h = AddCursor(QCursor(shape));
    systemCursors[systemId] = h;
    return h;
}

// Does not fail: a picture that is missing or cannot be decoded gives a cross cursor, and that
// result is kept under the name as well.
HCursor LoadCursor(const std::string& name)
{
    auto found = namedCursors.find(name);
    if (found != namedCursors.end())
        return found->second;
    QCursor cursor(Qt::CrossCursor);
    auto png = FindResourceFile("cursors/" + name + ".png");
    if (!png.empty()) {
        QImage image;
        if (image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG")) {
            // The hot spot is the centre unless the text file beside the picture names a point
            // inside it. For a 32 by 32 picture the default is (16, 16); "3 5" gives (3, 5), while
            // "40 5" lies outside and leaves the centre.
            int hx = image.width() / 2, hy = image.height() / 2;
            std::istringstream spot(std::string(ResourceFileText("cursors/" + name + ".txt")));
            int x, y;
            if (spot >> x >> y && x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
                hx = x;
                hy = y;
            }
            cursor = QCursor(QPixmap::fromImage(image), hx, hy);
        }
    }
    HCursor h = AddCursor(cursor);
    namedCursors[name] = h;
    return h;
}

void ApplyCursor(NativeRecord& r)
{
    if (!r.client || !r.object)
        return;
    // A class without a cursor gets the arrow. This does not change currentCursor, so GetCursor
    // goes on reporting the last SetCursor.
    HCursor c = r.cls.Cursor ? r.cls.Cursor : LoadCursor(IDC_ARROW);
    r.client->setCursor(NativeCursor(c));
}

HCursor SetCursor(HCursor cursor)
{
    HCursor previous = currentCursor;
    currentCursor = cursor;
    HWindow h = CaptureWindow();
    // Without capture, the window under the virtual pointer is meant, so a position from
    // SetCursorPos or a simulated event counts here too. If no window is found, the handle is
    // still remembered.
    if (!h)
        h = HandleFromWidget(QApplication::widgetAt(virtualPointer));
    NativeRecord* r = FindRecord(h);
    // Cursor 0 hides the pointer over this client.
    if (r && r->client)
        r->client->setCursor(cursor ? NativeCursor(cursor) : QCursor(Qt::BlankCursor));
    return previous;
}

HCursor GetCursor()
{
    return currentCursor;
}

QIcon NativeIcon(HIcon icon)
{
    auto it = icons.find(icon);
    return it == icons.end() ? QIcon() : it->second;
}

HIcon LoadIcon(int systemId)
{
    QStyle* style = QApplication::style();
    if (!style)
        return 0;
    QStyle::StandardPixmap kind;
    switch (systemId) {
    case IDI_HAND:
        kind = QStyle::SP_MessageBoxCritical;
        break;
    case IDI_QUESTION:
        kind = QStyle::SP_MessageBoxQuestion;
        break;
    case IDI_EXCLAMATION:
        kind = QStyle::SP_MessageBoxWarning;
        break;
    case IDI_ASTERISK:
        kind = QStyle::SP_MessageBoxInformation;
        break;
    case IDI_APPLICATION:
        kind = QStyle::SP_DesktopIcon;
        break;
    default:
        return 0;
    }
    HIcon h = nextIcon++;
    icons[h] = style->standardIcon(kind);
    return h;
}

// Returns 0 when the picture is missing or cannot be decoded, and only a success is kept under the
// name, so a later call looks again.
HIcon LoadIcon(const std::string& name)
{
    auto found = namedIcons.find(name);
    if (found != namedIcons.end())
        return found->second;
    auto png = FindResourceFile("icons/" + name + ".png");
    if (png.empty())
        return 0;
    QImage image;
    if (!image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG"))
        return 0;
    HIcon h = nextIcon++;
    icons[h] = QIcon(QPixmap::fromImage(image));
    namedIcons[name] = h;
    return h;
}

// The beep.

bool MessageBeep(unsigned type)
{
    // Counted apart from the sound, so GetBeepCount tells of a request even where nothing can be
    // heard.
    ++beeps;
    QApplication::beep();
    return true;
}

int GetBeepCount()
{
    return beeps;
}

// Simulated input.

void SimulateMouse(HWindow h, std::uint32_t id, int x, int y, unsigned keys)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return;
    QWidget* w = r->client;
    QPointF local(x, y);
    QPointF global = w->mapToGlobal(local);
    // An id not listed below is sent as a plain move without a button.
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (id) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        type = QEvent::MouseButtonPress;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        type = QEvent::MouseButtonRelease;
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        type = QEvent::MouseButtonDblClick;
        break;
    default:
        break;
    }
    if (id == WM_LBUTTONDOWN || id == WM_LBUTTONUP || id == WM_LBUTTONDBLCLK)
        button = Qt::LeftButton;
    else if (id == WM_RBUTTONDOWN || id == WM_RBUTTONUP || id == WM_RBUTTONDBLCLK)
        button = Qt::RightButton;
    else if (id == WM_MBUTTONDOWN || id == WM_MBUTTONUP || id == WM_MBUTTONDBLCLK)
        button = Qt::MiddleButton;
    // Updated before the event is built, because Qt's button set includes the button being pressed
    // and leaves out the one being released.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        simulatedButtons |= button;
    else if (type == QEvent::MouseButtonRelease)
        simulatedButtons &= ~Qt::MouseButtons(button);
    Qt::KeyboardModifiers mods = HeldModifiers();
    // Only Shift and Ctrl are taken from keys, on top of the modifiers held through SimulateKey;
    // button flags in it are ignored, as the buttons come from simulatedButtons.
    if (keys & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        mods |= Qt::ControlModifier;
    QMouseEvent event(type, local, global, button, simulatedButtons, mods);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(w, &event);
}

void SimulateKey(HWindow h, int vk, bool down)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return;
    Qt::KeyboardModifiers mods = HeldModifiers();
    QString text;
    int key = VkToQtKey(vk, mods, text);
    // A key without a Qt counterpart sends nothing and changes no state.
    if (key == 0)
        return;
    // The modifier keys themselves change the held state before their event.
    auto hold = [&](Qt::KeyboardModifier m) {
        // mods serves this event alone, while simulatedModifiers lasts for later ones: after Shift
        // down, 'A' types "A", and after Shift up it types "a".
        mods = down ? (mods | m) : (mods & ~Qt::KeyboardModifiers(m));
        simulatedModifiers = down ? (simulatedModifiers | m) : (simulatedModifiers & ~Qt::KeyboardModifiers(m));
    };
    if (vk == VK_SHIFT)
        hold(Qt::ShiftModifier);
    if (vk == VK_CONTROL)
        hold(Qt::ControlModifier);
    if (vk == VK_MENU)
        hold(Qt::AltModifier);
    // A release carries no text, as it types nothing.
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, down ? text : QString());
    QApplication::sendEvent(r->client, &event);
}

void SimulateWheel(HWindow h, int x, int y, int notches, unsigned keys)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return;
    QPointF local(x, y);
    QPointF global = r->client->mapToGlobal(local);
    Qt::KeyboardModifiers mods = HeldModifiers();
    if (keys & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        mods |= Qt::ControlModifier;
    // One notch is 120 units, in Qt as in the wheel message, so notches = -2 gives a delta of
    // -240, which scrolls down.
    QWheelEvent event(
        local, global, QPoint(), QPoint(0, notches * 120), simulatedButtons, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(r->client, &event);
}
