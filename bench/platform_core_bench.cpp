// The platform core's costs that the painters and pumps pay per call: shapes in
// a 1920 x 1080 back buffer, and looking at an empty or busy queue.
#include <benchmark/benchmark.h>

#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/platform_init.h"
#include "platform/window.h"

#include <vector>

namespace {

class BenchWindow : public Window {
public:
    BenchWindow()
        : Window(nullptr, "bench")
    {
        Attr.Style = WS_POPUP | WS_VISIBLE;
        Attr.X = 0;
        Attr.Y = 0;
        Attr.W = 1920;
        Attr.H = 1080;
    }
};

// Starts the platform and makes the one window on the first call; later calls return the same
// handle. The window is never deleted, because every benchmark here draws on it or posts to it.
HWindow BenchHandle()
{
    static HWindow h = [] {
        // Static, so that the arguments stay valid after this function returns if the platform
        // keeps hold of them.
        static int argc = 1;
        static char name[] = "kdx_bench";
        static char* argv[] = { name, nullptr };
        InitPlatform(argc, argv);
        auto* w = new BenchWindow;
        w->Create();
        Message m;
        // Takes out the messages left by creating the window, which would otherwise still be
        // queued when the timed loops start.
        while (PeekMessage(m, 0, 0, 0, PM_REMOVE))
            DispatchMessage(m);
        return w->Handle();
    }();
    return h;
}

// Getting the context, selecting the pen, setting the XOR mode and releasing are all inside the
// timed loop, unlike in BM_WideLine.
void BM_ThinXorLineWithItsOwnContext(benchmark::State& state)
{
    HWindow h = BenchHandle();
    HGdiObj pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    int i = 0;
    for (auto _ : state) {
        HDc dc = GetDC(h);
        HGdiObj old = SelectObject(dc, pen);
        SetROP2(dc, R2_XORPEN);
        // Spreads the lines over the window. At i = 50 the start is (50, 650); the furthest end,
        // (1899, 1049), is still inside 1920 x 1080.
        int x = (i * 37) % 1800, y = (i * 13) % 1000;
        MoveTo(dc, x, y);
        LineTo(dc, x + 100, y + 50);
        // The pen must be out of the context before it is deleted after the loop, as a selected
        // object may not be deleted.
        SelectObject(dc, old);
        ReleaseDC(h, dc);
        ++i;
    }
    DeleteObject(pen);
}
BENCHMARK(BM_ThinXorLineWithItsOwnContext);

void BM_WideLine(benchmark::State& state)
{
    HWindow h = BenchHandle();
    // One context and pen serve the whole loop, so the time is that of drawing alone.
    HDc dc = GetDC(h);
    HGdiObj pen = CreatePen(PS_SOLID, 8, RGB(255, 0, 0));
    HGdiObj old = SelectObject(dc, pen);
    int i = 0;
    for (auto _ : state) {
        int x = (i * 37) % 1800, y = (i * 13) % 1000;
        MoveTo(dc, x, y);
        LineTo(dc, x + 100, y + 50);
        ++i;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    DeleteObject(pen);
}
BENCHMARK(BM_WideLine);

void BM_FilledShape(benchmark::State& state)
{
    HWindow h = BenchHandle();
    HDc dc = GetDC(h);
    HGdiObj brush = CreateSolidBrush(RGB(0, 0, 255));
    // With the null pen both shapes are filled without an outline.
    SelectObject(dc, GetStockObject(NULL_PEN));
    HGdiObj old = SelectObject(dc, brush);
    int size = static_cast<int>(state.range(0));
    int i = 0;
    for (auto _ : state) {
        int x = (i * 37) % 1800, y = (i * 13) % 1000;
        // At size 100 the lowest shapes reach y = 1099 and are cut off at the window's bottom
        // edge.
        Rectangle(dc, x, y, x + size, y + size);
        Ellipse(dc, x, y, x + size, y + size);
        ++i;
    }
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    DeleteObject(brush);
}
BENCHMARK(BM_FilledShape)->Arg(4)->Arg(20)->Arg(100);

void BM_PeekKeysInAnEmptyQueue(benchmark::State& state)
{
    // Called only for its effect: the platform must be running and its start-up messages taken
    // before the queue is polled.
    BenchHandle();
    Message m;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessage(m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
}
BENCHMARK(BM_PeekKeysInAnEmptyQueue);

void BM_PostThenTake(benchmark::State& state)
{
    HWindow h = BenchHandle();
    Message m;
    for (auto _ : state) {
        // Each message is taken again in the same iteration, so the queue does not grow with the
        // iteration count.
        PostMessage(h, WM_USER + 1);
        benchmark::DoNotOptimize(PeekMessage(m, h, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    }
}
BENCHMARK(BM_PostThenTake);

} // namespace

// A walk over 1,000 sibling windows (GW_CHILD, then GW_HWNDNEXT), as greying the board windows or the
// cascade does for every board of a long open-boards list.
void BM_WalkOf1000SiblingWindows(benchmark::State& state)
{
    HWindow h = BenchHandle();
    static std::vector<HWindow> Kids;
    // The library may call this function several times while it settles the iteration count; the
    // test keeps the children at 1,000.
    if (Kids.empty())
        for (int i = 0; i < 1000; ++i) {
            auto* c = new Window(WindowFromHandle(h), "sibling");
            c->Attr.Style = WS_CHILD;
            c->Create();
            Kids.push_back(c->Handle());
        }
    for (auto _ : state) {
        int n = 0;
        // One pass makes 1,001 GetWindow calls, the last of which returns null and ends the walk.
        for (HWindow c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_WalkOf1000SiblingWindows)->Unit(benchmark::kMicrosecond);
