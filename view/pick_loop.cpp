// Least form of the pick loop until the loop itself lands: its flags, cursor placement and the
// readout; the cross image is not drawn yet, so it is never shown.
#include "view/pick_loop.h"

#include "model/board.h"
#include "model/rounding.h"
#include "model/units.h"
#include "platform/input.h"
#include "platform/window.h"
#include "view/drawing_layer.h"
#include "view/feedback.h"
#include "view/renderer.h"
#include "view/view_transform.h"

namespace {
bool PickInProgress = false;
bool AutoPanArmed = true;
} // namespace

namespace {
void PointerInBoardWindow(std::int32_t& X, std::int32_t& Y)
{
    Point P;
    if (!GetCursorPos(P) || !ScreenToClient(static_cast<HWindow>(GetBoardWindow()), P))
        return;
    X = P.x;
    Y = P.y;
}
} // namespace

void InitPickLoop()
{
    ViewPointerHooks.GetPointerClientPos = PointerInBoardWindow;
    ViewPointerHooks.UpdateCursorReadout = UpdateCursorReadout;
}

bool IsPickInProgress()
{
    return PickInProgress;
}
void SetPickInProgress(bool InProgress)
{
    PickInProgress = InProgress;
}
void SetAutoPanArmed(bool Armed)
{
    AutoPanArmed = Armed;
}
bool IsAutoPanArmed()
{
    return AutoPanArmed;
}

void MoveCursorTo(TCoord X, TCoord Y)
{
    SetBoardViewCenterX(X);
    SetBoardViewCenterY(Y);
    if (X < GetBoardViewX1() || X > GetBoardViewX2() || Y < GetBoardViewY1() || Y > GetBoardViewY2()) {
        CenterViewOnCursor();
        RefreshBoardWindow();
    }
    MovePointerToCursor();
}

void MovePointerToCursor()
{
    if (!CurrentBoard)
        return;
    bool Saved = PickInProgress;
    PickInProgress = true;
    std::int32_t X = GetBoardViewCenterX();
    std::int32_t Y = GetBoardViewCenterY();
    BoardToScreenPoint(X, Y);
    Point P { X, Y };
    if (ClientToScreen(static_cast<HWindow>(GetBoardWindow()), P))
        SetCursorPos(P.x, P.y);
    PickInProgress = Saved;
}

bool IsBoardCursorShown()
{
    return false;
}
void ShowBoardCursor() { }
void HideBoardCursor() { }
void ToggleBoardCursorImage() { }

void UpdateCursorReadout()
{
    if (!CurrentBoard)
        return;
    auto Axis = [](TCoord Location, TCoord Origin) {
        std::string Text = FormatCoord(Round(SnapToGrid(static_cast<double>(Location) - Origin)));
        return Text.size() > 20 ? Text.substr(0, 20) : Text;
    };
    SetStatusLeftPane("X:" + Axis(GetBoardViewCenterX(), GetBoardOriginX()) + " "
        + "Y:" + Axis(GetBoardViewCenterY(), GetBoardOriginY()));
}
