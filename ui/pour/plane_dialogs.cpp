// The polygon plane dialogs.
#include "ui/pour/plane_dialogs.h"

#include "model/board.h"
#include "model/containers.h"
#include "model/designator_lookup.h"
#include "model/settings_records.h"
#include "platform/controls.h"
#include "pour/polygon_planes.h"
#include "resources/dialog_ids.h"
#include "services/texts.h"
#include "ui/pour/polygon_commands.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

#include <algorithm>

// Copies the board's polygon setup into the controls of one dialog and, on a valid OK, back again.
// The same class serves two uses: placing also starts from the current layer, switches to the
// chosen one on OK and then posts the command that asks for the outline, while the options use
// only edits the setup. How the options dialog ended is both returned and kept in the flag below,
// so it can be read later.
bool PlaneOptionsCancelled = false;

namespace {

namespace Ids = Dlg::SetupBackplane;
constexpr int VerticalCheck = Ids::Vertical, HorizontalCheck = Ids::Horizontal, ConnectCheck = Ids::ConnectToNet103,
              DeadCopperCheck = Ids::RemoveDeadCopper;
constexpr int OctagonsRadio = Ids::Octagons, ArcsRadio = Ids::Arcs, FillsRadio = Ids::Fills, TracksRadio = Ids::Tracks,
              SameNetCheck = Ids::PourOverSameNet;
// The net combo carries the "Connect to Net" label; the check beside it is ConnectToNet103.
constexpr int SplitPlaneCheck = Ids::SplitPlane, NetCombo = Ids::ConnectToNet, LayerCombo = Ids::Layer,
              GridEdit = Ids::GridSize, WidthEdit = Ids::TrackWidth;

bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

void Check(HWindow D, int Id, bool On)
{
    CheckDlgButton(D, Id, On ? BST_CHECKED : BST_UNCHECKED);
}

} // namespace

TPlaneDialog::TPlaneDialog(Window* Parent, bool IsPlace)
    : TBaseDialog(Parent, "SETUP_BACKPLANE")
    , Place(IsPlace)
{
    if (Place)
        NumberNets();
}

void TPlaneDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    TPolygonSetup* S = GetPolygonSetup();
    const bool Mil = IsBoardImperialUnits();
    SetEditLength(D, GridEdit, S->GridSize, Mil);
    SetEditLength(D, WidthEdit, S->TrackWidth, Mil);
    Check(D, VerticalCheck, S->HatchVertical);
    Check(D, HorizontalCheck, S->HatchHorizontal);
    Check(D, DeadCopperCheck, S->RemoveDeadCopper);
    Check(D, OctagonsRadio, S->UseOctagons);
    Check(D, ArcsRadio, !S->UseOctagons);
    Check(D, FillsRadio, S->UseFills);
    Check(D, TracksRadio, !S->UseFills);
    Check(D, SameNetCheck, S->PourOverSameNet);
    if (Place) {
        Check(D, ConnectCheck, S->ConnectToNet);
        // The setup takes the current layer before the combo is filled, because the layer row and
        // the split check below are both derived from S->Layer.
        S->Layer = GetCurrentLayer();
    }
    for (int L = FirstLayer; L <= LastLayer; ++L)
        AddDlgItemString(D, LayerCombo, GetLayerName(L));
    // Rows count from 0 and layers from 1: layer 3 selects row 2, and Ok turns row 2 back into
    // layer 3.
    SendDlgItemMessage(D, LayerCombo, CB_SETCURSEL, static_cast<WParam>(std::max(S->Layer - 1, 0)));
    Check(D, SplitPlaneCheck, S->Layer >= FirstPlaneLayer && S->Layer <= LastPlaneLayer);
    AddDlgItemString(D, NetCombo, "No Net");
    int Nets = 0;
    ForEachNet([&](TNet* N) {
        AddDlgItemString(D, NetCombo, N->Name);
        ++Nets;
    });
    // Row 0 is the "No Net" line added first, so net number 2 picks the second net; a number
    // beyond the list is held to its last row.
    SendDlgItemMessage(D, NetCombo, CB_SETCURSEL, static_cast<WParam>(std::clamp<int>(S->NetNumber, 0, Nets)));
}

void TPlaneDialog::Ok(Message& Msg)
{
    const HWindow D = Handle();
    TPolygonSetup* S = GetPolygonSetup();
    TCoord Grid = S->GridSize, Width = S->TrackWidth;
    GetEditLength(D, GridEdit, Grid);
    GetEditLength(D, WidthEdit, Width);
    // A grid or width of zero or less would never step a hatch line: the dialog stays open.
    if (Grid <= 0 || Width <= 0) {
        Beep();
        ShowErrorText(BadPlaneSettingsText());
        return;
    }
    // The setup is written only after both lengths have passed, so a refused OK leaves it as it
    // was.
    S->GridSize = Grid;
    S->TrackWidth = Width;
    // The split check overrules the hatch checks: both directions are stored as off even if they
    // are ticked.
    const bool Split = Checked(D, SplitPlaneCheck);
    S->HatchVertical = Checked(D, VerticalCheck) && !Split;
    S->HatchHorizontal = Checked(D, HorizontalCheck) && !Split;
    S->RemoveDeadCopper = Checked(D, DeadCopperCheck);
    S->UseOctagons = Checked(D, OctagonsRadio);
    S->UseFills = Checked(D, FillsRadio);
    S->PourOverSameNet = Checked(D, SameNetCheck);
    // A negative answer, as for no selection, counts as row 0 and gives layer 1.
    S->Layer = static_cast<TLayer>(std::max(GetDlgItemCurSel(D, LayerCombo), 0) + 1);
    if (Place)
        SetCurrentLayer(S->Layer);
    S->NetNumber = std::max(GetDlgItemCurSel(D, NetCombo), 0);
    // Row 0 means no net, so the flag follows the net chosen in the combo.
    S->ConnectToNet = S->NetNumber != 0;
    TBaseDialog::Ok(Msg);
    if (Place)
        PostCommand(PlacePolygonPlaneCommand);
}

void ExecutePlacePlaneDialog()
{
    RunModalDialog(new TPlaneDialog(MainFrameWindow(), true));
}

bool ExecutePlaneOptionsDialog()
{
    // Any ending but IDOK counts as cancelled.
    PlaneOptionsCancelled = RunModalDialog(new TPlaneDialog(MainFrameWindow(), false)) != IDOK;
    return !PlaneOptionsCancelled;
}
