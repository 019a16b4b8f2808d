// The Auto Place options dialog.
#include "ui/placement/auto_place_dialog.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "placement/placement_settings.h"
#include "platform/controls.h"
#include "ui/placement/auto_place_commands.h"
#include "uikit/dialog_controls.h"
#include "uikit/service_routines.h"

// Shows the current board's placement settings and, on OK, writes them back and posts the command
// that starts the run. SetupWindow and Ok mirror each other control for control, so a new setting
// has to be added to both. The run button is bound to RunClicked, which goes through Ok and
// therefore stores and starts in the same way.
TAutoPlaceDialog::TAutoPlaceDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_AUTOPLACE")
{
    BindCommand(AutoPlaceRunButton, &TAutoPlaceDialog::RunClicked);
}

void TAutoPlaceDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    const TPlacementSetup& P = *GetPlacementSetup();
    // Lengths are shown in the board's own units, so the same stored value may read differently on
    // another board.
    const bool Mil = IsBoardImperialUnits();
    SetEditLength(D, AutoPlaceGridEdit, P.PlacementGrid, Mil);
    SetEditLength(D, AutoPlaceLargeClearanceEdit, P.LargeComponentClearance, Mil);
    SetEditLength(D, AutoPlaceSmallClearanceEdit, P.SmallComponentClearance, Mil);
    LimitDlgItemText(D, AutoPlaceNetList1Edit, NetListTextLimit);
    LimitDlgItemText(D, AutoPlaceNetList2Edit, NetListTextLimit);
    SetDlgItemText(D, AutoPlaceNetList1Edit, P.BypassNet1);
    SetDlgItemText(D, AutoPlaceNetList2Edit, P.BypassNet2);
    CheckDlgButton(D, AutoPlaceGroupCheck, P.UseGrouping ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(D, AutoPlaceLocalRadio, AutoPlaceGlobalRadio,
        P.UseGlobalPlacement ? AutoPlaceGlobalRadio : AutoPlaceLocalRadio);
    CheckDlgButton(D, AutoPlaceRotateCheck, P.UseRotation ? BST_CHECKED : BST_UNCHECKED);
}

void TAutoPlaceDialog::Ok(Message& Msg)
{
    const HWindow D = Handle();
    TPlacementSetup& P = *GetPlacementSetup();
    GetEditLength(D, AutoPlaceGridEdit, P.PlacementGrid);
    // The grid is clamped as soon as it is read, so an out-of-range entry does not stay in the
    // settings. The two clearances are kept as GetEditLength leaves them.
    P.PlacementGrid = ClampPlacementGrid(P.PlacementGrid);
    GetEditLength(D, AutoPlaceLargeClearanceEdit, P.LargeComponentClearance);
    GetEditLength(D, AutoPlaceSmallClearanceEdit, P.SmallComponentClearance);
    // The edit accepts up to 255 characters but 79 are kept: a list of 100 loses its last 21. An
    // empty text passes through substr unchanged.
    P.BypassNet1 = GetDlgItemText(D, AutoPlaceNetList1Edit).substr(0, StoredNetListLength);
    P.BypassNet2 = GetDlgItemText(D, AutoPlaceNetList2Edit).substr(0, StoredNetListLength);
    P.UseGrouping = IsDlgButtonChecked(D, AutoPlaceGroupCheck) == BST_CHECKED;
    P.UseGlobalPlacement = IsDlgButtonChecked(D, AutoPlaceGlobalRadio) == BST_CHECKED;
    P.UseRotation = IsDlgButtonChecked(D, AutoPlaceRotateCheck) == BST_CHECKED;
    TBaseDialog::Ok(Msg);
    // The run starts once the dialog has closed.
    PostCommand(RunAutoPlaceCommand);
}

void TAutoPlaceDialog::RunClicked(Message& Msg)
{
    Ok(Msg);
}
