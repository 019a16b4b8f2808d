// The layer translation dialogs.
#include "ui/exchange/layer_translation_dialogs.h"

#include "exchange/pdif/pdif_import.h"
#include "exchange/tango/tango_import.h"
#include "files/board_file_io.h"
#include "model/board.h"
#include "model/session_settings.h"
#include "platform/controls.h"
#include "resources/dialog_ids.h"
#include "services/texts.h"
#include "uikit/frame_access.h"

#include <algorithm>

namespace {

// Lets the user choose which board layer receives each layer of a PADS or PDIF file. Each dialog
// fills its lists in layer order, so that a list position plus one is the layer number, and its Ok
// stores that number. The PADS map lives in SessionSettings, while the PDIF table belongs to the
// caller and is edited in pages. InstallForeignBoardImports makes the dialogs and readers
// reachable through hooks, and both run functions put CurrentBoard back after each modal run.
constexpr int LoadButton = Dlg::PadsLayers::Load;
constexpr int FirstPadsList = Dlg::PadsLayers::N1;
constexpr int FirstPdifName = Dlg::PdifLayers::Static101;
constexpr int FirstPdifList = Dlg::PdifLayers::Combo201;
// Row R uses the ids FirstPdifName + R - 1 and FirstPdifList + R - 1, so the dialog needs this
// many consecutive ids in both runs.
constexpr int PdifPageRows = 20;

// Callers turn a layer into a list position by subtracting 1, which relies on FirstLayer being 1
// and on HoleLayer coming directly after LastLayer.
void FillLayerNames(HWindow Dialog, int Id, bool WithHoleLayer)
{
    for (int L = FirstLayer; L <= LastLayer; ++L)
        AddDlgItemString(Dialog, Id, GetLayerName(L));
    if (WithHoleLayer)
        AddDlgItemString(Dialog, Id, "Hole Layer");
}

} // namespace

TPadsLayersDialog::TPadsLayersDialog(Window* Parent)
    : TBaseDialog(Parent, "PADS_LAYERS")
{
    BindCommand(LoadButton, &TPadsLayersDialog::LoadClicked);
}

void TPadsLayersDialog::SetupWindow()
{
    Accepted = false;
    TBaseDialog::SetupWindow();
    for (int N = 1; N <= PadsLayerCount; ++N) {
        const int Id = FirstPadsList + N - 1;
        FillLayerNames(Handle(), Id, false);
        // A map entry that holds no board layer (a damaged settings file) shows as the first layer.
        const int L = SessionSettings->PadsLoaderLayers[static_cast<std::size_t>(N)];
        // Layer 3 selects position 2, and Ok adds the 1 back. An entry replaced by the first layer
        // here is also stored as that layer on OK.
        SetDlgItemCurSel(Handle(), Id, L >= FirstLayer && L <= LastLayer ? L - 1 : 0);
    }
}

void TPadsLayersDialog::Ok(Message& Msg)
{
    Accepted = true;
    for (int N = 1; N <= PadsLayerCount; ++N) {
        const int Sel = GetDlgItemCurSel(Handle(), FirstPadsList + N - 1);
        if (Sel >= 0)
            SessionSettings->PadsLoaderLayers[static_cast<std::size_t>(N)] = static_cast<std::int16_t>(Sel + 1);
    }
    TBaseDialog::Ok(Msg);
}

void TPadsLayersDialog::LoadClicked(Message& Msg)
{
    Ok(Msg);
}

// F and L are the first and last table index of the page, both included; an L below F gives a page
// without rows.
TPdifLayersDialog::TPdifLayersDialog(Window* Parent, TPdifLayerTable& T, int F, int L)
    : TBaseDialog(Parent, "PDIF_LAYERS")
    , Table(T)
    , First(F)
    , Last(L)
{
}

void TPdifLayersDialog::SetupWindow()
{
    TBaseDialog::SetupWindow();
    for (int R = 1; R <= PdifPageRows; ++R) {
        const int Index = First + R - 1;
        // Rows past the end get a blank name and an empty list; Ok stops at Last and does not read
        // them.
        if (Index > Last) {
            SetDlgItemText(Handle(), FirstPdifName + R - 1, "");
            continue;
        }
        const TPdifLayerEntry& E = Table.Entries[static_cast<std::size_t>(Index)];
        SetDlgItemText(Handle(), FirstPdifName + R - 1, E.Name);
        FillLayerNames(Handle(), FirstPdifList + R - 1, true);
        const int Target = E.TargetLayer >= FirstLayer && E.TargetLayer <= HoleLayer ? E.TargetLayer : PdifUnknownLayer;
        SetDlgItemCurSel(Handle(), FirstPdifList + R - 1, Target - 1);
    }
}

void TPdifLayersDialog::Ok(Message& Msg)
{
    for (int Index = First; Index <= Last; ++Index) {
        // On the page that starts at 20, entry 25 is read from the sixth list, FirstPdifList + 5.
        const int Sel = GetDlgItemCurSel(Handle(), FirstPdifList + Index - First);
        if (Sel >= 0)
            Table.Entries[static_cast<std::size_t>(Index)].TargetLayer = static_cast<std::int16_t>(Sel + 1);
    }
    TBaseDialog::Ok(Msg);
}

bool RunPadsLayersDialog()
{
    // The dialog runs while the loader fills a board of its own; activating a window under the dialog
    // must not send the import into another board. The dialog deletes itself: OK and Load end it with IDOK.
    TBoard* Loading = CurrentBoard;
    const bool Ok = RunModalDialog(new TPadsLayersDialog(MainFrameWindow())) == IDOK;
    CurrentBoard = Loading;
    return Ok;
}

bool RunPdifLayersDialogPages(TPdifLayerTable& Table)
{
    // An empty table still shows one, empty, page.
    const int Last = Table.LastIndex;
    // With LastIndex 44 this gives 44 / 20 + 1 = 3 pages: 0 to 19, 20 to 39 and 40 to 44.
    const int Pages = Last < 0 ? 1 : Last / PdifPageRows + 1;
    for (int P = 0; P < Pages; ++P) {
        const int First = P * PdifPageRows;
        const int PageLast = std::min(Last, First + PdifPageRows - 1);
        TBoard* Loading = CurrentBoard;
        const int Result = RunModalDialog(new TPdifLayersDialog(MainFrameWindow(), Table, First, PageLast));
        CurrentBoard = Loading;
        // Pages confirmed earlier have already written their choices, so the table may be partly
        // changed when this returns false.
        if (Result != IDOK)
            return false;
    }
    return true;
}

// Has to run before a foreign board is opened. The PADS reader itself is hooked up by
// RegisterExchangeCommands, right after it calls this.
void InstallForeignBoardImports()
{
    BoardFormatHooks.RunPadsLayersDialog = RunPadsLayersDialog;
    BoardFormatHooks.ImportTango = ImportTangoFile;
    BoardFormatHooks.IsPdifFile = IsPdifFile;
    BoardFormatHooks.ImportPdif = ImportPdifFile;
    RunPdifLayersDialogsHook = RunPdifLayersDialogPages;
}
