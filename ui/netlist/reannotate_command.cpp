// The re-annotation command.
#include "ui/netlist/reannotate_command.h"

#include "model/board.h"
#include "netlist/reannotate.h"
#include "output/reports/report_format.h"
#include "platform/controls.h"
#include "resources/command_ids.h"
#include "resources/dialog_ids.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "uikit/command_dispatch.h"
#include "uikit/frame_access.h"

namespace {
// Renumbers the board's components by a method chosen in a dialog and opens the file that results.
// The method is the distance of the chosen radio button from the first, so the button ids must be
// consecutive and in the order of the method numbers. The file name is asked for before the
// method, and cancelling either leaves the board as it was.
constexpr int FirstMethodRadio = Dlg::SetupAnnotate::N1ByAscendingXThenAscendingY;
constexpr int LastMethodRadio = Dlg::SetupAnnotate::NameFromPosition;
constexpr int FileNameCaption = 366;
} // namespace

TReannotateDialog::TReannotateDialog(Window* Parent)
    : TBaseDialog(Parent, "SETUP_ANNOTATE")
{
}

void TReannotateDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    CheckRadioButton(Handle(), FirstMethodRadio, LastMethodRadio, FirstMethodRadio + ReannotateMethod);
}

void TReannotateDialog::Ok(Message& Msg)
{
    // The third button, for example, stores method 2. If none is checked, the earlier method
    // stays.
    for (int Id = FirstMethodRadio; Id <= LastMethodRadio; ++Id)
        if (IsDlgButtonChecked(Handle(), Id) == BST_CHECKED)
            ReannotateMethod = Id - FirstMethodRadio;
    TBaseDialog::Ok(Msg);
}

void ReannotateCommand()
{
    if (!CurrentBoard)
        return;
    // The proposed name is the board's with the extension WAS.
    std::string Name = SetFileExtension(GetBoardTitle(), "WAS");
    if (!PromptSaveFile(Name, "WAS", FileNameCaption))
        return;
    // The dialog deletes itself when it closes.
    if (RunModalDialog(new TReannotateDialog(MainFrameWindow())) != IDOK)
        return;
    if (PositionalReannotate(Name, true))
        RunReportViewer(Name, false);
    UpdateStatusLine();
}

void RegisterReannotateCommand()
{
    SetCommandHandler(Cmd::FileReAnnotate, [](TMainFrame*) { ReannotateCommand(); });
}
