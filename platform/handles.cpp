// Rectangle arithmetic on the window system's half-open rectangles.
#include "platform/handles.h"

#include <algorithm>

// Computes overlaps, bounding boxes, hit tests and in-place shifts for half-open rectangles,
// reporting false when an overlap or union has no area.
bool IntersectRect(Rect& out, const Rect& a, const Rect& b)
{
    // Built in a local first, so out may be the same object as a or b.
    Rect r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    if (r.IsEmpty()) {
        out = Rect {};
        return false;
    }
    out = r;
    return true;
}

// An empty input adds nothing to the box: (0,0,0,0) with (5,5,9,9) gives (5,5,9,9), not (0,0,9,9).
bool UnionRect(Rect& out, const Rect& a, const Rect& b)
{
    if (a.IsEmpty()) {
        out = b;
        return !b.IsEmpty();
    }
    if (b.IsEmpty()) {
        out = a;
        return true;
    }
    out = Rect { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
    return true;
}

bool PtInRect(const Rect& r, Point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void OffsetRect(Rect& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

void InflateRect(Rect& r, int dx, int dy)
{
    r.left -= dx;
    r.right += dx;
    r.top -= dy;
    r.bottom += dy;
}
