// The three dialogs over the board's TArtworkOptions. The sub-dialogs store on their own OK, so a later
// Cancel of Output Options keeps what they stored.
#include "ui/output/artwork_options_dialog.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "output/statistics/special_strings.h"
#include "output/walk/artwork_options.h"
#include "output/walk/plot_walk.h"
#include "platform/controls.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "view/primitive_painters.h"

namespace {

// Edits the board's plot, mechanical layer, drill and mirroring options in three dialogs. Each one
// fills its controls from TArtworkOptions in SetupWindow and writes them back in Ok, walking
// through the plot codes and skipping those its template has no check box for. Output Options and
// the drill dialog share the PlotLayers array but divide it on OK: the first writes the codes that
// are not drill plots, the second only the drill plots. That division keeps the outer dialog from
// overwriting what the nested one stored.
bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

// Pair 0 is a drill pair too; only a negative answer means another kind of plot.
bool IsDrillCode(int Code)
{
    return PlotCodeDrillPair(Code) >= 0;
}

// Returns a reference, so one mapping serves both loading and storing. Numbers other than 1 to 3
// fall to the fourth flag; the callers pass 1 to 4.
std::uint8_t& MechFlag(TArtworkOptions& A, int N)
{
    switch (N) {
    case 1:
        return A.IncludeMech1;
    case 2:
        return A.IncludeMech2;
    case 3:
        return A.IncludeMech3;
    default:
        return A.IncludeMech4;
    }
}

// Runs a sub-dialog over Owner with Owner disabled meanwhile.
void RunOver(Dialog* Owner, Dialog* Sub)
{
    EnableWindow(Owner->Handle(), false);
    RunModalDialog(Sub);
    // Has to come before SetFocus, which has no effect on a disabled window.
    EnableWindow(Owner->Handle(), true);
    SetFocus(Owner->Handle());
}

} // namespace

TLayerSelectDialog::TLayerSelectDialog(Window* Parent, const std::string& ResourceName)
    : TBaseDialog(Parent, ResourceName)
{
    // Bound in the base class, so both derived dialogs get the three buttons' behaviour without
    // binding them again.
    BindCommand(AllPlotsOffButton, &TLayerSelectDialog::AllOff);
    BindCommand(AllPlotsOnButton, &TLayerSelectDialog::AllOn);
    BindCommand(UsedPlotsOnButton, &TLayerSelectDialog::UsedOn);
}

// The template decides which codes a dialog offers: code 7 is present when control 107 exists.
bool TLayerSelectDialog::HasPlotBox(int Code) const
{
    return GetDlgItem(Handle(), PlotCheckBase + Code) != 0;
}

// Touches only the check boxes; the options change when the dialog's Ok reads the boxes.
void TLayerSelectDialog::SetPlotBoxes(bool On)
{
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (HasPlotBox(Code))
            SetParamCheck(Handle(), PlotCheckBase + Code, On);
}

void TLayerSelectDialog::AllOff(Message&)
{
    SetPlotBoxes(false);
}

void TLayerSelectDialog::AllOn(Message&)
{
    SetPlotBoxes(true);
}

void TLayerSelectDialog::UsedOn(Message&)
{
    // Everything is switched off first, because the loop below only switches boxes on and would
    // leave unused plots checked.
    SetPlotBoxes(false);
    // The scan comes before PlotHasContent is asked, so that the answers fit the board as it is
    // now.
    ScanLayersInUse();
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (HasPlotBox(Code) && PlotHasContent(Code))
            SetParamCheck(Handle(), PlotCheckBase + Code, true);
}

TOutputOptionsDialog::TOutputOptionsDialog(Window* Parent)
    : TLayerSelectDialog(Parent, "SETUP_OUTPUT")
{
    BindCommand(DrillPlotsButton, &TOutputOptionsDialog::DrillPlots);
    BindCommand(MirroringButton, &TOutputOptionsDialog::Mirroring);
}

void TOutputOptionsDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    TArtworkOptions& A = *GetArtworkOptions();
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (HasPlotBox(Code))
            SetParamCheck(Handle(), PlotCheckBase + Code, A.PlotLayers[static_cast<std::size_t>(Code)] != 0);
    for (int N = 1; N <= 4; ++N)
        SetParamCheck(Handle(), IncludeMechCheckBase + N, MechFlag(A, N) != 0);
    SetParamCheck(Handle(), IncludeUnconnectedCheck, A.IncludeUnconnectedPads != 0);
}

void TOutputOptionsDialog::Ok(Message& Msg)
{
    TArtworkOptions& A = *GetArtworkOptions();
    // Drill codes are left out. The drill dialog may have stored new values while this one was
    // open, and any drill box here still shows the state from when this dialog was set up.
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (HasPlotBox(Code) && !IsDrillCode(Code))
            A.PlotLayers[static_cast<std::size_t>(Code)] = Checked(Handle(), PlotCheckBase + Code);
    // N picks both the control and the flag: 3 reads control 403 into IncludeMech3.
    for (int N = 1; N <= 4; ++N)
        MechFlag(A, N) = Checked(Handle(), IncludeMechCheckBase + N);
    A.IncludeUnconnectedPads = Checked(Handle(), IncludeUnconnectedCheck);
    TBaseDialog::Ok(Msg);
}

void TOutputOptionsDialog::DrillPlots(Message&)
{
    RunOver(this, new TDrillPlotsDialog(this));
}

void TOutputOptionsDialog::Mirroring(Message&)
{
    RunOver(this, new TFlipLayersDialog(this));
}

TDrillPlotsDialog::TDrillPlotsDialog(Window* Parent)
    : TLayerSelectDialog(Parent, "SETUP_DRILL")
{
}

void TDrillPlotsDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    TArtworkOptions& A = *GetArtworkOptions();
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (HasPlotBox(Code))
            SetParamCheck(Handle(), PlotCheckBase + Code, A.PlotLayers[static_cast<std::size_t>(Code)] != 0);
    // Kind 2 is characters, 1 the hole size string, and any other value falls to the graphic
    // symbol.
    const int Radio
        = A.DrillSymbolKind == 2 ? CharactersRadio : (A.DrillSymbolKind == 1 ? HoleStringRadio : GraphicsSymbolRadio);
    SetParamCheck(Handle(), Radio, true);
    LimitEditField(Handle(), DrillGuideSizeEdit, tl_LengthEdit);
    LimitEditField(Handle(), DrillSymbolSizeEdit, tl_LengthEdit);
    // Shown in the board's current unit, mil or metric.
    SetEditLength(Handle(), DrillGuideSizeEdit, A.DrillGuideSize, IsBoardImperialUnits());
    SetEditLength(Handle(), DrillSymbolSizeEdit, A.DrillSymbolSize, IsBoardImperialUnits());
}

void TDrillPlotsDialog::Ok(Message& Msg)
{
    TArtworkOptions& A = *GetArtworkOptions();
    // The counterpart of the test in Output Options: only drill codes are written, and the other
    // plots keep their stored state.
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (HasPlotBox(Code) && IsDrillCode(Code))
            A.PlotLayers[static_cast<std::size_t>(Code)] = Checked(Handle(), PlotCheckBase + Code);
    // The reverse of the choice in SetupWindow. With neither of the first two radios checked the
    // kind becomes 0, so an odd stored value is normalised on OK.
    A.DrillSymbolKind = Checked(Handle(), CharactersRadio) ? 2 : (Checked(Handle(), HoleStringRadio) ? 1 : 0);
    GetEditLength(Handle(), DrillGuideSizeEdit, A.DrillGuideSize);
    GetEditLength(Handle(), DrillSymbolSizeEdit, A.DrillSymbolSize);
    TBaseDialog::Ok(Msg);
}

TFlipLayersDialog::TFlipLayersDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_FLIP")
{
}

void TFlipLayersDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    TArtworkOptions& A = *GetArtworkOptions();
    // This dialog does not derive from TLayerSelectDialog, so it tests for the control directly
    // instead of using HasPlotBox.
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (GetDlgItem(Handle(), PlotCheckBase + Code))
            SetParamCheck(Handle(), PlotCheckBase + Code, A.FlipLayers[static_cast<std::size_t>(Code)] != 0);
}

void TFlipLayersDialog::Ok(Message& Msg)
{
    TArtworkOptions& A = *GetArtworkOptions();
    // The loop writes no mirror flag for a code without a check box.
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code)
        if (GetDlgItem(Handle(), PlotCheckBase + Code))
            A.FlipLayers[static_cast<std::size_t>(Code)] = Checked(Handle(), PlotCheckBase + Code);
    // Works on the flags just stored, so it has to follow the loop.
    ShareDrillMirrors(A);
    TBaseDialog::Ok(Msg);
}

void RunOutputOptionsDialog()
{
    // The options belong to the board, so without one there is nothing to edit and the command
    // does nothing.
    if (!CurrentBoard)
        return;
    RunModalDialog(new TOutputOptionsDialog(MainFrameWindow()));
}

void RegisterArtworkOptionsCommands()
{
    SetCommandHandler(OutputOptionsCommand, [](TMainFrame*) { RunOutputOptionsDialog(); });
    // The renderer shows special strings' values when the designer's preference asks for it.
    SpecialStringExpander
        = [](const std::string& Text, TLayer Layer) { return ExpandSpecialStringForScreen(Text, Layer); };
}
