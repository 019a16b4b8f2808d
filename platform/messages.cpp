// The message queue: posted messages and input in arrival order, then quit,
// paint and timers, as the classic queue orders them.
#include "platform/messages.h"

#include "platform/native_window.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <deque>
#include <vector>

namespace {

// Merges posted messages, toolkit input, quit, paint and timers into one stream for the program's
// own loop. Producers append to this queue, while quit is a flag and timers are a table, and both
// become messages only when asked for. GetMessage, PeekMessage and WaitMessage first let the
// toolkit run, so its events can land here, and then Take picks one message by priority. When
// nothing is ready, the waiting calls block in the toolkit until an event or the nearest timer.
// These globals have no lock, so the calls belong on one thread.
std::deque<Message> queue;
bool quitPosted = false;
int quitCode = 0;

struct TimerEntry {
    HWindow window;
    unsigned id;
    unsigned period;
    // Tick at which the timer next fires, on the wrapping 32-bit GetTickCount scale; compare it
    // only by signed difference.
    std::uint32_t due;
};
std::vector<TimerEntry> timers;

QElapsedTimer& Clock()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock;
}

// A zero window or a 0, 0 id range means no filter. With idMin set and idMax left 0 nothing
// matches, since no id is both at least idMin and at most 0.
bool Passes(const Message& m, HWindow window, std::uint32_t idMin, std::uint32_t idMax)
{
    if (window != 0 && m.window != window)
        return false;
    if (idMin == 0 && idMax == 0)
        return true;
    return m.id >= idMin && m.id <= idMax;
}

bool IdPasses(std::uint32_t id, std::uint32_t idMin, std::uint32_t idMax)
{
    return (idMin == 0 && idMax == 0) || (id >= idMin && id <= idMax);
}

// Lets the toolkit deliver what is waiting, which turns input into messages.
void PumpToolkit()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool TakeTimer(Message& msg, HWindow window, bool remove)
{
    std::uint32_t now = GetTickCount();
    for (auto& t : timers) {
        if (window != 0 && t.window != window)
            continue;
        // The signed difference survives the tick wrap: due 0xFFFFFFFB and now 5 give 10, so the
        // timer is due, although now is the smaller number.
        if (static_cast<std::int32_t>(now - t.due) < 0)
            continue;
        msg = Message { t.window, WM_TIMER, t.id, 0, 0 };
        // Counted from now rather than from the old due time, so periods missed while the program
        // was busy yield one message, not a burst.
        if (remove)
            t.due = now + t.period;
        return true;
    }
    return false;
}

bool Take(Message& msg, HWindow window, std::uint32_t idMin, std::uint32_t idMax, bool remove)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Passes(*it, window, idMin, idMax)) {
            msg = *it;
            if (remove)
                queue.erase(it);
            return true;
        }
    }
    // Quit has no window, so a call filtered to one window leaves it pending for an unfiltered
    // call.
    if (quitPosted && window == 0 && IdPasses(WM_QUIT, idMin, idMax)) {
        msg = Message { 0, WM_QUIT, static_cast<WParam>(quitCode), 0, 0 };
        if (remove)
            quitPosted = false;
        return true;
    }
    // A paint is not removed: it stays pending until the window is validated.
    if (IdPasses(WM_PAINT, idMin, idMax) && TakePaint(msg, window))
        return true;
    if (IdPasses(WM_TIMER, idMin, idMax) && TakeTimer(msg, window, remove))
        return true;
    return false;
}

// Milliseconds until the next timer is due; -1 when none runs.
int NextTimerWait()
{
    if (timers.empty())
        return -1;
    std::uint32_t now = GetTickCount();
    std::int32_t best = INT32_MAX;
    for (auto& t : timers)
        best = std::min(best, static_cast<std::int32_t>(t.due - now));
    // An overdue timer gives a negative difference, which must become 0 because -1 tells the
    // caller to wait without limit: due 100 at tick 130 gives -30, answered as 0.
    return std::max(0, static_cast<int>(best));
}

// Blocks in the toolkit until some event arrives or timeoutMs passes.
void WaitForToolkit(int timeoutMs)
{
    if (!QCoreApplication::instance())
        return;
    static QTimer* wake = nullptr;
    if (!wake) {
        wake = new QTimer;
        wake->setSingleShot(true);
    }
    // The timer's own expiry is the event that ends the wait below; a negative timeout starts
    // none, so only other events do.
    if (timeoutMs >= 0)
        wake->start(timeoutMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wake->stop();
}

} // namespace

std::uint32_t GetTickCount()
{
    return static_cast<std::uint32_t>(Clock().elapsed());
}

void PostNativeMessage(HWindow h, std::uint32_t id, WParam wparam, LParam lparam)
{
    // A window going away still hears from the toolkit (focus leaving it); nobody reads that.
    if (NativeRecord* r = FindRecord(h); h != 0 && (!r || r->destroying))
        return;
    // Pointer moves coalesce, as the classic queue keeps only the latest one.
    if (id == WM_MOUSEMOVE && !queue.empty() && queue.back().id == WM_MOUSEMOVE && queue.back().window == h) {
        // Overwriting the last entry keeps the move's place in the order. A click queued between
        // two moves prevents the merge, so the click keeps its position.
        queue.back().wparam = wparam;
        queue.back().lparam = lparam;
        return;
    }
    queue.push_back(Message { h, id, wparam, lparam, 0 });
}

// The pointer reaches into the queue itself, so changes through it alter the waiting message; use
// it before anything is taken or erased.
Message* LastQueuedMessage()
{
    return queue.empty() ? nullptr : &queue.back();
}

// Overtakes everything waiting, so two calls in a row come out in reverse order.
void PostNativeMessageFront(HWindow h, std::uint32_t id, WParam wparam, LParam lparam)
{
    queue.push_front(Message { h, id, wparam, lparam, 0 });
}

bool PostMessage(HWindow window, std::uint32_t id, WParam wparam, LParam lparam)
{
    if (window != 0 && !FindRecord(window))
        return false;
    queue.push_back(Message { window, id, wparam, lparam, 0 });
    return true;
}

// False means either quit or a vanished window; msg.id tells them apart, WM_QUIT or WM_NULL.
bool GetMessage(Message& msg, HWindow window, std::uint32_t idMin, std::uint32_t idMax)
{
    for (;;) {
        PumpToolkit();
        // Nothing will ever come for a window that is gone; waiting would hang.
        if (window != 0 && !FindRecord(window)) {
            msg = Message { window, WM_NULL, 0, 0, 0 };
            return false;
        }
        if (Take(msg, window, idMin, idMax, true))
            return msg.id != WM_QUIT;
        // The toolkit frees some of its objects only from an event loop; ours is one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WaitForToolkit(NextTimerWait());
    }
}

bool PeekMessage(Message& msg, HWindow window, std::uint32_t idMin, std::uint32_t idMax, unsigned remove)
{
    PumpToolkit();
    return Take(msg, window, idMin, idMax, (remove & PM_REMOVE) != 0);
}

// Works like PeekMessage but without running the toolkit, so no new input arrives during the call.
bool PeekQueuedMessage(Message& msg, HWindow window, std::uint32_t idMin, std::uint32_t idMax, unsigned remove)
{
    return Take(msg, window, idMin, idMax, (remove & PM_REMOVE) != 0);
}

// Looks at queued messages only, never quit, paint or timers, and always removes the match. The
// wanted function must not post or take messages, as that would invalidate the iterator.
bool PeekMessageIf(Message& msg, bool (*wanted)(const Message& msg))
{
    PumpToolkit();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (wanted(*it)) {
            msg = *it;
            queue.erase(it);
            return true;
        }
    }
    return false;
}

bool WaitMessage(int timeoutMs)
{
    Message m;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        PumpToolkit();
        if (Take(m, 0, 0, 0, false))
            return true;
        int left = -1;
        if (timeoutMs >= 0) {
            left = timeoutMs - static_cast<int>(waited.elapsed());
            if (left <= 0)
                return false;
        }
        int timer = NextTimerWait();
        // Sleeps for the shorter limit: with 300 ms left and a timer due in 120, it waits 120 and
        // the loop then finds the timer.
        if (timer >= 0 && (left < 0 || timer < left))
            left = timer;
        WaitForToolkit(left);
    }
}

void PostQuitMessage(int exitCode)
{
    // Kept out of the queue so messages already posted are handled first; a second call before
    // delivery just replaces the code.
    quitPosted = true;
    quitCode = exitCode;
}

int PendingMessageCount()
{
    return static_cast<int>(queue.size());
}

unsigned SetTimer(HWindow window, unsigned id, unsigned periodMs)
{
    if (window != 0 && !FindRecord(window))
        return 0;
    if (window == 0 && id == 0)
        return 0;
    std::uint32_t due = GetTickCount() + periodMs;
    for (auto& t : timers) {
        if (t.window == window && t.id == id) {
            t.period = periodMs;
            t.due = due;
            // Zero means failure, so a window's timer 0 answers 1; it is still stored, and must be
            // killed, as 0.
            return id == 0 ? 1 : id;
        }
    }
    timers.push_back(TimerEntry { window, id, periodMs, due });
    return id == 0 ? 1 : id;
}

bool KillTimer(HWindow window, unsigned id)
{
    for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            timers.erase(it);
            return true;
        }
    }
    return false;
}

// A destroyed window's timers and queued messages go with it.
void ForgetWindowMessages(HWindow h)
{
    // Passing 0 here would drop the timers and messages that belong to no window.
    std::erase_if(timers, [h](const TimerEntry& t) { return t.window == h; });
    std::erase_if(queue, [h](const Message& m) { return m.window == h; });
}
