// The one-line entry dialogs ENTER_UNIT and ENTER_UCASE_STR behind EnterValue.
#pragma once

#include "uikit/dialog_base.h"

#include <string>

class TEnterValueDialog : public TBaseDialog {
public:
    // Kind 1 ENTER_UNIT, else ENTER_UCASE_STR; Text is the value shown and, after
    // OK, the value typed (at most MaxLength characters).
    TEnterValueDialog(Window* Parent, std::string& Text, const std::string& Prompt, int MaxLength, int Kind);
    void SetupWindow() override;
    void Ok(Message& Msg) override;

    std::string Prompt;
    int TextLength = 0; // the edit's buffer: one more than the characters accepted

private:
    std::string& Buffer;
};

// The EnterValue service: true on OK with Text the typed text.
bool RunEnterValue(std::string& Text, const std::string& Prompt, int MaxLength, int Kind);
