// The dialog base and the message dialogs over the platform's boxes.
#include "uikit/dialog_base.h"

#include "model/board.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "uikit/frame_access.h"
#include "uikit/service_routines.h"

namespace {

// Gives dialogs a common opening and closing routine, and runs the modal ones and the message
// boxes. SetupWindow notes the window's position and full size and folds away the optional part,
// ExpandClicked opens that part once, and Ok, Cancel and CanClose note the position before the
// base class acts. The Run functions wait for an answer, then have the board window repainted, if
// there is one, before they return it.
void UpdateBoardWindowNow()
{
    // Whatever is still to be painted is painted before the caller goes on.
    if (HWindow Board = static_cast<HWindow>(GetBoardWindow()); Board && IsWindow(Board))
        UpdateWindow(Board);
}

} // namespace

TBaseDialog::TBaseDialog(Window* Parent, const std::string& ResourceName)
    : Dialog(Parent, ResourceName)
{
    BindCommand(IDC_EXPAND, &TBaseDialog::ExpandClicked);
}

TBaseDialog::TBaseDialog(Window* Parent, const TDialogTemplate& Template)
    : Dialog(Parent, Template)
{
    BindCommand(IDC_EXPAND, &TBaseDialog::ExpandClicked);
}

void TBaseDialog::SetupWindow()
{
    Dialog::SetupWindow();
    HasPlaceholder = GetDlgItem(Handle(), IDC_PLACEHOLDER) != 0 || HasCollapsedPart();
    // Windows under the dialog finish painting first.
    FlushMessages();
    // Measured before Collapse, so FullWidth and FullHeight hold the size of the whole dialog, not
    // of the folded one.
    Rect Frame;
    GetWindowRect(Handle(), Frame);
    OpenLeft = static_cast<std::int16_t>(Frame.left);
    OpenTop = static_cast<std::int16_t>(Frame.top);
    FullWidth = static_cast<std::int16_t>(Frame.Width());
    FullHeight = static_cast<std::int16_t>(Frame.Height());
    // The hidden part's controls stay disabled until "Options >>", so Tab cannot reach them.
    if (HasCollapsedPart())
        Collapse();
}

// May run more than once while a dialog closes: the latest successful reading stands, and a failed
// GetWindowRect keeps the one before.
void TBaseDialog::RecordClosedPosition()
{
    Rect Frame;
    if (GetWindowRect(Handle(), Frame)) {
        ClosedLeft = static_cast<std::int16_t>(Frame.left);
        ClosedTop = static_cast<std::int16_t>(Frame.top);
    }
}

void TBaseDialog::Ok(Message& Msg)
{
    RecordClosedPosition();
    Dialog::Ok(Msg);
}

void TBaseDialog::Cancel(Message& Msg)
{
    RecordClosedPosition();
    Dialog::Cancel(Msg);
}

bool TBaseDialog::CanClose()
{
    RecordClosedPosition();
    return Dialog::CanClose();
}

void TBaseDialog::ExpandClicked(Message&)
{
    if (Expanded || !HasCollapsedPart())
        return;
    Expand();
    EnableWindow(GetDlgItem(Handle(), IDC_EXPAND), false);
    // Focus moves on to OK because a disabled button can no longer take the keyboard.
    SetFocus(GetDlgItem(Handle(), IDOK));
    Expanded = true;
}

int RunModalDialog(Dialog* D)
{
    int Result = D->Execute();
    UpdateBoardWindowNow();
    return Result;
}

int RunMessageDialog(TMessageKind Kind, const std::string& Text)
{
    int Answer = RunMessageBox(FrameWindowHandle, static_cast<MessageBoxKind>(Kind), Text);
    UpdateBoardWindowNow();
    return Answer;
}

int RunCaptionedMessageBox(const std::string& Text, const std::string& Caption, TMessageBoxStyle Style)
{
    int Answer;
    switch (Style) {
    case mb_YesNoQuestion:
        Answer = RunMessageBox(FrameWindowHandle, mbk_YesNo, Text, Caption);
        break;
    case mb_OkQuestion:
        Answer = RunMessageBox(FrameWindowHandle, mbk_OkQuestion, Text, Caption);
        break;
    // Any style without a case of its own ends here as a stop box.
    default:
        Answer = RunMessageBox(FrameWindowHandle, mbk_OkStop, Text, Caption, true);
        break;
    }
    UpdateBoardWindowNow();
    return Answer;
}
