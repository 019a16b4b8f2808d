// The zoom and pan commands and the rubber-band pickers.
#include "view/zoom_pan.h"

#include "model/board.h"
#include "model/extents.h"
#include "services/confirmations.h"
#include "services/rounding.h"
#include "services/services.h"
#include "uikit/service_routines.h"
#include "view/drawing_layer.h"
#include "view/layer_colors.h"
#include "view/pick_loop.h"
#include "view/renderer.h"
#include "view/shape_painters.h"
#include "view/value_popups.h"
#include "view/view_transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

// Carries out the zoom commands and the rubber-band pickers. A command that changes the zoom first
// keeps the current zoom and centre for Zoom Last, then sets the new zoom and repaints through the
// application's hooks. The pickers take a first point, let a band follow the cursor and return
// ordered corners, which the window commands hand to ZoomToRect.
double LastZoom = -1.0;
TCoord LastViewCenterX = 0;
TCoord LastViewCenterY = 0;
// Set while PickAndZoom runs, so that a window or point zoom started during the pick returns at
// once.
bool ZoomWindowActive = false;
// The band's corners are shared because DrawRubberBand, as an overlay painter, takes no arguments.
TCoord BandX1 = 0, BandY1 = 0, BandX2 = 0, BandY2 = 0;

namespace {

constexpr int FirstCornerPromptId = 131;
// The empty pixels Zoom All leaves between the board's extents and each side of the window.
constexpr int ExtentMarginPixels = 2;
constexpr int SecondCornerPromptId = 371;

void Refresh()
{
    CallHook(ApplicationHooks.RefreshHook);
}

// The overlays set aside while a picker owns the screen, and the status message it replaces.
struct TOverlayPause {
    TOverlayPainterTable Saved {};
    std::string Message;
    TOverlayPause()
    {
        // The painters run while still registered, so that XOR images already on the screen
        // cancel; after the table is cleared this would draw nothing.
        RunOverlayPainters();
        SaveOverlayPainters(Saved);
        ClearOverlayPainters();
        Message = GetStatusMessage();
    }
    ~TOverlayPause()
    {
        SetStatusMessage(Message);
        // The table must be back before the painters run, or the overlays would stay off the
        // screen.
        RestoreOverlayPainters(Saved);
        ToggleBoardCursorImage();
        RunOverlayPainters();
    }
    TOverlayPause(const TOverlayPause&) = delete;
    TOverlayPause& operator=(const TOverlayPause&) = delete;
};

double ClientAspect()
{
    RefreshBoardClientRect();
    double W = GetClientRight() - GetClientLeft();
    double H = GetClientBottom() - GetClientTop();
    // A client without width or height counts as square, which keeps AspectCorners from dividing
    // by zero.
    if (W == 0 || H == 0)
        return 1.0;
    return std::fabs(W / H);
}

enum class TBandKind { Free, Centred, Aspect };

bool PickBand(TBandKind Kind, const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1,
    TCoord& X2, TCoord& Y2)
{
    std::string First = Prompt1.substr(0, 80), Second = Prompt2.substr(0, 80);
    SetStatusMessage(First);
    std::int16_t Key = 0;
    PickPoint(Key);
    ClearStatusMessage();
    if (Key != pk_Accept)
        return false;
    const TCoord CX = GetBoardViewCenterX(), CY = GetBoardViewCenterY();
    BandX1 = BandX2 = CX;
    BandY1 = BandY2 = CY;
    const double A = Kind == TBandKind::Free ? 1.0 : ClientAspect();
    AddOverlayPainter(DrawRubberBand);
    DrawRubberBand();
    for (;;) {
        SetStatusMessage(Second);
        do {
            RunPickLoop(Key, 0, 0, BoardLimit, BoardLimit);
            // The band is on the screen when the loop is entered, so this XOR draw erases it at
            // the old corners; the draw after the switch shows it at the new ones. Changing the
            // corners without this pair would leave a stray band behind.
            DrawRubberBand();
            const TCoord PX = GetBoardViewCenterX(), PY = GetBoardViewCenterY();
            switch (Kind) {
            case TBandKind::Free:
                BandX2 = PX;
                BandY2 = PY;
                break;
            case TBandKind::Centred:
                AspectCorners(true, A, CX, CY, PX, PY, BandX1, BandY1, BandX2, BandY2);
                break;
            case TBandKind::Aspect:
                AspectCorners(false, A, CX, CY, PX, PY, BandX1, BandY1, BandX2, BandY2);
                break;
            }
            DrawRubberBand();
        } while (!IsEnterOrEscapeKey(Key));
        ClearStatusMessage();
        DrawRubberBand();
        // A band without area is refused. It was just erased, so it is drawn again before the loop
        // goes on, whose first draw expects it on the screen.
        if (Key == pk_Accept && (BandX1 == BandX2 || BandY1 == BandY2)) {
            ShowNoAreaError();
            DrawRubberBand();
            continue;
        }
        break;
    }
    // This empties the whole table and not just the band's entry, so overlays that must survive
    // have to be saved beforehand, as TOverlayPause does.
    ClearOverlayPainters();
    X1 = BandX1;
    Y1 = BandY1;
    X2 = BandX2;
    Y2 = BandY2;
    if (X1 > X2)
        std::swap(X1, X2);
    if (Y1 > Y2)
        std::swap(Y1, Y2);
    return Key != pk_Cancel;
}

} // namespace

void AspectCorners(
    bool Centred, double A, TCoord CX, TCoord CY, TCoord PX, TCoord PY, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    double DX = std::fabs(static_cast<double>(PX) - CX);
    double DY = std::fabs(static_cast<double>(PY) - CY);
    // The longer distance is kept and the other is derived from it. With A 2, distances 100 and 30
    // become 100 by 50, while 40 and 60 become 120 by 60.
    if (DY < DX)
        DY = Round(DX / A);
    else
        DX = Round(DY * A);
    if (Centred) {
        X1 = Round(CX - DX);
        Y1 = Round(CY - DY);
        X2 = Round(CX + DX);
        Y2 = Round(CY + DY);
        return;
    }
    // A pointer level with the corner counts as right of it or above it, so the band has a
    // direction even when one distance is zero.
    const double SX = PX >= CX ? 1 : -1;
    const double SY = PY >= CY ? 1 : -1;
    X1 = CX;
    Y1 = CY;
    X2 = Round(CX + SX * DX);
    Y2 = Round(CY + SY * DY);
}

void SaveZoomForLast()
{
    LastZoom = GetBoardZoom();
    GetBoardViewCenter(LastViewCenterX, LastViewCenterY);
}

void ApplyZoomView()
{
    AnchorViewAtPointer();
    Refresh();
}

namespace {
// One zoom step: at the limit a beep and no change; otherwise the new zoom, anchored at the pointer.
template <class TStep>
void StepZoom(bool AtLimit, TStep Step)
{
    if (!CurrentBoard)
        return;
    // Saved before the limit test, so a step that ends in a beep also replaces what Zoom Last
    // returns to.
    SaveZoomForLast();
    if (AtLimit) {
        Beep();
        return;
    }
    SetBoardZoom(Step(GetBoardZoom()));
    if (GetBoardZoom() != LastZoom)
        ApplyZoomView();
}
} // namespace

void ZoomOut()
{
    // Halves until the next step would reach or pass MinZoom, then lands on it exactly: 3 *
    // MinZoom goes to 1.5 * MinZoom and then to MinZoom.
    StepZoom(GetBoardZoom() <= MinZoom, [](double Z) { return Z > 2 * MinZoom ? Z / 2 : MinZoom; });
}

void ZoomIn()
{
    StepZoom(GetBoardZoom() >= MaxZoom, [](double Z) { return Z < MaxZoom / 2 ? Z * 2 : MaxZoom; });
}

void ZoomOutStep()
{
    // The step is a fixed amount, so it is coarse at low zoom and fine at high zoom: from 2e-5 it
    // halves the zoom, from 0.02 it takes off 0.05 percent.
    StepZoom(GetBoardZoom() <= MinZoom, [](double Z) { return Z > 1.04e-5 ? Z - 1e-5 : MinZoom; });
}

void ZoomInStep()
{
    StepZoom(GetBoardZoom() >= MaxZoom, [](double Z) { return Z < 0.03199 ? Z + 1e-5 : MaxZoom; });
}

void ZoomToBoardExtents()
{
    if (!CurrentBoard)
        return;
    SaveZoomForLast();
    if (IsBoardModified())
        UpdateBoardExtents();
    TCoord X1 = GetBoardExtentX1(), Y1 = GetBoardExtentY1(), X2 = GetBoardExtentX2(), Y2 = GetBoardExtentY2();
    // Fitted exactly, the lowest edge lands on the pixel past the client's last row (its bottom is
    // exclusive) and the view's corner is rounded to a whole pixel, so the edges of the board were cut:
    // a margin of a few pixels keeps the whole board inside the window.
    RefreshBoardClientRect();
    const double Inner = 2.0 * ExtentMarginPixels;
    const double CW = GetClientRight() - GetClientLeft() - Inner, CH = GetClientBottom() - GetClientTop() - Inner;
    const double DX = static_cast<double>(X2) - X1, DY = static_cast<double>(Y2) - Y1;
    double Zoom = 0;
    if (CW > 0 && CH > 0 && DX > 0 && DY > 0)
        Zoom = std::min(CW / DX, CH / DY);
    else if (CW > 0 && DX > 0)
        Zoom = CW / DX;
    else if (CH > 0 && DY > 0)
        Zoom = CH / DY;
    if (Zoom > 0) {
        // Turns the pixel margin into board units. For a client 804 wide and extents 102400 wide,
        // with width deciding, the zoom is 800 / 102400 = 0.0078125 and the margin 256; the grown
        // width 102912 then gives ZoomToRect the same zoom, 804 / 102912.
        const double Margin = std::ceil(ExtentMarginPixels / Zoom);
        auto Grown = [](double V) { return static_cast<TCoord>(std::clamp(V, 0.0, static_cast<double>(BoardLimit))); };
        X1 = Grown(X1 - Margin);
        Y1 = Grown(Y1 - Margin);
        X2 = Grown(X2 + Margin);
        Y2 = Grown(Y2 + Margin);
    }
    ZoomToRect(X1, Y1, X2, Y2);
    Refresh();
}

void ZoomLast()
{
    if (!CurrentBoard || LastZoom < 0)
        return;
    // Copied before SaveZoomForLast overwrites them with the present view, so repeating the
    // command switches between two views.
    double Zoom = LastZoom;
    TCoord X = LastViewCenterX, Y = LastViewCenterY;
    SaveZoomForLast();
    SetBoardZoom(Zoom);
    MoveCursorTo(X, Y);
    ApplyZoomView();
}

void ZoomPan()
{
    CallHook(ApplicationHooks.PanRefreshHook);
}

void ZoomRedraw()
{
    Refresh();
}

void ZoomSelect()
{
    if (!CurrentBoard)
        return;
    SaveZoomForLast();
    double Zoom = GetBoardZoom();
    // A dismissed popup leaves Zoom as it was, so the comparison below finds no change and nothing
    // is repainted.
    PopupZoom(Zoom);
    SetBoardZoom(Zoom);
    if (GetBoardZoom() != LastZoom)
        ZoomPan();
}

namespace {
void PickAndZoom(bool Centred)
{
    if (ZoomWindowActive || !CurrentBoard)
        return;
    ZoomWindowActive = true;
    SaveZoomForLast();
    {
        TOverlayPause Pause;
        TCoord X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        bool Picked = Centred
            ? PickCenteredWindow("Select Center of Zoomed Window", "Select Corner of Zoomed Window", X1, Y1, X2, Y2)
            : PickZoomWindow(GetStringText(FirstCornerPromptId), GetStringText(SecondCornerPromptId), X1, Y1, X2, Y2);
        // The board is tested again because the pick loop ran since the first test. Zoom and
        // repaint stay inside the pause, so the overlays return on the finished picture.
        if (Picked && CurrentBoard) {
            ZoomToRect(X1, Y1, X2, Y2);
            Refresh();
        }
    }
    ZoomWindowActive = false;
}
} // namespace

void ZoomWindow()
{
    PickAndZoom(false);
}

void ZoomPoint()
{
    PickAndZoom(true);
}

void ZoomToArea(TCoord X1, TCoord Y1, TCoord X2, TCoord Y2)
{
    if (!CurrentBoard)
        return;
    SaveZoomForLast();
    TOverlayPause Pause;
    ZoomToRect(X1, Y1, X2, Y2);
    Refresh();
}

bool PickRectangle(
    const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    return PickBand(TBandKind::Free, Prompt1, Prompt2, X1, Y1, X2, Y2);
}

bool PickCenteredWindow(
    const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    return PickBand(TBandKind::Centred, Prompt1, Prompt2, X1, Y1, X2, Y2);
}

bool PickZoomWindow(
    const std::string& Prompt1, const std::string& Prompt2, TCoord& X1, TCoord& Y1, TCoord& X2, TCoord& Y2)
{
    return PickBand(TBandKind::Aspect, Prompt1, Prompt2, X1, Y1, X2, Y2);
}

void DrawRubberBand()
{
    // In XOR mode a second draw at the same corners removes the first, which is how PickBand
    // erases the band.
    SetDrawMode(dm_Xor);
    SelectLayerColor(SelectionSlot);
    DrawBoardFocusRect(BandX1, BandY1, BandX2, BandY2);
}
