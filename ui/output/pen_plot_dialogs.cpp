// The pen-plot dialogs and commands.
#include "ui/output/pen_plot_dialogs.h"

#include "model/board.h"
#include "model/extents.h"
#include "model/settings_records.h"
#include "output/penplot/pen_plot_job.h"
#include "output/penplot/plot_output.h"
#include "platform/controls.h"
#include "platform/serial_port.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "services/file_helpers.h"
#include "ui/output/artwork_options_dialog.h"
#include "uikit/command_dispatch.h"
#include "uikit/dialog_controls.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

#include <algorithm>

bool PenPlotDialogIsComposite = false;

namespace {

constexpr int PortList = Dlg::SetupPlotterComposite::OutputPort, LanguageList = Dlg::SetupPlotterComposite::Language;
constexpr int XCorrectionEdit = Dlg::SetupPlotterComposite::XCorrection,
              YCorrectionEdit = Dlg::SetupPlotterComposite::YCorrection, ScaleEdit = Dlg::SetupPlotterComposite::Scale,
              XOffsetEdit = Dlg::SetupPlotterComposite::XOffset, YOffsetEdit = Dlg::SetupPlotterComposite::YOffset;
constexpr int HolesCheck = Dlg::SetupPlotterComposite::ShowHoles,
              WaitCheck = Dlg::SetupPlotterFinal::WaitBetweenSheetsWhenPlotting,
              SoftwareArcsCheck = Dlg::SetupPlotterComposite::UseSoftwareArcs;
constexpr int FinalOutputButton = Dlg::SetupPlotterFinal::Output, LayerPensButton = Dlg::SetupPlotterComposite::Output,
              SerialButton = Dlg::SetupPlotterComposite::Serial, PensButton = Dlg::SetupPlotterComposite::Pens;
constexpr int PlotFileNameText = 317;

// Composite modes: the radio group's base id and the mode's slot (1 fills .. 6 arcs).
struct TModeGroup {
    int Base;
    int Slot;
};
constexpr TModeGroup ModeGroups[] = { { 1100, 6 }, { 1200, 1 }, { 1300, 3 }, { 1400, 5 }, { 1500, 2 }, { 1600, 4 } };

bool Checked(HWindow D, int Id)
{
    return IsDlgButtonChecked(D, Id) == BST_CHECKED;
}

int Selected(HWindow D, int Id)
{
    return std::max(GetDlgItemCurSel(D, Id), 0);
}

void Fill(HWindow D, int Id, std::initializer_list<const char*> Items, int Current)
{
    for (const char* Item : Items)
        AddDlgItemString(D, Id, Item);
    SendDlgItemMessage(D, Id, CB_SETCURSEL, static_cast<WParam>(Current));
}

int SerialPortOpen(const std::string& Device, const TSerialPortSettings& S, std::string& Error)
{
    TSerialLine Line;
    Line.BaudRate = SerialBaudRate(S.BaudRate);
    Line.DataBits = SerialDataBits(S.DataBits);
    Line.Parity = S.Parity;
    Line.StopBits = S.StopBits;
    Line.Handshake = S.Handshake;
    return OpenSerialDevice(Device, Line, Error);
}

} // namespace

TPenPlotDialog::TPenPlotDialog(Window* Parent, bool IsComposite)
    : TBaseDialog(Parent, IsComposite ? "SETUP_PLOTTER_COMPOSITE" : "SETUP_PLOTTER_FINAL")
    , Composite(IsComposite)
{
    BindCommand(SerialButton, &TPenPlotDialog::Serial);
    BindCommand(PensButton, &TPenPlotDialog::Pens);
    BindCommand(IsComposite ? LayerPensButton : FinalOutputButton, &TPenPlotDialog::Output);
}

void TPenPlotDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    Fill(D, PortList, { "Com1", "Com2", "Com3", "Com4", "File" }, O.PlotOutputPort);
    Fill(D, LanguageList, { "HPGL", "DMPL" }, O.PlotLanguage);
    SetRealValue(D, XCorrectionEdit, O.PlotXCorrect);
    SetRealValue(D, YCorrectionEdit, O.PlotYCorrect);
    SetRealValue(D, ScaleEdit, O.PlotScale);
    // Offsets are always shown in mil.
    SetEditLength(D, XOffsetEdit, O.PlotXOffset, true);
    SetEditLength(D, YOffsetEdit, O.PlotYOffset, true);
    SetParamCheck(D, HolesCheck, O.PlotShowHoles != 0);
    SetParamCheck(D, SoftwareArcsCheck, O.PlotSoftwareArcs != 0);
    if (!Composite) {
        SetParamCheck(D, WaitCheck, O.PlotWaitBetweenSheets != 0);
        return;
    }
    for (const TModeGroup& G : ModeGroups)
        SetParamCheck(D, G.Base + 1 + std::min<int>(O.PlotModes[static_cast<std::size_t>(G.Slot)], 2), true);
}

void TPenPlotDialog::RunNested(void (*Run)())
{
    EnableWindow(Handle(), false);
    Run();
    EnableWindow(Handle(), true);
    SetFocus(Handle());
}

void TPenPlotDialog::Serial(Message&)
{
    RunNested(RunSerialDialog);
}

void TPenPlotDialog::Pens(Message&)
{
    RunNested(RunPensDialog);
}

void TPenPlotDialog::Output(Message&)
{
    RunNested(Composite ? RunPlotLayerPensDialog : RunOutputOptionsDialog);
}

void TPenPlotDialog::Ok(Message& Msg)
{
    const HWindow D = Handle();
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    O.PlotOutputPort = static_cast<std::uint8_t>(Selected(D, PortList));
    O.PlotLanguage = static_cast<std::uint8_t>(Selected(D, LanguageList));
    GetRealValue(D, XCorrectionEdit, O.PlotXCorrect);
    GetRealValue(D, YCorrectionEdit, O.PlotYCorrect);
    GetRealValue(D, ScaleEdit, O.PlotScale);
    GetEditLength(D, XOffsetEdit, O.PlotXOffset);
    GetEditLength(D, YOffsetEdit, O.PlotYOffset);
    if (Composite)
        for (const TModeGroup& G : ModeGroups)
            O.PlotModes[static_cast<std::size_t>(G.Slot)]
                = Checked(D, G.Base + 2) ? 1 : (Checked(D, G.Base + 3) ? 2 : 0);
    O.PlotShowHoles = Checked(D, HolesCheck);
    O.PlotWaitBetweenSheets = Composite ? 0 : Checked(D, WaitCheck);
    O.PlotSoftwareArcs = Checked(D, SoftwareArcsCheck);
    TBaseDialog::Ok(Msg);
    PostCommand(Composite ? RunCompositePenPlotCommand : RunFinalPenPlotCommand);
}

TPensDialog::TPensDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_PENS")
{
}

void TPensDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    const bool Mil = IsBoardImperialUnits();
    for (int N = 1; N <= 8; ++N) {
        const TPlotPen& P = O.Pens[static_cast<std::size_t>(N)];
        SetEditInteger(Handle(), Dlg::SetupPens::Edit101 - 1 + N, P.PenSpeed);
        SetEditLength(Handle(), Dlg::SetupPens::Edit111 - 1 + N, P.PenWidth, Mil);
    }
}

void TPensDialog::Ok(Message& Msg)
{
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int N = 1; N <= 8; ++N) {
        TPlotPen& P = O.Pens[static_cast<std::size_t>(N)];
        std::int32_t Speed = P.PenSpeed;
        GetEditLongint(Handle(), Dlg::SetupPens::Edit101 - 1 + N, Speed);
        P.PenSpeed = static_cast<std::int16_t>(std::clamp<std::int32_t>(Speed, -32000, 32000));
    }
    for (int N = 1; N <= 8; ++N)
        GetEditLength(Handle(), Dlg::SetupPens::Edit111 - 1 + N, O.Pens[static_cast<std::size_t>(N)].PenWidth);
    TBaseDialog::Ok(Msg);
}

TPlotLayerPensDialog::TPlotLayerPensDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_PLOT_COMPOSITE_LAYERS")
{
    BindCommand(Dlg::SetupPlotCompositeLayers::Off, [this](Message&) { SetAll(0, false); });
    for (int N = 1; N <= 8; ++N) {
        BindCommand(Dlg::SetupPlotCompositeLayers::N1 - 1 + N, [this, N](Message&) { SetAll(N, false); });
        BindCommand(
            Dlg::SetupPlotCompositeLayers::SetUsedLayersToPenN1 - 1 + N, [this, N](Message&) { SetAll(N, true); });
    }
}

void TPlotLayerPensDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const TPrintPlotOptions& O = *GetPrintPlotOptions();
    // Only pens 1 to 8 plot; any other stored value leaves the layer out, and shows so.
    for (int L = 1; L <= 36; ++L) {
        const int Pen = O.CompositePlotLayers[static_cast<std::size_t>(L)] & 0xFF;
        Fill(Handle(), Dlg::SetupPlotCompositeLayers::Top - 1 + L,
            { "Off", "Pen 1", "Pen 2", "Pen 3", "Pen 4", "Pen 5", "Pen 6", "Pen 7", "Pen 8" },
            Pen >= 1 && Pen <= 8 ? Pen : 0);
    }
}

void TPlotLayerPensDialog::SetAll(int Pen, bool UsedOnly)
{
    // The layers in use as the composite print's "Used Layers On" finds them: every primitive of the board
    // and of its components counted afresh, and the ratsnest when the board has nets.
    if (UsedOnly)
        RecalcBoardExtents();
    for (int L = 1; L <= 36; ++L) {
        const bool Used = !UsedOnly || IsLayerInUse(L);
        SendDlgItemMessage(
            Handle(), Dlg::SetupPlotCompositeLayers::Top - 1 + L, CB_SETCURSEL, static_cast<WParam>(Used ? Pen : 0));
    }
}

void TPlotLayerPensDialog::Ok(Message& Msg)
{
    TPrintPlotOptions& O = *GetPrintPlotOptions();
    for (int L = 1; L <= 36; ++L) {
        std::int16_t& Entry = O.CompositePlotLayers[static_cast<std::size_t>(L)];
        Entry = static_cast<std::int16_t>(
            (Entry & 0xFF00) | Selected(Handle(), Dlg::SetupPlotCompositeLayers::Top - 1 + L));
    }
    TBaseDialog::Ok(Msg);
}

TSerialDialog::TSerialDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_SERIAL")
{
}

void TSerialDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    const HWindow D = Handle();
    for (int N = 1; N <= 4; ++N) {
        const TSerialPortSettings& S = SerialPortSettings[static_cast<std::size_t>(N)];
        const int Base = Dlg::SetupSerial::Combo100 + 10 * (N - 1);
        Fill(D, Base, { "110", "150", "300", "600", "1200", "2400", "4800", "9600", "19200" }, S.BaudRate);
        Fill(D, Base + 1, { "None", "Even", "Odd", "Mark", "Space" }, S.Parity);
        Fill(D, Base + 2, { "5", "6", "7", "8" }, S.DataBits);
        Fill(D, Base + 3, { "1", "1.5", "2" }, S.StopBits);
        Fill(D, Base + 4, { "None", "Xon/Xoff", "Hardwire" }, S.Handshake);
    }
}

void TSerialDialog::Ok(Message& Msg)
{
    TBaseDialog::Ok(Msg);
    const HWindow D = Handle();
    for (int N = 1; N <= 4; ++N) {
        TSerialPortSettings& S = SerialPortSettings[static_cast<std::size_t>(N)];
        const int Base = Dlg::SetupSerial::Combo100 + 10 * (N - 1);
        S.BaudRate = static_cast<std::uint8_t>(Selected(D, Base));
        S.Parity = static_cast<std::uint8_t>(Selected(D, Base + 1));
        S.DataBits = static_cast<std::uint8_t>(Selected(D, Base + 2));
        S.StopBits = static_cast<std::uint8_t>(Selected(D, Base + 3));
        S.Handshake = static_cast<std::uint8_t>(Selected(D, Base + 4));
    }
}

void RunSerialDialog()
{
    RunModalDialog(new TSerialDialog(MainFrameWindow()));
}

void RunPensDialog()
{
    RunModalDialog(new TPensDialog(MainFrameWindow()));
}

void RunPlotLayerPensDialog()
{
    RunModalDialog(new TPlotLayerPensDialog(MainFrameWindow()));
}

void RegisterPenPlotCommands()
{
    SerialPortHooks.Open = SerialPortOpen;
    SerialPortHooks.Write = WriteSerialDevice;
    SerialPortHooks.Queued = SerialDeviceQueued;
    SerialPortHooks.Close = CloseSerialDevice;
    PenPlotJobHooks.PromptPlotFileName
        = [](std::string& Name) { return PromptSaveFile(Name, "PLT", PlotFileNameText); };
    SetCommandHandler(CompositePenPlotCommand, [](TMainFrame*) {
        PenPlotDialogIsComposite = true;
        RunModalDialog(new TPenPlotDialog(MainFrameWindow(), true));
    });
    SetCommandHandler(FinalPenPlotCommand, [](TMainFrame*) {
        PenPlotDialogIsComposite = false;
        RunModalDialog(new TPenPlotDialog(MainFrameWindow(), false));
    });
    SetCommandHandler(RunCompositePenPlotCommand, [](TMainFrame*) { RunPenPlot(true); });
    SetCommandHandler(RunFinalPenPlotCommand, [](TMainFrame*) { RunPenPlot(false); });
}
