// The base of every dialog of the system (closing position, the collapsed layout
// with its "Options >>" button) and the message dialogs it runs.
#pragma once

#include "platform/dialog.h"
#include "services/services.h"

#include <cstdint>
#include <string>

class TBaseDialog : public Dialog {
public:
    TBaseDialog(Window* Parent, const std::string& ResourceName);
    TBaseDialog(Window* Parent, const TDialogTemplate& Template);

    // Every dialog of the system calls it first from its own SetupWindow.
    void SetupWindow() override;
    void Ok(Message& Msg) override;
    void Cancel(Message& Msg) override;
    bool CanClose() override;

    std::int16_t FullHeight = 0;
    std::int16_t FullWidth = 0;
    std::int16_t OpenLeft = 0;
    std::int16_t OpenTop = 0;
    std::int16_t ClosedLeft = 0;
    std::int16_t ClosedTop = 0;
    bool Expanded = false;
    bool HasPlaceholder = false;

protected:
    // Button 501: shows the hidden part once; the button then disables itself.
    void ExpandClicked(Message& Msg);
    void RecordClosedPosition();
};

// Runs Dialog modally over the frame; answers its result (-1 when it could not be made).
int RunModalDialog(Dialog* Dialog);

// What the shell installs as the message services: the five message dialogs and
// the standard box with a caption. Both update the board window afterwards.
int RunMessageDialog(TMessageKind Kind, const std::string& Text);
int RunCaptionedMessageBox(const std::string& Text, const std::string& Caption, TMessageBoxStyle Style);
