// Inside the platform core: the record behind every window handle, the queue's
// view of paint and timers, and the drawing surface widget.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "platform/native.h"
#include "platform/window.h"

#include <array>
#include <map>
#include <string>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QScrollBar;

struct NativeRecord {
    HWindow handle = 0;
    Window* object = nullptr; // null for a registered control
    HWindow parent = 0;
    int id = 0;
    QPointer<QWidget> outer; // moved, shown and hidden
    QPointer<QWidget> client; // children, drawing and input
    QMainWindow* main = nullptr; // a frame
    QMdiArea* area = nullptr; // an MDI client
    QMdiSubWindow* sub = nullptr; // an MDI child
    std::array<QScrollBar*, 2> bars { nullptr, nullptr };
    WindowClass cls;
    QImage buffer; // the back buffer of a drawing surface
    bool hasBuffer = false;
    QRegion invalid;
    bool erasePending = false;
    bool paintedInDispatch = false;
    int dcCount = 0; // contexts drawing into the buffer; its size is kept meanwhile
    bool resizePending = false;
    bool moving = false; // inside MoveWindow: the size message is sent, not posted
    bool reportedSize = false;
    QSize lastSize;
    QPoint lastPos;
    bool destroying = false;
    // Pixels drawn outside a paint, shown at the toolkit's next turn.
    QRect dirty;
    bool updateQueued = false;
};

NativeRecord* FindRecord(HWindow h);
// Every live record, oldest first (the order paint messages are made in).
const std::map<HWindow, NativeRecord*>& AllRecords();
NativeRecord* NewRecord(Window* object, HWindow parent);
void DropRecord(HWindow h);

// Keeps the back buffer the size of the client widget (contents kept top-left,
// the new area invalidated); resizing waits while a context draws into it.
void SyncBufferSize(NativeRecord& r);
// After a geometry change: the size and move messages, sent (inside MoveWindow)
// or posted (the toolkit's own resizes).
void ReportGeometry(NativeRecord& r, bool send);
void InvalidateRecord(NativeRecord& r, const QRegion& region, bool erase);
// Shows the pixels drawn into the back buffer in the rectangle, at the toolkit's next turn.
void ShowDrawnPixels(NativeRecord& r, const QRect& area);
ColorRef BrushColor(HGdiObj brush, bool* hollow = nullptr);

// The queue's sources besides posted messages.
bool TakePaint(Message& msg, HWindow filter);
void ForgetWindowMessages(HWindow h);
// The capture and focus kept when the toolkit cannot tell (offscreen).
HWindow CaptureWindow();
void ForgetWindowInput(HWindow h);
// Notes where the keyboard went; answers where it was.
HWindow NoteFocus(HWindow h);
// Puts a message at the head of the queue (the character of a translated key).
void PostNativeMessageFront(HWindow h, std::uint32_t id, WParam wparam, LParam lparam);
// The newest message in the queue, or null.
Message* LastQueuedMessage();
// The widget a drawing surface is: shows the back buffer and turns input into messages.
class Surface : public QWidget {
public:
    Surface(HWindow h, QWidget* parent);
    HWindow handle;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
};

// Input conversion shared by surfaces and installed widgets; true when consumed.
bool ConvertInput(HWindow h, QWidget* w, QEvent* e);
// Notes the pointer's global position from toolkit events and simulation.
void TrackPointer(const QPoint& global);
void TrackModifiers(Qt::KeyboardModifiers mods);
int QtKeyToVk(int key, Qt::KeyboardModifiers mods);
void SetKeyDown(int vk, bool down);
std::string KeyText(int vk);
void SetKeyText(int vk, const std::string& text);
// The top-level window's handle: activation, close and move filters.
void InstallTopLevelFilter(QWidget* w, HWindow h);
// The toolkit cursor to show for a window: the program's SetCursor while the
// pointer is over it, else the class cursor.
void ApplyCursor(NativeRecord& r);
void DestroyRecordWidgets(NativeRecord& r);
// A drawing surface for the record, inside a box with the scroll bars the style asks for.
QWidget* MakeSurfaceWidget(NativeRecord& r, std::uint32_t style, QWidget* parent, Qt::WindowFlags flags);
