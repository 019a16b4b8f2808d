// The Setup Autorouter dialog.
#include "ui/autoroute/router_setup_dialog.h"

#include "autoroute/router_setup.h"
#include "model/board.h"
#include "model/settings_records.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/texts.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

#include <cstdint>

namespace {

namespace Ids = Dlg::SetupRouter;
// Edits the current board's router settings in a modal dialog. SetupWindow copies the record from
// GetRouterSetup into the controls, and Ok reads the controls back into the same record before the
// base closes the window. Both walk the same runs of control ids and use list positions as stored
// values, so a change to a control or a list has to be made on both sides. A button can also run a
// set-up function supplied by the caller while the dialog is disabled.
constexpr int ShapeBasedButton = Ids::ShapeBased;
constexpr int FirstDirectionCombo = Ids::TopLayer, LastDirectionCombo = Ids::BottomLayer;
constexpr int HuggingBeforeCombo = Ids::Before100, HuggingAfterCombo = Ids::After100, ViaModeCombo = Ids::Vias;
constexpr int FirstPassCheck = Ids::PreRouter;
constexpr int SmoothAnyCheck = Ids::SmoothAny, FixedRadiusCheck = Ids::FixedRadius, UseArcsCheck = Ids::UseArcs;
constexpr int MazePassesEdit = Ids::Edit302, SmoothPassesEdit = Ids::Edit303;
constexpr int FirstHuggingRadio = Ids::NoHugging, LastHuggingRadio = Ids::Spreading406;
constexpr int GridEdit = Ids::RoutingGrid, TrackWidthEdit = Ids::TrackWidth, ViaSizeEdit = Ids::ViaSize,
              ViaHoleEdit = Ids::ViaHole, MiterRadiusEdit = Ids::Radius;
constexpr int BlindBuriedCheck = Ids::BlindBuriedVias;
// The loops below walk the layer combos and the pass checks as runs of ids.
static_assert(LastDirectionCombo - FirstDirectionCombo == 15 && Ids::SMDFanOut - FirstPassCheck == 8);

// The nine pass switches of the pass checks, in their order.
std::uint8_t TRouterSetup::*const PassSwitches[] = { &TRouterSetup::PreRouter, &TRouterSetup::SmdStringer,
    &TRouterSetup::MemoryPass, &TRouterSetup::LineProbe, &TRouterSetup::MazePass, &TRouterSetup::SmoothPass,
    &TRouterSetup::MiterCorners, &TRouterSetup::AddArcs, &TRouterSetup::SmdFanOut };

// The position in the list is the value stored in HuggingBefore and HuggingAfter: 0 is No Hugging,
// 1 Hugging, 2 Spreading. Reordering the names would change the meaning of settings already
// stored.
const char* const HuggingNames[] = { "No Hugging", "Hugging", "Spreading" };
const char* const ViaModeNames[] = { "Thru-Hole Only", "Blind & Buried", "None" };

// The items go in before the selection is set, because a combo box can select only an item it
// already holds. A Selection past the last item leaves nothing selected.
void FillCombo(HWindow D, int Id, int Selection, std::initializer_list<std::string> Items)
{
    for (const std::string& Item : Items)
        AddDlgItemString(D, Id, Item);
    SendDlgItemMessage(D, Id, CB_SETCURSEL, static_cast<WParam>(Selection));
}

// A negative index means that nothing is selected, and the old value Was is kept; without the test
// the cast would turn -1 into 255.
std::uint8_t Selection(HWindow D, int Id, std::uint8_t Was)
{
    const int Index = GetDlgItemCurSel(D, Id);
    return Index >= 0 ? static_cast<std::uint8_t>(Index) : Was;
}

// A check box in the indeterminate state counts as off.
bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

void Check(HWindow D, int Id, bool On)
{
    CheckDlgButton(D, Id, On ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

TRouterSetupDialog::TRouterSetupDialog(Window* Parent, bool (*ShapeRouterSetup)(Window* Parent))
    : TBaseDialog(Parent, "SETUP_ROUTER")
    , ShapeRouterSetup(ShapeRouterSetup)
{
    BindCommand(ShapeBasedButton, [this](Message&) {
        // The member is named through this-> because the constructor's parameter has the same name
        // and is not captured by the lambda.
        if (!this->ShapeRouterSetup)
            return;
        // The dialog stays disabled until the other set-up returns, so that OK or Cancel cannot
        // close it underneath. The function's result is not used.
        DisableDialogWindow(Handle());
        this->ShapeRouterSetup(this);
        EnableDialogWindow(Handle());
    });
}

void TRouterSetupDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    const TRouterSetup& R = *GetRouterSetup();
    const bool Mil = IsBoardImperialUnits();
    Check(D, BlindBuriedCheck, R.BlindBuriedVias);
    for (int Id = FirstHuggingRadio; Id <= LastHuggingRadio; ++Id)
        Check(D, Id, false);
    SetMeasureTextFine(D, GridEdit, R.RoutingGrid, Mil);
    SetEditLength(D, TrackWidthEdit, R.TrackWidth, Mil);
    SetEditLength(D, ViaSizeEdit, R.ViaSize, Mil);
    SetEditLength(D, ViaHoleEdit, R.ViaHole, Mil);
    SetEditLength(D, MiterRadiusEdit, R.MiterRadius, Mil);
    // The 16 combos stand for LayerDirection[1] to [16]: the top layer's id gives index 1, and the
    // bottom layer's, 15 higher, gives 16. The stored direction counts from 0 while the names
    // count from 1, so a stored 2 selects the third item, GetRouteLayerName(3).
    for (int Id = FirstDirectionCombo; Id <= LastDirectionCombo; ++Id)
        FillCombo(D, Id, R.LayerDirection[static_cast<std::size_t>(Id - FirstDirectionCombo + 1)],
            { GetRouteLayerName(1), GetRouteLayerName(2), GetRouteLayerName(3), GetRouteLayerName(4) });
    FillCombo(D, HuggingBeforeCombo, R.HuggingBefore, { HuggingNames[0], HuggingNames[1], HuggingNames[2] });
    FillCombo(D, HuggingAfterCombo, R.HuggingAfter, { HuggingNames[0], HuggingNames[1], HuggingNames[2] });
    FillCombo(D, ViaModeCombo, R.ViaMode, { ViaModeNames[0], ViaModeNames[1], ViaModeNames[2] });
    for (int I = 0; I < 9; ++I)
        Check(D, FirstPassCheck + I, R.*PassSwitches[I]);
    Check(D, SmoothAnyCheck, R.SmoothAny);
    Check(D, FixedRadiusCheck, R.FixedRadius);
    Check(D, UseArcsCheck, R.UseArcs);
    SetEditInteger(D, MazePassesEdit, R.MazePasses);
    SetEditInteger(D, SmoothPassesEdit, R.SmoothPasses);
    EnableWindow(GetDlgItem(D, ShapeBasedButton), ShapeRouterSetup != nullptr);
}

void TRouterSetupDialog::Ok(Message& Msg)
{
    // Read before the base closes the window.
    const HWindow D = Handle();
    TRouterSetup& R = *GetRouterSetup();
    // The grid is read into a local that starts from the stored value, because it enters the
    // record through ExactRoutingGrid and StoreRoutingGrid, unlike the lengths below, which are
    // read straight into their fields.
    double Grid = R.RoutingGrid;
    bool Mil = IsBoardImperialUnits();
    GetMeasureValue(D, GridEdit, Grid, Mil);
    GetEditLength(D, TrackWidthEdit, R.TrackWidth);
    GetEditLength(D, ViaSizeEdit, R.ViaSize);
    GetEditLength(D, ViaHoleEdit, R.ViaHole);
    GetEditLength(D, MiterRadiusEdit, R.MiterRadius);
    StoreRoutingGrid(R, ExactRoutingGrid(Grid));
    for (int Id = FirstDirectionCombo; Id <= LastDirectionCombo; ++Id) {
        // A reference, so the old direction serves as the fallback when the combo has no
        // selection, and the result lands in the same element.
        auto& Direction = R.LayerDirection[static_cast<std::size_t>(Id - FirstDirectionCombo + 1)];
        Direction = Selection(D, Id, Direction);
    }
    for (int I = 0; I < 9; ++I)
        R.*PassSwitches[I] = Checked(D, FirstPassCheck + I) ? 1 : 0;
    R.HuggingBefore = Selection(D, HuggingBeforeCombo, R.HuggingBefore);
    R.HuggingAfter = Selection(D, HuggingAfterCombo, R.HuggingAfter);
    // The via mode goes through StoreViaMode instead of a plain assignment; keep it so when
    // changing this list of fields.
    StoreViaMode(R, Selection(D, ViaModeCombo, R.ViaMode));
    R.SmoothAny = Checked(D, SmoothAnyCheck) ? 1 : 0;
    R.FixedRadius = Checked(D, FixedRadiusCheck) ? 1 : 0;
    R.UseArcs = Checked(D, UseArcsCheck) ? 1 : 0;
    GetEditInteger(D, MazePassesEdit, R.MazePasses);
    GetEditInteger(D, SmoothPassesEdit, R.SmoothPasses);
    TBaseDialog::Ok(Msg);
}

// Returns once the dialog has closed. The result of the modal run is not needed, since Ok has by
// then written the settings into the board's record.
void RunRouterSetupDialog(bool (*ShapeRouterSetup)(Window* Parent))
{
    // The dialog deletes itself when it closes.
    RunModalDialog(new TRouterSetupDialog(MainFrameWindow(), ShapeRouterSetup));
}
