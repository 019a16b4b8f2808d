// Board shapes drawn through the drawing layer, each in a style chosen by its size in pixels.
#include "view/shape_painters.h"

#include "graphics/pad_outlines.h"
#include "model/board.h"
#include "model/geometry.h"
#include "platform/gdi.h"
#include "services/rounding.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numbers>
#include <vector>

namespace {

// The line procedures start as the screen's, before start-up has called InitShapePainters: anything
// drawn on screen early must not go through the headless default.
[[maybe_unused]] const bool ScreenLineProcsInstalled = (InitShapePainters(), true);

std::int32_t LastPolylineSteps = 0;

// Discs and bands beyond this radius in pixels are drawn by cheaper figures: the window system's
// ellipses and the span scan would otherwise spend their time far outside the window.
constexpr std::int32_t MaxScreenRadius = 16000;

std::int32_t Px(TCoord V)
{
    return BoardToScreenLength(V);
}

bool InXorMode()
{
    return GetDrawMode() == dm_Xor;
}

// The board point at an angle on a circle about a board centre, in client pixels.
void ScreenPointOnCircle(double X, double Y, double Angle, double R, std::int32_t& PX, std::int32_t& PY)
{
    double QX = 0, QY = 0;
    PointOnCircle(X, Y, R, Angle, QX, QY);
    PX = Round(QX);
    PY = Round(2 * Y - QY);
}

// The centre and its four neighbours. The middle row is one run of the brush over the pixels of it that
// lie in the client rectangle, as single pixels would be: each pixel is drawn once, so every raster
// operation gives what five single pixels give. The row and the two pixels above and below it (each only
// inside the client rectangle, as DrawPixel draws it) go to the window system in one call.
void FillPixelCross(std::int32_t X, std::int32_t Y)
{
    const TClientRect& C = BoardClientRect;
    Rect Boxes[3];
    int Count = 0;
    if (Y >= C.Top && Y < C.Bottom) {
        const std::int64_t X1 = std::max<std::int64_t>(std::int64_t { X } - 1, C.Left);
        const std::int64_t X2 = std::min<std::int64_t>(std::int64_t { X } + 1, C.Right - 1);
        if (X1 <= X2)
            Boxes[Count++] = { static_cast<int>(X1), Y, static_cast<int>(X2 + 1), Y + 1 };
    }
    const bool ColumnIn = X >= C.Left && X < C.Right;
    if (ColumnIn && Y > INT32_MIN && Y - 1 >= C.Top && Y - 1 < C.Bottom)
        Boxes[Count++] = { X, Y - 1, X + 1, Y };
    if (ColumnIn && Y < INT32_MAX && Y + 1 >= C.Top && Y + 1 < C.Bottom)
        Boxes[Count++] = { X, Y + 1, X + 1, Y + 2 };
    FillPixelBoxes(Boxes, Count);
}

void DrawScreenEndCap(std::int32_t X, std::int32_t Y, double Angle, double R, std::int32_t H)
{
    std::int32_t PX = 0, PY = 0;
    ScreenPointOnCircle(X, Y, Angle, R, PX, PY);
    DrawScreenArc(PX, PY, 0, 360, H);
}

// A small band's spans overlap where its octants meet, and a pixel may be covered many times. Outside XOR
// mode such a band gathers its pixels (clipped as the spans would be) and draws each once, row by row:
// every other mode leaves a pixel as one stroke over it leaves it.
constexpr std::int32_t GatheredBandRadius = 8;

struct TBandPixels {
    bool Gathering = false;
    // Upward row in the high half, column in the low half: both lie in the client area, so not negative.
    std::vector<std::uint64_t> Keys;
};

TBandPixels BandPixels;

// The pixels of a row or column run, clipped to the client area.
void GatherRun(std::int32_t X1, std::int32_t X2, std::int32_t Y1, std::int32_t Y2)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    if (X2 < 0 || X1 > GetClientRight() || Y2 < 0 || Y1 > GetClientBottom())
        return;
    X1 = std::max(X1, 0);
    X2 = std::min(X2, GetClientRight());
    Y1 = std::max(Y1, 0);
    Y2 = std::min(Y2, GetClientBottom());
    for (std::int32_t Y = Y1; Y <= Y2; ++Y)
        for (std::int32_t X = X1; X <= X2; ++X)
            BandPixels.Keys.push_back(std::uint64_t(std::uint32_t(Y)) << 32 | std::uint32_t(X));
}

void BandHorizontalSpan(std::int32_t X1, std::int32_t X2, std::int32_t Y)
{
    if (BandPixels.Gathering)
        GatherRun(X1, X2, Y, Y);
    else
        DrawHorizontalSpan(X1, X2, Y);
}

void BandVerticalSpan(std::int32_t X, std::int32_t Y1, std::int32_t Y2)
{
    if (BandPixels.Gathering)
        GatherRun(X, X, Y1, Y2);
    else
        DrawVerticalSpan(X, Y1, Y2);
}

// A row run of a band's pixels: the upward row and the first and last column.
struct TBandRun {
    std::int32_t Row, First, Last;
};

// The gathered pixels, each once, as runs along the rows, in row order.
void GatheredBandRuns(std::vector<TBandRun>& Runs)
{
    std::vector<std::uint64_t>& K = BandPixels.Keys;
    std::sort(K.begin(), K.end());
    K.erase(std::unique(K.begin(), K.end()), K.end());
    Runs.clear();
    for (std::size_t I = 0; I < K.size();) {
        const std::uint32_t Row = std::uint32_t(K[I] >> 32);
        const std::uint32_t First = std::uint32_t(K[I]);
        std::size_t J = I + 1;
        while (J < K.size() && K[J] == K[J - 1] + 1 && std::uint32_t(K[J] >> 32) == Row)
            ++J;
        Runs.push_back({ std::int32_t(Row), std::int32_t(First), std::int32_t(K[J - 1]) });
        I = J;
    }
}

void DrawBandRuns(const std::vector<TBandRun>& Runs, std::int32_t DX, std::int32_t DY)
{
    for (const TBandRun& R : Runs)
        DrawHorizontalLine(R.First + DX, R.Last + DX, FlipScreenY(R.Row + DY));
}

// The runs of the small bands drawn whole inside the client area, from their centre, by their angles and
// radii: the spans are worked out from the centre and only the clip to the client area depends on where
// it lies, so a band a repaint draws many times is gathered and sorted once. At most a few thousand.
struct TBandShape {
    double Start, End;
    std::int32_t RI, RO;
    auto operator<=>(const TBandShape&) const = default;
};
constexpr std::size_t KeptBandsMax = 4096;
std::map<TBandShape, std::vector<TBandRun>> KeptBands;

// The spans of one octant at row offset X between the column offsets A and B, reflected from the
// first octant (horizontal spans there) into octant Octant.
void OctantSpan(int Octant, std::int32_t CX, std::int32_t CY, std::int32_t X, std::int32_t A, std::int32_t B)
{
    switch (Octant) {
    case 1:
        BandHorizontalSpan(CX + A, CX + B, CY + X);
        break;
    case 2:
        BandVerticalSpan(CX + X, CY + A, CY + B);
        break;
    case 3:
        BandVerticalSpan(CX - X, CY + A, CY + B);
        break;
    case 4:
        BandHorizontalSpan(CX - A, CX - B, CY + X);
        break;
    case 5:
        BandHorizontalSpan(CX - A, CX - B, CY - X);
        break;
    case 6:
        BandVerticalSpan(CX - X, CY - A, CY - B);
        break;
    case 7:
        BandVerticalSpan(CX + X, CY - A, CY - B);
        break;
    case 8:
        BandHorizontalSpan(CX + A, CX + B, CY - X);
        break;
    default:
        break;
    }
}

// Angle A of octant Octant reflected into the first octant, where the reflection of OctantSpan holds.
double ReflectIntoFirstOctant(int Octant, double A)
{
    switch (Octant) {
    case 2:
        return 90 - A;
    case 3:
        return A - 90;
    case 4:
        return 180 - A;
    case 5:
        return A - 180;
    case 6:
        return 270 - A;
    case 7:
        return A - 270;
    case 8:
        return 360 - A;
    default:
        return A;
    }
}

void FillFullOctants(std::int32_t CX, std::int32_t CY, std::uint8_t Mask, std::int32_t RI, std::int32_t RO)
{
    // Both circles by the integer midpoint rule, stepped together along the row offset x.
    std::int32_t YI = RI, DI = 3 - 2 * RI;
    std::int32_t YO = RO, DO = 3 - 2 * RO;
    for (std::int32_t X = 0; X <= YO; ++X) {
        std::int32_t Inner = X <= YI ? YI : X;
        for (int Octant = 1; Octant <= 8; ++Octant)
            if (Mask & (1u << (8 - Octant)))
                OctantSpan(Octant, CX, CY, X, Inner, YO);
        if (DI < 0) {
            DI += 4 * X + 6;
        } else {
            DI += 4 * (X - YI) + 10;
            --YI;
        }
        if (DO < 0) {
            DO += 4 * X + 6;
        } else {
            DO += 4 * (X - YO) + 10;
            --YO;
        }
    }
}

// The sector of octant Octant between angles A1 and A2 of that octant, row by row in the reflected
// first octant: columns between the two circles and between the two radial lines.
void FillPartialOctant(
    int Octant, std::int32_t CX, std::int32_t CY, double A1, double A2, std::int32_t RI, std::int32_t RO)
{
    double B1 = ReflectIntoFirstOctant(Octant, A1);
    double B2 = ReflectIntoFirstOctant(Octant, A2);
    if (B1 > B2)
        std::swap(B1, B2);
    B1 = std::clamp(B1, 0.0, 45.0);
    B2 = std::clamp(B2, 0.0, 45.0);
    const double T1 = std::tan(B1 * std::numbers::pi / 180);
    const double T2 = std::tan(B2 * std::numbers::pi / 180);
    const double RI2 = static_cast<double>(RI) * RI, RO2 = static_cast<double>(RO) * RO;
    const std::int32_t Rows = Round(RO * std::sin(B2 * std::numbers::pi / 180));
    for (std::int32_t T = Round(std::max(RI, 0) * std::sin(B1 * std::numbers::pi / 180)); T <= Rows; ++T) {
        double Lo = std::sqrt(std::max(RI2 - static_cast<double>(T) * T, 0.0));
        double Hi = std::sqrt(std::max(RO2 - static_cast<double>(T) * T, 0.0));
        if (T2 > 0)
            Lo = std::max(Lo, T / T2);
        if (T1 > 0)
            Hi = std::min(Hi, T / T1);
        std::int32_t A = Round(Lo), B = Round(Hi);
        if (A <= B)
            OctantSpan(Octant, CX, CY, T, A, B);
    }
}

void FillArcBandPart(std::int32_t CX, std::int32_t CY, double Start, double End, std::int32_t RI, std::int32_t RO)
{
    std::uint8_t Mask = FullOctantMask(Start, End);
    if (Mask)
        FillFullOctants(CX, CY, Mask, RI, RO);
    int StartOctant = OctantOfAngle(Start);
    int EndOctant = OctantOfAngle(End);
    if (!Mask && StartOctant == EndOctant) {
        FillPartialOctant(StartOctant, CX, CY, Start, End, RI, RO);
        return;
    }
    if (std::fmod(Start, 45.0) != 0)
        FillPartialOctant(StartOctant, CX, CY, Start, 45.0 * StartOctant, RI, RO);
    if (std::fmod(End, 45.0) != 0)
        FillPartialOctant(EndOctant, CX, CY, 45.0 * (EndOctant - 1), End, RI, RO);
}

void DrawWideLineOutlineSlanted(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    const TCoord HW = W / 2;
    const TStrokeEdges E = WideStrokeEdges(static_cast<std::int64_t>(X2) - X1, static_cast<std::int64_t>(Y2) - Y1, HW);
    const TCoord OX = Round(E.OX), OY = Round(E.OY);
    // In 64 bits: a corrupt width must not overflow the edge ends.
    auto At
        = [](std::int64_t V) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX)); };
    std::int32_t CX1 = X1, CY1 = Y1, CX2 = X2, CY2 = Y2;
    BoardToScreenSegment(CX1, CY1, CX2, CY2);
    std::int32_t EX1 = At(std::int64_t { X1 } + OX), EY1 = At(std::int64_t { Y1 } - OY);
    std::int32_t EX2 = At(std::int64_t { X2 } + OX), EY2 = At(std::int64_t { Y2 } - OY);
    if (BoardToScreenLineClipped(EX1, EY1, EX2, EY2))
        DrawLine(EX1, EY1, EX2, EY2);
    EX1 = At(std::int64_t { X1 } - OX), EY1 = At(std::int64_t { Y1 } + OY);
    EX2 = At(std::int64_t { X2 } - OX), EY2 = At(std::int64_t { Y2 } + OY);
    if (BoardToScreenLineClipped(EX1, EY1, EX2, EY2))
        DrawLine(EX1, EY1, EX2, EY2);
    const double D = E.Direction;
    const std::int32_t R = Px(HW);
    DrawScreenArc(CX1, CY1, D + 90, D + 270, R);
    DrawScreenArc(CX2, CY2, D + 270, D + 90, R);
}

// Brings the ends of an axis-parallel segment inside the view along its axis, so its round end shows
// only where the segment really ends.
void ClipAxisToView(TCoord& A1, TCoord& A2, TCoord ViewLow, TCoord ViewHigh)
{
    if (A1 > A2)
        std::swap(A1, A2);
    if (A1 < ViewLow && ViewLow < A2)
        A1 = ViewLow;
    if (A1 < ViewHigh && ViewHigh < A2)
        A2 = ViewHigh;
}

double NormalizedArcAngle(double A)
{
    while (A > 360)
        A -= 360;
    while (A < 0)
        A += 360;
    return A;
}

} // namespace

void InitShapePainters()
{
    ThinStrokes = false;
    StrokeLineProc = DrawWideLine;
    OutlineLineProc = DrawWideLineOutline;
}

void DrawBoardDot(TCoord X, TCoord Y)
{
    BoardToScreenPoint(X, Y);
    DrawPixel(X, Y);
}

void FillCircle(TCoord X, TCoord Y, TCoord R)
{
    std::int32_t Radius = Px(R);
    BoardToScreenPoint(X, Y);
    if (Radius <= 0) {
        DrawPixel(X, Y);
    } else if (Radius == 1) {
        FillPixelCross(X, Y);
    } else {
        FillScreenDisc(X, Y, Radius);
    }
}

void FillScreenDisc(std::int32_t X, std::int32_t Y, std::int32_t R)
{
    if (R <= 0) {
        DrawPixel(X, Y);
        return;
    }
    SetPenWidth(1);
    R = std::min(R, MaxScreenRadius);
    FillEllipse(X - R, Y - R, X + R, Y + R);
}

void DrawCircleOutline(TCoord X, TCoord Y, TCoord R)
{
    const std::int32_t Radius = Px(R);
    if (Radius <= 1) {
        FillCircle(X, Y, R);
        return;
    }
    if (R * GetBoardZoom() > 1000) {
        DrawWideArcOutline(X, Y, 0, 360, R, 0);
        return;
    }
    // The one-pixel arc from 0 to 360 degrees that the arc outline would draw, without its angle work: both
    // ends lie on the circle's right-hand point.
    BoardToScreenPoint(X, Y);
    auto At
        = [](std::int64_t V) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX)); };
    const std::int32_t Left = At(std::int64_t { X } - Radius), Right = At(std::int64_t { X } + Radius);
    const std::int32_t Top = At(std::int64_t { Y } - Radius), Bottom = At(std::int64_t { Y } + Radius);
    SetPenWidth(1);
    DrawArcOutline(Left, Top, Right, Bottom, Right, Y, Right, Y);
}

void FillHalfCircle(TCoord X, TCoord Y, TCoord R, bool LeftHalf)
{
    std::int32_t Radius = Px(R);
    BoardToScreenPoint(X, Y);
    FillScreenHalfDisc(X, Y, Radius, LeftHalf);
}

void FillScreenHalfDisc(std::int32_t X, std::int32_t Y, std::int32_t R, bool LeftHalf)
{
    if (R <= 0) {
        DrawPixel(X, Y);
        return;
    }
    SetPenWidth(1);
    R = std::min(R, MaxScreenRadius);
    FillHalfDisc(X - R, Y - R, X + R, Y + R, LeftHalf);
}

void DrawWideLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    std::int32_t Width = ThinStrokes ? 1 : Px(W);
    if (InXorMode()) {
        DrawWideLineOutline(X1, Y1, X2, Y2, W);
        return;
    }
    if (Y1 == Y2 && Width > 1) {
        DrawWideHorizontalLine(X1, Y1, X2, Y2, W);
        return;
    }
    if (X1 == X2 && Width > 1) {
        DrawWideVerticalLine(X1, Y1, X2, Y2, W);
        return;
    }
    Width = std::min(std::max(Width, 1), 2 * MaxScreenRadius);
    if (!BoardToScreenLineOrdered(X1, Y1, X2, Y2, ScreenClipMargin + Width))
        return;
    if (Width <= 3 && Width > 1) {
        // Two or three pixels wide: neighbouring one-pixel lines across the steeper axis. A round pen
        // shows no roundness at this size and costs the window system many times more.
        SetPenWidth(1);
        const bool Steep = std::abs(Y2 - Y1) > std::abs(X2 - X1);
        DrawLineBand(X1, Y1, X2, Y2, -(Width / 2), Width, Steep);
        return;
    }
    SetPenWidth(Width);
    DrawLine(X1, Y1, X2, Y2);
}

void DrawWideVerticalLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    ClipAxisToView(Y1, Y2, GetBoardViewY1(), GetBoardViewY2());
    if (!BoardToScreenLineOrdered(X1, Y1, X2, Y2))
        return;
    if (ThinStrokes) {
        SetPenWidth(1);
        DrawLine(X1, Y1, X2, Y2);
        return;
    }
    std::int32_t H = std::min(Px(W / 2), MaxScreenRadius);
    FillRoundRect(X1 - H, Y1 - H, X2 + H, Y2 + H, 2 * H);
}

void DrawWideHorizontalLine(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    ClipAxisToView(X1, X2, GetBoardViewX1(), GetBoardViewX2());
    if (!BoardToScreenLineOrdered(X1, Y1, X2, Y2))
        return;
    if (ThinStrokes) {
        SetPenWidth(1);
        DrawLine(X1, Y1, X2, Y2);
        return;
    }
    std::int32_t H = std::min(Px(W / 2), MaxScreenRadius);
    X1 = std::max(X1, 0);
    X2 = std::min(X2, GetClientRight());
    FillRoundRect(X1 - H, Y1 - H, X2 + H, Y2 + H, 2 * H);
}

void DrawWideLineOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord W)
{
    if (X2 < X1) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    std::int32_t H = Px(Round(W / 2.0));
    SetPenWidth(1);
    if (ThinStrokes || H <= 1) {
        if (BoardToScreenLineOrdered(X1, Y1, X2, Y2))
            DrawLine(X1, Y1, X2, Y2);
        return;
    }
    H = std::min(H, MaxScreenRadius);
    if (X1 == X2) {
        ClipAxisToView(Y1, Y2, GetBoardViewY1(), GetBoardViewY2());
        if (!BoardToScreenLineOrdered(X1, Y1, X2, Y2, ScreenClipMargin + H))
            return;
        // (X1, Y1) is now the upper end on the screen.
        DrawLine(X1 - H, Y1, X2 - H, Y2);
        DrawLine(X1 + H, Y1, X2 + H, Y2);
        DrawScreenArc(X2, Y2, 180, 360, H);
        DrawScreenArc(X1, Y1, 0, 180, H);
        return;
    }
    if (Y1 == Y2) {
        ClipAxisToView(X1, X2, GetBoardViewX1(), GetBoardViewX2());
        if (!BoardToScreenLineOrdered(X1, Y1, X2, Y2, ScreenClipMargin + H))
            return;
        DrawLine(X1, Y1 - H, X2, Y2 - H);
        DrawLine(X1, Y1 + H, X2, Y2 + H);
        DrawScreenArc(X2, Y2, 270, 90, H);
        DrawScreenArc(X1, Y1, 90, 270, H);
        return;
    }
    DrawWideLineOutlineSlanted(X1, Y1, X2, Y2, W);
}

void FillBoardRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (BoardToScreenRect(X1, Y1, X2, Y2))
        FillScreenRect(X1, Y1, X2, Y2);
}

void DrawBoardRectOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    SetPenWidth(1);
    if (BoardToScreenRect(X1, Y1, X2, Y2))
        DrawRectOutline(X1, Y1, X2, Y2);
}

void DrawBoardFocusRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    SetPenWidth(1);
    if (BoardToScreenRect(X1, Y1, X2, Y2))
        DrawFocusRectangle(X1, Y1, X2, Y2);
}

void FillBoardQuad(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4)
{
    SetPenWidth(1);
    BoardToScreenPoint(X1, Y1);
    BoardToScreenPoint(X2, Y2);
    BoardToScreenPoint(X3, Y3);
    BoardToScreenPoint(X4, Y4);
    FillQuad(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void DrawBoardQuadOutline(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2, TCoord X3, TCoord Y3, TCoord X4, TCoord Y4)
{
    SetPenWidth(1);
    BoardToScreenPoint(X1, Y1);
    BoardToScreenPoint(X2, Y2);
    BoardToScreenPoint(X3, Y3);
    BoardToScreenPoint(X4, Y4);
    const std::int32_t P[5][2] = { { X1, Y1 }, { X2, Y2 }, { X3, Y3 }, { X4, Y4 }, { X1, Y1 } };
    for (int I = 0; I < 4; ++I) {
        std::int32_t A = P[I][0], B = P[I][1], C = P[I + 1][0], D = P[I + 1][1];
        if (ClipScreenLine(A, B, C, D))
            DrawLine(A, B, C, D);
    }
}

void FillBoardOctagon(TCoord X, TCoord Y, TCoord HX, TCoord HY, double Angle)
{
    if (InXorMode()) {
        DrawBoardOctagonOutline(X, Y, HX, HY, Angle);
        return;
    }
    BoardToScreenPoint(X, Y);
    SetPenWidth(1);
    FillOctagon(X, Y, Px(HX), Px(HY), Angle);
}

void DrawBoardOctagonOutline(TCoord X, TCoord Y, TCoord HX, TCoord HY, double Angle)
{
    BoardToScreenPoint(X, Y);
    SetPenWidth(1);
    DrawOctagonOutline(X, Y, Px(HX), Px(HY), Angle);
}

void FillOblong(TCoord X, TCoord Y, TCoord HX, TCoord HY)
{
    if (InXorMode()) {
        DrawOblongOutline(X, Y, HX, HY);
        return;
    }
    BoardToScreenPoint(X, Y);
    std::int32_t H = Px(HX), V = Px(HY);
    SetPenWidth(1);
    FillRoundRect(X - H, Y - V, X + H, Y + V, static_cast<std::int32_t>(2 * OblongOutline(H, V).Radius));
}

void DrawOblongOutline(TCoord X, TCoord Y, TCoord HX, TCoord HY)
{
    BoardToScreenPoint(X, Y);
    std::int32_t H = Px(HX), V = Px(HY);
    SetPenWidth(1);
    DrawRoundRectOutline(X - H, Y - V, X + H, Y + V, static_cast<std::int32_t>(2 * OblongOutline(H, V).Radius));
}

void DrawDiagonalCross(TCoord X, TCoord Y, TCoord L)
{
    SetPenWidth(1);
    BoardToScreenPoint(X, Y);
    std::int32_t D = Px(L);
    if (D <= 0)
        return; // arms of no length draw nothing
    DrawLine(X - D, Y - D, X + D, Y + D);
    DrawLine(X - D, Y + D, X + D, Y - D);
}

void DrawUprightCross(TCoord X, TCoord Y, TCoord L)
{
    SetPenWidth(1);
    BoardToScreenPoint(X, Y);
    std::int32_t D = Px(L);
    if (D <= 0)
        return;
    DrawLine(X - D, Y, X + D, Y);
    DrawLine(X, Y - D, X, Y + D);
}

void DrawScreenArc(double CX, double CY, double Start, double End, double R)
{
    double SX = 0, SY = 0, EX = 0, EY = 0;
    PointOnCircle(CX, CY, R, Start, SX, SY);
    PointOnCircle(CX, CY, R, End, EX, EY);
    if (std::fabs(Start - End) < 2 && Round(SX) == Round(EX) && Round(SY) == Round(EY))
        return;
    SY = 2 * CY - SY;
    EY = 2 * CY - EY;
    SetPenWidth(1);
    DrawArcOutline(
        Round(CX - R), Round(CY - R), Round(CX + R), Round(CY + R), Round(SX), Round(SY), Round(EX), Round(EY));
}

void DrawScreenWideArc(double CX, double CY, double Start, double End, std::int32_t R, std::int32_t W)
{
    if (R < 1)
        return;
    double SX = 0, SY = 0, EX = 0, EY = 0;
    PointOnCircle(CX, CY, R, Start, SX, SY);
    PointOnCircle(CX, CY, R, End, EX, EY);
    if (std::fabs(Start - End) < 2 && Round(SX) == Round(EX) && Round(SY) == Round(EY))
        return;
    SetPenWidth(1);
    if (W < 2) {
        DrawArcOutline(Round(CX - R), Round(CY - R), Round(CX + R), Round(CY + R), Round(SX), Round(2 * CY - SY),
            Round(EX), Round(2 * CY - EY));
        return;
    }
    // The band between the inner and the outer radius, span by span: concentric one-pixel arcs would
    // leave a moire of unpainted pixels between them.
    FillArcBand(Round(CX), FlipScreenY(Round(CY)), Start, End, R - W / 2, R + W / 2);
}

void DrawArcPolyline(double W, double CX, double CY, double Start, double End, double R)
{
    SetPenWidth(std::min(Round(W), 2 * MaxScreenRadius));
    double SX = 0, SY = 0, EX = 0, EY = 0;
    PointOnCircle(CX, CY, R, Start, SX, SY);
    PointOnCircle(CX, CY, R, End, EX, EY);
    double Sweep = Start > End ? 360 - (Start - End) : End - Start;
    double K = R > 0 ? 1800 / (std::numbers::pi * R) : 20;
    K = std::clamp(K, 0.1, 20.0);
    double N = Sweep / K;
    std::int32_t Steps = N > 500 ? 500 : N < 5 ? 5 : Round(N);
    LastPolylineSteps = Steps;
    double Step = Sweep / Steps;
    double Angle = Start;
    std::int32_t PrevX = Round(SX), PrevY = Round(SY);
    double LastDirection = -32767;
    for (std::int32_t I = 1; I <= Steps; ++I) {
        Angle += Step;
        if (Angle > 360)
            Angle -= 360;
        if (I == Steps) {
            DrawScreenLineCulled(PrevX, PrevY, Round(EX), Round(EY));
            break;
        }
        double PX = 0, PY = 0;
        PointOnCircle(CX, CY, R, Angle, PX, PY);
        double Direction = GetLineAngle(PX, PY, PrevX, PrevY);
        if (Direction == LastDirection)
            continue;
        DrawScreenLineCulled(PrevX, PrevY, Round(PX), Round(PY));
        LastDirection = Direction;
        PrevX = Round(PX);
        PrevY = Round(PY);
    }
}

std::int32_t GetLastArcPolylinePieces()
{
    return LastPolylineSteps;
}

void DrawScreenLineCulled(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2)
{
    if ((X1 < 0 && X2 < 0) || (Y1 < 0 && Y2 < 0) || (X1 > GetClientRight() && X2 > GetClientRight())
        || (Y1 > GetClientBottom() && Y2 > GetClientBottom()))
        return;
    Y1 = FlipScreenY(Y1);
    Y2 = FlipScreenY(Y2);
    if (ClipScreenLine(X1, Y1, X2, Y2, ScreenClipMargin + GetPenWidth()))
        DrawLine(X1, Y1, X2, Y2);
}

void DrawWideArcOutline(TCoord CX, TCoord CY, double Start, double End, TCoord R, TCoord W)
{
    std::int32_t X = CX, Y = CY;
    BoardToScreenPoint(X, Y);
    const std::int32_t Width = Px(W), Radius = Px(R);
    const double Real = R * GetBoardZoom();
    if (Real > 1000) {
        const std::int32_t H = Width / 2;
        DrawArcPolyline(1, X, FlipScreenY(Y), Start, End, Real + H);
        DrawArcPolyline(1, X, FlipScreenY(Y), Start, End, Real - H);
        DrawScreenEndCap(X, Y, Start, Real, H);
        DrawScreenEndCap(X, Y, End, Real, H);
    } else if (Width >= 2) {
        const std::int32_t H = Width / 2;
        DrawScreenArc(X, Y, Start, End, Radius + H);
        DrawScreenArc(X, Y, Start, End, Radius - H);
        DrawScreenEndCap(X, Y, Start, Radius, H);
        DrawScreenEndCap(X, Y, End, Radius, H);
    } else {
        DrawScreenArc(X, Y, Start, End, Radius);
    }
}

void DrawWideArc(TCoord CX, TCoord CY, double Start, double End, TCoord R, TCoord W)
{
    if (InXorMode()) {
        DrawWideArcOutline(CX, CY, Start, End, R, W);
        return;
    }
    const double Zoom = GetBoardZoom();
    const std::int32_t UX = Round(Zoom * (static_cast<double>(CX) - GetBoardViewX1()));
    const std::int32_t UY = Round(Zoom * (static_cast<double>(CY) - GetBoardViewY1()));
    std::int32_t X = CX, Y = CY;
    BoardToScreenPoint(X, Y);
    const std::int32_t Width = std::max(Px(W), 1), Radius = Px(R);
    const std::int32_t H = Width / 2;
    if (Width >= 10 && Radius + H <= MaxScreenRadius) {
        FillArcBand(UX, UY, Start, End, Radius - H, Radius + H);
        std::int32_t PX = 0, PY = 0;
        ScreenPointOnCircle(X, Y, Start, Radius, PX, PY);
        FillScreenDisc(PX, PY, H);
        ScreenPointOnCircle(X, Y, End, Radius, PX, PY);
        FillScreenDisc(PX, PY, H);
    } else if (Radius > 1000 || (Radius > 200 && Width > 3) || Width >= 10) {
        DrawArcPolyline(Width, X, FlipScreenY(Y), Start, End, Radius);
    } else {
        DrawScreenWideArc(X, Y, Start, End, Radius, Width);
    }
}

void FillArcBand(std::int32_t CX, std::int32_t CY, double Start, double End, std::int32_t RInner, std::int32_t ROuter)
{
    SetPenWidth(1);
    RInner = std::max(RInner, 0);
    if (ROuter < 0)
        return;
    Start = NormalizedArcAngle(Start);
    End = NormalizedArcAngle(End);
    const bool Gather = ROuter <= GatheredBandRadius && !BandPixels.Gathering && !InXorMode();
    const bool Whole = Gather && CX - ROuter >= 0 && CX + ROuter <= GetClientRight() && CY - ROuter >= 0
        && CY + ROuter <= GetClientBottom();
    const TBandShape Shape { Start, End, RInner, ROuter };
    if (Whole) {
        const auto Kept = KeptBands.find(Shape);
        if (Kept != KeptBands.end()) {
            DrawBandRuns(Kept->second, CX, CY);
            return;
        }
    }
    if (Gather) {
        BandPixels.Gathering = true;
        BandPixels.Keys.clear();
    }
    if (Start < End) {
        FillArcBandPart(CX, CY, Start, End, RInner, ROuter);
    } else {
        FillArcBandPart(CX, CY, Start, 360, RInner, ROuter);
        FillArcBandPart(CX, CY, 0, End, RInner, ROuter);
    }
    if (Gather) {
        BandPixels.Gathering = false;
        static std::vector<TBandRun> Runs;
        GatheredBandRuns(Runs);
        DrawBandRuns(Runs, 0, 0);
        if (Whole) {
            if (KeptBands.size() >= KeptBandsMax)
                KeptBands.clear();
            std::vector<TBandRun>& Kept = KeptBands[Shape];
            for (const TBandRun& R : Runs)
                Kept.push_back({ R.Row - CY, R.First - CX, R.Last - CX });
        }
    }
}

int OctantOfAngle(double A)
{
    if (!std::isfinite(A))
        return 1;
    if (A > 720)
        A -= std::trunc(A / 360) * 360;
    while (A > 360)
        A -= 360;
    while (A < 0)
        A += 360;
    if (A == 360)
        return 8;
    return static_cast<int>(std::trunc(A / 45)) + 1;
}

std::uint8_t FullOctantMask(double Start, double End)
{
    std::uint8_t Mask = 0;
    for (int I = 1; I <= 8; ++I)
        if (45.0 * (I - 1) >= Start && 45.0 * I <= End)
            Mask |= static_cast<std::uint8_t>(1u << (8 - I));
    return Mask;
}

void DrawHorizontalSpan(std::int32_t X1, std::int32_t X2, std::int32_t Y)
{
    if (X1 > X2)
        std::swap(X1, X2);
    if (X2 < 0 || X1 > GetClientRight() || Y < 0 || Y > GetClientBottom())
        return;
    X1 = std::max(X1, 0);
    X2 = std::min(X2, GetClientRight());
    DrawHorizontalLine(X1, X2, FlipScreenY(Y));
}

void DrawVerticalSpan(std::int32_t X, std::int32_t Y1, std::int32_t Y2)
{
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    if (Y2 < 0 || Y1 > GetClientBottom() || X < 0 || X > GetClientRight())
        return;
    Y1 = std::max(Y1, 0);
    Y2 = std::min(Y2, GetClientBottom());
    DrawVerticalLine(X, FlipScreenY(Y1), FlipScreenY(Y2));
}
