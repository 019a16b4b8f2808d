// The designer's set-up dialogs: clearances, preferences, display options, board information, array
// placement, default directories, rule-check options, jump location and component text defaults.
#pragma once

#include "model/model_types.h"
#include "model/session_settings.h"
#include "uikit/dialog_base.h"

// Each dialog fills its controls from the record it edits in SetupWindow and writes them back on OK;
// Cancel changes nothing.
class TClearancesDialog : public TBaseDialog {
public:
    explicit TClearancesDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TPreferencesDialog : public TBaseDialog {
public:
    explicit TPreferencesDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TDisplayDialog : public TBaseDialog {
public:
    explicit TDisplayDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void AllClicked(Message& Msg);
};

class TBoardInfoDialog : public TBaseDialog {
public:
    explicit TBoardInfoDialog(Window* Parent);
    void SetupWindow() override;
};

class TArrayPlaceDialog : public TBaseDialog {
public:
    explicit TArrayPlaceDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TDirectoriesDialog : public TBaseDialog {
public:
    explicit TDirectoriesDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TDrcSetupDialog : public TBaseDialog {
public:
    explicit TDrcSetupDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

class TCompTextDialog : public TBaseDialog {
public:
    explicit TCompTextDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

// The transfer values of the component text dialog.
extern TComponentTextDefaults CompTextTransfer;
void EditCommentDefaults(); // 492
void EditDesignatorDefaults(); // 493

// The text "Routed/All ( P.PP%)" of the board information.
std::string RoutedConnectionsText(std::int32_t Routed, std::int32_t All);

// Installs the launchers of these dialogs and of the layers dialog in the command table.
void RegisterSetupDialogCommands();
