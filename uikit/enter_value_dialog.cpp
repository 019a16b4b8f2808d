// The value entry dialog.
#include "uikit/enter_value_dialog.h"

#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialog_ids.h"
#include "uikit/frame_access.h"

namespace {
// Asks for one line of text in a modal dialog. RunEnterValue passes in a working copy, SetupWindow
// shows it, and Ok writes the edit's text back through the Buffer reference, so that string must
// outlive the dialog.
constexpr int EditId = Dlg::EnterUnit::Edit101;
}

TEnterValueDialog::TEnterValueDialog(
    Window* Parent, std::string& Text, const std::string& PromptText, int MaxLength, int Kind)
    : TBaseDialog(Parent, Kind == 1 ? "ENTER_UNIT" : "ENTER_UCASE_STR")
    , Prompt(PromptText.size() > 255 ? PromptText.substr(0, 255) : PromptText)
    , TextLength(MaxLength + 1)
    , Buffer(Text)
{
}

void TEnterValueDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    LimitDlgItemText(Handle(), EditId, TextLength - 1);
    SetDlgItemText(Handle(), EditId, Buffer);
    SetWindowText(Handle(), Prompt);
    HWindow Edit = GetDlgItem(Handle(), EditId);
    SetFocus(Edit);
    // Selects the whole text, so that typing replaces it.
    SendMessage(Edit, EM_SETSEL, 0, -1);
}

void TEnterValueDialog::Ok(Message& Msg)
{
    // Read before the window goes.
    Buffer = GetDlgItemText(Handle(), EditId, TextLength - 1);
    TBaseDialog::Ok(Msg);
}

bool RunEnterValue(std::string& Text, const std::string& Prompt, int MaxLength, int Kind)
{
    // The dialog changes this copy, so the caller's Text stays as it was on any result but IDOK.
    std::string Shared = Text;
    auto* Dialog = new TEnterValueDialog(MainFrameWindow(), Shared, Prompt, MaxLength < 0 ? 0 : MaxLength, Kind);
    if (RunModalDialog(Dialog) != IDOK)
        return false;
    Text = Shared;
    return true;
}
