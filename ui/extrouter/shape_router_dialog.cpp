/*
 * Shows the board's external router settings in a dialog and writes them back on OK. Most controls
 * are listed in tables that pair a control id with a member of TShapeRouterSetup; SetupWindow and
 * Ok walk the same tables, so a setting added to one is both shown and stored. The sort radios,
 * the direction radios and the program list are handled by hand. EditDoList stores part of the
 * settings ahead of OK, because the do-list dialog it opens through the hook reads them from the
 * record.
 */
#include "ui/extrouter/shape_router_dialog.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "platform/controls.h"
#include "resources/dialog_ids.h"
#include "uikit/dialog_controls.h"
#include "uikit/service_routines.h"

#include <iterator>

#include <cstdint>

TShapeRouterDialogHooks ShapeRouterDialogHooks;

namespace {

constexpr int EditDoListButton = Dlg::SetupCct::EditDoFile;
constexpr int ProgramList = Dlg::SetupCct::Router;
constexpr int FirstSortRadio = Dlg::SetupCct::Smart;
constexpr int FirstDirectionRadio = Dlg::SetupCct::Up;
// RouterProgram stores the position in this list, so reordering the names would change the meaning
// of saved settings.
constexpr const char* ProgramNames[] = { "sp4p", "sp10", "sp20", "sp50", "spDOS" };

using S = TShapeRouterSetup;

// Pairs a check box with its flag. The pointer to member lets one loop reach any flag of the
// record it is given.
struct TFlagControl {
    int Id;
    std::uint8_t S::*Field;
};
constexpr TFlagControl FlagControls[] = {
    { 201, &S::PinSetbackOn },
    { 202, &S::SlantSetbackOn },
    { 203, &S::BendSetbackOn },
    { 204, &S::TJunctionSetbackOn },
    { 205, &S::BusPass },
    { 206, &S::QuitWhenDone },
    { 208, &S::SeedVias },
    { 209, &S::CriticPass },
    { 210, &S::FanoutPass },
    { 211, &S::MiterPass },
    { 212, &S::RecornerPass },
    { 213, &S::FanoutPowerPins },
    { 214, &S::FanoutSignalPins },
    { 215, &S::BusDiagonal },
    { 216, &S::FanoutIn },
    { 217, &S::FanoutOut },
    { 218, &S::FanoutShareVias },
    { 219, &S::FanoutSharePads },
    { 220, &S::ForceVias },
    { 221, &S::SpreadPass },
    { 222, &S::RemoveConflicts },
    { 223, &S::UseDoFile },
    { 224, &S::ReorderNets },
    { 225, &S::LockPreRoutes },
    { 226, &S::UseAdv10 },
    { 227, &S::UseHyb10 },
    { 228, &S::UseDfm10 },
    { 229, &S::MinimizePins },
};
// The flags that decide which commands the do-list dialog offers, repeated from FlagControls so
// that EditDoList can store them without the rest.
constexpr TFlagControl CommandSetControls[] = { { 226, &S::UseAdv10 }, { 227, &S::UseHyb10 }, { 228, &S::UseDfm10 } };

struct TLengthControl {
    int Id;
    TCoord S::*Field;
};
constexpr TLengthControl LengthControls[] = {
    { 401, &S::PinSetback },
    { 402, &S::SlantSetback },
    { 403, &S::BendSetback },
    { 404, &S::TJunctionSetback },
    { 408, &S::SeedViaDistance },
};

struct TCountControl {
    int Id;
    std::int16_t S::*Field;
};
constexpr TCountControl CountControls[] = {
    { 409, &S::RoutePasses },
    { 410, &S::CleanPasses },
    { 411, &S::FanoutPasses },
    { 412, &S::FilterPasses },
};

struct TGridControl {
    int Id;
    double S::*Field;
};
constexpr TGridControl GridControls[] = { { 406, &S::WireGrid }, { 407, &S::ViaGrid } };

// Takes a range rather than an array, so that the full table and the short one share it. Each flag
// is stored as exactly 0 or 1.
void StoreFlags(HWindow D, S& R, const TFlagControl* First, const TFlagControl* Last)
{
    for (const TFlagControl* F = First; F != Last; ++F)
        R.*(F->Field) = IsDlgButtonChecked(D, F->Id) == BST_CHECKED ? 1 : 0;
}

// With nothing selected (a damaged setting selects no entry) the executable stays as it was.
void StoreProgram(HWindow D, S& R)
{
    if (const int Index = GetDlgItemCurSel(D, ProgramList); Index >= 0)
        R.RouterProgram = static_cast<std::int16_t>(Index);
}

} // namespace

TShapeRouterDialog::TShapeRouterDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_CCT")
{
    BindCommand(EditDoListButton, &TShapeRouterDialog::EditDoList);
}

void TShapeRouterDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    const S& R = *GetShapeRouterSetup();
    const bool Mil = IsBoardImperialUnits();
    for (const TFlagControl& F : FlagControls)
        CheckDlgButton(D, F.Id, R.*F.Field != 0 ? BST_CHECKED : BST_UNCHECKED);
    for (const TLengthControl& F : LengthControls)
        SetEditLength(D, F.Id, R.*F.Field, Mil);
    for (const TCountControl& F : CountControls)
        SetEditInteger(D, F.Id, R.*F.Field);
    for (const TGridControl& F : GridControls)
        SetMeasureTextFine(D, F.Id, R.*F.Field, Mil);
    for (const char* Name : ProgramNames)
        AddDlgItemString(D, ProgramList, Name);
    SendDlgItemMessage(D, ProgramList, CB_SETCURSEL, static_cast<WParam>(R.RouterProgram));
    // Clears every id from the first sort radio to the second direction radio, so that only the
    // two buttons checked next are set.
    for (int Id = FirstSortRadio; Id <= FirstDirectionRadio + 1; ++Id)
        CheckDlgButton(D, Id, BST_UNCHECKED);
    // The stored number is an offset from the first radio: method 2 checks FirstSortRadio + 2. The
    // ids of a group must therefore stay consecutive, and Ok relies on this too.
    CheckDlgButton(D, FirstSortRadio + R.SortMethod, BST_CHECKED);
    CheckDlgButton(D, FirstDirectionRadio + R.SortDirection, BST_CHECKED);
    EnableWindow(GetDlgItem(D, EditDoListButton), ShapeRouterDialogHooks.RunDoListDialog != nullptr);
}

void TShapeRouterDialog::Ok(Message& Msg)
{
    // Read before the base closes the window.
    const HWindow D = Handle();
    S& R = *GetShapeRouterSetup();
    StoreFlags(D, R, std::begin(FlagControls), std::end(FlagControls));
    for (const TLengthControl& F : LengthControls)
        GetEditLength(D, F.Id, R.*F.Field);
    for (const TCountControl& F : CountControls)
        GetEditInteger(D, F.Id, R.*F.Field);
    for (const TGridControl& F : GridControls) {
        // Set anew for each grid, so nothing the call may do to Mil reaches the next field.
        bool Mil = IsBoardImperialUnits();
        GetMeasureValue(D, F.Id, R.*F.Field, Mil);
    }
    // Takes the first checked radio of the four. If none is checked, the stored method stays; the
    // direction below is treated the same way.
    for (int M = 0; M < 4; ++M)
        if (IsDlgButtonChecked(D, FirstSortRadio + M) == BST_CHECKED) {
            R.SortMethod = static_cast<std::uint8_t>(M);
            break;
        }
    StoreProgram(D, R);
    if (IsDlgButtonChecked(D, FirstDirectionRadio) == BST_CHECKED)
        R.SortDirection = 0;
    else if (IsDlgButtonChecked(D, FirstDirectionRadio + 1) == BST_CHECKED)
        R.SortDirection = 1;
    TBaseDialog::Ok(Msg);
}

void TShapeRouterDialog::EditDoList(Message&)
{
    S& R = *GetShapeRouterSetup();
    // Must precede the hook: the do-list dialog reads UseAdv10, UseHyb10 and UseDfm10 from the
    // record when it sets up its buttons.
    StoreFlags(Handle(), R, std::begin(CommandSetControls), std::end(CommandSetControls));
    StoreProgram(Handle(), R);
    if (ShapeRouterDialogHooks.RunDoListDialog) {
        DisableDialogWindow(Handle());
        ShapeRouterDialogHooks.RunDoListDialog(this);
        EnableDialogWindow(Handle());
    }
}

bool RunShapeRouterSetup(Window* Parent)
{
    // The dialog deletes itself when it closes.
    return RunModalDialog(new TShapeRouterDialog(Parent)) == IDOK;
}
