// Windows: the records behind handles, the window object's dispatch, and the
// functions on handles (show, enable, focus, capture, geometry, scroll bars).
#include "platform/window.h"

#include "platform/application.h"
#include "platform/gdi.h"
#include "platform/native_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Maps window handles to records that tie a Window object to its Qt widgets, and runs a
// message-driven window model on them. Create makes the record, the widgets and the back buffer.
// Qt events enter through Surface and the filters and become messages; SendMessage finds the
// record and runs WindowProc, which picks a handler or DefaultProcessing. Surface shows the back
// buffer, while the record's invalid region decides when WM_PAINT is due. A handler may destroy
// windows, so a record pointer must be looked up again by handle after one has run.
std::map<HWindow, NativeRecord*> records;
// Handles count upwards and a dropped one is not put back for reuse; 0 stays free to mean no
// window.
HWindow nextHandle = 16;
// The last focus and activation set through this code, used as the answer when Qt reports no
// focused or active widget of ours.
HWindow virtualFocus = 0;
HWindow virtualActive = 0;

// Class values changed after the class's windows were made, by class name.
struct ClassOverride {
    // An empty optional leaves the value from GetWindowClass alone, while a held 0 is a real
    // override that takes the cursor or brush away.
    std::optional<HCursor> cursor;
    std::optional<HGdiObj> background;
};
std::map<std::string, ClassOverride> classOverrides;

// The arguments of one DeferWindowPos call, kept until EndDeferWindowPos replays them through
// SetWindowPos.
struct DeferEntry {
    HWindow h, after;
    int x, y, w, hgt;
    unsigned flags;
};
std::map<HDeferPos, std::vector<DeferEntry>> deferBatches;
HDeferPos nextBatch = 1;

} // namespace

// The one door through which the free functions here reach the private handle, title and dispatch
// state of a Window.
struct WindowAccess {
    static void SetHandle(Window& w, HWindow h) { w.handle_ = h; }
    static void SetTitle(Window& w, const std::string& t) { w.title_ = t; }
    static int& Depth(Window& w) { return w.dispatchDepth_; }
    static bool& DeletePending(Window& w) { return w.deletePending_; }
};

namespace {

// Runs a handler with the object kept alive; an object destroyed meanwhile is
// deleted once its outermost handler has returned.
struct DispatchGuard {
    Window* w;
    explicit DispatchGuard(Window* win)
        : w(win)
    {
        ++WindowAccess::Depth(*w);
    }
    // Handlers nest when one sends a message to its own window. The object goes when the count is
    // back at 0, so no outer handler on the stack is left with a deleted object.
    ~DispatchGuard()
    {
        if (--WindowAccess::Depth(*w) == 0 && WindowAccess::DeletePending(*w))
            delete w;
    }
};

bool IsTopLevel(const NativeRecord& r)
{
    return r.outer && r.outer->isWindow();
}

// A top-level window's size is given with its frame, as the classic system counts it.
void ResizeWithFrame(QWidget* w, int width, int height)
{
    // The frame is the difference between outer and inner size. With a frame of 8 x 30, a wanted
    // size of 300 x 200 gives an inner size of 292 x 170; a size smaller than the frame is held at
    // 0.
    QSize frame = w->frameGeometry().size() - w->geometry().size();
    w->resize(std::max(0, width - frame.width()), std::max(0, height - frame.height()));
}

void DestroyInternal(HWindow h, bool deleteObject);

} // namespace

// Null for an unknown or dropped handle. The record belongs to the map and dies in DropRecord, so
// keep the handle, not the pointer, across anything that can run a handler.
NativeRecord* FindRecord(HWindow h)
{
    auto it = records.find(h);
    return it == records.end() ? nullptr : it->second;
}

const std::map<HWindow, NativeRecord*>& AllRecords()
{
    return records;
}

namespace {

// Sibling walks (GetWindow with GW_CHILD, then GW_HWNDNEXT) would rebuild the Z-ordered list at every
// step; the list is kept while nothing of the window tree changes, so a whole walk is linear.
std::uint64_t treeGeneration = 1;

// Must be called whenever a record is added, dropped or marked as being destroyed; otherwise
// SiblingsOf would go on answering from an outdated list.
void TouchWindowTree()
{
    ++treeGeneration;
}

// Children added, removed, re-parented or restacked anywhere make the kept list old.
class TreeWatcher : public QObject {
public:
    using QObject::QObject;
    // Merely watches: the answer is always false, so the events go on to their receivers.
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
        case QEvent::ZOrderChange:
        case QEvent::ParentChange:
            TouchWindowTree();
            break;
        default:
            break;
        }
        return false;
    }
};

// Installs the watcher on the application object, where it sees the events of the GUI's objects.
// The QPointer empties when the application goes, so a later application gets a new watcher.
// Changes made before the watcher existed went unseen, hence the touch after installing it.
void WatchWindowTree()
{
    static QPointer<TreeWatcher> watcher;
    if (!watcher && QCoreApplication::instance()) {
        watcher = new TreeWatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watcher);
        TouchWindowTree();
    }
}

} // namespace

// Gives the new record a handle and enters it in the table. A null object marks a plain Qt control
// that has no Window behind it.
NativeRecord* NewRecord(Window* object, HWindow parent)
{
    auto* r = new NativeRecord;
    r->handle = nextHandle++;
    r->object = object;
    r->parent = parent;
    records[r->handle] = r;
    TouchWindowTree();
    return r;
}

// Frees the record, so pointers and references to it end here. An unknown handle does nothing. The
// widgets are not touched; callers deal with them.
void DropRecord(HWindow h)
{
    auto it = records.find(h);
    if (it == records.end())
        return;
    delete it->second;
    records.erase(it);
    TouchWindowTree();
}

// Climbs from the widget through its parents to the nearest one that carries a live handle, so an
// inner part of a control answers for the control. A property whose record is gone is passed over
// and the climb goes on.
HWindow HandleFromWidget(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property("kdxHandle");
        if (v.isValid()) {
            auto h = static_cast<HWindow>(v.toUInt());
            if (FindRecord(h))
                return h;
        }
    }
    return 0;
}

QWidget* NativeWidget(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r ? r->outer.data() : nullptr;
}

QWidget* NativeClientWidget(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r ? r->client.data() : nullptr;
}

QMainWindow* NativeMainWindow(HWindow frame)
{
    NativeRecord* r = FindRecord(frame);
    return r ? r->main : nullptr;
}

QMdiArea* NativeMdiArea(HWindow client)
{
    NativeRecord* r = FindRecord(client);
    return r ? r->area : nullptr;
}

QMdiSubWindow* NativeMdiSubWindow(HWindow child)
{
    NativeRecord* r = FindRecord(child);
    return r ? r->sub : nullptr;
}

// Null for windows without a buffer. The pointer leads into the record and is good only while the
// record lives.
QImage* NativeBackBuffer(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r && r->hasBuffer ? &r->buffer : nullptr;
}

// Gives a ready-made Qt widget a handle. It has no Window object and no buffer, and the same
// widget serves as outer and client.
HWindow RegisterControl(QWidget* widget, HWindow parent, int id)
{
    if (!widget)
        return 0;
    NativeRecord* r = NewRecord(nullptr, parent);
    r->id = id;
    r->outer = widget;
    r->client = widget;
    widget->setProperty("kdxHandle", static_cast<uint>(r->handle));
    HWindow h = r->handle;
    // Cleans up when Qt deletes the control itself, for instance along with its parent widget. The
    // handle is captured instead of the record because DestroyWindow may have dropped the record
    // already; the lookup then finds nothing.
    QObject::connect(widget, &QObject::destroyed, [h]() {
        NativeRecord* rec = FindRecord(h);
        if (rec && !rec->object && !rec->destroying) {
            ForgetWindowMessages(h);
            ForgetWindowInput(h);
            DropRecord(h);
        }
    });
    return h;
}

ColorRef BrushColor(HGdiObj brush, bool* hollow);

// Brings the back buffer to the client's size, at least 1 x 1, keeping the old pixels at the top
// left and invalidating what is new.
void SyncBufferSize(NativeRecord& r)
{
    if (!r.hasBuffer || !r.client)
        return;
    QSize s = r.client->size().expandedTo(QSize(1, 1));
    if (r.buffer.size() == s)
        return;
    // The image cannot be replaced while a device context is open on it, so the change is noted in
    // resizePending and left for later.
    if (r.dcCount > 0) {
        r.resizePending = true;
        return;
    }
    r.resizePending = false;
    QImage old = r.buffer;
    QImage fresh(s, QImage::Format_RGB32);
    bool hollow = false;
    // A missing or hollow background brush has no colour to fill with, so white is used.
    ColorRef bg = r.cls.Background ? BrushColor(r.cls.Background, &hollow) : RGB(255, 255, 255);
    if (hollow)
        bg = RGB(255, 255, 255);
    fresh.fill(QColor(GetRValue(bg), GetGValue(bg), GetBValue(bg)));
    if (!old.isNull()) {
        QPainter p(&fresh);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, old);
    }
    r.buffer = fresh;
    QRegion exposed = QRegion(QRect(QPoint(0, 0), s));
    bool redrawAll = (r.cls.Style & (CS_HREDRAW | CS_VREDRAW)) != 0;
    // Growing from 100 x 80 to 120 x 80 exposes just the 20 x 80 strip at the right. With
    // CS_HREDRAW or CS_VREDRAW the whole client area is exposed, whichever side changed.
    if (!old.isNull() && !redrawAll)
        exposed -= QRegion(QRect(QPoint(0, 0), old.size()));
    // Parts that a smaller client no longer has must leave the region, or they would keep asking
    // for a paint.
    r.invalid &= QRegion(QRect(QPoint(0, 0), s));
    if (!exposed.isEmpty())
        InvalidateRecord(r, exposed, true);
}

// Adds to the area waiting for WM_PAINT. A region wholly outside the client changes nothing, not
// even the erase flag. Once erase has been asked for it stays set, even if a later call passes
// false.
void InvalidateRecord(NativeRecord& r, const QRegion& region, bool erase)
{
    if (!r.client)
        return;
    QRegion clipped = region & QRegion(r.client->rect());
    if (clipped.isEmpty())
        return;
    r.invalid += clipped;
    if (erase)
        r.erasePending = true;
}

// Brings pixels already drawn in the buffer to the screen; unlike InvalidateRecord it causes no
// WM_PAINT.
void ShowDrawnPixels(NativeRecord& r, const QRect& area)
{
    if (!r.client || area.isEmpty())
        return;
    // One update per turn for a whole run of shapes: the toolkit's own region
    // arithmetic would grow with every small rectangle.
    r.dirty |= area;
    if (r.updateQueued)
        return;
    r.updateQueued = true;
    HWindow h = r.handle;
    QMetaObject::invokeMethod(
        r.client.data(),
        [h]() {
            // The call runs in a later turn of the event loop, when the window may be gone, so it
            // looks the record up by handle.
            NativeRecord* rec = FindRecord(h);
            if (!rec || !rec->client)
                return;
            // The flag is cleared along with the rectangle, so that drawing from now on queues a
            // fresh update.
            rec->updateQueued = false;
            rec->client->update(rec->dirty);
            rec->dirty = QRect();
        },
        Qt::QueuedConnection);
}

// Tells the window its client size and position when they differ from what was last reported. With
// send the handlers run before the call returns, as the program's own moves need; otherwise the
// messages are queued, for changes that come out of Qt events.
void ReportGeometry(NativeRecord& r, bool send)
{
    if (!r.object || !r.client || !r.outer)
        return;
    QSize cs = r.client->size();
    // The first size is reported whatever it is, since lastSize says nothing before then.
    if (!r.reportedSize || cs != r.lastSize) {
        r.reportedSize = true;
        r.lastSize = cs;
        WParam state = SIZE_RESTORED;
        QWidget* frame = r.sub ? static_cast<QWidget*>(r.sub) : r.outer.data();
        if (frame->isMinimized())
            state = SIZE_MINIMIZED;
        else if (frame->isMaximized())
            state = SIZE_MAXIMIZED;
        LParam lp = MakeLParam(cs.width(), cs.height());
        if (send)
            SendMessage(r.handle, WM_SIZE, state, lp);
        else
            PostNativeMessage(r.handle, WM_SIZE, state, lp);
    }
    if (!FindRecord(r.handle))
        return;
    QPoint pos = IsTopLevel(r) ? r.outer->pos() : (r.sub ? r.sub->pos() : r.outer->pos());
    if (pos != r.lastPos) {
        r.lastPos = pos;
        LParam lp = MakeLParam(pos.x(), pos.y());
        if (send)
            SendMessage(r.handle, WM_MOVE, 0, lp);
        else
            PostNativeMessage(r.handle, WM_MOVE, 0, lp);
    }
}

// Makes up a WM_PAINT for a visible window with an invalid region, for the window given by filter
// or, with 0, for the first one in handle order. The region stays as it is, so the same window is
// offered again until painting, validating or SendMessage clears it.
bool TakePaint(Message& msg, HWindow filter)
{
    if (filter != 0) {
        NativeRecord* r = FindRecord(filter);
        if (r && r->object && !r->invalid.isEmpty() && r->client && r->client->isVisible()) {
            msg = Message { filter, WM_PAINT, 0, 0, 0 };
            return true;
        }
        return false;
    }
    for (auto& [h, r] : records) {
        if (r->object && !r->invalid.isEmpty() && r->client && r->client->isVisible()) {
            msg = Message { h, WM_PAINT, 0, 0, 0 };
            return true;
        }
    }
    return false;
}

// The drawing surface.

Surface::Surface(HWindow h, QWidget* parent)
    : QWidget(parent)
    , handle(h)
{
    // Lets HandleFromWidget find the window from the widget that Qt reports.
    setProperty("kdxHandle", static_cast<uint>(h));
    // Qt need not clear the background, because paintEvent covers the whole widget itself; this
    // avoids flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Copies the back buffer to the screen and calls no program code, so Qt can repaint at any time
// without a WM_PAINT.
void Surface::paintEvent(QPaintEvent* e)
{
    NativeRecord* r = FindRecord(handle);
    QPainter p(this);
    if (!r || r->buffer.isNull()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    p.drawImage(QPoint(0, 0), r->buffer);
    // The buffer can lag behind the widget while a resize is pending; the uncovered part is
    // painted white because Qt does not clear it.
    QRegion rest = QRegion(rect()) - QRegion(r->buffer.rect());
    for (const QRect& q : rest)
        p.fillRect(q, Qt::white);
}

void Surface::resizeEvent(QResizeEvent* e)
{
    NativeRecord* r = FindRecord(handle);
    if (!r)
        return;
    SyncBufferSize(*r);
    // While moving is set the program itself is changing the window and sends its own report
    // afterwards. Before the first report Create has not finished, so nothing is posted then.
    if (!r->moving && r->reportedSize)
        ReportGeometry(*r, false);
}

bool Surface::event(QEvent* e)
{
    // An event that was turned into a message ends here and does not reach Qt's own handling.
    if (ConvertInput(handle, this, e))
        return true;
    return QWidget::event(e);
}

namespace {

// Does for ready-made Qt widgets what Surface::event does for surfaces. The filter is a child of
// the widget it watches and goes with it.
class InputFilter : public QObject {
public:
    InputFilter(HWindow h, QObject* parent)
        : QObject(parent)
        , handle(h)
    {
    }
    HWindow handle;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(obj);
        return w && ConvertInput(handle, w, e);
    }
};

// Close requests, activation and the toolkit's own moves of a top-level window.
class TopLevelFilter : public QObject {
public:
    TopLevelFilter(HWindow h, QObject* parent)
        : QObject(parent)
        , handle(h)
    {
    }
    HWindow handle;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        NativeRecord* r = FindRecord(handle);
        // DestroyRecordWidgets empties outer first, so events that come while the widget is being
        // taken down are left alone.
        if (!r || obj != r->outer.data())
            return false;
        switch (e->type()) {
        case QEvent::Close:
            // The window goes only through WM_CLOSE and CanClose.
            if (!r->destroying) {
                e->ignore();
                // The close is refused and put to the window as a message instead, which may end
                // in DestroyWindow. That call sets destroying, and a close event arriving then is
                // let through.
                PostNativeMessage(handle, WM_CLOSE, 0, 0);
                return true;
            }
            return false;
        case QEvent::WindowActivate:
            virtualActive = handle;
            PostNativeMessage(handle, WM_ACTIVATE, WA_ACTIVE, 0);
            return false;
        case QEvent::WindowDeactivate:
            PostNativeMessage(handle, WM_ACTIVATE, WA_INACTIVE, 0);
            return false;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            // Catches changes made by the user or the window manager. Those made by MoveWindow,
            // ShowWindow or Create have moving set and report for themselves.
            if (!r->moving && r->reportedSize)
                ReportGeometry(*r, false);
            return false;
        default:
            return false;
        }
    }
};

// Builds one bar, places it below or to the right of the surface, and turns its actions into
// WM_HSCROLL or WM_VSCROLL messages.
void MakeScrollBar(NativeRecord& r, int which, QGridLayout* grid)
{
    auto* bar = new QScrollBar(which == SB_HORZ ? Qt::Horizontal : Qt::Vertical);
    bar->setRange(0, 100);
    // Without tracking the value stays put while the thumb is dragged; the drag position is read
    // from sliderPosition instead.
    bar->setTracking(false);
    bar->setFocusPolicy(Qt::NoFocus);
    r.bars[which] = bar;
    if (which == SB_HORZ)
        grid->addWidget(bar, 1, 0);
    else
        grid->addWidget(bar, 0, 1);
    HWindow h = r.handle;
    std::uint32_t id = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    // The program moves the thumb itself (SetScrollPos); a click only reports.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [h, id, bar](int action) {
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINEDOWN;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINEUP;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGEDOWN;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGEUP;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_TOP;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_BOTTOM;
            break;
        case QAbstractSlider::SliderMove:
            // A drag reports where the thumb is now and leaves it there; the matching end comes
            // from sliderReleased.
            PostNativeMessage(h, id, MakeWParam(SB_THUMBTRACK, bar->sliderPosition()), 0);
            return;
        default:
            return;
        }
        // At this point Qt has moved the slider position but not yet the value. Setting the
        // position back to the value cancels the step: with the value at 40, a click on the arrow
        // leaves the bar at 40 until the program calls SetScrollPos.
        bar->setSliderPosition(bar->value());
        PostNativeMessage(h, id, MakeWParam(code, bar->value()), 0);
        PostNativeMessage(h, id, MakeWParam(SB_ENDSCROLL, bar->value()), 0);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [h, id, bar]() {
        PostNativeMessage(h, id, MakeWParam(SB_THUMBPOSITION, bar->sliderPosition()), 0);
        PostNativeMessage(h, id, MakeWParam(SB_ENDSCROLL, bar->sliderPosition()), 0);
    });
}

} // namespace

void InstallInputConversion(QWidget* widget, HWindow h)
{
    if (widget)
        widget->installEventFilter(new InputFilter(h, widget));
}

void InstallTopLevelFilter(QWidget* w, HWindow h)
{
    if (w)
        w->installEventFilter(new TopLevelFilter(h, w));
}

// A surface, with the scroll bars the style asks for.
QWidget* MakeSurfaceWidget(NativeRecord& r, std::uint32_t style, QWidget* parent, Qt::WindowFlags flags)
{
    // The surface becomes the client in every case. Without bars or border it is also the widget
    // returned; otherwise a box around it is returned, so that the client size leaves out bars and
    // border.
    auto* surface = new Surface(r.handle, nullptr);
    r.hasBuffer = true;
    r.client = surface;
    // A child with a plain border gets a one-pixel black frame outside its client area.
    bool border = (style & WS_CHILD) && (style & WS_BORDER) && !(style & WS_DLGFRAME);
    if (!(style & (WS_HSCROLL | WS_VSCROLL)) && !border) {
        surface->setParent(parent, flags);
        return surface;
    }
    QWidget* box = nullptr;
    if (border) {
        auto* frame = new QFrame(parent, flags);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        frame->setPalette(palette);
        box = frame;
    } else {
        box = new QWidget(parent, flags);
    }
    // The box carries the same handle as the surface, so a lookup that starts at a scroll bar or
    // the border still finds this window.
    box->setProperty("kdxHandle", static_cast<uint>(r.handle));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(surface, 0, 0);
    if (style & WS_HSCROLL)
        MakeScrollBar(r, SB_HORZ, grid);
    if (style & WS_VSCROLL)
        MakeScrollBar(r, SB_VERT, grid);
    return box;
}

// Both pointers are emptied before the widget is hidden and deleted, so that events raised on the
// way find no widgets in the record. Deleting the outer widget takes the surface and the bars
// inside it along.
void DestroyRecordWidgets(NativeRecord& r)
{
    QWidget* w = r.outer.data();
    r.outer = nullptr;
    r.client = nullptr;
    if (w) {
        w->hide();
        delete w;
    }
}

// The window object.

Window::Window(Window* parent, std::string title)
    : parent_(parent)
    , title_(std::move(title))
{
}

// Covers an object deleted directly while its window still exists. Passing false keeps WM_DESTROY
// from being sent to an object that is already partly destroyed.
Window::~Window()
{
    if (handle_)
        DestroyInternal(handle_, false);
}

// The defaults of a class: white background, no cursor, no icon, no redraw styles. Create reads
// them once for each window and then lays the class overrides on top.
void Window::GetWindowClass(WindowClass& wc)
{
    wc.Style = 0;
    wc.Cursor = 0;
    wc.Icon = 0;
    wc.Background = GetStockObject(WHITE_BRUSH);
}

// A window with WS_CHILD and a parent area lives inside that area. Without the style it becomes a
// window of its own, whose Qt parent is the top-level window holding the parent area.
QWidget* Window::MakeWidget(QWidget* parentArea)
{
    NativeRecord* r = FindRecord(handle_);
    bool child = (Attr.Style & WS_CHILD) && parentArea;
    QWidget* parent = child ? parentArea : (parentArea ? parentArea->window() : nullptr);
    return MakeSurfaceWidget(*r, Attr.Style, parent, child ? Qt::Widget : Qt::Window);
}

// Makes the window behind the object: record and class, widgets, size and position, buffer, then
// SetupWindow, the first report and the showing. A second call on a created window answers true
// and does nothing.
bool Window::Create()
{
    if (handle_)
        return true;
    QWidget* parentArea = nullptr;
    HWindow parentHandle = 0;
    if (parent_) {
        // The parent must have been created first, since its handle and client widget are needed
        // here.
        if (!parent_->handle_)
            return false;
        parentHandle = parent_->handle_;
        parentArea = NativeClientWidget(parentHandle);
    }
    NativeRecord* r = NewRecord(this, parentHandle);
    handle_ = r->handle;
    r->id = Attr.Id;
    GetWindowClass(r->cls);
    // Brings in what SetClassCursor and SetClassBackground changed earlier, so new windows match
    // those already open.
    if (auto it = classOverrides.find(GetClassName()); it != classOverrides.end()) {
        if (it->second.cursor)
            r->cls.Cursor = *it->second.cursor;
        if (it->second.background)
            r->cls.Background = *it->second.background;
    }
    QWidget* w = MakeWidget(parentArea);
    // Looked up afresh because code ran in MakeWidget that could have changed the table.
    r = FindRecord(handle_);
    if (!w || !r) {
        DropRecord(handle_);
        handle_ = 0;
        return false;
    }
    // MakeWidget may have filled in outer and client itself, as MakeSurfaceWidget does with the
    // client; only the gaps are filled here.
    if (!r->outer)
        r->outer = w;
    if (!r->client)
        r->client = w;
    w->setProperty("kdxHandle", static_cast<uint>(handle_));
    r->client->setProperty("kdxHandle", static_cast<uint>(handle_));
    w->setWindowTitle(QString::fromStdString(title_));
    if (r->sub)
        r->sub->setWindowTitle(QString::fromStdString(title_));

    QWidget* moved = r->sub ? static_cast<QWidget*>(r->sub) : w;
    bool defaultPos = Attr.X == CW_USEDEFAULT || Attr.Y == CW_USEDEFAULT;
    bool defaultSize = Attr.W == CW_USEDEFAULT || Attr.H == CW_USEDEFAULT;
    // The Qt resize and move events of this set-up must not be reported; the size and position are
    // reported once, further down.
    r->moving = true;
    // A top-level size includes the frame and a child's does not. With a default width or height
    // both are ignored: a top-level window gets 640 x 480, a child fills the parent's area, and an
    // MDI child keeps the size its area gave it.
    if (!defaultSize && moved->isWindow())
        ResizeWithFrame(moved, Attr.W, Attr.H);
    else if (!defaultSize)
        moved->resize(std::max(0, Attr.W), std::max(0, Attr.H));
    else if (!r->sub && moved->isWindow())
        moved->resize(640, 480);
    else if (!r->sub && parentArea)
        moved->resize(parentArea->size());
    if (!defaultPos)
        moved->move(Attr.X, Attr.Y);
    // Layouts normally settle later, in the event loop. Activating them now gives the client its
    // final size before the buffer is made from it.
    if (moved->layout())
        moved->layout()->activate();
    if (w != moved && w->layout())
        w->layout()->activate();
    r->moving = false;
    if (w->isWindow()) {
        InstallTopLevelFilter(w, handle_);
        if (r->cls.Icon)
            w->setWindowIcon(NativeIcon(r->cls.Icon));
    }
    if (Attr.Style & WS_DISABLED)
        w->setEnabled(false);
    ApplyCursor(*r);
    // Buffer and invalid region are ready before SetupWindow runs, so that it can already draw or
    // create children.
    SyncBufferSize(*r);
    if (r->hasBuffer)
        InvalidateRecord(*r, QRegion(r->client->rect()), true);

    // A handler may destroy the window, which sets handle_ to 0 and can delete the object. From
    // here on the local copy is used to ask whether the window still exists, before any member is
    // touched.
    HWindow self = handle_;
    SetupWindow();
    r = FindRecord(self);
    if (!r)
        return false;
    r->moving = true;
    ReportGeometry(*r, true);
    r = FindRecord(self);
    if (!r)
        return false;
    r->moving = false;
    if (Attr.Style & WS_VISIBLE) {
        int cmd = (Attr.Style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
            : (Attr.Style & WS_MAXIMIZE)     ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
        // Shown last, so the first sight of the window already has its children and its reported
        // size.
        ShowWindow(self, cmd);
    }
    return FindRecord(self) != nullptr;
}

// Looks for a handler registered for the message id and falls back to DefaultProcessing. A handler
// that is found replaces the default action, which it must call itself if it still wants it.
void Window::WindowProc(Message& msg)
{
    auto it = handlers_.find(msg.id);
    if (it != handlers_.end()) {
        Handler h = it->second; // the table may change while it runs
        h(msg);
        return;
    }
    DefaultProcessing(msg);
}

// Runs the handler for a command number and tells whether there was one. The handler is copied
// first because it may change the table it came from.
bool Window::RunCommand(int id, Message& msg)
{
    auto it = commands_.find(id);
    if (it == commands_.end())
        return false;
    Handler h = it->second;
    h(msg);
    return true;
}

// CanClose has the last word: when it answers false, the window stays as it is.
void Window::CloseWindow()
{
    if (CanClose())
        DestroyWindow(handle_);
}

void Window::DefaultProcessing(Message& msg)
{
    switch (msg.id) {
    case WM_PAINT: {
        PaintInfo info;
        HDc dc = BeginPaint(handle_, info);
        if (dc) {
            Paint(dc, info);
            EndPaint(handle_, info);
        }
        break;
    }
    case WM_ERASEBKGND: {
        // Result 1 reports that the background was filled. Without a brush, or with a hollow one,
        // nothing is drawn and the result stays 0. The wparam holds the device context to fill.
        NativeRecord* r = FindRecord(handle_);
        bool hollow = true;
        if (r && r->cls.Background)
            BrushColor(r->cls.Background, &hollow);
        if (r && !hollow) {
            Rect cr;
            GetClientRect(handle_, cr);
            FillRect(static_cast<HDc>(msg.wparam), cr, r->cls.Background);
            msg.result = 1;
        }
        break;
    }
    case WM_CLOSE:
        CloseWindow();
        break;
    case WM_SYSCOMMAND:
        // The mask drops the low four bits, so 0xF063 is compared as 0xF060.
        switch (msg.wparam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through WM_CLOSE instead of closing directly, so a handler for that message
            // gets its say here too.
            SendMessage(handle_, WM_CLOSE);
            break;
        case SC_MINIMIZE:
            ShowWindow(handle_, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(handle_, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(handle_, SW_RESTORE);
            break;
        default:
            break;
        }
        break;
    case WM_COMMAND:
        RunCommand(LoWord(msg.wparam), msg);
        break;
    default:
        break;
    }
}

// Sending and dispatching.

LResult SendMessage(HWindow window, std::uint32_t id, WParam wparam, LParam lparam)
{
    NativeRecord* r = FindRecord(window);
    // A window still hears messages while it handles its own WM_DESTROY.
    if (!r || !r->object)
        return 0;
    Message msg { window, id, wparam, lparam, 0 };
    Window* w = r->object;
    // Holds the object until this function returns, so a handler may destroy its own window; the
    // object is then deleted when the outermost guard ends.
    DispatchGuard guard(w);
    if (id == WM_PAINT)
        r->paintedInDispatch = false;
    w->WindowProc(msg);
    if (id == WM_PAINT) {
        // A paint handler that never began painting would be asked again forever.
        NativeRecord* after = FindRecord(window);
        if (after && !after->paintedInDispatch) {
            after->invalid = QRegion();
            after->erasePending = false;
        }
    }
    return msg.result;
}

LResult DispatchMessage(const Message& msg)
{
    // A message without a window has no receiver here.
    if (msg.window == 0)
        return 0;
    return SendMessage(msg.window, msg.id, msg.wparam, msg.lparam);
}

// Destruction.

namespace {

// Takes a window down together with its children. With deleteObject the object hears WM_DESTROY
// and is deleted; without it the call comes from the object's own destructor, and only the window
// goes.
void DestroyInternal(HWindow h, bool deleteObject)
{
    NativeRecord* r = FindRecord(h);
    if (!r || r->destroying)
        return;
    // Set first, so that a handler calling DestroyWindow on this window again gets false instead
    // of a second round.
    r->destroying = true;
    TouchWindowTree();
    Window* obj = r->object;
    // An object being deleted is no longer whole: nothing may call into it.
    if (!deleteObject)
        r->object = nullptr;
    // The handles are gathered beforehand because destroying a child erases it from the map being
    // walked.
    std::vector<HWindow> children;
    for (auto& [ch, cr] : records)
        if (cr->parent == h)
            children.push_back(ch);
    // The map is in handle order, so going backwards destroys the children created last first.
    // They are gone before the parent hears its own WM_DESTROY.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        DestroyInternal(*it, true);
    r = FindRecord(h);
    if (obj && deleteObject) {
        Message msg { h, WM_DESTROY, 0, 0, 0 };
        DispatchGuard guard(obj);
        obj->WindowProc(msg);
    }
    r = FindRecord(h);
    // Queued messages and input state go before the record does, so nothing is delivered later to
    // a handle that no longer exists.
    ForgetWindowMessages(h);
    ForgetWindowInput(h);
    if (virtualFocus == h)
        virtualFocus = 0;
    if (virtualActive == h)
        virtualActive = 0;
    DestroyRecordWidgets(*r);
    DropRecord(h);
    if (obj) {
        // With the handle at 0, the destructor that runs next does not come back in here.
        WindowAccess::SetHandle(*obj, 0);
        Application* app = GetApplication();
        // Losing the main window ends the program: the pointer is cleared and a quit message with
        // code 0 is queued.
        if (app && app->MainWindow == obj) {
            app->MainWindow = nullptr;
            PostQuitMessage(0);
        }
        if (deleteObject) {
            // A handler of this object is still running further up the stack, so deletion is left
            // to the last DispatchGuard.
            if (WindowAccess::Depth(*obj) > 0)
                WindowAccess::DeletePending(*obj) = true;
            else
                delete obj;
        }
    }
}

} // namespace

// Null for plain controls and for windows already being destroyed, although SendMessage still
// reaches the latter.
Window* WindowFromHandle(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r && !r->destroying ? r->object : nullptr;
}

bool IsWindow(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r && !r->destroying;
}

bool DestroyWindow(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r || r->destroying)
        return false;
    // A plain control gets no WM_DESTROY. The widget pointer is taken out first because DropRecord
    // frees the record, and the record goes before the widget so that the destroyed handler from
    // RegisterControl finds nothing to do.
    if (!r->object) {
        QWidget* w = r->outer.data();
        r->destroying = true;
        TouchWindowTree();
        ForgetWindowMessages(h);
        ForgetWindowInput(h);
        DropRecord(h);
        delete w;
        return true;
    }
    DestroyInternal(h, true);
    return true;
}

// Showing and state.

bool ShowWindow(HWindow h, int cmd)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    // An MDI child is shown, minimized and maximized through its sub-window, which holds the
    // frame, and not through the widget inside.
    QWidget* w = r->sub ? static_cast<QWidget*>(r->sub) : r->outer.data();
    bool wasVisible = w->isVisible();
    // Keeps the Qt events of the state change from posting reports; the one further down is sent
    // at once.
    r->moving = true;
    switch (cmd) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // A plain child cannot be minimized or maximized on its own, so it is simply shown.
        if (w->isWindow() || r->sub)
            w->showMinimized();
        else
            w->show();
        break;
    case SW_SHOWMAXIMIZED:
        if (w->isWindow() || r->sub)
            w->showMaximized();
        else
            w->show();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        if ((w->isWindow() || r->sub) && (w->isMinimized() || w->isMaximized()))
            w->showNormal();
        else
            w->show();
        break;
    default:
        w->show();
        break;
    }
    // Showing an MDI child also makes it the active one; SW_SHOWNA and the minimizing commands
    // leave the active child alone.
    if (r->sub && (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED)
        && r->sub->mdiArea())
        r->sub->mdiArea()->setActiveSubWindow(r->sub);
    if (w->layout())
        w->layout()->activate();
    r->moving = false;
    SyncBufferSize(*r);
    if (r->reportedSize)
        ReportGeometry(*r, true);
    // The answer is whether the window was visible before, not whether the call worked.
    return wasVisible;
}

bool IsWindowVisible(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    return r->sub ? r->sub->isVisible() : r->outer->isVisible();
}

bool IsIconic(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    // Plain children inside another window are never iconic; the state exists for top-level
    // windows and MDI children.
    return r->sub ? r->sub->isMinimized() : (r->outer->isWindow() && r->outer->isMinimized());
}

bool IsZoomed(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    return r->sub ? r->sub->isMaximized() : (r->outer->isWindow() && r->outer->isMaximized());
}

bool EnableWindow(HWindow h, bool enable)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    // WA_ForceDisabled marks a widget that was disabled itself. A child that is grey merely
    // because its parent is disabled counts as enabled here.
    bool wasDisabled = r->outer->testAttribute(Qt::WA_ForceDisabled);
    r->outer->setEnabled(enable);
    // True when the state really changes: a window that was disabled and is now enabled, or the
    // reverse. Repeating the present state sends nothing.
    if (wasDisabled == enable)
        SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r && r->outer && !r->outer->testAttribute(Qt::WA_ForceDisabled);
}

// Records the new focus without touching Qt's, and answers the earlier one, or 0 if that window
// has been destroyed since.
HWindow NoteFocus(HWindow h)
{
    HWindow previous = IsWindow(virtualFocus) ? virtualFocus : 0;
    virtualFocus = h;
    return previous;
}

// Qt's focus comes first. The remembered handle steps in when Qt has no focused widget of ours,
// for instance while the program is not the active one.
HWindow GetFocus()
{
    HWindow real = HandleFromWidget(QApplication::focusWidget());
    if (real)
        return real;
    return IsWindow(virtualFocus) ? virtualFocus : 0;
}

HWindow SetFocus(HWindow h)
{
    HWindow previous = GetFocus();
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return previous;
    QWidget* top = r->client->window();
    // Qt gives keyboard input to the active window, so the top-level window and then the MDI child
    // are activated before the client gets the focus.
    if (top && !top->isActiveWindow())
        top->activateWindow();
    if (r->sub && r->sub->mdiArea() && r->sub->mdiArea()->activeSubWindow() != r->sub)
        r->sub->mdiArea()->setActiveSubWindow(r->sub);
    r->client->setFocus(Qt::OtherFocusReason);
    virtualFocus = h;
    return previous;
}

HWindow GetActiveWindow()
{
    HWindow real = HandleFromWidget(QApplication::activeWindow());
    if (real)
        return real;
    return IsWindow(virtualActive) ? virtualActive : 0;
}

HWindow SetActiveWindow(HWindow h)
{
    HWindow previous = GetActiveWindow();
    NativeRecord* r = FindRecord(h);
    if (r && r->outer) {
        r->outer->window()->activateWindow();
        r->outer->window()->raise();
        // Takes the handle of the top-level window, which need not be the h passed in when h is a
        // child.
        virtualActive = HandleFromWidget(r->outer->window());
    }
    return previous;
}

bool BringWindowToTop(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    if (r->sub && r->sub->mdiArea())
        r->sub->mdiArea()->setActiveSubWindow(r->sub);
    else
        r->outer->raise();
    return true;
}

// Geometry.

bool GetClientRect(HWindow h, Rect& out)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client) {
        out = Rect {};
        return false;
    }
    out = Rect { 0, 0, r->client->width(), r->client->height() };
    return true;
}

bool GetWindowRect(HWindow h, Rect& out)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer) {
        out = Rect {};
        return false;
    }
    // An MDI child is measured with its sub-window frame. Positions inside a parent are turned
    // into screen coordinates.
    QWidget* w = r->sub ? static_cast<QWidget*>(r->sub) : r->outer.data();
    QRect g = w->isWindow() ? w->frameGeometry() : w->geometry();
    QPoint tl = w->isWindow() ? g.topLeft() : w->parentWidget()->mapToGlobal(g.topLeft());
    // Right and bottom lie one past the last pixel: left 10 with width 100 gives right 110, where
    // QRect::right would answer 109.
    out = Rect { tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height() };
    return true;
}

bool MoveWindow(HWindow h, int x, int y, int w, int hgt, bool repaint)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    QWidget* moved = r->sub ? static_cast<QWidget*>(r->sub) : r->outer.data();
    r->moving = true;
    if (moved->isWindow()) {
        moved->move(x, y);
        // The width and height given for a top-level window include its frame; for a child they
        // are taken as they are, with negative values held at 0.
        ResizeWithFrame(moved, w, hgt);
    } else {
        moved->setGeometry(x, y, std::max(0, w), std::max(0, hgt));
    }
    // Settles the layouts at once, so that the client has its new size when the buffer is fitted
    // and WM_SIZE is sent below.
    if (moved->layout())
        moved->layout()->activate();
    if (r->outer.data() != moved && r->outer->layout())
        r->outer->layout()->activate();
    r->moving = false;
    SyncBufferSize(*r);
    if (repaint && r->client)
        r->client->update();
    if (r->object)
        ReportGeometry(*r, true);
    return true;
}

bool SetWindowPos(HWindow h, HWindow insertAfter, int x, int y, int w, int hgt, unsigned flags)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    QWidget* moved = r->sub ? static_cast<QWidget*>(r->sub) : r->outer.data();
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        int nx = (flags & SWP_NOMOVE) ? moved->x() : x;
        int ny = (flags & SWP_NOMOVE) ? moved->y() : y;
        int nw = (flags & SWP_NOSIZE) ? moved->width() : w;
        int nh = (flags & SWP_NOSIZE) ? moved->height() : hgt;
        if (r->sub && (r->sub->isMinimized() || r->sub->isMaximized()) && !(flags & SWP_NOSIZE))
            r->sub->showNormal();
        MoveWindow(h, nx, ny, nw, nh, !(flags & SWP_NOREDRAW));
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOP)
            moved->raise();
        else if (insertAfter == HWND_BOTTOM)
            moved->lower();
        else if (NativeRecord* a = FindRecord(insertAfter)) {
            // Puts the window directly beneath insertAfter. Qt can stack only widgets of the same
            // parent against each other, so anything else leaves the order unchanged.
            QWidget* other = a->sub ? static_cast<QWidget*>(a->sub) : a->outer.data();
            if (other && other->parentWidget() == moved->parentWidget())
                moved->stackUnder(other);
        }
    }
    // SW_SHOWNA is not among the commands for which ShowWindow activates an MDI child, and that is
    // what SWP_NOACTIVATE needs.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    return true;
}

HDeferPos BeginDeferWindowPos(int count)
{
    HDeferPos b = nextBatch++;
    // The count is just a hint for the space to reserve; more entries may follow, and a negative
    // count is taken as 0.
    deferBatches[b].reserve(static_cast<std::size_t>(std::max(0, count)));
    return b;
}

HDeferPos DeferWindowPos(HDeferPos batch, HWindow h, HWindow insertAfter, int x, int y, int w, int hgt, unsigned flags)
{
    // The answer 0 marks an unknown batch and is itself unknown, so passing it on to further calls
    // fails in the same way.
    auto it = deferBatches.find(batch);
    if (it == deferBatches.end())
        return 0;
    it->second.push_back(DeferEntry { h, insertAfter, x, y, w, hgt, flags });
    return batch;
}

bool EndDeferWindowPos(HDeferPos batch)
{
    auto it = deferBatches.find(batch);
    if (it == deferBatches.end())
        return false;
    // The entries are taken out and the batch erased before a window moves, because the moves send
    // messages whose handlers may open or end batches of their own. The entries are applied in the
    // order they were added.
    std::vector<DeferEntry> entries = std::move(it->second);
    deferBatches.erase(it);
    for (const auto& e : entries)
        SetWindowPos(e.h, e.after, e.x, e.y, e.w, e.hgt, e.flags);
    return true;
}

bool ClientToScreen(HWindow h, Point& p)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return false;
    QPoint g = r->client->mapToGlobal(QPoint(p.x, p.y));
    p = Point { g.x(), g.y() };
    return true;
}

bool ScreenToClient(HWindow h, Point& p)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return false;
    QPoint l = r->client->mapFromGlobal(QPoint(p.x, p.y));
    p = Point { l.x(), l.y() };
    return true;
}

// Texts.

bool SetWindowText(HWindow h, const std::string& text)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return false;
    QString t = QString::fromStdString(text);
    QWidget* w = r->outer.data();
    // A window object keeps its title itself, and the widgets just show it. A plain control takes
    // the text wherever its kind displays it, and GetWindowText reads it back from the same place.
    if (r->object) {
        WindowAccess::SetTitle(*r->object, text);
        w->setWindowTitle(t);
        if (r->sub)
            r->sub->setWindowTitle(t);
    } else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(t);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(t);
        else
            c->setCurrentIndex(c->findText(t));
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->setPlainText(t);
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        te->setPlainText(t);
    else
        w->setWindowTitle(t);
    return true;
}

std::string GetWindowText(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->outer)
        return {};
    if (r->object)
        return r->object->Title();
    QWidget* w = r->outer.data();
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        t = e->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        t = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        t = l->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        t = g->title();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        t = c->currentText();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        t = pe->toPlainText();
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        t = te->toPlainText();
    else
        t = w->windowTitle();
    return t.toStdString();
}

// Invalidation and painting.

bool InvalidateRect(HWindow h, const Rect* rect, bool erase)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->client)
        return false;
    QRegion region
        = rect ? QRegion(QRect(rect->left, rect->top, rect->Width(), rect->Height())) : QRegion(r->client->rect());
    InvalidateRecord(*r, region, erase);
    return true;
}

bool ValidateRect(HWindow h, const Rect* rect)
{
    NativeRecord* r = FindRecord(h);
    if (!r)
        return false;
    if (rect)
        r->invalid -= QRegion(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
    else
        r->invalid = QRegion();
    // A pending erase is dropped only once nothing is left to paint; after a partial validation
    // the rest still needs it.
    if (r->invalid.isEmpty())
        r->erasePending = false;
    return true;
}

bool GetUpdateRect(HWindow h, Rect& out)
{
    NativeRecord* r = FindRecord(h);
    if (!r || r->invalid.isEmpty()) {
        out = Rect {};
        return false;
    }
    // One rectangle around the whole region, so it can cover parts that are valid: two invalid
    // corners give everything between them as well.
    QRect b = r->invalid.boundingRect();
    out = Rect { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
    return true;
}

bool UpdateWindow(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    if (!r)
        return false;
    // Nothing invalid, nothing to paint: long operations call this at every step.
    if (r->invalid.isEmpty())
        return true;
    if (r->object)
        SendMessage(h, WM_PAINT);
    // The paint handler may have destroyed the window, so the record is fetched again before its
    // widget is used.
    if ((r = FindRecord(h)) && r->client)
        r->client->update();
    return true;
}

bool ScrollWindow(HWindow h, int dx, int dy)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->hasBuffer || !r->client)
        return false;
    if (dx == 0 && dy == 0)
        return true;
    QRect all = r->buffer.rect();
    // Source and target overlap in the buffer, so the pixels are drawn from a copy; drawing the
    // image onto itself could read pixels already overwritten.
    QImage copy = r->buffer.copy();
    {
        QPainter p(&r->buffer);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(dx, dy), copy);
    }
    // In a 100 x 50 buffer with dy = -10, old row 10 lands on row 0. Rows 0 to 39 are kept, and
    // rows 40 to 49 form the strip to be painted.
    QRegion kept = QRegion(all.translated(dx, dy)) & QRegion(all);
    QRegion strip = QRegion(all) - kept;
    // What was waiting to be painted moves with the pixels.
    r->invalid.translate(dx, dy);
    r->invalid &= QRegion(all);
    InvalidateRecord(*r, strip, true);
    r->client->update();
    return true;
}

// Scroll bars.

namespace {

// Null for a window whose style asked for no such bar, so the functions below need no check of
// their own for that.
QScrollBar* Bar(HWindow h, int bar)
{
    NativeRecord* r = FindRecord(h);
    if (!r || (bar != SB_HORZ && bar != SB_VERT))
        return nullptr;
    return r->bars[static_cast<std::size_t>(bar)];
}

} // namespace

int SetScrollPos(HWindow h, int bar, int pos, bool redraw)
{
    QScrollBar* b = Bar(h, bar);
    if (!b)
        return 0;
    int old = b->value();
    // Blocked signals keep a move made by the program from coming back to it as a scroll message.
    QSignalBlocker block(b);
    b->setValue(pos);
    // Qt holds the value within the range; taking the value back puts the thumb where the bar
    // really stands.
    b->setSliderPosition(b->value());
    if (redraw)
        b->update();
    return old;
}

int GetScrollPos(HWindow h, int bar)
{
    QScrollBar* b = Bar(h, bar);
    return b ? b->value() : 0;
}

bool SetScrollRange(HWindow h, int bar, int minPos, int maxPos, bool redraw)
{
    if (bar == SB_BOTH)
        return SetScrollRange(h, SB_HORZ, minPos, maxPos, redraw) && SetScrollRange(h, SB_VERT, minPos, maxPos, redraw);
    QScrollBar* b = Bar(h, bar);
    if (!b)
        return false;
    QSignalBlocker block(b);
    // The limits may come in either order: 100 and 0 give the range 0 to 100. The signals are
    // blocked because a new range can shift the value.
    b->setRange(std::min(minPos, maxPos), std::max(minPos, maxPos));
    // An empty range takes the bar away, as the classic bars do.
    b->setVisible(minPos != maxPos);
    return true;
}

bool GetScrollRange(HWindow h, int bar, int& minPos, int& maxPos)
{
    QScrollBar* b = Bar(h, bar);
    if (!b) {
        minPos = maxPos = 0;
        return false;
    }
    minPos = b->minimum();
    maxPos = b->maximum();
    return true;
}

bool ShowScrollBar(HWindow h, int bar, bool show)
{
    if (bar == SB_BOTH)
        return ShowScrollBar(h, SB_HORZ, show) && ShowScrollBar(h, SB_VERT, show);
    QScrollBar* b = Bar(h, bar);
    if (!b)
        return false;
    b->setVisible(show);
    return true;
}

// Class values.

namespace {

// Calls f for the windows with the same class name as h, h included. It walks the record table
// while doing so, so f must not create or destroy windows.
template <class F>
void ForClass(HWindow h, F&& f)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->object)
        return;
    std::string name = r->object->GetClassName();
    for (auto& [other, rec] : records)
        if (rec->object && !rec->destroying && rec->object->GetClassName() == name)
            f(*rec);
}

} // namespace

HCursor SetClassCursor(HWindow h, HCursor cursor)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->object)
        return 0;
    HCursor old = r->cls.Cursor;
    // Kept under the class name for windows created later, while ForClass changes those that exist
    // now. The answer is the former cursor of h alone.
    classOverrides[r->object->GetClassName()].cursor = cursor;
    ForClass(h, [cursor](NativeRecord& rec) {
        rec.cls.Cursor = cursor;
        ApplyCursor(rec);
    });
    return old;
}

HGdiObj SetClassBackground(HWindow h, HGdiObj brush)
{
    NativeRecord* r = FindRecord(h);
    if (!r || !r->object)
        return 0;
    HGdiObj old = r->cls.Background;
    classOverrides[r->object->GetClassName()].background = brush;
    // Nothing is invalidated here, so the new colour appears when the windows are next erased.
    ForClass(h, [brush](NativeRecord& rec) { rec.cls.Background = brush; });
    return old;
}

// Relations.

HWindow GetParent(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r ? r->parent : 0;
}

namespace {

// A parent's children, topmost first.
std::vector<HWindow> ZOrderedChildren(HWindow parent)
{
    std::vector<HWindow> result;
    NativeRecord* p = FindRecord(parent);
    if (p && p->area) {
        // Qt lists sub-windows from the bottom up, so the list is walked backwards. Sub-windows
        // whose handle does not belong to this parent are left out.
        auto subs = p->area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            HWindow h = HandleFromWidget((*it)->widget());
            if (h && FindRecord(h) && FindRecord(h)->parent == parent)
                result.push_back(h);
        }
        return result;
    }
    std::vector<std::pair<int, HWindow>> ordered;
    // Each widget's place among its parent widget's children, from one pass over each parent.
    std::unordered_map<const QObject*, std::unordered_map<const QObject*, int>> places;
    for (auto& [h, r] : records) {
        if (r->parent != parent || r->destroying)
            continue;
        QWidget* w = r->outer.data();
        int index = 0;
        if (w && w->parentWidget()) {
            // The places of a parent widget's children are read once and reused, so many siblings
            // do not each cost a search through the child list.
            auto [entry, added] = places.try_emplace(w->parentWidget());
            if (added) {
                const QObjectList& kids = w->parentWidget()->children();
                for (int i = 0; i < kids.size(); ++i)
                    entry->second.emplace(kids[i], i);
            }
            auto found = entry->second.find(w);
            index = found == entry->second.end() ? -1 : found->second;
        }
        ordered.emplace_back(index, h);
    }
    // Qt paints later children over earlier ones, so the highest place is topmost: places 0, 2, 1
    // come out as 2, 1, 0. Equal places keep handle order.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (auto& [i, h] : ordered)
        result.push_back(h);
    return result;
}

// The list of one parent's children with the place of each handle in it, valid as long as
// generation equals treeGeneration.
struct SiblingCache {
    HWindow parent = 0;
    std::uint64_t generation = 0;
    std::vector<HWindow> order;
    std::unordered_map<HWindow, std::size_t> position;
};

// Answers for the parent asked about last and rebuilds when the parent or the window tree has
// changed. The reference leads to a single shared cache, so the next call may overwrite it. The
// generation starts at 0 and the counter at 1, so the first call always builds.
const SiblingCache& SiblingsOf(HWindow parent)
{
    static SiblingCache cache;
    WatchWindowTree();
    if (cache.generation != treeGeneration || cache.parent != parent) {
        cache.parent = parent;
        cache.generation = treeGeneration;
        cache.order = ZOrderedChildren(parent);
        cache.position.clear();
        for (std::size_t i = 0; i < cache.order.size(); ++i)
            cache.position[cache.order[i]] = i;
    }
    return cache;
}

} // namespace

HWindow GetWindow(HWindow h, unsigned relation)
{
    NativeRecord* r = FindRecord(h);
    if (!r)
        return 0;
    if (relation == GW_CHILD) {
        const auto& kids = SiblingsOf(h).order;
        return kids.empty() ? 0 : kids.front();
    }
    if (relation == GW_OWNER) {
        // Only non-child windows with a parent are owned.
        if (r->parent && r->outer && r->outer->isWindow())
            return r->parent;
        return 0;
    }
    const SiblingCache& cache = SiblingsOf(r->parent);
    const auto& siblings = cache.order;
    if (siblings.empty())
        return 0;
    // A window being destroyed is not in the list. It then has no next or previous sibling, but
    // first and last are still answered.
    auto found = cache.position.find(h);
    const bool listed = found != cache.position.end();
    const std::size_t at = listed ? found->second : 0;
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return (!listed || at + 1 == siblings.size()) ? 0 : siblings[at + 1];
    case GW_HWNDPREV:
        return (!listed || at == 0) ? 0 : siblings[at - 1];
    default:
        return 0;
    }
}

bool IsChild(HWindow parent, HWindow h)
{
    // Follows the parent handles upwards, so grandchildren count, and so do top-level windows
    // created with a parent. A window is not its own child.
    for (HWindow p = GetParent(h); p; p = GetParent(p))
        if (p == parent)
            return true;
    return false;
}

int GetDlgCtrlID(HWindow h)
{
    NativeRecord* r = FindRecord(h);
    return r ? r->id : 0;
}

HWindow GetDlgItem(HWindow parent, int id)
{
    // Looks at direct children only, in handle order, so among equal ids the one created first is
    // found.
    for (auto& [h, r] : records)
        if (r->parent == parent && r->id == id && !r->destroying)
            return h;
    return 0;
}

namespace {

// Where an MDI child's client area begins inside its frame, measured on a real
// sub-window of the current style.
QMargins SubWindowMargins()
{
    // Measured once on a throw-away area and then kept for the rest of the run, so a later change
    // of style is not noticed.
    static std::optional<QMargins> margins;
    if (!margins) {
        QMdiArea area;
        auto* sub = area.addSubWindow(new QWidget);
        sub->resize(200, 150);
        area.resize(400, 300);
        sub->show();
        if (sub->layout())
            sub->layout()->activate();
        QRect inner = sub->widget()->geometry();
        margins
            = QMargins(inner.left(), inner.top(), sub->width() - inner.right() - 1, sub->height() - inner.bottom() - 1);
    }
    return *margins;
}

} // namespace

int GetSystemMetrics(int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen a size of 1024 x 768 is assumed.
    QRect g = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QStyle* style = QApplication::style();
    auto metric = [style](QStyle::PixelMetric m, int fallback) { return style ? style->pixelMetric(m) : fallback; };
    switch (index) {
    case SM_CXSCREEN:
        return g.width();
    case SM_CYSCREEN:
        return g.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return metric(QStyle::PM_ScrollBarExtent, 16);
    case SM_CYCAPTION:
        // The top margin holds the frame and the title bar together, so the side margin is taken
        // off: 28 at the top and 4 at the left give a caption of 24.
        return SubWindowMargins().top() - SubWindowMargins().left();
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return SubWindowMargins().left();
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}
