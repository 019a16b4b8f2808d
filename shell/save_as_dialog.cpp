// The Save As dialog of boards.
#include "shell/save_as_dialog.h"

#include "platform/controls.h"
#include "services/file_helpers.h"
#include "shell/main_frame.h"

std::uint8_t SaveBoardFormat = 0;

namespace {
constexpr int FirstFormatRadio = 111;
constexpr int LastFormatRadio = 114;
} // namespace

TSaveBoardAsDialog::TSaveBoardAsDialog(Window* Parent, std::string& FilePath)
    : TFileNameDialog(Parent, "SAVE_PCB_FILE_AS", FilePath, "Save As")
{
}

void TSaveBoardAsDialog::SetupWindow()
{
    TFileNameDialog::SetupWindow();
    // Every run starts on the binary format.
    CheckRadioButton(Handle(), FirstFormatRadio, LastFormatRadio, FirstFormatRadio);
}

bool TSaveBoardAsDialog::CanClose()
{
    HWindow H = Handle();
    std::uint8_t Format = 0;
    for (int Id = FirstFormatRadio; Id <= LastFormatRadio; ++Id)
        if (IsDlgButtonChecked(H, Id) == BST_CHECKED)
            Format = static_cast<std::uint8_t>(Id - FirstFormatRadio);
    // Kept only when the dialog closes (a typed directory keeps it open).
    if (!TFileNameDialog::CanClose())
        return false;
    SaveBoardFormat = Format;
    return true;
}

bool RunSaveBoardAs(std::string& FileName, const std::string& Ext, std::uint8_t& Format)
{
    std::string Buffer = FileName;
    int Result = RunModalDialog(new TSaveBoardAsDialog(MainFrame, Buffer));
    Format = SaveBoardFormat;
    if (Result != IDOK)
        return false;
    FileName = SetFileExtension(Buffer, Ext);
    return true;
}
