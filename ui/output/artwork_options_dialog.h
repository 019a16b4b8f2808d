// The final-artwork options dialogs: Output Options (command 499, File menu "Output Options..."), and from
// it the drill plots and the flip dialog. A plot code's check box has control id 100 + code.
#pragma once

#include "uikit/dialog_base.h"

constexpr int OutputOptionsCommand = 499;
constexpr int PlotCheckBase = 100;
constexpr int AllPlotsOffButton = 301;
constexpr int AllPlotsOnButton = 302;
constexpr int UsedPlotsOnButton = 303;
constexpr int MirroringButton = 310;
constexpr int DrillPlotsButton = 320;
constexpr int DrillGuideSizeEdit = 326;
constexpr int DrillSymbolSizeEdit = 327;
constexpr int CharactersRadio = 331;
constexpr int HoleStringRadio = 332;
constexpr int GraphicsSymbolRadio = 333;
constexpr int IncludeMechCheckBase = 400; // 401..404
constexpr int IncludeUnconnectedCheck = 405;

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
