// The exchange commands.
#include "ui/exchange/exchange_commands.h"

#include "exchange/dxf/dxf_export.h"
#include "exchange/dxf/dxf_import.h"
#include "exchange/gerber/gerber_import.h"
#include "exchange/hyperlynx/hyperlynx_export.h"
#include "exchange/pads/pads_import.h"
#include "files/board_file_io.h"
#include "model/board.h"
#include "model/extents.h"
#include "model/undo_journal.h"
#include "output/walk/plot_walk.h"
#include "services/file_helpers.h"
#include "services/regular_file.h"
#include "services/services.h"
#include "services/text_helpers.h"
#include "services/texts.h"
#include "ui/exchange/layer_translation_dialogs.h"
#include "uikit/command_dispatch.h"
#include "uikit/service_routines.h"
#include "view/zoom_pan.h"

#include <algorithm>

namespace {

constexpr int ExportDxfNumber = 104;
constexpr int ExportHyperLynxNumber = 105;
constexpr int BetaSoftNumber = 103;
constexpr int ImportDxfNumber = 140;
constexpr int DxfFileNameText = 112;
constexpr int GeneratingDxfText = 143;
constexpr int ImportGerberNumber = 119;
constexpr int ImportBatchGerberNumber = 118;
constexpr int LoadingGerberText = 190;
constexpr int LoadFileNameText = 194;

// Reads one Gerber file onto Layer; a missing file is passed over. A file that cannot be read is
// reported once and stops the import (AbortRequested).
void ReadGerberFile(TGerberImport& Import, const std::string& Name, TLayer Layer)
{
    if (!FileExists(Name))
        return;
    SetLayerVisible(Layer, true);
    if (AbortRequested)
        return;
    std::string Text;
    if (ReadRegularFile(Name, Text, MaxTextFileBytes) != 0) {
        ShowErrorText("The Gerber file " + Name + " could not be read.");
        AbortRequested = true;
        return;
    }
    BeginProgress(GetStringText(LoadingGerberText) + " " + Name, false);
    SetProgressTotal(static_cast<std::int32_t>(std::min<std::size_t>(Text.size(), INT32_MAX)));
    ReadGerberText(Import, Text, Layer);
    EndProgress();
}

// A file refused or holding nothing leaves the board as it was, unmodified.
void MarkModifiedIfRead(const TGerberImport& Import)
{
    if (Import.Result.Inserted > 0)
        MarkBoardModified();
}

// Tells the designer about flashes and strokes beyond the board's range, which cannot be held, and about
// what was passed over.
void ReportSkippedGerber(const TGerberImport& Import)
{
    if (Import.Result.Skipped > 0)
        ShowInfoText(
            std::to_string(Import.Result.Skipped) + " Gerber shapes lie outside the board and were not imported.");
    // Another tool's statements that this reader does not know would otherwise import silently wrong.
    if (const std::string Text = GerberNotUnderstoodText(Import); !Text.empty())
        ShowInfoText(Text);
}

// The existing file of that name in its directory, whatever the case of its letters: plots come back
// from manufacturers as board.gtl as often as BOARD.GTL.
std::string ExistingNoCase(const std::string& Name)
{
    if (FileExists(Name))
        return Name;
    return FindFileNoCase(GetPathDirectory(Name), GetPathNameAndExt(Name));
}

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
    std::string Name = "*.DXF";
    if (!PromptExistingFile(Name, "dxf", 0))
        return;
    std::string Text;
    if (ReadRegularFile(Name, Text, MaxTextFileBytes) != 0) {
        ShowErrorText("The DXF file " + Name + " could not be read.");
        return;
    }
    BeginBusyCursor();
    BeginProgress("Loading " + Name + " (DXF)", true);
    SetProgressTotal(static_cast<std::int32_t>(std::count(Text.begin(), Text.end(), '\n') + 1));
    BeginUndoGroup("Import DXF");
    const TDxfImportResult Result = ReadDxfText(Text);
    EndBusyCursor();
    EndProgress();
    std::string Told;
    if (Result.Inserted > 0) {
        UpdateBoardExtents();
        MarkBoardModified();
        ZoomToBoardExtents();
    } else {
        Told = Result.Sections ? "Nothing was read from " + Name + ": it holds no entities this program can read."
                               : "Nothing was read from " + Name + ": it is no DXF drawing.";
    }
    // Entities beyond the board's range cannot be held, and kinds this reader does not know are passed
    // over: the designer learns that some are missing.
    if (Result.Skipped > 0)
        Told += (Told.empty() ? "" : "\n") + std::to_string(Result.Skipped) + " entities of " + Name
            + " lie outside the board and were not imported.";
    if (const std::string Kinds = DxfSkippedKindsText(Result); !Kinds.empty())
        Told += (Told.empty() ? "" : "\n") + Kinds;
    if (!Told.empty())
        ShowInfoText(Told);
}

void ImportGerberCommand()
{
    if (!CurrentBoard)
        return;
    std::string Name = "*.G??";
    if (!PromptExistingFile(Name, "", LoadFileNameText)) {
        EndProgress();
        return;
    }
    AbortRequested = false;
    BeginUndoGroup("Import Gerber");
    TGerberImport Import = BeginGerberImport();
    ReadGerberFile(Import, Name, GetCurrentLayer());
    MarkModifiedIfRead(Import);
    UpdateBoardExtents();
    ZoomToBoardExtents();
    EndProgress();
    ReportSkippedGerber(Import);
}

void ImportBatchGerberCommand()
{
    if (!CurrentBoard)
        return;
    std::string Name = "*.G??";
    if (!PromptLoadFileName(Name)) {
        EndProgress();
        return;
    }
    const std::string Base = GerberBatchBaseName(Name);
    AbortRequested = false;
    BeginUndoGroup("Import Gerber");
    TGerberImport Import = BeginGerberImport();
    bool First = true;
    for (int Code = FirstPlotCode; Code <= LastPlotCode; ++Code) {
        const std::string File = ExistingNoCase(Base + ".G" + PlotCodeSuffix(Code));
        const TLayer Layer = PlotCodeLayer(Code);
        if (!FileExists(File) || Layer == 0)
            continue;
        ReadGerberFile(Import, File, Layer);
        if (First) {
            UpdateBoardExtents();
            ZoomToBoardExtents();
            First = false;
        }
    }
    for (const char* Ext : { ".DDR", ".DGD" })
        ReadGerberFile(Import, ExistingNoCase(Base + Ext), DrillDrawingLayer);
    MarkModifiedIfRead(Import);
    UpdateBoardExtents();
    ZoomToBoardExtents();
    EndProgress();
    ReportSkippedGerber(Import);
}

void ExportHyperLynxCommand()
{
    if (!CurrentBoard)
        return;
    std::string Name = SetFileExtension(GetFileNamePart(GetBoardTitle()), "hyp");
    if (!PromptSaveFile(Name, "hyp", 0))
        return;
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
    SetCommandHandler(ImportGerberNumber, [](TMainFrame*) { ImportGerberCommand(); });
    SetCommandHandler(ImportBatchGerberNumber, [](TMainFrame*) { ImportBatchGerberCommand(); });
    SetCommandHandler(BetaSoftNumber, [](TMainFrame*) { BetaSoftCommand(); });
    // The foreign boards open through File Open, which picks their reader by the file's first line.
    InstallForeignBoardImports();
    BoardFormatHooks.ImportPads = ImportPadsFile;
}
