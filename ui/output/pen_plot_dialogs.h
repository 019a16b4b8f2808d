// The pen-plot dialogs: the composite (501) and final-artwork (502) plot set-ups, which start the plot
// (222, 223) on OK; the plotter's pens; the composite plot's layer pens; and the serial ports.
#pragma once

#include "uikit/dialog_base.h"

constexpr int CompositePenPlotCommand = 501, FinalPenPlotCommand = 502;
constexpr int RunCompositePenPlotCommand = 222, RunFinalPenPlotCommand = 223;

extern bool PenPlotDialogIsComposite;

class TPenPlotDialog : public TBaseDialog {
public:
    TPenPlotDialog(Window* Parent, bool Composite);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void RunNested(void (*Run)());
    void Serial(Message& Msg);
    void Pens(Message& Msg);
    void Output(Message& Msg);
    bool Composite;
};

class TPensDialog : public TBaseDialog {
public:
    explicit TPensDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TPlotLayerPensDialog : public TBaseDialog {
public:
    explicit TPlotLayerPensDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void SetAll(int Pen, bool UsedOnly);
};

class TSerialDialog : public TBaseDialog {
public:
    explicit TSerialDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

void RunSerialDialog();
void RunPensDialog();
void RunPlotLayerPensDialog();

// Puts 501, 502, 222 and 223 into the command table and connects the plot to the serial ports and the
// board window.
void RegisterPenPlotCommands();
