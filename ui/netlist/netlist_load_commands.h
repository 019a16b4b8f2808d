// Netlist > Load (the options dialog, the load, the status dialog and the report), Export and Generate.
#pragma once

#include "uikit/dialog_base.h"

class TNetlistLoadDialog : public TBaseDialog {
public:
    explicit TNetlistLoadDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TNetlistStatusDialog : public TBaseDialog {
public:
    explicit TNetlistStatusDialog(Window* Parent);
    void SetupWindow() override;
};

// The command: the question when nets are loaded, the file, the options, then the load and its reports.
void NetlistLoad();
// Asks for the report's name and writes it, then opens it in the report viewer.
void WriteNetlistLoadReport();

// The board's netlist written to a file the designer names.
void NetlistExport();
// A netlist traced from the copper, written to a file the designer names and opened in the viewer.
void NetlistGenerate();

// Installs Netlist > Load (207), Export (106) and Generate (178), and what the load needs of the
// libraries.
void RegisterNetlistLoadCommands();
