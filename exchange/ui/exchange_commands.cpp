// The exchange commands.
#include "exchange/ui/exchange_commands.h"

#include "exchange/dxf/dxf_export.h"
#include "exchange/dxf/dxf_import.h"
#include "exchange/hyperlynx/hyperlynx_export.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/undo_journal.h"
#include "services/file_helpers.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "shell/command_dispatch.h"
#include "shell/service_routines.h"
#include "view/zoom_pan.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// The handlers here let the designer export the current board to DXF or HyperLynx and import a DXF
// drawing into it. RegisterExchangeCommands ties each handler to its command number, and from then
// on the dispatcher reaches it by number alone. The exports and the import leave early when no
// board is open or the file prompt is declined, then bracket their work between BeginProgress and
// EndProgress.
constexpr int ExportDxfNumber = 104;
constexpr int ExportHyperLynxNumber = 105;
constexpr int BetaSoftNumber = 103;
constexpr int ImportDxfNumber = 140;
constexpr int DxfFileNameText = 112;
constexpr int GeneratingDxfText = 143;

} // namespace

void ExportDxfCommand()
{
    if (!CurrentBoard)
        return;
    std::string Name = SetFileExtension(GetBoardTitle(), "DXF");
    if (!PromptSaveFile(Name, "DXF", DxfFileNameText))
        return;
    BeginProgress(GetStringText(GeneratingDxfText) + " " + Name, false);
    SetProgressTotal(DxfExportStepCount());
    WriteDxfFile(Name);
    CheckIOResult();
    EndProgress();
}

void ImportDxfCommand()
{
    if (!CurrentBoard)
        return;
    // This pattern only starts the prompt; the name opened below is the one the prompt leaves in
    // Name.
    std::string Name = "*.DXF";
    if (!PromptExistingFile(Name, "dxf", 0))
        return;
    std::ifstream In(Name, std::ios::binary);
    std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // The buffer iterators bypass the stream's own state, so this catches a file that did not
    // open. An empty file passes and is read as empty text.
    if (!In.good() && !In.eof()) {
        ShowErrorText("The DXF file " + Name + " could not be read.");
        return;
    }
    BeginBusyCursor();
    BeginProgress("Loading " + Name + " (DXF)", true);
    // One more than the newlines, so a last line without an ending still counts: "a\nb" gives 2.
    SetProgressTotal(static_cast<std::int32_t>(std::count(Text.begin(), Text.end(), '\n') + 1));
    BeginUndoGroup("Import DXF");
    const TDxfImportResult Result = ReadDxfText(Text);
    EndBusyCursor();
    EndProgress();
    UpdateBoardExtents();
    MarkBoardModified();
    ZoomToBoardExtents();
    // Entities beyond the board's range cannot be held; the designer learns that some are missing.
    if (Result.Skipped > 0)
        ShowInfoText(
            std::to_string(Result.Skipped) + " entities of " + Name + " lie outside the board and were not imported.");
}

void ExportHyperLynxCommand()
{
    if (!CurrentBoard)
        return;
    std::string Name = SetFileExtension(GetFileNamePart(GetBoardTitle()), "hyp");
    if (!PromptSaveFile(Name, "hyp", 0))
        return;
    // The board windows stay disabled while the file is written; each way out past this point must
    // enable them again.
    DisableBoardWindows();
    BeginProgress("Saving PCB File : " + Name + " (HyperLynx)", true);
    SetProgressTotal(HyperLynxStepCount());
    WriteHyperLynxFile(Name);
    CheckIOResult();
    EndProgress();
    RestoreFrameMenu();
    EnableBoardWindows();
}

void BetaSoftCommand()
{
    // An empty file would pass for a finished export; say plainly that there is none.
    ShowInfoText("BetaSoft files are not supported: no file was written.");
}

void RegisterExchangeCommands()
{
    SetCommandHandler(ExportDxfNumber, [](TMainFrame*) { ExportDxfCommand(); });
    SetCommandHandler(ImportDxfNumber, [](TMainFrame*) { ImportDxfCommand(); });
    SetCommandHandler(ExportHyperLynxNumber, [](TMainFrame*) { ExportHyperLynxCommand(); });
    SetCommandHandler(BetaSoftNumber, [](TMainFrame*) { BetaSoftCommand(); });
}
