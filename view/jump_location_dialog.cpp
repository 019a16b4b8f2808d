// The Jump > New Location dialog.
#include "view/jump_location_dialog.h"

#include "model/board.h"
#include "resources/dialog_ids.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"

#include <algorithm>

// Passes a point through a modal dialog by way of these two variables. RunJumpLocation loads them,
// SetupWindow shows them in the edit fields and Ok reads the fields back; the caller's values
// change only after IDOK.
TCoord JumpLocationX = 0, JumpLocationY = 0;

namespace {

// How far from the origin a jump may go.
constexpr TCoord CoordLimit = 999'990'000;

} // namespace

TJumpLocationDialog::TJumpLocationDialog(Window* Parent)
    : TBaseDialog(Parent, "JUMP_LOCATION")
{
}

void TJumpLocationDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    SetEditLength(Handle(), Dlg::JumpLocation::XLocation, JumpLocationX, IsBoardImperialUnits());
    SetEditLength(Handle(), Dlg::JumpLocation::YLocation, JumpLocationY, IsBoardImperialUnits());
}

void TJumpLocationDialog::Ok(Message& Msg)
{
    // The fields are read before the base class handles OK, so the variables are filled when
    // RunModalDialog returns.
    GetEditLength(Handle(), Dlg::JumpLocation::XLocation, JumpLocationX);
    GetEditLength(Handle(), Dlg::JumpLocation::YLocation, JumpLocationY);
    TBaseDialog::Ok(Msg);
}

bool RunJumpLocation(TCoord& X, TCoord& Y)
{
    JumpLocationX = X;
    JumpLocationY = Y;
    if (RunModalDialog(new TJumpLocationDialog(MainFrameWindow())) != IDOK)
        return false;
    // Clamping keeps later sums with the origin manageable: an entry of 1,200,000,000 comes back
    // as 999,990,000.
    X = std::clamp(JumpLocationX, -CoordLimit, CoordLimit);
    Y = std::clamp(JumpLocationY, -CoordLimit, CoordLimit);
    return true;
}
