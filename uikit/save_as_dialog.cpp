// The Save As dialog of boards.
#include "uikit/save_as_dialog.h"

#include "platform/controls.h"
#include "resources/dialog_ids.h"
#include "services/file_helpers.h"
#include "uikit/frame_access.h"

#include <algorithm>
#include <cctype>

std::uint8_t SaveBoardFormat = 0;

namespace {
constexpr int FirstFormatRadio = Dlg::SavePcbFileAs::KestraBinary;
constexpr int LastFormatRadio = Dlg::SavePcbFileAs::KestraText11;

bool EqualsIgnoringCase(const std::string& A, const std::string& B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
        return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
    });
}
} // namespace

TSaveBoardAsDialog::TSaveBoardAsDialog(Window* Parent, std::string& FilePath)
    : TFileNameDialog(Parent, "SAVE_PCB_FILE_AS", FilePath, "Save As")
{
}

void TSaveBoardAsDialog::SetupWindow()
{
    TFileNameDialog::SetupWindow();
    // A name typed without an extension gets the board extension from RunSaveBoardAs, not the starting
    // name's, so only an extension the designer typed keeps its case.
    Extension.clear();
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
    int Result = RunModalDialog(new TSaveBoardAsDialog(MainFrameWindow(), Buffer));
    Format = SaveBoardFormat;
    if (Result != IDOK)
        return false;
    // Names are case-sensitive: a typed "demo.pcb" stays so instead of becoming "demo.PCB" beside it.
    std::string Typed = GetPathNameAndExt(Buffer);
    std::size_t Dot = Typed.rfind('.');
    bool BoardExtension = Dot != std::string::npos && Dot > 0 && EqualsIgnoringCase(Typed.substr(Dot + 1), Ext);
    std::string Chosen = BoardExtension ? Buffer : SetFileExtension(Buffer, Ext);
    // A file that differs only in case stands for the same board, so its overwrite question is asked
    // and it is the file replaced: two boards of one name would leave the older one to be opened later.
    FileName = FindFileNoCase(GetPathDirectory(Chosen), GetPathNameAndExt(Chosen));
    return true;
}
