// The Gerber output dialog (SETUP_PHOTOPLOTTER, command 500): the board's photoplot options, the aperture
// list's source, and on OK the photoplot run (command 221, posted so it starts after the dialog).
#pragma once

#include "uikit/dialog_base.h"

constexpr int GerberOutputCommand = 500;

class TGerberOutputDialog : public TBaseDialog {
public:
    explicit TGerberOutputDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void StoreFormat();
    void ShowApertureSource();
    void ApertureLibrary(Message& Msg);
    void OutputOptions(Message& Msg);
};

void RunGerberOutputDialog();
