// The name list dialogs INFO and INFO_DOUBLE over the shared name lists.
#pragma once

#include "uikit/dialog_base.h"

class TNameListDialog : public TBaseDialog {
public:
    TNameListDialog(Window* Parent, bool Double);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

private:
    void ListNotified(Message& Msg);
    bool DoubleForm;
};

// The RunNameList service: the chosen 1-based index, or 0.
int RunNameListDialog(bool Double);
