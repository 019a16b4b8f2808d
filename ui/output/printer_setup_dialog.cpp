// The printer set-up dialogs.
#include "ui/output/printer_setup_dialog.h"

#include "model/board.h"
#include "model/settings_records.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/confirmations.h"
#include "ui/output/print_layers_dialog.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

// Serves two set-up dialogs with one class; this flag picks the template, the buttons bound and
// the options read or stored. It must therefore be set before the dialog is constructed and stay
// unchanged while it is open. Set-up loads the options into the controls and finds the stored
// printer in the current list. OK writes the controls back and then posts the print command, so a
// job starts from the options just stored. The buttons for nested dialogs disable this one while
// the other is up.
bool PrinterSetupIsComposite = false;

namespace {

// Both dialogs reach their shared controls (printer, scale, corrections, holes, fit, driver
// button) through the composite template's ids, so the final template must give them the same
// numbers.
constexpr int PrinterCombo = Dlg::SetupPrinterComposite::Combo999;
constexpr int ScaleEdit = Dlg::SetupPrinterComposite::PrintScale,
              XCorrectionEdit = Dlg::SetupPrinterComposite::XCorrection,
              YCorrectionEdit = Dlg::SetupPrinterComposite::YCorrection,
              BorderEdit = Dlg::SetupPrinterFinal::BorderBetweenPrints;
constexpr int HolesCheck = Dlg::SetupPrinterComposite::ShowHoles, FitCheck = Dlg::SetupPrinterComposite::FitBoardOnPage;
constexpr int DriverButton = Dlg::SetupPrinterComposite::Printer;
constexpr int ColorRadio = Dlg::SetupPrinterComposite::ColorGray,
              MonochromeRadio = Dlg::SetupPrinterComposite::Monochrome;
constexpr int SeparateRadio = Dlg::SetupPrinterFinal::SeparatePageForEachLayer,
              PanelRadio = Dlg::SetupPrinterFinal::PanelsMultipleLayersPerPage;
constexpr int LayersButton = Dlg::SetupPrinterComposite::Output,
              CompositePrintButton = Dlg::SetupPrinterComposite::Print, OutputButton = Dlg::SetupPrinterFinal::Output,
              FinalPrintButton = Dlg::SetupPrinterFinal::Print;
constexpr int OutputOptionsCommandNumber = 499;
constexpr int PrintCompositeCommandNumber = 225, PrintFinalCommandNumber = 226;
// Radio groups of the composite modes: id = base + mode + 1 (Final, Draft, Hidden); options index.
struct TModeGroup {
    int Base;
    int Index;
};
// Groups are listed by control id, not by option index. For { 1200, 1 }, mode 2 is radio 1203 and
// is kept in PlotModes[1]. No group has index 0, so this dialog leaves PlotModes[0] alone.
constexpr TModeGroup ModeGroups[] = { { 1100, 6 }, { 1200, 1 }, { 1300, 3 }, { 1400, 5 }, { 1500, 2 }, { 1600, 4 } };

bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

} // namespace

TPrinterSetupDialog::TPrinterSetupDialog(Window* Parent)
    : TBaseDialog(Parent, PrinterSetupIsComposite ? "SETUP_PRINTER_COMPOSITE" : "SETUP_PRINTER_FINAL")
{
    BindCommand(DriverButton, &TPrinterSetupDialog::ConfigurePrinter);
    if (PrinterSetupIsComposite) {
        BindCommand(LayersButton, &TPrinterSetupDialog::CompositeLayers);
        BindCommand(CompositePrintButton, &TPrinterSetupDialog::PrintButton);
    } else {
        BindCommand(OutputButton, &TPrinterSetupDialog::OutputOptions);
        BindCommand(FinalPrintButton, &TPrinterSetupDialog::PrintButton);
    }
}

void TPrinterSetupDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    if (PrinterSetupIsComposite)
        for (const TModeGroup& G : ModeGroups) {
            const int Mode = O.PlotModes[static_cast<std::size_t>(G.Index)];
            // A stored mode outside 0 to 2 leaves its group without a checked radio; OK then
            // stores 0 for it unless the user picks one.
            if (Mode >= 0 && Mode <= 2)
                SetParamCheck(D, G.Base + Mode + 1, true);
        }
    SetRealValue(D, ScaleEdit, O.PrintScale);
    SetRealValue(D, XCorrectionEdit, O.PrintXCorrect);
    SetRealValue(D, YCorrectionEdit, O.PrintYCorrect);
    if (PrinterSetupIsComposite) {
        // Any other stored type checks neither radio, and OK then stores 1. The batch type below
        // works the same way.
        if (O.PrintCompositeType == 0)
            SetParamCheck(D, ColorRadio, true);
        else if (O.PrintCompositeType == 1)
            SetParamCheck(D, MonochromeRadio, true);
    } else {
        SetEditLength(D, BorderEdit, O.PrintBorder, IsSnapGridImperial());
        if (O.PrintBatchType == 0)
            SetParamCheck(D, SeparateRadio, true);
        else if (O.PrintBatchType == 1)
            SetParamCheck(D, PanelRadio, true);
    }
    SetParamCheck(D, HolesCheck, O.PrintShowHoles != 0);
    SetParamCheck(D, FitCheck, O.PrintScaleToFit != 0);
    PrinterList = ReadPrinterList();
    // -1 for an empty list, which makes every later "index <= LastPrinter" test fail.
    LastPrinter = static_cast<int>(PrinterList.size()) - 1;
    for (const TPrinterEntry& E : PrinterList)
        AddDlgItemString(D, PrinterCombo, E.Device + " on " + E.Port);
    SelectedPrinter = -1;
    for (int I = 0; I <= LastPrinter; ++I) {
        const TPrinterEntry& E = PrinterList[static_cast<std::size_t>(I)];
        // Device, driver and port must all match, since one device can be listed on several ports.
        // If entries are identical, the last one wins.
        if (E.Device == O.PrintDevice && E.Driver == O.PrintDriver && E.Port == O.PrintOutput)
            SelectedPrinter = I;
    }
    // A stored printer that is no longer listed gives way to the first one; with an empty list the
    // selection stays -1.
    if (SelectedPrinter < 0 && LastPrinter >= 0)
        SelectedPrinter = 0;
    if (SelectedPrinter >= 0)
        SetDlgItemCurSel(D, PrinterCombo, SelectedPrinter);
}

void TPrinterSetupDialog::Ok(Message& Msg)
{
    const HWindow D = Handle();
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    // Without a valid selection the stored printer is cleared, while the other options below are
    // still saved.
    SelectedPrinter = GetDlgItemCurSel(D, PrinterCombo);
    if (SelectedPrinter >= 0 && SelectedPrinter <= LastPrinter) {
        const TPrinterEntry& E = PrinterList[static_cast<std::size_t>(SelectedPrinter)];
        O.PrintDevice = E.Device;
        O.PrintDriver = E.Driver;
        O.PrintOutput = E.Port;
    } else {
        SelectedPrinter = -1;
        O.PrintDevice.clear();
        O.PrintDriver.clear();
        O.PrintOutput.clear();
    }
    GetRealValue(D, XCorrectionEdit, O.PrintXCorrect);
    GetRealValue(D, YCorrectionEdit, O.PrintYCorrect);
    GetRealValue(D, ScaleEdit, O.PrintScale);
    O.PrintShowHoles = Checked(D, HolesCheck);
    O.PrintScaleToFit = Checked(D, FitCheck);
    if (PrinterSetupIsComposite) {
        O.PrintCompositeType = Checked(D, ColorRadio) ? 0 : 1;
        // Only the second and third radios are asked: for base 1200, 1202 checked gives 1, 1203
        // checked gives 2, and anything else gives 0.
        for (const TModeGroup& G : ModeGroups)
            O.PlotModes[static_cast<std::size_t>(G.Index)]
                = Checked(D, G.Base + 2) ? 1 : (Checked(D, G.Base + 3) ? 2 : 0);
    } else {
        GetEditLength(D, BorderEdit, O.PrintBorder);
        O.PrintBatchType = Checked(D, SeparateRadio) ? 0 : 1;
    }
    // Copied to locals because the base class closes the dialog, and its members should not be
    // relied on after that.
    const bool Composite = PrinterSetupIsComposite;
    const int Selected = SelectedPrinter;
    TBaseDialog::Ok(Msg);
    // With no printer the options are stored but no job starts. Otherwise the command is posted,
    // not run here, so the dialog can finish closing before the print begins.
    if (Selected < 0)
        ShowNoPrinterError();
    else
        PostCommand(Composite ? PrintCompositeCommandNumber : PrintFinalCommandNumber);
}

void TPrinterSetupDialog::PrintButton(Message& Msg)
{
    // Printing from the button is the same as OK: both store the options and post the print
    // command.
    Ok(Msg);
}

void TPrinterSetupDialog::Reenable()
{
    // Enabled first, since a disabled window cannot take the focus.
    EnableWindow(Handle(), true);
    SetFocus(Handle());
}

void TPrinterSetupDialog::ConfigurePrinter(Message&)
{
    EnableWindow(Handle(), false);
    // Reads the list box as it stands now, because the user may have changed it since
    // SelectedPrinter was last set.
    const int Sel = GetDlgItemCurSel(Handle(), PrinterCombo);
    if (Sel < 0 || Sel > LastPrinter)
        ShowNoPrinterError();
    else if (PrintDeviceHooks.Configure)
        PrintDeviceHooks.Configure(PrinterList[static_cast<std::size_t>(Sel)]);
    Reenable();
}

void TPrinterSetupDialog::CompositeLayers(Message&)
{
    EnableWindow(Handle(), false);
    SelectedPrinter = GetDlgItemCurSel(Handle(), PrinterCombo);
    std::unique_ptr<TPrintDevice> Device;
    if (SelectedPrinter >= 0 && SelectedPrinter <= LastPrinter && PrintDeviceHooks.Open)
        Device = PrintDeviceHooks.Open(PrinterList[static_cast<std::size_t>(SelectedPrinter)]);
    // More than two colours leads to the colour layers; a two-colour printer, or one that is
    // missing or cannot be opened, gets the gray levels.
    if (Device && Device->NumColors() > 2)
        RunCompositeColorLayers(Device.get());
    else
        RunCompositeGrayLayers();
    // The layers dialog holds a plain pointer to the device, so it is released only after that
    // dialog has returned.
    Device.reset();
    Reenable();
}

void TPrinterSetupDialog::OutputOptions(Message&)
{
    EnableWindow(Handle(), false);
    DispatchCommand(MainFrame, OutputOptionsCommandNumber);
    EnableWindow(Handle(), true);
}

void RunCompositePrinterSetup()
{
    if (!CurrentBoard)
        return;
    // Set before the dialog is constructed, because the constructor already picks the template by
    // it.
    PrinterSetupIsComposite = true;
    RunModalDialog(new TPrinterSetupDialog(MainFrameWindow()));
}

void RunFinalPrinterSetup()
{
    if (!CurrentBoard)
        return;
    PrinterSetupIsComposite = false;
    RunModalDialog(new TPrinterSetupDialog(MainFrameWindow()));
}
