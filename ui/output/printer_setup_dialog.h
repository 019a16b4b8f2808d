// The two printer set-up dialogs (composite and final artwork): the printer, scale and corrections, holes,
// fit to page, and the composite modes or the batch mode and border. OK stores the options and posts the
// print command.
#pragma once

#include "output/print/print_device.h"
#include "uikit/dialog_base.h"

#include <vector>

// Which of the two dialogs is open.
extern bool PrinterSetupIsComposite;

class TPrinterSetupDialog : public TBaseDialog {
public:
    explicit TPrinterSetupDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

    std::vector<TPrinterEntry> PrinterList;
    int LastPrinter = -1;
    int SelectedPrinter = -1;

private:
    void ConfigurePrinter(Message& Msg);
    void CompositeLayers(Message& Msg);
    void OutputOptions(Message& Msg);
    void PrintButton(Message& Msg);
    void Reenable();
};

void RunCompositePrinterSetup();
void RunFinalPrinterSetup();
