// The final-artwork options dialogs: Output Options (command 499, File menu "Output Options..."), and from
// it the drill plots and the flip dialog. A plot code's check box has control id 100 + code.
#pragma once

#include "resources/dialog_ids.h"
#include "uikit/dialog_base.h"

constexpr int OutputOptionsCommand = 499;
constexpr int PlotCheckBase = 100;
constexpr int AllPlotsOffButton = Dlg::SetupOutput::AllOff;
constexpr int AllPlotsOnButton = Dlg::SetupOutput::AllOn;
constexpr int UsedPlotsOnButton = Dlg::SetupOutput::UsedOn;
constexpr int MirroringButton = Dlg::SetupOutput::Mirroring;
constexpr int DrillPlotsButton = Dlg::SetupOutput::DrillPlots;
constexpr int DrillGuideSizeEdit = Dlg::SetupDrill::Size;
constexpr int DrillSymbolSizeEdit = Dlg::SetupDrill::SymbolSize;
constexpr int CharactersRadio = Dlg::SetupDrill::Characters;
constexpr int HoleStringRadio = Dlg::SetupDrill::SizeOfHoleString;
constexpr int GraphicsSymbolRadio = Dlg::SetupDrill::GraphicsSymbol;
constexpr int IncludeMechCheckBase = 400; // 401..404
constexpr int IncludeUnconnectedCheck = Dlg::SetupOutput::IncludeUnconnectedPads;

// Handles All Off, All On and Used On for the plot boxes the dialog holds.
class TLayerSelectDialog : public TBaseDialog {
public:
    TLayerSelectDialog(Window* Parent, const std::string& ResourceName);

protected:
    bool HasPlotBox(int Code) const;
    void SetPlotBoxes(bool Checked);
    void AllOff(Message& Msg);
    void AllOn(Message& Msg);
    void UsedOn(Message& Msg);
};

class TOutputOptionsDialog : public TLayerSelectDialog {
public:
    explicit TOutputOptionsDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void DrillPlots(Message& Msg);
    void Mirroring(Message& Msg);
};

class TDrillPlotsDialog : public TLayerSelectDialog {
public:
    explicit TDrillPlotsDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TFlipLayersDialog : public TBaseDialog {
public:
    explicit TFlipLayersDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

// Command 499.
void RunOutputOptionsDialog();
// Puts command 499 into the command table and the screen form of the special strings behind the renderer.
void RegisterArtworkOptionsCommands();
