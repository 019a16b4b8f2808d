// File > Re-Annotate: the back-annotation file's name, the order dialog, the renumbering and the file
// shown in the text viewer.
#pragma once

#include "uikit/dialog_base.h"

class TReannotateDialog : public TBaseDialog {
public:
    explicit TReannotateDialog(Window* Parent);
    void SetupWindow() override;
    void Ok(Message& Msg) override;
};

void ReannotateCommand(); // 251
void RegisterReannotateCommand();
