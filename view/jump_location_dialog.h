// The Jump > New Location dialog: the point to jump to, in the board's unit.
#pragma once

#include "model/model_types.h"
#include "uikit/dialog_base.h"

class TJumpLocationDialog : public TBaseDialog {
public:
    explicit TJumpLocationDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

// The dialog's transfer values.
extern TCoord JumpLocationX, JumpLocationY;

// True with the edited point (each coordinate within the board limit) after OK; else X, Y unchanged.
bool RunJumpLocation(TCoord& X, TCoord& Y);
