// The layer translation dialogs run before a PADS-PCB or PDIF import: which board layer each foreign
// layer becomes. Cancel in either stops the import.
#pragma once

#include "exchange/common/layer_translation.h"
#include "uikit/dialog_base.h"

// PADS_LAYERS: one list per PADS layer 1..30, edited into the session's PADS layer map.
class TPadsLayersDialog : public TBaseDialog {
public:
    explicit TPadsLayersDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
    bool Accepted = false;

protected:
    void LoadClicked(Message& Msg);
};

// PDIF_LAYERS: one page of up to 20 entries (First..Last) of the table.
class TPdifLayersDialog : public TBaseDialog {
public:
    TPdifLayersDialog(Window* Parent, TPdifLayerTable& Table, int First, int Last);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    TPdifLayerTable& Table;
    int First, Last;
};

// True when the dialog was closed with OK or Load.
bool RunPadsLayersDialog();
// The pages of the table in turn; false as soon as one is not confirmed.
bool RunPdifLayersDialogPages(TPdifLayerTable& Table);
// Puts the dialogs and the foreign readers into the board loader.
void InstallForeignBoardImports();
