// Drawing: device contexts over back buffers and memory bitmaps. Outlines,
// fills and thin lines are rasterised here pixel by pixel so every raster mode
// touches each pixel once (XOR twice restores); wide strokes, polygons and text
// go through QPainter without antialiasing.
#include "platform/gdi.h"

#include "platform/native_window.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

enum class Kind { Pen, Brush, Font, Bitmap, Palette };

struct GdiObject {
    Kind kind = Kind::Pen;
    bool stock = false;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    ColorRef color = 0;
    bool hollow = false;
    QFont font;
    QImage bitmap;
    int selected = 0;
    bool deletePending = false;
};

struct DcState {
    HGdiObj pen = 0, brush = 0, font = 0, bitmap = 0, palette = 0;
    int rop = R2_COPYPEN;
    ColorRef bk = RGB(255, 255, 255);
    ColorRef text = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    Point pos;
    std::optional<QRect> clip;
    // A paint context's exact invalid region when it is more than one rectangle.
    std::optional<QRegion> region;
};

struct DcRecord {
    HWindow window = 0;
    bool windowDc = false; // draws into the window's back buffer
    bool paintDc = false;
    bool memory = false;
    bool screen = false;
    DcState s;
    std::vector<DcState> saved;
};

std::map<HGdiObj, GdiObject> objects;
std::map<HDc, DcRecord> dcs;
HGdiObj nextObject = 32;
HDc nextDc = 1;

QImage& ScreenImage()
{
    static QImage image;
    if (image.isNull()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        QSize s = screen ? screen->geometry().size() : QSize(1024, 768);
        image = QImage(s, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    return image;
}

QFont MakeFont(int pixelSize, bool bold, bool fixed)
{
    QFont f = QFontDatabase::systemFont(fixed ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void EnsureStock()
{
    if (!objects.empty())
        return;
    auto stock = [](int index, GdiObject o) {
        o.stock = true;
        objects[static_cast<HGdiObj>(index + 1)] = std::move(o);
    };
    auto brush = [](ColorRef c, bool hollow = false) {
        GdiObject o;
        o.kind = Kind::Brush;
        o.color = c;
        o.hollow = hollow;
        return o;
    };
    auto pen = [](ColorRef c, int style = PS_SOLID) {
        GdiObject o;
        o.kind = Kind::Pen;
        o.color = c;
        o.penStyle = style;
        return o;
    };
    auto font = [](QFont f) {
        GdiObject o;
        o.kind = Kind::Font;
        o.font = f;
        return o;
    };
    stock(WHITE_BRUSH, brush(RGB(255, 255, 255)));
    stock(LTGRAY_BRUSH, brush(RGB(192, 192, 192)));
    stock(GRAY_BRUSH, brush(RGB(128, 128, 128)));
    stock(DKGRAY_BRUSH, brush(RGB(64, 64, 64)));
    stock(BLACK_BRUSH, brush(RGB(0, 0, 0)));
    stock(NULL_BRUSH, brush(0, true));
    stock(WHITE_PEN, pen(RGB(255, 255, 255)));
    stock(BLACK_PEN, pen(RGB(0, 0, 0)));
    stock(NULL_PEN, pen(0, PS_NULL));
    stock(OEM_FIXED_FONT, font(MakeFont(13, false, true)));
    stock(ANSI_FIXED_FONT, font(MakeFont(13, false, true)));
    stock(ANSI_VAR_FONT, font(MakeFont(13, false, false)));
    stock(SYSTEM_FONT, font(MakeFont(13, true, false)));
    GdiObject palette;
    palette.kind = Kind::Palette;
    stock(DEFAULT_PALETTE, palette);
}

// The last records looked up, by handle: a repaint turns between a few pens, brushes and one context
// thousands of times. Map nodes stay where they are until erased, and every erase forgets its entry.
template <class H, class R>
struct LookupCache {
    static constexpr std::size_t Size = 64;
    std::array<std::pair<H, R*>, Size> entries {};
    R* Find(H h) const
    {
        const auto& e = entries[static_cast<std::size_t>(h) % Size];
        return e.second && e.first == h ? e.second : nullptr;
    }
    void Keep(H h, R* r) { entries[static_cast<std::size_t>(h) % Size] = { h, r }; }
    void Forget(H h) { entries[static_cast<std::size_t>(h) % Size] = {}; }
};

LookupCache<HGdiObj, GdiObject> objectCache;
LookupCache<HDc, DcRecord> dcCache;

GdiObject* Obj(HGdiObj h)
{
    if (GdiObject* o = objectCache.Find(h))
        return o;
    EnsureStock();
    auto it = objects.find(h);
    if (it == objects.end())
        return nullptr;
    objectCache.Keep(h, &it->second);
    return &it->second;
}

DcRecord* Dc(HDc h)
{
    if (DcRecord* d = dcCache.Find(h))
        return d;
    auto it = dcs.find(h);
    if (it == dcs.end())
        return nullptr;
    dcCache.Keep(h, &it->second);
    return &it->second;
}

void EraseObject(HGdiObj h)
{
    objectCache.Forget(h);
    objects.erase(h);
}

QRgb ToRgb(ColorRef c)
{
    return 0xFF000000u | (static_cast<QRgb>(GetRValue(c)) << 16) | (static_cast<QRgb>(GetGValue(c)) << 8)
        | static_cast<QRgb>(GetBValue(c));
}

ColorRef FromRgb(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

std::uint32_t Rop(int rop, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t r = d;
    switch (rop) {
    case R2_BLACK:
        r = 0;
        break;
    case R2_NOTMERGEPEN:
        r = ~(s | d);
        break;
    case R2_MASKNOTPEN:
        r = ~s & d;
        break;
    case R2_NOTCOPYPEN:
        r = ~s;
        break;
    case R2_MASKPENNOT:
        r = s & ~d;
        break;
    case R2_NOT:
        r = ~d;
        break;
    case R2_XORPEN:
        r = s ^ d;
        break;
    case R2_NOTMASKPEN:
        r = ~(s & d);
        break;
    case R2_MASKPEN:
        r = s & d;
        break;
    case R2_NOTXORPEN:
        r = ~(s ^ d);
        break;
    case R2_NOP:
        r = d;
        break;
    case R2_MERGENOTPEN:
        r = ~s | d;
        break;
    case R2_COPYPEN:
        r = s;
        break;
    case R2_MERGEPENNOT:
        r = s | ~d;
        break;
    case R2_MERGEPEN:
        r = s | d;
        break;
    case R2_WHITE:
        r = 0xFFFFFF;
        break;
    default:
        r = s;
        break;
    }
    return r | 0xFF000000u;
}

QPainter::CompositionMode RopMode(int rop)
{
    switch (rop) {
    case R2_NOTMERGEPEN:
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN:
        return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN:
        return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT:
        return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT:
        return QPainter::RasterOp_NotDestination;
    case R2_XORPEN:
        return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN:
        return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN:
        return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN:
        return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN:
        return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT:
        return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN:
        return QPainter::RasterOp_SourceOrDestination;
    default:
        return QPainter::CompositionMode_Source;
    }
}

// One drawing operation on a context: the target image, the clip and the
// raster mode, and the area to show afterwards.
struct Target {
    DcRecord* dc = nullptr;
    QImage* image = nullptr;
    QRect clip;
    const QRegion* region = nullptr;
    QRect touched;
    // The rows written directly, taken once per operation (the first write detaches the image as the
    // toolkit's own row access would), and the bounds of the spans written, merged into touched once.
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int spanLeft = INT_MAX, spanTop = INT_MAX, spanRight = INT_MIN, spanBottom = INT_MIN;
    explicit operator bool() const { return image && !clip.isEmpty(); }
    std::uint32_t* Row(int y)
    {
        if (!bits) {
            bits = image->bits();
            bytesPerLine = image->bytesPerLine();
        }
        return reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
    }
    // After a painter drew on the image the row pointer is taken afresh.
    void PainterDone() { bits = nullptr; }
    QRect Touched() const
    {
        if (spanLeft > spanRight)
            return touched;
        return touched | QRect(QPoint(spanLeft, spanTop), QPoint(spanRight, spanBottom));
    }
};

Target Open(HDc h)
{
    Target t;
    t.dc = Dc(h);
    if (!t.dc)
        return t;
    if (t.dc->windowDc) {
        NativeRecord* r = FindRecord(t.dc->window);
        if (r && r->hasBuffer)
            t.image = &r->buffer;
    } else if (t.dc->screen) {
        t.image = &ScreenImage();
    } else if (GdiObject* b = Obj(t.dc->s.bitmap); b && b->kind == Kind::Bitmap) {
        t.image = &b->bitmap;
    }
    if (!t.image || t.image->isNull()) {
        t.image = nullptr;
        return t;
    }
    t.clip = t.image->rect();
    if (t.dc->s.clip)
        t.clip &= *t.dc->s.clip;
    if (t.dc->s.region && t.dc->s.region->rectCount() > 1)
        t.region = &*t.dc->s.region;
    return t;
}

// Shows what a window context drew, without waiting for a paint.
void Close(Target& t)
{
    if (!t.dc || !t.dc->windowDc)
        return;
    const QRect touched = t.Touched();
    if (touched.isEmpty())
        return;
    if (NativeRecord* r = FindRecord(t.dc->window))
        ShowDrawnPixels(*r, touched);
}

void ClippedSpan(Target& t, const QRect& clip, int x1, int x2, int y, QRgb color, int rop)
{
    if (y < clip.top() || y > clip.bottom())
        return;
    x1 = std::max(x1, clip.left());
    x2 = std::min(x2, clip.right());
    if (x1 > x2 || rop == R2_NOP)
        return;
    std::uint32_t* line = t.Row(y);
    // The two modes nearly every painter uses run without the general switch.
    if (rop == R2_COPYPEN) {
        std::fill(line + x1, line + x2 + 1, color | 0xFF000000u);
    } else if (rop == R2_XORPEN) {
        std::uint32_t bits = color & 0xFFFFFFu;
        for (int x = x1; x <= x2; ++x)
            line[x] ^= bits;
    } else {
        for (int x = x1; x <= x2; ++x)
            line[x] = Rop(rop, color, line[x]);
    }
    t.spanLeft = std::min(t.spanLeft, x1);
    t.spanRight = std::max(t.spanRight, x2);
    t.spanTop = std::min(t.spanTop, y);
    t.spanBottom = std::max(t.spanBottom, y);
}

void Span(Target& t, int x1, int x2, int y, QRgb color, int rop)
{
    if (!t.region) {
        ClippedSpan(t, t.clip, x1, x2, y, color, rop);
        return;
    }
    for (const QRect& r : *t.region)
        ClippedSpan(t, r & t.clip, x1, x2, y, color, rop);
}

void Plot(Target& t, int x, int y, QRgb color, int rop)
{
    Span(t, x, x, y, color, rop);
}

// Rows and columns outside the clip are never visited, so a huge shape costs no more than the surface.
int FirstRow(const Target& t, int top)
{
    return std::max(top, t.clip.top());
}
int EndRow(const Target& t, int bottom)
{
    return std::min(bottom, t.clip.bottom() + 1);
}
int FirstColumn(const Target& t, int left)
{
    return std::max(left, t.clip.left());
}
int EndColumn(const Target& t, int right)
{
    return std::min(right, t.clip.right() + 1);
}

GdiObject* CurrentPen(DcRecord* dc)
{
    GdiObject* p = Obj(dc->s.pen);
    return p && p->kind == Kind::Pen && p->penStyle != PS_NULL ? p : nullptr;
}

GdiObject* CurrentBrush(DcRecord* dc)
{
    GdiObject* b = Obj(dc->s.brush);
    return b && b->kind == Kind::Brush && !b->hollow ? b : nullptr;
}

bool PatternOn(int style, int step)
{
    switch (style) {
    case PS_DASH:
        return step % 24 < 18;
    case PS_DOT:
        return step % 6 < 3;
    case PS_DASHDOT:
        return step % 30 < 18 || (step % 30 >= 21 && step % 30 < 24);
    case PS_DASHDOTDOT:
        return step % 36 < 18 || (step % 36 >= 21 && step % 36 < 24) || (step % 36 >= 27 && step % 36 < 30);
    default:
        return true;
    }
}

// The pixels of a one-pixel line from (x1, y1) up to but not including (x2, y2).
template <class F>
void LinePixels(int x1, int y1, int x2, int y2, F&& f)
{
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        f(x, y);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void ClipPainter(QPainter& p, const Target& t)
{
    if (t.region)
        p.setClipRegion(*t.region & QRegion(t.clip));
    else
        p.setClipRect(t.clip);
}

void PreparePainter(QPainter& p, Target& t, int rop)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    ClipPainter(p, t);
    p.setCompositionMode(RopMode(rop));
}

QColor RopColor(int rop, ColorRef c)
{
    if (rop == R2_BLACK)
        return Qt::black;
    if (rop == R2_WHITE)
        return Qt::white;
    return QColor::fromRgb(ToRgb(c));
}

// A stroke wider than a pixel, painted as one shape so no pixel is hit twice.
void WideStroke(Target& t, const QPainterPath& path, GdiObject* pen, int rop)
{
    if (rop == R2_NOP)
        return;
    QPainter p(t.image);
    PreparePainter(p, t, rop);
    QPen qp(RopColor(rop, pen->color), pen->penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(qp);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.end();
    t.PainterDone();
    int grow = pen->penWidth;
    t.touched |= path.boundingRect().toAlignedRect().adjusted(-grow, -grow, grow, grow) & t.clip;
}

// A segment far longer than any surface is first cut to the clip (with a margin),
// so walking it costs no more than the pixels that can be seen.
template <class F>
void ThinSegment(const Target& t, Point a, Point b, F&& f)
{
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    QRect near = t.clip.adjusted(-2, -2, 2, 2);
    if (std::max(a.x, b.x) < near.left() || std::min(a.x, b.x) > near.right() || std::max(a.y, b.y) < near.top()
        || std::min(a.y, b.y) > near.bottom())
        return;
    if (std::max(std::abs(dx), std::abs(dy)) <= 16384) {
        LinePixels(a.x, a.y, b.x, b.y, f);
        return;
    }
    double lo = 0, hi = 1;
    QRectF box = QRectF(t.clip).adjusted(-2, -2, 2, 2);
    auto cut = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        double r = q / p;
        if (p < 0)
            lo = std::max(lo, r);
        else
            hi = std::min(hi, r);
        return lo <= hi;
    };
    if (!cut(-dx, a.x - box.left()) || !cut(dx, box.right() - a.x) || !cut(-dy, a.y - box.top())
        || !cut(dy, box.bottom() - a.y))
        return;
    Point p { static_cast<int>(std::lround(a.x + lo * dx)), static_cast<int>(std::lround(a.y + lo * dy)) };
    Point q { static_cast<int>(std::lround(a.x + hi * dx)), static_cast<int>(std::lround(a.y + hi * dy)) };
    LinePixels(p.x, p.y, q.x, q.y, f);
    if (hi < 1)
        f(q.x, q.y);
}

// A segment wholly inside the clip: the pixels LinePixels visits, written through a pointer that
// steps along the row or to the next row, with no test per pixel.
template <class W>
void InsideSegment(Target& t, Point a, Point b, W&& write)
{
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    std::uint32_t* p = t.Row(a.y) + a.x;
    const std::ptrdiff_t sx = a.x < b.x ? 1 : -1;
    const std::ptrdiff_t sy = (a.y < b.y ? 1 : -1) * static_cast<std::ptrdiff_t>(t.bytesPerLine / 4);
    // A run of n pixels from p on, a step apart, p left just past it; four writes to a turn of the loop.
    auto run = [&p, &write](std::ptrdiff_t n, std::ptrdiff_t step) {
        std::uint32_t* q = p;
        for (; n >= 4; n -= 4, q += 4 * step) {
            write(q[0]);
            write(q[step]);
            write(q[2 * step]);
            write(q[3 * step]);
        }
        for (; n > 0; --n, q += step)
            write(*q);
        p = q;
    };
    if (dy == 0) {
        run(dx, sx);
        return;
    }
    if (dx == 0) {
        run(-dy, sy);
        return;
    }
    // At 45 degrees the error term makes both steps every time.
    if (dx == -dy) {
        for (int n = 0; n < dx; ++n, p += sx + sy)
            write(*p);
        return;
    }
    // The walk goes by runs along the longer axis (length l; the shorter is s, 0 < s < l). Its step k has
    // the offset floor((2ks + l) / 2l) across, so the run at offset m ends before step ceil(l(2m + 1) / 2s);
    // that bound grows by q or q + 1 from run to run, kept with its remainder e without a division.
    const bool xMajor = dx > -dy;
    const std::int64_t l = xMajor ? dx : -dy, s2 = 2 * static_cast<std::int64_t>(xMajor ? -dy : dx);
    const std::ptrdiff_t along = xMajor ? sx : sy, across = xMajor ? sy : sx;
    const std::int64_t q = 2 * l / s2, r = 2 * l % s2;
    // Runs of a pixel or two (lines between about 20 and 70 degrees) cost more to set up than to walk:
    // pixel by pixel, num is 2ks + l less the multiples of 2l taken so far.
    if (q < 3) {
        const std::int64_t l2 = 2 * l;
        std::int64_t num = l;
        for (std::int64_t k = 0; k < l; ++k) {
            write(*p);
            p += along;
            num += s2;
            if (num >= l2) {
                num -= l2;
                p += across;
            }
        }
        return;
    }
    std::int64_t end = (l + s2 - 1) / s2, e = s2 * end - l;
    for (std::int64_t k = 0;;) {
        const std::int64_t stop = std::min(end, l);
        run(static_cast<std::ptrdiff_t>(stop - k), along);
        k = stop;
        if (k >= l)
            return;
        p += across;
        end += q;
        if (r > e) {
            ++end;
            e += s2 - r;
        } else {
            e -= r;
        }
    }
}

// A segment that leaves the clip: the walk starts at its first step whose pixel lies inside the clip
// and stops after its last, in the state the whole walk would have there, so it visits the same pixels
// without stepping through the ones that cannot show. Along the longer axis the walk takes one pixel
// per step; the shorter axis's offset at step k is floor((2k * short + long) / (2 * long)), which is
// where the error term of LinePixels puts it.
template <class W>
void ClippedSegment(Target& t, Point a, Point b, W&& write)
{
    const int left = t.clip.left(), top = t.clip.top(), right = t.clip.right(), bottom = t.clip.bottom();
    auto checked = [&](int x, int y) {
        if (x >= left && x <= right && y >= top && y <= bottom)
            write(t.Row(y)[x]);
    };
    const long long dx = std::abs(static_cast<long long>(b.x) - a.x), dy = std::abs(static_cast<long long>(b.y) - a.y);
    if (std::max(dx, dy) > 16384) {
        ThinSegment(t, a, b, checked);
        return;
    }
    const long long n = std::max(dx, dy);
    if (n == 0)
        return;
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const bool xMajor = dx >= dy;
    auto minor = [&](long long k) { return xMajor ? (2 * k * dy + dx) / (2 * dx) : (2 * k * dx + dy) / (2 * dy); };
    // The steps whose coordinate on one axis, starting at from and moving by s, lies in [lo, hi].
    auto steps = [](long long from, int s, long long lo, long long hi, long long& first, long long& last) {
        first = std::max(first, s > 0 ? lo - from : from - hi);
        last = std::min(last, s > 0 ? hi - from : from - lo);
    };
    long long first = 0, last = n - 1;
    long long minorLo = LLONG_MIN / 4, minorHi = LLONG_MAX / 4;
    if (xMajor) {
        steps(a.x, sx, left, right, first, last);
        steps(a.y, sy, top, bottom, minorLo, minorHi);
    } else {
        steps(a.y, sy, top, bottom, first, last);
        steps(a.x, sx, left, right, minorLo, minorHi);
    }
    if (first > last)
        return;
    // The offset grows with the step: the first step at or past minorLo, the last at or before minorHi.
    long long lo = first, hi = last + 1;
    while (lo < hi) {
        const long long mid = (lo + hi) / 2;
        if (minor(mid) >= minorLo)
            hi = mid;
        else
            lo = mid + 1;
    }
    first = lo;
    hi = last + 1;
    while (lo < hi) {
        const long long mid = (lo + hi) / 2;
        if (minor(mid) > minorHi)
            hi = mid;
        else
            lo = mid + 1;
    }
    last = lo - 1;
    if (first > last)
        return;
    const long long u = xMajor ? first : minor(first), v = xMajor ? minor(first) : first;
    int x = static_cast<int>(a.x + sx * u), y = static_cast<int>(a.y + sy * v);
    long long err = dx * (1 + v) - dy * (1 + u);
    // Both coordinates move one way only, and the first and last steps lie inside the clip: so does
    // every step between, and the walk goes by a pointer into the rows without a test per pixel.
    std::uint32_t* p = t.Row(y) + x;
    const std::ptrdiff_t rowStep = sy * static_cast<std::ptrdiff_t>(t.bytesPerLine / 4);
    for (long long k = first; k <= last; ++k) {
        assert(x >= left && x <= right && y >= top && y <= bottom);
        write(*p);
        const long long e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
            p += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
            p += rowStep;
        }
    }
}

bool Patterned(int style)
{
    return style == PS_DASH || style == PS_DOT || style == PS_DASHDOT || style == PS_DASHDOTDOT;
}

// A solid one-pixel segment in one clip rectangle: each pixel written where it lies, as Plot would; the
// area to show grows by the segment's box within the clip.
template <class W>
void SolidSegment(Target& t, Point a, Point b, W&& write)
{
    const int left = t.clip.left(), top = t.clip.top(), right = t.clip.right(), bottom = t.clip.bottom();
    if (std::min(a.x, b.x) >= left && std::max(a.x, b.x) <= right && std::min(a.y, b.y) >= top
        && std::max(a.y, b.y) <= bottom)
        InsideSegment(t, a, b, write);
    else
        ClippedSegment(t, a, b, write);
    const int x1 = std::max(std::min(a.x, b.x), left), x2 = std::min(std::max(a.x, b.x), right);
    const int y1 = std::max(std::min(a.y, b.y), top), y2 = std::min(std::max(a.y, b.y), bottom);
    if (x1 <= x2 && y1 <= y2) {
        t.spanLeft = std::min(t.spanLeft, x1);
        t.spanRight = std::max(t.spanRight, x2);
        t.spanTop = std::min(t.spanTop, y1);
        t.spanBottom = std::max(t.spanBottom, y2);
    }
}

// Calls walk with the pixel write of a solid pen in the raster operation (none for R2_NOP).
template <class F>
void WithSolidWrite(QRgb c, int rop, F&& walk)
{
    const std::uint32_t copy = c | 0xFF000000u, bits = c & 0xFFFFFFu;
    if (rop == R2_NOP)
        return;
    if (rop == R2_COPYPEN)
        walk([copy](std::uint32_t& d) { d = copy; });
    else if (rop == R2_XORPEN)
        walk([bits](std::uint32_t& d) { d ^= bits; });
    else
        walk([rop, c](std::uint32_t& d) { d = Rop(rop, c, d); });
}

void ThinPolyline(Target& t, const Point* pts, int count, GdiObject* pen, int rop)
{
    QRgb c = ToRgb(pen->color);
    if (!t.region && !Patterned(pen->penStyle)) {
        WithSolidWrite(c, rop, [&](auto&& write) {
            for (int i = 0; i + 1 < count; ++i)
                SolidSegment(t, pts[i], pts[i + 1], write);
        });
        return;
    }
    int step = 0;
    for (int i = 0; i + 1 < count; ++i)
        ThinSegment(t, pts[i], pts[i + 1], [&](int x, int y) {
            if (PatternOn(pen->penStyle, step++))
                Plot(t, x, y, c, rop);
        });
}

void StrokePolyline(Target& t, const Point* pts, int count, GdiObject* pen, int rop)
{
    if (count < 2)
        return;
    if (pen->penWidth <= 1) {
        ThinPolyline(t, pts, count, pen, rop);
        return;
    }
    QPainterPath path(QPointF(pts[0].x, pts[0].y));
    for (int i = 1; i < count; ++i)
        path.lineTo(pts[i].x, pts[i].y);
    WideStroke(t, path, pen, rop);
}

// The inclusive pixel span about the centre cx of a row of the given half width.
bool SpanOfHalf(double cx, double half, int& x1, int& x2)
{
    x1 = static_cast<int>(std::ceil(cx - half - 0.5));
    x2 = static_cast<int>(std::floor(cx + half - 0.5));
    return x1 <= x2;
}

// The inclusive pixel span of the ellipse inscribed in [l, r) x [t, b) on row y.
bool EllipseSpan(double l, double t, double r, double b, int y, int& x1, int& x2)
{
    double a = (r - l) / 2.0, bb = (b - t) / 2.0;
    if (a <= 0 || bb <= 0)
        return false;
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    double dy = (y + 0.5 - cy) / bb;
    if (dy <= -1.0 || dy >= 1.0)
        return false;
    double half = a * std::sqrt(1.0 - dy * dy);
    return SpanOfHalf(cx, half, x1, x2);
}

// The half widths of the rows of an ellipse box of one size, negative on a row without a span. A row's
// half width depends on the box's size alone: its distance from the centre, y + 0.5 - cy, is exact for
// any whole-pixel box (a multiple of a half well below 2^52), so the same division and root give it at
// every place. The span itself is worked out from it and the centre as EllipseSpan does.
struct EllipseRows {
    std::vector<double> half;
    // A row's span from the box's left, where it moves with the box by whole pixels: the row's half width
    // is a multiple of a half (every sum then exact), or farther than 1e-6 from one, so that the centre
    // less or plus it rounds the same way at every place (the rounding below 2^29 is under 2^-23).
    std::vector<std::array<int, 2>> offsets;
    std::vector<bool> moves;
    // The span on row y of the box [l, l + w) x [t, t + h).
    bool Span(int l, int t, int r, int y, int& x1, int& x2) const
    {
        const auto row = static_cast<std::size_t>(y - t);
        const double h = half[row];
        if (h < 0)
            return false;
        if (!moves[row])
            return SpanOfHalf((static_cast<double>(l) + r) / 2.0, h, x1, x2);
        x1 = l + offsets[row][0];
        x2 = l + offsets[row][1];
        return x1 <= x2;
    }
};
constexpr int kEllipseRowsBox = 256;
// At most a few megabytes of rows.
constexpr std::size_t kEllipseRowsMax = 1024;

const EllipseRows* RowsOfEllipse(int w, int h)
{
    if (w <= 0 || h <= 0 || w > kEllipseRowsBox || h > kEllipseRowsBox)
        return nullptr;
    static std::map<std::pair<int, int>, EllipseRows> kept;
    auto found = kept.find({ w, h });
    if (found != kept.end())
        return &found->second;
    if (kept.size() >= kEllipseRowsMax)
        kept.clear();
    EllipseRows& e = kept[{ w, h }];
    e.half.assign(static_cast<std::size_t>(h), -1.0);
    e.offsets.assign(static_cast<std::size_t>(h), { 0, 0 });
    e.moves.assign(static_cast<std::size_t>(h), false);
    const double a = w / 2.0, bb = h / 2.0;
    for (int y = 0; y < h; ++y) {
        const double dy = (y + 0.5 - bb) / bb;
        if (!(dy > -1.0 && dy < 1.0))
            continue;
        const auto row = static_cast<std::size_t>(y);
        const double half = a * std::sqrt(1.0 - dy * dy);
        e.half[row] = half;
        const double off = std::abs(2 * half - std::round(2 * half));
        if (off == 0 || off > 2e-6) {
            int x1 = 0, x2 = 0;
            SpanOfHalf(w / 2.0, half, x1, x2);
            e.offsets[row] = { x1, x2 };
            e.moves[row] = true;
        }
    }
    return &e;
}

bool RoundRectSpan(int l, int t, int r, int b, int cw, int ch, int y, int& x1, int& x2)
{
    if (y < t || y >= b || r <= l)
        return false;
    cw = std::min(cw, r - l);
    ch = std::min(ch, b - t);
    int half = ch / 2;
    if (cw <= 0 || ch <= 0 || (y >= t + half && y < b - (ch - half))) {
        x1 = l;
        x2 = r - 1;
        return true;
    }
    int top = y < t + half ? t : b - ch;
    int ex1, ex2;
    if (!EllipseSpan(l, top, l + cw, top + ch, y, ex1, ex2))
        return false;
    x1 = ex1;
    x2 = l + r - 1 - ex1;
    return x1 <= x2;
}

// Rows of one colour written straight into the rows of the image, without a region: the clip taken
// once and the written bounds merged once. Each row gets what ClippedSpan would write on it.
struct RowFill {
    Target& t;
    int left, right;
    std::uint32_t color;
    int rop;
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    RowFill(Target& target, std::uint32_t c, int r)
        : t(target)
        , left(target.clip.left())
        , right(target.clip.right())
        , color(c)
        , rop(r)
    {
    }
    // y lies in the clip's rows.
    [[gnu::always_inline]] void Row(int y, int x1, int x2)
    {
        x1 = std::max(x1, left);
        x2 = std::min(x2, right);
        if (x1 > x2)
            return;
        std::uint32_t* line = t.Row(y);
        if (rop == R2_COPYPEN) {
            // The rows of small shapes are a few pixels long: a plain loop costs less than the set-up
            // of a long fill.
            const std::uint32_t c = color | 0xFF000000u;
            if (x2 - x1 < 16)
                for (std::uint32_t *p = line + x1, *end = line + x2 + 1; p != end; ++p)
                    *p = c;
            else
                std::fill(line + x1, line + x2 + 1, c);
        } else if (rop == R2_XORPEN) {
            const std::uint32_t bits = color & 0xFFFFFFu;
            for (int x = x1; x <= x2; ++x)
                line[x] ^= bits;
        } else {
            for (int x = x1; x <= x2; ++x)
                line[x] = Rop(rop, color, line[x]);
        }
        minX = std::min(minX, x1);
        maxX = std::max(maxX, x2);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    ~RowFill()
    {
        if (minX > maxX)
            return;
        t.spanLeft = std::min(t.spanLeft, minX);
        t.spanRight = std::max(t.spanRight, maxX);
        t.spanTop = std::min(t.spanTop, minY);
        t.spanBottom = std::max(t.spanBottom, maxY);
    }
};

// A closed shape given by its row spans: the ring of pen width w inside the
// outline in the pen colour, the rest in the brush colour.
template <class Outer, class Inner>
void FillSpans(Target& t, int top, int bottom, Outer&& outer, Inner&& inner, GdiObject* pen, GdiObject* brush)
{
    const int rop = t.dc->s.rop;
    // The brush alone (nearly every filled shape of a repaint): its rows go straight into the image.
    if (!pen && !t.region) {
        if (!brush || rop == R2_NOP)
            return;
        RowFill fill(t, ToRgb(brush->color), rop);
        for (int y = FirstRow(t, top); y < EndRow(t, bottom); ++y) {
            int ox1, ox2;
            if (outer(y, ox1, ox2))
                fill.Row(y, ox1, ox2);
        }
        return;
    }
    // A pen without a region: the same runs, straight into the rows.
    if (!t.region) {
        if (rop == R2_NOP)
            return;
        RowFill ring(t, ToRgb(pen->color), rop);
        std::optional<RowFill> inside;
        if (brush)
            inside.emplace(t, ToRgb(brush->color), rop);
        for (int y = FirstRow(t, top); y < EndRow(t, bottom); ++y) {
            int ox1, ox2;
            if (!outer(y, ox1, ox2))
                continue;
            int ix1, ix2;
            if (inner(y, ix1, ix2) && ix1 <= ix2 && ix1 > ox1 && ix2 < ox2) {
                ring.Row(y, ox1, ix1 - 1);
                ring.Row(y, ix2 + 1, ox2);
                if (inside)
                    inside->Row(y, ix1, ix2);
            } else {
                ring.Row(y, ox1, ox2);
            }
        }
        return;
    }
    for (int y = FirstRow(t, top); y < EndRow(t, bottom); ++y) {
        int ox1, ox2;
        if (!outer(y, ox1, ox2))
            continue;
        if (!pen) {
            if (brush)
                Span(t, ox1, ox2, y, ToRgb(brush->color), rop);
            continue;
        }
        int ix1, ix2;
        QRgb pc = ToRgb(pen->color);
        if (inner(y, ix1, ix2) && ix1 <= ix2 && ix1 > ox1 && ix2 < ox2) {
            Span(t, ox1, ix1 - 1, y, pc, rop);
            Span(t, ix2 + 1, ox2, y, pc, rop);
            if (brush)
                Span(t, ix1, ix2, y, ToRgb(brush->color), rop);
        } else {
            Span(t, ox1, ox2, y, pc, rop);
        }
    }
}

void Order(int& a, int& b)
{
    if (a > b)
        std::swap(a, b);
}

// Box coordinates are kept within a range whose sums and differences cannot overflow.
void OrderBox(int& left, int& top, int& right, int& bottom)
{
    constexpr int limit = 1 << 28;
    for (int* v : { &left, &top, &right, &bottom })
        *v = std::clamp(*v, -limit, limit);
    Order(left, right);
    Order(top, bottom);
}

GdiObject& NewObject(Kind kind, HGdiObj& handle)
{
    EnsureStock();
    handle = nextObject++;
    GdiObject& o = objects[handle];
    o.kind = kind;
    return o;
}

void Select(HGdiObj h)
{
    if (GdiObject* o = Obj(h))
        ++o->selected;
}

void Deselect(HGdiObj h)
{
    GdiObject* o = Obj(h);
    if (!o)
        return;
    if (o->selected > 0)
        --o->selected;
    if (o->selected == 0 && o->deletePending && !o->stock)
        EraseObject(h);
}

HDc NewDc(DcRecord rec)
{
    EnsureStock();
    rec.s.pen = static_cast<HGdiObj>(BLACK_PEN + 1);
    rec.s.brush = static_cast<HGdiObj>(WHITE_BRUSH + 1);
    rec.s.font = static_cast<HGdiObj>(SYSTEM_FONT + 1);
    rec.s.palette = static_cast<HGdiObj>(DEFAULT_PALETTE + 1);
    HDc h = nextDc++;
    dcs[h] = rec;
    DcRecord& d = dcs[h];
    Select(d.s.pen);
    Select(d.s.brush);
    Select(d.s.font);
    Select(d.s.bitmap);
    if (d.windowDc)
        if (NativeRecord* r = FindRecord(d.window))
            ++r->dcCount;
    return h;
}

void FreeDc(HDc h)
{
    DcRecord* d = Dc(h);
    if (!d)
        return;
    HWindow window = d->windowDc ? d->window : 0;
    DcState s = d->s;
    std::vector<DcState> saved = d->saved;
    dcCache.Forget(h);
    dcs.erase(h);
    Deselect(s.pen);
    Deselect(s.brush);
    Deselect(s.font);
    Deselect(s.bitmap);
    for (auto& st : saved) {
        Deselect(st.pen);
        Deselect(st.brush);
        Deselect(st.font);
        Deselect(st.bitmap);
    }
    if (NativeRecord* r = FindRecord(window)) {
        if (r->dcCount > 0)
            --r->dcCount;
        if (r->dcCount == 0 && r->resizePending)
            SyncBufferSize(*r);
    }
}

QFont DcFont(DcRecord* dc)
{
    GdiObject* f = Obj(dc->s.font);
    return f && f->kind == Kind::Font ? f->font : MakeFont(13, true, false);
}

} // namespace

ColorRef BrushColor(HGdiObj brush, bool* hollow)
{
    GdiObject* b = Obj(brush);
    if (hollow)
        *hollow = !b || b->kind != Kind::Brush || b->hollow;
    return b ? b->color : 0;
}

// Contexts.

HDc GetDC(HWindow h)
{
    DcRecord rec;
    if (h == 0) {
        rec.screen = true;
        return NewDc(rec);
    }
    if (!FindRecord(h))
        return 0;
    rec.window = h;
    rec.windowDc = true;
    return NewDc(rec);
}

int ReleaseDC(HWindow h, HDc dc)
{
    DcRecord* d = Dc(dc);
    if (!d || d->paintDc || d->memory)
        return 0;
    FreeDc(dc);
    return 1;
}

HDc BeginPaint(HWindow h, PaintInfo& info)
{
    info = PaintInfo {};
    NativeRecord* r = FindRecord(h);
    if (!r)
        return 0;
    QRegion region = r->invalid;
    if (r->client)
        region &= QRegion(r->client->rect());
    QRect bounds = region.boundingRect();
    bool erase = r->erasePending;
    r->invalid = QRegion();
    r->erasePending = false;
    r->paintedInDispatch = true;
    DcRecord rec;
    rec.window = h;
    rec.windowDc = true;
    rec.paintDc = true;
    rec.s.clip = bounds;
    if (region.rectCount() > 1)
        rec.s.region = region;
    HDc dc = NewDc(rec);
    info.Dc = dc;
    info.Paint = Rect { bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height() };
    info.Erase = false;
    if (erase)
        info.Erase = SendMessage(h, WM_ERASEBKGND, dc, 0) == 0;
    return dc;
}

void EndPaint(HWindow h, const PaintInfo& info)
{
    DcRecord* d = Dc(info.Dc);
    if (!d || !d->paintDc)
        return;
    std::optional<QRect> clip = d->s.clip;
    FreeDc(info.Dc);
    if (NativeRecord* r = FindRecord(h); r && r->client)
        r->client->update(clip ? *clip : r->client->rect());
}

HDc CreateCompatibleDC(HDc dc)
{
    DcRecord rec;
    rec.memory = true;
    HDc h = NewDc(rec);
    // A new memory context holds a 1 x 1 bitmap until one is selected.
    HGdiObj bmp;
    GdiObject& o = NewObject(Kind::Bitmap, bmp);
    o.bitmap = QImage(1, 1, QImage::Format_RGB32);
    o.bitmap.fill(Qt::black);
    o.deletePending = true;
    SelectObject(h, bmp);
    return h;
}

bool DeleteDC(HDc dc)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return false;
    FreeDc(dc);
    return true;
}

HGdiObj CreateCompatibleBitmap(HDc dc, int w, int h)
{
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return 0;
    HGdiObj handle;
    GdiObject& o = NewObject(Kind::Bitmap, handle);
    o.bitmap = QImage(w, h, QImage::Format_RGB32);
    o.bitmap.fill(Qt::black);
    return handle;
}

HGdiObj NativeCreateBitmap(const QImage& image)
{
    if (image.isNull())
        return 0;
    HGdiObj handle;
    GdiObject& o = NewObject(Kind::Bitmap, handle);
    o.bitmap = image.convertToFormat(QImage::Format_RGB32);
    return handle;
}

QImage* NativeBitmapImage(HGdiObj bitmap)
{
    GdiObject* o = Obj(bitmap);
    return o && o->kind == Kind::Bitmap ? &o->bitmap : nullptr;
}

bool BitBlt(HDc dst, int x, int y, int w, int h, HDc src, int sx, int sy, std::uint32_t rop)
{
    Target t = Open(dst);
    if (!t)
        return false;
    Target s = Open(src);
    bool needsSource = rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
    if (needsSource && !s.image)
        return false;
    // A copy first, so a blit within one surface reads the pixels as they were.
    QImage source = needsSource ? s.image->copy(sx, sy, w, h) : QImage();
    for (int j = 0; j < h; ++j) {
        int ty = y + j;
        if (ty < t.clip.top() || ty > t.clip.bottom())
            continue;
        auto* line = reinterpret_cast<std::uint32_t*>(t.image->scanLine(ty));
        for (int i = 0; i < w; ++i) {
            int tx = x + i;
            if (tx < t.clip.left() || tx > t.clip.right() || (t.region && !t.region->contains(QPoint(tx, ty))))
                continue;
            std::uint32_t sp = needsSource ? source.pixel(i, j) : 0;
            std::uint32_t d = line[tx];
            std::uint32_t r = d;
            switch (rop) {
            case SRCCOPY:
                r = sp;
                break;
            case SRCPAINT:
                r = sp | d;
                break;
            case SRCAND:
                r = sp & d;
                break;
            case SRCINVERT:
                r = sp ^ d;
                break;
            case DSTINVERT:
                r = ~d;
                break;
            case BLACKNESS:
                r = 0;
                break;
            case WHITENESS:
                r = 0xFFFFFF;
                break;
            default:
                r = sp;
                break;
            }
            line[tx] = r | 0xFF000000u;
        }
    }
    t.touched = QRect(x, y, w, h) & t.clip;
    Close(t);
    return true;
}

int SaveDC(HDc dc)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return 0;
    d->saved.push_back(d->s);
    Select(d->s.pen);
    Select(d->s.brush);
    Select(d->s.font);
    Select(d->s.bitmap);
    return static_cast<int>(d->saved.size());
}

bool RestoreDC(HDc dc, int saved)
{
    DcRecord* d = Dc(dc);
    if (!d || d->saved.empty())
        return false;
    int level = saved < 0 ? static_cast<int>(d->saved.size()) + saved + 1 : saved;
    if (level < 1 || level > static_cast<int>(d->saved.size()))
        return false;
    while (static_cast<int>(d->saved.size()) >= level) {
        DcState old = d->s;
        d->s = d->saved.back();
        d->saved.pop_back();
        Deselect(old.pen);
        Deselect(old.brush);
        Deselect(old.font);
        Deselect(old.bitmap);
    }
    return true;
}

// Objects.

HGdiObj CreatePen(int style, int width, ColorRef color)
{
    HGdiObj h;
    GdiObject& o = NewObject(Kind::Pen, h);
    o.penStyle = (style >= PS_SOLID && style <= PS_INSIDEFRAME) ? style : PS_SOLID;
    if (o.penStyle == PS_INSIDEFRAME)
        o.penStyle = PS_SOLID;
    o.penWidth = std::clamp(width, 1, 4096);
    // The classic system draws wide styled pens solid.
    if (o.penWidth > 1 && o.penStyle != PS_NULL)
        o.penStyle = PS_SOLID;
    o.color = color & 0xFFFFFF;
    return h;
}

HGdiObj CreateSolidBrush(ColorRef color)
{
    HGdiObj h;
    GdiObject& o = NewObject(Kind::Brush, h);
    o.color = color & 0xFFFFFF;
    return h;
}

HGdiObj CreateFont(int height, int weight, bool italic, const std::string& face)
{
    HGdiObj h;
    GdiObject& o = NewObject(Kind::Font, h);
    QFont f
        = face.empty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(QString::fromStdString(face));
    f.setPixelSize(std::max(1, std::abs(height == 0 ? 13 : height)));
    f.setWeight(weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::NoAntialias);
    o.font = f;
    return h;
}

HGdiObj GetStockObject(int index)
{
    EnsureStock();
    auto h = static_cast<HGdiObj>(index + 1);
    return objects.count(h) ? h : 0;
}

HGdiObj SelectObject(HDc dc, HGdiObj obj)
{
    DcRecord* d = Dc(dc);
    GdiObject* o = Obj(obj);
    if (!d || !o || (o->deletePending && o->selected == 0 && o->kind != Kind::Bitmap))
        return 0;
    HGdiObj* slot = nullptr;
    switch (o->kind) {
    case Kind::Pen:
        slot = &d->s.pen;
        break;
    case Kind::Brush:
        slot = &d->s.brush;
        break;
    case Kind::Font:
        slot = &d->s.font;
        break;
    case Kind::Bitmap:
        if (!d->memory)
            return 0;
        slot = &d->s.bitmap;
        break;
    case Kind::Palette:
        slot = &d->s.palette;
        break;
    }
    HGdiObj old = *slot;
    *slot = obj;
    Select(obj);
    Deselect(old);
    return old;
}

bool DeleteObject(HGdiObj obj)
{
    GdiObject* o = Obj(obj);
    if (!o || o->stock)
        return false;
    // One still selected goes when the last context lets it go.
    if (o->selected > 0) {
        o->deletePending = true;
        return true;
    }
    EraseObject(obj);
    return true;
}

HGdiObj GetCurrentObject(HDc dc, int kind)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return 0;
    switch (kind) {
    case OBJ_PEN:
        return d->s.pen;
    case OBJ_BRUSH:
        return d->s.brush;
    case OBJ_FONT:
        return d->s.font;
    case OBJ_BITMAP:
        return d->s.bitmap;
    case OBJ_PAL:
        return d->s.palette;
    default:
        return 0;
    }
}

// Context state.

int SetROP2(HDc dc, int rop)
{
    DcRecord* d = Dc(dc);
    if (!d || rop < R2_BLACK || rop > R2_WHITE)
        return 0;
    int old = d->s.rop;
    d->s.rop = rop;
    return old;
}

int GetROP2(HDc dc)
{
    DcRecord* d = Dc(dc);
    return d ? d->s.rop : 0;
}

ColorRef SetBkColor(HDc dc, ColorRef c)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return CLR_INVALID;
    ColorRef old = d->s.bk;
    d->s.bk = c & 0xFFFFFF;
    return old;
}

ColorRef GetBkColor(HDc dc)
{
    DcRecord* d = Dc(dc);
    return d ? d->s.bk : CLR_INVALID;
}

int SetBkMode(HDc dc, int mode)
{
    DcRecord* d = Dc(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    int old = d->s.bkMode;
    d->s.bkMode = mode;
    return old;
}

int GetBkMode(HDc dc)
{
    DcRecord* d = Dc(dc);
    return d ? d->s.bkMode : 0;
}

ColorRef SetTextColor(HDc dc, ColorRef c)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return CLR_INVALID;
    ColorRef old = d->s.text;
    d->s.text = c & 0xFFFFFF;
    return old;
}

ColorRef GetTextColor(HDc dc)
{
    DcRecord* d = Dc(dc);
    return d ? d->s.text : CLR_INVALID;
}

int IntersectClipRect(HDc dc, int left, int top, int right, int bottom)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return 0;
    Order(left, right);
    Order(top, bottom);
    QRect r(left, top, right - left, bottom - top);
    d->s.clip = d->s.clip ? (*d->s.clip & r) : r;
    if (d->s.region)
        *d->s.region &= QRegion(r);
    return d->s.clip->isEmpty() ? 1 : 2;
}

bool GetClipBox(HDc dc, Rect& out)
{
    Target t = Open(dc);
    if (!t.image) {
        out = Rect {};
        return false;
    }
    out = Rect { t.clip.left(), t.clip.top(), t.clip.left() + t.clip.width(), t.clip.top() + t.clip.height() };
    return true;
}

// Lines.

Point MoveTo(HDc dc, int x, int y)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return Point {};
    Point old = d->s.pos;
    d->s.pos = Point { x, y };
    return old;
}

Point GetCurrentPosition(HDc dc)
{
    DcRecord* d = Dc(dc);
    return d ? d->s.pos : Point {};
}

bool LineTo(HDc dc, int x, int y)
{
    Target t = Open(dc);
    if (!t.dc)
        return false;
    Point pts[2] = { t.dc->s.pos, Point { x, y } };
    t.dc->s.pos = pts[1];
    if (!t)
        return true;
    if (GdiObject* pen = CurrentPen(t.dc))
        StrokePolyline(t, pts, 2, pen, t.dc->s.rop);
    Close(t);
    return true;
}

bool Polyline(HDc dc, const Point* points, int count)
{
    Target t = Open(dc);
    if (!t.dc || !points || count < 2)
        return false;
    if (!t)
        return true;
    if (GdiObject* pen = CurrentPen(t.dc))
        StrokePolyline(t, points, count, pen, t.dc->s.rop);
    Close(t);
    return true;
}

namespace {

// The lines of LineBand in an opened surface with its pen (count > 0).
void BandInto(Target& t, GdiObject* pen, int x1, int y1, int x2, int y2, int first, int count, bool acrossX)
{
    const int ox = acrossX ? 1 : 0, oy = acrossX ? 0 : 1, last = first + count - 1;
    const int rop = t.dc->s.rop;
    const int left = std::min(x1, x2) + ox * first, right = std::max(x1, x2) + ox * last;
    const int top = std::min(y1, y2) + oy * first, bottom = std::max(y1, y2) + oy * last;
    // Together only where every pixel's result is the same in any order and however often it is hit.
    const bool together = pen->penWidth <= 1 && !t.region && !Patterned(pen->penStyle)
        && (rop == R2_COPYPEN || rop == R2_MERGEPEN) && left >= t.clip.left() && right <= t.clip.right()
        && top >= t.clip.top() && bottom <= t.clip.bottom();
    if (!together) {
        for (int k = first; k <= last; ++k) {
            const Point pts[2] = { Point { x1 + ox * k, y1 + oy * k }, Point { x2 + ox * k, y2 + oy * k } };
            StrokePolyline(t, pts, 2, pen, rop);
        }
        return;
    }
    const QRgb c = ToRgb(pen->color);
    const Point a { x1 + ox * first, y1 + oy * first }, b { x2 + ox * first, y2 + oy * first };
    t.Row(a.y);
    const std::ptrdiff_t across = acrossX ? 1 : static_cast<std::ptrdiff_t>(t.bytesPerLine / 4);
    // The bands of two and three lines that wide tracks are drawn with get their writes spelt out.
    auto walk = [&](auto op) {
        if (count == 2) {
            InsideSegment(t, a, b, [=](std::uint32_t& d) {
                op(d);
                op((&d)[across]);
            });
        } else if (count == 3) {
            InsideSegment(t, a, b, [=](std::uint32_t& d) {
                op(d);
                op((&d)[across]);
                op((&d)[2 * across]);
            });
        } else {
            InsideSegment(t, a, b, [=](std::uint32_t& d) {
                for (int k = 0; k < count; ++k)
                    op((&d)[k * across]);
            });
        }
    };
    const std::uint32_t bits = c | 0xFF000000u;
    if (rop == R2_COPYPEN)
        walk([bits](std::uint32_t& d) { d = bits; });
    else
        walk([bits](std::uint32_t& d) { d |= bits; });
    t.spanLeft = std::min(t.spanLeft, left);
    t.spanRight = std::max(t.spanRight, right);
    t.spanTop = std::min(t.spanTop, top);
    t.spanBottom = std::max(t.spanBottom, bottom);
}

Point RunEnd(const LineRun& r)
{
    if (r.count <= 0)
        return r.b;
    const int last = r.first + r.count - 1;
    return r.acrossX ? Point { r.b.x + last, r.b.y } : Point { r.b.x, r.b.y + last };
}

void RoundRectInto(
    Target& t, int left, int top, int right, int bottom, int cornerW, int cornerH, GdiObject* pen, GdiObject* brush);

} // namespace

bool LineBand(HDc dc, int x1, int y1, int x2, int y2, int first, int count, bool acrossX)
{
    Target t = Open(dc);
    if (!t.dc)
        return false;
    if (count <= 0)
        return true;
    const int ox = acrossX ? 1 : 0, oy = acrossX ? 0 : 1, last = first + count - 1;
    t.dc->s.pos = Point { x2 + ox * last, y2 + oy * last };
    if (!t)
        return true;
    if (GdiObject* pen = CurrentPen(t.dc))
        BandInto(t, pen, x1, y1, x2, y2, first, count, acrossX);
    Close(t);
    return true;
}

namespace {
void ArcInto(Target& t, GdiObject* pen, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
void BoxInto(Target& t, int left, int top, int right, int bottom, GdiObject* pen, GdiObject* brush);
} // namespace

bool LineBatch(HDc dc, const LineRun* runs, int count)
{
    Target t = Open(dc);
    if (!t.dc || (count > 0 && !runs))
        return false;
    if (count <= 0)
        return true;
    for (int k = count - 1; k >= 0; --k)
        if (!runs[k].roundBox && !runs[k].arc && !runs[k].box) {
            t.dc->s.pos = RunEnd(runs[k]);
            break;
        }
    if (!t)
        return true;
    GdiObject* pen = CurrentPen(t.dc);
    if (!pen) {
        Close(t);
        return true;
    }
    const int rop = t.dc->s.rop;
    // An entry of a colour of its own is drawn with a pen like the current one in that colour; round boxes
    // with a solid brush of the entry's colour.
    static GdiObject tinted, fill = [] {
        GdiObject o;
        o.kind = Kind::Brush;
        return o;
    }();
    const bool solid = pen->penWidth <= 1 && !t.region && !Patterned(pen->penStyle);
    for (int k = 0; k < count; ++k) {
        const LineRun& r = runs[k];
        GdiObject* p = pen;
        if (r.hasColor && r.color != pen->color) {
            tinted.penStyle = pen->penStyle;
            tinted.penWidth = pen->penWidth;
            tinted.color = r.color;
            p = &tinted;
        }
        if (r.roundBox) {
            fill.color = p->color;
            RoundRectInto(t, r.a.x, r.a.y, r.b.x, r.b.y, r.corner, r.corner, nullptr, &fill);
        } else if (r.box && r.frame) {
            BoxInto(t, r.a.x, r.a.y, r.b.x, r.b.y, p, nullptr);
        } else if (r.box) {
            fill.color = p->color;
            BoxInto(t, r.a.x, r.a.y, r.b.x, r.b.y, nullptr, &fill);
        } else if (r.arc) {
            ArcInto(t, p, r.a.x, r.a.y, r.b.x, r.b.y, r.from.x, r.from.y, r.to.x, r.to.y);
        } else if (r.count > 0) {
            // Bands still draw under R2_NOP, as LineBand would.
            BandInto(t, p, r.a.x, r.a.y, r.b.x, r.b.y, r.first, r.count, r.acrossX);
        } else if (solid) {
            WithSolidWrite(ToRgb(p->color), rop, [&](auto&& write) { SolidSegment(t, r.a, r.b, write); });
        } else {
            const Point pts[2] = { r.a, r.b };
            StrokePolyline(t, pts, 2, p, rop);
        }
    }
    Close(t);
    return true;
}

namespace {
// The pixels the toolkit fills for a small polygon, kept by the corners' places from their box's top left.
// Its aliased fill works on whole-pixel corners in fixed point, so moving every corner by whole pixels
// moves the pixels with them; a polygon is drawn from its kept pixels only where it lies wholly inside a
// plain clip, so no clipping could cut it differently.
constexpr int kPolygonMaskBox = 64;
constexpr int kPolygonMaskCorners = 16;
constexpr std::size_t kPolygonMasksMax = 4096;
struct PolygonMask {
    std::vector<std::array<int, 3>> runs; // row, first and last column, from the box's top left
    bool inBox = true; // every run lies in the box (else the polygon is always drawn afresh)
};

bool& PolygonMasksKept()
{
    static bool kept = true;
    return kept;
}

void FillPolygonWithPainter(Target& t, const QPolygon& poly, ColorRef color, int rop)
{
    QPainter p(t.image);
    PreparePainter(p, t, rop);
    p.setPen(Qt::NoPen);
    p.setBrush(RopColor(rop, color));
    p.drawPolygon(poly, Qt::OddEvenFill);
    p.end();
    t.PainterDone();
    t.touched |= poly.boundingRect() & t.clip;
}

QPolygon PolygonOf(const Point* points, int count)
{
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << QPoint(points[i].x, points[i].y);
    return poly;
}

// The corner count and the corners' places from the box's top left (count <= kPolygonMaskCorners).
using PolygonMaskKey = std::array<int, 2 * kPolygonMaskCorners + 1>;
struct PolygonMaskKeyHash {
    std::size_t operator()(const PolygonMaskKey& key) const
    {
        std::size_t h = 14695981039346656037u;
        for (int v : key)
            h = (h ^ static_cast<std::uint32_t>(v)) * 1099511628211u;
        return h;
    }
};

const PolygonMask& MaskOfPolygon(const Point* points, int count, const QRect& box)
{
    static std::unordered_map<PolygonMaskKey, PolygonMask, PolygonMaskKeyHash> kept;
    PolygonMaskKey key {};
    key[0] = count;
    for (int i = 0; i < count; ++i) {
        key[static_cast<std::size_t>(2 * i + 1)] = points[i].x - box.left();
        key[static_cast<std::size_t>(2 * i + 2)] = points[i].y - box.top();
    }
    auto found = kept.find(key);
    if (found != kept.end())
        return found->second;
    if (kept.size() >= kPolygonMasksMax)
        kept.clear();
    const QPolygon poly = PolygonOf(points, count);
    // Drawn once by the toolkit, two pixels in from the edges of a scratch image.
    constexpr int margin = 2;
    QImage scratch(box.width() + 2 * margin, box.height() + 2 * margin, QImage::Format_RGB32);
    scratch.fill(0xFF000000u);
    {
        QPainter p(&scratch);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(Qt::white));
        p.drawPolygon(poly.translated(margin - box.left(), margin - box.top()), Qt::OddEvenFill);
    }
    PolygonMask& m = kept[key];
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width();) {
            if (row[x] == 0xFF000000u) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < scratch.width() && row[x] != 0xFF000000u)
                ++x;
            m.runs.push_back({ y - margin, first - margin, x - 1 - margin });
            m.inBox
                = m.inBox && y >= margin && y - margin < box.height() && first >= margin && x - margin <= box.width();
        }
    }
    return m;
}
} // namespace

void NativeKeepPolygonMasks(bool on)
{
    PolygonMasksKept() = on;
}

namespace {
// Polygon's drawing in an opened surface (count >= 2).
void PolygonInto(Target& t, const Point* points, int count, GdiObject* pen, GdiObject* brush)
{
    int rop = t.dc->s.rop;
    if (brush && rop != R2_NOP) {
        // The corners' bounding box, as the toolkit's polygon gives it.
        int left = points[0].x, right = left, top = points[0].y, bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x);
            right = std::max(right, points[i].x);
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        const QRect box(QPoint(left, top), QPoint(right, bottom));
        const PolygonMask* mask = PolygonMasksKept() && rop == R2_COPYPEN && !t.region && count <= kPolygonMaskCorners
                && box.width() <= kPolygonMaskBox && box.height() <= kPolygonMaskBox && t.clip.contains(box)
                && t.image->format() == QImage::Format_RGB32
            ? &MaskOfPolygon(points, count, box)
            : nullptr;
        if (mask && mask->inBox) {
            RowFill fill(t, ToRgb(brush->color), rop);
            for (const auto& run : mask->runs)
                fill.Row(box.top() + run[0], box.left() + run[1], box.left() + run[2]);
        } else {
            FillPolygonWithPainter(t, PolygonOf(points, count), brush->color, rop);
        }
    }
    if (pen) {
        std::vector<Point> closed(points, points + count);
        closed.push_back(points[0]);
        StrokePolyline(t, closed.data(), static_cast<int>(closed.size()), pen, rop);
    }
}
} // namespace

bool Polygon(HDc dc, const Point* points, int count)
{
    Target t = Open(dc);
    if (!t.dc || !points || count < 2)
        return false;
    if (!t)
        return true;
    PolygonInto(t, points, count, CurrentPen(t.dc), CurrentBrush(t.dc));
    Close(t);
    return true;
}

// Boxes.

namespace {
void BoxInto(Target& t, int left, int top, int right, int bottom, GdiObject* pen, GdiObject* brush)
{
    OrderBox(left, top, right, bottom);
    // The brush alone: every row the same run, clipped once, each row's pixels from the row above.
    if (!pen && !t.region) {
        const int rop = t.dc->s.rop;
        const int x1 = std::max(left, t.clip.left()), x2 = std::min(right - 1, t.clip.right());
        const int y1 = FirstRow(t, top), y2 = EndRow(t, bottom);
        if (!brush || rop == R2_NOP || x1 > x2 || y1 >= y2)
            return;
        const std::uint32_t color = ToRgb(brush->color);
        // The first row's pointer takes the image's row length too.
        std::uint32_t* line = t.Row(y1) + x1;
        const qsizetype stride = t.bytesPerLine / static_cast<qsizetype>(sizeof(std::uint32_t));
        const int n = x2 - x1 + 1;
        for (int y = y1; y < y2; ++y, line += stride) {
            if (rop == R2_COPYPEN) {
                for (int k = 0; k < n; ++k)
                    line[k] = color | 0xFF000000u;
            } else if (rop == R2_XORPEN) {
                for (int k = 0; k < n; ++k)
                    line[k] ^= color & 0xFFFFFFu;
            } else {
                for (int k = 0; k < n; ++k)
                    line[k] = Rop(rop, color, line[k]);
            }
        }
        t.spanLeft = std::min(t.spanLeft, x1);
        t.spanRight = std::max(t.spanRight, x2);
        t.spanTop = std::min(t.spanTop, y1);
        t.spanBottom = std::max(t.spanBottom, y2 - 1);
        return;
    }
    int w = pen ? std::max(1, pen->penWidth) : 0;
    auto outer = [&](int y, int& x1, int& x2) {
        x1 = left;
        x2 = right - 1;
        return x1 <= x2;
    };
    auto inner = [&](int y, int& x1, int& x2) {
        if (y < top + w || y >= bottom - w)
            return false;
        x1 = left + w;
        x2 = right - 1 - w;
        return true;
    };
    FillSpans(t, top, bottom, outer, inner, pen, brush);
}
} // namespace

namespace {
void EllipseInto(Target& t, int left, int top, int right, int bottom, GdiObject* pen, GdiObject* brush)
{
    OrderBox(left, top, right, bottom);
    int w = pen ? std::max(1, pen->penWidth) : 0;
    auto inner
        = [&](int y, int& x1, int& x2) { return EllipseSpan(left + w, top + w, right - w, bottom - w, y, x1, x2); };
    if (const EllipseRows* kept = pen ? nullptr : RowsOfEllipse(right - left, bottom - top)) {
        auto outer = [&](int y, int& x1, int& x2) { return kept->Span(left, top, right, y, x1, x2); };
        FillSpans(t, top, bottom, outer, inner, pen, brush);
    } else {
        auto outer = [&](int y, int& x1, int& x2) { return EllipseSpan(left, top, right, bottom, y, x1, x2); };
        FillSpans(t, top, bottom, outer, inner, pen, brush);
    }
}

void RoundRectInto(
    Target& t, int left, int top, int right, int bottom, int cornerW, int cornerH, GdiObject* pen, GdiObject* brush)
{
    OrderBox(left, top, right, bottom);
    cornerW = std::min(std::abs(static_cast<long long>(cornerW)), 1LL << 28);
    cornerH = std::min(std::abs(static_cast<long long>(cornerH)), 1LL << 28);
    int w = pen ? std::max(1, pen->penWidth) : 0;
    auto inner = [&](int y, int& x1, int& x2) {
        return RoundRectSpan(left + w, top + w, right - w, bottom - w, std::max(0, cornerW - 2 * w),
            std::max(0, cornerH - 2 * w), y, x1, x2);
    };
    // The brush alone: RoundRectSpan with the corner rows' half widths kept by corner size.
    const int cw = std::min(cornerW, right - left), ch = std::min(cornerH, bottom - top);
    if (const EllipseRows* corner = !pen && cw > 0 && ch > 0 ? RowsOfEllipse(cw, ch) : nullptr) {
        const int half = ch / 2;
        auto outer = [&](int y, int& x1, int& x2) {
            if (y >= top + half && y < bottom - (ch - half)) {
                x1 = left;
                x2 = right - 1;
                return true;
            }
            int ex1, ex2;
            if (!corner->Span(left, y < top + half ? top : bottom - ch, left + cw, y, ex1, ex2))
                return false;
            x1 = ex1;
            x2 = left + right - 1 - ex1;
            return x1 <= x2;
        };
        FillSpans(t, top, bottom, outer, inner, pen, brush);
    } else {
        auto outer = [&](int y, int& x1, int& x2) {
            return RoundRectSpan(left, top, right, bottom, cornerW, cornerH, y, x1, x2);
        };
        FillSpans(t, top, bottom, outer, inner, pen, brush);
    }
}
} // namespace

bool Rectangle(HDc dc, int left, int top, int right, int bottom)
{
    const Rect box { left, top, right, bottom };
    return Rectangles(dc, &box, 1);
}

bool Rectangles(HDc dc, const Rect* boxes, int count)
{
    Target t = Open(dc);
    if (!t.dc || (!boxes && count > 0))
        return false;
    if (!t)
        return true;
    GdiObject* pen = CurrentPen(t.dc);
    GdiObject* brush = CurrentBrush(t.dc);
    for (int i = 0; i < count; ++i)
        BoxInto(t, boxes[i].left, boxes[i].top, boxes[i].right, boxes[i].bottom, pen, brush);
    Close(t);
    return true;
}

bool Ellipse(HDc dc, int left, int top, int right, int bottom)
{
    Target t = Open(dc);
    if (!t.dc)
        return false;
    if (!t)
        return true;
    EllipseInto(t, left, top, right, bottom, CurrentPen(t.dc), CurrentBrush(t.dc));
    Close(t);
    return true;
}

bool RoundRect(HDc dc, int left, int top, int right, int bottom, int cornerW, int cornerH)
{
    Target t = Open(dc);
    if (!t.dc)
        return false;
    if (!t)
        return true;
    RoundRectInto(t, left, top, right, bottom, cornerW, cornerH, CurrentPen(t.dc), CurrentBrush(t.dc));
    Close(t);
    return true;
}

bool ShapeBatch(HDc dc, const ShapeRun* runs, int count, const Point* points)
{
    Target t = Open(dc);
    if (!t.dc || (!runs && count > 0))
        return false;
    // A polygon without its points draws nothing, as Polygon would, and makes the answer false.
    bool whole = true;
    for (int i = 0; i < count; ++i)
        if (runs[i].kind == ShapeKind::Polygon && (!points || runs[i].count < 2))
            whole = false;
    if (!t)
        return whole;
    GdiObject* penSelected = CurrentPen(t.dc);
    GdiObject* brushSelected = CurrentBrush(t.dc);
    // The pen and brush of an entry of its own colour: the selected ones, in that colour.
    static GdiObject tintPen, tintBrush;
    if (penSelected) {
        tintPen.kind = Kind::Pen;
        tintPen.penStyle = penSelected->penStyle;
        tintPen.penWidth = penSelected->penWidth;
    }
    tintBrush.kind = Kind::Brush;
    for (int i = 0; i < count; ++i) {
        const ShapeRun& r = runs[i];
        GdiObject* pen = r.paint == ShapePaint::BrushOnly ? nullptr : penSelected;
        GdiObject* brush = r.paint == ShapePaint::PenOnly ? nullptr : brushSelected;
        if (r.hasColor) {
            if (pen) {
                tintPen.color = r.color;
                pen = &tintPen;
            }
            if (brush) {
                tintBrush.color = r.color;
                brush = &tintBrush;
            }
        }
        switch (r.kind) {
        case ShapeKind::Box:
            BoxInto(t, r.left, r.top, r.right, r.bottom, pen, brush);
            break;
        case ShapeKind::Ellipse:
            EllipseInto(t, r.left, r.top, r.right, r.bottom, pen, brush);
            break;
        case ShapeKind::RoundBox:
            RoundRectInto(t, r.left, r.top, r.right, r.bottom, r.cornerW, r.cornerH, pen, brush);
            break;
        case ShapeKind::Polygon:
            if (points && r.count >= 2)
                PolygonInto(t, points + r.first, r.count, pen, brush);
            break;
        }
    }
    Close(t);
    return whole;
}

namespace {
// The pixels of small one-pixel arcs, kept by box size and the radials' place in the box.
constexpr long long kArcPatternBox = 32;
constexpr std::size_t kArcPatternsMax = 4096;
// Places round a coordinate on a half apart (a positive one up, a negative one down, a far one
// may lose the tiny part), so a key keeps a pattern for each of a few kinds of place.
constexpr std::size_t kArcPlaceKinds = 4;
using ArcPatternKey = std::array<long long, 6>;
// A sampled coordinate so near a half that the box's place may round it the other way: the
// pattern holds at a place only where the coordinate, computed there, rounds as it does here.
struct ArcHalfCheck {
    double fromCentre;
    int rounded; // from the box's left or top
    bool y;
};
struct ArcPattern {
    std::vector<ArcHalfCheck> checks;
    std::vector<Point> pixels; // from the box's top left, by row
    QRect bounds; // of the pixels, from the box's top left
};

bool& ArcPatternsKept()
{
    static bool kept = true;
    return kept;
}

// std::lround's result (halves away from zero) without its call: v less its whole part is exact.
long RoundHalfAway(double v)
{
    const double whole = std::trunc(v);
    return static_cast<long>(std::abs(v - whole) >= 0.5 ? whole + std::copysign(1.0, v) : whole);
}

// Adding a place of up to 2^31 moves a coordinate by less than 2^-21, far less than this margin.
bool NearHalf(double v)
{
    return std::abs(v - std::floor(v) - 0.5) < 1e-6;
}

// A pattern wholly inside a plain clip, in the two common modes, is written with no test per pixel.
void PlotPattern(Target& t, const ArcPattern& pattern, int left, int top, QRgb color, int rop)
{
    const QRect at = pattern.bounds.translated(left, top);
    if (t.region || !t.clip.contains(at) || (rop != R2_COPYPEN && rop != R2_XORPEN)) {
        for (const Point& q : pattern.pixels)
            Plot(t, left + q.x, top + q.y, color, rop);
        return;
    }
    const std::uint32_t bits = rop == R2_COPYPEN ? color | 0xFF000000u : color & 0xFFFFFFu;
    for (const Point& q : pattern.pixels) {
        std::uint32_t& p = t.Row(top + q.y)[left + q.x];
        p = rop == R2_COPYPEN ? bits : p ^ bits;
    }
    t.spanLeft = std::min(t.spanLeft, at.left());
    t.spanRight = std::max(t.spanRight, at.right());
    t.spanTop = std::min(t.spanTop, at.top());
    t.spanBottom = std::max(t.spanBottom, at.bottom());
}
} // namespace

void NativeKeepArcPatterns(bool on)
{
    ArcPatternsKept() = on;
}

namespace {
// Arc's pixels, with the given pen, on a surface opened by the caller.
void ArcInto(Target& t, GdiObject* pen, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    OrderBox(left, top, right, bottom);
    // The pixel-centre ellipse of the box, as Ellipse's outline runs.
    double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    double a = (right - left - 1) / 2.0, b = (bottom - top - 1) / 2.0;
    if (a < 0 || b < 0) {
        return;
    }
    x3 = std::clamp(x3, -(1 << 28), 1 << 28);
    y3 = std::clamp(y3, -(1 << 28), 1 << 28);
    x4 = std::clamp(x4, -(1 << 28), 1 << 28);
    y4 = std::clamp(y4, -(1 << 28), 1 << 28);
    // A small ring's pixels depend only on its box size and where the radials lie in the box, so the
    // thousands of equal rings in a repaint share one pattern, placed at each box.
    std::vector<ArcPattern>* kinds = nullptr;
    if (pen->penWidth <= 1 && ArcPatternsKept() && static_cast<long long>(right) - left <= kArcPatternBox
        && static_cast<long long>(bottom) - top <= kArcPatternBox) {
        static std::map<ArcPatternKey, std::vector<ArcPattern>> patterns;
        ArcPatternKey key { right - left, bottom - top, static_cast<long long>(x3) - left,
            static_cast<long long>(y3) - top, static_cast<long long>(x4) - left, static_cast<long long>(y4) - top };
        auto found = patterns.find(key);
        if (found == patterns.end()) {
            if (patterns.size() >= kArcPatternsMax)
                patterns.clear();
            found = patterns.emplace(key, std::vector<ArcPattern>()).first;
        }
        kinds = &found->second;
        auto holds = [&](const ArcPattern& pattern) {
            for (const ArcHalfCheck& h : pattern.checks)
                if (std::lround((h.y ? cy : cx) + h.fromCentre) - (h.y ? top : left) != h.rounded)
                    return false;
            return true;
        };
        auto pattern = std::find_if(kinds->begin(), kinds->end(), holds);
        if (pattern != kinds->end()) {
            PlotPattern(t, *pattern, left, top, ToRgb(pen->color), t.dc->s.rop);
            return;
        }
    }
    const double pi = 3.14159265358979323846;
    double start = std::atan2(-(y3 - cy), x3 - cx);
    double end = std::atan2(-(y4 - cy), x4 - cx);
    double sweep = end - start;
    while (sweep <= 0)
        sweep += 2 * pi;
    if (x3 - cx == 0 && y3 - cy == 0)
        sweep = 2 * pi;
    // The point at phi from the centre; adding the centre rounds exactly as cx + r * c, cy - r * s.
    auto from = [&](double phi) {
        double c = std::cos(phi), s = std::sin(phi);
        double denom = std::sqrt(b * b * c * c + a * a * s * s);
        double r = denom > 0 ? a * b / denom : 0;
        return QPointF(r * c, -r * s);
    };
    auto at = [&](double phi) { return QPointF(cx, cy) + from(phi); };
    // About a point per pixel of the curve, bounded for boxes far larger than any surface.
    int n = static_cast<int>(std::min(100000.0, std::max(8.0, std::ceil(sweep * std::max(a, b)))));
    if (pen->penWidth > 1) {
        QPainterPath path(at(start));
        for (int i = 1; i <= n; ++i)
            path.lineTo(at(start + sweep * i / n));
        WideStroke(t, path, pen, t.dc->s.rop);
        return;
    }
    // Each pixel once, however the short segments meet. The lists keep their room from call to call:
    // a repaint draws thousands of small rings.
    static std::vector<Point> pts;
    // pattern, when given, keeps the sampled coordinates that lie near a half.
    auto gather = [&](double ox, double oy, ArcPattern* pattern) {
        pts.clear();
        for (int i = 0; i <= n; ++i) {
            QPointF d = from(start + sweep * i / n);
            QPointF p = QPointF(ox, oy) + d;
            Point q { static_cast<int>(RoundHalfAway(p.x())), static_cast<int>(RoundHalfAway(p.y())) };
            if (pattern && NearHalf(p.x()))
                pattern->checks.push_back(ArcHalfCheck { d.x(), q.x, false });
            if (pattern && NearHalf(p.y()))
                pattern->checks.push_back(ArcHalfCheck { d.y(), q.y, true });
            if (pts.empty() || !(pts.back() == q))
                pts.push_back(q);
        }
    };
    // The pixels gathered, then each plotted once: every pixel's result depends on it alone, so the
    // order does not matter, and a sorted list is far cheaper than a hash set per pixel.
    static std::vector<std::pair<int, int>> seen;
    QRgb c = ToRgb(pen->color);
    auto visit = [&](int x, int y) { seen.emplace_back(y, x); };
    auto sortSeen = [&] {
        if (pts.size() == 1 || sweep < 2 * pi)
            visit(pts.back().x, pts.back().y);
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    };
    if (kinds) {
        // Made here, with the very sums the drawing below would do, and kept from the box's corner.
        ArcPattern made;
        gather(cx, cy, &made);
        for (ArcHalfCheck& h : made.checks)
            h.rounded -= h.y ? top : left;
        seen.clear();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            LinePixels(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, visit);
        sortSeen();
        made.pixels.reserve(seen.size());
        for (const auto& [y, x] : seen) {
            made.pixels.push_back(Point { x - left, y - top });
            made.bounds |= QRect(x - left, y - top, 1, 1);
        }
        if (kinds->size() >= kArcPlaceKinds)
            kinds->pop_back();
        kinds->push_back(std::move(made));
        PlotPattern(t, kinds->back(), left, top, c, t.dc->s.rop);
        return;
    }
    gather(cx, cy, nullptr);
    // Copy and merge give a pixel the same value however often it is drawn: their pixels go straight
    // to the surface, unsorted.
    if (const int rop = t.dc->s.rop; rop == R2_COPYPEN || rop == R2_MERGEPEN) {
        auto plot = [&](int x, int y) { Plot(t, x, y, c, rop); };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i)
            ThinSegment(t, pts[i], pts[i + 1], plot);
        if (pts.size() == 1 || sweep < 2 * pi)
            plot(pts.back().x, pts.back().y);
        return;
    }
    seen.clear();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        ThinSegment(t, pts[i], pts[i + 1], visit);
    sortSeen();
    for (const auto& [y, x] : seen)
        Plot(t, x, y, c, t.dc->s.rop);
}

} // namespace

bool Arc(HDc dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    Target t = Open(dc);
    if (!t.dc)
        return false;
    if (!t)
        return true;
    if (GdiObject* pen = CurrentPen(t.dc))
        ArcInto(t, pen, left, top, right, bottom, x3, y3, x4, y4);
    Close(t);
    return true;
}

// Pixels and rectangles.

ColorRef SetPixel(HDc dc, int x, int y, ColorRef c)
{
    Target t = Open(dc);
    if (!t || !t.clip.contains(x, y))
        return CLR_INVALID;
    Plot(t, x, y, ToRgb(c), R2_COPYPEN);
    Close(t);
    return c & 0xFFFFFF;
}

ColorRef GetPixel(HDc dc, int x, int y)
{
    Target t = Open(dc);
    if (!t.image || !t.image->rect().contains(x, y))
        return CLR_INVALID;
    return FromRgb(t.image->pixel(x, y));
}

int FillRect(HDc dc, const Rect& r, HGdiObj brush)
{
    Target t = Open(dc);
    bool hollow = true;
    ColorRef c = BrushColor(brush, &hollow);
    if (!t || hollow)
        return 0;
    for (int y = FirstRow(t, r.top); y < EndRow(t, r.bottom); ++y)
        Span(t, r.left, r.right - 1, y, ToRgb(c), R2_COPYPEN);
    Close(t);
    return 1;
}

int FrameRect(HDc dc, const Rect& r, HGdiObj brush)
{
    Target t = Open(dc);
    bool hollow = true;
    ColorRef c = BrushColor(brush, &hollow);
    if (!t || hollow || r.IsEmpty())
        return 0;
    QRgb q = ToRgb(c);
    Span(t, r.left, r.right - 1, r.top, q, R2_COPYPEN);
    if (r.bottom - 1 > r.top)
        Span(t, r.left, r.right - 1, r.bottom - 1, q, R2_COPYPEN);
    for (int y = FirstRow(t, r.top + 1); y < EndRow(t, r.bottom - 1); ++y) {
        Plot(t, r.left, y, q, R2_COPYPEN);
        if (r.right - 1 > r.left)
            Plot(t, r.right - 1, y, q, R2_COPYPEN);
    }
    Close(t);
    return 1;
}

bool InvertRect(HDc dc, const Rect& r)
{
    Target t = Open(dc);
    if (!t)
        return false;
    for (int y = FirstRow(t, r.top); y < EndRow(t, r.bottom); ++y)
        Span(t, r.left, r.right - 1, y, 0, R2_NOT);
    Close(t);
    return true;
}

bool DrawFocusRect(HDc dc, const Rect& rect)
{
    Target t = Open(dc);
    if (!t)
        return false;
    Rect r = rect;
    Order(r.left, r.right);
    Order(r.top, r.bottom);
    if (r.IsEmpty())
        return true;
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            Plot(t, x, y, 0xFFFFFFFFu, R2_XORPEN);
    };
    for (int x = FirstColumn(t, r.left); x < EndColumn(t, r.right); ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    for (int y = FirstRow(t, r.top + 1); y < EndRow(t, r.bottom - 1); ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    Close(t);
    return true;
}

// Text.

bool TextOut(HDc dc, int x, int y, const std::string& text)
{
    Target t = Open(dc);
    if (!t)
        return t.dc != nullptr;
    QFont font = DcFont(t.dc);
    QFontMetrics fm(font);
    QString s = QString::fromStdString(text);
    QRect box(x, y, fm.horizontalAdvance(s), fm.height());
    QPainter p(t.image);
    ClipPainter(p, t);
    p.setFont(font);
    if (t.dc->s.bkMode == OPAQUE)
        p.fillRect(box, QColor::fromRgb(ToRgb(t.dc->s.bk)));
    p.setPen(QColor::fromRgb(ToRgb(t.dc->s.text)));
    p.drawText(QPoint(x, y + fm.ascent()), s);
    t.touched |= box & t.clip;
    Close(t);
    return true;
}

int DrawText(HDc dc, const std::string& text, Rect& r, unsigned format)
{
    DcRecord* d = Dc(dc);
    if (!d)
        return 0;
    QFont font = DcFont(d);
    QFontMetrics fm(font);
    QString s = QString::fromStdString(text);
    int flags = 0;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (format & DT_SINGLELINE)
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    QRect box(r.left, r.top, r.Width(), r.Height());
    QRect needed = fm.boundingRect(box, flags, s);
    if (format & DT_CALCRECT) {
        r.right = r.left + needed.width();
        r.bottom = r.top + needed.height();
        return needed.height();
    }
    Target t = Open(dc);
    if (!t)
        return needed.height();
    QPainter p(t.image);
    QRect clip = (format & DT_NOCLIP) ? t.clip : (t.clip & box);
    if (t.region)
        p.setClipRegion(*t.region & QRegion(clip));
    else
        p.setClipRect(clip);
    p.setFont(font);
    if (t.dc->s.bkMode == OPAQUE)
        p.fillRect(needed, QColor::fromRgb(ToRgb(t.dc->s.bk)));
    p.setPen(QColor::fromRgb(ToRgb(t.dc->s.text)));
    // Text drawn unclipped may run past the box, as the centred labels do.
    p.drawText(box, flags | ((format & DT_NOCLIP) ? Qt::TextDontClip : 0), s);
    t.touched |= (needed | box) & clip;
    Close(t);
    return needed.height();
}

Size GetTextExtent(HDc dc, const std::string& text)
{
    DcRecord* d = Dc(dc);
    QFont font = d ? DcFont(d) : MakeFont(13, true, false);
    QFontMetrics fm(font);
    return Size { fm.horizontalAdvance(QString::fromStdString(text)), fm.height() };
}

int GetTextHeight(HDc dc)
{
    DcRecord* d = Dc(dc);
    QFontMetrics fm(d ? DcFont(d) : MakeFont(13, true, false));
    return fm.height();
}

// Device facts and palettes.

int GetDeviceCaps(HDc dc, int index)
{
    Target t = Open(dc);
    QSize size = t.image ? t.image->size() : ScreenImage().size();
    switch (index) {
    case HORZRES:
        return size.width();
    case VERTRES:
        return size.height();
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
        return 0;
    default:
        return 0;
    }
}

ColorRef GetNearestColor(HDc dc, ColorRef c)
{
    return c & 0xFFFFFF;
}

HGdiObj CreatePalette(const PaletteEntry* entries, int count)
{
    HGdiObj h;
    NewObject(Kind::Palette, h);
    return h;
}

HGdiObj SelectPalette(HDc dc, HGdiObj palette, bool background)
{
    GdiObject* o = Obj(palette);
    if (!o || o->kind != Kind::Palette)
        return 0;
    return SelectObject(dc, palette);
}

int RealizePalette(HDc dc)
{
    return 0;
}

// Looking at results.

ColorRef GetWindowPixel(HWindow h, int x, int y)
{
    QImage* image = NativeBackBuffer(h);
    if (!image || !image->rect().contains(x, y))
        return CLR_INVALID;
    return FromRgb(image->pixel(x, y));
}

bool SaveWindowImage(HWindow h, const std::string& pngPath)
{
    QImage* image = NativeBackBuffer(h);
    if (!image)
        return false;
    QSaveFile file(QString::fromStdString(pngPath));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image->save(&file, "PNG"))
        return false;
    return file.commit();
}
