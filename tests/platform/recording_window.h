// A window for the platform tests that records every message it is handed.
#pragma once

#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <functional>
#include <vector>

// Logs the messages it receives, then offers them to a test's own hook before the usual window
// handling. Tests set classStyle and Attr before Create, drive the window through its handle, and
// read seen, paints and lastPaint afterwards.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(Window* parent = nullptr, std::uint32_t style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
        : Window(parent, "Test")
    {
        Attr.Style = style;
        Attr.X = 10;
        Attr.Y = 10;
        Attr.W = 200;
        Attr.H = 150;
    }
    void WindowProc(Message& msg) override
    {
        // Stores a copy before handling, so a result set later does not show in it, and nested
        // messages are logged after the one that caused them.
        seen.push_back(msg);
        if (onMessage && onMessage(msg))
            return;
        Window::WindowProc(msg);
    }
    void GetWindowClass(WindowClass& wc) override
    {
        Window::GetWindowClass(wc);
        wc.Style |= classStyle;
        wc.Background = GetStockObject(BLACK_BRUSH);
    }
    void Paint(HDc dc, const PaintInfo& info) override
    {
        ++paints;
        lastPaint = info.Paint;
    }
    // The ids seen, in order, leaving out the ones given.
    std::vector<std::uint32_t> Ids(std::vector<std::uint32_t> skip = {}) const
    {
        std::vector<std::uint32_t> ids;
        for (const auto& m : seen)
            if (std::find(skip.begin(), skip.end(), m.id) == skip.end())
                ids.push_back(m.id);
        return ids;
    }
    std::vector<Message> seen;
    // Returning true ends the handling; false passes the message on to Window::WindowProc.
    std::function<bool(Message&)> onMessage;
    std::uint32_t classStyle = 0;
    int paints = 0;
    Rect lastPaint;
};

// Dispatches everything waiting, paint included, without waiting.
inline void DrainQueue()
{
    Message m;
    // The bound ends the loop even if some message kept coming back.
    for (int guard = 0; guard < 10000 && PeekMessage(m, 0, 0, 0, PM_REMOVE); ++guard)
        DispatchMessage(m);
}
