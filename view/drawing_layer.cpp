// The drawing layer: the context of the moment, cached pens and brushes, shapes in client pixels.
#include "view/drawing_layer.h"

#include "graphics/pad_outlines.h"
#include "model/angles.h"
#include "model/board.h"
#include "model/session_settings.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "services/rounding.h"
#include "view/view_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <utility>
#include <vector>

TClientRect BoardClientRect;

namespace {

struct TDrawingLayerState {
    HDc Context = 0;
    HWindow ContextWindow = 0;
    bool ContextTakenHere = false;
    bool ContextInstalled = false;
    HGdiObj NullPen = 0, NullBrush = 0;
    HGdiObj Pen = 0, Brush = 0;
    std::int32_t PenWidth = 0;
    TColorRef Color = 0;
    TColorRef BackgroundColor = 0;
    TWriteMode WriteMode = wr_Copy;
    // The raster operation applied to the context; -1: not yet applied.
    std::int64_t AppliedRop = -1;
    int SelectionKind = 0;
    std::int64_t PensMade = 0, BrushesMade = 0;
    TColorRef TextColor = 0;
    bool TextTransparent = true;
};

TDrawingLayerState L;

// The kept lines of a line batch and what they are drawn with: what the pen and the raster operation
// were made from when the first was kept. Lines of other colours carry their own.
constexpr int BatchLines = 256;
constexpr TColorRef ManyColours = 0xFFFFFFFF;
struct TLineBatch {
    int Depth = 0;
    int Count = 0;
    // The colour of the pen, and the one colour of every kept line (ManyColours once they differ).
    TColorRef PenColor = 0, Color = 0;
    std::int32_t Width = 0;
    TWriteMode Mode = wr_Copy;
    bool Transparent = false, Dithered = false;
    std::array<LineRun, BatchLines> Runs {};
};
TLineBatch Batch;

// The kept shapes of a batch (boxes, ellipses, rounded boxes, polygons) with what their pen, brush and
// raster operation were made from, and their one colour (MixedShapeColours once they differ).
constexpr int BatchShapes = 256;
constexpr int BatchShapePoints = 1024;
constexpr int BatchPolygonCorners = 16;
struct TShapeBatch {
    int Count = 0;
    int PointCount = 0;
    TColorRef Color = 0;
    std::int32_t Width = 0;
    TWriteMode Mode = wr_Copy;
    bool Transparent = false, Dithered = false;
    // Selected in the context for them: the pen (made with Width) and the brush, and their colours.
    bool PenIn = false, BrushIn = false;
    TColorRef PenColor = 0, BrushColor = 0;
    std::array<ShapeRun, BatchShapes> Runs {};
    std::array<Point, BatchShapePoints> Points {};
};
TShapeBatch Shapes;
constexpr TColorRef MixedShapeColours = 0xFFFFFFFF;

// The kept shapes' selection: the pen and the brush of the batch's colour.
constexpr int dk_PenAndBrush = 4;

// Shapes whose box lies this far outside the client rectangle cannot show; larger coordinates would
// only cost the rasteriser time (and overflow its fixed-point range).
constexpr std::int32_t ShapeLimit = 1 << 20;

TColorRef EffectiveColor()
{
    return L.WriteMode == wr_Erase ? L.BackgroundColor : L.Color;
}

int RasterOperation()
{
    switch (L.WriteMode) {
    case wr_Xor:
        return R2_XORPEN;
    case wr_Merge:
        return SessionSettings && SessionSettings->TransparentLayers ? R2_MERGEPEN : R2_COPYPEN;
    default:
        return R2_COPYPEN;
    }
}

bool Batching()
{
    return Batch.Depth > 0 && L.ContextInstalled;
}

// Keeps a line or band for the batch, drawing the kept ones first when this one needs another pen or
// raster operation.
void KeepRun(const LineRun& Run)
{
    const TColorRef Color = EffectiveColor();
    const bool Transparent = SessionSettings && SessionSettings->TransparentLayers;
    const bool Dithered = SessionSettings && SessionSettings->DitheredColors;
    // Lines of another colour join the batch with their colour: a change of colour alone needs no pen.
    if (Batch.Count > 0
        && (L.PenWidth != Batch.Width || L.WriteMode != Batch.Mode || Transparent != Batch.Transparent
            || Dithered != Batch.Dithered))
        FlushLineBatch();
    if (Batch.Count == 0) {
        AcquireDrawingContext(dk_Pen);
        Batch.PenColor = Batch.Color = Color;
        Batch.Width = L.PenWidth;
        Batch.Mode = L.WriteMode;
        Batch.Transparent = Transparent;
        Batch.Dithered = Dithered;
    }
    LineRun& Kept = Batch.Runs[static_cast<std::size_t>(Batch.Count)];
    Kept = Run;
    Kept.color = Color;
    Kept.hasColor = Color != Batch.PenColor;
    if (Color != Batch.Color)
        Batch.Color = ManyColours;
    if (++Batch.Count == BatchLines)
        FlushLineBatch();
}

// A round box or box filled with the brush, or a box's outline in the kept lines' pen width, joins kept
// lines of its mode (the wide straight tracks among the thin ones of a track pass, the pixels of marks
// among crosses, the boxes of texts), so neither waits for the other's pen or brush, whatever its colour;
// false when no such lines are kept.
bool KeepFillWithLines(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, bool Round,
    std::int32_t D = 0, bool Frame = false)
{
    const bool Transparent = SessionSettings && SessionSettings->TransparentLayers;
    const bool Dithered = SessionSettings && SessionSettings->DitheredColors;
    if (!Batching() || Batch.Count == 0 || L.WriteMode != Batch.Mode || Transparent != Batch.Transparent
        || Dithered != Batch.Dithered || (Frame && L.PenWidth != Batch.Width))
        return false;
    LineRun Run { Point { X1, Y1 }, Point { X2, Y2 } };
    Run.roundBox = Round;
    Run.box = !Round;
    Run.frame = Frame;
    Run.corner = D;
    Run.color = EffectiveColor();
    Run.hasColor = Run.color != Batch.PenColor;
    if (Run.color != Batch.Color)
        Batch.Color = ManyColours;
    Batch.Runs[static_cast<std::size_t>(Batch.Count)] = Run;
    if (++Batch.Count == BatchLines)
        FlushLineBatch();
    return true;
}

void FlushShapeBatch()
{
    if (Shapes.Count == 0)
        return;
    const int Count = std::exchange(Shapes.Count, 0);
    Shapes.PointCount = 0;
    ShapeBatch(L.Context, Shapes.Runs.data(), Count, Shapes.Points.data());
    ReleaseDrawingContext();
}

bool PenKept();
bool BrushKept();
void MakePen();
void MakeBrush();

// Keeps a shape drawn with the pen (dk_Pen) or the brush (dk_Brush) for the batch; a polygon's corners
// are copied. Shapes of other colours than the pen or brush selected carry their own, so only a change of
// raster operation or pen width, or a pen or brush the context cannot take without deleting one, draws
// the kept ones first. Beside kept lines, whose own are drawn after them, every kept shape and line has
// one colour: each pixel they cover then gets the one raster operation with that colour once per shape or
// line over it, so drawing the shapes first leaves what the order of the calls leaves.
void KeepShape(int Kind, ShapeRun Run, const Point* Corners = nullptr)
{
    // A box's outline, drawn with the kept lines' pen, joins them too.
    if (Run.kind == ShapeKind::Box
        && KeepFillWithLines(Run.left, Run.top, Run.right, Run.bottom, false, 0, Kind == dk_Pen))
        return;
    Run.paint = Kind == dk_Pen ? ShapePaint::PenOnly : ShapePaint::BrushOnly;
    const TColorRef Color = EffectiveColor();
    const bool Transparent = SessionSettings && SessionSettings->TransparentLayers;
    const bool Dithered = SessionSettings && SessionSettings->DitheredColors;
    const int N = Run.kind == ShapeKind::Polygon && Corners ? Run.count : 0;
    auto SameMode
        = [&](TWriteMode Mode, bool T, bool D) { return Mode == L.WriteMode && T == Transparent && D == Dithered; };
    if (Shapes.Count > 0
        && (!SameMode(Shapes.Mode, Shapes.Transparent, Shapes.Dithered) || Shapes.PointCount + N > BatchShapePoints
            || (Kind == dk_Pen && Shapes.PenIn && Shapes.Width != L.PenWidth)
            || (Kind == dk_Pen && !Shapes.PenIn && !PenKept())
            || (Kind == dk_Brush && !Shapes.BrushIn && !BrushKept())))
        FlushLineBatch();
    if (Batch.Count > 0
        && (!SameMode(Batch.Mode, Batch.Transparent, Batch.Dithered) || Batch.Color != Color
            || (Shapes.Count > 0 && Shapes.Color != Color) || (Kind == dk_Pen && Batch.Width != L.PenWidth)
            || (Kind == dk_Brush && !BrushKept())))
        FlushLineBatch();
    if (Shapes.Count == 0) {
        if (Batch.Count > 0) {
            // The kept lines' pen is selected.
            Shapes.PenIn = true;
            Shapes.BrushIn = false;
            Shapes.Width = Batch.Width;
            Shapes.PenColor = Batch.Color;
        } else {
            AcquireDrawingContext(Kind);
            Shapes.PenIn = Kind == dk_Pen;
            Shapes.BrushIn = Kind == dk_Brush;
            Shapes.Width = L.PenWidth;
            Shapes.PenColor = Shapes.BrushColor = Color;
        }
        Shapes.Color = Color;
        Shapes.Mode = L.WriteMode;
        Shapes.Transparent = Transparent;
        Shapes.Dithered = Dithered;
    } else if (Shapes.Color != Color) {
        Shapes.Color = MixedShapeColours;
    }
    if (Kind == dk_Brush && !Shapes.BrushIn) {
        MakeBrush();
        SelectObject(L.Context, L.Brush);
        Shapes.BrushIn = true;
        Shapes.BrushColor = Color;
        L.SelectionKind = dk_PenAndBrush;
    } else if (Kind == dk_Pen && !Shapes.PenIn) {
        MakePen();
        SelectObject(L.Context, L.Pen);
        Shapes.PenIn = true;
        Shapes.Width = L.PenWidth;
        Shapes.PenColor = Color;
        L.SelectionKind = dk_PenAndBrush;
    }
    Run.color = Color;
    Run.hasColor = Color != (Kind == dk_Pen ? Shapes.PenColor : Shapes.BrushColor);
    if (N > 0) {
        std::copy(Corners, Corners + N, Shapes.Points.begin() + Shapes.PointCount);
        Run.first = Shapes.PointCount;
        Shapes.PointCount += N;
    }
    Shapes.Runs[static_cast<std::size_t>(Shapes.Count)] = Run;
    if (++Shapes.Count == BatchShapes)
        FlushShapeBatch();
}

// One shape with the pen or the brush: kept while a batch is open, else drawn at once.
void DrawShape(int Kind, const ShapeRun& Run, const Point* Corners = nullptr)
{
    if (Batching()) {
        KeepShape(Kind, Run, Corners);
        return;
    }
    AcquireDrawingContext(Kind);
    ShapeBatch(L.Context, &Run, 1, Corners);
    ReleaseDrawingContext();
}

ShapeRun BoxRun(ShapeKind Kind, std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    ShapeRun R;
    R.kind = Kind;
    R.left = X1;
    R.top = Y1;
    R.right = X2;
    R.bottom = Y2;
    return R;
}

// A few pens and brushes are kept by what they were made with, so a repaint that turns between a
// handful of colours (layer, selection, error, holes) makes each of them once.
constexpr std::size_t KeptObjects = 16;

template <class Key>
HGdiObj FindKept(const std::array<std::pair<Key, HGdiObj>, KeptObjects>& Cache, const Key& K)
{
    for (const auto& [Held, Object] : Cache)
        if (Object && Held == K)
            return Object;
    return 0;
}

template <class Key>
HGdiObj Kept(std::array<std::pair<Key, HGdiObj>, KeptObjects>& Cache, std::size_t& Next, const Key& K,
    HGdiObj (*Make)(const Key&), std::int64_t& Made)
{
    if (HGdiObj Object = FindKept(Cache, K))
        return Object;
    auto& Slot = Cache[Next];
    Next = (Next + 1) % KeptObjects;
    if (Slot.second) {
        if (L.Context && (Slot.second == L.Pen || Slot.second == L.Brush)) {
            SelectObject(L.Context, L.NullPen);
            SelectObject(L.Context, L.NullBrush);
            L.SelectionKind = 0;
        }
        DeleteObject(Slot.second);
    }
    Slot = { K, Make(K) };
    ++Made;
    return Slot.second;
}

struct TPenKey {
    TColorRef Color;
    std::int32_t Width;
    int Style;
    bool operator==(const TPenKey&) const = default;
};

std::array<std::pair<TPenKey, HGdiObj>, KeptObjects> Pens {};
std::array<std::pair<TColorRef, HGdiObj>, KeptObjects> Brushes {};
std::size_t NextPen = 0, NextBrush = 0;

TPenKey CurrentPenKey();

void MakePen()
{
    const TPenKey K = CurrentPenKey();
    HGdiObj Pen = Kept<TPenKey>(
        Pens, NextPen, K, [](const TPenKey& P) { return CreatePen(P.Style, P.Width, P.Color); }, L.PensMade);
    if (Pen != L.Pen) {
        L.Pen = Pen;
        if (L.SelectionKind == dk_Pen || L.SelectionKind == dk_PenAndBrush)
            L.SelectionKind = 0;
    }
}

void MakeBrush()
{
    HGdiObj Brush = Kept<TColorRef>(
        Brushes, NextBrush, EffectiveColor(), [](const TColorRef& C) { return CreateSolidBrush(C); }, L.BrushesMade);
    if (Brush != L.Brush) {
        L.Brush = Brush;
        if (L.SelectionKind == dk_Brush || L.SelectionKind == dk_PenAndBrush)
            L.SelectionKind = 0;
    }
}

// Whether MakePen or MakeBrush would find its object kept.
TPenKey CurrentPenKey()
{
    return { EffectiveColor(), std::max(L.PenWidth, 1),
        SessionSettings && SessionSettings->DitheredColors ? PS_INSIDEFRAME : PS_SOLID };
}

bool PenKept()
{
    return FindKept(Pens, CurrentPenKey()) != 0;
}

bool BrushKept()
{
    return FindKept(Brushes, EffectiveColor()) != 0;
}

bool BoxMayShow(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t Margin)
{
    const std::int32_t Left = BoardClientRect.Left - Margin, Right = BoardClientRect.Right + Margin;
    const std::int32_t Top = BoardClientRect.Top - Margin, Bottom = BoardClientRect.Bottom + Margin;
    return std::max(X1, X2) >= Left && std::min(X1, X2) <= Right && std::max(Y1, Y2) >= Top
        && std::min(Y1, Y2) <= Bottom;
}

bool BoxInside(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t Margin)
{
    return std::min(X1, X2) >= BoardClientRect.Left - Margin && std::max(X1, X2) <= BoardClientRect.Right + Margin
        && std::min(Y1, Y2) >= BoardClientRect.Top - Margin && std::max(Y1, Y2) <= BoardClientRect.Bottom + Margin;
}

int Limit(std::int32_t V)
{
    return std::clamp(V, -ShapeLimit, ShapeLimit);
}

// Sutherland-Hodgman against the client rectangle grown by a margin: polygons keep their shape on the
// screen while their far corners lie anywhere.
std::vector<Point> ClipPolygon(const std::vector<std::array<double, 2>>& In)
{
    const double M = 4;
    const double Left = BoardClientRect.Left - M, Right = BoardClientRect.Right + M;
    const double Top = BoardClientRect.Top - M, Bottom = BoardClientRect.Bottom + M;
    std::vector<std::array<double, 2>> Poly = In, Next;
    auto ClipEdge = [&](auto Inside, auto Cross) {
        Next.clear();
        for (std::size_t I = 0; I < Poly.size(); ++I) {
            const auto& A = Poly[I];
            const auto& B = Poly[(I + 1) % Poly.size()];
            const bool InA = Inside(A), InB = Inside(B);
            if (InA)
                Next.push_back(A);
            if (InA != InB)
                Next.push_back(Cross(A, B));
        }
        Poly.swap(Next);
    };
    auto AtX = [](const std::array<double, 2>& A, const std::array<double, 2>& B, double X) {
        return std::array<double, 2> { X, A[1] + (B[1] - A[1]) * (X - A[0]) / (B[0] - A[0]) };
    };
    auto AtY = [](const std::array<double, 2>& A, const std::array<double, 2>& B, double Y) {
        return std::array<double, 2> { A[0] + (B[0] - A[0]) * (Y - A[1]) / (B[1] - A[1]), Y };
    };
    ClipEdge(
        [&](const auto& P) { return P[0] >= Left; }, [&](const auto& A, const auto& B) { return AtX(A, B, Left); });
    ClipEdge(
        [&](const auto& P) { return P[0] <= Right; }, [&](const auto& A, const auto& B) { return AtX(A, B, Right); });
    ClipEdge([&](const auto& P) { return P[1] >= Top; }, [&](const auto& A, const auto& B) { return AtY(A, B, Top); });
    ClipEdge(
        [&](const auto& P) { return P[1] <= Bottom; }, [&](const auto& A, const auto& B) { return AtY(A, B, Bottom); });
    std::vector<Point> Out;
    Out.reserve(Poly.size());
    for (const auto& P : Poly)
        Out.push_back(Point { Round(P[0]), Round(P[1]) });
    return Out;
}

bool PolygonInsideLimits(const std::array<double, 2>* P, std::size_t N)
{
    for (std::size_t I = 0; I < N; ++I)
        if (std::fabs(P[I][0]) > 30000 || std::fabs(P[I][1]) > 30000)
            return false;
    return true;
}

// N corners (1 to 8).
void FillPolygon(const std::array<double, 2>* Corners, std::size_t N)
{
    // A polygon of a few pixels covers its box to within a pixel; the box is far cheaper to fill.
    double Left = Corners[0][0], Right = Left, Top = Corners[0][1], Bottom = Top;
    for (const auto& V : std::span(Corners, N)) {
        Left = std::min(Left, V[0]);
        Right = std::max(Right, V[0]);
        Top = std::min(Top, V[1]);
        Bottom = std::max(Bottom, V[1]);
    }
    if (Right - Left <= 2 && Bottom - Top <= 2) {
        DrawShape(dk_Brush, BoxRun(ShapeKind::Box, Round(Left), Round(Top), Round(Right) + 1, Round(Bottom) + 1));
        return;
    }
    // The corners as they are when they lie within the rasteriser's range (without a list made for them),
    // else clipped to the window.
    std::array<Point, 8> Inside {};
    std::vector<Point> Clipped;
    const Point* Points = Inside.data();
    int Count = static_cast<int>(N);
    if (PolygonInsideLimits(Corners, N)) {
        for (std::size_t I = 0; I < N; ++I)
            Inside[I] = Point { static_cast<int>(Corners[I][0]), static_cast<int>(Corners[I][1]) };
    } else {
        Clipped = ClipPolygon(std::vector<std::array<double, 2>>(Corners, Corners + N));
        Points = Clipped.data();
        Count = static_cast<int>(Clipped.size());
    }
    if (Count < 3)
        return;
    if (Count > BatchPolygonCorners || !Batching()) {
        AcquireDrawingContext(dk_Brush);
        Polygon(L.Context, Points, Count);
        ReleaseDrawingContext();
        return;
    }
    ShapeRun Run;
    Run.kind = ShapeKind::Polygon;
    Run.count = Count;
    KeepShape(dk_Brush, Run, Points);
}

void OctagonCorners(std::int32_t CX, std::int32_t CY, std::int32_t HX, std::int32_t HY, double Angle,
    std::array<std::array<double, 2>, 8>& Out)
{
    const std::array<TOutlinePoint, 8> C = PadOctagonCorners(HX, HY);
    for (std::size_t I = 0; I < 8; ++I) {
        std::int32_t X = static_cast<std::int32_t>(C[I].X), Y = static_cast<std::int32_t>(C[I].Y);
        RotateScreenPoint(X, Y, -Angle);
        Out[I] = { static_cast<double>(CX) + X, static_cast<double>(CY) + Y };
    }
}

} // namespace

std::int32_t GetClientLeft()
{
    return BoardClientRect.Left;
}

std::int32_t GetClientTop()
{
    return BoardClientRect.Top;
}

std::int32_t GetClientRight()
{
    return BoardClientRect.Right;
}

std::int32_t GetClientBottom()
{
    return BoardClientRect.Bottom;
}

void RefreshBoardClientRect()
{
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    Rect R;
    if (Window && IsWindow(Window) && GetClientRect(Window, R))
        BoardClientRect = { R.left, R.top, R.right, R.bottom };
}

void InitDrawingLayer()
{
    FreeDrawingObjects();
    L = TDrawingLayerState {};
    Batch.Depth = Batch.Count = 0;
    Shapes.Count = Shapes.PointCount = 0;
    L.NullPen = GetStockObject(NULL_PEN);
    L.NullBrush = GetStockObject(NULL_BRUSH);
}

void FreeDrawingObjects()
{
    FlushLineBatch();
    if (L.Context) {
        SelectObject(L.Context, L.NullPen);
        SelectObject(L.Context, L.NullBrush);
    }
    for (auto& Slot : Pens)
        if (Slot.second)
            DeleteObject(std::exchange(Slot.second, 0));
    for (auto& Slot : Brushes)
        if (Slot.second)
            DeleteObject(std::exchange(Slot.second, 0));
    L.Pen = L.Brush = 0;
    L.SelectionKind = 0;
}

void InstallDrawingContext(HDc Context)
{
    FlushLineBatch();
    if (L.Context && L.ContextTakenHere)
        ReleaseDrawingContext();
    ResetDrawingCache();
    L.Context = Context;
    L.ContextInstalled = Context != 0;
    L.ContextTakenHere = false;
    L.ContextWindow = 0;
    ResetDrawingCache();
}

void RemoveDrawingContext()
{
    FlushLineBatch();
    if (!L.ContextInstalled)
        return;
    ResetDrawingCache();
    L.Context = 0;
    L.ContextInstalled = false;
}

HDc GetDrawingContext()
{
    return L.Context;
}

bool HasDrawingContext()
{
    return L.Context != 0;
}

void AcquireDrawingContext(int Kind)
{
    FlushLineBatch();
    if (!L.Context) {
        L.ContextWindow = static_cast<HWindow>(GetBoardWindow());
        L.Context = GetDC(L.ContextWindow);
        L.ContextTakenHere = true;
        ResetDrawingCache();
    } else if (L.ContextInstalled) {
        L.ContextTakenHere = false;
    }
    if (!L.Context)
        return;
    const int Rop = RasterOperation();
    if (Rop != L.AppliedRop) {
        SetROP2(L.Context, Rop);
        L.AppliedRop = Rop;
    }
    if (Kind == dk_Pen) {
        MakePen();
        if (L.SelectionKind != dk_Pen) {
            SelectObject(L.Context, L.Pen);
            SelectObject(L.Context, L.NullBrush);
        }
    } else if (Kind == dk_Brush) {
        MakeBrush();
        if (L.SelectionKind != dk_Brush) {
            SelectObject(L.Context, L.NullPen);
            SelectObject(L.Context, L.Brush);
        }
    }
    L.SelectionKind = Kind;
}

void ReleaseDrawingContext()
{
    if (!L.ContextTakenHere || !L.Context)
        return;
    ResetDrawingCache();
    ReleaseDC(L.ContextWindow, L.Context);
    L.Context = 0;
    L.ContextTakenHere = false;
}

void ResetDrawingCache()
{
    FlushLineBatch();
    L.AppliedRop = -1;
    L.SelectionKind = 0;
    if (L.Context) {
        SelectObject(L.Context, L.NullBrush);
        SelectObject(L.Context, L.NullPen);
    }
}

void SetWriteMode(TWriteMode Mode)
{
    L.WriteMode = Mode;
}

TWriteMode GetWriteMode()
{
    return L.WriteMode;
}

void SetPenColor(TColorRef Color)
{
    L.Color = Color;
}

TColorRef GetPenColor()
{
    return L.Color;
}

void SetPenWidth(std::int32_t Width)
{
    L.PenWidth = std::max(Width, 1);
}

std::int32_t GetPenWidth()
{
    return L.PenWidth;
}

void SetBackgroundColor(TColorRef Color)
{
    L.BackgroundColor = Color;
    if (L.Context)
        SetBkColor(L.Context, Color);
}

TColorRef GetBackgroundColor()
{
    return L.BackgroundColor;
}

std::int64_t GetPenCreationCount()
{
    return L.PensMade;
}

std::int64_t GetBrushCreationCount()
{
    return L.BrushesMade;
}

void PrepareShapeBox(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    X2 += 1;
    Y2 += 1;
    if (X2 - X1 < 4)
        X2 += 1;
    if (Y2 - Y1 < 4)
        Y2 += 1;
}

void DrawLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    if (!BoxMayShow(X1, Y1, X2, Y2, L.PenWidth))
        return;
    // Only the part near the window reaches the window system: the rest would cost it time for nothing.
    const std::int32_t Margin = ScreenClipMargin + L.PenWidth;
    if (!BoxInside(X1, Y1, X2, Y2, Margin) && !ClipScreenLine(X1, Y1, X2, Y2, Margin))
        return;
    DrawLineInside(X1, Y1, X2, Y2);
}

void DrawLineInside(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    if (Batching()) {
        KeepRun(LineRun { Point { X1, Y1 }, Point { X2, Y2 } });
        return;
    }
    AcquireDrawingContext(dk_Pen);
    MoveTo(L.Context, X1, Y1);
    LineTo(L.Context, X2, Y2);
    ReleaseDrawingContext();
}

void DrawLineBandInside(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t First,
    std::int32_t Count, bool AcrossX)
{
    if (Batching()) {
        KeepRun(LineRun { Point { X1, Y1 }, Point { X2, Y2 }, First, Count, AcrossX });
        return;
    }
    AcquireDrawingContext(dk_Pen);
    LineBand(L.Context, X1, Y1, X2, Y2, First, Count, AcrossX);
    ReleaseDrawingContext();
}

void BeginLineBatch()
{
    ++Batch.Depth;
}

void EndLineBatch()
{
    if (Batch.Depth > 0 && --Batch.Depth == 0)
        FlushLineBatch();
}

void FlushLineBatch()
{
    FlushShapeBatch();
    if (Batch.Count == 0)
        return;
    const int Count = std::exchange(Batch.Count, 0);
    LineBatch(L.Context, Batch.Runs.data(), Count);
    ReleaseDrawingContext();
}

void DrawLineBand(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t First,
    std::int32_t Count, bool AcrossX)
{
    const std::int32_t OX = AcrossX ? 1 : 0, OY = AcrossX ? 0 : 1, Last = First + Count - 1;
    const std::int32_t Margin = ScreenClipMargin + L.PenWidth;
    // Lines that DrawLine would cut to the window are drawn by it, one by one.
    if (Count <= 0
        || !BoxInside(std::min(X1, X2) + OX * First, std::min(Y1, Y2) + OY * First, std::max(X1, X2) + OX * Last,
            std::max(Y1, Y2) + OY * Last, Margin)) {
        for (std::int32_t K = First; K <= Last; ++K)
            DrawLine(X1 + OX * K, Y1 + OY * K, X2 + OX * K, Y2 + OY * K);
        return;
    }
    DrawLineBandInside(X1, Y1, X2, Y2, First, Count, AcrossX);
}

void DrawHorizontalLine(std::int32_t X1, std::int32_t X2, std::int32_t Y)
{
    if (X1 > X2)
        std::swap(X1, X2);
    // Both ends belong to the span.
    DrawLine(X1, Y, X2 + 1, Y);
}

void DrawVerticalLine(std::int32_t X, std::int32_t Y1, std::int32_t Y2)
{
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    DrawLine(X, Y1, X, Y2 + 1);
}

void DrawArcOutline(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t X3,
    std::int32_t Y3, std::int32_t X4, std::int32_t Y4)
{
    if (!BoxMayShow(X1, Y1, X2, Y2, L.PenWidth))
        return;
    if (Batching()) {
        LineRun Run { Point { Limit(X1), Limit(Y1) }, Point { Limit(X2), Limit(Y2) } };
        Run.arc = true;
        Run.from = Point { Limit(X3), Limit(Y3) };
        Run.to = Point { Limit(X4), Limit(Y4) };
        KeepRun(Run);
        return;
    }
    AcquireDrawingContext(dk_Pen);
    Arc(L.Context, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2), Limit(X3), Limit(Y3), Limit(X4), Limit(Y4));
    ReleaseDrawingContext();
}

void FillEllipse(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    PrepareShapeBox(X1, Y1, X2, Y2);
    if (!BoxMayShow(X1, Y1, X2, Y2, 0))
        return;
    DrawShape(dk_Brush, BoxRun(ShapeKind::Ellipse, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2)));
}

void FillRectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    PrepareShapeBox(X1, Y1, X2, Y2);
    if (!BoxMayShow(X1, Y1, X2, Y2, 0))
        return;
    DrawShape(dk_Brush, BoxRun(ShapeKind::Box, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2)));
}

void DrawRectOutline(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    PrepareShapeBox(X1, Y1, X2, Y2);
    if (!BoxMayShow(X1, Y1, X2, Y2, L.PenWidth))
        return;
    DrawShape(dk_Pen, BoxRun(ShapeKind::Box, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2)));
}

void FillRoundRect(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t D)
{
    PrepareShapeBox(X1, Y1, X2, Y2);
    if (!BoxMayShow(X1, Y1, X2, Y2, 0) || KeepFillWithLines(Limit(X1), Limit(Y1), Limit(X2), Limit(Y2), true, D))
        return;
    ShapeRun Run = BoxRun(ShapeKind::RoundBox, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2));
    Run.cornerW = Run.cornerH = D;
    DrawShape(dk_Brush, Run);
}

void DrawRoundRectOutline(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t D)
{
    PrepareShapeBox(X1, Y1, X2, Y2);
    if (!BoxMayShow(X1, Y1, X2, Y2, L.PenWidth))
        return;
    ShapeRun Run = BoxRun(ShapeKind::RoundBox, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2));
    Run.cornerW = Run.cornerH = D;
    DrawShape(dk_Pen, Run);
}

void DrawFocusRectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    X2 += 1;
    Y2 += 1;
    if (!BoxMayShow(X1, Y1, X2, Y2, 1))
        return;
    AcquireDrawingContext(dk_None);
    Rect R { Limit(X1), Limit(Y1), Limit(X2), Limit(Y2) };
    DrawFocusRect(L.Context, R);
    ReleaseDrawingContext();
}

void FillHalfDisc(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, bool LeftHalf)
{
    PrepareShapeBox(X1, Y1, X2, Y2);
    if (!BoxMayShow(X1, Y1, X2, Y2, 0))
        return;
    const std::int32_t Centre = X2 / 2 + X1 / 2;
    AcquireDrawingContext(dk_Brush);
    const int Saved = SaveDC(L.Context);
    if (LeftHalf)
        IntersectClipRect(L.Context, Limit(X1), Limit(Y1), Limit(Centre), Limit(Y2));
    else
        IntersectClipRect(L.Context, Limit(Centre), Limit(Y1), Limit(X2), Limit(Y2));
    Ellipse(L.Context, Limit(X1), Limit(Y1), Limit(X2), Limit(Y2));
    RestoreDC(L.Context, Saved);
    // The saved state holds other objects and modes than the cache believes.
    L.SelectionKind = 0;
    L.AppliedRop = -1;
    ReleaseDrawingContext();
}

void FillQuad(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, std::int32_t X3, std::int32_t Y3,
    std::int32_t X4, std::int32_t Y4)
{
    if (!BoxMayShow(std::min({ X1, X2, X3, X4 }), std::min({ Y1, Y2, Y3, Y4 }), std::max({ X1, X2, X3, X4 }),
            std::max({ Y1, Y2, Y3, Y4 }), 0))
        return;
    const std::array<double, 2> Corners[4] = { { static_cast<double>(X1), static_cast<double>(Y1) },
        { static_cast<double>(X2), static_cast<double>(Y2) }, { static_cast<double>(X3), static_cast<double>(Y3) },
        { static_cast<double>(X4), static_cast<double>(Y4) } };
    FillPolygon(Corners, 4);
}

void FillOctagon(std::int32_t CX, std::int32_t CY, std::int32_t HX, std::int32_t HY, double Angle)
{
    const std::int32_t R = std::max(std::abs(HX), std::abs(HY));
    if (!BoxMayShow(CX - R, CY - R, CX + R, CY + R, 0))
        return;
    if (R <= 1) {
        DrawShape(dk_Brush, BoxRun(ShapeKind::Box, CX - R, CY - R, CX + R + 1, CY + R + 1));
        return;
    }
    std::array<std::array<double, 2>, 8> C {};
    OctagonCorners(CX, CY, HX, HY, Angle, C);
    FillPolygon(C.data(), C.size());
}

void DrawOctagonOutline(std::int32_t CX, std::int32_t CY, std::int32_t HX, std::int32_t HY, double Angle)
{
    const std::int32_t R = std::max(std::abs(HX), std::abs(HY));
    if (!BoxMayShow(CX - R, CY - R, CX + R, CY + R, 1))
        return;
    std::array<std::array<double, 2>, 8> C {};
    OctagonCorners(CX, CY, HX, HY, Angle, C);
    SetPenWidth(1);
    for (std::size_t I = 0; I < 8; ++I) {
        const auto& A = C[I];
        const auto& B = C[(I + 1) % 8];
        DrawLine(Round(A[0]), Round(A[1]), Round(B[0]), Round(B[1]));
    }
}

void RotateScreenPoint(std::int32_t& X, std::int32_t& Y, double Angle)
{
    // The same exact-at-right-angles rotation as board offsets.
    RotatePoint(X, Y, Angle, false);
}

void DrawPixel(std::int32_t X, std::int32_t Y)
{
    if (X < BoardClientRect.Left || X >= BoardClientRect.Right || Y < BoardClientRect.Top
        || Y >= BoardClientRect.Bottom)
        return;
    // A one-pixel box with the brush, so the raster operation (XOR above all) applies as to any shape.
    DrawShape(dk_Brush, BoxRun(ShapeKind::Box, X, Y, X + 1, Y + 1));
}

void FillPixelBoxes(const Rect* Boxes, std::int32_t Count)
{
    if (Count <= 0 || !Boxes)
        return;
    if (!Batching()) {
        AcquireDrawingContext(dk_Brush);
        Rectangles(L.Context, Boxes, Count);
        ReleaseDrawingContext();
        return;
    }
    for (std::int32_t I = 0; I < Count; ++I)
        KeepShape(dk_Brush, BoxRun(ShapeKind::Box, Boxes[I].left, Boxes[I].top, Boxes[I].right, Boxes[I].bottom));
}

void SetTextColors(TColorRef Color, bool Transparent)
{
    L.TextColor = Color;
    L.TextTransparent = Transparent;
}

void DrawCenteredText(std::int32_t X, std::int32_t Y, std::string_view Text)
{
    if (!BoxMayShow(X - 50, Y - 20, X + 50, Y + 20, 0))
        return;
    AcquireDrawingContext(dk_None);
    SetTextColor(L.Context, L.TextColor);
    SetBkMode(L.Context, L.TextTransparent ? TRANSPARENT : OPAQUE);
    Rect R { X - 50, Y - 20, X + 50, Y + 20 };
    DrawText(L.Context, std::string(Text), R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    ReleaseDrawingContext();
}
