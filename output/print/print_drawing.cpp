// The print drawing layer.
#include "output/print/print_drawing.h"

#include "graphics/line_procs.h"
#include "graphics/pad_outlines.h"
#include "graphics/stroke_font.h"
#include "model/board.h"
#include "model/geometry.h"
#include "model/settings_records.h"
#include "model/units.h"
#include "output/walk/plot_walk.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Turns board shapes into calls on the open print device. ToPagePosition mirrors and shifts board
// coordinates to the page, then ToDeviceUnits scales, rounds and clamps them. Setters record the
// wanted colour and width, and SelectPrintPen and SelectPrintBrush pass a change on to the device,
// each releasing the other tool. Line, quad, track and arc functions do the page step themselves,
// while DrawRectangleAround, DrawRoundShape and DrawOctagon work on page positions already
// shifted. CreatePrinterDC must succeed before anything can reach the device.
std::unique_ptr<TPrintDevice> PrinterDC;
std::array<TColorRef, 43> WorkColors {};
double PrintUnitFactor = 1.0;
TCoord PageOriginX = 0, PageOriginY = 0;
TPageClip PageClipRect;
bool PanelMode = false;
int PrintPensMade = 0, PrintBrushesMade = 0;

namespace {

constexpr TColorRef Black = MakeRgb(0, 0, 0);
constexpr TColorRef White = MakeRgb(255, 255, 255);
constexpr std::uint8_t DraftMode = 1;
constexpr double Pi = 3.14159265358979323846;

// True while a real pen or brush is selected on the device. Both share CachedColor, which works
// because each select function releases the other tool before it returns.
bool CurrentPen = false, CurrentBrush = false;
TColorRef CachedColor = 0xFFFFFFFF;
int CachedPenWidth = -1;
TColorRef WantedColor = Black;
int WantedPenWidth = 0;

double Exact(TCoord V)
{
    // PrintUnitFactor is the number of mils in one logical unit: with a factor of 2, 100 mil
    // becomes 50. The result stays unrounded so that clipping can work on exact positions.
    return UnitsToMil(V) / PrintUnitFactor;
}

int Clamped(double D)
{
    // Clamps before the cast, so a far-off coordinate ends at the limit. This moves points, which
    // is why lines and quads are clipped first.
    return static_cast<int>(std::clamp<double>(std::round(D), -DeviceUnitLimit, DeviceUnitLimit));
}

bool DraftPads()
{
    const TPrintPlotOptions* P = GetPrintPlotOptions();
    // Pads are drafted only in a composite plot whose mode entry 3 is draft.
    return CompositeMode && P && P->PlotModes[3] == DraftMode;
}

TCoord ExtentMirror(TCoord X)
{
    if (!CurrentBoard)
        return X;
    // Reflects X about the middle of the board's extent: with extents 1000 and 5000, 1500 becomes
    // 4500. The sum is taken in 64 bits because two large coordinates could overflow before X is
    // subtracted.
    return static_cast<TCoord>(
        static_cast<std::int64_t>(CurrentBoard->ExtentX1) + CurrentBoard->ExtentX2 - static_cast<std::int64_t>(X));
}

// Liang-Barsky against the square the logical units may reach; false when nothing is left.
bool ClipToLimit(double& X1, double& Y1, double& X2, double& Y2)
{
    const double L = DeviceUnitLimit;
    // T0 and T1 bound the part of the line still kept, as fractions of its length. A horizontal
    // line from -2L to 0 meets the left edge at R = -L / -2L = 0.5, so T0 rises to 0.5 and the
    // line starts at -L.
    double T0 = 0, T1 = 1;
    const double DX = X2 - X1, DY = Y2 - Y1;
    const double P[4] = { -DX, DX, -DY, DY };
    const double Q[4] = { X1 + L, L - X1, Y1 + L, L - Y1 };
    for (int I = 0; I < 4; ++I) {
        // The line runs parallel to this edge: it is either wholly outside it or not limited by
        // it, and dividing by P would fail.
        if (P[I] == 0) {
            if (Q[I] < 0)
                return false;
            continue;
        }
        const double R = Q[I] / P[I];
        if (P[I] < 0)
            T0 = std::max(T0, R);
        else
            T1 = std::min(T1, R);
        if (T0 > T1)
            return false;
    }
    // The new start is held back because the new end is still computed from the old X1 and Y1.
    const double NX1 = X1 + T0 * DX, NY1 = Y1 + T0 * DY;
    X2 = X1 + T1 * DX;
    Y2 = Y1 + T1 * DY;
    X1 = NX1;
    Y1 = NY1;
    return true;
}

using TExactPoints = std::vector<std::pair<double, double>>;

// Sutherland-Hodgman against the same square, so a shape that leaves the page keeps its edges.
TExactPoints ClipPolygonToLimit(TExactPoints In)
{
    const double L = DeviceUnitLimit;
    // Each pass cuts the polygon by one edge and feeds the result to the next; a polygon that has
    // become empty ends the loop.
    for (int Edge = 0; Edge < 4 && !In.empty(); ++Edge) {
        auto Inside = [Edge, L](const std::pair<double, double>& P) {
            switch (Edge) {
            case 0:
                return P.first >= -L;
            case 1:
                return P.first <= L;
            case 2:
                return P.second >= -L;
            default:
                return P.second <= L;
            }
        };
        auto Cross = [Edge, L](const std::pair<double, double>& A, const std::pair<double, double>& B) {
            const double Bound = (Edge % 2 == 0) ? -L : L;
            const bool OnX = Edge < 2;
            // The divisor cannot be zero, since Cross is called only for two points on opposite
            // sides of the edge.
            const double T = OnX ? (Bound - A.first) / (B.first - A.first) : (Bound - A.second) / (B.second - A.second);
            return std::make_pair(A.first + T * (B.first - A.first), A.second + T * (B.second - A.second));
        };
        TExactPoints Out;
        for (std::size_t I = 0; I < In.size(); ++I) {
            const auto& Cur = In[I];
            // For the first point this wraps to the last one, so the closing side is clipped too.
            const auto& Prev = In[(I + In.size() - 1) % In.size()];
            if (Inside(Cur)) {
                if (!Inside(Prev))
                    Out.push_back(Cross(Prev, Cur));
                Out.push_back(Cur);
            } else if (Inside(Prev)) {
                Out.push_back(Cross(Prev, Cur));
            }
        }
        In = std::move(Out);
    }
    return In;
}

void StrokeThroughPrintLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    DrawPrintLine(X1, Y1, X2, Y2, W);
}

void StrokeThroughHairline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord)
{
    DrawHairline(X1, Y1, X2, Y2);
}

void DrawText(const std::string& Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font, TLineProc Proc)
{
    const std::string Shown = Text.substr(0, 80);
    if (Shown.empty())
        return;
    // The stroke font draws through the shared StrokeLineProc, so it is replaced for this string
    // and put back afterwards for other users of the font.
    const TLineProc Previous = StrokeLineProc;
    StrokeLineProc = Proc;
    DrawStrokeString(Shown, X, Y, Height, LineWidth, Rotation, Mirrored, Font);
    StrokeLineProc = Previous;
}

} // namespace

bool CreatePrinterDC()
{
    // A new device has none of the old selections. Clearing the flags makes the next select call
    // reach it even when colour and width are unchanged.
    CurrentPen = CurrentBrush = false;
    PrinterDC.reset();
    const TPrintPlotOptions* P = GetPrintPlotOptions();
    if (!P || !PrintDeviceHooks.Open)
        return false;
    PrinterDC = PrintDeviceHooks.Open(TPrinterEntry { P->PrintDevice, P->PrintDriver, P->PrintOutput });
    return PrinterDC != nullptr;
}

void DeletePrinterDC()
{
    CurrentPen = CurrentBrush = false;
    PrinterDC.reset();
}

bool IsPlotterDevice()
{
    return PrinterDC && PrinterDC->IsVectorPlotter();
}

bool IsPostScriptDevice()
{
    return PrinterDC && PrinterDC->Technology() == "PostScript";
}

void SetPrintDrawColor(int Layer)
{
    // White returns before the nearest-colour step, so it stays exact on a plotter too.
    if (Layer == -1) {
        WantedColor = White;
        return;
    }
    // Layers outside 1 to 42 are drawn in black.
    WantedColor = Layer >= 1 && Layer <= 42 ? WorkColors[static_cast<std::size_t>(Layer)] : Black;
    if (IsPlotterDevice())
        WantedColor = PrinterDC->NearestColor(WantedColor);
}

void SelectPrintPen()
{
    // The device is called only when the pen really changes. PrintPensMade counts these changes,
    // even when no device is open.
    if (!(CurrentPen && CachedColor == WantedColor && CachedPenWidth == WantedPenWidth)) {
        ReleasePen();
        if (PrinterDC)
            PrinterDC->SelectPen(WantedColor, WantedPenWidth);
        ++PrintPensMade;
        CurrentPen = true;
        CachedColor = WantedColor;
        CachedPenWidth = WantedPenWidth;
    }
    // With the brush gone, closed shapes drawn with this pen are not filled by it.
    ReleaseBrush();
}

void SelectPrintBrush()
{
    if (!(CurrentBrush && CachedColor == WantedColor)) {
        ReleaseBrush();
        if (PrinterDC)
            PrinterDC->SelectBrush(WantedColor);
        ++PrintBrushesMade;
        CurrentBrush = true;
        CachedColor = WantedColor;
    }
    // With the pen gone, filled shapes get no border that would widen them.
    ReleasePen();
}

void ReleasePen()
{
    if (!CurrentPen)
        return;
    if (PrinterDC)
        PrinterDC->SelectNullPen();
    CurrentPen = false;
}

void ReleaseBrush()
{
    if (!CurrentBrush)
        return;
    if (PrinterDC)
        PrinterDC->SelectNullBrush();
    CurrentBrush = false;
}

void ResetDrawingObjects()
{
    ReleasePen();
    ReleaseBrush();
    // Selects the null tools whatever the flags said, so the device and the cache start from the
    // same known state.
    if (PrinterDC) {
        PrinterDC->SelectNullPen();
        PrinterDC->SelectNullBrush();
    }
    CachedColor = 0xFFFFFFFF;
    CachedPenWidth = -1;
    WantedColor = Black;
    WantedPenWidth = 0;
}

void SetPrintPenWidth(TCoord W)
{
    // The width is rounded to logical units, so a thin line can become 0, the thinnest line the
    // device draws.
    WantedPenWidth = ToDeviceUnits(W);
    SelectPrintPen();
}

void SelectLayerPen(int Layer)
{
    // Keeps the width last asked for; use SelectLayerPenWidth to set both.
    SetPrintDrawColor(Layer);
    SelectPrintPen();
}

void SelectLayerPenWidth(int Layer, TCoord W)
{
    SetPrintDrawColor(Layer);
    SetPrintPenWidth(W);
}

void SelectLayerBrush(int Layer)
{
    SetPrintDrawColor(Layer);
    SelectPrintBrush();
}

void SelectBlackPen()
{
    WantedColor = Black;
    SelectPrintPen();
}

void SelectBlackBrush()
{
    WantedColor = Black;
    SelectPrintBrush();
}

int ToDeviceUnits(TCoord V)
{
    return Clamped(Exact(V));
}

void ToPagePosition(TCoord& X, TCoord& Y)
{
    // Mirroring must come before the origin is taken off, because the extents it reflects about
    // are board coordinates.
    if (PlotMirrorActive)
        X = ExtentMirror(X);
    X -= PageOriginX;
    Y -= PageOriginY;
}

bool RectOnPage(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    // Takes board coordinates, not page positions, and does the mirroring itself; in panel mode
    // the rectangle is tested as given.
    if (PlotMirrorActive && !PanelMode) {
        // Mirroring reverses left and right, so the mirrored X2 becomes the new left edge.
        const TCoord A = ExtentMirror(X2), B = ExtentMirror(X1);
        X1 = A;
        X2 = B;
    }
    // A rectangle that only touches the page edge counts as on the page.
    return X1 <= PageClipRect.X2 && X2 >= PageClipRect.X1 && Y1 <= PageClipRect.Y2 && Y2 >= PageClipRect.Y1;
}

bool IsAreaOffPage(TCoord X, TCoord Y, TCoord HX, TCoord HY)
{
    return !RectOnPage(X - HX, Y - HY, X + HX, Y + HY);
}

bool SegmentOnPage(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    // The corners must be in order before widening, or W would shrink the box instead of growing
    // it. The full width is added on each side, so the test is generous and does not lose a line
    // whose edge just reaches the page.
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    return RectOnPage(X1 - W, Y1 - W, X2 + W, Y2 + W);
}

void PrintMoveTo(TCoord X, TCoord Y)
{
    if (PrinterDC)
        PrinterDC->MoveTo(ToDeviceUnits(X), ToDeviceUnits(Y));
}

void PrintLineTo(TCoord X, TCoord Y)
{
    if (PrinterDC)
        PrinterDC->LineTo(ToDeviceUnits(X), ToDeviceUnits(Y));
}

// From the end nearer the pen, which saves pen travel on a plotter. A line that leaves the reach of
// the logical units is cut at its edge, not bent towards it.
void PrintSegment(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!PrinterDC)
        return;
    const TDevicePoint Pen = PrinterDC->CurrentPosition();
    double AX = Exact(X1), AY = Exact(Y1), BX = Exact(X2), BY = Exact(Y2);
    auto Dist = [&Pen](double X, double Y) { return std::hypot(X - Pen.X, Y - Pen.Y); };
    // The pen position is in logical units, so the ends are compared as they would be sent.
    // Clipping follows the swap and keeps the chosen direction.
    if (Dist(Clamped(BX), Clamped(BY)) < Dist(Clamped(AX), Clamped(AY))) {
        std::swap(AX, BX);
        std::swap(AY, BY);
    }
    if (!ClipToLimit(AX, AY, BX, BY))
        return;
    PrinterDC->MoveTo(Clamped(AX), Clamped(AY));
    PrinterDC->LineTo(Clamped(BX), Clamped(BY));
}

void DeviceRectangle(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    // The low corner goes out by one logical unit: corners at 10 and 20 are sent as 9 and 20. X1
    // and Y1 must therefore be the smaller coordinates.
    if (PrinterDC)
        PrinterDC->Rectangle(ToDeviceUnits(X1) - 1, ToDeviceUnits(Y1) - 1, ToDeviceUnits(X2), ToDeviceUnits(Y2));
}

void DeviceEllipse(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (PrinterDC)
        PrinterDC->Ellipse(ToDeviceUnits(X1) - 1, ToDeviceUnits(Y1) - 1, ToDeviceUnits(X2), ToDeviceUnits(Y2));
}

void DeviceRoundRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W, TCoord H)
{
    if (PrinterDC)
        PrinterDC->RoundRect(ToDeviceUnits(X1) - 1, ToDeviceUnits(Y1) - 1, ToDeviceUnits(X2), ToDeviceUnits(Y2),
            ToDeviceUnits(W), ToDeviceUnits(H));
}

void DeviceQuad(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4)
{
    if (!PrinterDC)
        return;
    const TExactPoints Clipped = ClipPolygonToLimit(
        { { Exact(X1), Exact(Y1) }, { Exact(X2), Exact(Y2) }, { Exact(X3), Exact(Y3) }, { Exact(X4), Exact(Y4) } });
    // Fewer than three points left by the clipping enclose no area.
    if (Clipped.size() < 3)
        return;
    std::vector<TDevicePoint> Points;
    for (const auto& P : Clipped)
        Points.push_back({ Clamped(P.first), Clamped(P.second) });
    PrinterDC->Polygon(Points);
}

// An arc that reaches past the logical range is drawn as short chords, each cut at the range's edge,
// so that the part on the page keeps its curve; the chords run along the middle of the pen, where the
// inside-frame pen of the arc would lie.
void DeviceArc(TCoord X, TCoord Y, double Start, double End, TCoord R)
{
    if (!PrinterDC)
        return;
    const double CX = Exact(X), CY = Exact(Y), ER = Exact(R);
    // An upper bound on how far the circle gets from the origin on either axis. Within the limit,
    // no clamping can bend the arc and the device draws it itself.
    const double Reach = std::max(std::abs(CX), std::abs(CY)) + ER;
    if (Reach <= DeviceUnitLimit) {
        PrinterDC->Arc(ToDeviceUnits(X), ToDeviceUnits(Y), ToDeviceUnits(R), Start, End);
        return;
    }
    // Brings the sweep above 0 and up to 360: from 270 to 90 gives -180, then 180, and equal
    // angles give a full circle.
    double Sweep = std::fmod(End - Start, 360.0);
    if (Sweep <= 0)
        Sweep += 360.0;
    // Reads the width of the pen already selected, so callers set the pen before calling. A radius
    // of 100 with a pen of 20 puts the chords at 90.
    const double Middle = std::max(0.0, ER - std::max(CachedPenWidth, 0) / 2.0);
    // About one chord for every 2 degrees and at least 8: a sweep of 90 gives 45 chords, a sweep
    // of 10 gives 8.
    const int Steps = std::clamp(static_cast<int>(std::ceil(Sweep / 2)), 8, 720);
    double PX = CX + Middle * std::cos(Start * Pi / 180), PY = CY + Middle * std::sin(Start * Pi / 180);
    for (int I = 1; I <= Steps; ++I) {
        const double A = (Start + Sweep * I / Steps) * Pi / 180;
        const double NX = CX + Middle * std::cos(A), NY = CY + Middle * std::sin(A);
        // ClipToLimit overwrites its arguments, so it works on copies; the next chord must start
        // from the true point, not from the cut one.
        double AX = PX, AY = PY, BX = NX, BY = NY;
        if (ClipToLimit(AX, AY, BX, BY)) {
            PrinterDC->MoveTo(Clamped(AX), Clamped(AY));
            PrinterDC->LineTo(Clamped(BX), Clamped(BY));
        }
        PX = NX;
        PY = NY;
    }
}

void DrawPrintLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    ToPagePosition(X1, Y1);
    ToPagePosition(X2, Y2);
    SetPrintPenWidth(W);
    PrintSegment(X1, Y1, X2, Y2);
}

void DrawHairline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    DrawPrintLine(X1, Y1, X2, Y2, 0);
}

void DrawQuadOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4)
{
    ToPagePosition(X1, Y1);
    ToPagePosition(X2, Y2);
    ToPagePosition(X3, Y3);
    ToPagePosition(X4, Y4);
    // A width of 0 asks for the thinnest line, and selecting the pen also releases any brush.
    SetPrintPenWidth(0);
    PrintSegment(X1, Y1, X2, Y2);
    PrintSegment(X2, Y2, X3, Y3);
    PrintSegment(X3, Y3, X4, Y4);
    PrintSegment(X4, Y4, X1, Y1);
}

void FillPrintQuad(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4)
{
    SetPrintPenWidth(0);
    // Selecting the brush drops the pen chosen just above, so the quad is filled without an
    // outline; the wanted width stays 0 for later pens.
    SelectLayerBrush(CurrentPlotLayer());
    ToPagePosition(X1, Y1);
    ToPagePosition(X2, Y2);
    ToPagePosition(X3, Y3);
    ToPagePosition(X4, Y4);
    DeviceQuad(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void DrawRectangleOnPage(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    // Tested before the page step, since RectOnPage mirrors for itself and compares board
    // coordinates.
    if (!RectOnPage(X1, Y1, X2, Y2))
        return;
    ToPagePosition(X1, Y1);
    ToPagePosition(X2, Y2);
    if (X1 > X2)
        std::swap(X1, X2); // a mirrored page turns the corners about
    DeviceRectangle(X1, Y1, X2, Y2);
}

void DrawRectangleAround(TCoord X, TCoord Y, TCoord HX, TCoord HY)
{
    DeviceRectangle(X - HX, Y - HY, X + HX, Y + HY);
}

// An inside-frame pen as wide as the radius fills the disc in its colour; in draft it is the outline.
void DrawRoundShape(TCoord X, TCoord Y, TCoord HX, TCoord HY)
{
    if (HX == HY) {
        SetPrintPenWidth(DraftPads() ? 0 : HX);
        DeviceEllipse(X - HX, Y - HY, X + HX, Y + HY);
        return;
    }
    // RoundRect takes the full width and height of the corner ellipse, hence twice the radius.
    // This path selects no tool, so the caller's pen or brush decides how the shape is drawn.
    const TCoord M = static_cast<TCoord>(OblongOutline(HX, HY).Radius);
    DeviceRoundRect(X - HX, Y - HY, X + HX, Y + HY, 2 * M, 2 * M);
}

void RotateDevicePoint(int& DX, int& DY, double Angle)
{
    const int X = DX, Y = DY;
    if (Angle == 0)
        return;
    // Quarter turns only swap and negate, so they stay exact: (10, 0) turned by 90 becomes (0,
    // 10). Other angles are rounded to whole units.
    if (Angle == 90) {
        DX = -Y;
        DY = X;
    } else if (Angle == 180) {
        DX = -X;
        DY = -Y;
    } else if (Angle == 270) {
        DX = Y;
        DY = -X;
    } else {
        const double A = Angle * 0.017453292519943295;
        DX = static_cast<int>(std::round(X * std::cos(A) - Y * std::sin(A)));
        DY = static_cast<int>(std::round(X * std::sin(A) + Y * std::cos(A)));
    }
}

void DrawOctagon(TCoord X, TCoord Y, TCoord HX, TCoord HY, double Angle)
{
    const int CX = ToDeviceUnits(X), CY = ToDeviceUnits(Y);
    std::vector<TDevicePoint> Points;
    for (const TOutlinePoint& P : PadOctagonCorners(HX, HY)) {
        // Each corner is scaled at its absolute position and the centre then taken off, so an
        // unturned octagon has its corners where other shapes at those coordinates would round to.
        // Turning needs the offsets, not the positions.
        int DX = ToDeviceUnits(static_cast<TCoord>(X + P.X)) - CX,
            DY = ToDeviceUnits(static_cast<TCoord>(Y + P.Y)) - CY;
        RotateDevicePoint(DX, DY, Angle);
        Points.push_back({ CX + DX, CY + DY });
    }
    if (!PrinterDC)
        return;
    if (DraftPads()) {
        SetPrintPenWidth(0);
        // A polyline does not close itself, so the first corner is repeated.
        Points.push_back(Points.front());
        PrinterDC->Polyline(Points);
    } else {
        // Drawn with whatever the caller has selected, normally a brush to fill it.
        PrinterDC->Polygon(Points);
    }
}

void DrawTrackOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    SetPrintPenWidth(0);
    if (X2 < X1) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    ToPagePosition(X1, Y1);
    ToPagePosition(X2, Y2);
    const TCoord R = W / 2;
    // With a half width of one mil or less, the two sides would nearly coincide, so one line
    // stands for the track.
    if (R <= UnitsPerMil) {
        PrintSegment(X1, Y1, X2, Y2);
        return;
    }
    if (X1 == X2) {
        // Puts the smaller Y first, so the cap from 180 to 360 bulges towards lower Y and the cap
        // from 0 to 180 towards higher Y.
        if (Y1 > Y2)
            std::swap(Y1, Y2);
        PrintSegment(X1 + R, Y1, X1 + R, Y2);
        PrintSegment(X1 - R, Y1, X1 - R, Y2);
        DeviceArc(X1, Y1, 180, 360, R);
        DeviceArc(X2, Y2, 0, 180, R);
        return;
    }
    if (Y1 == Y2) {
        PrintSegment(X1, Y1 - R, X2, Y1 - R);
        PrintSegment(X1, Y1 + R, X2, Y1 + R);
        DeviceArc(X2, Y2, 270, 90, R);
        DeviceArc(X1, Y1, 90, 270, R);
        return;
    }
    // The differences are taken in 64 bits, as the ends of a long track could overflow a
    // coordinate.
    const TStrokeEdges E = WideStrokeEdges(std::int64_t { X2 } - X1, std::int64_t { Y2 } - Y1, R);
    const TCoord OX = static_cast<TCoord>(std::round(E.OX));
    const TCoord OY = static_cast<TCoord>(std::round(E.OY));
    // P and Q lie on opposite sides of the centre line. Both use the same rounded offset and the
    // same run, so the sides stay parallel and equally long.
    const TCoord PX = X1 + OX, PY = Y1 - OY, QX = X1 - OX, QY = Y1 + OY;
    PrintSegment(PX, PY, PX + (X2 - X1), PY + (Y2 - Y1));
    PrintSegment(QX, QY, QX + (X2 - X1), QY + (Y2 - Y1));
    const double T = E.Direction;
    // Brings cap angles into 0 to 360: a direction of 300 gives 390 for T + 90, which becomes 30.
    auto Norm = [](double D) { return std::fmod(D + 720.0, 360.0); };
    DeviceArc(X1, Y1, Norm(T + 90), Norm(T + 270), R);
    DeviceArc(X2, Y2, Norm(T + 270), Norm(T + 90), R);
}

void DrawArcOutline(TCoord X, TCoord Y, double Start, double End, TCoord R, TCoord W)
{
    SetPrintPenWidth(0);
    ToPagePosition(X, Y);
    if (W > 2) {
        const TCoord H = W / 2;
        // The outline is two arcs half a width either side of the centre line, with a full circle
        // at each end: radius 100 and width 20 give arcs at 110 and 90 and end circles of radius
        // 10.
        DeviceArc(X, Y, Start, End, R + H);
        DeviceArc(X, Y, Start, End, R - H);
        for (double A : { Start, End }) {
            double PX = 0, PY = 0;
            PointAtAngle(X, Y, A, R, PX, PY);
            DeviceArc(static_cast<TCoord>(std::round(PX)), static_cast<TCoord>(std::round(PY)), 0, 360, H);
        }
        return;
    }
    DeviceArc(X, Y, Start, End, R);
}

void DrawPrintArc(TCoord X, TCoord Y, double Start, double End, TCoord R, TCoord W)
{
    // An end of 0 is taken as the full turn, so an arc from 270 to 0 is passed on as 270 to 360.
    if (End == 0)
        End = 360;
    ToPagePosition(X, Y);
    // The pen must be set before DeviceArc, which reads its width when it has to draw chords.
    SetPrintPenWidth(W);
    // The inside-frame pen lies within the radius given, so half the width is added: radius 100
    // and width 20 are sent as 110, and the ink covers 90 to 110.
    DeviceArc(X, Y, Start, End, R + W / 2);
}

void DrawStrokeText(const std::string& Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth, double Rotation,
    bool Mirrored, int Font)
{
    // Each stroke comes back through DrawPrintLine, which does the page step, so X and Y are board
    // coordinates here.
    DrawText(Text, X, Y, Height, LineWidth, Rotation, Mirrored, Font, StrokeThroughPrintLine);
}

void DrawStrokeTextHairline(const std::string& Text, TCoord X, TCoord Y, TCoord Height, TCoord LineWidth,
    double Rotation, bool Mirrored, int Font)
{
    // The font still receives LineWidth, but the strokes ignore the width passed back and are
    // drawn with the thinnest pen.
    DrawText(Text, X, Y, Height, LineWidth, Rotation, Mirrored, Font, StrokeThroughHairline);
}
