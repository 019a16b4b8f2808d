// Board coordinates to client pixels and back, clipping, snapping and view placement.
#include "view/view_transform.h"

#include "model/board.h"
#include "model/units.h"
#include "platform/input.h"
#include "platform/window.h"
#include "services/rounding.h"
#include "view/drawing_layer.h"

#include <algorithm>
#include <cmath>

// Converts between board units and client pixels, cuts shapes to the client area, snaps locations
// and decides which part of the board is in view. Drawing passes board values through the
// conversion to the clip; the pointer goes the other way, from client pixels to a stored cursor
// location that is then snapped. Cursor location and view centre are the same stored pair, and the
// placement routines work out the view's corner from it, the zoom and the client rectangle.
TViewPointerHooks ViewPointerHooks;

namespace {

// Round(A * B / C) in extended precision, as the clip's intersection formula asks.
std::int32_t ScaledQuotient(std::int64_t A, std::int64_t B, std::int64_t C)
{
    long double Q = static_cast<long double>(A) * static_cast<long double>(B) / static_cast<long double>(C);
    return Round(static_cast<double>(Q));
}

TCoord ClampToBoard(double V)
{
    if (V > BoardLimit)
        V = BoardLimit;
    if (V < 0)
        V = 0;
    return Round(V);
}

void PointerClientPos(std::int32_t& X, std::int32_t& Y)
{
    // The client's top left corner remains the answer when there is no hook and the window or the
    // pointer cannot be read.
    X = GetClientLeft();
    Y = GetClientTop();
    if (ViewPointerHooks.GetPointerClientPos) {
        ViewPointerHooks.GetPointerClientPos(X, Y);
        return;
    }
    const HWindow Window = static_cast<HWindow>(GetBoardWindow());
    Point P;
    if (Window && IsWindow(Window) && GetCursorPos(P) && ScreenToClient(Window, P)) {
        X = P.x;
        Y = P.y;
    }
}

// Steps 4 to 7 of centring: the corner on a whole pixel, the view kept on the board.
void PlaceViewFromCorner(double X1, double Y1, double W, double H)
{
    // Going to pixels and back puts the corner on a whole pixel: at zoom 0.01 a corner at 1234
    // becomes 12 pixels and comes back as 1200.
    X1 = ScreenToBoardLength(BoardToScreenLength(Round(X1)));
    Y1 = ScreenToBoardLength(BoardToScreenLength(Round(Y1)));
    X1 = std::max(X1, 0.0);
    Y1 = std::max(Y1, 0.0);
    // Keeps corner plus extent within the board. ViewExtentAtZoom caps W and H at BoardLimit, so
    // this upper bound is not negative.
    X1 = std::min(X1, BoardLimit - W);
    Y1 = std::min(Y1, BoardLimit - H);
    X1 = std::max(X1, 0.0);
    Y1 = std::max(Y1, 0.0);
    double X2 = std::min(X1 + W, static_cast<double>(BoardLimit));
    double Y2 = std::min(Y1 + H, static_cast<double>(BoardLimit));
    SetBoardViewArea(Round(X1), Round(Y1), Round(X2), Round(Y2));
    SetBoardPaintArea(Round(X1), Round(Y1), Round(X2), Round(Y2));
}

void ViewExtentAtZoom(double& W, double& H)
{
    double Zoom = GetBoardZoom();
    W = H = BoardLimit;
    if (Zoom > 0) {
        W = std::min((GetClientRight() - GetClientLeft()) / Zoom, static_cast<double>(BoardLimit));
        H = std::min((GetClientBottom() - GetClientTop()) / Zoom, static_cast<double>(BoardLimit));
    }
}

} // namespace

std::int32_t ScaleToScreenExactly(TCoord U, double Zoom)
{
    return RoundToPixel(static_cast<double>(static_cast<long double>(U) * Zoom));
}

TCoord ScreenToBoardLength(std::int32_t P)
{
    double Zoom = GetBoardZoom();
    if (Zoom <= 0)
        return P;
    double Reciprocal = 1.0 / Zoom;
    return Round(static_cast<double>(static_cast<long double>(P) * Reciprocal));
}

std::int32_t FlipScreenY(std::int32_t V)
{
    return GetClientTop() + GetClientBottom() - V;
}

void BoardToScreenSegment(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    BoardToScreenPoint(X1, Y1);
    BoardToScreenPoint(X2, Y2);
}

bool BoardToScreenLineClipped(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin)
{
    BoardToScreenSegment(X1, Y1, X2, Y2);
    return ClipScreenLine(X1, Y1, X2, Y2, Margin);
}

bool BoardToScreenLineOrdered(
    std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin)
{
    BoardToScreenSegment(X1, Y1, X2, Y2);
    // Ordering must come before the clip, which rounds as it moves first one end and then the
    // other; the same segment stored the other way round could otherwise be cut a pixel
    // differently.
    OrderScreenLine(X1, Y1, X2, Y2);
    return ClipScreenLine(X1, Y1, X2, Y2, Margin);
}

// The same direction whichever way round the segment is stored, so XOR images cancel exactly.
void OrderScreenLine(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    if (X1 == X2 && Y1 > Y2) {
        std::swap(Y1, Y2);
    } else if (Y1 == Y2 && X1 > X2) {
        std::swap(X1, X2);
    } else if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
}

bool BoardToScreenRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    // Sorting is done in board units. The flip then reverses the Y order, so on return Y1 is the
    // lower edge on the screen.
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    if (X1 > X2)
        std::swap(X1, X2);
    BoardToScreenPoint(X1, Y1);
    BoardToScreenPoint(X2, Y2);
    return ClampScreenRect(X1, Y1, X2, Y2);
}

std::int32_t ScreenClipLeft()
{
    return GetClientLeft() - ScreenClipMargin;
}

std::int32_t ScreenClipTop()
{
    return GetClientTop() - ScreenClipMargin;
}

std::int32_t ScreenClipRight()
{
    return GetClientRight() + ScreenClipMargin;
}

std::int32_t ScreenClipBottom()
{
    return GetClientBottom() + ScreenClipMargin;
}

bool ClipScreenLine(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2, std::int32_t Margin)
{
    // The window follows the real client rectangle (a fixed -100..2000 window cut lines on large
    // screens), and a segment that misses it is dropped instead of collapsing onto an edge.
    const std::int32_t XMin = BoardClientRect.Left - Margin, XMax = BoardClientRect.Right + Margin;
    const std::int32_t YMin = BoardClientRect.Top - Margin, YMax = BoardClientRect.Bottom + Margin;
    // Both ends inside (nearly every segment of a repaint): no step below moves either.
    if (X1 >= XMin && X1 <= XMax && X2 >= XMin && X2 <= XMax && Y1 >= YMin && Y1 <= YMax && Y2 >= YMin && Y2 <= YMax)
        return true;
    // Beyond one side with both ends, the line cannot cross the window. The test also keeps A2 -
    // A1 from being zero in the first step below.
    if ((X1 < XMin && X2 < XMin) || (X1 > XMax && X2 > XMax) || (Y1 < YMin && Y2 < YMin) || (Y1 > YMax && Y2 > YMax))
        return false;
    std::int64_t A1 = X1, B1 = Y1, A2 = X2, B2 = Y2;
    // First end onto the window, each step reading what the steps before it left.
    if (A1 < XMin) {
        // The crossing is measured back from the second end, while A1 still has its old value.
        // With XMin -100, (-300,0)-(100,400) gives 400 - Round(400 * 200 / 400) = 200, so the
        // first end becomes (-100,200).
        B1 = B2 - ScaledQuotient(B2 - B1, A2 - XMin, A2 - A1);
        A1 = XMin;
    }
    if (A1 > XMax) {
        B1 = B2 - ScaledQuotient(B2 - B1, A2 - XMax, A2 - A1);
        A1 = XMax;
    }
    if (B1 < YMin) {
        A1 = A2 - ScaledQuotient(A2 - A1, B2 - YMin, B2 - B1);
        B1 = YMin;
    }
    if (B1 > YMax) {
        A1 = A2 - ScaledQuotient(A2 - A1, B2 - YMax, B2 - B1);
        B1 = YMax;
    }
    // Then the second end.
    if (A2 < XMin) {
        B2 = B1 + ScaledQuotient(B2 - B1, XMin - A1, A2 - A1);
        A2 = XMin;
    }
    if (A2 > XMax) {
        B2 = B1 + ScaledQuotient(B2 - B1, XMax - A1, A2 - A1);
        A2 = XMax;
    }
    if (B2 < YMin) {
        A2 = A1 + ScaledQuotient(A2 - A1, YMin - B1, B2 - B1);
        B2 = YMin;
    }
    if (B2 > YMax) {
        A2 = A1 + ScaledQuotient(A2 - A1, YMax - B1, B2 - B1);
        B2 = YMax;
    }
    // A segment that passes outside a corner ends up with an end still beyond the window.
    auto Inside = [&](std::int64_t X, std::int64_t Y) { return X >= XMin && X <= XMax && Y >= YMin && Y <= YMax; };
    if (!Inside(A1, B1) || !Inside(A2, B2))
        return false;
    // The arguments are written after both ends have passed, so a false answer leaves them as they
    // came in.
    X1 = static_cast<std::int32_t>(A1);
    Y1 = static_cast<std::int32_t>(B1);
    X2 = static_cast<std::int32_t>(A2);
    Y2 = static_cast<std::int32_t>(B2);
    return true;
}

bool ClampScreenRect(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2)
{
    const std::int32_t XMin = ScreenClipLeft(), XMax = ScreenClipRight();
    const std::int32_t YMin = ScreenClipTop(), YMax = ScreenClipBottom();
    // Visibility is settled before the clamp, because clamped corners lie within the window
    // wherever they were before.
    bool Visible
        = std::max(X1, X2) >= XMin && std::min(X1, X2) <= XMax && std::max(Y1, Y2) >= YMin && std::min(Y1, Y2) <= YMax;
    X1 = std::clamp(X1, XMin, XMax);
    X2 = std::clamp(X2, XMin, XMax);
    Y1 = std::clamp(Y1, YMin, YMax);
    Y2 = std::clamp(Y2, YMin, YMax);
    return Visible;
}

double SnapToGrid(double V)
{
    double G = GetSnapGrid();
    // No grid (or a corrupt one) leaves the value as it is instead of dividing by zero.
    if (!(G > 0) || !std::isfinite(V))
        return V;
    // A is the grid multiple toward zero, B the next one away from zero, and a tie goes to B. With
    // grid 25, 37.5 gives 50 and -37.5 gives -50.
    double A = std::trunc(V / G) * G;
    double B = V < 0 ? A - G : A + G;
    return std::fabs(B - V) <= std::fabs(A - V) ? B : A;
}

void SnapCursorToGrid()
{
    double G = GetSnapGrid();
    double X = GetBoardViewCenterX();
    double Y = GetBoardViewCenterY();
    if (G > 0) {
        // One pass each for G > 0: the location is pulled one grid step inside the nearer edge.
        if (Y < GetBoardViewY1())
            Y = Round(GetBoardViewY1() + G);
        if (X < GetBoardViewX1())
            X = Round(GetBoardViewX1() + G);
        if (Y > GetBoardViewY2())
            Y = Round(GetBoardViewY2() - G);
        if (X > GetBoardViewX2())
            X = Round(GetBoardViewX2() - G);
    }
    // The grid is counted from the board origin. With origin 1000 and grid 25, location 1040 has
    // offset 40, which snaps to 50 and gives 1050. The clamp comes last, so a result at the
    // board's edge may be off the grid.
    TCoord OX = GetBoardOriginX(), OY = GetBoardOriginY();
    SetBoardViewCenterX(ClampToBoard(OX + static_cast<double>(Round(SnapToGrid(X - OX)))));
    SetBoardViewCenterY(ClampToBoard(OY + static_cast<double>(Round(SnapToGrid(Y - OY)))));
}

void GetMouseBoardPosition(TCoord& X, TCoord& Y)
{
    std::int32_t PX = 0, PY = 0;
    PointerClientPos(PX, PY);
    std::int32_t MX = PX;
    // Client Y grows downward and board Y upward, so the height is taken from the client's bottom:
    // with bottom 600, a pointer at 580 is 20 pixels up.
    std::int32_t MY = GetClientBottom() - PY;
    X = ClampToBoard(static_cast<double>(ScreenToBoardLength(MX)) + GetBoardViewX1());
    Y = ClampToBoard(static_cast<double>(ScreenToBoardLength(MY)) + GetBoardViewY1());
}

void SetCursorFromMouse()
{
    TCoord X = 0, Y = 0;
    GetMouseBoardPosition(X, Y);
    // The raw location is stored first because SnapCursorToGrid works on the stored pair. The
    // readout follows last, when the snapped location is in place.
    SetBoardViewCenterX(X);
    SetBoardViewCenterY(Y);
    SnapCursorToGrid();
    if (ViewPointerHooks.UpdateCursorReadout)
        ViewPointerHooks.UpdateCursorReadout();
}

void CenterViewOnCursor()
{
    RefreshBoardClientRect();
    double W = 0, H = 0;
    ViewExtentAtZoom(W, H);
    PlaceViewFromCorner(GetBoardViewCenterX() - W / 2, GetBoardViewCenterY() - H / 2, W, H);
}

void AnchorViewAtPointer()
{
    RefreshBoardClientRect();
    std::int32_t PX = 0, PY = 0;
    PointerClientPos(PX, PY);
    double Zoom = GetBoardZoom();
    double A = 0, B = 0;
    // A and B are the pointer's distance from the view's lower left corner in board units. Taking
    // them off the cursor location brings that location under the pointer: 200 pixels at zoom 0.01
    // make A 20000, so a cursor at 50000 gives a left edge of 30000, before the limits of
    // PlaceViewFromCorner.
    if (Zoom > 0) {
        A = std::clamp(PX / Zoom, 0.0, static_cast<double>(BoardLimit));
        B = std::clamp((GetClientBottom() - PY) / Zoom, 0.0, static_cast<double>(BoardLimit));
    }
    double W = 0, H = 0;
    ViewExtentAtZoom(W, H);
    PlaceViewFromCorner(GetBoardViewCenterX() - A, GetBoardViewCenterY() - B, W, H);
}

void ZoomToRect(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    X1 = std::clamp(X1, 0, BoardLimit);
    Y1 = std::clamp(Y1, 0, BoardLimit);
    X2 = std::clamp(X2, 0, BoardLimit);
    Y2 = std::clamp(Y2, 0, BoardLimit);
    // The smaller ratio fits both sides: a client of 800 by 600 and a rectangle of 100000 by 50000
    // give 0.008 and 0.012, so 0.008 is set.
    double DX = std::fabs(static_cast<double>(X2) - X1);
    double DY = std::fabs(static_cast<double>(Y2) - Y1);
    double CW = GetClientRight() - GetClientLeft();
    double CH = GetClientBottom() - GetClientTop();
    // A rectangle without width or height takes its scale from the other side alone; a point keeps the
    // zoom and is only centred.
    if (DX > 0 && DY > 0)
        SetBoardZoom(CH / DY > CW / DX ? CW / DX : CH / DY);
    else if (DX > 0)
        SetBoardZoom(CW / DX);
    else if (DY > 0)
        SetBoardZoom(CH / DY);
    // CenterViewOnCursor centres on the cursor location, so the cursor is moved to the middle of
    // the rectangle for that call. It goes back if its old place lies in the new view, edges
    // included; otherwise it stays in the middle.
    TCoord OldX = GetBoardViewCenterX(), OldY = GetBoardViewCenterY();
    SetBoardViewCenterX(Round((static_cast<double>(X2) + X1) / 2));
    SetBoardViewCenterY(Round((static_cast<double>(Y2) + Y1) / 2));
    CenterViewOnCursor();
    if (GetBoardViewX1() <= OldX && OldX <= GetBoardViewX2() && GetBoardViewY1() <= OldY && OldY <= GetBoardViewY2()) {
        SetBoardViewCenterX(OldX);
        SetBoardViewCenterY(OldY);
    }
}

std::string FormatSnappedLength(TCoord V)
{
    // The value is snapped as a distance from zero, without the board origin that SnapCursorToGrid
    // takes off.
    std::string Text = FormatCoord(static_cast<TCoord>(Round(SnapToGrid(static_cast<double>(V)))));
    if (Text.size() > 80)
        Text.resize(80);
    return Text;
}
